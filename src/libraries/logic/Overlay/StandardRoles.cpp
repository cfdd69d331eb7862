/*
 * Builds the animations behind the role names. The table maps each name to a function that reads
 * the item's geometry, prepares the item where needed and returns an animation set up by the
 * shared helpers. Two lengths run through the code: rangeLength is the whole range on the time
 * line, scaledLength the same range played at the timing's speed. Roles whose motion is shorter
 * fill the rest with a pause.
 */
#include "logic/Overlay/StandardRoles.h"

#include "logic/Overlay/TitleTime.h"

#include "KQt/Scene/GraphicsEffectClip.h"
#include "Korrin/Util/PropertyAnimationControlled.h"
#include "Korrin/Util/SequentialAnimationControlled.h"
#include "Korrin/Util/VisibleCharUpdater.h"

#include <QGraphicsObject>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QTextDocument>

#include <algorithm>
#include <cmath>

using Korrin::Util::PropertyAnimationControlled;
using Korrin::Util::SequentialAnimationControlled;
using Timing = TitleOverlayProvider::SceneTiming;

namespace {

PropertyAnimationControlled* propertyAnimation(
    QObject* target, const char* property, const QVariant& from, const QVariant& to, int duration, QObject* parent)
{
    auto* animation = new PropertyAnimationControlled(target, property, parent);
    animation->setStartValue(from);
    animation->setEndValue(to);
    // Qt's property animations refuse a negative duration and would keep their default one, so it
    // is cut to 0.
    animation->setDuration(std::max(duration, 0));
    return animation;
}

PropertyAnimationControlled* opacity(QGraphicsObject* item, double from, double to, int duration)
{
    return propertyAnimation(item, "opacity", from, to, duration, item);
}

// The animation, then whatever is left of the range as a pause.
SequentialAnimationControlled* thenHold(PropertyAnimationControlled* animation, QObject* parent, const Timing& timing)
{
    auto* group = new SequentialAnimationControlled(parent);
    group->addAnimation(animation);
    // A 1500 ms animation in a 4000 ms range gets a pause of 2500 ms, so the group spans the range
    // and the end value holds.
    group->addPause(TitleTime::rangeLength(timing) - animation->duration());
    return group;
}

QAbstractAnimation* rollOverTheRange(QGraphicsObject* item, const Timing& timing, bool vertical)
{
    // Forward is false, so the item travels left or up. A null result, for an item in no scene, is
    // passed on.
    PropertyAnimationControlled* animation
        = createRollAnimation(item, timing, vertical, false, 0.0, 0.0, QEasingCurve::Linear);
    if (animation)
        animation->setDuration(TitleTime::rangeLength(timing)); // the speed leaves them alone
    return animation;
}

QAbstractAnimation* typewriter(QGraphicsObject* item, const Timing& timing)
{
    auto* textItem = qobject_cast<QGraphicsTextItem*>(item);
    // Only text items have characters to reveal; any other item gets no animation.
    if (!textItem)
        return nullptr;
    // Qt counts the closing paragraph separator too, so "Title" gives 6 and even an empty document
    // gives 1.
    const int n = textItem->document()->characterCount();
    // The animated property belongs to this helper and not to the item. The text item owns the
    // helper, which in turn owns the animation.
    auto* updater = new Korrin::Util::VisibleCharUpdater(n, textItem);
    return thenHold(propertyAnimation(updater, "currentVisibleChar", 0, n, TitleTime::scaledLength(timing), updater),
        textItem, timing);
}

QAbstractAnimation* fadeOut(QGraphicsObject* item, const Timing& timing)
{
    const int length = TitleTime::rangeLength(timing);
    const int d = TitleTime::scaledLength(timing);
    // Without room for a pause the fade starts at once. With d 8000 and a length of 4000, the
    // opacity has only come down to 0.5 when the range ends.
    if (d >= length)
        return opacity(item, 1.0, 0.0, d);
    auto* group = new SequentialAnimationControlled(item);
    // The pause comes first, so that the fade ends together with the range: length 4000 and d 1000
    // wait 3000 ms.
    group->addPause(length - d);
    group->addAnimation(opacity(item, 1.0, 0.0, d));
    return group;
}

QAbstractAnimation* fadeInOut(QGraphicsObject* item, const Timing& timing)
{
    const int length = TitleTime::rangeLength(timing);
    const double speed = TitleTime::validSpeed(timing.speed);
    const int half = length / 2;
    // Each fade takes half the range divided by the speed, but no more than that half. For 4000
    // ms, speed 2 gives fades of 1000 ms with a 2000 ms pause between them; speed 1 gives 2000 ms
    // each and no pause; speed 0.5 would need 4000 ms, is cut to 2000 ms and peaks at 0.5.
    const int f = std::min(half, TitleTime::truncate(half / speed));
    // A range under 2 ms leaves no half to fade in, and a very high speed can also bring the fade
    // down to 0.
    if (f <= 0)
        return nullptr;
    // Slower than 1, the fades are cut at half the range, reaching only what a full fade would have by then.
    const double peak = std::min(speed, 1.0);
    auto* group = new SequentialAnimationControlled(item);
    group->addAnimation(opacity(item, 0.0, peak, f));
    if (length - 2 * f > 0)
        group->addPause(length - 2 * f);
    group->addAnimation(opacity(item, peak, 0.0, f));
    return group;
}

QAbstractAnimation* clipping(QGraphicsObject* item, const Timing& timing)
{
    const QRectF br = item->boundingRect();
    auto* effect = new GraphicsEffectClip(br, nullptr);
    // The item takes ownership of the effect, which is why it is created without a parent. Any
    // effect the item had before is deleted.
    item->setGraphicsEffect(effect);
    // A strip of no width on the vertical centre line: for a rectangle from 10 to 110 it stands at
    // 60. Growing into the full rectangle, it opens to both sides at the same pace.
    const QRectF strip(br.left() + 0.5 * br.width(), br.top(), 0.0, br.height());
    return propertyAnimation(effect, "clipRect", strip, br, TitleTime::rangeLength(timing), effect);
}

} // namespace

