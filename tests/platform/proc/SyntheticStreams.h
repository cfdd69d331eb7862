// Synthetic streams and pixel probes for composition tests that need no media files (the threaded tests also run
// in the ThreadSanitizer build, which has no media fixtures).
#pragma once

#include "Korrin/Conf/Codes.h"
#include "Korrin/Core/CoreManager.h"
#include "Korrin/Proc/FilterException.h"
#include "Korrin/Proc/IFilter.h"
#include "Korrin/Proc/ISmartMap.h"
#include "Korrin/Proc/ImplNames.h"
#include "Korrin/Proc/SeekableStream.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace CompositionTestSupport {

using Korrin::avTime;
constexpr avTime kSecond = 1000000;

struct Bgra
{
    int b = 0, g = 0, r = 0, a = 0;
};

inline Bgra PixelAt(Korrin::Proc::IDataVideo& frame, uint32_t x, uint32_t y)
{
    const uint8_t* pixel = frame.GetData(0) + static_cast<ptrdiff_t>(y) * frame.GetLineSize(0) + x * 4;
    return Bgra { pixel[0], pixel[1], pixel[2], pixel[3] };
}

inline Bgra Centre(Korrin::Proc::IDataVideo& frame)
{
    return PixelAt(frame, frame.GetWidth() / 2, frame.GetHeight() / 2);
}

// Whether a pixel is near the colour (lossy coding and YUV conversion move colours a few steps).
inline bool Near(const Bgra& pixel, int r, int g, int b, int tolerance = 12)
{
    return std::abs(pixel.r - r) <= tolerance && std::abs(pixel.g - g) <= tolerance
        && std::abs(pixel.b - b) <= tolerance;
}

// A synthetic BGRA stream of one colour at 25 fps. Its reads can be made to fail once, or to take long once or always.
class SyntheticVideo final : public Korrin::Proc::SeekableStream<Korrin::Proc::IStreamVideo>
{
public:
    SyntheticVideo(avTime duration, uint8_t grey, int width = 64, int height = 36)
        : m_duration(duration)
        , m_grey(grey)
        , m_width(width)
        , m_height(height)
    { }

    avTime GetDuration() const override { return m_duration; }
    boost::intrusive_ptr<Korrin::Proc::IData> ReadStream() override { return Read(); }
    Korrin::Core::Statistic GetStatistic() const override { return Korrin::Core::Statistic(); }
    void ReleaseInternalData() override { }
    boost::intrusive_ptr<Korrin::Conf::IFormatCodecVideo> GetFormatCodec() const override
    {
        const auto format = Korrin::Conf::IFormatCodecVideo::Create();
        format->InitByFrameAspect(m_width, m_height, 1, 1);
        return format;
    }

    boost::intrusive_ptr<Korrin::Proc::IDataVideo> Read() override
    {
        if (const int delay = nextReadDelayMs.exchange(0))
            std::this_thread::sleep_for(std::chrono::milliseconds(delay));
        if (const int delay = everyReadDelayMs.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(delay));
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        ++reads;
        if (failNextRead.exchange(false))
            KORRIN_THROW_FILTER("Damaged input", Korrin::Proc::ERROR_INPUT_CORRUPT);
        if (m_position >= m_duration)
            return nullptr;
        const avTime time = m_position / 40000 * 40000;
        const auto frame = Korrin::Proc::DataVideoFF::Create(Korrin::Conf::PIXEL_FORMAT_BGRA, m_width, m_height, 1, 1);
        frame->Fill(static_cast<uint32_t>(m_height), 0, 0, 0, Korrin::Proc::ColorRGB { m_grey, m_grey, m_grey });
        frame->SetTime(time);
        frame->SetLength(std::min<avTime>(40000, m_duration - time));
        m_position = time + frame->GetLength();
        return frame;
    }

    std::atomic<bool> failNextRead { false };
    std::atomic<int> nextReadDelayMs { 0 };
    std::atomic<int> everyReadDelayMs { 0 }; // a reading slower than real time
    std::atomic<int> reads { 0 };

private:
    bool SeekTo(avTime target) override { return target < m_duration; }

    const avTime m_duration;
    const uint8_t m_grey;
    const int m_width;
    const int m_height;
};

// A video smart map of the default kind, as the program makes one.
inline boost::intrusive_ptr<Korrin::Proc::ISmartMapVideo> NewMap()
{
    return Korrin::Core::CoreManager::Instance()->GetFilterFactory()->CreateSmartMapVideo(
        Korrin::Proc::ImplNames::DEFAULT);
}

} // namespace CompositionTestSupport
