// The preset provider over a catalogue written by the test: groups in the order file's order, the last used group
// and preset restored, the row remembered per group, and the answers about a preset's output for a project.
#include "ExportFixture.h"

#include "logic/Export/PresetProvider.h"

#include "Media/Audio.h"
#include "Media/Video.h"

#include "Korrin/Conf/IFormat.h"
#include "Korrin/Conf/IPreset.h"

#include <QComboBox>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace ExportTest {
namespace {

using Provider = Export::PresetProvider;

// Group "tag_b" holds five video presets, group "tag_a" three audio ones and one without streams; the order file
// puts "tag_a" first.
void useTestCatalogue()
{
    const auto aac = audioStream();
    useCatalogue(
        QJsonArray {
            preset("v_fit", { "tag_b" }, "mp4", "mp4", { videoStream(4, 2), aac }),
            preset("v_letter", { "tag_b" }, "mp4", "mp4", { videoStream(4, 3, 640, 360, "30/1"), aac }),
            preset("v_shrink", { "tag_b" }, "mp4", "mp4", { videoStream(4, 5, 640, 360), aac }),
            preset("v_none", { "tag_b" }, "mp4", "mp4", { videoStream(0, 3), aac }),
            preset("v_stretch", { "tag_b" }, "matroska", "mkv",
                { videoStream(4, 1, 320, 240, "original", "h264", "cbr_auto"), audioStream("unknown", -1) }),
            preset("a_open_rate", { "tag_a" }, "wav", "wav", { audioStream("stereo", -1, "", "pcm_s16le", 0, "") }),
            preset("a_open_layout", { "tag_a" }, "wav", "wav", { audioStream("unknown", 44100, "", "pcm_s16le", 0) }),
            preset("a_fixed", { "tag_a" }, "ipod", "m4a", { audioStream("mono", 44100, "fltp", "aac", 128000) }),
            preset("nothing", { "tag_a" }, "mp4", "mp4", {}),
        },
        { "tag_a", "tag_b" });
}

struct Project
{
    Project()
    {
        video.width = 1280;
        video.height = 720;
        video.frameRateN = 50;
        video.frameRateD = 2;
        audio.sampleRate = 32000;
        audio.channelLayout = 1;
        audio.sampleFormat = Korrin::Conf::SAMPLE_FMT_S16;
    }
    Media::Video video;
    Media::Audio audio;
};

class PresetProviderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        clearSettings();
        useTestCatalogue();
    }
    void TearDown() override
    {
        clearSettings();
        useShippedCatalogue();
    }
    std::string currentId(const Provider& provider) const
    {
        const auto current = provider.preset();
        return current ? current->GetId() : std::string();
    }
    // Selects the preset by id in the current group's list.
    void choose(QComboBox& combo, const QString& id) { combo.setCurrentIndex(combo.findData(id)); }

    QComboBox combo;
    Project project;
};

TEST_F(PresetProviderTest, TheFirstRunOffersTheFirstGroupInDisplayOrderAndItsFirstPreset)
{
    Provider provider;
    EXPECT_EQ((std::vector<std::string> { "tag_a", "tag_b" }), provider.tags());
    EXPECT_EQ("tag_a", provider.currentTag());
    EXPECT_FALSE(provider.preset()); // nothing is current before the list is attached
    provider.setComboBox(&combo);
    EXPECT_EQ(4, combo.count());
    EXPECT_EQ(0, combo.currentIndex());
    EXPECT_EQ("a_open_rate", currentId(provider));
    EXPECT_EQ("a_open_rate", combo.itemData(0, Qt::UserRole).toString());
    EXPECT_EQ("a_open_rate", combo.itemText(0)); // no catalogue of texts: the key itself
    EXPECT_EQ("tag_b", provider.localizeTag("tag_b"));
}

TEST_F(PresetProviderTest, TheLastUsedGroupAndPresetAreRestored)
{
    const struct
    {
        std::string group, id;
        std::string tag, current;
        int row;
    } cases[] = {
        { "tag_b", "v_shrink", "tag_b", "v_shrink", 2 },
        { "tag_b", "a_fixed", "tag_b", "v_fit", 0 }, // a preset of another group: row 0
        { "tag_b", "gone", "tag_b", "v_fit", 0 },
        { "tag_gone", "v_shrink", "tag_a", "a_open_rate", 0 }, // a group no longer listed: the first group
        { "", "a_fixed", "tag_a", "a_fixed", 2 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.group + " " + c.id);
        Settings::setLastUsedPresetGroup(c.group);
        Settings::setLastUsedPresetId(c.id);
        QComboBox list;
        Provider provider;
        provider.setComboBox(&list);
        EXPECT_EQ(c.tag, provider.currentTag());
        EXPECT_EQ(c.row, list.currentIndex());
        EXPECT_EQ(c.current, currentId(provider));
    }
}

