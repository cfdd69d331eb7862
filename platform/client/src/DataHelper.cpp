/*
 * Chooses and applies corrections to a codec's property tree so that an encoder or a container
 * will accept it. CreateDataHelper turns a key and a value into an adjuster, using the fixed
 * tables first and, for codecs they lack, the lists of the FFmpeg encoder. Adjusters edit the tree
 * in place and keep no state between calls. The container adjuster may swap the codec, and then
 * calls CreateDataHelper again to fit the tree to the new one.
 */
#include "Korrin/ClientAPI/DataHelper.h"

#include "Korrin/Conf/Codes.h"
#include "Korrin/Conf/IFormat.h"
#include "Korrin/Conf/IPreset.h"
#include "Korrin/Proc/EncoderLookup.h"
#include "Korrin/RefCountedObject.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <vector>

namespace Korrin {
namespace Conf {

namespace {

using Core::Property;

// What an audio codec takes. An empty list takes anything.
struct AudioRule
{
    std::vector<long long> rates; // the nearest is taken
    std::vector<std::string> sampleFormats; // the first is taken when the tree's is not listed
    int maxChannels = 0; // 0: any
};

// Built on the first call and shared by later ones. The order of sample formats matters, since the
// first is the fallback, while rates may stand in any order.
const std::map<std::string, AudioRule>& AudioTable()
{
    static const std::map<std::string, AudioRule> table = {
        { "aac", { { 8000, 11025, 16000, 22050, 24000, 32000, 44100, 48000, 64000, 88200, 96000 }, { "fltp" }, 0 } },
        { "mp3", { { 32000, 44100, 48000 }, { "s16p" }, 2 } },
        { "opus", { { 48000 }, { "flt" }, 0 } },
        { "vorbis", { {}, { "fltp" }, 0 } },
        { IFormatCodecAudio::CODEC_ID_PCM_S16LE, { {}, { "s16" }, 0 } },
        { "flac", { {}, { "s16" }, 0 } },
    };
    return table;
}

// Video codecs whose encoders take 4:2:0 pictures, which need even sizes.
const char* const kEvenSizeCodecs[] = { "h264", "mpeg4", "vp9" };

// The codecs a container holds; a name ending in '*' stands for every codec id it begins with.
struct ContainerRule
{
    std::vector<std::string> video;
    // Left empty, this turns replacement off for video, so the tree keeps its codec whatever the
    // list above holds. The audio pair works the same way.
    std::string videoReplacement;
    std::vector<std::string> audio;
    std::string audioReplacement;
};

const std::map<std::string, ContainerRule>& ContainerTable()
{
    static const std::map<std::string, ContainerRule> table = {
        { IFormatFile::FORMAT_WAV, { {}, "", { "pcm_*" }, IFormatCodecAudio::CODEC_ID_PCM_S16LE } },
        { "webm", { { "vp8", "vp9" }, "vp9", { "opus", "vorbis" }, "opus" } },
    };
    return table;
}

bool Lists(const std::vector<std::string>& codecs, const std::string& codecId)
{
    return std::any_of(codecs.begin(), codecs.end(), [&codecId](const std::string& codec) {
        // Compares only the part before the star. "pcm_*" matches "pcm_s24le" by its first four
        // characters, but not "pcm", which is too short.
        if (!codec.empty() && codec.back() == '*')
            return codecId.compare(0, codec.size() - 1, codec, 0, codec.size() - 1) == 0;
        return codec == codecId;
    });
}

// The tree's integer value; false when it has none.
bool ReadInt(const Property& tree, const std::string& tag, long long& value)
{
    if (!tree.ChildExists(tag))
        return false;
    try {
        value = tree[tag].GetInt64();
        return true;
    } catch (const Core::PropertyException&) {
        // A value that can't be read as an integer counts as absent, so callers leave it alone
        // instead of failing the whole adjustment.
        return false;
    }
}

// The nearest of the rates; of two as near, the higher.
long long Nearest(const std::vector<long long>& rates, long long asked)
{
    // The list must not be empty; Adjust checks that before calling. With 32000, 44100 and 48000,
    // a request for 22050 gives 32000, and 46050, which is 1950 from both neighbours, gives 48000.
    long long best = rates.front();
    for (const long long rate : rates) {
        const long long distance = std::llabs(rate - asked);
        const long long bestDistance = std::llabs(best - asked);
        if (distance < bestDistance || (distance == bestDistance && rate > best))
            best = rate;
    }
    return best;
}

// The rule of the table, else the encoder's own lists; false when neither knows the codec.
bool FindAudioRule(const std::string& codecId, AudioRule& rule)
{
    const auto found = AudioTable().find(codecId);
    if (found != AudioTable().end()) {
        rule = found->second;
        return true;
    }
    const AVCodec* encoder = Proc::LookUpEncoder(codecId, AVMEDIA_TYPE_AUDIO);
    if (!encoder)
        return false;
    // A null list from FFmpeg adds nothing, and an empty list in the rule means no restriction.
    // The entries are appended, so the caller must pass a fresh rule.
    for (const int* rate = encoder->supported_samplerates; rate && *rate != 0; ++rate)
        rule.rates.push_back(*rate);
    for (const AVSampleFormat* format = encoder->sample_fmts; format && *format != AV_SAMPLE_FMT_NONE; ++format) {
        const SampleFormats code = SampleFormatFromAV(*format);
        // Formats that have no code of ours are left out, because the tree stores formats by our
        // names.
        if (code != SAMPLE_FMT_NONE)
            rule.sampleFormats.push_back(SampleFmtRecord::Find(code).name);
    }
    return true;
}

// Whether the codec's frames need even sizes; false when it is unknown.
bool FindEvenSizeRule(const std::string& codecId, bool& even)
{
    // The named codecs are settled here without asking FFmpeg, so the answer for them doesn't
    // depend on which encoders the build has.
    if (std::find(std::begin(kEvenSizeCodecs), std::end(kEvenSizeCodecs), codecId) != std::end(kEvenSizeCodecs)) {
        even = true;
        return true;
    }
    const AVCodec* encoder = Proc::LookUpEncoder(codecId, AVMEDIA_TYPE_VIDEO);
    if (!encoder)
        return false;
    // Our video encoders write yuv420p whenever the encoder takes it (and when it lists nothing).
    even = !encoder->pix_fmts;
    // One yuv420p entry anywhere in the list is enough to require even sizes.
    for (const AVPixelFormat* format = encoder->pix_fmts; format && *format != AV_PIX_FMT_NONE; ++format)
        even = even || *format == AV_PIX_FMT_YUV420P;
    return true;
}

class NoAdjustment final : public RefCountedObject<IDataHelper>
{
public:
    void Adjust(Property&) const override { }
};

class AudioCodecAdjustment final : public RefCountedObject<IDataHelper>
{
public:
    explicit AudioCodecAdjustment(AudioRule rule)
        : m_rule(std::move(rule))
    { }

