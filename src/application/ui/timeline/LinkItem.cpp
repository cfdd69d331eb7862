/*
 * updateLink() takes both items' scene rectangles, sets the bar's position and length from them
 * and has the base refit its bounds. Painting only reads what was stored, so updateLink() has to
 * run again whenever either item moves.
 */
#include "LinkItem.h"

#include "ClipItem.h"
#include "TimelineStyle.h"

#include <QPainter>

#include <cmath>

TimelineScene::LinkItem::LinkItem(QGraphicsItem* linked)
    : item(linked)
{
    setZValue(depth);
}

void TimelineScene::LinkItem::updateLink(QGraphicsItem* master)
{
    const QRectF a = item->sceneBoundingRect();
    const QRectF b = master->sceneBoundingRect();
    // Above the master the bar runs from the item's bottom to the master's top; below it, from top to bottom.
    const bool above = std::abs(a.top() - b.top()) < std::abs(a.top() - b.bottom());
    const double from = above ? a.bottom() : a.top();
    const double to = above ? b.top() : b.bottom();
    // With the item at y 0 to 20 and its master at 50 to 100, the height is 20 - 50 = -30, which
    // normalized() turns into a span from 20 down to 50.
    const QRectF span = QRectF(a.x(), to, 0, from - to).normalized();
    setPos(span.topLeft());
    link = QLineF(span.topLeft(), span.bottomRight());
    fitToView();
}

QRectF TimelineScene::LinkItem::pixelRect() const
{
    const TimelineStyle* look = style();
    const int across = look ? look->paintedRectHorIndent() : 0;
    const int down = look ? look->paintedRectVertIndent() : 0;
    return QRectF(across, -down, 2, 2 * down + std::abs(link.dy()));
}

void TimelineScene::LinkItem::paintPixels(QPainter* painter)
{
    const TimelineStyle* look = style();
    if (!look)
        return;
    // An item of another kind leaves the colour as it was.
    if (const auto* clipItem = dynamic_cast<const ClipItem*>(item))
        barColour = clipItem->timing().track == Timeline::TitleTrack ? look->titleLinkColor() : look->audioLinkColor();
    painter->setPen(Qt::NoPen);
    painter->fillRect(pixelRect(), barColour);
}
