// The kinds of transition that projects store, one class per kind, each with the parameters of its effect (see
// KindOf.h for their common shape). Type ids 26 to 31 belong to no kind. The parameters are stored and archived as they
// are; what their values mean is up to the transition records of the processing library (SettingsFactory passes them
// on). The same name can be signed in one kind and unsigned in another: the archive types follow each kind exactly.
#pragma once

#include "logic/Transition/KindOf.h"

namespace Transition {

// Dip to black.
class FadeInFadeOut : public KindOf<FadeInFadeOut, 1>
{
public:
    // KindOf reads this as `Kind::archiveName` and returns it from both NameInArchive and the
    // virtual GetNameInArchive, so it must stay public and keep this exact member name. Its text
    // is the name the object's body is archived under; renaming the class is harmless to the
    // archive as long as this text stays.
    static constexpr char const* archiveName = "FadeInFadeOut";
    // Part of the shape KindOf asks of each kind. A kind also needs its own line in the
    // registration list at the end of this header.
    static ::Serialize::Registrator const s_registrator;
};

// The two pictures blend into each other.
class Crossfade : public KindOf<Crossfade, 2>
{
public:
    // This kind declares no `parameters`, so the empty one in KindOf is used and its archived body
    // holds the base Object alone.
    static constexpr char const* archiveName = "Crossfade";
    static ::Serialize::Registrator const s_registrator;
};

// Pan and zoom with a dissolve.
class KenBurns : public KindOf<KenBurns, 3>
{
public:
    static constexpr char const* archiveName = "KenBurns";
    static ::Serialize::Registrator const s_registrator;

    // Unsigned, while the two fields after it are signed; field() is given the variable itself, so
    // a changed type here also changes what the archive is handed. The stock presets all use 5.
    unsigned int direction = 0;
    // Sets the stock presets apart together with `zoom`: Intense has 90 and 50, Sharp 5 and 50,
    // Smooth 50 and 5.
    int fade = 0;
    int zoom = 0;

    // Hides the empty `parameters` of KindOf, which casts itself to the kind and calls this one
    // after the base Object has been archived. Writing, reading and logging all come through this
    // one template, so a field added here takes part in all three, and one left out is neither
    // stored nor restored. It must be public, because the base class calls it.
    template <class Archive> void parameters(Archive& archive)
    {
        // The order of these calls is the archive order, and the quoted names are separate from
        // the member names: renaming a member leaves the archive alone, changing the text does
        // not.
        Types::Archived::field(archive, "direction", direction);
        Types::Archived::field(archive, "fade", fade);
        Types::Archived::field(archive, "zoom", zoom);
    }
};

// One picture blurs away, the other comes into focus.
class Blur : public KindOf<Blur, 4>
{
public:
    static constexpr char const* archiveName = "Blur";
    static ::Serialize::Registrator const s_registrator;

    // The stock presets use 0 for BlurIn, 1 for BlurOut and 2 for BlurInOut.
    int blurType = 0;

    template <class Archive> void parameters(Archive& archive)
    {
        Types::Archived::field(archive, "blurType", blurType);
    }
};

// The first picture folds away in pleats.
class OrigamiPleats : public KindOf<OrigamiPleats, 5>
{
public:
    static constexpr char const* archiveName = "OrigamiPleats";
    static ::Serialize::Registrator const s_registrator;

    // Unsigned here, but signed in OrigamiFlips, so the two declarations can't be unified without
    // changing the archived type of one of them.
    unsigned int direction = 0;
    unsigned int num = 0;

    template <class Archive> void parameters(Archive& archive)
    {
        Types::Archived::field(archive, "direction", direction);
        Types::Archived::field(archive, "num", num);
    }
};

// The first picture folds back about its centre line.
class OrigamiValley : public KindOf<OrigamiValley, 6>
{
public:
    static constexpr char const* archiveName = "OrigamiValley";
    static ::Serialize::Registrator const s_registrator;
};

// Flaps flip over; `direction` is kept but not rendered.
class OrigamiFlips : public KindOf<OrigamiFlips, 7>
{
public:
    static constexpr char const* archiveName = "OrigamiFlips";
    static ::Serialize::Registrator const s_registrator;

