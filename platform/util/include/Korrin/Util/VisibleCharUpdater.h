#pragma once

#include <QObject>

class QGraphicsTextItem;
class QTextDocument;

namespace Korrin {
namespace Util {

// Shows only the first k characters of a text item, for the typing title animation: with "currentVisibleChar" at k,
// characters k .. count - 1 are drawn with a transparent foreground and no outline, while the text itself never
// changes. Shown characters get back their formats from a copy of the document taken at construction. A Qt child of
// the item. Its format changes are not edits: the document's undo history is switched off.
class VisibleCharUpdater : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int currentVisibleChar READ currentVisibleChar WRITE setCurrentVisibleChar)
public:
    VisibleCharUpdater(int count, QGraphicsTextItem* item);

    int currentVisibleChar() const { return m_visible; }
    void setCurrentVisibleChar(int visible);

private:
    void apply();

    QGraphicsTextItem* m_item;
    QTextDocument* m_original; // a child of this updater
    int m_count;
    int m_visible;
};

} // namespace Util
} // namespace Korrin
