// Composing in tests: clips of solid colours and tones made with the ffmpeg command and decoded by the layer, the
// test transitions that paint their progress, synthetic streams whose reads can be held or made to fail, and pixel
// and sample probes.
#pragma once

#include "FilterTestSupport.h"
#include "SyntheticStreams.h"

#include "Korrin/Conf/Codes.h"
#include "Korrin/Proc/DataFF.h"
#include "Korrin/Proc/FilterException.h"
#include "Korrin/Proc/IEffect.h"
#include "Korrin/Proc/ISmartMap.h"
#include "Korrin/Proc/SeekableStream.h"
#include "Korrin/Proc/StreamOneFrameVideo.h"
#include "Korrin/RefCountedObject.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <string>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/samplefmt.h>
}

namespace CompositionTestSupport {

// A clip of one colour: `seconds` long at 25 fps, H.264.
inline std::string SolidClip(const std::string& colour, int width, int height, int seconds)
{
    return MediaFixtures::Generate(colour + ".mp4",
        { "-f", "lavfi", "-i",
            QString("color=c=%1:s=%2x%3:r=25:d=%4")
                .arg(QString::fromStdString(colour))
                .arg(width)
                .arg(height)
                .arg(seconds),
            "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p" });
}

// A 48 kHz stereo signed 16-bit tone.
inline std::string ToneClip(int frequency, int seconds)
{
    return MediaFixtures::Generate("tone.wav",
        { "-f", "lavfi", "-i", QString("sine=frequency=%1:sample_rate=48000:duration=%2").arg(frequency).arg(seconds),
            "-ac", "2", "-c:a", "pcm_s16le" });
}

// 48 kHz mono signed 16-bit audio of one constant value (a fraction of full scale).
inline std::string ConstantClip(double value, int seconds)
{
    return MediaFixtures::Generate("constant.wav",
        { "-f", "lavfi", "-i", QString("aevalsrc=%1:s=48000:d=%2").arg(value).arg(seconds), "-c:a", "pcm_s16le" });
}

inline boost::intrusive_ptr<Korrin::Proc::IStreamVideo> DecodedVideo(const std::string& path)
{
    return DecoderTestSupport::Video(path);
}

inline boost::intrusive_ptr<Korrin::Proc::IStreamAudio> DecodedAudio(const std::string& path)
{
    return DecoderTestSupport::Audio(path);
}

// The first-channel samples of a signed 16-bit chunk.
inline std::vector<int> Samples(Korrin::Proc::IDataAudio& chunk)
{
    const AVFrame& raw = *chunk.GetRawFrame();
    EXPECT_EQ(AV_SAMPLE_FMT_S16, raw.format);
    const int stride = av_sample_fmt_is_planar(static_cast<AVSampleFormat>(raw.format)) ? 1 : raw.ch_layout.nb_channels;
    std::vector<int> samples;
    for (int n = 0; n < raw.nb_samples; ++n)
        samples.push_back(reinterpret_cast<const int16_t*>(raw.extended_data[0])[n * stride]);
    return samples;
}

// Every first-channel sample of a stream from `from` for `count` samples (seeking there first).
inline std::vector<int> SamplesFrom(Korrin::Proc::IStreamAudio& stream, avTime from, size_t count)
{
    DecoderTestSupport::Seek(stream, from);
    std::vector<int> all;
    while (all.size() < count) {
        const auto chunk = stream.Read();
        if (!chunk)
            break;
        const std::vector<int> part = Samples(*chunk);
        all.insert(all.end(), part.begin(), part.end());
    }
    all.resize(std::min(all.size(), count));
    return all;
}

// The frame covering the time, after a seek.
template <class Stream> auto FrameAt(Stream& stream, avTime time)
{
    DecoderTestSupport::Seek(stream, time);
    return stream.Read();
}

// The frame as BGRA: itself when it is, else converted by the colour space converter.
inline boost::intrusive_ptr<Korrin::Proc::IDataVideo> AsBgra(boost::intrusive_ptr<Korrin::Proc::IDataVideo> frame)
{
    using namespace Korrin::Proc;
    if (frame->GetPixelFormat() == Korrin::Conf::PIXEL_FORMAT_BGRA)
        return frame;
    const auto converter = boost::dynamic_pointer_cast<IOneInputEffectVideo>(
        Korrin::Core::CoreManager::Instance()->GetEffectFactory()->CreateEffect(
            IColorSpaceConverter::CLASS_ID, ImplNames::DEFAULT));
    converter->Initialize(IColorSpaceConverter::MakeSettings({ Korrin::Conf::PIXEL_FORMAT_BGRA }));
    converter->Process(frame);
    return frame;
}

// Whether two BGRA frames have the same size and every byte of every pixel the same.
inline bool SamePixels(Korrin::Proc::IDataVideo& a, Korrin::Proc::IDataVideo& b)
{
    if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight())
        return false;
    for (uint32_t y = 0; y < a.GetHeight(); ++y)
        if (!std::equal(a.GetData(0) + static_cast<ptrdiff_t>(y) * a.GetLineSize(0),
                a.GetData(0) + static_cast<ptrdiff_t>(y) * a.GetLineSize(0) + 4 * a.GetWidth(),
                b.GetData(0) + static_cast<ptrdiff_t>(y) * b.GetLineSize(0)))
            return false;
    return true;
}

