// The transition records of the "SettingsTransition" family (see TransitionSettings.h for their common shape).
#pragma once

#include "Korrin/Proc/TransitionSettings.h"

#include <cstdint>

namespace Korrin {
namespace Proc {

// Dip to black: the first picture fades out, then the second fades in.
class SettingsTransitionFadeInFadeOut : public TransitionSettings<SettingsTransitionFadeInFadeOut>
{
public:
    static const std::string CLASS_ID;
};

// The two pictures blend into each other.
class SettingsTransitionCrossfade : public TransitionSettings<SettingsTransitionCrossfade>
{
public:
    static const std::string CLASS_ID;
};

// Pan and zoom toward a point of a 3 x 3 grid, dissolving over the central `fade` percent of the span.
class SettingsTransitionKenBurns : public TransitionSettings<SettingsTransitionKenBurns>
{
public:
    static const std::string CLASS_ID;
    enum Direction : uint32_t {
        DIRECTION_LEFT_UP = 0,
        DIRECTION_UP = 1,
        DIRECTION_RIGHT_UP = 2,
        DIRECTION_LEFT = 3,
        DIRECTION_CENTER = 4,
        DIRECTION_RIGHT = 5,
        DIRECTION_LEFT_DOWN = 6,
        DIRECTION_DOWN = 7,
        DIRECTION_RIGHT_DOWN = 8,
    };

    void SetDirection(Direction value) { direction = value; }
    void SetFade(unsigned int percent) { fade = percent; }
    void SetZoom(unsigned int percent) { zoom = percent; }
    Direction GetDirection() const { return direction; }
    unsigned int GetFade() const { return fade; }
    unsigned int GetZoom() const { return zoom; }

private:
    Direction direction = DIRECTION_RIGHT;
    unsigned int fade = 90;
    unsigned int zoom = 50;
};

// One picture blurs away while the other comes into focus.
class SettingsTransitionBlur : public TransitionSettings<SettingsTransitionBlur>
{
public:
    static const std::string CLASS_ID;
    enum BlurType : int32_t { BLUR_IN = 0, BLUR_OUT = 1, BLUR_IN_OUT = 2 };

    BlurType blurType = BLUR_IN;
};

// The first picture folds away in `num` accordion pleats.
class SettingsTransitionOrigamiPleats : public TransitionSettings<SettingsTransitionOrigamiPleats>
{
public:
    static const std::string CLASS_ID;
    enum Direction : uint32_t { DIRECTION_LEFT = 0, DIRECTION_RIGHT = 1, DIRECTION_UP = 2, DIRECTION_DOWN = 3 };

    void SetDir(Direction value) { dir = value; }
    void SetNum(unsigned int count) { num = count; }
    Direction GetDir() const { return dir; }
    unsigned int GetNum() const { return num; }

private:
    Direction dir = DIRECTION_RIGHT;
    unsigned int num = 4;
};

// Both halves of the first picture fold back about the vertical centre line.
class SettingsTransitionOrigamiValley : public TransitionSettings<SettingsTransitionOrigamiValley>
{
public:
    static const std::string CLASS_ID;
};

// `num` flaps hinged at the edges flip over, the first picture in front, the second behind.
class SettingsTransitionOrigamiFlips : public TransitionSettings<SettingsTransitionOrigamiFlips>
{
public:
    static const std::string CLASS_ID;

    void SetNum(unsigned int count) { num = count; }
    unsigned int GetNum() const { return num; }

private:
    unsigned int num = 2;
};

// A soft, motion-blurred front moves across the picture.
class SettingsTransitionSmear : public TransitionSettings<SettingsTransitionSmear>
{
public:
    static const std::string CLASS_ID;
    enum Direction : uint32_t {
        DIRECTION_DOWN = 0,
        DIRECTION_LEFT = 1,
        DIRECTION_LEFT_DOWN = 2,
        DIRECTION_RIGHT = 3,
        DIRECTION_LEFT_UP = 4,
        DIRECTION_UP = 5,
        DIRECTION_RIGHT_DOWN = 6,
        DIRECTION_RIGHT_UP = 7,
    };

