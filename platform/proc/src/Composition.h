// The composition's streams: smart time maps, the audio mixer, the overlay filter; and the effects that only the
// composition uses: the mixing marker, the frame transfers and the colour space converter.
#pragma once

#include "EffectBase.h"
#include "PictureResizer.h"

#include "Korrin/Proc/IFilter.h"
#include "Korrin/Proc/ISmartMap.h"

#include <mutex>

namespace Korrin {
namespace Proc {

boost::intrusive_ptr<ISmartMapVideo> NewSmartMapVideo();
boost::intrusive_ptr<ISmartMapAudio> NewSmartMapAudio();
boost::intrusive_ptr<IAudioMixer> NewAudioMixer();
boost::intrusive_ptr<IOverlayFilter> NewOverlayFilter(boost::intrusive_ptr<IStreamVideo> input);

// Placed over a span of an audio smart map, makes every placement heard; applied to a chunk alone, changes nothing.
class MixingEffect final : public EffectBase<IOneInputEffectAudio>
{
public:
    void Initialize(const Settings& settings) override; // SettingsEffectAudioMixer only
    void SetSettings(const Settings& settings) override { Initialize(settings); }
    void Process(boost::intrusive_ptr<IDataAudio>&) override { }
};

// The frame downloader and uploader: our frames are always in memory, so frames stay as they are.
class FrameTransferEffect final : public EffectBase<IOneInputEffectVideo>
{
public:
    void Initialize(const Settings& settings) override; // SettingsFrameDownloader or SettingsFrameUploader
    void SetSettings(const Settings& settings) override { Initialize(settings); }
    void Process(boost::intrusive_ptr<IDataVideo>& frame) override;
};

class ColorSpaceConverter final : public EffectBase<IColorSpaceConverter>
{
public:
    void Initialize(const Settings& settings) override; // takes no record: std::invalid_argument
    void Initialize(const Core::Property& tree) override;
    void SetSettings(const Settings& settings) override { Initialize(settings); }
    // A new picture in the first listed format; std::logic_error before a tree was given.
    void Process(boost::intrusive_ptr<IDataVideo>& frame) override;

private:
    std::mutex m_mutex;
    bool m_configured = false;
    PictureResizer m_converter; // keeps the size
};

} // namespace Proc
} // namespace Korrin
