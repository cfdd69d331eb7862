// The recording clock and the reader of one take. The reader opens its device when the manager creates it and keeps
// what the device captures once the clock has started, until Finish or Stop; the recording stream takes it from there.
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

    std::shared_ptr<InputLevel> m_level;
    mutable std::mutex m_mutex; // the fields below
    std::unique_ptr<IAudioCapture> m_capture;
    CaptureFormat m_format;
    std::condition_variable m_arrived;
    boost::shared_ptr<IAudioTiming> m_timing;
    std::deque<int16_t> m_samples;
    long long m_kept = 0; // frames kept since the clock started, taken or not
    long long m_keep = -1; // once finishing: the frames the take holds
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
