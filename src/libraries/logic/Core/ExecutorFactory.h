// Core::ExecutorFactory: the one place where executors are made. The media controller asks it for file openers and
// track decoders through its creator interfaces, the playback controller for the player's creator, updater and
// destroyer through its three factory interfaces; it owns none of what it makes. main() keeps one on its stack, made
// before the task controller and gone after every controller that uses it. GUI thread.
#pragma once

#include "logic/Core/ExecutorFactoryHelper.h"
#include "logic/Media/Creators.h"
#include "logic/Playback/Controller.h"

namespace Core {

class ExecutorFactory : public Media::ICreatorFileOpener,
                        public Media::ICreatorVideoDecoder,
                        public Media::ICreatorAudioDecoder,
                        public ExecutorFactoryHelper<ExecutorFactory, Playback::Controller::Creator>,
                        public ExecutorFactoryHelper<ExecutorFactory, Playback::Controller::Updater>,
                        public ExecutorFactoryHelper<ExecutorFactory, Playback::Controller::Destroyer>
{
public:
    ExecutorFactory();

    Media::FileOpener* CreateFileOpener(Types::String const& path, int trackIndex) override;
    Media::VideoDecoder* CreateVideoDecoder(boost::intrusive_ptr<Korrin::Proc::IStreamRaw> raw,
        boost::intrusive_ptr<Korrin::Proc::IStreamVideo> decoded, std::set<long long> previewPositions) override;
    Media::AudioDecoder* CreateAudioDecoder(boost::intrusive_ptr<Korrin::Proc::IStreamRaw> raw) override;

    // Reached through the factory interfaces: a creator without player or renderers, an updater in the stop mode at
    // position 0 with nothing set, a destroyer without player.
    Playback::Controller::Creator* createPlaybackCreator();
    Playback::Controller::Updater* createPlaybackUpdater();
    Playback::Controller::Destroyer* createPlaybackDestroyer();
};

} // namespace Core