// The test transition: paints the progress as grey, round(255 p), over the whole picture.
class GreyProgressEffect final : public Korrin::RefCountedObject<Korrin::Proc::ITransitionEffectVideo>
{
public:
    void Initialize(const Korrin::Proc::Settings&) override { }
    void Initialize(const Korrin::Core::Property&) override { }
    void SetSettings(const Korrin::Proc::Settings&) override { }
    void SetProgressFunction(const Korrin::Proc::TimeToProgress& function) override { m_progress = function; }

    boost::intrusive_ptr<Korrin::Proc::IDataVideo> Render(
        Korrin::Proc::IDataVideo& from, Korrin::Proc::IDataVideo& to, double normalizedTime) override
    {
        EXPECT_EQ(from.GetWidth(), to.GetWidth());
        EXPECT_EQ(from.GetHeight(), to.GetHeight());
        ++renders;
        const double progress = std::clamp(m_progress(normalizedTime), 0.0, 1.0);
        const auto grey = static_cast<uint8_t>(std::lround(255 * progress));
        const auto picture = Korrin::Proc::DataVideoFF::Create(Korrin::Conf::PIXEL_FORMAT_BGRA,
            static_cast<int>(from.GetWidth()), static_cast<int>(from.GetHeight()), 1, 1);
        picture->Fill(from.GetHeight(), 0, 0, 0, Korrin::Proc::ColorRGB { grey, grey, grey });
        return picture;
    }

    std::atomic<int> renders { 0 };

private:
    Korrin::Proc::TimeToProgress m_progress { &Korrin::Proc::TimeToProgress::Linear };
};

// The audio test transition: every sample is round(10000 p) at its own time in the span.
class SampleProgressEffect final : public Korrin::RefCountedObject<Korrin::Proc::ITransitionEffectAudio>
{
public:
    void Initialize(const Korrin::Proc::Settings&) override { }
    void Initialize(const Korrin::Core::Property&) override { }
    void SetSettings(const Korrin::Proc::Settings&) override { }
    void SetProgressFunction(const Korrin::Proc::TimeToProgress&) override { }

    boost::intrusive_ptr<Korrin::Proc::IDataAudio> Render(
        Korrin::Proc::IDataAudio& from, Korrin::Proc::IDataAudio& to, double startTime, double endTime) override
    {
        EXPECT_EQ(from.GetSampleCount(), to.GetSampleCount());
        const AVFrame& raw = *from.GetRawFrame();
        Korrin::Proc::FramePtr copy(av_frame_clone(&raw));
        av_frame_make_writable(copy.get());
        const int channels = raw.ch_layout.nb_channels;
        for (int n = 0; n < raw.nb_samples; ++n) {
            const double time = startTime + (endTime - startTime) * n / raw.nb_samples;
            for (int c = 0; c < channels; ++c)
                reinterpret_cast<int16_t*>(copy->extended_data[0])[n * channels + c]
                    = static_cast<int16_t>(std::lround(10000 * std::clamp(time, 0.0, 1.0)));
        }
        return Korrin::Proc::DataFF::AdoptAudio(std::move(copy));
    }
};

} // namespace CompositionTestSupport