    void Adjust(Property& tree) const override
    {
        const Property& read = tree; // lookups that create no child
        long long rate = 0;
        // A missing, unreadable or non-positive rate is left as it is; no default is filled in.
        if (!m_rule.rates.empty() && ReadInt(tree, IFormatCodecAudio::TAG_SAMPLE_RATE, rate) && rate > 0)
            tree.SetChildT(IFormatCodecAudio::TAG_SAMPLE_RATE, Nearest(m_rule.rates, rate));
        const std::string format = read[IFormatCodecAudio::TAG_SAMPLE_FORMAT].GetString();
        if (!m_rule.sampleFormats.empty()
            && std::find(m_rule.sampleFormats.begin(), m_rule.sampleFormats.end(), format)
                == m_rule.sampleFormats.end())
            tree.SetChildT(IFormatCodecAudio::TAG_SAMPLE_FORMAT, m_rule.sampleFormats.front());
        const LayoutRecord layout = LayoutRecord::Find(read[IFormatCodecAudio::TAG_LAYOUT].GetString());
        // Only layouts above the limit change. With a limit of 2, a six-channel layout becomes the
        // two-channel one, while mono stays mono.
        if (m_rule.maxChannels > 0 && layout.channels > m_rule.maxChannels)
            tree.SetChildT(IFormatCodecAudio::TAG_LAYOUT, LayoutRecord::FindByChannels(m_rule.maxChannels).name);
    }

private:
    const AudioRule m_rule;
};

class EvenSizeAdjustment final : public RefCountedObject<IDataHelper>
{
public:
    void Adjust(Property& tree) const override
    {
        for (const std::string* tag : { &IFormatCodecVideo::TAG_WIDTH, &IFormatCodecVideo::TAG_HEIGHT }) {
            long long size = 0;
            // Clearing the lowest bit turns 1081 into 1080 and keeps 1080. Sizes below 2 are
            // skipped, since 1 would become 0.
            if (ReadInt(tree, *tag, size) && size >= 2)
                tree.SetChildT(*tag, size & ~1LL);
        }
    }
};

enum class Kind { Unknown, Video, Audio };

// Whether the tree describes video or audio: by its codec, else by its tags.
Kind KindOf(const Property& tree)
{
    // The codec id outranks the tags, so a tree with a known audio codec is audio even if it also
    // carries a width. The tags decide only when FFmpeg has no video or audio codec of that name.
    const AVCodecDescriptor* descriptor
        = avcodec_descriptor_get_by_name(tree[IFormatCodec::TAG_CODEC_ID].GetString().c_str());
    if (descriptor && descriptor->type == AVMEDIA_TYPE_VIDEO)
        return Kind::Video;
    if (descriptor && descriptor->type == AVMEDIA_TYPE_AUDIO)
        return Kind::Audio;
    if (tree.ChildExists(IFormatCodecVideo::TAG_WIDTH))
        return Kind::Video;
    if (tree.ChildExists(IFormatCodecAudio::TAG_SAMPLE_RATE) || tree.ChildExists(IFormatCodecAudio::TAG_LAYOUT))
        return Kind::Audio;
    return Kind::Unknown;
}

class ContainerAdjustment final : public RefCountedObject<IDataHelper>
{
public:
    explicit ContainerAdjustment(ContainerRule rule)
        : m_rule(std::move(rule))
    { }

