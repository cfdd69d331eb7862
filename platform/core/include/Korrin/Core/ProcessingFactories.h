// The factories the core manager hands out, and the registration point through which the processing library gives
// them to it. The factory interfaces are declared here, with the core, so that the core can hand them out while
// knowing nothing of the processing library: korrin_core links alone, and korrin_proc implements these interfaces and
// registers them (Korrin/Proc/Factories.h). Users include Korrin/Proc/ICodecFactory.h, IFilter.h, IEffect.h or
// IMuxer.h.
#pragma once

#include "Korrin/IRefCountable.h"

#include <boost/intrusive_ptr.hpp>
#include <string>

namespace Korrin {
namespace Conf {
class IFormatCodecAudio;
class IFormatFile;
} // namespace Conf

namespace Core {
class IDataOutput;
class Property;
} // namespace Core

namespace Proc {

class IAudioMixer;
class IEffect;
class IEffectChainAudio;
class IEffectChainVideo;
class IFilterAudio;
class IFilterVideo;
class IMuxer;
class IOneInputEffectAudio;
class IOneInputEffectVideo;
class IOverlayFilter;
class ISmartMapAudio;
class ISmartMapVideo;
class IStream;
class IStreamAudio;
class IStreamRaw;
class IStreamVideo;
class ITransitionEffectAudio;
class ITransitionEffectVideo;
class Settings;
class SettingsAudioGenerator;
template <class Stream> class ITimeMap;
using ITimeMapVideo = ITimeMap<IStreamVideo>;
using ITimeMapAudio = ITimeMap<IStreamAudio>;

// Decoders and encoders, from CoreManager::GetCodecFactory(). Stateless and callable from any thread.
class ICodecFactory : public virtual IRefCountable
{
public:
    // A seekable stream of the track's frames (a still image gives a one-frame stream). Throws FilterException
    // (code 27) when the track cannot be decoded, std::invalid_argument for a null or foreign raw stream.
    virtual boost::intrusive_ptr<IStreamVideo> CreateVideoDecoder(
        boost::intrusive_ptr<IStreamRaw> raw, const std::string& impl)
        = 0;
    // Chunks of at most 100 ms in the track's own sample format.
    virtual boost::intrusive_ptr<IStreamAudio> CreateAudioDecoder(
        boost::intrusive_ptr<IStreamRaw> raw, const std::string& impl)
        = 0;

