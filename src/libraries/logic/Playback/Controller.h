// Playback::Controller: preview playback through the player engine. Here are the interfaces of the executors it
// runs as playback tasks (made by the executor factory) and of the blocker its engine lends them, so that every
// blocking call of the player engine happens on a pool thread.
#pragma once

#include "Task/Object.h"

#include "Korrin/Player/IAudioRenderer.h"
#include "Korrin/Player/IPlayerEventObserver.h"
#include "Korrin/Player/IVideoRenderer.h"
#include "Korrin/Player/PlayerCoreImpl.h"
#include "Korrin/Proc/IStream.h"

#include <boost/intrusive_ptr.hpp>

namespace Playback {

class Controller
{
public:
    // Lets the engine's video renderer show frames again once a player has let go of its streams.
    class VideoRendererBlocker
    {
    public:
        virtual void blockVideoRenderer() = 0;
        virtual void unblockVideoRenderer() = 0;

    protected:
        ~VideoRendererBlocker() = default;
    };

    // Makes a player core and attaches the renderers to it.
    class Creator : public Task::Object::Executor
    {
    public:
        virtual void init(Korrin::Player::IVideoRenderer* video, Korrin::Player::IAudioRenderer* audio) = 0;
        // The player made by the run; null before.
        virtual Korrin::Player::PlayerCoreImpl* playerCore() = 0;
    };

    // Hands a player new streams and puts it into the wanted state; positions in milliseconds.
    class Updater : public Task::Object::Executor
    {
    public:
        virtual void setState(Korrin::Player::IPlayerEventObserver* observer, Korrin::Player::PlayerCoreImpl* player,
            long long positionMs, VideoRendererBlocker* blocker)
            = 0;
        virtual void setStreams(boost::intrusive_ptr<Korrin::Proc::IStreamVideo> video,
            boost::intrusive_ptr<Korrin::Proc::IStreamAudio> audio, bool seek)
            = 0;
        virtual void initPlay() = 0;
        virtual void initStop() = 0;
        virtual void initPrev() = 0;
        virtual void initNext() = 0;
        virtual void initRelease() = 0;
        // After a run: whether the player holds no streams any more.
        virtual bool isStreamsReleased() = 0;
    };

    // Lets go of a player; the last reference destroys it on the pool thread.
    class Destroyer : public Task::Object::Executor
    {
    public:
        virtual void init(Korrin::Player::PlayerCoreImpl* player) = 0;
    };
};

} // namespace Playback
