// The preset catalogue we ship: an audit of its files and names, and a short clip written through every preset for
// three projects, the way the export resolves, adjusts and writes it, then read back.
#include "LogCapture.h"
#include "WritingTestSupport.h"

#include "Korrin/ClientAPI/DataHelper.h"
#include "Korrin/ClientAPI/OpenSource.h"
#include "Korrin/ClientAPI/PresetStorage.h"
#include "Korrin/Conf/Bitrate.h"
#include "Korrin/Conf/IPreset.h"
#include "Korrin/Core/PropertyJson.h"
#include "Korrin/Proc/IFilter.h"

#include "CaseName.h"
#include <gtest/gtest.h>

#include <QFile>
#include <QXmlStreamReader>

#include <fstream>
#include <map>
#include <set>
#include <sstream>

using namespace Korrin;
using Korrin::Conf::IFormatCodec;
using Korrin::Conf::IFormatCodecAudio;
using Korrin::Conf::IFormatCodecVideo;
using Korrin::Conf::IPreset;
using Korrin::Core::Property;

namespace {

// Both directory macros must expand to string literals, since the paths are made by joining
// adjacent literals.
const std::string kPresetFile = SHIPPED_PRESETS_DIR "/Presets-utf8.json";
const std::string kOrderFile = SHIPPED_PRESETS_DIR "/PresetsOrder-utf8.json";
const QString kEnglishNames = QStringLiteral(SHIPPED_LOCALES_DIR "/en/editorPresets.ts");

// Binary mode hands the parser the file's bytes unchanged. A file that can't be opened gives it an
// empty text.
Property ReadJson(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return Core::PropertyJson::Read(text.str());
}

// Loads afresh on each call, so the tests share no storage. The log lines of loading come out
// during this call, so a capture has to be set up before it.
boost::intrusive_ptr<ClientAPI::PresetStorage> ShippedStorage()
{
    const auto storage = ClientAPI::PresetStorage::Create();
    storage->LoadPresets(kPresetFile, ioPath());
    storage->SetPresetOrderer(ClientAPI::PresetOrderer::Create(kOrderFile));
    return storage;
}

// The English texts of the "editorPresets" catalogue by key.
std::map<std::string, std::string> EnglishNames()
{
    // A missing file returns an empty map, which then fails the name checks of the caller.
    std::map<std::string, std::string> names;
    QFile file(kEnglishNames);
    if (!file.open(QIODevice::ReadOnly))
        return names;
    QXmlStreamReader xml(&file);
    // Both carry over between elements: a translation belongs to the source and the context name
    // read last, so the loop relies on the file giving them in that order.
    QString context, source;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("name"))
            context = xml.readElementText();
        else if (xml.name() == QLatin1String("source"))
            source = xml.readElementText();
        else if (xml.name() == QLatin1String("translation") && context == QLatin1String("editorPresets"))
            names[source.toStdString()] = xml.readElementText().toStdString();
    }
    // A parse error also makes atEnd true, so the loop stops on broken XML and the error shows up
    // here. A child element inside a text that is read counts as such an error.
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return names;
}

TEST(ShippedPresets, CatalogueLoadsWholeWithGroupsInOrderAndEnglishNames)
{
    LogCapture warnings(google::GLOG_WARNING);
    LogCapture errors(google::GLOG_ERROR);
    const auto storage = ShippedStorage();
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(warnings.Lines().empty()) << warnings.Lines().front();
    EXPECT_TRUE(errors.Lines().empty());

    const std::vector<std::string> order { "tag_video", "tag_hd", "tag_web", "tag_audio" };
    EXPECT_EQ(storage->GetTags(), order);
    // Read straight from the file and not from the storage, so the ids count what is written
    // there, whether or not the storage kept it.
    const Property entries = ReadJson(kPresetFile)["presets"];
    std::set<std::string> ids;
    for (size_t i = 0; i < entries.Count(); ++i)
        ids.insert(entries[i]["id"].GetString());
    EXPECT_EQ(ids.size(), entries.Count()) << "ids are unique";

    const std::map<std::string, std::string> names = EnglishNames();
    // Counts group memberships: a preset in two groups adds two, and one in no group adds nothing.
    size_t listed = 0;
    for (const std::string& tag : order) {
        // The count comes first because at() throws for a missing key.
        EXPECT_FALSE(names.count(tag) == 0 || names.at(tag).empty()) << tag;
        std::vector<boost::intrusive_ptr<const IPreset>> presets;
        storage->GetPresetsByTag(tag, presets);
        EXPECT_FALSE(presets.empty()) << tag;
        listed += presets.size();
        for (const auto& preset : presets)
            EXPECT_FALSE(names.count(preset->GetId()) == 0 || names.at(preset->GetId()).empty()) << preset->GetId();
    }
    EXPECT_EQ(listed, ids.size()) << "every preset is in one group";
    // The names of all groups and listed presets were found above, so an equal count leaves no
    // room for others: 10 presets in 4 groups would need exactly 14 names.
    EXPECT_EQ(names.size(), ids.size() + order.size()) << "no name of a preset we do not ship";
}

