/*
 * Gives other source files access to the category, name and description keys as constants, so that
 * they need not repeat the literal texts. The strings are defined once, in Presets.cpp, and extern
 * makes all files that include this header share those same objects. They are built by code that
 * runs at start-up, so a static object in another source file must not count on them being ready
 * during its own initialisation. Code that runs from main onwards finds them complete.
 */
#pragma once

// The keys of the stock transitions. Keys are not display texts: the collection translates them, and a preset's name
// key also names its thumbnail, ":/transitions/" followed by the key. A description key is always "Desc " followed by
// the name key. The keys are built before main.

#include <string>

namespace Transition {

// The category keys, in the order the collection shows them.
extern const std::string ALL, ARTISTIC, FEATURED, FADE, CROSSBLUR, CIRCLE, BLOCKS, GEOMETRIC, RIPPLE, WARP, WIPE, ZOOM;

namespace Preset {

// The name key of each stock transition and, with the suffix _Desc, its description key.
extern const std::string FadeInFadeOut, FadeInFadeOut_Desc;
// Code in namespace Transition has to write Preset::Crossfade for the key, because there the plain
// name means the class of the transition kind.
extern const std::string Crossfade, Crossfade_Desc;
// Declarations here and definitions in Presets.cpp have to be kept in step by hand. A key declared
// but not defined compiles and then fails to link where it is used. A key defined but not declared
// here stays local to Presets.cpp.
extern const std::string KenBurnsIntense, KenBurnsIntense_Desc;
extern const std::string KenBurnsSharp, KenBurnsSharp_Desc;
extern const std::string KenBurnsSmooth, KenBurnsSmooth_Desc;
extern const std::string BlurIn, BlurIn_Desc;
extern const std::string BlurInOut, BlurInOut_Desc;
extern const std::string BlurOut, BlurOut_Desc;
// Name and description are tied by their spelling alone. Both are plain strings, so the compiler
// accepts one where the other is meant.
extern const std::string Origami4PleatsRight, Origami4PleatsRight_Desc;
extern const std::string OrigamiValley, OrigamiValley_Desc;
extern const std::string Origami2Flaps, Origami2Flaps_Desc;
extern const std::string SmearDown, SmearDown_Desc;
extern const std::string SmearLeft, SmearLeft_Desc;
extern const std::string SmearLeftDown, SmearLeftDown_Desc;
extern const std::string SmearRight, SmearRight_Desc;
extern const std::string SmearRightDown, SmearRightDown_Desc;
extern const std::string SmearUp, SmearUp_Desc;
extern const std::string BarnDoorCorners, BarnDoorCorners_Desc;
// Horisontal is written with an s in the constant and in the key's text, so a resource named after
// the key needs it too.
extern const std::string BarnDoorHorisontal, BarnDoorHorisontal_Desc;
extern const std::string BarnDoorVertical, BarnDoorVertical_Desc;
extern const std::string CircleOut, CircleOut_Desc;
extern const std::string CircleIn, CircleIn_Desc;
extern const std::string SlidingDoorVertical, SlidingDoorVertical_Desc;
extern const std::string SlidingDoorHorisontal, SlidingDoorHorisontal_Desc;
extern const std::string SlideRight, SlideRight_Desc;
extern const std::string SlideDown, SlideDown_Desc;
extern const std::string SlideRightDown, SlideRightDown_Desc;
extern const std::string RadialClockwise, RadialClockwise_Desc;
extern const std::string RadialCounterclockwise, RadialCounterclockwise_Desc;
extern const std::string DirectCrossFadeUp, DirectCrossFadeUp_Desc;
extern const std::string DirectCrossFadeDown, DirectCrossFadeDown_Desc;
extern const std::string DirectCrossFadeLeftUp, DirectCrossFadeLeftUp_Desc;
extern const std::string DirectCrossFadeRightUp, DirectCrossFadeRightUp_Desc;
extern const std::string DirectCrossFadeLeft, DirectCrossFadeLeft_Desc;
extern const std::string DirectCrossFadeRight, DirectCrossFadeRight_Desc;
extern const std::string WipeCornerRightSmooth, WipeCornerRightSmooth_Desc;
extern const std::string WipeDownSmooth, WipeDownSmooth_Desc;
extern const std::string WipeRightSmooth, WipeRightSmooth_Desc;
extern const std::string WipeRightDownSmooth, WipeRightDownSmooth_Desc;
extern const std::string MatrixMediumBlocksSmooth, MatrixMediumBlocksSmooth_Desc;
extern const std::string MatrixSmallBlocksSmooth, MatrixSmallBlocksSmooth_Desc;
extern const std::string Ripple2WavesFromCenter, Ripple2WavesFromCenter_Desc;
extern const std::string Ripple2WavesRightUp, Ripple2WavesRightUp_Desc;
extern const std::string Ripple3WavesLeftDown, Ripple3WavesLeftDown_Desc;
extern const std::string Ripple4WavesRightDown, Ripple4WavesRightDown_Desc;
extern const std::string SnakeThinSharp, SnakeThinSharp_Desc;
extern const std::string SnakeMidThickSmooth, SnakeMidThickSmooth_Desc;
extern const std::string SnakeTickSmooth, SnakeTickSmooth_Desc;
extern const std::string Warp1WaveFromCenter, Warp1WaveFromCenter_Desc;
extern const std::string Warp2WavesLeftDown, Warp2WavesLeftDown_Desc;
extern const std::string Warp3WavesRightUp, Warp3WavesRightUp_Desc;
// From this pair on, the constant's name no longer tells the text: ZoomIn holds "Cross Zoom - In".
// Use the constant to look up a preset and do not write its name out as a string.
extern const std::string ZoomIn, ZoomIn_Desc;
extern const std::string ZoomOut, ZoomOut_Desc;
extern const std::string ZoomInOut, ZoomInOut_Desc;
extern const std::string ScaleIn, ScaleIn_Desc;
extern const std::string ScaleOut, ScaleOut_Desc;
extern const std::string BlindsDown, BlindsDown_Desc;
extern const std::string PushRight, PushRight_Desc;
extern const std::string PushLeft, PushLeft_Desc;
extern const std::string PushDown, PushDown_Desc;
extern const std::string PushUp, PushUp_Desc;
extern const std::string LensRightDown, LensRightDown_Desc;
extern const std::string LensRightUp, LensRightUp_Desc;
extern const std::string LensFromCenter, LensFromCenter_Desc;
extern const std::string SpiralLeftUp, SpiralLeftUp_Desc;
extern const std::string SpiralRightDown, SpiralRightDown_Desc;
extern const std::string SpiralFromCenter, SpiralFromCenter_Desc;
// Among the constants from ZoomIn to the end, this is the one whose text still equals its name.
extern const std::string Disintegrate, Disintegrate_Desc;
// Holds "Shatter - Large Blocks", without a word for the centre, and ShatterMediumCenter follows
// the same pattern.
extern const std::string ShatterLargeCenter, ShatterLargeCenter_Desc;
extern const std::string ShatterLargeDown, ShatterLargeDown_Desc;
extern const std::string ShatterMediumCenter, ShatterMediumCenter_Desc;
extern const std::string ShatterSmallUp, ShatterSmallUp_Desc;
// Holds "Ripple - Smooth", with the word Smooth once.
extern const std::string RippleSmoothSmooth, RippleSmoothSmooth_Desc;
extern const std::string Pinwheel13, Pinwheel13_Desc;
extern const std::string Pinwheel5, Pinwheel5_Desc;
extern const std::string RollLeft, RollLeft_Desc;
extern const std::string RollThickUnrollDown, RollThickUnrollDown_Desc;
extern const std::string TwistDown, TwistDown_Desc;
extern const std::string TwistLeft, TwistLeft_Desc;
extern const std::string TwistLeftDown, TwistLeftDown_Desc;
extern const std::string TwistLeftUp, TwistLeftUp_Desc;
extern const std::string TwistRight, TwistRight_Desc;
extern const std::string TwistRightDown, TwistRightDown_Desc;
extern const std::string TwistRightUp, TwistRightUp_Desc;
extern const std::string TwistUp, TwistUp_Desc;
extern const std::string WaterbrushSmooth, WaterbrushSmooth_Desc;
extern const std::string WaterbrushRough, WaterbrushRough_Desc;
extern const std::string PageturnLeftUp, PageturnLeftUp_Desc;
extern const std::string PageturnRightUp, PageturnRightUp_Desc;
// The text has the 2 after the words, "Page Turn 2 - Left Up", and so stays distinct from the key
// of PageturnLeftUp.
extern const std::string Pageturn2LeftUp, Pageturn2LeftUp_Desc;
extern const std::string Pageturn2RightUp, Pageturn2RightUp_Desc;

} // namespace Preset
} // namespace Transition
