// Core::ExecutorFactory: the one place where executors are made. The media controller asks it for file openers and
// track decoders through its creator interfaces; it owns none of what it makes. main() keeps one on its stack, made
// before the task controller and gone after every controller that uses it. GUI thread.
#pragma once

#include "logic/Core/ExecutorFactoryHelper.h"
#include "logic/Media/Creators.h"

namespace Core {

class ExecutorFactory : public Media::ICreatorFileOpener,
                        public Media::ICreatorVideoDecoder,
                        public Media::ICreatorAudioDecoder
{
public:
    Media::FileOpener* CreateFileOpener(Types::String const& path, int trackIndex) override;
    Media::VideoDecoder* CreateVideoDecoder(boost::intrusive_ptr<Korrin::Proc::IStreamRaw> raw,
        boost::intrusive_ptr<Korrin::Proc::IStreamVideo> decoded, std::set<long long> previewPositions) override;
    Media::AudioDecoder* CreateAudioDecoder(boost::intrusive_ptr<Korrin::Proc::IStreamRaw> raw) override;
};

} // namespace Core