// Looks at the stored type and not at whether the value converts, so a number kept as text fails.
bool IsInt(const Property& node)
{
    return node.GetType() == Property::TypeInt64;
}

// Shared by the video and audio streams. The bit rate is checked for its type alone, so 0 passes.
void ExpectCodecTree(const Property& codec, const std::string& id)
{
    EXPECT_TRUE(codec[IFormatCodec::TAG_CODEC_ID].IsString()) << id;
    EXPECT_TRUE(IsInt(codec[IFormatCodec::TAG_BITRATE])) << id;
    const std::string mode = codec[IFormatCodec::TAG_BITRATE_MODE].GetString();
    EXPECT_TRUE(
        mode == "vbr" || mode == IFormatCodec::TAG_BITRATE_MODE_CBR || mode == IFormatCodec::TAG_BITRATE_MODE_CBR_AUTO)
        << id << " names its bit-rate mode";
}

TEST(ShippedPresets, StreamsHoldEveryKeyTheExportReads)
{
    const auto storage = ShippedStorage();
    for (const std::string& tag : storage->GetTags()) {
        std::vector<boost::intrusive_ptr<const IPreset>> presets;
        storage->GetPresetsByTag(tag, presets);
        for (const auto& preset : presets) {
            const std::string id = preset->GetId();
            EXPECT_FALSE(preset->GetExtension().empty()) << id;
            std::vector<unsigned> video, audio;
            preset->GetStreamsByType(IPreset::STREAM_TYPE_VIDEO, video);
            preset->GetStreamsByType(IPreset::STREAM_TYPE_AUDIO, audio);
            // The two kinds together must cover the whole preset, so a stream of another kind
            // fails here. A preset may lack video, but it needs exactly one audio stream.
            EXPECT_EQ(video.size() + audio.size(), preset->GetStreamCount()) << id;
            EXPECT_EQ(audio.size(), 1u) << id;
            for (const unsigned index : video) {
                const Property& stream = preset->GetStream(index);
                const Property& resize = stream[Proc::IFilterResize::CLASS_ID];
                // Resolve hands this whole node to Property2Settings, so each key is checked here
                // by name.
                for (const char* key : { "kind", "method", "width", "height", "aspect_x", "aspect_y", "quality" })
                    EXPECT_TRUE(IsInt(resize[key])) << id << " resize " << key;
                EXPECT_NO_THROW(stream[Proc::SettingsFilterFrameRate::CLASS_ID][IFormatCodecVideo::TAG_FPS].GetRatio())
                    << id;
                ExpectCodecTree(stream[IPreset::KEY_FILTER_VIDEO_CODEC], id);
            }
            for (const unsigned index : audio) {
                const Property& stream = preset->GetStream(index);
                const Property& resample = stream[Proc::IFilterResample::CLASS_ID][Proc::IResample::CLASS_ID];
                const std::string layout = resample[IFormatCodecAudio::TAG_LAYOUT].GetString();
                // Find answers with the unknown record for a name it doesn't know. The explicit
                // unknown name is therefore let through first, or it could not be told from a
                // misspelt layout.
                EXPECT_TRUE(layout == IFormatCodecAudio::TAG_CH_LAYOUT_UNKNOWN
                    || Conf::LayoutRecord::Find(layout).layout != Conf::CH_LAYOUT_UNKNOWN)
                    << id << " layout " << layout;
                EXPECT_TRUE(IsInt(resample[IFormatCodecAudio::TAG_SAMPLE_RATE])) << id;
                // The sample format is optional: Resolve takes S16 when the key is absent.
                if (resample.ChildExists(IFormatCodecAudio::TAG_SAMPLE_FORMAT)) {
                    EXPECT_NE(
                        Conf::SampleFmtRecord::Find(resample[IFormatCodecAudio::TAG_SAMPLE_FORMAT].GetString()).format,
                        Conf::SAMPLE_FMT_NONE)
                        << id;
                }
                ExpectCodecTree(stream[IPreset::KEY_FILTER_AUDIO_CODEC], id);
            }
        }
    }
    // The project-size MP4 H.264 preset keeps libx264's own quality.
    const auto mp4 = storage->GetPreset("preset_mp4_h264_project");
    ASSERT_TRUE(mp4);
    std::vector<unsigned> video;
    mp4->GetStreamsByType(IPreset::STREAM_TYPE_VIDEO, video);
    ASSERT_EQ(video.size(), 1u);
    const Property& codec = mp4->GetStream(video[0])[IPreset::KEY_FILTER_VIDEO_CODEC];
    EXPECT_EQ(codec[IFormatCodec::TAG_CODEC_ID].GetString(), "h264");
    // EncoderTree passes a vbr tree on untouched, so this 0 is the very value the encoder gets.
    EXPECT_EQ(codec[IFormatCodec::TAG_BITRATE].GetInt64(), 0);
    EXPECT_EQ(codec[IFormatCodec::TAG_BITRATE_MODE].GetString(), "vbr");
}

