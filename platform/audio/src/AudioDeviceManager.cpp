/*
 * Holds the process's single audio device manager, which ties the backend to its users. A polling
 * thread compares the backend's inputs with m_devices and tells the handlers of changes. Each
 * device id has one InputLevel, shared by its monitor and its readers, so a gain set here reaches
 * captures already running. Monitors exist only while grabbing and are opened by the first peak
 * request. Handlers are called, and devices opened and closed, outside m_mutex, because these can
 * take long or call back into the manager.
 */
#include "Korrin/AudIO/AudioDeviceManager.h"

#include "InputLevel.h"

#include "Korrin/Core/ThreadName.h"
#include <glog/logging.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>

namespace Korrin {
namespace AudIO {

namespace {

using Lock = std::lock_guard<std::mutex>;

constexpr std::chrono::seconds kPollInterval(2);

std::mutex& instanceMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Read and changed only under instanceMutex.
AudioDeviceManager*& instance()
{
    static AudioDeviceManager* manager = nullptr;
    return manager;
}

std::shared_ptr<IAudioBackend>& chosenBackend()
{
    static std::shared_ptr<IAudioBackend> backend;
    return backend;
}

std::shared_ptr<IAudioBackend> backendFromEnvironment()
{
    const char* generated = std::getenv("SPLICERLY_AUDIO_INPUT");
    // A variable that is set but empty counts as not set.
    if (generated && *generated)
        return MakeGeneratedBackend(generated);
    return MakeQtBackend();
}

// Order counts too. Names are not compared, as a record's display name follows from its uid.
bool sameDevices(const std::vector<AudioDeviceInfo>& a, const std::vector<AudioDeviceInfo>& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
        [](const AudioDeviceInfo& x, const AudioDeviceInfo& y) { return x.uid == y.uid && x.flags == y.flags; });
}

bool listed(const std::vector<AudioDeviceInfo>& devices, const std::string& uid)
{
    return std::any_of(devices.begin(), devices.end(), [&](const AudioDeviceInfo& d) { return d.uid == uid; });
}

} // namespace

AudioDeviceManager::EventHandler::~EventHandler() = default;

// The backend is picked here once; a later UseBackend does not touch a manager that already
// exists.
AudioDeviceManager* AudioDeviceManager::Instance()
{
    const Lock lock(instanceMutex());
    if (!instance()) {
        std::shared_ptr<IAudioBackend> backend = chosenBackend() ? chosenBackend() : backendFromEnvironment();
        instance() = new AudioDeviceManager(std::move(backend));
    }
    return instance();
}

void AudioDeviceManager::Uninitialize()
{
    AudioDeviceManager* manager = nullptr;
    {
        const Lock lock(instanceMutex());
        std::swap(manager, instance());
    }
    // Deleted after the lock is released: the destructor waits for the polling thread, where a
    // handler may be calling Instance(). Pointers got earlier are dead from here on.
    delete manager;
}

void AudioDeviceManager::UseBackend(std::shared_ptr<IAudioBackend> backend)
{
    const Lock lock(instanceMutex());
    chosenBackend() = std::move(backend);
}

AudioDeviceManager::AudioDeviceManager(std::shared_ptr<IAudioBackend> backend)
    : m_backend(std::move(backend))
{
    // Filled before the thread starts, so GetInputs has an answer at once. Devices present now are
    // never announced as connected unless they first go away.
    m_devices = listInputs();
    m_poller = std::thread([this] {
        Core::NameThisThread("audio-devices");
        poll();
    });
}

// Must not run on the polling thread, which it joins; a handler may therefore not call
// Uninitialize.
AudioDeviceManager::~AudioDeviceManager()
{
    {
        const Lock lock(m_mutex);
        // Set under the lock, or the poller could test the flag, miss the notification and sleep
        // out its interval.
        m_ending = true;
    }
    m_wake.notify_all();
    m_poller.join();
    StopGrabbing();
}

std::vector<AudioDeviceInfo> AudioDeviceManager::listInputs() const
{
    std::vector<AudioDeviceInfo> devices = m_backend->ListInputs();
    // A source that two backends of the sound system both see is listed once; loopback sources come last.
    std::vector<AudioDeviceInfo> unique;
    // The first record of a uid wins, and one without a uid is dropped, since an empty uid means
    // not found.
    for (AudioDeviceInfo& device : devices)
        if (!device.uid.empty() && !listed(unique, device.uid))
            unique.push_back(std::move(device));
    // Stable, so both groups keep the backend's order: loopback L, then microphones A and B,
    // becomes A, B, L.
    std::stable_partition(unique.begin(), unique.end(),
        [](const AudioDeviceInfo& device) { return !(device.flags & AudioDeviceInfo::Loopback); });
    return unique;
}

void AudioDeviceManager::poll()
{
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            // Doubles as the 2 s pause and the way out: it returns true only when the manager is
            // ending.
            if (m_wake.wait_for(lock, kPollInterval, [this] { return m_ending; }))
                return;
        }
        std::vector<AudioDeviceInfo> devices = listInputs();
        std::vector<AudioDeviceInfo> before;
        std::vector<boost::shared_ptr<EventHandler>> handlers;
        {
            const Lock lock(m_mutex);
            if (sameDevices(devices, m_devices))
                continue;
            before = m_devices;
            m_devices = devices;
            // The copies keep the handlers alive and let them call the manager, for instance
            // GetInputs, without a deadlock.
            handlers = m_handlers;
        }
        for (const boost::shared_ptr<EventHandler>& handler : handlers) {
            // Each handler gets the whole list first, then the single differences. Going from A, B
            // to B, C gives the list, C connected, A disconnected; a change of flags alone gives
            // only the list.
            handler->OnAudioDevicesChanged(devices);
            for (const AudioDeviceInfo& device : devices)
                if (!listed(before, device.uid))
                    handler->OnAudioDeviceConnected(device);
            for (const AudioDeviceInfo& device : before)
                if (!listed(devices, device.uid))
                    handler->OnAudioDeviceDisconnected(device);
        }
    }
}