PropertyAnimationControlled* createRollAnimation(QGraphicsObject* item, const Timing& timing, bool vertical,
    bool forward, double startOffset, double endOffset, QEasingCurve::Type easing)
{
    if (!item || !item->scene())
        return nullptr;
    const QRectF sr = item->scene()->sceneRect();
    // Measured before the item is changed below, as the edges and the origin both enter the start
    // and end values.
    const QRectF mr = item->mapRectToScene(item->boundingRect());
    const QPointF p = item->scenePos();

    const double near = vertical ? sr.top() : sr.left();
    const double far = near + (vertical ? sr.height() : sr.width());
    // The item's origin need not lie on its edge: a is the distance from the near side to the
    // origin, b from the origin to the far side. In a scene from 0 to 720, an item from 300 to 350
    // with its origin at 310 has a = 10 and b = 40, and so travels between -40 and 730.
    const double a = vertical ? p.y() - mr.top() : p.x() - mr.left();
    const double b = vertical ? mr.top() + mr.height() - p.y() : mr.left() + mr.width() - p.x();

    // The item is drawn where it was, and its "x" and "y" become its scene position.
    item->setTransform(item->sceneTransform() * QTransform::fromTranslate(-p.x(), -p.y()));
    // Puts back the translation just taken out of the transform, so the item does not jump.
    // Without this step it would be drawn at the scene's origin.
    item->setPos(p);

    const double before = near - b; // wholly outside, its far side on the near edge
    const double after = far + a; // wholly outside, its near side on the far edge
    auto* animation = new PropertyAnimationControlled(item, vertical ? "y" : "x", item);
    // The offsets are added in scene units whatever the direction, so a positive one always shifts
    // right or down.
    animation->setStartValue((forward ? before : after) + startOffset);
    animation->setEndValue((forward ? after : before) + endOffset);
    animation->setDuration(TitleTime::scaledLength(timing));
    animation->setEasingCurve(easing);
    return animation;
}

