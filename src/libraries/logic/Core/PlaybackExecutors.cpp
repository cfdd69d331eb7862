/*
 * Carries out the player engine's work for one playback task: making a player with its renderers,
 * taking it through one change of streams and position, or dropping the reference to it. The init
 * and set methods only store arguments and execute works from those members, so they have to be
 * called before the task runs. An update goes from updateStreams through setStreams to either a
 * start or a release by releaseStreams. The atomic stopped flag lets stopPlaying act on an update
 * that is already running.
 */
#include "logic/Core/PlaybackExecutors.h"

#include "Korrin/Core/CoreManager.h"
#include "Korrin/Proc/IFilter.h"
#include "Korrin/Proc/ImplNames.h"

#include <glog/logging.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

namespace Core {

namespace {

const unsigned int BufferedFrames = 10;
const int PlayerSampleRate = 48000;

} // namespace

// Creator

void PlaybackCreator::init(Korrin::Player::IVideoRenderer* video, Korrin::Player::IAudioRenderer* audio)
{
    videoRenderer = video;
    audioRenderer = audio;
}

boost::intrusive_ptr<Korrin::Player::PlayerCoreImpl> PlaybackCreator::makePlayer()
{
    return new Korrin::Player::PlayerCoreImpl();
}

void PlaybackCreator::execute()
{
    player = makePlayer();
    player->SetVideoRenderer(videoRenderer);
    player->SetAudioRenderer(audioRenderer);
}

// Destroyer

void PlaybackDestroyer::init(Korrin::Player::PlayerCoreImpl* core)
{
    // Storing the raw pointer in an intrusive_ptr adds a reference, so the core lives at least
    // until execute resets it.
    player = core;
}

void PlaybackDestroyer::execute()
{
    player.reset(); // the last reference destroys the player here, on the pool thread
}

// Updater

void PlaybackUpdater::setState(Korrin::Player::IPlayerEventObserver* eventObserver,
    Korrin::Player::PlayerCoreImpl* core, long long positionMs,
    Playback::Controller::VideoRendererBlocker* rendererBlocker)
{
    observer = eventObserver;
    player = core;
    // Milliseconds become microseconds here, so 40 is kept as 40000.
    position = positionMs * 1000;
    blocker = rendererBlocker;
}

void PlaybackUpdater::setStreams(boost::intrusive_ptr<Korrin::Proc::IStreamVideo> videoStream,
    boost::intrusive_ptr<Korrin::Proc::IStreamAudio> audioStream, bool seekStreams)
{
    video = std::move(videoStream);
    audio = std::move(audioStream);
    seek = seekStreams;
}

void PlaybackUpdater::stopPlaying()
{
    // Before its StopSync the player would forget the request: the flag keeps the start from coming.
    stopped = true;
    if (player)
        player->RequestStop();
}

void PlaybackUpdater::execute()
{
    try {
        updateStreams();
    } catch (const std::exception& error) {
        // The player stays as the calls before the failure left it.
        VLOG(1) << "PlaybackUpdater: " << error.what();
    }
}

void PlaybackUpdater::updateStreams()
{
    if (!player)
        return;
    // Buffer size, streams and position below are all changed on a stopped player.
    player->StopSync();
    if (observer)
        player->GetEventSender()->RegisterObserver(observer);
    // Only a frame step that has a video gets buffer size 0; Next without a video still gets 10.
    player->SetBufferSize(video && (mode == Previous || mode == Next) ? 0 : BufferedFrames);
    if (mode != Release) {
        if (video || audio)
            setStreams();
        // A position of 40000 becomes 40999, which is still within millisecond 40. A position of
        // -1 ms gives -1 and is raised to 0.
        player->SetPositionSync(std::max(0LL, position + 999));
        if (mode == Play) {
            if (observer)
                observer->HandlePosChange(position);
            // A player that is already starting, playing or buffering is not started a second
            // time.
            const Korrin::Player::IPlayerControl::Statuses status = player->GetStatus();
            if (!stopped && status != Korrin::Player::IPlayerControl::Starting
                && status != Korrin::Player::IPlayerControl::Playing
                && status != Korrin::Player::IPlayerControl::Buffering)
                player->StartSync();
            return; // playing: the streams stay with the player
        }
    }
    if (video && mode == Next)
        player->GoToNextFrameSync();
    if (video && mode == Previous)
        player->GoToPrevFrameSync();
    releaseStreams();
}

void PlaybackUpdater::setStreams()
{
    // A requested seek goes 1 µs beyond the player's own position: 41000 against 40999 for 40 ms.
    if (seek) {
        if (video) {
            video->RequestSeek(position + 1000, nullptr);
            video->DoSeek();
        }
        if (audio) {
            audio->RequestSeek(position + 1000, nullptr);
            audio->DoSeek();
        }
    } else if (video && audio) {
        const long long videoPosition = video->GetPosition();
        // With video at 2000000 and audio at 2150000 the gap is 150000, so the audio moves to
        // 2000000. A gap of exactly 100000 is left alone.
        if (std::llabs(videoPosition - audio->GetPosition()) > MaxDriftUs) {
            audio->RequestSeek(videoPosition, nullptr);
            audio->DoSeek();
        }
    }
    if (!audio) {
        player->SetStreamsSync(video, nullptr);
        return;
    }
    // The player reads its sound through this converter, never from the audio stream directly.
    const boost::intrusive_ptr<Korrin::Proc::IFilterAudio> converter
        = Korrin::Core::CoreManager::Instance()->GetFilterFactory()->CreateAudioFilter(
            audio, Korrin::Proc::ImplNames::DEFAULT);
    Korrin::Conf::SampleInfo output;
    output.Init(Korrin::Conf::SampleFormats(1), PlayerSampleRate, Korrin::Conf::ChannelLayout(2));
    converter->SetSampleInfo(output);
    player->SetStreamsSync(video, converter);
}

void PlaybackUpdater::releaseStreams()
{
    // The picture has to be fetched before the streams are taken away, because it is put back at
    // the end. The observer is unregistered before the stop, so it is no longer registered while
    // the player is being emptied.
    const boost::intrusive_ptr<Korrin::Proc::IDataVideo> picture = player->GetCurrentImage();
    if (observer)
        player->GetEventSender()->UnregisterObserver(observer);
    player->StopSync();
    player->SetStreamsSync(nullptr, nullptr);
    if (blocker)
        blocker->unblockVideoRenderer();
    player->SetImageSync(picture); // the last picture stays on show without streams
}

} // namespace Core
