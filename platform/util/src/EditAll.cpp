/*
 * EditAll hands a whole-document cursor to EditBlock; both do nothing without a document or a
 * function, since calling an empty boost::function throws.
 */
#include "Korrin/Util/EditAll.h"

#include <QTextCursor>
#include <QTextDocument>

namespace Korrin {
namespace Util {

void EditAll(QTextDocument* document, boost::function<void(QTextCursor&)> op)
{
    if (!document || !op)
        return;
    QTextCursor cursor(document);
    cursor.select(QTextCursor::Document);
    EditBlock(document, cursor, op);
}

void EditBlock(QTextDocument* document, QTextCursor& cursor, boost::function<void(QTextCursor&)> op)
{
    if (!document || !op)
        return;
    // Edit blocks nest, so one opened inside op joins this undo step.
    cursor.beginEditBlock();
    op(cursor);
    cursor.endEditBlock();
}

} // namespace Util
} // namespace Korrin