    // The only stock preset of this kind sets 2; a new object has 0 until a value is assigned or
    // read.
    unsigned int num = 0;
    int direction = 0;

    template <class Archive> void parameters(Archive& archive)
    {
        // Here `num` comes before `direction`, the reverse of OrigamiPleats; the order belongs to
        // the kind's archive body and must not be aligned with the other.
        Types::Archived::field(archive, "num", num);
        Types::Archived::field(archive, "direction", direction);
    }
};

// A soft front moves across the picture.
class Smear : public KindOf<Smear, 8>
{
public:
    static constexpr char const* archiveName = "Smear";
    static ::Serialize::Registrator const s_registrator;

    // The stock presets use 0, 1, 2, 3, 5 and 6, so the values in use have a gap at 4.
    unsigned int direction = 0;

    template <class Archive> void parameters(Archive& archive)
    {
        Types::Archived::field(archive, "direction", direction);
    }
};

// A band or a diamond opens from the middle.
class BarnDoor : public KindOf<BarnDoor, 9>
{
public:
    static constexpr char const* archiveName = "BarnDoor";
    static ::Serialize::Registrator const s_registrator;

    // The stock presets use 0 for horizontal, 3 for vertical and 5 for corners.
    unsigned int direction = 0;

    template <class Archive> void parameters(Archive& archive)
    {
        Types::Archived::field(archive, "direction", direction);
    }
};

// A disc grows or shrinks.
class Circle : public KindOf<Circle, 10>
{
public:
    static constexpr char const* archiveName = "Circle";
    static ::Serialize::Registrator const s_registrator;

    // CircleIn is 0 and CircleOut is 1.
    unsigned int direction = 0;

    template <class Archive> void parameters(Archive& archive)
    {
        Types::Archived::field(archive, "direction", direction);
    }
};

// The halves of the first picture slide apart.
class SlidingDoor : public KindOf<SlidingDoor, 11>
{
public:
    static constexpr char const* archiveName = "SlidingDoor";
    static ::Serialize::Registrator const s_registrator;

    // Numbered the other way round from BarnDoor: the stock presets have 0 for vertical and 1 for
    // horizontal.
    unsigned int direction = 0;

    template <class Archive> void parameters(Archive& archive)
    {
        Types::Archived::field(archive, "direction", direction);
    }
};

// The second picture slides in.
class Slide : public KindOf<Slide, 12>
{
public:
    static constexpr char const* archiveName = "Slide";
    static ::Serialize::Registrator const s_registrator;

    // In the stock presets 0 is right, 3 is down and 4 is right and down.
    unsigned int direction = 0;

    template <class Archive> void parameters(Archive& archive)
    {
        Types::Archived::field(archive, "direction", direction);
    }
};

// A clock-hand wipe.
class Radial : public KindOf<Radial, 13>
{
public:
    static constexpr char const* archiveName = "Radial";
    static ::Serialize::Registrator const s_registrator;

    // RadialClockwise is 0, RadialCounterclockwise is 1.
    unsigned int direction = 0;

    template <class Archive> void parameters(Archive& archive)
    {
        Types::Archived::field(archive, "direction", direction);
    }
};

// A gradient wipe.
class DirectCrossFade : public KindOf<DirectCrossFade, 14>
{
public:
    static constexpr char const* archiveName = "DirectCrossFade";
    static ::Serialize::Registrator const s_registrator;

    // The stock presets use 0 for up, 1 for down, 2 for left, 3 for right, 4 for left and up, and
    // 6 for right and up.
    unsigned int direction = 0;
    // The one floating-point parameter among the kinds. All the stock presets of this kind set
    // 1.0, so a new object, which has 0.0, differs from each of them until it is assigned.
    double smoothPart = 0.0;

    template <class Archive> void parameters(Archive& archive)
    {
        Types::Archived::field(archive, "direction", direction);
        Types::Archived::field(archive, "smoothPart", smoothPart);
    }
};

// A straight wipe with a soft edge.
class Wipe : public KindOf<Wipe, 15>
{
public:
    static constexpr char const* archiveName = "Wipe";
    static ::Serialize::Registrator const s_registrator;

