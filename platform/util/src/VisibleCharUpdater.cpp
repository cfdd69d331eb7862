/*
 * Shows the first characters of a text item and hides the rest by rewriting formats, so the text
 * keeps its place. The constructor clones the document; apply() takes positions and formats from
 * the clone and writes them to the live document, which gives a revealed character its own look
 * back. The live text must therefore stay as it was at construction.
 */
#include "Korrin/Util/VisibleCharUpdater.h"

#include <QGraphicsTextItem>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace Korrin {
namespace Util {

namespace {

// The format of a character that takes its place in the layout but draws nothing.
QTextCharFormat hidden(QTextCharFormat format)
{
    format.setForeground(Qt::transparent);
    format.setTextOutline(QPen(Qt::NoPen));
    return format;
}

} // namespace

VisibleCharUpdater::VisibleCharUpdater(int count, QGraphicsTextItem* item)
    : QObject(item)
    , m_item(item)
    , m_original(item->document()->clone(this))
    , m_count(std::max(count, 0))
    , m_visible(m_count)
{
    // Otherwise every change of the visible count would be recorded as an undo step.
    item->document()->setUndoRedoEnabled(false);
}

void VisibleCharUpdater::setCurrentVisibleChar(int visible)
{
    visible = std::min(std::max(visible, 0), m_count);
    if (visible == m_visible)
        return;
    m_visible = visible;
    apply();
}

void VisibleCharUpdater::apply()
{
    QTextDocument* document = m_item->document();
    // The last position is the closing paragraph separator, which a cursor cannot select.
    const int last = std::min(document->characterCount(), m_original->characterCount()) - 1;
    QTextCursor cursor(document);
    cursor.beginEditBlock();
    for (QTextBlock block = m_original->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const int from = fragment.position();
            const int to = std::min(from + fragment.length(), last);
            // Clamping splits the fragment at the visible count. For positions 5 to 12, a count of
            // 8 shows 5 to 8 and hides 8 to 12; a count of 3 hides it whole, and 20 shows it
            // whole.
            const int split = std::min(std::max(m_visible, from), to);
            if (from < split) {
                cursor.setPosition(from);
                cursor.setPosition(split, QTextCursor::KeepAnchor);
                cursor.setCharFormat(fragment.charFormat());
            }
            if (split < to) {
                cursor.setPosition(split);
                cursor.setPosition(to, QTextCursor::KeepAnchor);
                cursor.setCharFormat(hidden(fragment.charFormat()));
            }
        }
    }
    cursor.endEditBlock();
}

} // namespace Util
} // namespace Korrin

#include "Korrin/Util/moc_VisibleCharUpdater.cpp"
