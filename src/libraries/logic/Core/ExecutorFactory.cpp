/*
 * Creates the executors that open files, decode tracks and run playback. Media executors are made
 * by direct overrides; playback ones are reached through three helper bases that call back into
 * this object. Each call returns a new object that the caller takes over.
 */
#include "logic/Core/ExecutorFactory.h"

#include "logic/Core/AudioDecoderImpl.h"
#include "logic/Core/FileOpenerImpl.h"
#include "logic/Core/PlaybackExecutors.h"
#include "logic/Core/VideoDecoderImpl.h"

namespace Core {

// Each base stores this object and one member function, so create() on the Updater factory ends in
// createPlaybackUpdater(). The bases only store the pointer here and call nothing on the
// unfinished object.
ExecutorFactory::ExecutorFactory()
    : ExecutorFactoryHelper<ExecutorFactory, Playback::Controller::Creator>(
        this, &ExecutorFactory::createPlaybackCreator)
    , ExecutorFactoryHelper<ExecutorFactory, Playback::Controller::Updater>(
          this, &ExecutorFactory::createPlaybackUpdater)
    , ExecutorFactoryHelper<ExecutorFactory, Playback::Controller::Destroyer>(
          this, &ExecutorFactory::createPlaybackDestroyer)
{ }

Media::FileOpener* ExecutorFactory::CreateFileOpener(Types::String const& path, int trackIndex)
{
    return new FileOpenerImpl(path, trackIndex);
}

Media::VideoDecoder* ExecutorFactory::CreateVideoDecoder(boost::intrusive_ptr<Korrin::Proc::IStreamRaw> raw,
    boost::intrusive_ptr<Korrin::Proc::IStreamVideo> decoded, std::set<long long> previewPositions)
{
    // The arguments arrive by value and are moved on, which avoids copying the position set.
    return new VideoDecoderImpl(std::move(raw), std::move(decoded), std::move(previewPositions));
}

Media::AudioDecoder* ExecutorFactory::CreateAudioDecoder(boost::intrusive_ptr<Korrin::Proc::IStreamRaw> raw)
{
    return new AudioDecoderImpl(std::move(raw));
}

Playback::Controller::Creator* ExecutorFactory::createPlaybackCreator()
{
    return new PlaybackCreator();
}

Playback::Controller::Updater* ExecutorFactory::createPlaybackUpdater()
{
    return new PlaybackUpdater();
}

Playback::Controller::Destroyer* ExecutorFactory::createPlaybackDestroyer()
{
    return new PlaybackDestroyer();
}

} // namespace Core
