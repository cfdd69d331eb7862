// The video transition effect: renders the two topmost placements of a smart map by its kind's renderer, and the
// audio crossfade between two placements.
#pragma once

#include "../EffectBase.h"
#include "../FrameData.h"
#include "TransitionRenderer.h"

#include <memory>
#include <mutex>

namespace Korrin {
namespace Proc {

class TransitionEffectVideo final : public EffectBase<ITransitionEffectVideo>
{
public:
    explicit TransitionEffectVideo(const TransitionKind& kind); // the kind's defaults until a record is given

    // A record of the effect's own kind; another throws std::invalid_argument and keeps the current one.
    void Initialize(const Settings& settings) override;
    void SetSettings(const Settings& settings) override { Initialize(settings); }
    boost::intrusive_ptr<IDataVideo> Render(IDataVideo& from, IDataVideo& to, double normalizedTime) override;

private:
    const TransitionKind& m_kind;
    mutable std::mutex m_mutex;
    std::shared_ptr<const TransitionRenderer> m_renderer;
    // The rendered pictures' memory, used again once a picture is gone: a fresh frame's worth costs more in
    // first-touch page faults than a whole render of most kinds.
    PicturePool m_pictures;
};

// A*(1 - p) + B*p per sample, p following the span's time through the progress function.
class AudioCrossfadeEffect final : public EffectBase<ITransitionEffectAudio>
{
public:
    void Initialize(const Settings& settings) override; // SettingsEffectAudioCrossfade only
    void SetSettings(const Settings& settings) override { Initialize(settings); }
    boost::intrusive_ptr<IDataAudio> Render(
        IDataAudio& from, IDataAudio& to, double startTime, double endTime) override;
};

} // namespace Proc
} // namespace Korrin