TEST_F(PresetProviderTest, EachGroupKeepsItsLastRowAndSwitchingRefillsTheList)
{
    Provider provider;
    provider.setComboBox(&combo);
    QSignalSpy changes(&provider, &Provider::presetChanged);
    provider.selectTag("tag_b");
    EXPECT_EQ(5, combo.count());
    EXPECT_EQ("v_fit", currentId(provider));
    EXPECT_EQ(1, changes.count());
    combo.setCurrentIndex(3);
    EXPECT_EQ("v_none", currentId(provider));
    EXPECT_EQ(2, changes.count());
    provider.selectTag("tag_a");
    EXPECT_EQ("a_open_rate", currentId(provider));
    provider.selectTag("tag_b");
    EXPECT_EQ(3, combo.currentIndex());
    EXPECT_EQ("v_none", currentId(provider));

    // A cleared list reports row -1: nothing changes and nothing is announced.
    const int before = changes.count();
    provider.presetSelected(-1);
    EXPECT_EQ(before, changes.count());
    EXPECT_EQ("v_none", currentId(provider));
    // A group the storage does not hold leaves the list empty and no preset current.
    provider.selectTag("tag_unknown");
    EXPECT_EQ(0, combo.count());
    EXPECT_FALSE(provider.preset());
    EXPECT_EQ(before + 1, changes.count());
}

TEST_F(PresetProviderTest, CommitStoresTheGroupAndThePresetTogetherOnlyWhenOneIsCurrent)
{
    {
        Provider provider;
        provider.setComboBox(&combo);
        provider.selectTag("tag_b");
        choose(combo, "v_letter");
        provider.commit();
        EXPECT_EQ("tag_b", Settings::lastUsedPresetGroup());
        EXPECT_EQ("v_letter", Settings::lastUsedPresetId());
    }
    {
        Provider provider;
        provider.setComboBox(&combo);
        EXPECT_EQ("v_letter", currentId(provider));
        provider.selectTag("tag_unknown");
        provider.commit();
        EXPECT_EQ("tag_b", Settings::lastUsedPresetGroup());
        EXPECT_EQ("v_letter", Settings::lastUsedPresetId());
    }
}

TEST_F(PresetProviderTest, AnEmptyCatalogueOffersNothingAndStoresNothing)
{
    useNoCatalogue();
    Provider provider;
    provider.setComboBox(&combo);
    EXPECT_TRUE(provider.tags().empty());
    EXPECT_EQ("", provider.currentTag());
    EXPECT_EQ(0, combo.count());
    EXPECT_FALSE(provider.preset());
    EXPECT_FALSE(provider.presetHasSAISettings());
    EXPECT_FALSE(provider.videoExists(&project.video));
    EXPECT_EQ(0, provider.bitrate(&project.audio).max);
    provider.commit();
    EXPECT_EQ("", Settings::lastUsedPresetGroup());
    EXPECT_EQ("", Settings::lastUsedPresetId());
}

TEST_F(PresetProviderTest, StreamsExistOnlyForAFormatAndAPresetThatWritesThem)
{
    Provider provider;
    provider.setComboBox(&combo);
    choose(combo, "a_fixed");
    EXPECT_FALSE(provider.videoExists(&project.video));
    EXPECT_TRUE(provider.audioExists(&project.audio));
    EXPECT_FALSE(provider.audioExists(nullptr));
    EXPECT_EQ(0, provider.bitrate(&project.video).min);
    EXPECT_EQ(0, provider.bitrate(&project.video).max);
    EXPECT_EQ(128000, provider.bitrate(&project.audio).min);
    EXPECT_EQ(128000, provider.bitrate(&project.audio).max);

    provider.selectTag("tag_b");
    EXPECT_TRUE(provider.videoExists(&project.video));
    EXPECT_FALSE(provider.videoExists(nullptr));
    const auto video = provider.bitrate(&project.video);
    EXPECT_GT(video.max, 0);
    EXPECT_EQ(video.min, video.max);
    // Without a bit rate of its own the codec's rule gives one: 1280 x 720 x 25 fps x 0.10 for H.264.
    EXPECT_EQ(2304000, video.max);

    provider.selectTag("tag_a");
    choose(combo, "nothing");
    EXPECT_EQ("nothing", currentId(provider));
    EXPECT_FALSE(provider.videoExists(&project.video));
    EXPECT_FALSE(provider.audioExists(&project.audio));
}