    void Adjust(Property& tree) const override
    {
        // Read through a const reference, so that looking up a missing codec id adds no child to
        // the tree.
        const std::string codecId = static_cast<const Property&>(tree)[IFormatCodec::TAG_CODEC_ID].GetString();
        switch (KindOf(tree)) {
        case Kind::Video:
            // For "webm", "h264" is not listed and becomes "vp9", while "vp8" stays. For "wav" the
            // video replacement is empty, so video passes unchanged.
            if (!m_rule.videoReplacement.empty() && !Lists(m_rule.video, codecId))
                Replace(tree, IPreset::KEY_FILTER_VIDEO_CODEC, m_rule.videoReplacement);
            break;
        case Kind::Audio:
            if (!m_rule.audioReplacement.empty() && !Lists(m_rule.audio, codecId))
                Replace(tree, IPreset::KEY_FILTER_AUDIO_CODEC, m_rule.audioReplacement);
            break;
        case Kind::Unknown:
            break;
        }
    }

private:
    static void Replace(Property& tree, const std::string& key, const std::string& codecId)
    {
        // The new id is written first, then the tree is fitted to it: "aac" at 44100 in "webm"
        // becomes "opus", and the second step moves the rate to 48000 and the format to "flt". The
        // key passed on is always a codec key, so this can't recurse into another container
        // adjuster.
        tree.SetChildT(IFormatCodec::TAG_CODEC_ID, codecId);
        CreateDataHelper(key, codecId)->Adjust(tree);
    }

    const ContainerRule m_rule;
};

} // namespace

} // namespace Conf
} // namespace Korrin

boost::intrusive_ptr<Korrin::Conf::IDataHelper> CreateDataHelper(const std::string& key, const std::string& value)
{
    using namespace Korrin::Conf;
    if (key == IPreset::KEY_FILTER_AUDIO_CODEC) {
        AudioRule rule;
        if (FindAudioRule(value, rule))
            return new AudioCodecAdjustment(std::move(rule));
    } else if (key == IPreset::KEY_FILTER_VIDEO_CODEC) {
        bool even = false;
        // A codec that is known but has no need of even sizes falls through to the adjuster that
        // does nothing, just like an unknown one.
        if (FindEvenSizeRule(value, even) && even)
            return new EvenSizeAdjustment;
    } else if (key == IPreset::KEY_FORMAT) {
        const auto found = ContainerTable().find(value);
        if (found != ContainerTable().end())
            return new ContainerAdjustment(found->second);
    }
    return new NoAdjustment;
}