    unsigned int direction = 0;
    // The stock wipes set 0 explicitly although a new object has it already, so assigning one of
    // them to a used Wipe also resets this field.
    int smoothWidth = 0;

    template <class Archive> void parameters(Archive& archive)
    {
        Types::Archived::field(archive, "direction", direction);
        Types::Archived::field(archive, "smoothWidth", smoothWidth);
    }
};

// Tiles switch one by one.
class Matrix : public KindOf<Matrix, 16>
{
public:
    static constexpr char const* archiveName = "Matrix";
    static ::Serialize::Registrator const s_registrator;

    // The stock presets differ in this field alone: 2 for medium blocks and 19 for small ones,
    // both with smoothness 2.
    unsigned int blockCount = 0;
    unsigned int smoothness = 0;

    template <class Archive> void parameters(Archive& archive)
    {
        Types::Archived::field(archive, "blockCount", blockCount);
        Types::Archived::field(archive, "smoothness", smoothness);
    }
};

// Ripples or a warp from a point.
class Ripple : public KindOf<Ripple, 17>
{
public:
    static constexpr char const* archiveName = "Ripple";
    static ::Serialize::Registrator const s_registrator;

    unsigned int ampMode = 0;
    unsigned int amplitude = 0;
    unsigned int period = 0;
    unsigned int waveCount = 0;
    // Signed, like `mode` below, while the four fields above are unsigned. The stock presets use 4
    // for waves from the centre, 0 for right and down, 1 for left and down, and 2 for right and
    // up.
    int center = 0;
    // Separates the two families that share this kind: the stock Ripple presets have 0, the Warp
    // presets 1.
    int mode = 0;

    template <class Archive> void parameters(Archive& archive)
    {
        Types::Archived::field(archive, "ampMode", ampMode);
        Types::Archived::field(archive, "amplitude", amplitude);
        Types::Archived::field(archive, "period", period);
        Types::Archived::field(archive, "waveCount", waveCount);
        Types::Archived::field(archive, "center", center);
        Types::Archived::field(archive, "mode", mode);
    }
};

// A serpentine wipe.
class Snake : public KindOf<Snake, 18>
{
public:
    static constexpr char const* archiveName = "Snake";
    // Snake is registered before Ripple although its type id, 18, is the higher one; the
    // registration list does not follow the ids.
    static ::Serialize::Registrator const s_registrator;

    // In the stock presets the number falls as the named thickness grows: 4 for thin, 2 for mid
    // thick and 1 for the thickest.
    unsigned int thickness = 0;
    unsigned int smoothness = 0;

    template <class Archive> void parameters(Archive& archive)
    {
        Types::Archived::field(archive, "thickness", thickness);
        Types::Archived::field(archive, "smoothness", smoothness);
    }
};

// Zooming pictures.
class Zoom : public KindOf<Zoom, 19>
{
public:
    static constexpr char const* archiveName = "Zoom";
    static ::Serialize::Registrator const s_registrator;

    // ZoomIn is 0, ZoomOut 1 and ZoomInOut 2.
    unsigned int mode = 0;

    template <class Archive> void parameters(Archive& archive) { Types::Archived::field(archive, "mode", mode); }
};

// One picture scales over the other.
class Scale : public KindOf<Scale, 20>
{
public:
    static constexpr char const* archiveName = "Scale";
    static ::Serialize::Registrator const s_registrator;

    // ScaleIn is 0 and ScaleOut 1, the same numbers as in Zoom.
    unsigned int mode = 0;

    template <class Archive> void parameters(Archive& archive) { Types::Archived::field(archive, "mode", mode); }
};

// Slats open.
class Blinds : public KindOf<Blinds, 21>
{
public:
    static constexpr char const* archiveName = "Blinds";
    static ::Serialize::Registrator const s_registrator;

    unsigned int mode = 0;

    template <class Archive> void parameters(Archive& archive) { Types::Archived::field(archive, "mode", mode); }
};

// The second picture pushes the first out.
class Push : public KindOf<Push, 22>
{
public:
    static constexpr char const* archiveName = "Push";
    static ::Serialize::Registrator const s_registrator;

    // The stock presets use 0 for left, 1 for right, 2 for down and 3 for up.
    unsigned int mode = 0;

