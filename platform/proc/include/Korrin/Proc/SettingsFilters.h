// Records of the filters that change a clip's timing and loudness: frame rate, speed and volume.
#pragma once

#include "Korrin/Core/Ratio.h"
#include "Korrin/Proc/Settings.h"

#include <string>

namespace Korrin {
namespace Proc {

// Conforms a video stream to a regular frame rate, repeating or dropping frames; the duration stays.
class SettingsFilterFrameRate : public Settings
{
public:
    static const std::string CLASS_ID; // "framerate", also IFilterFrameRate::CLASS_ID
    static const Core::Ratio MARK_USE_ORIGINAL_FRAMERATE; // {0, 0}: the frames pass at their own times
    std::string GetClassId() const override { return CLASS_ID; }

    SettingsFilterFrameRate() = default;
    SettingsFilterFrameRate(long long num, long long den)
        : m_rate { num, den }
    { }

    void SetFrameRate(long long num, long long den) { m_rate = Core::Ratio { num, den }; }
    Core::Ratio GetFrameRate() const { return m_rate; }

private:
    Core::Ratio m_rate = MARK_USE_ORIGINAL_FRAMERATE;
};

// Plays a stream faster (factor above 1) or slower: times and lengths are divided by the factor.
class SettingsFilterSpeedUp : public Settings
{
public:
    static const std::string CLASS_ID; // "filter.speedup"
    std::string GetClassId() const override { return CLASS_ID; }

    void SetSpeedUp(double factor) { m_factor = factor; }
    double GetSpeedUp() const { return m_factor; }

private:
    double m_factor = 1.0;
};

// Multiplies every sample by a factor (1 keeps the volume), clipping at full scale.
class SettingsFilterAudioVolume : public Settings
{
public:
    static const std::string CLASS_ID; // "filter.volume"
    std::string GetClassId() const override { return CLASS_ID; }

    void SetVolume(double factor) { m_factor = factor; }
    double GetVolume() const { return m_factor; }

private:
    double m_factor = 1.0;
};

// Silence of a given length and sample description, in chunks of a given number of samples.
class SettingsAudioGenerator : public Settings
{
public:
    static const std::string CLASS_ID; // "generator.audio"
    std::string GetClassId() const override { return CLASS_ID; }

    long long duration = 0; // microseconds
    int samplesPerChunk = 0; // usually the rate / 10 (100 ms)
    long long reserved = 0;
    int sampleRate = 0;
    int sampleFormat = -1; // a Conf::SampleFormats code
    int channelLayout = 0; // a Conf::ChannelLayout code
};

} // namespace Proc
} // namespace Korrin
