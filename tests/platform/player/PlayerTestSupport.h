// Renderers and an observer that write down what a player core does, and a synthetic sound stream, for the player
// tests (the threaded ones also run in the ThreadSanitizer build, which has no media files).
#pragma once

#include "Korrin/Player/IAudioRenderer.h"
#include "Korrin/Player/IPlayerEventObserver.h"
#include "Korrin/Player/IVideoRenderer.h"
#include "Korrin/Proc/DataFF.h"
#include "Korrin/Proc/SeekableStream.h"
#include "Korrin/RefCountedObject.h"

extern "C" {
#include <libavutil/channel_layout.h>
}

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <vector>

namespace PlayerTestSupport {

using Korrin::avTime;
using Statuses = Korrin::Player::IPlayerControl::Statuses;

// Keeps every frame the core shows, with the clock of the moment.
class RecordingVideoRenderer : public Korrin::RefCountedObject<Korrin::Player::IVideoRenderer>
{
public:
    void DisplayImage(boost::intrusive_ptr<Korrin::Proc::IDataVideo> frame) override
    {
        const std::lock_guard<std::mutex> lock(mutex);
        if (!prepared)
            ++unprepared;
        prepared = false;
        frames.push_back(frame);
        if (onFrame)
            onFrame(frame);
        shown.notify_all();
    }
    void DisplayOverlayImage(boost::intrusive_ptr<Korrin::Proc::IDataVideo>, AlignmentFlag) override { }
    void PrepareForRender(unsigned int, unsigned int) override
    {
        const std::lock_guard<std::mutex> lock(mutex);
        prepared = true;
    }

    std::size_t count()
    {
        const std::lock_guard<std::mutex> lock(mutex);
        return frames.size();
    }

    std::mutex mutex;
    std::condition_variable shown;
    std::vector<boost::intrusive_ptr<Korrin::Proc::IDataVideo>> frames;
    std::function<void(const boost::intrusive_ptr<Korrin::Proc::IDataVideo>&)> onFrame; // under the mutex
    int unprepared = 0; // frames shown without PrepareForRender first
    bool prepared = false;
};

// Writes down positions and statuses; lives on the test's stack.
class EventLog : public Korrin::Player::IPlayerEventObserver
{
public:
    long AddRef() const override { return 1; }
    long GetRefCount() const override { return 1; }
    long Release() const override { return 1; }

    void HandlePosChange(long long us) override
    {
        const std::lock_guard<std::mutex> lock(mutex);
        positions.push_back(us);
        changed.notify_all();
    }
    void HandleStatusChange(Statuses status) override
    {
        const std::lock_guard<std::mutex> lock(mutex);
        statuses.push_back(status);
        changed.notify_all();
    }

    // Waits (generously) until the condition holds over the log; false on time-out.
    bool waitFor(const std::function<bool()>& condition, int seconds = 60)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(seconds), condition);
    }
    std::size_t reports()
    {
        const std::lock_guard<std::mutex> lock(mutex);
        return positions.size() + statuses.size();
    }

    std::mutex mutex;
    std::condition_variable changed;
    std::vector<long long> positions;
    std::vector<Statuses> statuses;
};

// An audio renderer that refuses to play: the core must go on with the steady clock.
class RefusingAudioRenderer : public Korrin::RefCountedObject<Korrin::Player::IAudioRenderer>
{
public:
    bool Initialize(Korrin::Player::IAudioDataProvider*) override { return false; }
    bool Start() override { return false; }
    void Stop() override { }
    bool IsPlaying() override { return false; }
    void SetStartingPosition(long long) override { }
    long long GetCurrentPosition() override { return 0; }
};

// An audio renderer that plays whatever it is given and whose clock the test sets: the core's clock stands still until
// the test moves it. It pulls no sound.
class SetClockAudioRenderer : public Korrin::RefCountedObject<Korrin::Player::IAudioRenderer>
{
public:
    bool Initialize(Korrin::Player::IAudioDataProvider*) override { return true; }
    bool Start() override { return true; }
    void Stop() override { }
    bool IsPlaying() override { return true; }
    void SetStartingPosition(long long us) override { position = us; }
    long long GetCurrentPosition() override { return position; }

    std::atomic<long long> position { 0 };
};

// 48 kHz signed 16-bit stereo in 100 ms chunks; sample n of the stream has the value n mod 30000.
class SyntheticAudio final : public Korrin::Proc::SeekableStream<Korrin::Proc::IStreamAudio>
{
public:
    explicit SyntheticAudio(avTime duration)
        : m_duration(duration)
    { }

    avTime GetDuration() const override { return m_duration; }
    boost::intrusive_ptr<Korrin::Proc::IData> ReadStream() override { return Read(); }
    Korrin::Core::Statistic GetStatistic() const override { return Korrin::Core::Statistic(); }
    void ReleaseInternalData() override { }
    boost::intrusive_ptr<Korrin::Conf::IFormatCodecAudio> GetFormatCodec() const override
    {
        return Korrin::Conf::IFormatCodecAudio::Create();
    }

    boost::intrusive_ptr<Korrin::Proc::IDataAudio> Read() override
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        if (m_position >= m_duration)
            return nullptr;
        const long long first = m_position * 48 / 1000;
        const long long last = std::min(m_position + 100000, m_duration) * 48 / 1000;
        Korrin::Proc::FramePtr frame(av_frame_alloc());
        frame->format = AV_SAMPLE_FMT_S16;
        frame->sample_rate = 48000;
        av_channel_layout_default(&frame->ch_layout, 2);
        frame->nb_samples = static_cast<int>(last - first);
        av_frame_get_buffer(frame.get(), 0);
        int16_t* samples = reinterpret_cast<int16_t*>(frame->data[0]);
        for (long long n = first; n < last; ++n)
            samples[2 * (n - first)] = samples[2 * (n - first) + 1] = static_cast<int16_t>(n % 30000);
        const auto chunk = Korrin::Proc::DataFF::AdoptAudio(std::move(frame));
        chunk->SetTime(first * 1000 / 48);
        chunk->SetLength((last - first) * 1000 / 48);
        m_position = last * 1000 / 48;
        return chunk;
    }

private:
    bool SeekTo(avTime target) override { return target < m_duration; }
    const avTime m_duration;
};

} // namespace PlayerTestSupport
