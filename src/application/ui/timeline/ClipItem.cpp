/*
 * Keeps a clip's stored placement, the item's rectangle and scene position, and its links to other
 * items in step. setTiming() and applyResize() write the placement and the geometry, and timing()
 * reads start and length back from the geometry. A trim takes two steps: prepareResize() computes
 * a limited proposal without touching the item, then applyResize() shows it and carries it on to
 * the linked items. Painting begins with rectangles in item units, takes off indents and spacer,
 * and maps the rest to viewport pixels.
 */
#include "ClipItem.h"

#include "Format.h"
#include "LineLinksSynchronizer.h"
#include "TimelineStyle.h"

#include "Timeline/Clip.h"
#include "Types/String.h"

#include "Korrin/Util/ScopedFlagInvert.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QStyleOptionGraphicsItem>

#include <algorithm>
#include <cmath>
#include <limits>

TimelineScene::ClipItem::ClipItem(LineLinksSynchronizer* synchronizer, const Timeline::Clip* clip)
    : linksSynchronizer(synchronizer)
    , itemClip(clip)
{
    // Qt sends ItemScenePositionHasChanged only to items with ItemSendsScenePositionChanges;
    // without that flag itemChange() would never report a move to the scene or bring the slaves
    // along.
    setFlags(ItemIsMovable | ItemIsSelectable | ItemSendsScenePositionChanges);
    setAcceptHoverEvents(true);
    setCursor(Qt::ArrowCursor);
    if (clip && clip->name)
        text = *clip->name;
}

Timeline::ClipTiming TimelineScene::ClipItem::timing() const
{
    // Starts from the stored placement, so track, source position and transition come from there;
    // only start and length are taken from the geometry.
    Timeline::ClipTiming result = placement;
    result.timestamp = static_cast<long long>(scenePos().x());
    result.duration = static_cast<long long>(rect.width());
    return result;
}

bool TimelineScene::ClipItem::setTiming(const Timeline::ClipTiming& timing)
{
    // What the item shows of its clip depends on its width and its placement's lengths, never on where it stands:
    // a clip that only moves (an edit before it shifts it) keeps its content and its size, and takes its new place.
    // The tool tip names the text that stood before the last update: until it names the one standing, an update
    // would change it.
    Timeline::ClipTiming moved = placement;
    // Copying the new timestamp and row into the old placement makes the comparison below ignore
    // exactly these two fields: any other difference leads to the full update.
    moved.timestamp = timing.timestamp;
    moved.trackLevel = timing.trackLevel;
    const bool onlyMoved
        = moved == timing && rect == QRectF(0, rect.y(), double(timing.duration), height()) && tipText == text;
    placement = timing;
    if (onlyMoved) {
        setX(timing.timestamp);
        return false;
    }
    // Qt needs prepareGeometryChange() before boundingRect() gives another value, so it precedes
    // the new rect. resized() then runs twice, first while the old rect still stands and again
    // once the new one is set.
    prepareGeometryChange();
    resized();
    setX(timing.timestamp);
    rect = QRectF(0, rect.y(), timing.duration, height());
    resized();
    updateContent();
    return true;
}

bool TimelineScene::ClipItem::showsTiming(const Timeline::ClipTiming& timing) const
{
    // The doubles are compared exactly, so an item standing a fraction of a millisecond off its
    // timestamp does not count as showing it, although timing() would truncate that fraction away.
    return placement == timing && x() == double(timing.timestamp)
        && rect == QRectF(0, rect.y(), double(timing.duration), height());
}

void TimelineScene::ClipItem::resized()
{
    if (TimelineScene* scene = timelineScene())
        scene->itemGeometryChanged(this);
    if (linksSynchronizer)
        linksSynchronizer->itemResized(this);
}

TimelineScene::ClipItem::ResizeContext TimelineScene::ClipItem::currentContext() const
{
    return { border, spacerWidth, timing() };
}

