/*
 * Picks the look of a video clip from the timeline style and adds the video-only parts to
 * ClipItem. updateContent() drives the child items: after the base class has updated, the
 * transition zone and the indicators are placed from one painted rectangle. paint() only chooses
 * the pixmap and leaves the drawing to ClipItem. Children are made on first need and later hidden
 * and shown again; as child items they are destroyed with the clip item.
 */
#include "VideoClipItem.h"

#include "TimelineStyle.h"
#include "TransitionItem.h"

#include "Timeline/Clip.h"
#include "Translator/Translator.h"
#include "Types/Image.h"

#include <QCoreApplication>
#include <QPainter>

#include <cmath>

TimelineScene::VideoClipItem::VideoClipItem(LineLinksSynchronizer* synchronizer, const Timeline::Clip* clip)
    : ClipItem(synchronizer, clip)
{ }

QPixmap TimelineScene::VideoClipItem::leftResizeHandler() const
{
    // A missing style gives a null pixmap here, and the colour getters below give an invalid
    // QColor.
    return style() ? style()->leftResizeHandle() : QPixmap();
}

QPixmap TimelineScene::VideoClipItem::rightResizeHandler() const
{
    return style() ? style()->rightResizeHandle() : QPixmap();
}

QColor TimelineScene::VideoClipItem::normalBgColor() const
{
    return style() ? style()->videoClipNormalBg() : QColor();
}

QColor TimelineScene::VideoClipItem::hoverBgColor() const
{
    return style() ? style()->videoClipHoverBg() : QColor();
}

QColor TimelineScene::VideoClipItem::pressedBgColor() const
{
    return style() ? style()->videoClipPressedBg() : QColor();
}

QColor TimelineScene::VideoClipItem::selectedBgColor() const
{
    return style() ? style()->videoClipSelectedBg() : QColor();
}

void TimelineScene::VideoClipItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    if (clip() && style()) {
        // The broken picture wins over a preview. With neither, the pixmap set last stays.
        if (clip()->broken)
            setPixmap(style()->videoBrokenPreview());
        else if (clip()->preview)
            setPixmap(*clip()->preview);
    }
    ClipItem::paint(painter, option, widget);
}

void TimelineScene::VideoClipItem::drawBackground(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget*)
{
    const QRectF painted = toView(paintedRect());
    double indent = 0;
    // The fill starts one pixel before the end of the shifted part: a shift of 40.6 view pixels
    // gives an indent of 39. A dragged clip ignores the shift and is filled from its left edge.
    if (!isDragged() && leftShift() != 0)
        indent = std::trunc(viewWidth(leftShift()) - 1);
    // With the left border being resized the fill reaches further left by the spacing: 39 less 2.5
    // gives 36, and 0 less 2.5 gives -2, which is left of the painted rectangle.
    if (resizeBorder() == LeftBorder)
        indent = std::trunc(indent - std::max(0.0, viewWidth(spacing())));
    painter->fillRect(
        QRectF(painted.x() + indent, painted.y(), painted.width() - indent, painted.height()), backgroundBrush(option));
}

void TimelineScene::VideoClipItem::drawImageContent(
    QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    ClipItem::drawImageContent(painter, option, widget);
    const QRectF image = imageContentRect();
    if (image.width() <= 0)
        return;
    painter->save();
    painter->setPen(QPen(style()->videoPreviewOutline(), 1, Qt::SolidLine));
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(image);
    painter->restore();
}

void TimelineScene::VideoClipItem::updateContent()
{
    // Read before the base class updates, so both helpers work from the rectangle as it stood on
    // entry.
    const QRectF painted = paintedRect();
    ClipItem::updateContent();
    updateTransition(painted);
    updateIndicators(painted);
}

void TimelineScene::VideoClipItem::updateTransition(const QRectF& painted)
{
    if (!clip() || !clip()->transition) {
        if (transition)
            transition->hide();
        return;
    }
    if (!transition)
        transition = new TransitionItem(style() ? style()->transitionIcon() : QPixmap(), this);
    transition->show();
    transition->setToolTip(Translator::translate(clip()->transition->description));
    // The duration serves as a width in item coordinates. The zone ends with the painted rectangle
    // and leaves a small gap at its start: painted from 0 to 1000, with a zone of 200 and an
    // across of 3, it gets x 803 and width 197.
    const double zone = storedTiming().transitionDuration;
    const double across = pixelsAcross(3);
    const double down = pixelsDown(1);
    transition->setRect(QRectF(
        painted.x() + painted.width() - zone + across, painted.y() + down, zone - across, painted.height() - 2 * down));
    transition->setZValue(zValue() + 1);
}

void TimelineScene::VideoClipItem::makeIndicators()
{
    // The two indicators are made together, so testing one is enough: while speed is null, effects
    // is null too.
    if (speed)
        return;
    // Stacked as they would be if made with the item: the speed under the effects, both under the transition zone.
    speed = new IndicationItem(nullptr);
    effects = new IndicationItem(nullptr);
    for (IndicationItem* indicator : { speed, effects }) {
        // Hidden before it joins the clip item, so that an indicator without a pixmap or a place
        // does not show up.
        indicator->hide();
        indicator->setParentItem(this);
        if (transition)
            indicator->stackBefore(transition);
    }
}

void TimelineScene::VideoClipItem::updateIndicators(const QRectF& painted)
{
    const bool withEffects = clip() && !clip()->effects.empty() && clip()->effects.front();
    // A timing without a source length has no speed to show.
    const long long timingSource = storedTiming().sourceDuration;
    // The clip's source length over the stored one: 10000 against 5000 is a factor of 2, shown as
    // "Speed: 2.00".
    const double factor = clip() && timingSource != 0 ? double(clip()->sourceDuration) / double(timingSource) : 1.0;
    const bool withSpeed = !qFuzzyCompare(factor, 1.0);
    if (!withEffects && !withSpeed) {
        if (speed) {
            speed->hide();
            effects->hide();
        }
        return;
    }
    makeIndicators();

    const TimelineStyle* look = style();
    const int left = look ? look->leftContentIndent() : 0;
    const int top = look ? look->topContentIndent() : 0;
    const int visibleWidth = static_cast<int>(imageContentRect().width());
    const QPointF corner
        = painted.topLeft() + QPointF(pixelsAcross(viewWidth(leftShift()) + left + 0.5), pixelsDown(top + 1));

    if (!withEffects) {
        effects->hide();
    } else {
        effects->setPixmap(look ? look->effectsIndicatorPixmap() : QPixmap());
        effects->maximumVisibleWidth = visibleWidth;
        effects->setPos(corner);
        effects->fitToView();
        effects->show();
        effects->setToolTip(Translator::translate(clip()->effects.front()->tag));
    }

    if (!withSpeed) {
        speed->hide();
        return;
    }
    speed->setPixmap(look ? look->speedIndicatorPixmap() : QPixmap());
    speed->maximumVisibleWidth = visibleWidth;
    speed->fitToView();
    speed->show();
    double below = 0;
    // Visibility is asked relative to the clip item, so the effects row counts even while the clip
    // item itself is hidden, when isVisible() would be false.
    if (effects->isVisibleTo(this))
        below = std::trunc(effects->pixmap().height() + pixelsDown(top + 1));
    speed->setPos(corner + QPointF(0, below));
    speed->setToolTip(QCoreApplication::translate("TimelineScene", "Speed: %1").arg(factor, 0, 'f', 2));
}
