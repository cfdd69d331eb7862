/*
 * Draws audio clips on the timeline: small resize handles, a state-dependent background, an icon
 * for intact or broken media and the areas where transitions overlap the clip. Colours and
 * pictures come from the shared style, with one colour set for clips on their own audio track and
 * another for free ones. paint picks the icon and leaves the rest to ClipItem, while
 * drawBackground fills the clip and marks its transitions.
 */
#include "AudioClipItem.h"

#include "TimelineStyle.h"

#include "Timeline/Clip.h"

#include <QPainter>
#include <QPolygonF>

TimelineScene::AudioClipItem::AudioClipItem(LineLinksSynchronizer* synchronizer, const Timeline::Clip* clip)
    : ClipItem(synchronizer, clip)
{ }

QPixmap TimelineScene::AudioClipItem::leftResizeHandler() const
{
    return style() ? style()->leftResizeHandleSmall() : QPixmap();
}

QPixmap TimelineScene::AudioClipItem::rightResizeHandler() const
{
    return style() ? style()->rightResizeHandleSmall() : QPixmap();
}

QColor TimelineScene::AudioClipItem::normalBgColor() const
{
    // Without a style the colour is invalid; the three getters below behave alike.
    if (!style())
        return QColor();
    return onOwnAudioTrack() ? style()->audioClipNormalBg() : style()->freeAudioClipNormalBg();
}

QColor TimelineScene::AudioClipItem::hoverBgColor() const
{
    if (!style())
        return QColor();
    return onOwnAudioTrack() ? style()->audioClipHoverBg() : style()->freeAudioClipHoverBg();
}

QColor TimelineScene::AudioClipItem::pressedBgColor() const
{
    if (!style())
        return QColor();
    return onOwnAudioTrack() ? style()->audioClipPressedBg() : style()->freeAudioClipPressedBg();
}

QColor TimelineScene::AudioClipItem::selectedBgColor() const
{
    if (!style())
        return QColor();
    return onOwnAudioTrack() ? style()->audioClipSelectedBg() : style()->freeAudioClipSelectedBg();
}

void TimelineScene::AudioClipItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    // Chosen at each paint, before the base class draws, so a clip whose broken flag changes shows
    // the right icon at its next repaint.
    if (style())
        setPixmap(clip() && clip()->broken ? style()->audioClipBrokenIcon() : style()->audioClipIcon());
    ClipItem::paint(painter, option, widget);
}

void TimelineScene::AudioClipItem::drawBackground(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget*)
{
    const QRectF painted = toView(paintedRect());
    painter->fillRect(painted, backgroundBrush(option));
    const int right = style()->rightContentIndent();
    const long long transition = storedTiming().transitionDuration;
    if (transition != 0) {
        // The area ends at the clip's right edge. With x 10, width 200, a transition 50 wide and
        // an indent of 4, it starts at 210 - (50 - 5) = 165 and is 45 wide.
        const double x0 = painted.x() + painted.width() - (viewWidth(transition) - (right + 1));
        drawTransitionArea(painter, QRectF(x0, painted.y(), painted.x() + painted.width() - x0, painted.height()));
    }
    // The overlap at the left edge is left out during a drag.
    if (!isDragged() && leftShift() != 0)
        drawTransitionArea(painter, QRectF(painted.x(), painted.y(), viewWidth(leftShift()) - right, painted.height()));
}

void TimelineScene::AudioClipItem::drawTransitionArea(QPainter* painter, const QRectF& area) const
{
    painter->save();
    painter->fillRect(area, style()->rightSideTransitionAreaColor());
    painter->setPen(Qt::NoPen);
    painter->setBrush(style()->leftSideTransitionAreaColor());
    // Covers the lower left half of the area; the upper right half keeps the fill from before, so
    // the diagonal parts the two sides of the transition.
    painter->drawPolygon(QPolygonF({ area.topLeft(), area.bottomLeft(), area.bottomRight() }));
    QPen outline(style()->transitionRectStrokeColor(), 0, Qt::DotLine, Qt::SquareCap, Qt::BevelJoin);
    outline.setCosmetic(true);
    painter->setPen(outline);
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(area);
    painter->restore();
}
