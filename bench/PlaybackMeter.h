// What the player core shows while a benchmark plays: every picture's time with the sound clock of that moment, heard
// through an observer registered on each player core the playback controller makes, and the dropped pictures
// counted from them.
#pragma once

#include "logic/Core/PlaybackExecutors.h"
#include "logic/Playback/Controller.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <vector>

namespace PlaybackMeter {

using Clock = std::chrono::steady_clock;

// Hears every picture the player core shows, with the sound clock of that moment.
class Meter : public Korrin::Player::IPlayerEventObserver
{
public:
    struct Shown
    {
        Clock::time_point at;
        long long position;
        long long soundClock;
    };

    long AddRef() const override { return 1; }
    long GetRefCount() const override { return 1; }
    long Release() const override { return 1; }
    void HandlePosChange(long long us) override
    {
        const long long sound = audio ? audio->GetCurrentPosition() : 0;
        const std::lock_guard<std::mutex> lock(mutex);
        shown.push_back({ Clock::now(), us, sound });
    }
    void HandleStatusChange(Korrin::Player::IPlayerControl::Statuses status) override
    {
        if (status == Korrin::Player::IPlayerControl::EndReached)
            ended = true;
    }
    std::vector<Shown> since(Clock::time_point from)
    {
        const std::lock_guard<std::mutex> lock(mutex);
        std::vector<Shown> result;
        for (const Shown& s : shown) {
            if (s.at >= from)
                result.push_back(s);
        }
        return result;
    }

    Korrin::Player::IAudioRenderer* audio = nullptr; // the playback engine's sound, which reads the device's clock
    std::mutex mutex;
    std::vector<Shown> shown;
    std::atomic<bool> ended { false };
};

// The real player creator, with the meter registered on each core it makes.
class MeteredCreators : public Task::Object::Executor::Factory<Playback::Controller::Creator>
{
public:
    class Creator : public Core::PlaybackCreator
    {
    public:
        explicit Creator(Meter& meter)
            : meter(meter)
        { }
        void init(Korrin::Player::IVideoRenderer* video, Korrin::Player::IAudioRenderer* audio) override
        {
            meter.audio = audio;
            Core::PlaybackCreator::init(video, audio);
        }

    protected:
        boost::intrusive_ptr<Korrin::Player::PlayerCoreImpl> makePlayer() override
        {
            boost::intrusive_ptr<Korrin::Player::PlayerCoreImpl> core = new Korrin::Player::PlayerCoreImpl();
            core->GetEventSender()->RegisterObserver(&meter);
            return core;
        }

    private:
        Meter& meter;
    };

    Playback::Controller::Creator* create() override { return new Creator(meter); }

    Meter meter;
};

// The pictures missing between the ones shown in `shown` at `frameUs` each; a picture shown again is no drop.
inline long long droppedFrames(const std::vector<Meter::Shown>& shown, long long frameUs)
{
    long long dropped = 0;
    long long last = -1;
    for (const Meter::Shown& s : shown) {
        const long long index = (s.position + frameUs / 2) / frameUs;
        if (last >= 0 && index <= last)
            continue;
        if (last >= 0 && index > last + 1)
            dropped += index - last - 1;
        last = index;
    }
    return dropped;
}

} // namespace PlaybackMeter
