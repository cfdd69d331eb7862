/*
 * Draws the header at the left of a track and turns a left click on it into a selection of that
 * track. The track type given at creation decides the starting height, the picture and what is
 * selected. The width is zero until resize() is called, which also places the indicator line along
 * the top edge.
 */
#include "TrackHeaderItem.h"

#include "TapeIndicator.h"
#include "TimelineStyle.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QStyleOptionGraphicsItem>

int TimelineScene::TrackHeaderItem::initialHeight(Timeline::TrackType track)
{
    switch (track) {
    case 1:
        return 96;
    case 2:
        return 24;
    case 3:
    case 4:
    case 5:
        return 43;
    default:
        // An unknown type gets no height, and paint() finds no picture for it.
        return 0;
    }
}

TimelineScene::TrackHeaderItem* TimelineScene::TrackHeaderItem::create(Timeline::TrackType track)
{
    return new TrackHeaderItem(track);
}

TimelineScene::TrackHeaderItem::TrackHeaderItem(Timeline::TrackType track)
    : trackType(track)
    , rect(0, 0, 0, initialHeight(track))
    , indicator(new TapeIndicator(this))
{
    // Without hover events Qt would not set the State_MouseOver flag that paint() tests.
    setAcceptHoverEvents(true);
    // Keeps the header at its pixel size whatever the scale of the view.
    setFlag(ItemIgnoresTransformations);
    setZValue(600);
    setCursor(Qt::ArrowCursor);
}

void TimelineScene::TrackHeaderItem::resize(const QSizeF& size)
{
    // Must precede the change of rect: the scene still needs the old bounds to update its index
    // and repaint the area left behind.
    prepareGeometryChange();
    rect.setSize(size);
    indicator->setLine(rect.topLeft(), QPointF(rect.x() + size.width(), rect.y()));
}

void TimelineScene::TrackHeaderItem::enableTrackSelection(bool on)
{
    // paint() shows the hovered look only while this is set, so tooltip and highlight go together.
    selectable = on;
    setToolTip(on ? QCoreApplication::translate("TrackHeaderItem", "Select all clips on this track") : QString());
}

QRectF TimelineScene::TrackHeaderItem::boundingRect() const
{
    return rect;
}

void TimelineScene::TrackHeaderItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget*)
{
    const TimelineStyle* look = style();
    if (!look)
        return;
    QPixmap pixmap;
    switch (trackType) {
    case 1:
        pixmap = look->videoHeaderPixmap();
        break;
    case 2:
    case 3:
        pixmap = look->linkedAudioHeaderPixmap();
        break;
    case 4:
        pixmap = look->titleHeaderPixmap();
        break;
    case 5:
        pixmap = look->audioHeaderPixmap();
        break;
    default:
        break;
    }
    const bool hovered = selectable && option->state.testFlag(QStyle::State_MouseOver);
    // QRect::right() is the last column inside. For a pixmap 60 wide, the resting half runs from 0
    // to 59 - 30 = 29 and the hovered half from 30 to 59.
    QRect source = pixmap.rect();
    if (hovered)
        source.setLeft(source.left() + pixmap.width() / 2);
    else
        source.setRight(source.right() - pixmap.width() / 2);
    // Filled before the test for a picture, so a hovered header is highlighted even without one.
    painter->fillRect(rect, hovered ? look->clipBorderColor() : QColor(Qt::transparent));
    if (pixmap.isNull())
        return;
    // Centres the chosen half, not the whole pixmap: a half 30 wide in a header 76 wide starts at
    // 38 - 15 = 23.
    const QPointF topLeft(
        rect.x() + rect.width() / 2 - source.width() / 2, rect.y() + rect.height() / 2 - source.height() / 2);
    painter->drawPixmap(topLeft, pixmap, source);
}

void TimelineScene::TrackHeaderItem::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        // An ignored press is offered by Qt to the next item below.
        event->ignore();
        return;
    }
    // Taken here, the press does not reach the scene as a click on empty space, which would clear the selection.
    event->accept();
    if (TimelineScene* scene = timelineScene())
        scene->selectTrack(trackType);
}