// The project formats an export resolves a preset against.
struct Project
{
    // Ends the name of each test case made for this project.
    const char* name;
    unsigned width, height;
    // A fraction, so that 30000/1001 stays exact where 29.97 would not.
    long long fpsNum, fpsDen;
    int sampleRate;
    Conf::ChannelLayout layout;
};

// The rows differ in frame size, and between them in frame rate, sample rate and layout, so a
// preset that leaves these to the project is resolved to different values. Each row adds one
// written clip per preset.
const Project kProjects[] = {
    { "hd720_25_44k_stereo", 1280, 720, 25, 1, 44100, Conf::CH_LAYOUT_STEREO },
    { "hd1080_ntsc_48k_mono", 1920, 1080, 30000, 1001, 48000, Conf::CH_LAYOUT_MONO },
    { "vga_25_22k_stereo", 640, 480, 25, 1, 22050, Conf::CH_LAYOUT_STEREO },
};

// What the export makes of a preset for a project: the adjusted codec trees and the streams' trees as the encoders
// get them (the preset's own, with an automatic constant rate resolved).
struct Resolved
{
    // When a flag is false, the trees of that kind stay empty and must not be read. fps is set
    // only with video.
    bool hasVideo = false, hasAudio = false;
    Property videoFormat, audioFormat; // adjusted codec records
    Property videoCodec, audioCodec; // the trees handed to the encoders
    Core::Ratio fps;
};

// The codec's helper runs first and the container's second on the same tree, so the container has
// the last word. The codec id must already be in the tree, since it picks the first helper.
void Adjust(Property& tree, const std::string& key, const IPreset& preset)
{
    CreateDataHelper(key, tree[IFormatCodec::TAG_CODEC_ID].GetString())->Adjust(tree);
    CreateDataHelper(IPreset::KEY_FORMAT, preset.GetFormat()[Conf::IFormatFile::TAG_CONTAINER].GetString())
        ->Adjust(tree);
}

// The encoder's tree: an automatic constant rate becomes a constant rate at the maximum of the range.
Property EncoderTree(const Property& presetCodec, long long maximum)
{
    // Works on a copy, as the preset's own tree is shared and const. With a maximum of 320000, an
    // automatic constant rate comes out as a constant rate of 320000; in other modes the maximum
    // is ignored.
    Property tree = presetCodec;
    if (tree[IFormatCodec::TAG_BITRATE_MODE].GetString() == IFormatCodec::TAG_BITRATE_MODE_CBR_AUTO) {
        tree.SetChildT(IFormatCodec::TAG_BITRATE_MODE, IFormatCodec::TAG_BITRATE_MODE_CBR);
        tree.SetChildT(IFormatCodec::TAG_BITRATE, maximum);
    }
    return tree;
}