TEST_F(PresetProviderTest, TheOutputFormatsAreResolvedAgainstTheProject)
{
    using Korrin::Conf::IFormatCodecAudio;
    using Korrin::Conf::IFormatCodecVideo;
    Provider provider;
    provider.setComboBox(&combo);
    provider.selectTag("tag_b");

    // The project's rate, as the project gives it, where the preset keeps the original rate.
    auto codec = provider.formatCodec(&project.video);
    EXPECT_EQ("50/2", codec[IFormatCodecVideo::TAG_FPS].GetString());
    EXPECT_EQ("h264", codec[IFormatCodecVideo::TAG_CODEC_ID].GetString());

    choose(combo, "v_letter");
    const auto frame = provider.frameInfo(&project.video);
    EXPECT_EQ(640u, frame.width);
    EXPECT_EQ(360u, frame.height);
    codec = provider.formatCodec(&project.video);
    EXPECT_EQ("30/1", codec[IFormatCodecVideo::TAG_FPS].GetString());
    EXPECT_EQ(640, codec[IFormatCodecVideo::TAG_WIDTH].GetInt64());

    // An open rate and layout take the project's, and so does a missing sample format.
    choose(combo, "v_stretch");
    auto pre = provider.sampleInfoPre(&project.audio);
    EXPECT_EQ(32000, pre.sampleRate);
    EXPECT_EQ(Korrin::Conf::CH_LAYOUT_MONO, pre.channelLayout.layout);
    EXPECT_EQ(Korrin::Conf::SAMPLE_FMT_FLTP, pre.sampleFormat.format);

    provider.selectTag("tag_a");
    pre = provider.sampleInfoPre(&project.audio);
    EXPECT_EQ(32000, pre.sampleRate);
    EXPECT_EQ(Korrin::Conf::CH_LAYOUT_STEREO, pre.channelLayout.layout);
    EXPECT_EQ(Korrin::Conf::SAMPLE_FMT_S16, pre.sampleFormat.format);

    // The finished record of a codec that needs its own format: AAC takes planar floats at the given rate.
    choose(combo, "a_fixed");
    const auto sample = provider.sampleInfo(&project.audio);
    EXPECT_EQ(44100, sample.sampleRate);
    EXPECT_EQ(Korrin::Conf::CH_LAYOUT_MONO, sample.channelLayout.layout);
    EXPECT_EQ(Korrin::Conf::SAMPLE_FMT_FLTP, sample.sampleFormat.format);
    EXPECT_EQ("aac", provider.formatCodec(&project.audio)[IFormatCodecAudio::TAG_CODEC_ID].GetString());
}

TEST_F(PresetProviderTest, SettingsTakenFromTheProjectAreRecognised)
{
    const struct
    {
        std::string tag;
        QString id;
        bool sai;
    } cases[] = {
        { "tag_b", "v_fit", true }, // kind 4, fit
        { "tag_b", "v_shrink", true }, // kind 4, fit-shrink
        { "tag_b", "v_none", true }, // no resize
        { "tag_b", "v_letter", false }, // kind 4, letterbox
        { "tag_b", "v_stretch", false }, // kind 4, stretch: its open audio is not judged
        { "tag_a", "a_open_rate", true },
        { "tag_a", "a_open_layout", true },
        { "tag_a", "a_fixed", false },
        { "tag_a", "nothing", false },
    };
    Provider provider;
    provider.setComboBox(&combo);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id.toStdString());
        provider.selectTag(c.tag);
        choose(combo, c.id);
        ASSERT_EQ(c.id.toStdString(), currentId(provider));
        EXPECT_EQ(c.sai, provider.presetHasSAISettings());
    }
}

} // namespace
} // namespace ExportTest
