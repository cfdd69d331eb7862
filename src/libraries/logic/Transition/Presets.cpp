/*
 * Defines the text keys by which the stock transitions, their descriptions and their categories
 * are known. Each preset definition builds two strings at program start: the name key from a
 * literal, then the description key from that name through descriptionOf. Registration later puts
 * such keys on the stock objects and derives each thumbnail path from the name. The language fixes
 * the order of initialisation inside this source file but not between source files, so a static
 * elsewhere that copies a key while it is itself being initialised may find the string not yet
 * built.
 */
#include "logic/Transition/Presets.h"

// The kinds register with the archive engine in the same static initialisation, before the keys.
#include "logic/Transition/Kinds.h"

namespace Transition {

namespace {

// Called while the namespace-scope strings are being initialised, so it works from its argument
// and a literal alone and depends on no other global that might not be ready. The anonymous
// namespace keeps it local to this source file.
std::string descriptionOf(const std::string& name)
{
    // The space after Desc belongs to the key: "Crossfade" gives "Desc Crossfade". The
    // concatenation makes a new string and leaves the name as it was. A change to this prefix
    // changes all description keys at once, and translations stored under the old texts would no
    // longer match.
    return "Desc " + name;
}

} // namespace

// These constants are visible to other source files because Presets.h, included above, declares
// them extern first. A const at namespace scope is otherwise local to its file, so a new key needs
// its declaration in the header too.
const std::string ALL = "category_all";
// The prefix category_ keeps these keys apart from the name keys: none of the names below begins
// with it, although words such as Ripple, Warp and Circle occur in both groups.
const std::string ARTISTIC = "category_artistic";
const std::string FEATURED = "category_featured";
const std::string FADE = "category_fade";
const std::string CROSSBLUR = "category_crossblur";
const std::string CIRCLE = "category_circle";
const std::string BLOCKS = "category_blocks";
const std::string GEOMETRIC = "category_geometric";
const std::string RIPPLE = "category_ripple";
const std::string WARP = "category_warp";
const std::string WIPE = "category_wipe";
// The order of these definitions has no effect on registration, which publishes the list that
// catalogueCategories() returns.
const std::string ZOOM = "category_zoom";

namespace Preset {

// Declarators in one declaration are initialised from left to right, so the name holds its text
// before descriptionOf reads it. With the two swapped, the function would read a string that is
// not yet constructed. The pairs below rely on the same order.
const std::string FadeInFadeOut = "FadeInFadeOut", FadeInFadeOut_Desc = descriptionOf(FadeInFadeOut);
// Preset::Crossfade is this string, while Transition::Crossfade is the class of a transition kind.
// The nested namespace lets both carry the name, and inside it the string hides the class.
// FadeInFadeOut, OrigamiValley and Disintegrate are doubled in the same way.
const std::string Crossfade = "Crossfade", Crossfade_Desc = descriptionOf(Crossfade);
// Up to Warp3WavesRightUp the text of a name key equals the name of its constant. The compiler
// does not compare the two, so a copied line whose literal was left unchanged would still build.
const std::string KenBurnsIntense = "KenBurnsIntense", KenBurnsIntense_Desc = descriptionOf(KenBurnsIntense);
const std::string KenBurnsSharp = "KenBurnsSharp", KenBurnsSharp_Desc = descriptionOf(KenBurnsSharp);
const std::string KenBurnsSmooth = "KenBurnsSmooth", KenBurnsSmooth_Desc = descriptionOf(KenBurnsSmooth);
const std::string BlurIn = "BlurIn", BlurIn_Desc = descriptionOf(BlurIn);
const std::string BlurInOut = "BlurInOut", BlurInOut_Desc = descriptionOf(BlurInOut);
const std::string BlurOut = "BlurOut", BlurOut_Desc = descriptionOf(BlurOut);
// Name keys have to differ from each other. The registrator keeps the thumbnails in a map by name
// key, so two presets with one text would share an entry and the later picture would replace the
// earlier.
const std::string Origami4PleatsRight = "Origami4PleatsRight",
                  Origami4PleatsRight_Desc = descriptionOf(Origami4PleatsRight);
const std::string OrigamiValley = "OrigamiValley", OrigamiValley_Desc = descriptionOf(OrigamiValley);
const std::string Origami2Flaps = "Origami2Flaps", Origami2Flaps_Desc = descriptionOf(Origami2Flaps);
const std::string SmearDown = "SmearDown", SmearDown_Desc = descriptionOf(SmearDown);
const std::string SmearLeft = "SmearLeft", SmearLeft_Desc = descriptionOf(SmearLeft);
const std::string SmearLeftDown = "SmearLeftDown", SmearLeftDown_Desc = descriptionOf(SmearLeftDown);
const std::string SmearRight = "SmearRight", SmearRight_Desc = descriptionOf(SmearRight);
const std::string SmearRightDown = "SmearRightDown", SmearRightDown_Desc = descriptionOf(SmearRightDown);
const std::string SmearUp = "SmearUp", SmearUp_Desc = descriptionOf(SmearUp);
const std::string BarnDoorCorners = "BarnDoorCorners", BarnDoorCorners_Desc = descriptionOf(BarnDoorCorners);
// The key is spelled Horisontal, with an s. The thumbnail path is made from the exact text, here
// ":/transitions/BarnDoorHorisontal", so the resource has to use the same spelling.
const std::string BarnDoorHorisontal = "BarnDoorHorisontal",
                  BarnDoorHorisontal_Desc = descriptionOf(BarnDoorHorisontal);
const std::string BarnDoorVertical = "BarnDoorVertical", BarnDoorVertical_Desc = descriptionOf(BarnDoorVertical);
const std::string CircleOut = "CircleOut", CircleOut_Desc = descriptionOf(CircleOut);
const std::string CircleIn = "CircleIn", CircleIn_Desc = descriptionOf(CircleIn);
const std::string SlidingDoorVertical = "SlidingDoorVertical",
                  SlidingDoorVertical_Desc = descriptionOf(SlidingDoorVertical);
const std::string SlidingDoorHorisontal = "SlidingDoorHorisontal",
                  SlidingDoorHorisontal_Desc = descriptionOf(SlidingDoorHorisontal);
const std::string SlideRight = "SlideRight", SlideRight_Desc = descriptionOf(SlideRight);
const std::string SlideDown = "SlideDown", SlideDown_Desc = descriptionOf(SlideDown);
const std::string SlideRightDown = "SlideRightDown", SlideRightDown_Desc = descriptionOf(SlideRightDown);
const std::string RadialClockwise = "RadialClockwise", RadialClockwise_Desc = descriptionOf(RadialClockwise);
const std::string RadialCounterclockwise = "RadialCounterclockwise",
                  RadialCounterclockwise_Desc = descriptionOf(RadialCounterclockwise);
const std::string DirectCrossFadeUp = "DirectCrossFadeUp", DirectCrossFadeUp_Desc = descriptionOf(DirectCrossFadeUp);
const std::string DirectCrossFadeDown = "DirectCrossFadeDown",
                  DirectCrossFadeDown_Desc = descriptionOf(DirectCrossFadeDown);
const std::string DirectCrossFadeLeftUp = "DirectCrossFadeLeftUp",
                  DirectCrossFadeLeftUp_Desc = descriptionOf(DirectCrossFadeLeftUp);
const std::string DirectCrossFadeRightUp = "DirectCrossFadeRightUp",
                  DirectCrossFadeRightUp_Desc = descriptionOf(DirectCrossFadeRightUp);
const std::string DirectCrossFadeLeft = "DirectCrossFadeLeft",
                  DirectCrossFadeLeft_Desc = descriptionOf(DirectCrossFadeLeft);
const std::string DirectCrossFadeRight = "DirectCrossFadeRight",
                  DirectCrossFadeRight_Desc = descriptionOf(DirectCrossFadeRight);
const std::string WipeCornerRightSmooth = "WipeCornerRightSmooth",
                  WipeCornerRightSmooth_Desc = descriptionOf(WipeCornerRightSmooth);
const std::string WipeDownSmooth = "WipeDownSmooth", WipeDownSmooth_Desc = descriptionOf(WipeDownSmooth);
const std::string WipeRightSmooth = "WipeRightSmooth", WipeRightSmooth_Desc = descriptionOf(WipeRightSmooth);
const std::string WipeRightDownSmooth = "WipeRightDownSmooth",
                  WipeRightDownSmooth_Desc = descriptionOf(WipeRightDownSmooth);
const std::string MatrixMediumBlocksSmooth = "MatrixMediumBlocksSmooth",
                  MatrixMediumBlocksSmooth_Desc = descriptionOf(MatrixMediumBlocksSmooth);
const std::string MatrixSmallBlocksSmooth = "MatrixSmallBlocksSmooth",
                  MatrixSmallBlocksSmooth_Desc = descriptionOf(MatrixSmallBlocksSmooth);
// The digit is plain text here. The registrator sets a preset's parameter values through its
// catalogue entry's assign and does not take them from the key.
const std::string Ripple2WavesFromCenter = "Ripple2WavesFromCenter",
                  Ripple2WavesFromCenter_Desc = descriptionOf(Ripple2WavesFromCenter);
const std::string Ripple2WavesRightUp = "Ripple2WavesRightUp",
                  Ripple2WavesRightUp_Desc = descriptionOf(Ripple2WavesRightUp);
const std::string Ripple3WavesLeftDown = "Ripple3WavesLeftDown",
                  Ripple3WavesLeftDown_Desc = descriptionOf(Ripple3WavesLeftDown);
const std::string Ripple4WavesRightDown = "Ripple4WavesRightDown",
                  Ripple4WavesRightDown_Desc = descriptionOf(Ripple4WavesRightDown);
const std::string SnakeThinSharp = "SnakeThinSharp", SnakeThinSharp_Desc = descriptionOf(SnakeThinSharp);
const std::string SnakeMidThickSmooth = "SnakeMidThickSmooth",
                  SnakeMidThickSmooth_Desc = descriptionOf(SnakeMidThickSmooth);
// Spelled Tick in the text as well, so the description key is "Desc SnakeTickSmooth".
const std::string SnakeTickSmooth = "SnakeTickSmooth", SnakeTickSmooth_Desc = descriptionOf(SnakeTickSmooth);
const std::string Warp1WaveFromCenter = "Warp1WaveFromCenter",
                  Warp1WaveFromCenter_Desc = descriptionOf(Warp1WaveFromCenter);
const std::string Warp2WavesLeftDown = "Warp2WavesLeftDown",
                  Warp2WavesLeftDown_Desc = descriptionOf(Warp2WavesLeftDown);
const std::string Warp3WavesRightUp = "Warp3WavesRightUp", Warp3WavesRightUp_Desc = descriptionOf(Warp3WavesRightUp);
// From here on the text differs from the constant's name, with Disintegrate as the exception.
// ZoomIn holds "Cross Zoom - In", which gives the description key "Desc Cross Zoom - In" and the
// thumbnail path ":/transitions/Cross Zoom - In". The spaces and hyphens count in both.
const std::string ZoomIn = "Cross Zoom - In", ZoomIn_Desc = descriptionOf(ZoomIn);
const std::string ZoomOut = "Cross Zoom - Out", ZoomOut_Desc = descriptionOf(ZoomOut);
const std::string ZoomInOut = "Cross Zoom - In - Out", ZoomInOut_Desc = descriptionOf(ZoomInOut);
const std::string ScaleIn = "Scale - In", ScaleIn_Desc = descriptionOf(ScaleIn);
const std::string ScaleOut = "Scale - Out", ScaleOut_Desc = descriptionOf(ScaleOut);
const std::string BlindsDown = "Blinds - Down", BlindsDown_Desc = descriptionOf(BlindsDown);
const std::string PushRight = "Push - Right", PushRight_Desc = descriptionOf(PushRight);
const std::string PushLeft = "Push - Left", PushLeft_Desc = descriptionOf(PushLeft);
const std::string PushDown = "Push - Down", PushDown_Desc = descriptionOf(PushDown);
const std::string PushUp = "Push - Up", PushUp_Desc = descriptionOf(PushUp);
const std::string LensRightDown = "Lens - Right Down", LensRightDown_Desc = descriptionOf(LensRightDown);
const std::string LensRightUp = "Lens - Right Up", LensRightUp_Desc = descriptionOf(LensRightUp);
const std::string LensFromCenter = "Lens - From Center", LensFromCenter_Desc = descriptionOf(LensFromCenter);
const std::string SpiralLeftUp = "Spiral - Left Up", SpiralLeftUp_Desc = descriptionOf(SpiralLeftUp);
const std::string SpiralRightDown = "Spiral - Right Down", SpiralRightDown_Desc = descriptionOf(SpiralRightDown);
const std::string SpiralFromCenter = "Spiral - From Center", SpiralFromCenter_Desc = descriptionOf(SpiralFromCenter);
const std::string Disintegrate = "Disintegrate", Disintegrate_Desc = descriptionOf(Disintegrate);
// The text does not mention the centre: this constant holds "Shatter - Large Blocks", while
// ShatterLargeDown adds the word Down to the same beginning.
const std::string ShatterLargeCenter = "Shatter - Large Blocks",
                  ShatterLargeCenter_Desc = descriptionOf(ShatterLargeCenter);
const std::string ShatterLargeDown = "Shatter - Large Blocks Down",
                  ShatterLargeDown_Desc = descriptionOf(ShatterLargeDown);
const std::string ShatterMediumCenter = "Shatter - Medium Blocks",
                  ShatterMediumCenter_Desc = descriptionOf(ShatterMediumCenter);
const std::string ShatterSmallUp = "Shatter - Small Blocks Up", ShatterSmallUp_Desc = descriptionOf(ShatterSmallUp);
const std::string RippleSmoothSmooth = "Ripple - Smooth", RippleSmoothSmooth_Desc = descriptionOf(RippleSmoothSmooth);
const std::string Pinwheel13 = "Pinwheel - 13", Pinwheel13_Desc = descriptionOf(Pinwheel13);
const std::string Pinwheel5 = "Pinwheel - 5", Pinwheel5_Desc = descriptionOf(Pinwheel5);
const std::string RollLeft = "Roll - Left", RollLeft_Desc = descriptionOf(RollLeft);
const std::string RollThickUnrollDown = "Roll - Thick Unroll Down",
                  RollThickUnrollDown_Desc = descriptionOf(RollThickUnrollDown);
const std::string TwistDown = "Twist - Down", TwistDown_Desc = descriptionOf(TwistDown);
const std::string TwistLeft = "Twist - Left", TwistLeft_Desc = descriptionOf(TwistLeft);
const std::string TwistLeftDown = "Twist - Left Down", TwistLeftDown_Desc = descriptionOf(TwistLeftDown);
const std::string TwistLeftUp = "Twist - Left Up", TwistLeftUp_Desc = descriptionOf(TwistLeftUp);
const std::string TwistRight = "Twist - Right", TwistRight_Desc = descriptionOf(TwistRight);
const std::string TwistRightDown = "Twist - Right Down", TwistRightDown_Desc = descriptionOf(TwistRightDown);
const std::string TwistRightUp = "Twist - Right Up", TwistRightUp_Desc = descriptionOf(TwistRightUp);
const std::string TwistUp = "Twist - Up", TwistUp_Desc = descriptionOf(TwistUp);
const std::string WaterbrushSmooth = "Waterbrush - Smooth", WaterbrushSmooth_Desc = descriptionOf(WaterbrushSmooth);
const std::string WaterbrushRough = "Waterbrush - Rough", WaterbrushRough_Desc = descriptionOf(WaterbrushRough);
const std::string PageturnLeftUp = "Page Turn - Left Up", PageturnLeftUp_Desc = descriptionOf(PageturnLeftUp);
const std::string PageturnRightUp = "Page Turn - Right Up", PageturnRightUp_Desc = descriptionOf(PageturnRightUp);
// The 2 stands before the hyphen and is what separates "Page Turn 2 - Left Up" from "Page Turn -
// Left Up" above.
const std::string Pageturn2LeftUp = "Page Turn 2 - Left Up", Pageturn2LeftUp_Desc = descriptionOf(Pageturn2LeftUp);
// A further preset needs its pair here, the matching extern pair in Presets.h, a catalogue entry
// to be registered at all, and a picture named after its name key.
const std::string Pageturn2RightUp = "Page Turn 2 - Right Up", Pageturn2RightUp_Desc = descriptionOf(Pageturn2RightUp);

} // namespace Preset
} // namespace Transition
