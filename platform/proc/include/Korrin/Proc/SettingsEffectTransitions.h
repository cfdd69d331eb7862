// The transition records of the "SettingsEffect" family: wipes and shapes that reveal the second picture (see
// TransitionSettings.h for their common shape).
#pragma once

#include "Korrin/Proc/RelativePoint.h"
#include "Korrin/Proc/TransitionSettings.h"

#include <cstdint>

namespace Korrin {
namespace Proc {

// A band or a diamond of the second picture opens from the middle.
class SettingsEffectBarnDoor : public TransitionSettings<SettingsEffectBarnDoor>
{
public:
    static const std::string CLASS_ID;
    enum Direction : uint32_t { DIRECTION_HORIZONTAL = 0, DIRECTION_VERTICAL = 3, DIRECTION_CORNERS = 5 };

    Direction direction = DIRECTION_CORNERS;
};

// A disc of the second picture grows from the centre, or a disc of the first shrinks into it.
class SettingsEffectCircle : public TransitionSettings<SettingsEffectCircle>
{
public:
    static const std::string CLASS_ID;
    enum Direction : uint32_t { DIRECTION_IN = 0, DIRECTION_OUT = 1 };

    Direction direction = DIRECTION_OUT;
};

// The halves of the first picture slide apart over the second.
class SettingsEffectSlidingDoor : public TransitionSettings<SettingsEffectSlidingDoor>
{
public:
    static const std::string CLASS_ID;
    enum Direction : uint32_t { DIRECTION_VERTICAL = 0, DIRECTION_HORIZONTAL = 1 };

    Direction direction = DIRECTION_VERTICAL;
};

// The second picture slides in over the first.
class SettingsEffectSlide : public TransitionSettings<SettingsEffectSlide>
{
public:
    static const std::string CLASS_ID;
    enum Direction : uint32_t {
        DIRECTION_RIGHT = 0,
        DIRECTION_LEFT = 1,
        DIRECTION_UP = 2,
        DIRECTION_DOWN = 3,
        DIRECTION_RIGHT_DOWN = 4,
        DIRECTION_LEFT_DOWN = 5,
        DIRECTION_RIGHT_UP = 6,
        DIRECTION_LEFT_UP = 7,
    };

    Direction direction = DIRECTION_RIGHT;
};

// A clock hand sweeps the second picture in from twelve o'clock.
class SettingsEffectRadial : public TransitionSettings<SettingsEffectRadial>
{
public:
    static const std::string CLASS_ID;
    enum Direction : uint32_t { DIRECTION_CLOCKWISE = 0, DIRECTION_COUNTERCLOCKWISE = 1 };

    Direction direction = DIRECTION_CLOCKWISE;
};

// A gradient wipe whose soft part covers `smoothPart` of the way.
class SettingsEffectDirectCrossFade : public TransitionSettings<SettingsEffectDirectCrossFade>
{
public:
    static const std::string CLASS_ID;
    enum Direction : uint32_t {
        DIRECTION_UP = 0,
        DIRECTION_DOWN = 1,
        DIRECTION_LEFT = 2,
        DIRECTION_RIGHT = 3,
        DIRECTION_LEFT_UP = 4,
        DIRECTION_LEFT_DOWN = 5,
        DIRECTION_RIGHT_UP = 6,
        DIRECTION_RIGHT_DOWN = 7,
    };

    void SetSmoothPart(double part) { smoothPart = part; }
    double GetSmoothPart() const { return smoothPart; }

    Direction direction = DIRECTION_UP;

private:
    double smoothPart = 1.0;
};

// A straight wipe, or a box growing from the top-right corner, with a soft edge of `smoothWidth` pixels (0: 2 % of
// the frame).
class SettingsEffectWipe : public TransitionSettings<SettingsEffectWipe>
{
public:
    static const std::string CLASS_ID;
    enum Direction : uint32_t {
        DIRECTION_UP = 0,
        DIRECTION_DOWN = 1,
        DIRECTION_LEFT = 2,
        DIRECTION_RIGHT = 3,
        DIRECTION_LEFT_UP = 4,
        DIRECTION_LEFT_DOWN = 5,
        DIRECTION_RIGHT_UP = 6,
        DIRECTION_RIGHT_DOWN = 7,
        DIRECTION_CORNER_RIGHT = 8,
    };

    void SetSmoothWidth(int pixels) { smoothWidth = pixels; }
    int GetSmoothWidth() const { return smoothWidth; }

    Direction direction = DIRECTION_CORNER_RIGHT;

private:
    int smoothWidth = 0;
};

// Tiles of a grid switch to the second picture one by one.
class SettingsEffectMatrix : public TransitionSettings<SettingsEffectMatrix>
{
public:
    static const std::string CLASS_ID;

    void SetBlockCount(unsigned int count) { blockCount = count; }
    void SetSmoothness(unsigned int value) { smoothness = value; }
    unsigned int GetBlockCount() const { return blockCount; }
    unsigned int GetSmoothness() const { return smoothness; }

private:
    unsigned int blockCount = 2;
    unsigned int smoothness = 2;
};

// Waves run from a point across the picture, as ripples or as a warp, while one picture blends into the other.
class SettingsEffectRipple : public TransitionSettings<SettingsEffectRipple>
{
public:
    static const std::string CLASS_ID;
    enum Modes : int32_t { MODE_RIPPLE = 0, MODE_WARP = 1 };

    void SetAmplitude(unsigned int value) { amplitude = value; }
    void SetAmpMode(unsigned int value) { ampMode = value; }
    void SetPeriod(unsigned int value) { period = value; }
    void SetWaveCount(unsigned int value) { waveCount = value; }
    void SetPoint(RelativePoint const& value) { point = value; }
    void SetMode(Modes value) { mode = value; }
    unsigned int GetAmplitude() const { return amplitude; }
    unsigned int GetAmpMode() const { return ampMode; }
    unsigned int GetPeriod() const { return period; }
    unsigned int GetWaveCount() const { return waveCount; }
    RelativePoint const& GetPoint() const { return point; }
    Modes GetMode() const { return mode; }

private:
    unsigned int amplitude = 32;
    unsigned int ampMode = 64;
    unsigned int period = 10;
    unsigned int waveCount = 2;
    RelativePoint point { RelativePoint::CENTER_CENTER };
    Modes mode = MODE_RIPPLE;
};

// A serpentine wipe in bands of alternating direction.
class SettingsEffectSnake : public TransitionSettings<SettingsEffectSnake>
{
public:
    static const std::string CLASS_ID;

    void SetThickness(unsigned int value) { thickness = value; }
    void SetSmoothness(unsigned int value) { smoothness = value; }
    unsigned int GetThickness() const { return thickness; }
    unsigned int GetSmoothness() const { return smoothness; }

private:
    unsigned int thickness = 4;
    unsigned int smoothness = 6;
};

} // namespace Proc
} // namespace Korrin