    template <class Archive> void parameters(Archive& archive) { Types::Archived::field(archive, "mode", mode); }
};

// A growing lens.
class Lens : public KindOf<Lens, 23>
{
public:
    static constexpr char const* archiveName = "Lens";
    static ::Serialize::Registrator const s_registrator;

    // LensRightDown is 0, LensRightUp 1 and LensFromCenter 2.
    unsigned int mode = 0;

    template <class Archive> void parameters(Archive& archive) { Types::Archived::field(archive, "mode", mode); }
};

// A swirl.
class Spiral : public KindOf<Spiral, 24>
{
public:
    static constexpr char const* archiveName = "Spiral";
    static ::Serialize::Registrator const s_registrator;

    // SpiralRightDown is 0, SpiralLeftUp 1 and SpiralFromCenter 2.
    unsigned int mode = 0;

    template <class Archive> void parameters(Archive& archive) { Types::Archived::field(archive, "mode", mode); }
};

// The first picture falls apart into particles.
class Disintegrate : public KindOf<Disintegrate, 25>
{
public:
    static constexpr char const* archiveName = "Disintegrate";
    static ::Serialize::Registrator const s_registrator;

    unsigned int size = 0;

    template <class Archive> void parameters(Archive& archive) { Types::Archived::field(archive, "size", size); }
};

// The first picture shatters.
class Shatter : public KindOf<Shatter, 32>
{
public:
    static constexpr char const* archiveName = "Shatter";
    static ::Serialize::Registrator const s_registrator;

    // A higher number goes with smaller pieces in the stock presets: 2 for large, 4 for medium and
    // 8 for small.
    unsigned int size = 0;
    // The stock presets use 0 for centre, 1 for up and 2 for down. The archive name is "dir" as
    // well, not the "direction" of other kinds.
    unsigned int dir = 0;

    template <class Archive> void parameters(Archive& archive)
    {
        Types::Archived::field(archive, "size", size);
        Types::Archived::field(archive, "dir", dir);
    }
};

// A water-drop ripple.
class RippleSmooth : public KindOf<RippleSmooth, 33>
{
public:
    static constexpr char const* archiveName = "RippleSmooth";
    static ::Serialize::Registrator const s_registrator;

    // A kind of its own, with no fields in common with Ripple, though its stock preset, with freq
    // 30 and ampl 60, is in the same category.
    int freq = 0;
    int ampl = 0;

    template <class Archive> void parameters(Archive& archive)
    {
        Types::Archived::field(archive, "freq", freq);
        Types::Archived::field(archive, "ampl", ampl);
    }
};

// Blades turn about the centre.
class Pinwheel : public KindOf<Pinwheel, 34>
{
public:
    static constexpr char const* archiveName = "Pinwheel";
    static ::Serialize::Registrator const s_registrator;

    // Signed, unlike the `num` of the Origami kinds. It alone separates the stock presets, 13
    // against 5; the other three values are the same in both.
    int num = 0;
    int freq = 0;
    int ampl = 0;
    int smooth = 0;

    template <class Archive> void parameters(Archive& archive)
    {
        Types::Archived::field(archive, "num", num);
        Types::Archived::field(archive, "freq", freq);
        Types::Archived::field(archive, "ampl", ampl);
        Types::Archived::field(archive, "smooth", smooth);
    }
};

// A brush stroke paints the second picture.
class Waterbrush : public KindOf<Waterbrush, 35>
{
public:
    static constexpr char const* archiveName = "Waterbrush";
    // Registered after Twist despite its lower type id, 35 against 37.
    static ::Serialize::Registrator const s_registrator;

    // Has to be signed: the smooth stock preset uses -100, the rough one 93.
    int angle = 0;
    int size = 0;
    int rough = 0;

    template <class Archive> void parameters(Archive& archive)
    {
        Types::Archived::field(archive, "angle", angle);
        Types::Archived::field(archive, "size", size);
        Types::Archived::field(archive, "rough", rough);
    }
};

// A cylinder rolls or unrolls.
class Roll : public KindOf<Roll, 36>
{
public:
    static constexpr char const* archiveName = "Roll";
    static ::Serialize::Registrator const s_registrator;