void AudioDeviceManager::AddHandler(boost::shared_ptr<EventHandler> handler)
{
    if (!handler)
        return;
    const Lock lock(m_mutex);
    m_handlers.push_back(std::move(handler));
}

std::vector<AudioDeviceInfo> AudioDeviceManager::GetInputs() const
{
    const Lock lock(m_mutex);
    return m_devices;
}

// Searches the last polled list, so a device just plugged in may be missing for about 2 s. A
// record with an empty uid means not found.
AudioDeviceInfo AudioDeviceManager::FindDeviceByUid(const std::string& uid) const
{
    const Lock lock(m_mutex);
    for (const AudioDeviceInfo& device : m_devices)
        if (device.uid == uid && !uid.empty())
            return device;
    return AudioDeviceInfo();
}

// Call with m_mutex held. The entry is made on first use and stays, so the gain survives
// unplugging: the same uid gives the same id.
std::shared_ptr<InputLevel> AudioDeviceManager::levelOf(long long id)
{
    std::shared_ptr<InputLevel>& level = m_levels[id];
    if (!level)
        level = std::make_shared<InputLevel>();
    return level;
}

void AudioDeviceManager::SetInputMasterVolume(long long id, float volume)
{
    const Lock lock(m_mutex);
    // Stored as given; the caller keeps it within 0..1.
    levelOf(id)->gain = volume;
}

float AudioDeviceManager::GetInputMasterVolume(long long id) const
{
    const Lock lock(m_mutex);
    const auto found = m_levels.find(id);
    // Looks up without creating an entry; a device nobody has touched has full gain.
    return found == m_levels.end() ? 1.0f : found->second->gain.load();
}

float AudioDeviceManager::GetInputPeakValue(long long id)
{
    std::shared_ptr<InputLevel> level;
    AudioDeviceInfo device;
    {
        const Lock lock(m_mutex);
        level = levelOf(id);
        // Also taken when another call is still opening this monitor, as the reserved slot already
        // counts.
        if (!m_grabbing || m_monitors.count(id))
            return level->TakePeak();
        for (const AudioDeviceInfo& listedDevice : m_devices)
            if (listedDevice.id == id)
                device = listedDevice;
        if (device.uid.empty())
            return level->TakePeak();
        // Puts a null entry in the map, so that calls arriving during the opening do not open the
        // device again.
        m_monitors[id]; // opened once, below; a failure is not retried
    }
    // Opened outside the lock: opening waits for the backend's thread, whose deliveries touch only the level.
    std::unique_ptr<IAudioCapture> monitor = m_backend->Open(
        device, FormatOfQuality(Q5),
        [level](const int16_t* samples, std::size_t frames, int channels) {
            // The monitor keeps no sound: a copy with the gain applied only feeds the level.
            std::vector<int16_t> scaled(samples, samples + frames * static_cast<std::size_t>(channels));
            level->Apply(scaled.data(), scaled.size());
        },
        [] {});
    std::unique_ptr<IAudioCapture> unused; // grabbing stopped meanwhile: closed outside the lock
    {
        const Lock lock(m_mutex);
        const auto slot = m_monitors.find(id);
        // A missing slot means StopGrabbing emptied the map during the opening.
        if (m_grabbing && slot != m_monitors.end())
            slot->second = std::move(monitor);
        else
            unused = std::move(monitor);
    }
    return level->TakePeak();
}

bool AudioDeviceManager::IsGrabbing() const
{
    const Lock lock(m_mutex);
    return m_grabbing;
}

void AudioDeviceManager::StartGrabbing()
{
    const Lock lock(m_mutex);
    m_grabbing = true;
}

void AudioDeviceManager::StopGrabbing()
{
    std::map<long long, std::unique_ptr<IAudioCapture>> monitors;
    {
        const Lock lock(m_mutex);
        m_grabbing = false;
        // Emptying the map also removes the slots of failed openings, so those devices are tried
        // again after the next StartGrabbing.
        monitors.swap(m_monitors);
    }
    monitors.clear(); // closed outside the lock
}

boost::shared_ptr<AudioReader> AudioDeviceManager::CreateReader(const AudioDeviceInfo& device, AudioQuality quality)
{
    std::shared_ptr<InputLevel> level;
    {
        const Lock lock(m_mutex);
        level = levelOf(device.id);
    }
    // Made outside the lock, since the reader opens its device when created. It works whether or
    // not the manager is grabbing.
    return boost::shared_ptr<AudioReader>(new AudioReader(m_backend, device, quality, level));
}

} // namespace AudIO
} // namespace Korrin