TimelineScene::ClipItem::ResizeContext TimelineScene::ClipItem::prepareResize(
    const ResizeContext& context, ResizeBorder edge, qint64 time) const
{
    ResizeContext result = context;
    result.border = edge;
    const Timeline::ClipTiming& c = context.timing;
    Timeline::ClipTiming& r = result.timing;
    // The left shift is part of the minimum because that stretch lies under the previous clip:
    // with a transition of 500 and a shift of 300, the clip keeps at least 800 ms plus
    // MIN_DURATION.
    const qint64 shortest = placement.transitionDuration + Timeline::Clip::MIN_DURATION + leftShift();
    // A clip that keeps its place on the timeline cannot start before 0 s, where the timeline would move it back to 0
    // with its length and so shift its end: its left edge stops at 0 s and the end stays. The video track is packed
    // from 0 and its own audio follows it, so a left trim there lengthens the clip from its packed place instead.
    const bool packed = placement.track == Timeline::VideoTrack || placement.track == Timeline::VideoAudioTrack;
    const qint64 earliest = packed ? std::numeric_limits<qint64>::min() : 0;
    // Without a source limit the right edge can go out as far as it is dragged, and the source
    // position stays as it was in the context.
    if (itemClip && itemClip->unlimitedDuration) {
        if (edge == RightBorder) {
            r.duration = std::max<qint64>(time - c.timestamp, shortest);
        } else if (edge == LeftBorder) {
            r.timestamp = std::max<qint64>(earliest, std::min<qint64>(c.timestamp + c.duration - shortest, time));
            r.duration = c.timestamp + c.duration - r.timestamp;
        }
        return result;
    }
    // The time at which the source's first millisecond would lie. For a start of 5000 and a source
    // position of 2000 it is 3000, so the left edge can go back to 3000 at most, where the source
    // position becomes 0.
    const qint64 origin = c.timestamp - c.sourcePosition;
    if (edge == RightBorder) {
        // With 10000 ms of source, a source position of 2000 and a start of 5000, dragging to
        // 20000 asks for 15000 ms but gives 8000, the source that is left. The shortest length is
        // applied last and wins over the source limit.
        r.duration = std::max<qint64>(
            shortest, std::min<qint64>(placement.sourceDuration - c.sourcePosition, time - c.timestamp));
    } else if (edge == LeftBorder) {
        const qint64 end = c.timestamp + c.duration;
        // The right end is held fixed and the length follows from the new start. The lower bound
        // is applied last, so it wins over the shortest length if the two conflict.
        r.timestamp = std::max<qint64>(std::max(origin, earliest), std::min<qint64>(end - shortest, time));
        r.duration = end - r.timestamp;
    }
    // Start and source position move by the same amount, which keeps each source frame at its
    // time. For a right trim the start is unchanged, so this gives back the old source position.
    r.sourcePosition = r.timestamp - origin;
    return result;
}

void TimelineScene::ClipItem::applyResize(const ResizeContext& context)
{
    qint64 dRight = 0;
    qint64 dLeft = 0;
    const Timeline::ClipTiming& c = context.timing;
    const qint64 oldSource = placement.sourcePosition;
    {
        // While the flag is inverted, itemChange() does not restore the slaves when setX() moves
        // the item; they are restored further down with the offsets that suit this resize.
        Korrin::Util::ScopedFlagInvert guard(resizeGuard);
        // Both deltas compare the visible part, spacer excluded, before and after, so they must be
        // taken before the placement and geometry change. A length that stays 5000 while a right
        // spacer grows from 0 to 1000 gives dRight = -1000; a source position going from 0 to 500
        // without a spacer gives dLeft = 500.
        dRight = (c.duration - context.spacing) - (timing().duration - spacerWidth);
        dLeft = ((context.border == LeftBorder ? context.spacing : 0) + c.sourcePosition)
            - ((border == LeftBorder ? spacerWidth : 0) + oldSource);

        placement = c;
        prepareGeometryChange();
        resized();
        setX(c.timestamp);
        rect = QRectF(0, rect.y(), c.duration, height());
        resized();
        updateContent();
        border = context.border;
        spacerWidth = context.spacing;
        if (linksSynchronizer)
            linksSynchronizer->updateLayout(this);

        if (linksSynchronizer && (dRight != 0 || dLeft != 0)) {
            // Own audio follows by the change of the edge, not by its absolute time, and goes
            // through its own prepareResize(), so the limits of its own source and length apply to
            // it.
            for (QGraphicsItem* slave : linksSynchronizer->slaves(this)) {
                auto* audio = dynamic_cast<ClipItem*>(slave);
                if (!audio || audio->timing().track != Timeline::VideoAudioTrack)
                    continue;
                const ResizeContext own = audio->currentContext();
                const qint64 t = context.border == LeftBorder ? own.timing.timestamp + dLeft
                                                              : own.timing.timestamp + own.timing.duration + dRight;
                audio->applyResize(audio->prepareResize(own, context.border, t));
            }
        }
        if (linksSynchronizer) {
            const qint64 moved = c.sourcePosition - oldSource;
            linksSynchronizer->restoreSlaves(this, [&context, moved](QGraphicsItem* slave, const QPointF& p) {
                // A right trim leaves the clip's start alone, so the offsets stay valid. In a left
                // trim the own audio is put at the visible start, and other slaves give up what
                // the start gained: if it moves 500 to the right, an offset of 1200 becomes 700
                // and the scene position is the same.
                if (context.border == RightBorder)
                    return p;
                const auto* item = dynamic_cast<const ClipItem*>(slave);
                if (item && item->timing().track == Timeline::VideoAudioTrack)
                    return QPointF(context.spacing, p.y());
                return QPointF(p.x() - moved, p.y());
            });
            for (QGraphicsItem* slave : linksSynchronizer->slaves(this)) {
                const double o = linksSynchronizer->linkMap().value(slave).offset.x();
                bool outside = false;
                // For a clip of 5000 with a spacer of 1000, link points from 1000 to 5000 stay
                // opaque in a left trim and those from 0 to 4000 in a right trim; others fade to
                // half. With unlimited duration only the right end is tested. The indicator takes
                // the opacity of its slave.
                if (itemClip && itemClip->unlimitedDuration)
                    outside = o > c.duration - context.spacing;
                else
                    outside = o < (context.border == LeftBorder ? context.spacing : 0)
                        || o > (context.border == LeftBorder ? c.duration : c.duration - context.spacing);
                slave->setOpacity(outside ? 0.5 : 1.0);
                if (QSharedPointer<QGraphicsItem> indicator = linksSynchronizer->slaveIndicator(slave))
                    indicator->setOpacity(slave->opacity());
            }
        }
    }
    // The update inside the block ran before border and spacerWidth were stored; this one lets an
    // override see the final state, with the guard released.
    updateContent();
}

