// The recording clock and the reader of one take. The reader opens its device when the manager creates it and keeps
// what the device captures once the clock has started, until Finish or Stop; the recording stream takes it from there.
// An input may hand its sound over late, in blocks, and a block in pieces: the take's first frame is the input's frame
// whose sound is of the clock's start, by the input's own count of its frames and the latency it tells, and the take
// holds as many frames as the clock ran.
#pragma once

#include "Korrin/AudIO/AudioBackend.h"
#include "Korrin/Util/SteadyTime.h"

#include <boost/shared_ptr.hpp>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>

namespace Korrin {
namespace AudIO {

class IAudioTiming
{
public:
    virtual ~IAudioTiming() = default;
    virtual void Start() = 0;
    virtual void Stop() = 0;
    virtual Util::SteadyTime GetStartTime() const = 0;
    virtual bool IsStarted() const = 0;
};

// Start stamps the start time, Stop the end. Callable from any thread.
class SimpleAudioTiming : public IAudioTiming
{
public:
    void Start() override;
    void Stop() override;
    Util::SteadyTime GetStartTime() const override;
    Util::SteadyTime GetStopTime() const;
    bool IsStarted() const override;

private:
    mutable std::mutex m_mutex;
    Util::SteadyTime m_start, m_stop;
    bool m_started = false;
};

// The level of one device, shared by its monitor and its readers: the gain applied to the samples and the peak since
// the level was last read.
struct InputLevel;

class AudioReader
{
public:
    AudioReader(const std::shared_ptr<IAudioBackend>& backend, const AudioDeviceInfo& device, int quality,
        std::shared_ptr<InputLevel> level);
    ~AudioReader();
    AudioReader(const AudioReader&) = delete;
    AudioReader& operator=(const AudioReader&) = delete;

    // An input that has handed over nothing for this long, once the clock has started, gives no sound.
    static constexpr std::chrono::milliseconds kSilenceBound { 3000 };
    // How long after the clock's start a take that ends waits for an input that has handed over nothing yet.
    static constexpr std::chrono::milliseconds kFirstSoundWait { 1000 };
    enum class InputFault { None, Lost, Silent };
    // How long after the first sound since the clock's start the take's first frame is fixed.
    static constexpr std::chrono::milliseconds kSettle { 300 };
    static constexpr int kHistorySeconds = 10;

    void SetTiming(boost::shared_ptr<IAudioTiming> timing);
    // Ends the take now: waits, at most `bound`, until the device has handed over the sound of the whole time from the
    // clock's start to now, then stops. An input hands its sound over late and in blocks; what it hands over for the
    // time after now is not kept. An input silent for kSilenceBound, or that has handed over nothing by
    // kFirstSoundWait after the clock's start, is not waited for.
    void Finish(std::chrono::milliseconds bound);
    // Whether the input went away (its last sound stays readable), or gives no sound since the clock started.
    InputFault CheckInput() const;
    void Stop(); // closes the device at once; what was captured can still be read

    bool IsOpen() const; // the device opened
    long long KeptFrames() const; // the frames of the take so far, read or not
    CaptureFormat GetFormat() const; // what the device delivers
    // Waits until `frames` frames are there, or the reading has ended (stopped, device lost), and takes up to
    // `frames`. Empty once the reading has ended and everything was taken, or after Interrupt.
    std::vector<int16_t> Take(std::size_t frames);
    void Interrupt(); // ends every wait of Take at once, for good

private:
    void captured(const int16_t* samples, std::size_t frames);
    void lost();
    // Under the lock. The input's frame whose sound is of `at`, by the input's own count of frames.
    long long frameAt(const Util::SteadyTime& at) const;
    // Under the lock: once the input's timing is known well enough (or now, when `now` is set), fixes the take's first
    // frame and moves what the take holds of the sound kept so far over to the take.
    void place(bool now);

    std::shared_ptr<InputLevel> m_level;
    mutable std::mutex m_mutex; // the fields below
    std::unique_ptr<IAudioCapture> m_capture;
    CaptureFormat m_format;
    std::condition_variable m_arrived;
    boost::shared_ptr<IAudioTiming> m_timing;
    std::deque<int16_t> m_samples; // of the take, not taken yet
    long long m_kept = 0; // frames of the take, taken or not
    long long m_keep = -1; // once finishing: the frames the take holds
    // The input's frames are counted from its opening; their times follow from that count and from when they came:
    // a frame is never handed over before its sound was there (and the input's latency has passed), so the earliest
    // any delivery allows for frame 0 is taken as frame 0's time.
    long long m_position = 0; // frames handed over since the opening
    long long m_originUs = 0; // steady µs of frame 0's sound
    bool m_haveOrigin = false;
    long long m_latencyUs = 0; // of the input, as it tells
    std::deque<int16_t> m_history; // the latest frames before the take's first frame is fixed
    long long m_historyStart = 0; // the input's frame of m_history's first
    long long m_first = -1; // the input's frame of the take's first; -1 until fixed
    Util::SteadyTime m_firstDelivery; // the first delivery since the clock started
    bool m_deliveredSinceStart = false;
    Util::SteadyTime m_lastSound; // of the last delivery
    bool m_delivered = false; // anything since the device opened
    bool m_lost = false;
    std::size_t m_wanted = 0; // samples a waiting Take needs; a delivery wakes it only once they are there
    bool m_ready = false; // the device is open and its format known
    bool m_ended = false;
    bool m_interrupted = false;
};

} // namespace AudIO
} // namespace Korrin