SequentialAnimationControlled* createZoomAnimation(QGraphicsObject* item, const Timing& timing, bool zoomOut)
{
    if (!item || !item->scene())
        return nullptr;
    // Read before setScale below, since the scene rectangle includes the item's scale.
    const double h = item->sceneBoundingRect().height();
    // The divisor is 0.6 of the height: an item 100 high in a scene 720 high gets 720 / 60 = 12.
    const double k = item->scene()->sceneRect().height() / (h - h / 2.5);
    // Written as negated comparisons so that a NaN is turned away too; a height of 0 would divide
    // by zero above.
    if (!(h > 0.0) || !std::isfinite(k) || !(k > 0.0))
        return nullptr;
    item->setScale(zoomOut ? 1.0 : k); // the end value
    auto* animation
        = propertyAnimation(item, "scale", zoomOut ? k : 1.0, zoomOut ? 1.0 : k, TitleTime::scaledLength(timing), item);
    return thenHold(animation, item, timing);
}

SequentialAnimationControlled* addFadeOutToAnimation(
    PropertyAnimationControlled* animation, QGraphicsObject* item, int total, int fadeDuration)
{
    if (!animation || !item)
        return nullptr;
    const qint64 d = animation->duration();
    // For a total of 5000 and a fade of 800, an animation of 3000 is followed by a 1200 ms pause
    // and the full fade. With 3500 only 700 would be left, so the pause is raised to 1000 and the
    // fade shrinks to 500. With 4500 nothing is left for a fade, and the group runs to 5500, past
    // the total.
    const qint64 pause = std::max<qint64>(qint64(total) - d - fadeDuration, 1000);
    const qint64 length = qint64(total) - d - pause;
    auto* group = new SequentialAnimationControlled(item);
    group->addAnimation(animation);
    group->addPause(int(pause));
    if (length > 0)
        group->addAnimation(opacity(item, 1.0, 0.0, int(length)));
    return group;
}

namespace StandardRoles {

QMap<QString, TitleOverlayProvider::Role> table()
{
    // The inner function captures the flags by value, because it outlives this call inside the
    // table.
    const auto roll = [](bool vertical, bool forward) {
        return [vertical, forward](QGraphicsObject* item, const Timing& timing) -> QAbstractAnimation* {
            return createRollAnimation(item, timing, vertical, forward, 0.0, 0.0, QEasingCurve::Linear);
        };
    };
    const auto zoom = [](bool zoomOut) {
        return [zoomOut](QGraphicsObject* item, const Timing& timing) -> QAbstractAnimation* {
            return createZoomAnimation(item, timing, zoomOut);
        };
    };
    QMap<QString, TitleOverlayProvider::Role> roles;
    // The same path as "Roll Left", but lasting the whole range at any speed. "Scrolling Credits"
    // relates to "Roll Up" in the same way.
    roles.insert(QStringLiteral("Creeping Line"),
        [](QGraphicsObject* item, const Timing& timing) { return rollOverTheRange(item, timing, false); });
    roles.insert(QStringLiteral("Scrolling Credits"),
        [](QGraphicsObject* item, const Timing& timing) { return rollOverTheRange(item, timing, true); });
    roles.insert(QStringLiteral("Roll Up"), roll(true, false));
    roles.insert(QStringLiteral("Roll Down"), roll(true, true));
    roles.insert(QStringLiteral("Roll Left"), roll(false, false));
    roles.insert(QStringLiteral("Roll Right"), roll(false, true));
    roles.insert(QStringLiteral("Zoom Out"), zoom(true));
    roles.insert(QStringLiteral("Zoom In"), zoom(false));
    roles.insert(QStringLiteral("Typewriter"), typewriter);
    roles.insert(QStringLiteral("Fade In"), [](QGraphicsObject* item, const Timing& timing) -> QAbstractAnimation* {
        return thenHold(opacity(item, 0.0, 1.0, TitleTime::scaledLength(timing)), item, timing);
    });
    roles.insert(QStringLiteral("Fade Out"), fadeOut);
    roles.insert(QStringLiteral("Fade In Out"), fadeInOut);
    roles.insert(QStringLiteral("Clipping"), clipping);
    return roles;
}

} // namespace StandardRoles
