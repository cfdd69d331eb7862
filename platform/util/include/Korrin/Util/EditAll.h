#pragma once

#include <boost/function.hpp>

class QTextCursor;
class QTextDocument;

namespace Korrin {
namespace Util {

// Calls `op` once, in one edit block (one undo step), with a cursor selecting the whole document, so a format merged
// into the cursor reaches every character.
void EditAll(QTextDocument* document, boost::function<void(QTextCursor&)> op);

// Calls `op` with `cursor` inside one edit block. Without a selection the operation acts on the cursor as it is.
void EditBlock(QTextDocument* document, QTextCursor& cursor, boost::function<void(QTextCursor&)> op);

} // namespace Util
} // namespace Korrin
