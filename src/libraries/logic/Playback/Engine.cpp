/*
 * Reports and renderer calls take separate paths here, each with its own mutex, and no method
 * holds both at once. A report is stored and the scheduler woken; ping then hands the controller
 * just the engine, and the values themselves are fetched with playerPosition and playerStatus.
 * Renderer calls run to their end under rendererMutex, so installRenderers waits for a call in
 * progress before it swaps the pointers.
 */
#include "logic/Playback/Engine.h"

#include <QMutexLocker>

namespace Playback {

Controller::Engine::Engine(Controller& controller, const Playback::Object* playback)
    : controller(controller)
    , playback(playback)
    , scheduler(this, &Engine::ping, 0)
{ }

Controller::Engine::~Engine() = default;

long Controller::Engine::Release() const
{
    // The count goes into a local because the members are gone after the delete below.
    const long remaining = refCount.Release();
    if (remaining == 0)
        delete this;
    return remaining;
}

void Controller::Engine::ping()
{
    // A wake-up posted before shutDown can still arrive after it, as the player's references may
    // keep the engine alive longer than the controller.
    if (!controllerGone)
        controller.playerChanged(this);
}

void Controller::Engine::shutDown()
{
    controllerGone = true;
    installRenderers(nullptr, nullptr);
}

void Controller::Engine::HandlePosChange(long long positionUs)
{
    {
        QMutexLocker lock(&positionMutex);
        // With endBound 5000000, a report of 5200000 is stored as 5000000 and one of 4900000
        // unchanged.
        position = endBound != 0 && endBound < positionUs ? endBound : positionUs;
    }
    // Woken once the mutex is let go: the GUI thread takes it as soon as it wakes, and would otherwise wait for this
    // thread, which the wake-up often takes the processor from.
    scheduler.post();
}

void Controller::Engine::HandleStatusChange(Korrin::Player::IPlayerControl::Statuses reported)
{
    {
        QMutexLocker lock(&positionMutex);
        status = reported;
    }
    scheduler.post();
}

void Controller::Engine::setEndBound(long long us)
{
    QMutexLocker lock(&positionMutex);
    // Applies from the next report on; the position already stored is not cut to the new bound.
    endBound = us;
}

long long Controller::Engine::playerPosition() const
{
    QMutexLocker lock(&positionMutex);
    return position;
}

int Controller::Engine::playerStatus() const
{
    QMutexLocker lock(&positionMutex);
    return status;
}

void Controller::Engine::blockVideoRenderer()
{
    QMutexLocker lock(&positionMutex);
    videoBlocked = true;
}

void Controller::Engine::unblockVideoRenderer()
{
    QMutexLocker lock(&positionMutex);
    videoBlocked = false;
}

void Controller::Engine::installRenderers(Korrin::Player::IVideoRenderer* video, Korrin::Player::IAudioRenderer* audio)
{
    QMutexLocker lock(&rendererMutex);
    // Must come before the pointer is replaced, since afterwards no call of the engine reaches the
    // old renderer. It also runs when the same renderer is installed again.
    if (audioRenderer)
        audioRenderer->Stop();
    videoRenderer = video;
    audioRenderer = audio;
}

void Controller::Engine::clearRenderers()
{
    QMutexLocker lock(&rendererMutex);
    // The blocked flag is not consulted, so the picture can be cleared during a block too.
    if (videoRenderer)
        videoRenderer->DisplayImage(nullptr);
}

void Controller::Engine::DisplayImage(boost::intrusive_ptr<Korrin::Proc::IDataVideo> frame)
{
    QMutexLocker lock(&rendererMutex);
    if (videoRenderer && !videoBlocked)
        videoRenderer->DisplayImage(std::move(frame));
}

void Controller::Engine::DisplayOverlayImage(
    boost::intrusive_ptr<Korrin::Proc::IDataVideo> frame, Korrin::Player::IVideoRenderer::AlignmentFlag alignment)
{
    QMutexLocker lock(&rendererMutex);
    if (videoRenderer)
        videoRenderer->DisplayOverlayImage(std::move(frame), alignment);
}

void Controller::Engine::PrepareForRender(unsigned int width, unsigned int height)
{
    QMutexLocker lock(&rendererMutex);
    if (videoRenderer)
        videoRenderer->PrepareForRender(width, height);
}

bool Controller::Engine::Initialize(Korrin::Player::IAudioDataProvider* provider)
{
    QMutexLocker lock(&rendererMutex);
    // With no audio device the caller gets false, the same answer as from a renderer that failed
    // to initialize.
    return audioRenderer ? audioRenderer->Initialize(provider) : false;
}

void Controller::Engine::SetStartingPosition(long long us)
{
    QMutexLocker lock(&rendererMutex);
    if (audioRenderer)
        audioRenderer->SetStartingPosition(us);
}

void Controller::Engine::Stop()
{
    QMutexLocker lock(&rendererMutex);
    if (audioRenderer)
        audioRenderer->Stop();
}

bool Controller::Engine::Start()
{
    QMutexLocker lock(&rendererMutex);
    return audioRenderer ? audioRenderer->Start() : false;
}

bool Controller::Engine::IsPlaying()
{
    QMutexLocker lock(&rendererMutex);
    return audioRenderer ? audioRenderer->IsPlaying() : false;
}

long long Controller::Engine::GetCurrentPosition()
{
    QMutexLocker lock(&rendererMutex);
    // Without a renderer the position reads 0, which cannot be told from a real start position.
    return audioRenderer ? audioRenderer->GetCurrentPosition() : 0;
}

} // namespace Playback
