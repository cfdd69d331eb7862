// Core::PlaybackCreator, Core::PlaybackUpdater and Core::PlaybackDestroyer: the executors that bind the playback
// controller to the player engine. Each runs once as a playback task on the shared pool, so the engine's blocking
// calls stay off the GUI thread. The controller gives positions in milliseconds; the player counts microseconds.
//
// The updater stops the player, hands it the streams (audio always converted to 48000 Hz, format 1, layout 2),
// places it 999 µs past the position (the streams, when asked to seek, 1000 µs past it) and then, by mode: plays,
// stays, steps a frame forward or back, or lets go of the streams. Every mode but play releases the streams and
// keeps the last picture on show. Errors of the engine, the streams or the filter end its run quietly. A stop that
// comes while a play runs (stopPlaying) keeps the player from starting, or halts it where it stands; the streams stay
// with the player for the release that follows.
#pragma once

#include "logic/Playback/Controller.h"

#include <atomic>

namespace Core {

class PlaybackCreator : public Playback::Controller::Creator
{
public:
    void init(Korrin::Player::IVideoRenderer* video, Korrin::Player::IAudioRenderer* audio) override;
    // Catches nothing: a failure ends the run without a player.
    void execute() override;
    Korrin::Player::PlayerCoreImpl* playerCore() override { return player.get(); }

protected:
    // The player core to make; a test puts a recording one in its place.
    virtual boost::intrusive_ptr<Korrin::Player::PlayerCoreImpl> makePlayer();

private:
    boost::intrusive_ptr<Korrin::Player::PlayerCoreImpl> player;
    boost::intrusive_ptr<Korrin::Player::IVideoRenderer> videoRenderer;
    boost::intrusive_ptr<Korrin::Player::IAudioRenderer> audioRenderer;
};

class PlaybackUpdater : public Playback::Controller::Updater
{
public:
    enum Mode { Play = 0, Stop = 1, Previous = 2, Next = 3, Release = 4 };

    void setState(Korrin::Player::IPlayerEventObserver* observer, Korrin::Player::PlayerCoreImpl* player,
        long long positionMs, Playback::Controller::VideoRendererBlocker* blocker) override;
    void setStreams(boost::intrusive_ptr<Korrin::Proc::IStreamVideo> video,
        boost::intrusive_ptr<Korrin::Proc::IStreamAudio> audio, bool seek) override;
    void initPlay() override { mode = Play; }
    void initStop() override { mode = Stop; }
    void initPrev() override { mode = Previous; }
    void initNext() override { mode = Next; }
    void initRelease() override { mode = Release; }
    bool isStreamsReleased() override { return mode != Play; }
    void stopPlaying() override;
    void execute() override;

    int currentMode() const { return mode; }
    long long positionUs() const { return position; }

    // Streams further apart than this are aligned: the audio is sought to the video's position.
    static constexpr long long MaxDriftUs = 100000;

private:
    void updateStreams();
    void setStreams();
    void releaseStreams();

    int mode = Stop;
    Korrin::Player::IPlayerEventObserver* observer = nullptr;
    boost::intrusive_ptr<Korrin::Player::PlayerCoreImpl> player;
    boost::intrusive_ptr<Korrin::Proc::IStreamVideo> video;
    boost::intrusive_ptr<Korrin::Proc::IStreamAudio> audio;
    long long position = 0; // µs
    bool seek = false;
    Playback::Controller::VideoRendererBlocker* blocker = nullptr;
    std::atomic<bool> stopped { false }; // by stopPlaying, from the GUI thread
};

class PlaybackDestroyer : public Playback::Controller::Destroyer
{
public:
    void init(Korrin::Player::PlayerCoreImpl* player) override;
    void execute() override;

private:
    boost::intrusive_ptr<Korrin::Player::PlayerCoreImpl> player;
};

} // namespace Core