QVariant TimelineScene::ClipItem::itemChange(GraphicsItemChange change, const QVariant& value)
{
    // Also sent when a parent item moves, so an item placed as a child reports its new scene
    // position without a change to its own x.
    if (change == ItemScenePositionHasChanged) {
        if (TimelineScene* scene = timelineScene())
            scene->itemGeometryChanged(this);
        if (linksSynchronizer) {
            if (!resizeGuard)
                linksSynchronizer->restoreSlaves(this);
            linksSynchronizer->updateIndicator(this);
        }
    } else if (change == ItemVisibleHasChanged || change == ItemOpacityHasChanged) {
        if (TimelineScene* scene = timelineScene())
            scene->clipItemSeenChanged(this);
    }
    return QGraphicsItem::itemChange(change, value);
}

void TimelineScene::ClipItem::setHighlight(int bits)
{
    // Replaces all bits at once, so a caller that wants to add one has to combine it with
    // highlight() first.
    highlightBits = bits;
    update();
}

qint64 TimelineScene::ClipItem::leftShift() const
{
    return placement.track == Timeline::VideoTrack || placement.track == Timeline::VideoAudioTrack ? shift : 0;
}

QTransform TimelineScene::ClipItem::viewTransform() const
{
    const TimelineGraphicsView* view = timelineView();
    return view ? view->viewportTransform() : QTransform();
}

double TimelineScene::ClipItem::viewWidth(double ms) const
{
    // Measured on a rectangle starting at 0, so the view's scroll offset drops out and the scale
    // alone counts.
    return toView(QRectF(0, 0, ms, 1)).width();
}

double TimelineScene::ClipItem::pixelsAcross(double pixels) const
{
    // The inverse of the item-to-viewport transform turns pixels into milliseconds: at 0.1 pixel
    // per millisecond, 5 pixels are 50 ms. Indents computed this way grow in item units as the
    // view zooms out.
    return deviceTransform(viewTransform()).inverted().mapRect(QRectF(0, 0, pixels, pixels)).width();
}

double TimelineScene::ClipItem::pixelsDown(double pixels) const
{
    return deviceTransform(viewTransform()).inverted().mapRect(QRectF(0, 0, pixels, pixels)).height();
}

QRectF TimelineScene::ClipItem::marginArea() const
{
    const TimelineStyle* look = style();
    const double across = pixelsAcross(look ? look->paintedRectHorIndent() : 0);
    const double down = pixelsDown(look ? look->paintedRectVertIndent() : 0);
    QRectF area = rect.adjusted(across, down, -across, -down);
    // Zoomed far out, the indents can exceed the clip: 40 ms with 30 ms off each side would give
    // -20, which becomes an empty width here.
    if (area.width() < 0)
        area.setWidth(0);
    return area;
}