// Uses the first video and the first audio stream. For each it builds a codec record from the
// preset and the project, adjusts it, and then derives the encoder's tree.
Resolved Resolve(const IPreset& preset, const Project& project)
{
    Resolved result;
    std::vector<unsigned> video, audio;
    preset.GetStreamsByType(IPreset::STREAM_TYPE_VIDEO, video);
    preset.GetStreamsByType(IPreset::STREAM_TYPE_AUDIO, audio);
    if (!video.empty()) {
        const Property& stream = preset.GetStream(video[0]);
        const Proc::SettingsResizer resize
            = Proc::IFilterResize::Property2Settings(stream[Proc::IFilterResize::CLASS_ID]);
        // The resizer starts from the project's frame, so a preset that keeps the project size and
        // one that fixes its own go the same way.
        const Conf::FrameInfo frame
            = resize.GetOutputFrameSize(Conf::FrameInfo { project.width, project.height, 1, 1 });
        const auto record = IFormatCodecVideo::Create();
        record->InitByFrameAspect(frame.width, frame.height, frame.aspectX, frame.aspectY);
        const Property& codec = stream[IPreset::KEY_FILTER_VIDEO_CODEC];
        record->GetProperty().SetChildT(IFormatCodec::TAG_CODEC_ID, codec[IFormatCodec::TAG_CODEC_ID].GetString());
        result.fps = stream[Proc::SettingsFilterFrameRate::CLASS_ID][IFormatCodecVideo::TAG_FPS].GetRatio();
        // The marker stands for the project's own rate: with hd1080_ntsc_48k_mono it becomes
        // 30000/1001.
        if (result.fps == Proc::SettingsFilterFrameRate::MARK_USE_ORIGINAL_FRAMERATE)
            result.fps = Core::Ratio { project.fpsNum, project.fpsDen };
        record->SetFrameRate(result.fps.num, result.fps.den);
        record->GetProperty().SetChildT(IFormatCodec::TAG_BITRATE, codec[IFormatCodec::TAG_BITRATE].GetInt64());
        result.videoFormat = record->GetProperty();
        Adjust(result.videoFormat, IPreset::KEY_FILTER_VIDEO_CODEC, preset);
        // The default rate is asked of a record and not of a tree, so the adjusted tree goes into
        // a fresh one. That way the rate follows the adjusted format, while the encoder's tree
        // still starts from the preset's codec node.
        const auto adjusted = IFormatCodecVideo::Create();
        adjusted->GetProperty() = result.videoFormat;
        result.videoCodec = EncoderTree(codec, Conf::GetDefaultVideoBitrate(*adjusted));
        result.hasVideo = true;
    }
    if (!audio.empty()) {
        const Property& stream = preset.GetStream(audio[0]);
        const Property& resample = stream[Proc::IFilterResample::CLASS_ID][Proc::IResample::CLASS_ID];
        Conf::SampleInfo info;
        // Starts from placeholders. The preset's values go over them next, and what still means
        // "default" is then taken from the project.
        info.Init(Conf::SAMPLE_FMT_NONE, -1, Conf::CH_LAYOUT_UNKNOWN);
        info.channelLayout = Conf::LayoutRecord::Find(resample[IFormatCodecAudio::TAG_LAYOUT].GetString());
        info.sampleRate = static_cast<int>(resample[IFormatCodecAudio::TAG_SAMPLE_RATE].GetInt64());
        info.sampleFormat = resample.ChildExists(IFormatCodecAudio::TAG_SAMPLE_FORMAT)
            ? Conf::SampleFmtRecord::Find(resample[IFormatCodecAudio::TAG_SAMPLE_FORMAT].GetString())
            : Conf::SampleFmtRecord::Find(Conf::SAMPLE_FMT_S16);
        Conf::SampleInfo fromProject;
        // Given the format already chosen above, so filling in from the project can't change the
        // sample format; only the sample rate and the layout can come from there.
        fromProject.Init(info.sampleFormat.format, project.sampleRate, project.layout);
        info.ReplaceDefaultsForm(fromProject);
        const Property& codec = stream[IPreset::KEY_FILTER_AUDIO_CODEC];
        const auto record = IFormatCodecAudio::Create();
        record->SetChannelLayout(info.channelLayout.layout);
        record->GetProperty().SetChildT(IFormatCodecAudio::TAG_SAMPLE_RATE, static_cast<long long>(info.sampleRate));
        record->SetSampleFormat(info.sampleFormat.format);
        record->GetProperty().SetChildT(IFormatCodec::TAG_CODEC_ID, codec[IFormatCodec::TAG_CODEC_ID].GetString());
        record->GetProperty().SetChildT(IFormatCodec::TAG_BITRATE, codec[IFormatCodec::TAG_BITRATE].GetInt64());
        result.audioFormat = record->GetProperty();
        Adjust(result.audioFormat, IPreset::KEY_FILTER_AUDIO_CODEC, preset);
        // Must follow Adjust: the maximum is asked of the adjusted tree, in which codec and
        // container have had their say on the format.
        result.audioCodec = EncoderTree(codec, Conf::GetMaxBitrate(result.audioFormat));
        result.hasAudio = true;
    }
    return result;
}

