/*
 * Builds the table of stock transitions and the list of category keys that they are grouped under.
 * Both tables are made on the first call of their accessor and handed out by reference. Each row
 * goes through one helper, which turns a kind and an optional parameter setter into two
 * type-erased functions, so that a caller can handle every row through the base Object. A caller
 * first runs `create`, which gives an object with its parameters at 0, and then `assign`, which
 * writes the row's values. Several rows can share a kind and differ only in those values and their
 * categories.
 */
#include "logic/Transition/Catalogue.h"

#include "logic/Transition/Kinds.h"
#include "logic/Transition/Presets.h"

namespace Transition {

namespace {

// Makes one row. Kind is always named by the caller, which lets the captureless generic lambdas of
// the table convert to a plain `void (*)(Kind&)`; with Kind left to deduction they would not
// compile. The two strings are not copied: the row keeps references to the caller's objects, so
// they must live as long as the table. A string literal passed here would make a temporary that
// dies at the end of the call's full expression and leaves the row with a dangling reference. The
// categories, in contrast, are taken by value and owned by the row.
template <class Kind>
CatalogueEntry entry(const std::string& name, const std::string& description, std::deque<std::string> categories,
    void (*parameters)(Kind&) = nullptr)
{
    // The values fill CatalogueEntry in the order of its members; name and description have the
    // same type, so swapping them would still compile. `create` captures nothing and makes a new
    // Kind at every call, passed on as a pointer to Object. `assign` keeps its own copy of the
    // function pointer, since the parameter of this function is gone by the time it runs. For
    // KenBurnsIntense, `create` gives direction, fade and zoom 0, 0 and 0, and `assign` then makes
    // them 5, 90 and 50.
    return { name, description, std::move(categories), [] { return std::make_unique<Kind>(); },
        [parameters](Object& object) {
            // The pointer is null for rows that pass no setter, which are FadeInFadeOut, Crossfade
            // and OrigamiValley, kinds without parameters; `assign` then does nothing, so callers
            // can run it on every row without asking. The cast below is not checked at run time:
            // an object of another kind would be undefined behaviour, so `create` and `assign`
            // must come from the same row, or at least from rows of the same kind.
            if (parameters)
                parameters(static_cast<Kind&>(object));
        } };
}

} // namespace

// Returns the same list at every call. A caller may keep the reference, but one that needs to
// change the list or its order has to work on a copy. Every category key used in the rows of
// catalogue() occurs here, so a new category has to be added in both places.
const std::deque<std::string>& catalogueCategories()
{
    // Built once, when the first call gets here, and safe against two threads making that first
    // call together. ALL leads the list, just as it leads the categories of every row. The rest of
    // a row need not follow this order: the Slide rows give GEOMETRIC before FEATURED, while here
    // FEATURED comes first. Code that looks for a category in a row should therefore search for
    // the key and not rely on its position.
    static const std::deque<std::string> categories { ALL, ARTISTIC, FEATURED, FADE, CROSSBLUR, CIRCLE, BLOCKS,
        GEOMETRIC, RIPPLE, WARP, WIPE, ZOOM };
    // The list is static, so the reference outlives the call and stays valid until static objects
    // are destroyed at exit.
    return categories;
}

// Every parameter of a kind is given, except the direction of Origami2Flaps, which keeps the kind's 0.
const std::vector<CatalogueEntry>& catalogue()
{
    // The order of the rows is what callers see. Parameter numbers are local to their kind and
    // can't be carried over from another: SlideRight has direction 0 and SlideDown 3, while
    // WipeRightSmooth has 3 and WipeDownSmooth 1. A kind doesn't settle the category either: the
    // Ripple kind serves the RIPPLE rows with mode 0 and the WARP rows with mode 1. A setter
    // writes only the fields it names, so a parameter left out keeps whatever the object holds,
    // which is 0 only on a new one.
    static const std::vector<CatalogueEntry> entries {
        entry<FadeInFadeOut>(Preset::FadeInFadeOut, Preset::FadeInFadeOut_Desc, { ALL, FEATURED }),
        entry<Crossfade>(Preset::Crossfade, Preset::Crossfade_Desc, { ALL, FEATURED, FADE }),
        entry<KenBurns>(Preset::KenBurnsIntense, Preset::KenBurnsIntense_Desc, { ALL, FEATURED, FADE }, [](auto& k) { k.direction = 5; k.fade = 90; k.zoom = 50; }),
        entry<KenBurns>(Preset::KenBurnsSharp, Preset::KenBurnsSharp_Desc, { ALL, FEATURED, FADE }, [](auto& k) { k.direction = 5; k.fade = 5; k.zoom = 50; }),
        entry<KenBurns>(Preset::KenBurnsSmooth, Preset::KenBurnsSmooth_Desc, { ALL, FEATURED, FADE }, [](auto& k) { k.direction = 5; k.fade = 50; k.zoom = 5; }),
        entry<Blur>(Preset::BlurIn, Preset::BlurIn_Desc, { ALL, FEATURED, CROSSBLUR }, [](auto& k) { k.blurType = 0; }),
        entry<Blur>(Preset::BlurInOut, Preset::BlurInOut_Desc, { ALL, FEATURED, CROSSBLUR }, [](auto& k) { k.blurType = 2; }),
        entry<Blur>(Preset::BlurOut, Preset::BlurOut_Desc, { ALL, FEATURED, CROSSBLUR }, [](auto& k) { k.blurType = 1; }),
        entry<OrigamiPleats>(Preset::Origami4PleatsRight, Preset::Origami4PleatsRight_Desc, { ALL, GEOMETRIC }, [](auto& k) { k.direction = 1; k.num = 4; }),
        entry<OrigamiValley>(Preset::OrigamiValley, Preset::OrigamiValley_Desc, { ALL, GEOMETRIC }),
        entry<OrigamiFlips>(Preset::Origami2Flaps, Preset::Origami2Flaps_Desc, { ALL, GEOMETRIC }, [](auto& k) { k.num = 2; }),
        entry<Smear>(Preset::SmearDown, Preset::SmearDown_Desc, { ALL, FADE }, [](auto& k) { k.direction = 0; }),
        entry<Smear>(Preset::SmearLeft, Preset::SmearLeft_Desc, { ALL, FADE }, [](auto& k) { k.direction = 1; }),
        entry<Smear>(Preset::SmearLeftDown, Preset::SmearLeftDown_Desc, { ALL, FADE }, [](auto& k) { k.direction = 2; }),
        entry<Smear>(Preset::SmearRight, Preset::SmearRight_Desc, { ALL, FADE }, [](auto& k) { k.direction = 3; }),
        entry<Smear>(Preset::SmearRightDown, Preset::SmearRightDown_Desc, { ALL, FADE }, [](auto& k) { k.direction = 6; }),
        entry<Smear>(Preset::SmearUp, Preset::SmearUp_Desc, { ALL, FADE }, [](auto& k) { k.direction = 5; }),
        entry<BarnDoor>(Preset::BarnDoorCorners, Preset::BarnDoorCorners_Desc, { ALL, GEOMETRIC }, [](auto& k) { k.direction = 5; }),
        entry<BarnDoor>(Preset::BarnDoorHorisontal, Preset::BarnDoorHorisontal_Desc, { ALL, GEOMETRIC }, [](auto& k) { k.direction = 0; }),
        entry<BarnDoor>(Preset::BarnDoorVertical, Preset::BarnDoorVertical_Desc, { ALL, GEOMETRIC }, [](auto& k) { k.direction = 3; }),
        entry<Circle>(Preset::CircleOut, Preset::CircleOut_Desc, { ALL, CIRCLE }, [](auto& k) { k.direction = 1; }),
        entry<Circle>(Preset::CircleIn, Preset::CircleIn_Desc, { ALL, CIRCLE }, [](auto& k) { k.direction = 0; }),
        entry<SlidingDoor>(Preset::SlidingDoorVertical, Preset::SlidingDoorVertical_Desc, { ALL, GEOMETRIC }, [](auto& k) { k.direction = 0; }),
        entry<SlidingDoor>(Preset::SlidingDoorHorisontal, Preset::SlidingDoorHorisontal_Desc, { ALL, GEOMETRIC }, [](auto& k) { k.direction = 1; }),
        entry<Slide>(Preset::SlideRight, Preset::SlideRight_Desc, { ALL, GEOMETRIC, FEATURED }, [](auto& k) { k.direction = 0; }),
        entry<Slide>(Preset::SlideDown, Preset::SlideDown_Desc, { ALL, GEOMETRIC, FEATURED }, [](auto& k) { k.direction = 3; }),
        entry<Slide>(Preset::SlideRightDown, Preset::SlideRightDown_Desc, { ALL, GEOMETRIC, FEATURED }, [](auto& k) { k.direction = 4; }),
        entry<Radial>(Preset::RadialClockwise, Preset::RadialClockwise_Desc, { ALL, GEOMETRIC }, [](auto& k) { k.direction = 0; }),
        entry<Radial>(Preset::RadialCounterclockwise, Preset::RadialCounterclockwise_Desc, { ALL, GEOMETRIC }, [](auto& k) { k.direction = 1; }),
        entry<DirectCrossFade>(Preset::DirectCrossFadeUp, Preset::DirectCrossFadeUp_Desc, { ALL, FADE }, [](auto& k) { k.direction = 0; k.smoothPart = 1.0; }),
        entry<DirectCrossFade>(Preset::DirectCrossFadeDown, Preset::DirectCrossFadeDown_Desc, { ALL, FADE }, [](auto& k) { k.direction = 1; k.smoothPart = 1.0; }),
        entry<DirectCrossFade>(Preset::DirectCrossFadeLeftUp, Preset::DirectCrossFadeLeftUp_Desc, { ALL, FADE }, [](auto& k) { k.direction = 4; k.smoothPart = 1.0; }),
        entry<DirectCrossFade>(Preset::DirectCrossFadeRightUp, Preset::DirectCrossFadeRightUp_Desc, { ALL, FADE }, [](auto& k) { k.direction = 6; k.smoothPart = 1.0; }),
        entry<DirectCrossFade>(Preset::DirectCrossFadeLeft, Preset::DirectCrossFadeLeft_Desc, { ALL, FADE }, [](auto& k) { k.direction = 2; k.smoothPart = 1.0; }),
        entry<DirectCrossFade>(Preset::DirectCrossFadeRight, Preset::DirectCrossFadeRight_Desc, { ALL, FADE }, [](auto& k) { k.direction = 3; k.smoothPart = 1.0; }),
        entry<Wipe>(Preset::WipeCornerRightSmooth, Preset::WipeCornerRightSmooth_Desc, { ALL, WIPE }, [](auto& k) { k.direction = 8; k.smoothWidth = 0; }),
        entry<Wipe>(Preset::WipeDownSmooth, Preset::WipeDownSmooth_Desc, { ALL, WIPE }, [](auto& k) { k.direction = 1; k.smoothWidth = 0; }),
        entry<Wipe>(Preset::WipeRightSmooth, Preset::WipeRightSmooth_Desc, { ALL, WIPE }, [](auto& k) { k.direction = 3; k.smoothWidth = 0; }),
        entry<Wipe>(Preset::WipeRightDownSmooth, Preset::WipeRightDownSmooth_Desc, { ALL, WIPE }, [](auto& k) { k.direction = 7; k.smoothWidth = 0; }),
        entry<Matrix>(Preset::MatrixMediumBlocksSmooth, Preset::MatrixMediumBlocksSmooth_Desc, { ALL, BLOCKS }, [](auto& k) { k.blockCount = 2; k.smoothness = 2; }),
        entry<Matrix>(Preset::MatrixSmallBlocksSmooth, Preset::MatrixSmallBlocksSmooth_Desc, { ALL, BLOCKS }, [](auto& k) { k.blockCount = 19; k.smoothness = 2; }),
        entry<Ripple>(Preset::Ripple2WavesFromCenter, Preset::Ripple2WavesFromCenter_Desc, { ALL, RIPPLE }, [](auto& k) { k.ampMode = 64; k.amplitude = 32; k.period = 10; k.waveCount = 2; k.center = 4; k.mode = 0; }),
        entry<Ripple>(Preset::Ripple2WavesRightUp, Preset::Ripple2WavesRightUp_Desc, { ALL, RIPPLE }, [](auto& k) { k.ampMode = 64; k.amplitude = 32; k.period = 35; k.waveCount = 2; k.center = 2; k.mode = 0; }),
        entry<Ripple>(Preset::Ripple3WavesLeftDown, Preset::Ripple3WavesLeftDown_Desc, { ALL, RIPPLE }, [](auto& k) { k.ampMode = 64; k.amplitude = 32; k.period = 35; k.waveCount = 3; k.center = 1; k.mode = 0; }),
        entry<Ripple>(Preset::Ripple4WavesRightDown, Preset::Ripple4WavesRightDown_Desc, { ALL, RIPPLE }, [](auto& k) { k.ampMode = 64; k.amplitude = 32; k.period = 10; k.waveCount = 4; k.center = 0; k.mode = 0; }),
        entry<Snake>(Preset::SnakeThinSharp, Preset::SnakeThinSharp_Desc, { ALL, WIPE }, [](auto& k) { k.thickness = 4; k.smoothness = 6; }),
        entry<Snake>(Preset::SnakeMidThickSmooth, Preset::SnakeMidThickSmooth_Desc, { ALL, WIPE }, [](auto& k) { k.thickness = 2; k.smoothness = 0; }),
        entry<Snake>(Preset::SnakeTickSmooth, Preset::SnakeTickSmooth_Desc, { ALL, WIPE }, [](auto& k) { k.thickness = 1; k.smoothness = 2; }),
        entry<Ripple>(Preset::Warp1WaveFromCenter, Preset::Warp1WaveFromCenter_Desc, { ALL, WARP }, [](auto& k) { k.ampMode = 48; k.amplitude = 48; k.period = 64; k.waveCount = 1; k.center = 4; k.mode = 1; }),
        entry<Ripple>(Preset::Warp2WavesLeftDown, Preset::Warp2WavesLeftDown_Desc, { ALL, WARP }, [](auto& k) { k.ampMode = 48; k.amplitude = 48; k.period = 64; k.waveCount = 2; k.center = 1; k.mode = 1; }),
        entry<Ripple>(Preset::Warp3WavesRightUp, Preset::Warp3WavesRightUp_Desc, { ALL, WARP }, [](auto& k) { k.ampMode = 48; k.amplitude = 48; k.period = 64; k.waveCount = 3; k.center = 2; k.mode = 1; }),
        entry<Zoom>(Preset::ZoomIn, Preset::ZoomIn_Desc, { ALL, FEATURED, ZOOM }, [](auto& k) { k.mode = 0; }),
        entry<Zoom>(Preset::ZoomOut, Preset::ZoomOut_Desc, { ALL, ZOOM }, [](auto& k) { k.mode = 1; }),
        entry<Zoom>(Preset::ZoomInOut, Preset::ZoomInOut_Desc, { ALL, ZOOM }, [](auto& k) { k.mode = 2; }),
        entry<Scale>(Preset::ScaleIn, Preset::ScaleIn_Desc, { ALL, ZOOM }, [](auto& k) { k.mode = 0; }),
        entry<Scale>(Preset::ScaleOut, Preset::ScaleOut_Desc, { ALL, ZOOM }, [](auto& k) { k.mode = 1; }),
        entry<Blinds>(Preset::BlindsDown, Preset::BlindsDown_Desc, { ALL, GEOMETRIC }, [](auto& k) { k.mode = 0; }),
        entry<Push>(Preset::PushRight, Preset::PushRight_Desc, { ALL, GEOMETRIC }, [](auto& k) { k.mode = 1; }),
        entry<Push>(Preset::PushLeft, Preset::PushLeft_Desc, { ALL, GEOMETRIC }, [](auto& k) { k.mode = 0; }),
        entry<Push>(Preset::PushDown, Preset::PushDown_Desc, { ALL, GEOMETRIC }, [](auto& k) { k.mode = 2; }),
        entry<Push>(Preset::PushUp, Preset::PushUp_Desc, { ALL, GEOMETRIC }, [](auto& k) { k.mode = 3; }),
        entry<Lens>(Preset::LensRightDown, Preset::LensRightDown_Desc, { ALL, ZOOM }, [](auto& k) { k.mode = 0; }),
        entry<Lens>(Preset::LensRightUp, Preset::LensRightUp_Desc, { ALL, ZOOM }, [](auto& k) { k.mode = 1; }),
        entry<Lens>(Preset::LensFromCenter, Preset::LensFromCenter_Desc, { ALL, ZOOM }, [](auto& k) { k.mode = 2; }),
        entry<Spiral>(Preset::SpiralLeftUp, Preset::SpiralLeftUp_Desc, { ALL, WARP }, [](auto& k) { k.mode = 1; }),
        entry<Spiral>(Preset::SpiralRightDown, Preset::SpiralRightDown_Desc, { ALL, WARP }, [](auto& k) { k.mode = 0; }),
        entry<Spiral>(Preset::SpiralFromCenter, Preset::SpiralFromCenter_Desc, { ALL, WARP }, [](auto& k) { k.mode = 2; }),
        entry<Disintegrate>(Preset::Disintegrate, Preset::Disintegrate_Desc, { ALL, ARTISTIC }, [](auto& k) { k.size = 2; }),
        entry<Shatter>(Preset::ShatterLargeCenter, Preset::ShatterLargeCenter_Desc, { ALL, ARTISTIC }, [](auto& k) { k.size = 2; k.dir = 0; }),
        entry<Shatter>(Preset::ShatterLargeDown, Preset::ShatterLargeDown_Desc, { ALL, ARTISTIC }, [](auto& k) { k.size = 2; k.dir = 2; }),
        entry<Shatter>(Preset::ShatterMediumCenter, Preset::ShatterMediumCenter_Desc, { ALL, ARTISTIC }, [](auto& k) { k.size = 4; k.dir = 0; }),
        entry<Shatter>(Preset::ShatterSmallUp, Preset::ShatterSmallUp_Desc, { ALL, ARTISTIC }, [](auto& k) { k.size = 8; k.dir = 1; }),
        entry<RippleSmooth>(Preset::RippleSmoothSmooth, Preset::RippleSmoothSmooth_Desc, { ALL, RIPPLE }, [](auto& k) { k.freq = 30; k.ampl = 60; }),
        entry<Pinwheel>(Preset::Pinwheel13, Preset::Pinwheel13_Desc, { ALL, WARP }, [](auto& k) { k.num = 13; k.freq = 50; k.ampl = 50; k.smooth = 100; }),
        entry<Pinwheel>(Preset::Pinwheel5, Preset::Pinwheel5_Desc, { ALL, WARP }, [](auto& k) { k.num = 5; k.freq = 50; k.ampl = 50; k.smooth = 100; }),
        entry<Roll>(Preset::RollLeft, Preset::RollLeft_Desc, { ALL, ARTISTIC }, [](auto& k) { k.size = 10; k.dir = 0; k.type = 0; }),
        entry<Roll>(Preset::RollThickUnrollDown, Preset::RollThickUnrollDown_Desc, { ALL, ARTISTIC }, [](auto& k) { k.size = 18; k.dir = 3; k.type = 1; }),
        entry<Twist>(Preset::TwistDown, Preset::TwistDown_Desc, { ALL, WARP }, [](auto& k) { k.type = 0; }),
        entry<Twist>(Preset::TwistLeft, Preset::TwistLeft_Desc, { ALL, WARP }, [](auto& k) { k.type = 1; }),
        entry<Twist>(Preset::TwistLeftDown, Preset::TwistLeftDown_Desc, { ALL, WARP }, [](auto& k) { k.type = 2; }),
        entry<Twist>(Preset::TwistLeftUp, Preset::TwistLeftUp_Desc, { ALL, WARP }, [](auto& k) { k.type = 3; }),
        entry<Twist>(Preset::TwistRight, Preset::TwistRight_Desc, { ALL, WARP }, [](auto& k) { k.type = 4; }),
        entry<Twist>(Preset::TwistRightDown, Preset::TwistRightDown_Desc, { ALL, WARP }, [](auto& k) { k.type = 5; }),
        entry<Twist>(Preset::TwistRightUp, Preset::TwistRightUp_Desc, { ALL, WARP }, [](auto& k) { k.type = 6; }),
        entry<Twist>(Preset::TwistUp, Preset::TwistUp_Desc, { ALL, WARP }, [](auto& k) { k.type = 7; }),
        entry<Waterbrush>(Preset::WaterbrushSmooth, Preset::WaterbrushSmooth_Desc, { ALL, ARTISTIC }, [](auto& k) { k.angle = -100; k.size = 45; k.rough = 0; }),
        entry<Waterbrush>(Preset::WaterbrushRough, Preset::WaterbrushRough_Desc, { ALL, ARTISTIC }, [](auto& k) { k.angle = 93; k.size = 45; k.rough = 30; }),
        entry<Pageturn>(Preset::PageturnLeftUp, Preset::PageturnLeftUp_Desc, { ALL, ARTISTIC }, [](auto& k) { k.dir = 0; k.type = 0; }),
        entry<Pageturn>(Preset::PageturnRightUp, Preset::PageturnRightUp_Desc, { ALL, ARTISTIC }, [](auto& k) { k.dir = 1; k.type = 0; }),
        entry<Pageturn>(Preset::Pageturn2LeftUp, Preset::Pageturn2LeftUp_Desc, { ALL, ARTISTIC }, [](auto& k) { k.dir = 0; k.type = 1; }),
        entry<Pageturn>(Preset::Pageturn2RightUp, Preset::Pageturn2RightUp_Desc, { ALL, ARTISTIC }, [](auto& k) { k.dir = 1; k.type = 1; }),
    };
    // The vector is const and never grows after it is built, so pointers and references to its
    // rows stay good as long as the table does. Rows can be copied, but not assigned to one
    // another, because their name and description are reference members.
    return entries;
}

} // namespace Transition
