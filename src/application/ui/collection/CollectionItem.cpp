/*
 * Draws one tile of a collection grid: the picture or an outline, an optional frame, and the name
 * below. The size comes from the style and the scene's font and is kept in bounds, which
 * updateGeometry refreshes when either has changed. Painting uses the same style values and has
 * fitTileName cut the name to the lines available.
 */
#include "CollectionItem.h"

#include "Describers.h"

#include "Overlay/Preset.h"
#include "Transition/Object.h"

#include <QFontMetrics>
#include <QGraphicsScene>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionGraphicsItem>
#include <QTextLayout>

#include <algorithm>

namespace EditorCollection {

QString fitTileName(const QString& name, const QFont& font, int width, int lines)
{
    // The lines before the last one are laid out as the text box would wrap them; the last takes the rest.
    QTextLayout layout(name, font);
    layout.beginLayout();
    int headLength = 0;
    // Lays out at most lines - 1 lines and stops early when the name is used up. With two lines, a
    // first line taking 11 characters of "Cross fade to black" leaves "to black" as the tail; with
    // one line the loop never runs and the whole name is the tail.
    for (int made = 0; made < lines - 1 && headLength < name.size(); ++made) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        headLength = line.textStart() + line.textLength();
    }
    layout.endLayout();

    const QString head = name.left(headLength);
    const QString tail = QFontMetrics(font).elidedText(name.mid(headLength), Qt::ElideLeft, width);
    // Joined only when both have text: a line feed before a lone tail would push it out of a one-line box.
    if (head.isEmpty())
        return tail;
    if (tail.isEmpty())
        return head;
    return head + QLatin1Char('\n') + tail;
}

template <class T, class D>
CollectionItem<T, D>::CollectionItem(const CollectionStyle* style)
    : QGraphicsItem(nullptr)
    , style(style)
{
    setFlag(QGraphicsItem::ItemIsSelectable);
    setAcceptHoverEvents(true);
    setAcceptedMouseButtons(Qt::LeftButton);
    // No scene yet, so this first size uses the default font; updateGeometry() corrects it once
    // the tile is in a scene.
    bounds = measure();
}

template <class T, class D> void CollectionItem<T, D>::retranslate()
{
    setToolTip(D::descDescription(item));
    displayName = D::descName(item);
}

template <class T, class D> void CollectionItem<T, D>::updateGeometry()
{
    const QRectF now = measure();
    if (now == bounds)
        return;
    // Must come before bounds changes, because the scene still has to find the tile under its old
    // rectangle.
    prepareGeometryChange();
    bounds = now;
}

template <class T, class D> QRectF CollectionItem<T, D>::measure() const
{
    const QFont font = scene() ? scene()->font() : QFont();
    // Room for all text lines is reserved even for a short name, which keeps the tiles equally
    // high: a preview of 60, a spacing of 4 and two lines of 15 give 94.
    const int textHeight = style->textStrings() * QFontMetrics(font).lineSpacing();
    return QRectF(0, 0, style->previewWidth(), style->previewHeight() + style->textSpacing() + textHeight);
}

template <class T, class D> QRectF CollectionItem<T, D>::previewArea() const
{
    return QRectF(0, 0, style->previewWidth(), style->previewHeight());
}

template <class T, class D>
void CollectionItem<T, D>::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget*)
{
    if (!item)
        return;
    if (!preview.isNull())
        painter->drawPixmap(0, 0, preview);
    else
        painter->drawRect(previewArea());

    const QPen remembered = painter->pen();
    const bool selected = option->state & QStyle::State_Selected;
    const bool hovered = option->state & QStyle::State_MouseOver;
    // Selected wins over hovered. The same pen draws the frame and the text, and the caller's pen
    // is put back at the end.
    painter->setPen(QPen(selected ? style->textPressedColor()
            : hovered             ? style->textHoverColor()
                                  : style->textNormalColor()));
    if (selected || hovered)
        painter->drawRect(previewArea());

    const int width = style->previewWidth();
    const QString text = fitTileName(D::descName(item), painter->font(), width, style->textStrings());
    const QRectF box(0, style->previewHeight() + style->textSpacing(), width,
        style->textStrings() * painter->fontMetrics().lineSpacing());
    painter->drawText(box, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, text);
    painter->setPen(remembered);
}

template class CollectionItem<Overlay::Preset, TitleDescriber>;
template class CollectionItem<Transition::Object, TransitionDescriber>;

} // namespace EditorCollection