// Holds an id and not a loaded preset, because the cases are made while the tests are registered,
// before a test body runs.
struct WritingCase
{
    std::string name;
    std::string presetId;
    Project project;
};

// Every shipped preset for every project, named after both.
std::vector<WritingCase> WritingCases()
{
    std::vector<WritingCase> cases;
    // The ids come from the file and not from the storage, so a preset the storage drops still
    // gets its cases, and they fail for it by name.
    const Property entries = ReadJson(kPresetFile)["presets"];
    for (size_t i = 0; i < entries.Count(); ++i)
        for (const Project& project : kProjects) {
            const std::string id = entries[i]["id"].GetString();
            // Gives names such as preset_mp4_h264_project_hd720_25_44k_stereo.
            cases.push_back(WritingCase { id + "_" + project.name, id, project });
        }
    return cases;
}

class ShippedPresetWriting : public testing::TestWithParam<WritingCase>
{
};

// A few frames and their sound: enough for every encoder and muxer to write and close a file.
constexpr int kFrames = 6;

TEST_P(ShippedPresetWriting, WritesAClipThatReopensWithThePresetsCodecsFrameAndRate)
{
    const WritingCase& test = GetParam();
    const auto preset = ShippedStorage()->GetPreset(test.presetId);
    ASSERT_TRUE(preset) << "this FFmpeg build writes every preset we ship";
    const Resolved resolved = Resolve(*preset, test.project);
    ASSERT_TRUE(resolved.hasVideo || resolved.hasAudio);

    const auto format = Conf::IFormatFile::Create();
    format->GetProperty() = preset->GetFormat();
    const std::string path = MediaFixtures::TempFolder() + "/clip." + preset->GetExtension();
    // The muxer comes before the encoders because they need its answer on global headers in their
    // trees.
    const auto muxer
        = Core::CoreManager::Instance()->GetMuxerFactory()->CreateMuxer(format, Core::DataOutputFF::Create(path));
    std::vector<boost::intrusive_ptr<Proc::IStream>> encoded;
    // Six frames last 0.24 s at 25/1 and 0.2002 s at 30000/1001. Without video the frame rate is
    // not set, and the floor of 1 keeps the divisor above zero; the result is not used then.
    const double seconds = static_cast<double>(kFrames) * resolved.fps.den / std::max<long long>(resolved.fps.num, 1);
    unsigned width = 0, height = 0;
    if (resolved.hasVideo) {
        // The adjusted codec id is the preset's: the export encodes with the preset's own codec tree.
        EXPECT_EQ(resolved.videoFormat[IFormatCodec::TAG_CODEC_ID].GetString(),
            resolved.videoCodec[IFormatCodec::TAG_CODEC_ID].GetString());
        // Taken from the adjusted format, as codec or container may have changed the size the
        // preset asked for.
        width = static_cast<unsigned>(resolved.videoFormat[IFormatCodecVideo::TAG_WIDTH].GetInt64());
        height = static_cast<unsigned>(resolved.videoFormat[IFormatCodecVideo::TAG_HEIGHT].GetInt64());
        std::vector<avTime> times;
        // Each time is worked out from the frame number with the division last, so rounding does
        // not add up from frame to frame. At 25/1, frame 5 starts at a fifth of a second.
        for (int i = 0; i < kFrames; ++i)
            times.push_back(i * WritingTestSupport::kSecond * resolved.fps.den / resolved.fps.num);
        // The value after the times is the same formula for frame number 6, the end of the last
        // frame.
        const boost::intrusive_ptr<WritingTestSupport::NumberedPictures> pictures(
            new WritingTestSupport::NumberedPictures(static_cast<int>(width), static_cast<int>(height), times,
                kFrames * WritingTestSupport::kSecond * resolved.fps.den / resolved.fps.num, resolved.fps.num,
                resolved.fps.den));
        Property tree = resolved.videoCodec;
        tree.SetChildT(IFormatCodec::TAG_GLOBAL_HEADER, muxer->NeedsGlobalHeader());
        encoded.push_back(WritingTestSupport::Codecs().CreateVideoEncoder(pictures, tree));
    }
    long long rate = 0;
    if (resolved.hasAudio) {
        EXPECT_EQ(resolved.audioFormat[IFormatCodec::TAG_CODEC_ID].GetString(),
            resolved.audioCodec[IFormatCodec::TAG_CODEC_ID].GetString());
        rate = resolved.audioFormat[IFormatCodecAudio::TAG_SAMPLE_RATE].GetInt64();
        const int channels
            = Conf::LayoutRecord::Find(resolved.audioFormat[IFormatCodecAudio::TAG_LAYOUT].GetString()).channels;
        ASSERT_GT(rate, 0);
        ASSERT_GT(channels, 0);
        // The sound is as long as the pictures, or a quarter of a second when the preset has no
        // video.
        const boost::intrusive_ptr<WritingTestSupport::Tone> tone(
            new WritingTestSupport::Tone(static_cast<int>(rate), channels, resolved.hasVideo ? seconds : 0.25));
        Property tree = resolved.audioCodec;
        tree.SetChildT(IFormatCodec::TAG_GLOBAL_HEADER, muxer->NeedsGlobalHeader());
        encoded.push_back(WritingTestSupport::Codecs().CreateAudioEncoder(tone, tree));
    }
    // Declared before the processor, which is given its address, so it is destroyed after it. It
    // is attached before Start so that it is there for the first event.
    WritingTestSupport::Receiver receiver;
    const auto processor = Proc::CreateStreamProcessor(encoded, muxer);
    processor->SetEventsReceiver(&receiver);
    processor->Start();
    ASSERT_TRUE(receiver.WaitForEnd());
    // The error code, the event names and the file are looked at only after this wait, once the
    // processor has stopped.
    processor->WaitForStop();
    ASSERT_EQ(receiver.ErrorCode(), 0) << receiver.CodecId();
    ASSERT_EQ(receiver.Names().back(), "stop");

    const auto source = ClientAPI::OpenSource(path);
    const auto videoTrack = DecoderTestSupport::FirstTrack(source, Proc::IStreamRaw::MEDIA_VIDEO);
    const auto audioTrack = DecoderTestSupport::FirstTrack(source, Proc::IStreamRaw::MEDIA_AUDIO);
    // Compared as booleans, so a track the preset doesn't have fails just as a missing one does.
    ASSERT_EQ(static_cast<bool>(videoTrack), resolved.hasVideo);
    ASSERT_EQ(static_cast<bool>(audioTrack), resolved.hasAudio);
    if (videoTrack) {
        const auto written = boost::dynamic_pointer_cast<IFormatCodecVideo>(videoTrack->GetFormatCodec());
        ASSERT_TRUE(written);
        // The file is held against the adjusted format, not the preset's raw values, which may
        // leave size and rate to the project.
        EXPECT_EQ(written->GetProperty()[IFormatCodec::TAG_CODEC_ID].GetString(),
            resolved.videoFormat[IFormatCodec::TAG_CODEC_ID].GetString());
        EXPECT_EQ(written->GetFrameInfo().width, width);
        EXPECT_EQ(written->GetFrameInfo().height, height);
    }
    if (audioTrack) {
        const Property& written = audioTrack->GetFormatCodec()->GetProperty();
        EXPECT_EQ(written[IFormatCodec::TAG_CODEC_ID].GetString(),
            resolved.audioFormat[IFormatCodec::TAG_CODEC_ID].GetString());
        EXPECT_EQ(written[IFormatCodecAudio::TAG_SAMPLE_RATE].GetInt64(), rate);
    }
}

// One test per preset and project, so a failure names the pair.
INSTANTIATE_TEST_SUITE_P(
    EveryPresetAndProject, ShippedPresetWriting, testing::ValuesIn(WritingCases()), TestSupport::CaseName());

} // namespace