QMarginsF TimelineScene::ClipItem::spacerMargins() const
{
    switch (border) {
    case LeftBorder:
        return QMarginsF(spacerWidth, 0, 0, 0);
    case RightBorder:
        return QMarginsF(0, 0, spacerWidth, 0);
    default:
        return QMarginsF();
    }
}

QRectF TimelineScene::ClipItem::paintedRect() const
{
    const QMarginsF margins = spacerMargins();
    QRectF painted = marginArea();
    // QRectF::setX() moves the left edge and keeps the right one, so a left spacer already
    // shortens the width; subtracting it again would count it twice. A width of 5000 with a left
    // spacer of 1000 becomes x + 1000 and 4000 wide.
    painted.setX(painted.x() + margins.left());
    painted.setWidth(std::max(0.0, painted.width() - margins.right()));
    return painted;
}

QRectF TimelineScene::ClipItem::spacerRect() const
{
    const QRectF area = marginArea();
    switch (border) {
    case RightBorder: {
        const QRectF painted = paintedRect();
        // Cutting with the margin area keeps a spacer longer than the clip from reaching past the
        // indents.
        return area.intersected(QRectF(painted.x() + painted.width(), area.y(), spacerWidth, area.height()));
    }
    case LeftBorder:
        return area.intersected(QRectF(area.x(), area.y(), spacerWidth, area.height()));
    default:
        return QRectF();
    }
}

QRectF TimelineScene::ClipItem::imageContentRect() const
{
    const TimelineStyle* look = style();
    const QRectF painted = toView(paintedRect());
    const int left = look ? look->leftContentIndent() : 0;
    const int top = look ? look->topContentIndent() : 0;
    const int right = look ? look->rightContentIndent() : 0;
    const int bottom = look ? look->bottomContentIndent() : 0;
    const double shifted = viewWidth(leftShift());
    // What is left for the picture once transition, left shift and indents are taken off, in whole
    // pixels: 200.7 painted, 20 of transition and indents of 4 and 4 leave 172, and a picture of
    // 100 then takes 100. A null picture gives 0.
    double width = std::trunc(painted.width() - viewWidth(placement.transitionDuration) - left - shifted - right);
    width = std::max(0.0, std::min(width, double(picture.width())));
    return QRectF(painted.x() + left + shifted, painted.y() + top, width, painted.height() - top - bottom);
}

QRectF TimelineScene::ClipItem::textContentRect() const
{
    const TimelineStyle* look = style();
    const QRectF painted = toView(paintedRect());
    const int left = look ? look->leftContentIndent() : 0;
    const int right = look ? look->rightContentIndent() : 0;
    // The left indent counts twice, before the picture and between picture and text: with indents
    // of 4 and a picture of 100 the text starts at 108. The width may come out negative on a
    // narrow clip, which drawTextContent() checks for.
    const double before = 2 * left + imageContentRect().width() + viewWidth(leftShift());
    return QRectF(painted.x() + before, painted.y(),
        painted.width() - before - (viewWidth(placement.transitionDuration) + right), painted.height());
}

QBrush TimelineScene::ClipItem::backgroundBrush(const QStyleOptionGraphicsItem* option) const
{
    // Later tests override earlier ones: edited wins over playback and hover, which share a
    // colour.
    QColor colour = normalBgColor();
    if (option && option->state.testFlag(QStyle::State_MouseOver))
        colour = hoverBgColor();
    if (highlightBits & PlaybackHighlight)
        colour = hoverBgColor();
    if (highlightBits & EditedHighlight)
        colour = selectedBgColor();
    return QBrush(colour);
}

QRectF TimelineScene::ClipItem::boundingRect() const
{
    return rect;
}

QPainterPath TimelineScene::ClipItem::shape() const
{
    // Qt uses the shape for hit tests, so the part under the previous clip takes no mouse input
    // for this item, although boundingRect() still includes it.
    const qint64 shifted = leftShift();
    QPainterPath path;
    path.addRect(QRectF(rect.x() + shifted, rect.y(), rect.width() - shifted, rect.height()));
    return path;
}

void TimelineScene::ClipItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    // drawTextContent() and drawBorder() use style() without a check of their own and rely on this
    // return.
    if (!style())
        return;
    painter->save();
    // Undoes the view's transform in front of the painter's own, so coordinates mapped with
    // toView() land where they belong. The drawing methods called below must therefore pass
    // viewport pixels, not item units.
    painter->setTransform(viewTransform().inverted(), true);
    drawSpacer(painter, option, widget);
    drawBackground(painter, option, widget);
    drawImageContent(painter, option, widget);
    drawTextContent(painter, option, widget);
    drawBorder(painter, option, widget);
    painter->restore();
}