    void SetDirection(Direction value) { direction = value; }
    Direction GetDirection() const { return direction; }

private:
    Direction direction = DIRECTION_DOWN;
};

// The first picture zooms away and the second arrives zooming.
class SettingsTransitionZoom : public TransitionSettings<SettingsTransitionZoom>
{
public:
    static const std::string CLASS_ID;
    enum Type : uint32_t { TYPE_IN = 0, TYPE_OUT = 1, TYPE_IN_OUT = 2 };

    void SetType(Type value) { type = value; }
    Type GetType() const { return type; }

private:
    Type type = TYPE_IN;
};

// The second picture grows over the first, or the first shrinks away from the second.
class SettingsTransitionScale : public TransitionSettings<SettingsTransitionScale>
{
public:
    static const std::string CLASS_ID;
    enum Type : uint32_t { TYPE_IN = 0, TYPE_OUT = 1 };

    void SetType(Type value) { type = value; }
    Type GetType() const { return type; }

private:
    Type type = TYPE_IN;
};

// Horizontal slats open onto the second picture.
class SettingsTransitionBlinds : public TransitionSettings<SettingsTransitionBlinds>
{
public:
    static const std::string CLASS_ID;
    enum Type : uint32_t { TYPE_DOWN = 0 };

    void SetType(Type value) { type = value; }
    Type GetType() const { return type; }

private:
    Type type = TYPE_DOWN;
};

// The second picture pushes the first out of the frame.
class SettingsTransitionPush : public TransitionSettings<SettingsTransitionPush>
{
public:
    static const std::string CLASS_ID;
    enum Direction : uint32_t { DIRECTION_LEFT = 0, DIRECTION_RIGHT = 1, DIRECTION_DOWN = 2, DIRECTION_UP = 3 };

    void SetDir(Direction value) { dir = value; }
    Direction GetDir() const { return dir; }

private:
    Direction dir = DIRECTION_RIGHT;
};

// A growing lens shows the second picture through a bulge.
class SettingsTransitionLens : public TransitionSettings<SettingsTransitionLens>
{
public:
    static const std::string CLASS_ID;
    enum Type : uint32_t { TYPE_RIGHT_DOWN = 0, TYPE_RIGHT_UP = 1, TYPE_FROM_CENTER = 2 };

    void SetType(Type value) { type = value; }
    Type GetType() const { return type; }

private:
    Type type = TYPE_RIGHT_DOWN;
};

// The first picture twists into a swirl and the second untwists out of it.
class SettingsTransitionSpiral : public TransitionSettings<SettingsTransitionSpiral>
{
public:
    static const std::string CLASS_ID;
    enum Type : uint32_t { TYPE_RIGHT_DOWN = 0, TYPE_LEFT_UP = 1, TYPE_FROM_CENTER = 2 };

    void SetType(Type value) { type = value; }
    Type GetType() const { return type; }

private:
    Type type = TYPE_LEFT_UP;
};

// The first picture falls apart into particles.
class SettingsTransitionDisintegrate : public TransitionSettings<SettingsTransitionDisintegrate>
{
public:
    static const std::string CLASS_ID;

    void SetNum(unsigned int size) { num = size; }
    unsigned int GetNum() const { return num; }

private:
    unsigned int num = 2;
};

// The first picture shatters into num x num shards that fly off.
class SettingsTransitionShatter : public TransitionSettings<SettingsTransitionShatter>
{
public:
    static const std::string CLASS_ID;
    enum Direction : uint32_t { DIRECTION_OUTWARD = 0, DIRECTION_UP = 1, DIRECTION_DOWN = 2 };

    void SetNum(unsigned int count) { num = count; }
    void SetDir(Direction value) { dir = value; }
    unsigned int GetNum() const { return num; }
    Direction GetDir() const { return dir; }

private:
    unsigned int num = 2;
    Direction dir = DIRECTION_OUTWARD;
};

// A water-drop ripple from the centre carries one picture into the other.
class SettingsTransitionRippleSmooth : public TransitionSettings<SettingsTransitionRippleSmooth>
{
public:
    static const std::string CLASS_ID;

