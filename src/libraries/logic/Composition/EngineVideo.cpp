#include "logic/Composition/EngineVideo.h"

#include "Korrin/Core/CoreManager.h"
#include "Korrin/Proc/ImplNames.h"
#include "Korrin/Proc/SettingsComposition.h"

namespace Composition {

namespace {

boost::intrusive_ptr<Korrin::Proc::IFilterFactory> filters()
{
    return Korrin::Core::CoreManager::Instance()->GetFilterFactory();
}

} // namespace

EngineVideo::EngineVideo(const ::Stream::Object<Media::Video, Korrin::Proc::IStreamVideo>* stream)
    : VideoEngineBase(stream)
    , map(filters()->CreateSmartMapVideo(Korrin::Proc::ImplNames::DEFAULT))
{
    boost::intrusive_ptr<Korrin::Proc::IStreamVideo> chain = map;
    // An export reads frames in memory, and its encoder takes a frame that needs no composing as it was decoded;
    // every other consumer hands BGRA frames to a video output. An export reads on and never goes back: the clips it
    // has passed need not stay open for it.
    if (stream->source && stream->source->forExport) {
        map->SetDecodedPassThrough(true);
        map->SetReadForwardOnly(true);
    } else {
        uploader = filters()->CreateVideoFilter(
            chain, Korrin::Proc::SettingsFrameUploader(), Korrin::Proc::ImplNames::DEFAULT);
        chain = uploader;
    }
    overlay = new Korrin::Proc::GraphicsSceneOverlay();
    overlay->SetRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    overlayStream = filters()->CreateOverlayFilter(chain, Korrin::Proc::ImplNames::DEFAULT);
    overlayStream->SetOverlayProvider(overlay.get());
    lockable = Korrin::Proc::IStreamVideoLockable::Create(overlayStream);
}

EngineVideo::~EngineVideo() = default;

boost::intrusive_ptr<Korrin::Proc::ISmartMapVideo> EngineVideo::level2map(int)
{
    return map;
}

boost::intrusive_ptr<Korrin::Proc::IStreamVideo> EngineVideo::impl()
{
    return lockable;
}

void EngineVideo::lock()
{
    lockable->Lock();
    map->Lock();
}

void EngineVideo::unlock()
{
    map->Unlock();
    lockable->Unlock();
}

void EngineVideo::fixup()
{
    // Anything placed, even shorter than a millisecond, is left as it is.
    if (map->GetDuration() / 1000 != 0)
        return;
    const long long length = compositionLength();
    if (length <= 0)
        return;
    const boost::intrusive_ptr<Korrin::Proc::IMappedStreamVideo> handle
        = map->AddStream(createEmptyStream(length * 1000));
    handle->SetPosition(0);
    fillers.append(handle);
}

boost::intrusive_ptr<Korrin::Proc::IEffect> EngineVideo::createTransitionEffect(const std::string& classId)
{
    return Korrin::Core::CoreManager::Instance()->GetEffectFactory()->CreateVideoTransitionEffect(
        classId, Korrin::Proc::ImplNames::DEFAULT);
}

} // namespace Composition