void TimelineScene::ClipItem::drawSpacer(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    const QRectF spacer = toView(spacerRect());
    if (spacer.width() <= 0 || spacer.height() <= 0)
        return;
    painter->save();
    painter->setPen(Qt::NoPen);
    painter->setOpacity(0.2);
    painter->fillRect(spacer, Qt::white);
    painter->restore();
}

void TimelineScene::ClipItem::drawBackground(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget*)
{
    painter->fillRect(toView(paintedRect()), backgroundBrush(option));
}

void TimelineScene::ClipItem::drawImageContent(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    if (picture.isNull())
        return;
    const QRectF image = imageContentRect();
    // The source part is as wide as the target, so a clip too narrow for its picture cuts off the
    // right end instead of squeezing it.
    painter->drawPixmap(image, picture, QRectF(0, 0, image.width(), picture.height()));
}

void TimelineScene::ClipItem::drawTextContent(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    const QRectF area = textContentRect();
    // A rectangle with a negative width or height differs from its normalized form, so text
    // without room is skipped.
    if (text.isEmpty() || area != area.normalized())
        return;
    painter->save();
    painter->setPen(style()->fontColor());
    painter->setFont(style()->textFont());
    painter->drawText(area, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
    painter->restore();
}

void TimelineScene::ClipItem::drawBorder(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget*)
{
    QPen pen(style()->clipBorderColor(), 0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    pen.setCosmetic(true);
    const QRectF painted = toView(paintedRect());
    painter->save();
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    // An edited clip gets its top and bottom lines and keeps its sides open. An edited clip of the
    // own audio goes on to the next test and gets a full frame if it is selected.
    if ((highlightBits & EditedHighlight) && placement.track != Timeline::VideoAudioTrack) {
        painter->drawLine(painted.topLeft(), QPointF(painted.x() + painted.width(), painted.y()));
        painter->drawLine(QPointF(painted.x(), painted.y() + painted.height()),
            QPointF(painted.x() + painted.width(), painted.y() + painted.height()));
    } else if (option && option->state.testFlag(QStyle::State_Selected)) {
        painter->drawRect(QRectF(painted.x() + 0.5, painted.y(), painted.width() - 0.5, painted.height()));
    }
    painter->restore();
}

void TimelineScene::ClipItem::updateContent()
{
    ++refreshes;
    // setTiming() compares this with the text, so a text set by setDisplayText() reaches the tool
    // tip at the next setTiming(), even one with an unchanged timing.
    tipText = text;
    const TimelineGraphicsView* view = timelineView();
    const QFont font = view ? view->font() : QApplication::font();
    const TimelineScene* scene = timelineScene();
    setToolTip(QStringLiteral("%1\n%2").arg(
        scene ? scene->elidedTipText(text, font) : QFontMetrics(font).elidedText(text, Qt::ElideRight, 500),
        Format::formatFull(static_cast<long long>(rect.width()), true)));
}

void TimelineScene::ClipItem::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    update();
    QGraphicsItem::mouseReleaseEvent(event);
}

void TimelineScene::ClipItem::mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event)
{
    QGraphicsItem::mouseDoubleClickEvent(event);
    TimelineScene* scene = timelineScene();
    if (event->button() != Qt::LeftButton || !itemClip || !scene)
        return;
    if (itemClip->type == Timeline::TitleTrack)
        emit scene->requestEditOverlay(itemClip);
    else
        emit scene->requestShowInspector(Timeline::ClipSet { itemClip });
}

TimelineScene::ClipItem::IndicationItem::IndicationItem(QGraphicsItem* parent)
    : PixelSizeItem(parent)
{ }

void TimelineScene::ClipItem::IndicationItem::setPixmap(const QPixmap& pixmap)
{
    // Equal cache keys mean the same pixmap data, so setting the same picture again costs no
    // repaint or refit.
    if (pixmap.cacheKey() == picture.cacheKey())
        return;
    update();
    picture = pixmap;
    // pixelRect() answers from the picture, so the fit comes after the new one is stored.
    fitToView();
}

void TimelineScene::ClipItem::IndicationItem::paintPixels(QPainter* painter)
{
    // A picture 40 wide with a maximum of 25 shows its left 25 pixels unscaled; a maximum of 0 or
    // less shows nothing.
    const int width = std::min(picture.width(), maximumVisibleWidth);
    if (width <= 0)
        return;
    painter->drawPixmap(QRectF(0, 0, width, picture.height()), picture, QRectF(0, 0, width, picture.height()));
}
