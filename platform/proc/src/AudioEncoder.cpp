/*
 * Settles what an encoder will accept and feeds it frames of that kind. The constructor learns the
 * input's rate, channels and format, matches them and the asked settings against the encoder's
 * lists, points an AudioFilter at the result and opens the encoder with the same values. After
 * that NextFrame() pulls converted chunks from the filter, either passing them on as they come or
 * regrouping them through a FIFO. The filter, the FIFO and the codec context must agree on format,
 * rate and channel count, so they are set up together from the same three values.
 */
#include "AudioEncoder.h"

#include "AudioChunks.h"
#include "EncoderSetup.h"

#include "Korrin/Conf/Codes.h"
#include "Korrin/Proc/FilterException.h"

#include <climits>
#include <cstdlib>

namespace Korrin {
namespace Proc {

namespace {

// Encoder frames prepared ahead: about a second of sound for AAC's 1024 samples at 48 kHz.
constexpr std::size_t kFramesAhead = 48;

// What the input tells of itself, from its record or else from its first chunk.
struct InputDescription
{
    // Zero, or the NONE format, means not told; one such field is enough for the constructor to
    // read a chunk instead.
    int rate = 0;
    int channels = 0;
    AVSampleFormat format = AV_SAMPLE_FMT_NONE;
};

InputDescription Describe(IStreamAudio& input)
{
    InputDescription description;
    const boost::intrusive_ptr<Conf::IFormatCodecAudio> record = input.GetFormatCodec();
    if (record) {
        const Core::Property& tree = record->GetProperty();
        // A rate that can not be read as a number leaves 0, so it counts as untold rather than
        // failing the encoder.
        try {
            if (tree.ChildExists(Conf::IFormatCodecAudio::TAG_SAMPLE_RATE))
                description.rate = static_cast<int>(tree[Conf::IFormatCodecAudio::TAG_SAMPLE_RATE].GetInt64());
        } catch (const Core::PropertyException&) { }
        description.channels = Conf::LayoutRecord::Find(record->GetChannelLayout()).channels;
        if (record->GetSampleFormat() != Conf::SAMPLE_FMT_NONE)
            description.format = Conf::SampleFormatToAV(record->GetSampleFormat());
    }
    return description;
}

// The rate the encoder takes nearest to the one asked for (the higher of two as near).
int EncoderRate(const AVCodec& encoder, int asked)
{
    // Without a list the encoder names no limits, so the asked rate is tried as it is.
    if (!encoder.supported_samplerates)
        return asked;
    int best = encoder.supported_samplerates[0];
    for (const int* rate = encoder.supported_samplerates; *rate != 0; ++rate) {
        // With 44100 and 48000 offered, 46000 gives 44100 (1900 away against 2000), while 46050 is
        // 1950 from both and gives 48000.
        const long long distance = std::llabs(static_cast<long long>(*rate) - asked);
        const long long bestDistance = std::llabs(static_cast<long long>(best) - asked);
        if (distance < bestDistance || (distance == bestDistance && *rate > best))
            best = *rate;
    }
    return best;
}

// The encoder's layout of that many channels (the usual one when it takes it), else the one nearest in channels.
AVChannelLayout EncoderLayout(const AVCodec& encoder, int channels)
{
    AVChannelLayout usual {};
    av_channel_layout_default(&usual, channels);
    if (!encoder.ch_layouts)
        return usual;
    // The comparison below is strict, so of two layouts equally near the first listed stays. For 3
    // channels and a list of mono, stereo and 5.1, the distances 2, 1 and 3 choose stereo.
    const AVChannelLayout* best = nullptr;
    for (const AVChannelLayout* layout = encoder.ch_layouts; layout->nb_channels != 0; ++layout) {
        if (av_channel_layout_compare(layout, &usual) == 0)
            return usual;
        if (!best || std::abs(layout->nb_channels - channels) < std::abs(best->nb_channels - channels))
            best = layout;
    }
    AVChannelLayout result {};
    if (!best || av_channel_layout_copy(&result, best) < 0)
        return usual;
    return result;
}

// NONE is refused even when the encoder has no list, so that an unset format falls through to the
// next choice.
bool Takes(const AVCodec& encoder, AVSampleFormat format)
{
    if (format == AV_SAMPLE_FMT_NONE)
        return false;
    if (!encoder.sample_fmts)
        return true;
    for (const AVSampleFormat* offered = encoder.sample_fmts; *offered != AV_SAMPLE_FMT_NONE; ++offered)
        if (*offered == format)
            return true;
    return false;
}

} // namespace

AudioEncoder::AudioEncoder(boost::intrusive_ptr<IStreamAudio> input, const Core::Property& tree)
    : EncodedStream(input, kFramesAhead)
{
    const std::string codecId = CodecIdOf(tree);
    const AVCodec& encoder = FindEncoder(codecId, AVMEDIA_TYPE_AUDIO);

    InputDescription in = Describe(*input);
    boost::intrusive_ptr<AudioFilter> converted(new AudioFilter(input));
    if (in.rate <= 0 || in.channels <= 0 || in.format == AV_SAMPLE_FMT_NONE) {
        // A record that does not tell: the first chunk does (the filter hands it on afterwards).
        const boost::intrusive_ptr<IDataAudio> first = converted->Read();
        if (!first)
            KORRIN_THROW_FILTER("The audio to encode has no samples and no description", ERROR_INVALID_FORMAT);
        // Nothing has been asked of the filter yet, so this chunk still has the input's own rate,
        // layout and format.
        const AVFrame& raw = *first->GetRawFrame();
        in = InputDescription { raw.sample_rate, raw.ch_layout.nb_channels, static_cast<AVSampleFormat>(raw.format) };
        // The read above used up the first chunk. Going back to 0 also restarts the filter's
        // clock, so encoding begins with the first sample.
        converted->RequestSeek(0, nullptr);
        converted->DoSeek();
    }

    const long long askedRate = ReadTree([&tree] {
        return tree.ChildExists(Conf::IFormatCodecAudio::TAG_SAMPLE_RATE)
            ? tree[Conf::IFormatCodecAudio::TAG_SAMPLE_RATE].GetInt64()
            : 0LL;
    });
    // Checked before the cast to int below, which would otherwise change the value. Zero or less
    // passes and means the input's rate.
    if (askedRate > INT_MAX)
        KORRIN_THROW_FILTER("Invalid codec settings: sample rate out of range", ERROR_INVALID_FORMAT);
    const int rate = EncoderRate(encoder, askedRate > 0 ? static_cast<int>(askedRate) : in.rate);
    const Conf::LayoutRecord askedLayout
        = Conf::LayoutRecord::Find(tree[Conf::IFormatCodecAudio::TAG_LAYOUT].GetString());
    av_channel_layout_uninit(&m_layout);
    m_layout = EncoderLayout(encoder, askedLayout.channels > 0 ? askedLayout.channels : in.channels);
    const Conf::SampleFmtRecord askedFormat
        = Conf::SampleFmtRecord::Find(tree[Conf::IFormatCodecAudio::TAG_SAMPLE_FORMAT].GetString());
    AVSampleFormat format
        = askedFormat.format != Conf::SAMPLE_FMT_NONE ? Conf::SampleFormatToAV(askedFormat.format) : AV_SAMPLE_FMT_NONE;
    // The asked format comes first, then the input's own, which saves a conversion, then the
    // encoder's first. The list can not be null at that last step: without one, Takes() accepts
    // the input's format, which is known by now.
    if (!Takes(encoder, format))
        format = Takes(encoder, in.format) ? in.format : encoder.sample_fmts[0];

    // The layer's layout of that many channels; the encoder's own name for it goes on the frames.
    Conf::SampleInfo description;
    description.Init(
        Conf::SampleFormatFromAV(format), rate, Conf::LayoutRecord::FindByChannels(m_layout.nb_channels).layout);
    // Makes the filter prepare itself anew at its next read, with this description as its output.
    converted->SetSampleInfo(description);
    m_converted = converted;

    CodecContextPtr context = NewEncoderContext(encoder, tree);
    context->sample_fmt = format;
    context->sample_rate = rate;
    // One tick is one sample, which lets NextFrame() use its running sample count as the pts.
    context->time_base = AVRational { 1, rate };
    if (av_channel_layout_copy(&context->ch_layout, &m_layout) < 0)
        KORRIN_THROW_FILTER("Out of memory", ERROR_OUT_OF_MEMORY);
    OpenEncoder(*context, codecId);
    // Tested only after opening, since the encoder sets frame_size then. Without a FIFO, chunks go
    // on in whatever size the filter gives.
    if (context->frame_size > 0 && !(encoder.capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE)) {
        // The size is only a start: the FIFO grows when a longer chunk is written.
        m_fifo.reset(av_audio_fifo_alloc(format, m_layout.nb_channels, context->frame_size));
        if (!m_fifo)
            KORRIN_THROW_FILTER("Out of memory", ERROR_OUT_OF_MEMORY);
    }

    boost::intrusive_ptr<Conf::IFormatCodecAudio> record = Conf::IFormatCodecAudio::Create();
    // The codec's name, not the encoder's: libmp3lame is recorded as mp3.
    record->GetProperty().SetChildT(Conf::IFormatCodec::TAG_CODEC_ID, std::string(avcodec_get_name(encoder.id)));
    record->GetProperty().SetChildT(Conf::IFormatCodec::TAG_BITRATE, static_cast<long long>(context->bit_rate));
    record->GetProperty().SetChildT(Conf::IFormatCodecAudio::TAG_SAMPLE_RATE, static_cast<long long>(rate));
    record->SetSampleFormat(description.sampleFormat.format);
    record->SetChannelLayout(description.channelLayout.layout);
    // The context is moved away here, so the bit rate had to be read from it before.
    SetEncoder(std::move(context), record);
}

AudioEncoder::~AudioEncoder()
{
    // NextFrame() uses the layout, the FIFO and the filter, so the threads stop before any of
    // these go.
    StopThreads();
    av_channel_layout_uninit(&m_layout);
}

FramePtr AudioEncoder::NextFrame()
{
    const AVCodecContext& codec = Codec();
    FramePtr frame;
    if (!m_fifo) {
        const boost::intrusive_ptr<IDataAudio> chunk = m_converted->Read();
        if (!chunk)
            return nullptr;
        // The clone shares the chunk's samples but has its own fields, so setting the layout and
        // pts below leaves the chunk as it was.
        frame.reset(av_frame_clone(chunk->GetRawFrame()));
        if (!frame)
            KORRIN_THROW_FILTER("Out of memory", ERROR_OUT_OF_MEMORY);
    } else {
        // With frames of 1024, a chunk of 4800 samples serves four calls and leaves 704, so the
        // fifth reads another chunk first. Once the input has ended it is not read again.
        while (!m_inputEnded && av_audio_fifo_size(m_fifo.get()) < codec.frame_size) {
            const boost::intrusive_ptr<IDataAudio> chunk = m_converted->Read();
            m_inputEnded = !chunk;
            if (chunk
                && av_audio_fifo_write(m_fifo.get(), reinterpret_cast<void**>(chunk->GetRawFrame()->extended_data),
                       chunk->GetSampleCount())
                    < chunk->GetSampleCount())
                KORRIN_THROW_FILTER("Out of memory", ERROR_OUT_OF_MEMORY);
        }
        const int available = std::min(av_audio_fifo_size(m_fifo.get()), codec.frame_size);
        if (available == 0)
            return nullptr;
        // A short last frame is padded with silence for encoders that take only whole frames.
        const bool whole = !(codec.codec->capabilities & AV_CODEC_CAP_SMALL_LAST_FRAME);
        // Only the last frame can be short, as the loop above fills up the others. If 704 samples
        // remain of 1024, the frame is either 704 long or has 320 of silence after them.
        const int samples = whole ? codec.frame_size : available;
        frame = AllocateAudio(codec.sample_fmt, codec.sample_rate, m_layout, samples, samples > available);
        if (av_audio_fifo_read(m_fifo.get(), reinterpret_cast<void**>(frame->extended_data), available) < available)
            KORRIN_THROW_FILTER("Audio encoding lost samples", ERROR_INTERNAL);
    }
    // The filter's chunks carry the layer's layout for this channel count, which can differ from
    // the one the encoder was opened with.
    av_channel_layout_uninit(&frame->ch_layout);
    if (av_channel_layout_copy(&frame->ch_layout, &m_layout) < 0)
        KORRIN_THROW_FILTER("Out of memory", ERROR_OUT_OF_MEMORY);
    // Counted from the samples handed out, padding included, and not taken from chunk times, so
    // rounding in those can not open gaps.
    frame->pts = m_samplesOut;
    m_samplesOut += frame->nb_samples;
    return frame;
}

} // namespace Proc
} // namespace Korrin
