// The class ids of the transition records, and the named points of a picture.
#include "Korrin/Proc/RelativePoint.h"
#include "Korrin/Proc/SettingsEffectTransitions.h"
#include "Korrin/Proc/SettingsTransitions.h"

namespace Korrin {
namespace Proc {

// Turns a named point into coordinates in which x grows to the right and y grows downwards, each
// from 0 to 1. The upper left corner is (0, 0) and CENTER_LEFT_DOWN gives (0, 1).
RelativePoint::RelativePoint(Centers named)
    : center(named)
{
    switch (named) {
    case CENTER_RIGHT_DOWN:
        x = 1.0, y = 1.0;
        break;
    case CENTER_LEFT_DOWN:
        x = 0.0, y = 1.0;
        break;
    case CENTER_RIGHT_UP:
        x = 1.0, y = 0.0;
        break;
    case CENTER_LEFT_UP:
        x = 0.0, y = 0.0;
        break;
    // Nothing is assigned here, so x and y must already start out as the centre. A corner name
    // added later needs its own case, or it ends up here without an error.
    default:
        break; // the centre
    }
}

// Each id is defined once here for the whole program. These strings are built during static
// initialization, whose order across source files is not fixed, so another file's static
// initializer must not rely on them.
const std::string SettingsTransitionFadeInFadeOut::CLASS_ID = "transition.fade_in_fade_out";
const std::string SettingsTransitionCrossfade::CLASS_ID = "transition.crossfade";
const std::string SettingsTransitionKenBurns::CLASS_ID = "transition.ken_burns";
const std::string SettingsTransitionBlur::CLASS_ID = "transition.blur";
const std::string SettingsTransitionOrigamiPleats::CLASS_ID = "transition.origami_pleats";
const std::string SettingsTransitionOrigamiValley::CLASS_ID = "transition.origami_valley";
const std::string SettingsTransitionOrigamiFlips::CLASS_ID = "transition.origami_flips";
const std::string SettingsTransitionSmear::CLASS_ID = "transition.smear";
// The effect records share the "transition." prefix, so an id does not tell which family its class
// belongs to.
const std::string SettingsEffectBarnDoor::CLASS_ID = "transition.barn_door";
const std::string SettingsEffectCircle::CLASS_ID = "transition.circle";
const std::string SettingsEffectSlidingDoor::CLASS_ID = "transition.sliding_door";
const std::string SettingsEffectSlide::CLASS_ID = "transition.slide";
const std::string SettingsEffectRadial::CLASS_ID = "transition.radial";
// A separate id from "transition.crossfade" above; the two are not interchangeable.
const std::string SettingsEffectDirectCrossFade::CLASS_ID = "transition.direct_cross_fade";
const std::string SettingsEffectWipe::CLASS_ID = "transition.wipe";
const std::string SettingsEffectMatrix::CLASS_ID = "transition.matrix";
const std::string SettingsEffectRipple::CLASS_ID = "transition.ripple";
const std::string SettingsEffectSnake::CLASS_ID = "transition.snake";
const std::string SettingsTransitionZoom::CLASS_ID = "transition.zoom";
const std::string SettingsTransitionScale::CLASS_ID = "transition.scale";
const std::string SettingsTransitionBlinds::CLASS_ID = "transition.blinds";
const std::string SettingsTransitionPush::CLASS_ID = "transition.push";
const std::string SettingsTransitionLens::CLASS_ID = "transition.lens";
const std::string SettingsTransitionSpiral::CLASS_ID = "transition.spiral";
const std::string SettingsTransitionDisintegrate::CLASS_ID = "transition.disintegrate";
const std::string SettingsTransitionShatter::CLASS_ID = "transition.shatter";
// Begins with the whole of "transition.ripple", so ids have to be compared in full and not by
// prefix.
const std::string SettingsTransitionRippleSmooth::CLASS_ID = "transition.ripple_smooth";
const std::string SettingsTransitionPinwheel::CLASS_ID = "transition.pinwheel";
const std::string SettingsTransitionWaterbrush::CLASS_ID = "transition.waterbrush";
const std::string SettingsTransitionRoll::CLASS_ID = "transition.roll";
const std::string SettingsTransitionTwist::CLASS_ID = "transition.twist";
const std::string SettingsTransitionPageturn::CLASS_ID = "transition.pageturn";

} // namespace Proc
} // namespace Korrin
