#pragma once

#include "logic/Overlay/TitleOverlayProvider.h"

#include <QEasingCurve>

namespace Korrin {
namespace Util {
class PropertyAnimationControlled;
class SequentialAnimationControlled;
} // namespace Util
} // namespace Korrin

// The standard animation roles of title items and their building blocks. A role takes an item already placed in its
// scene and its timing, and returns a new animation owned through Qt parents by the item, or null when the item gets
// none. Nothing is started: the provider drives the animation's time from the time line, time 0 being the start.

// Moves the item across the whole scene along one axis, from wholly outside one edge to wholly outside the other.
// The item's scene transform moves into its transform first, so that its "x" and "y" are its scene position. Forward
// is downward or rightward. Lasts the range played at the timing's speed. Null when the item is in no scene.
Korrin::Util::PropertyAnimationControlled* createRollAnimation(QGraphicsObject* item,
    const TitleOverlayProvider::SceneTiming& timing, bool vertical, bool forward, double startOffset, double endOffset,
    QEasingCurve::Type easing);

// Scales the item between its size and the height of the picture (60 % of the item spanning it), then holds. Null
// when the item has no height or is in no scene.
Korrin::Util::SequentialAnimationControlled* createZoomAnimation(
    QGraphicsObject* item, const TitleOverlayProvider::SceneTiming& timing, bool zoomOut);

// Plays the animation, holds the item for at least 1000 ms, and fades it out by the end of `total` ms: the fade lasts
// fadeDuration when there is room for it, shortens to keep the hold, and is left out when no time is left.
Korrin::Util::SequentialAnimationControlled* addFadeOutToAnimation(
    Korrin::Util::PropertyAnimationControlled* animation, QGraphicsObject* item, int total, int fadeDuration);

namespace StandardRoles {

// The 13 roles by name.
QMap<QString, TitleOverlayProvider::Role> table();

} // namespace StandardRoles
