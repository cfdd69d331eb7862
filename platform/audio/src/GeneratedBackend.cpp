// The generated input: one device that plays a 16-bit PCM WAV file in real time, then silence, so that recordings
// can be tested without a microphone.
#include "Korrin/AudIO/AudioBackend.h"

#include "Korrin/Core/ThreadName.h"
#include <glog/logging.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <fstream>
#include <memory>
#include <mutex>
#include <thread>

namespace Korrin {
namespace AudIO {

namespace {

const char* const kUid = "splicerly.generated_input";

// A real input hands over a period of some tens of milliseconds at a time, and so does this one: each step wakes a
// thread, which on a busy machine costs more than the sound it carries. Two steps still fall in each 100 ms of the
// level's poll and of a recording stream's chunk.
constexpr std::chrono::milliseconds kStep(50);

uint32_t le32(const std::vector<char>& bytes, std::size_t at)
{
    return uint32_t(uint8_t(bytes[at])) | uint32_t(uint8_t(bytes[at + 1])) << 8 | uint32_t(uint8_t(bytes[at + 2])) << 16
        | uint32_t(uint8_t(bytes[at + 3])) << 24;
}

uint16_t le16(const std::vector<char>& bytes, std::size_t at)
{
    return uint16_t(uint8_t(bytes[at]) | uint8_t(bytes[at + 1]) << 8);
}

struct Wav
{
    CaptureFormat format;
    std::vector<int16_t> samples;
};

// False with `why` filled when the file is no 16-bit PCM WAV.
bool ReadWav(const std::string& path, Wav& wav, std::string& why)
{
    // Read in one go: the level monitor opens the device from the poll on the GUI thread.
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    const std::streamoff size = file ? static_cast<std::streamoff>(file.tellg()) : -1;
    std::vector<char> bytes(static_cast<std::size_t>(std::max<std::streamoff>(size, 0)));
    if (size < 0 || !file.seekg(0) || !file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()))) {
        why = "can not be read";
        return false;
    }
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0
        || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
        why = "is not a WAV file";
        return false;
    }
    bool haveFormat = false;
    for (std::size_t at = 12; at + 8 <= bytes.size();) {
        const uint32_t size = le32(bytes, at + 4);
        const std::size_t body = at + 8;
        const std::size_t end = std::min<std::size_t>(bytes.size(), body + size);
        if (std::memcmp(bytes.data() + at, "fmt ", 4) == 0 && end - body >= 16) {
            const uint16_t tag = le16(bytes, body);
            wav.format.channels = le16(bytes, body + 2);
            wav.format.sampleRate = static_cast<int>(le32(bytes, body + 4));
            const uint16_t bits = le16(bytes, body + 14);
            if ((tag != 1 && tag != 0xFFFE) || bits != 16 || wav.format.channels < 1 || wav.format.channels > 8
                || wav.format.sampleRate < 1000 || wav.format.sampleRate > 384000) {
                why = "is not 16-bit PCM";
                return false;
            }
            haveFormat = true;
        } else if (std::memcmp(bytes.data() + at, "data", 4) == 0 && haveFormat) {
            wav.samples.resize((end - body) / 2);
            for (std::size_t i = 0; i < wav.samples.size(); ++i)
                wav.samples[i] = static_cast<int16_t>(le16(bytes, body + 2 * i));
            return true;
        }
        at = body + size + (size & 1);
    }
    why = "has no sound";
    return false;
}

class GeneratedCapture final : public IAudioCapture
{
public:
    GeneratedCapture(std::shared_ptr<const Wav> wav, SampleSink samples)
        : m_wav(std::move(wav))
        , m_sink(std::move(samples))
        , m_thread([this] {
            Core::NameThisThread("audio-generated");
            play();
        })
    { }

    ~GeneratedCapture() override
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }

    CaptureFormat GetFormat() const override { return m_wav->format; }

private:
    // Delivers the file step by step on the steady clock, each step with the frames due by its end, so that no rate
    // gains or loses frames over a long take. A late step (a busy machine) catches up at once.
    void play()
    {
        const std::size_t channels = static_cast<std::size_t>(m_wav->format.channels);
        const long long rate = m_wav->format.sampleRate;
        const std::vector<int16_t>& samples = m_wav->samples;
        std::vector<int16_t> chunk;
        std::size_t at = 0; // samples of the file played
        long long played = 0; // frames delivered
        const auto begun = std::chrono::steady_clock::now();
        for (long long step = 1;; ++step) {
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                if (m_wake.wait_until(lock, begun + step * kStep, [this] { return m_stop; }))
                    return;
            }
            const long long due = rate * step * kStep.count() / 1000;
            const std::size_t frames = static_cast<std::size_t>(due - played);
            played = due;
            chunk.assign(frames * channels, int16_t(0)); // silence after the end of the file
            const std::size_t left = samples.size() - std::min(at, samples.size());
            const std::size_t copied = std::min(left, chunk.size());
            std::copy_n(samples.begin() + static_cast<std::ptrdiff_t>(at), copied, chunk.begin());
            at += copied;
            m_sink(chunk.data(), frames, m_wav->format.channels);
        }
    }

    const std::shared_ptr<const Wav> m_wav;
    const SampleSink m_sink;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    std::thread m_thread; // last: it starts once everything above is there
};

class GeneratedBackend final : public IAudioBackend
{
public:
    explicit GeneratedBackend(std::string path)
        : m_path(std::move(path))
    { }

    std::vector<AudioDeviceInfo> ListInputs() override
    {
        AudioDeviceInfo device = MakeDeviceInfo(kUid, AudioDeviceInfo::DefaultInput);
        device.name = "Generated input (" + m_path + ")";
        return { device };
    }

    std::unique_ptr<IAudioCapture> Open(
        const AudioDeviceInfo& device, const CaptureFormat&, SampleSink samples, LossSink) override
    {
        if (device.uid != kUid)
            return nullptr;
        std::shared_ptr<const Wav> wav = sound();
        if (!wav)
            return nullptr;
        // The file's own format is the nearest this device takes.
        return std::make_unique<GeneratedCapture>(std::move(wav), std::move(samples));
    }

private:
    // The file, read at the first opening that succeeds and shared by the later ones: a take and the level monitor
    // open the device side by side, the monitor from the poll on the GUI thread. Null, with one ERROR line, when
    // the file cannot be played.
    std::shared_ptr<const Wav> sound()
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (m_sound)
            return m_sound;
        auto wav = std::make_shared<Wav>();
        std::string why;
        if (!ReadWav(m_path, *wav, why)) {
            LOG(ERROR) << "Audio input " << m_path << " " << why;
            return nullptr;
        }
        m_sound = std::move(wav);
        return m_sound;
    }

    const std::string m_path;
    std::mutex m_mutex;
    std::shared_ptr<const Wav> m_sound;
};

} // namespace

std::shared_ptr<IAudioBackend> MakeGeneratedBackend(const std::string& path)
{
    return std::make_shared<GeneratedBackend>(path);
}

} // namespace AudIO
} // namespace Korrin