    // Encoders: streams whose ReadStream() gives the encoded packets (IDataPacket) of their input in decode order,
    // then null; their duration is the input's. A stream processor writes them (Korrin/Proc/IStreamProcessor.h).
    // The codec tree names the codec (Conf::IFormatCodec::TAG_CODEC_ID, an FFmpeg codec or encoder name), and may
    // give the bit rate and its mode ("cbr" holds the rate, "vbr" or none keeps it on average, 0 leaves the quality to
    // the encoder) and TAG_GLOBAL_HEADER (the muxer's NeedsGlobalHeader()).
    // Video: the pictures are converted to the encoder's pixel format and to the tree's TAG_WIDTH x TAG_HEIGHT and
    // TAG_ASPECT_X:TAG_ASPECT_Y (a missing or 0 value keeps the input's), and conformed to the tree's TAG_FPS
    // (frames repeated or dropped; without one, the input's rate), so the input may have any frame timing.
    // Audio: the samples are converted to the tree's TAG_SAMPLE_RATE and TAG_LAYOUT (missing: the input's, or the
    // nearest the encoder takes) and to a sample format the encoder takes, in the encoder's frame size.
    // Throws FilterException: no encoder for the codec id: 10 for the MP3 codec, else 13, both with the codec id;
    // the encoder refuses to open: 11 for MP3, else 13, with the codec id; an unreadable tree: 3.
    // std::invalid_argument for a null input.
    virtual boost::intrusive_ptr<IStream> CreateVideoEncoder(
        boost::intrusive_ptr<IStreamVideo> input, const Core::Property& codecTree)
        = 0;
    virtual boost::intrusive_ptr<IStream> CreateAudioEncoder(
        boost::intrusive_ptr<IStreamAudio> input, const Core::Property& codecTree)
        = 0;
    // The same with the record's tree.
    virtual boost::intrusive_ptr<IStream> CreateAudioEncoder(
        boost::intrusive_ptr<IStreamAudio> input, const Conf::IFormatCodecAudio& codec)
        = 0;
};

// Muxers, from CoreManager::GetMuxerFactory(). Stateless and callable from any thread.
class IMuxerFactory : public virtual IRefCountable
{
public:
    // A muxer of the container that the record's Conf::IFormatFile::TAG_CONTAINER names (an FFmpeg muxer short name,
    // "mp4", "matroska", "wav", ...), writing through `output`, which must come from Core::DataOutputFF. An unknown
    // or empty name throws FilterException with code 3; a null record or output, or an output of another kind,
    // std::invalid_argument.
    virtual boost::intrusive_ptr<IMuxer> CreateMuxer(
        boost::intrusive_ptr<Conf::IFormatFile> format, boost::intrusive_ptr<Core::IDataOutput> output)
        = 0;
};

class IFilterFactory : public virtual IRefCountable
{
public:
    // Frames with increasing times, each lasting until the next one (the last until the duration), in a format of
    // the layer's picture memory (palette pictures become BGRA). Keeps the input's format record.
    virtual boost::intrusive_ptr<IFilterVideo> CreateVideoFilter(
        boost::intrusive_ptr<IStreamVideo> input, const std::string& impl)
        = 0;
    // CreateVideoFilter, then SetSettings.
    virtual boost::intrusive_ptr<IFilterVideo> CreateVideoFilter(
        boost::intrusive_ptr<IStreamVideo> input, const Settings& settings, const std::string& impl)
        = 0;
    // The input's chunks unchanged until SetSettings or SetSampleInfo.
    virtual boost::intrusive_ptr<IFilterAudio> CreateAudioFilter(
        boost::intrusive_ptr<IStreamAudio> input, const std::string& impl)
        = 0;
    // CreateAudioFilter, then SetSettings.
    virtual boost::intrusive_ptr<IFilterAudio> CreateAudioFilter(
        boost::intrusive_ptr<IStreamAudio> input, const Settings& settings, const std::string& impl)
        = 0;
    virtual boost::intrusive_ptr<ITimeMapVideo> CreateTimeMapVideo(const std::string& impl) = 0;
    virtual boost::intrusive_ptr<ITimeMapAudio> CreateTimeMapAudio(const std::string& impl) = 0;
    virtual boost::intrusive_ptr<IEffectChainVideo> CreateEffectChainVideo(
        boost::intrusive_ptr<IStreamVideo> input, const std::string& impl)
        = 0;
    virtual boost::intrusive_ptr<IEffectChainAudio> CreateEffectChainAudio(
        boost::intrusive_ptr<IStreamAudio> input, const std::string& impl)
        = 0;
    // Silence of the record's duration and sample description, in chunks of `samplesPerChunk` (a seek starts a chunk
    // at the time sought); null for a sample format, layout, rate or chunk size that is not valid, or a negative
    // duration.
    virtual boost::intrusive_ptr<IStreamAudio> CreateAudioGenerator(
        const SettingsAudioGenerator& settings, const std::string& impl)
        = 0;
    // Empty smart time maps (Korrin/Proc/ISmartMap.h).
    virtual boost::intrusive_ptr<ISmartMapVideo> CreateSmartMapVideo(const std::string& impl) = 0;
    virtual boost::intrusive_ptr<ISmartMapAudio> CreateSmartMapAudio(const std::string& impl) = 0;
    // A mixer without inputs (an empty stream until one is added).
    virtual boost::intrusive_ptr<IAudioMixer> CreateAudioMixer(const std::string& impl) = 0;
    // An overlay filter without a provider over the input; a null input throws std::invalid_argument.
    virtual boost::intrusive_ptr<IOverlayFilter> CreateOverlayFilter(
        boost::intrusive_ptr<IStreamVideo> input, const std::string& impl)
        = 0;
};

class IEffectFactory : public virtual IRefCountable
{
public:
    // Any effect below by its class id, and the frame downloader and uploader (which leave frames as they are) and
    // the colour space converter; null for a class id without an effect.
    virtual boost::intrusive_ptr<IEffect> CreateEffect(const std::string& classId, const std::string& impl) = 0;
    // The resizers and the transpose (SettingsEffectTranspose::CLASS_ID; each quarter turn clockwise, an odd count
    // swapping the size and the pixel aspect); null for other class ids.
    virtual boost::intrusive_ptr<IOneInputEffectVideo> CreateVideoEffect(
        const std::string& classId, const std::string& impl)
        = 0;
    // The mixing effect of an audio smart map (SettingsEffectAudioMixer::CLASS_ID, which leaves chunks as they are
    // when applied alone); null for other class ids.
    virtual boost::intrusive_ptr<IOneInputEffectAudio> CreateAudioEffect(
        const std::string& classId, const std::string& impl)
        = 0;
    // Transitions of a smart map by their record's class id; null for a class id without a renderer.
    virtual boost::intrusive_ptr<ITransitionEffectVideo> CreateVideoTransitionEffect(
        const std::string& classId, const std::string& impl)
        = 0;
    virtual boost::intrusive_ptr<ITransitionEffectAudio> CreateAudioTransitionEffect(
        const std::string& classId, const std::string& impl)
        = 0;
};

} // namespace Proc

namespace Core {

// What the processing library registers with the core manager.
class IProcessingFactories
{
public:
    virtual boost::intrusive_ptr<Proc::ICodecFactory> GetCodecFactory() const = 0;
    virtual boost::intrusive_ptr<Proc::IFilterFactory> GetFilterFactory() const = 0;
    virtual boost::intrusive_ptr<Proc::IEffectFactory> GetEffectFactory() const = 0;
    virtual boost::intrusive_ptr<Proc::IMuxerFactory> GetMuxerFactory() const = 0;

protected:
    ~IProcessingFactories() = default;
};

} // namespace Core
} // namespace Korrin
