// Korrin::AudIO::AudioDeviceManager: the process's audio inputs. It lists them, keeps a gain per device for the
// process's life, monitors the level of the devices asked about while grabbing, and creates the readers of takes.
//
// The device list is polled every 2 s on a thread of the manager; when it changed, every handler hears of it on that
// thread. No call throws: a device that cannot be opened logs one ERROR and shows a level of 0.
#pragma once

#include "Korrin/AudIO/AudioBackend.h"
#include "Korrin/AudIO/AudioDeviceInfo.h"
#include "Korrin/AudIO/AudioReader.h"

#include <boost/shared_ptr.hpp>

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Korrin {
namespace AudIO {

class AudioDeviceManager
{
public:
    static AudioDeviceManager* Instance(); // created on first use
    static void Uninitialize(); // a later Instance() makes a new one
    // The backend of the managers created from now on; null goes back to the environment's choice
    // (SPLICERLY_AUDIO_INPUT=<wav> for the generated input, otherwise Qt Multimedia).
    static void UseBackend(std::shared_ptr<IAudioBackend> backend);

    class EventHandler
    {
    public:
        virtual ~EventHandler();
        virtual void OnAudioDevicesChanged(const std::vector<AudioDeviceInfo>& devices) = 0;
        virtual void OnAudioDeviceConnected(const AudioDeviceInfo&) { }
        virtual void OnAudioDeviceDisconnected(const AudioDeviceInfo&) { }
    };

    void AddHandler(boost::shared_ptr<EventHandler> handler);
    std::vector<AudioDeviceInfo> GetInputs() const;
    AudioDeviceInfo FindDeviceByUid(const std::string& uid) const;
    void SetInputMasterVolume(long long id, float volume); // 0..1
    float GetInputMasterVolume(long long id) const;
    // The largest |sample| / 32768 since the last call, after the gain; 0 for a device not monitored. While grabbing,
    // the first call about a device starts its monitor.
    float GetInputPeakValue(long long id);
    bool IsGrabbing() const;
    void StartGrabbing();
    void StopGrabbing();
    boost::shared_ptr<AudioReader> CreateReader(const AudioDeviceInfo& device, AudioQuality quality);

private:
    explicit AudioDeviceManager(std::shared_ptr<IAudioBackend> backend);
    ~AudioDeviceManager();

    std::shared_ptr<InputLevel> levelOf(long long id);
    std::vector<AudioDeviceInfo> listInputs() const;
    void poll();

    const std::shared_ptr<IAudioBackend> m_backend;
    mutable std::mutex m_mutex; // the fields below
    std::vector<boost::shared_ptr<EventHandler>> m_handlers;
    std::vector<AudioDeviceInfo> m_devices; // as last polled
    std::map<long long, std::shared_ptr<InputLevel>> m_levels;
    std::map<long long, std::unique_ptr<IAudioCapture>> m_monitors;
    bool m_grabbing = false;
    bool m_ending = false;
    std::condition_variable m_wake;
    std::thread m_poller;
};

} // namespace AudIO
} // namespace Korrin