    // Signed, where Disintegrate and Shatter have an unsigned `size`. The stock presets use 10 for
    // RollLeft and 18 for the thick one.
    int size = 0;
    int dir = 0;
    int type = 0;

    template <class Archive> void parameters(Archive& archive)
    {
        Types::Archived::field(archive, "size", size);
        Types::Archived::field(archive, "dir", dir);
        Types::Archived::field(archive, "type", type);
    }
};

// Strips turn over.
class Twist : public KindOf<Twist, 37>
{
public:
    static constexpr char const* archiveName = "Twist";
    static ::Serialize::Registrator const s_registrator;

    // A parameter of the effect, not the type id, which KindOf keeps in `id`. The stock presets
    // number 0 to 7 in the alphabetical order of their names, from TwistDown to TwistUp.
    int type = 0;

    template <class Archive> void parameters(Archive& archive) { Types::Archived::field(archive, "type", type); }
};

// A page curls and turns.
class Pageturn : public KindOf<Pageturn, 38>
{
public:
    static constexpr char const* archiveName = "Pageturn";
    static ::Serialize::Registrator const s_registrator;

    // Independent of `type`: the stock presets cover all four pairs of 0 and 1, with `dir`
    // choosing left or right and `type` separating the Pageturn presets from the Pageturn2 ones.
    int dir = 0;
    int type = 0;

    template <class Archive> void parameters(Archive& archive)
    {
        Types::Archived::field(archive, "dir", dir);
        Types::Archived::field(archive, "type", type);
    }
};

} // namespace Transition

// The kinds register with the archive engine before main, in this order.
SPLICERLY_REGISTER_ARCHIVED(Transition::FadeInFadeOut)
SPLICERLY_REGISTER_ARCHIVED(Transition::Crossfade)
SPLICERLY_REGISTER_ARCHIVED(Transition::KenBurns)
SPLICERLY_REGISTER_ARCHIVED(Transition::Blur)
SPLICERLY_REGISTER_ARCHIVED(Transition::OrigamiPleats)
SPLICERLY_REGISTER_ARCHIVED(Transition::OrigamiValley)
SPLICERLY_REGISTER_ARCHIVED(Transition::OrigamiFlips)
SPLICERLY_REGISTER_ARCHIVED(Transition::Smear)
SPLICERLY_REGISTER_ARCHIVED(Transition::BarnDoor)
SPLICERLY_REGISTER_ARCHIVED(Transition::Circle)
SPLICERLY_REGISTER_ARCHIVED(Transition::SlidingDoor)
SPLICERLY_REGISTER_ARCHIVED(Transition::Slide)
SPLICERLY_REGISTER_ARCHIVED(Transition::Radial)
SPLICERLY_REGISTER_ARCHIVED(Transition::DirectCrossFade)
SPLICERLY_REGISTER_ARCHIVED(Transition::Wipe)
SPLICERLY_REGISTER_ARCHIVED(Transition::Matrix)
SPLICERLY_REGISTER_ARCHIVED(Transition::Snake)
SPLICERLY_REGISTER_ARCHIVED(Transition::Ripple)
SPLICERLY_REGISTER_ARCHIVED(Transition::Zoom)
SPLICERLY_REGISTER_ARCHIVED(Transition::Scale)
SPLICERLY_REGISTER_ARCHIVED(Transition::Blinds)
SPLICERLY_REGISTER_ARCHIVED(Transition::Push)
SPLICERLY_REGISTER_ARCHIVED(Transition::Lens)
SPLICERLY_REGISTER_ARCHIVED(Transition::Spiral)
SPLICERLY_REGISTER_ARCHIVED(Transition::Disintegrate)
SPLICERLY_REGISTER_ARCHIVED(Transition::Shatter)
SPLICERLY_REGISTER_ARCHIVED(Transition::RippleSmooth)
SPLICERLY_REGISTER_ARCHIVED(Transition::Pinwheel)
SPLICERLY_REGISTER_ARCHIVED(Transition::Roll)
SPLICERLY_REGISTER_ARCHIVED(Transition::Twist)
SPLICERLY_REGISTER_ARCHIVED(Transition::Waterbrush)
SPLICERLY_REGISTER_ARCHIVED(Transition::Pageturn)