    void SetFreq(int value) { freq = value; }
    void SetAmpl(int value) { ampl = value; }
    int GetFreq() const { return freq; }
    int GetAmpl() const { return ampl; }

private:
    int freq = 30;
    int ampl = 60;
};

// `num` blades turn about the centre and open onto the second picture.
class SettingsTransitionPinwheel : public TransitionSettings<SettingsTransitionPinwheel>
{
public:
    static const std::string CLASS_ID;

    void SetNum(int value) { num = value; }
    void SetAmpl(int value) { ampl = value; }
    void SetFreq(int value) { freq = value; }
    void SetSmoothness(int value) { smoothness = value; }
    int GetNum() const { return num; }
    int GetAmpl() const { return ampl; }
    int GetFreq() const { return freq; }
    int GetSmoothness() const { return smoothness; }

private:
    int num = 13;
    int ampl = 50;
    int freq = 50;
    int smoothness = 100;
};

// A brush stroke at `angle` degrees paints the second picture over the first.
class SettingsTransitionWaterbrush : public TransitionSettings<SettingsTransitionWaterbrush>
{
public:
    static const std::string CLASS_ID;

    void SetAngle(int degrees) { angle = degrees; }
    void SetSize(unsigned int value) { size = value; }
    void SetRough(unsigned int value) { rough = value; }
    int GetAngle() const { return angle; }
    unsigned int GetSize() const { return size; }
    unsigned int GetRough() const { return rough; }

private:
    int angle = -100;
    unsigned int size = 45;
    unsigned int rough = 0;
};

// A shaded cylinder rolls the first picture up, or unrolls the second over it.
class SettingsTransitionRoll : public TransitionSettings<SettingsTransitionRoll>
{
public:
    static const std::string CLASS_ID;
    enum Direction : int32_t { DIRECTION_LEFT = 0, DIRECTION_RIGHT = 1, DIRECTION_UP = 2, DIRECTION_DOWN = 3 };
    enum Type : int32_t { TYPE_ROLL = 0, TYPE_UNROLL = 1 };

    void SetSize(unsigned int percent) { size = percent; }
    void SetDir(Direction value) { dir = value; }
    void SetType(Type value) { type = value; }
    unsigned int GetSize() const { return size; }
    Direction GetDir() const { return dir; }
    Type GetType() const { return type; }

private:
    unsigned int size = 10;
    Direction dir = DIRECTION_LEFT;
    Type type = TYPE_ROLL;
};

// Strips across the direction turn over, the first picture in front, the second behind.
class SettingsTransitionTwist : public TransitionSettings<SettingsTransitionTwist>
{
public:
    static const std::string CLASS_ID;
    enum Type : int32_t {
        TYPE_DOWN = 0,
        TYPE_LEFT = 1,
        TYPE_LEFT_DOWN = 2,
        TYPE_LEFT_UP = 3,
        TYPE_RIGHT = 4,
        TYPE_RIGHT_DOWN = 5,
        TYPE_RIGHT_UP = 6,
        TYPE_UP = 7,
    };

    void SetType(Type value) { type = value; }
    Type GetType() const { return type; }

private:
    Type type = TYPE_DOWN;
};

// A page curls from a bottom corner and turns over onto the second picture.
class SettingsTransitionPageturn : public TransitionSettings<SettingsTransitionPageturn>
{
public:
    static const std::string CLASS_ID;
    enum Direction : int32_t { DIRECTION_LEFT_UP = 0, DIRECTION_RIGHT_UP = 1 };
    enum Type : int32_t { TYPE_MIRRORED_BACK = 0, TYPE_PLAIN_BACK = 1 };

    void SetDir(Direction value) { dir = value; }
    void SetType(Type value) { type = value; }
    Direction GetDir() const { return dir; }
    Type GetType() const { return type; }

private:
    Direction dir = DIRECTION_LEFT_UP;
    Type type = TYPE_MIRRORED_BACK;
};

} // namespace Proc
} // namespace Korrin
