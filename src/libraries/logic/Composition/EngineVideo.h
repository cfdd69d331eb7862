// Composition::EngineVideo: the composed video of one composition for one consumer. One smart map holds every level;
// the chain map → frame uploader (not for export) → title overlay → lockable stream is built once and kept for the
// engine's life, so the consumer's stream object stays the same across rebuilds. GUI thread only.
#pragma once

#include "logic/Composition/GraphicsSceneOverlay.h"
#include "logic/Composition/StreamEngine.h"

#include "Media/Video.h"

#include "Korrin/Proc/IFilter.h"
#include "Korrin/Proc/ISmartMap.h"

namespace Composition {

using VideoEngineBase = StreamEngine<Media::Video, Korrin::Proc::IStreamVideo, Korrin::Proc::ISmartMapVideo,
    Korrin::Proc::IMappedStreamVideo>;

class EngineVideo : public VideoEngineBase
{
public:
    explicit EngineVideo(const ::Stream::Object<Media::Video, Korrin::Proc::IStreamVideo>* stream);
    ~EngineVideo() override;

    boost::intrusive_ptr<Korrin::Proc::ISmartMapVideo> level2map(int level) override;
    boost::intrusive_ptr<Korrin::Proc::IStreamVideo> impl() override;
    void lock() override;
    void unlock() override;
    void fixup() override;
    boost::intrusive_ptr<Korrin::Proc::IEffect> createTransitionEffect(const std::string& classId) override;

    boost::intrusive_ptr<Korrin::Proc::ISmartMapVideo> map;
    // The titles drawn over every frame; the video stream provider fills its scene.
    boost::intrusive_ptr<Korrin::Proc::GraphicsSceneOverlay> overlay;
    boost::intrusive_ptr<Korrin::Proc::IOverlayFilter> overlayStream;
    boost::intrusive_ptr<Korrin::Proc::IStreamVideoLockable> lockable;
    // The frame uploader between map and overlay; null for an export.
    boost::intrusive_ptr<Korrin::Proc::IStreamVideo> uploader;
};

} // namespace Composition
