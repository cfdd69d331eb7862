// A device list and samples under a test's control: the test delivers samples and loses devices on its own thread,
// which stands for the backend's.
#pragma once

#include "Korrin/AudIO/AudioBackend.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <mutex>
#include <set>

namespace AudioTestSupport {

// One recursive mutex guards the device list and the map of open captures. The sinks are called
// with it held, so a sink may ask the backend for its inputs on the same thread without a
// deadlock, while calls from other threads wait until the delivery is over.
class FakeAudioBackend : public Korrin::AudIO::IAudioBackend
{
public:
    struct Sinks
    {
        Korrin::AudIO::SampleSink samples;
        Korrin::AudIO::LossSink lost;
        int channels = 0;
    };

    class Capture : public Korrin::AudIO::IAudioCapture
    {
    public:
        Capture(FakeAudioBackend& backend, std::string uid, Korrin::AudIO::CaptureFormat format)
            : m_backend(backend)
            , m_uid(std::move(uid))
            , m_format(format)
        { }
        // Leaves the map under the backend's lock, so it waits for a delivery running on another
        // thread; once it returns, that capture's sinks are called no more. The backend must
        // outlive its captures, which keep a reference to it.
        ~Capture() override
        {
            const std::lock_guard<std::recursive_mutex> lock(m_backend.m_mutex);
            m_backend.m_open.erase(this);
        }
        Korrin::AudIO::CaptureFormat GetFormat() const override { return m_format; }
        std::chrono::microseconds GetLatency() const override { return m_backend.latency; }
        const std::string& uid() const { return m_uid; }

    private:
        FakeAudioBackend& m_backend;
        const std::string m_uid;
        const Korrin::AudIO::CaptureFormat m_format;
    };

    std::vector<Korrin::AudIO::AudioDeviceInfo> ListInputs() override
    {
        const std::lock_guard<std::recursive_mutex> lock(m_mutex);
        return devices;
    }

    std::unique_ptr<Korrin::AudIO::IAudioCapture> Open(const Korrin::AudIO::AudioDeviceInfo& device,
        const Korrin::AudIO::CaptureFormat& wanted, Korrin::AudIO::SampleSink samples,
        Korrin::AudIO::LossSink lost) override
    {
        const std::lock_guard<std::recursive_mutex> lock(m_mutex);
        // Counted before the refusal below, so a failed attempt counts as well.
        ++opened;
        if (failing.count(device.uid))
            return nullptr;
        auto capture = std::make_unique<Capture>(*this, device.uid, wanted);
        // The caller owns the capture; the map holds only its address, as a key that the capture's
        // destructor removes. The wanted format is granted as it is, and its channel count decides
        // how samples are later repeated.
        m_open[capture.get()] = Sinks { std::move(samples), std::move(lost), wanted.channels };
        return capture;
    }

    // Hands every open capture of the device the same frames (given for one channel, repeated on each).
    void deliver(const std::string& uid, const std::vector<int16_t>& mono)
    {
        const std::lock_guard<std::recursive_mutex> lock(m_mutex);
        for (auto& [capture, sinks] : m_open) {
            if (capture->uid() != uid)
                continue;
            // With two channels, mono {1, 2} becomes {1, 1, 2, 2}, and the sink is told of 2
            // frames, not 4 samples. The buffer is gone after the call, so a sink must copy what
            // it keeps.
            std::vector<int16_t> frames;
            for (const int16_t sample : mono)
                frames.insert(frames.end(), static_cast<std::size_t>(sinks.channels), sample);
            sinks.samples(frames.data(), mono.size(), sinks.channels);
        }
    }

    void lose(const std::string& uid)
    {
        // A lost capture stays in the map and its device in the list: openCaptures() counts it
        // until its owner destroys it, and a test that wants the device gone calls setDevices()
        // too.
        const std::lock_guard<std::recursive_mutex> lock(m_mutex);
        for (auto& [capture, sinks] : m_open)
            if (capture->uid() == uid)
                sinks.lost();
    }

    int openCaptures()
    {
        const std::lock_guard<std::recursive_mutex> lock(m_mutex);
        return static_cast<int>(m_open.size());
    }

    void setDevices(std::vector<Korrin::AudIO::AudioDeviceInfo> list)
    {
        const std::lock_guard<std::recursive_mutex> lock(m_mutex);
        devices = std::move(list);
    }

    std::vector<Korrin::AudIO::AudioDeviceInfo> devices;
    // Uids whose opening returns null, though the device may still be listed.
    std::set<std::string> failing;
    std::chrono::microseconds latency { 0 }; // what the captures tell of their latency
    int opened = 0;

private:
    std::recursive_mutex m_mutex;
    std::map<Capture*, Sinks> m_open;
};

} // namespace AudioTestSupport
