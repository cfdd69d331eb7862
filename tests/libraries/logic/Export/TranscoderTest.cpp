// The transcoder exporting a generated project composed by the program's own controllers: every shipped preset
// written and read back with ffprobe and the decoder, stops at any moment, refused requests and failures with their
// texts, and the output formats it asks the composition for.
#include "ExportWorld.h"
#include "Pictures.h"
#include "Probe.h"
#include "Sound.h"

#include "Korrin/Proc/IData.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <string>

#include <gtest/gtest.h>

namespace ExportTest {
namespace {

using CompositionTest::runUntil;
using Export::Transcoder;

class TranscoderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        clearSettings();
        useShippedCatalogue();
    }
    void TearDown() override { useShippedCatalogue(); }
};

TEST_F(TranscoderTest, ARequestWithoutItsPartsIsRefusedWithItsText)
{
    Presets presets;
    ASSERT_TRUE(presets.choose("preset_mp4_h264_project"));
    Media::Video video;
    Media::Audio audio;
    Composition::Object complete;
    complete.video = &video;
    complete.audio = &audio;
    Composition::Object withoutVideo = complete;
    withoutVideo.video = nullptr;
    Composition::Object withoutAudio = complete;
    withoutAudio.audio = nullptr;
    Export::PresetProvider noPreset;
    noPreset.selectTag("tag_unknown");

    const struct
    {
        const char* name;
        const Composition::Object* composition;
        Export::PresetProvider* provider;
        QString text;
    } cases[] = {
        { "no composition", nullptr, &presets.provider, "No composition provided" },
        { "no video", &withoutVideo, &presets.provider, "No video provided" },
        { "no audio", &withoutAudio, &presets.provider, "No audio provided" },
        { "no provider", &complete, nullptr, "No export preset provided" },
        { "no current preset", &complete, &noPreset, "No export preset provided" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Transcoder transcoder;
        Journal journal(transcoder);
        QString error;
        Transcoder::Data data;
        data.composition = c.composition;
        data.outputPath = outputPath("refused.mp4");
        data.presetProvider = c.provider;
        EXPECT_FALSE(transcoder.initialize(data, error));
        EXPECT_EQ(c.text, error);
        runUntil([] { return false; }, 50);
        EXPECT_TRUE(journal.events.empty());
        EXPECT_FALSE(QFileInfo::exists(data.outputPath));
    }
}

// Every shipped preset: the streams, codecs and frame size it names, the project's duration, the picture of the
// first clip at 1 s, and the pictures the composition shows, at the project's size.
struct Expected
{
    std::string id;
    QString video; // empty: no video stream
    QString audio;
    int width = 0;
    int height = 0;
};

class EveryPreset : public TranscoderTest, public ::testing::WithParamInterface<Expected>
{
};

TEST_P(EveryPreset, TheProjectIsWrittenAsThePresetSays)
{
    const Expected& expected = GetParam();
    ProjectWorld project;
    ASSERT_TRUE(project.ready);
    Presets presets;
    ASSERT_TRUE(presets.choose(expected.id));
    std::unique_ptr<Snapshots> snapshots;
    if (!expected.video.isEmpty())
        snapshots = std::make_unique<Snapshots>(project);

    const QString path = outputPath(QString::fromStdString(expected.id) + ".out");
    Transcoder transcoder;
    Journal journal(transcoder);
    QString error;
    ASSERT_TRUE(transcoder.initialize(request(project, path, presets.provider), error));
    ASSERT_TRUE(runToEnd(journal));
    EXPECT_EQ((std::vector<std::string> { "started", "stopped" }), journal.milestones())
        << journal.message.toStdString();
    EXPECT_EQ(100, journal.lastPercent);
    EXPECT_FALSE(journal.offThread);
    EXPECT_TRUE(transcoder.outputOpened());

    const Probe found = probe(path);
    ASSERT_TRUE(found.ok);
    EXPECT_GT(QFileInfo(path).size(), 0);
    const double length = project.lengthMs() / 1000.0;
    const ProbedStream* video = found.stream("video");
    const ProbedStream* audio = found.stream("audio");
    ASSERT_EQ(expected.video.isEmpty(), video == nullptr);
    ASSERT_TRUE(audio);
    EXPECT_EQ(expected.audio, audio->codec);
    EXPECT_NEAR(length, audio->duration, 0.05);
    if (video) {
        // The picture and the sound start together as a player plays them, to the millisecond of Matroska's clock.
        EXPECT_NEAR(firstFrameTime(path, "v"), firstFrameTime(path, "a"), 0.001);
        EXPECT_EQ(expected.video, video->codec);
        EXPECT_EQ(expected.width, video->width);
        EXPECT_EQ(expected.height, video->height);
        ASSERT_EQ(25, video->frameRate);
        EXPECT_NEAR(length, video->frames / video->frameRate, 0.04 + 0.001);
        // 1 s into the movie, counted from its first picture: the decoder counts from the file's first timestamp,
        // which in WebM is the sound's priming, skipped where it is played.
        const auto decoded = CompositionTestSupport::DecodedVideo(path.toStdString());
        ASSERT_TRUE(decoded);
        const auto frame
            = CompositionTestSupport::FrameAt(*decoded, std::llround((1.0 + video->start - found.start) * 1000000));
        ASSERT_TRUE(frame);
        EXPECT_EQ(25, MediaFixtures::ReadFrameNumber(*frame));

        // The pictures as another player shows them, scaled to the project's size.
        const std::vector<QImage> written = decodedPictures(path, snapshots->times, snapshots->size());
        for (size_t i = 0; i < written.size(); ++i) {
            ASSERT_FALSE(snapshots->pictures[i].isNull()) << snapshots->times[i];
            EXPECT_GE(psnr(snapshots->pictures[i], written[i]), 30.0) << "at " << snapshots->times[i] << " ms";
        }
        EXPECT_LT(psnr(snapshots->nextToFirst, written.front()), 30.0) << "the next frame is told apart";
    }
}

// One row per shipped preset: a preset added to the shipped files fails TheCatalogueShipsExactlyThePresetsTested until
// it has its row here.
const Expected shippedPresets[] = {
    { "preset_mp4_h264_project", "h264", "aac", 320, 180 },
    { "preset_mkv_h264_project", "h264", "aac", 320, 180 },
    { "preset_mov_h264_project", "h264", "aac", 320, 180 },
    { "preset_avi_mpeg4_project", "mpeg4", "mp3", 320, 180 },
    { "preset_mp4_h264_720p", "h264", "aac", 1280, 720 },
    { "preset_mp4_h264_1080p", "h264", "aac", 1920, 1080 },
    { "preset_webm_vp9_project", "vp9", "opus", 320, 180 },
    { "preset_mp4_h264_480p", "h264", "aac", 854, 480 },
    { "preset_mp3_192", "", "mp3" },
    { "preset_m4a_aac_192", "", "aac" },
    { "preset_wav_pcm16", "", "pcm_s16le" },
    { "preset_flac", "", "flac" },
    { "preset_ogg_vorbis", "", "vorbis" },
};

INSTANTIATE_TEST_SUITE_P(Shipped, EveryPreset, ::testing::ValuesIn(shippedPresets),
    [](const ::testing::TestParamInfo<Expected>& info) { return info.param.id; });

TEST_F(TranscoderTest, TheCatalogueShipsExactlyThePresetsTested)
{
    Presets presets;
    std::set<std::string> shipped;
    for (const std::string& tag : presets.provider.tags()) {
        presets.provider.selectTag(tag);
        for (int row = 0; row < presets.combo.count(); ++row)
            shipped.insert(presets.combo.itemData(row).toString().toStdString());
    }
    std::set<std::string> tested;
    for (const Expected& row : shippedPresets)
        tested.insert(row.id);
    EXPECT_FALSE(shipped.empty());
    EXPECT_EQ(shipped, tested);
}

// Stops at a point of the run: nothing is signalled after stop() returns, and the file is closed.
TEST_F(TranscoderTest, StopEndsTheRunAtOnceAndNothingFollows)
{
    ProjectWorld project;
    ASSERT_TRUE(project.ready);
    for (const int at : { 10, 50 }) {
        SCOPED_TRACE(at);
        Presets presets;
        ASSERT_TRUE(presets.choose("preset_mp4_h264_720p"));
        const QString path = outputPath("stopped.mp4");
        Transcoder transcoder;
        Journal journal(transcoder);
        QString error;
        ASSERT_TRUE(transcoder.initialize(request(project, path, presets.provider), error));
        ASSERT_TRUE(runUntil([&] { return journal.lastPercent >= at || journal.ended(); }, 240000));
        ASSERT_FALSE(journal.ended());
        transcoder.stop();
        const size_t seen = journal.events.size();
        runUntil([] { return false; }, 500);
        EXPECT_EQ(seen, journal.events.size());
        EXPECT_TRUE(transcoder.outputOpened());
        EXPECT_TRUE(QFile::remove(path)); // closed: nothing writes it any more
        runUntil([] { return false; }, 200);
        EXPECT_FALSE(QFileInfo::exists(path));
    }
}

TEST_F(TranscoderTest, StopWhileWaitingForStreamsStartsNothing)
{
    ProjectWorld project;
    ASSERT_TRUE(project.ready);
    Presets presets;
    ASSERT_TRUE(presets.choose("preset_mp4_h264_project"));
    const QString path = outputPath("waiting.mp4");
    Transcoder transcoder;
    Journal journal(transcoder);
    QString error;
    ASSERT_TRUE(transcoder.initialize(request(project, path, presets.provider), error));
    transcoder.stop();
    runUntil([] { return false; }, 1500);
    EXPECT_TRUE(journal.events.empty());
    EXPECT_FALSE(transcoder.outputOpened());
    EXPECT_FALSE(QFileInfo::exists(path));
}

TEST_F(TranscoderTest, AFileThatCanNotBeCreatedFailsWithItsText)
{
    ProjectWorld project;
    ASSERT_TRUE(project.ready);
    Presets presets;
    ASSERT_TRUE(presets.choose("preset_wav_pcm16"));
    Transcoder transcoder;
    Journal journal(transcoder);
    QString error;
    ASSERT_TRUE(transcoder.initialize(request(project, outputPath("missing/folder/x.wav"), presets.provider), error));
    ASSERT_TRUE(runToEnd(journal, 60000));
    EXPECT_EQ((std::vector<std::string> { "failed", "stopped" }), journal.milestones());
    EXPECT_EQ("Can not create output file", journal.message);
}

// The composition hands the sources' decoded streams from one export on to the next: each export of a session
// carries the project's sound, clip A's 220 Hz tone alone at 1 s, clip B's after the crossfade at 4.5 s, and silence
// under the still.
TEST_F(TranscoderTest, EveryExportOfASessionCarriesTheProjectsSound)
{
    ProjectWorld project;
    ASSERT_TRUE(project.ready);
    for (const char* id : { "preset_wav_pcm16", "preset_wav_pcm16", "preset_mp4_h264_project" }) {
        SCOPED_TRACE(id);
        Presets presets;
        ASSERT_TRUE(presets.choose(id));
        const QString path = outputPath("session.out");
        {
            Transcoder transcoder;
            Journal journal(transcoder);
            QString error;
            ASSERT_TRUE(transcoder.initialize(request(project, path, presets.provider), error));
            ASSERT_TRUE(runToEnd(journal));
            ASSERT_EQ((std::vector<std::string> { "started", "stopped" }), journal.milestones())
                << journal.message.toStdString();
        }
        const Sound sound = decodedSound(path);
        EXPECT_NEAR(project.lengthMs() / 1000.0, sound.seconds(), 0.1);
        EXPECT_GT(sound.levelDb(0.5, 1.5), -12.0) << "a sine of half full scale is at -9 dB";
        EXPECT_NEAR(0.5, sound.tone(1.0, 220), 0.1);
        EXPECT_NEAR(0.5, sound.tone(4.5, 220), 0.1);
        EXPECT_LT(sound.levelDb(6.0, 8.5), -60.0);
        QFile::remove(path);
    }
}

// A setting that builds a clip's stream anew over its decoded one: how it is applied to the project, and the level of
// clip A's sound where it plays alone at any of the settings, from 0.1 s to 0.4 s.
struct ClipSetting
{
    std::string name;
    std::function<void(ProjectWorld&)> apply;
    double levelDb = -9.0; // a sine of half full scale
};

class EveryExportOfASession : public TranscoderTest, public ::testing::WithParamInterface<ClipSetting>
{
};

// The composition hands the sources' decoded streams from one export on to the next, and a clip's settings build its
// stream anew over the decoded one for each. Three exports of one session show, every half second, the pictures the
// preview's composition shows afterwards (the clips, the crossfades, the still under its title), none of them black
// where the preview's is not, and carry the clips' sound at its level.
TEST_P(EveryExportOfASession, ShowsThePicturesOfThePreview)
{
    ProjectWorld project;
    ASSERT_TRUE(project.ready);
    GetParam().apply(project);
    CompositionTest::runUntil([] { return false; }, 200);
    std::vector<long long> times;
    for (long long ms = 250; ms < project.lengthMs(); ms += 500)
        times.push_back(ms);

    std::vector<QString> paths;
    for (int run = 1; run <= 3; ++run) {
        SCOPED_TRACE(run);
        Presets presets;
        ASSERT_TRUE(presets.choose("preset_mp4_h264_project"));
        paths.push_back(outputPath(QString("session-%1.mp4").arg(run)));
        Transcoder transcoder;
        Journal journal(transcoder);
        QString error;
        ASSERT_TRUE(transcoder.initialize(request(project, paths.back(), presets.provider), error));
        ASSERT_TRUE(runToEnd(journal));
        ASSERT_EQ((std::vector<std::string> { "started", "stopped" }), journal.milestones())
            << journal.message.toStdString();
    }

    const std::vector<QImage> shown = project.snapshots(times);
    for (int run = 1; run <= 3; ++run) {
        SCOPED_TRACE(run);
        const QString& path = paths[size_t(run - 1)];
        const std::vector<QImage> written = decodedPictures(path, times, shown.front().size());
        for (size_t i = 0; i < times.size(); ++i) {
            ASSERT_FALSE(shown[i].isNull()) << times[i];
            EXPECT_NEAR(meanLuma(shown[i]), meanLuma(written[i]), 4.0) << "at " << times[i] << " ms";
            EXPECT_GE(psnr(shown[i], written[i]), 30.0) << "at " << times[i] << " ms";
        }
        const Sound sound = decodedSound(path);
        EXPECT_NEAR(project.lengthMs() / 1000.0, sound.seconds(), 0.1);
        EXPECT_NEAR(GetParam().levelDb, sound.levelDb(0.1, 0.4), 1.5);
        QFile::remove(path);
    }
}

const Timeline::Clip* clipA(const ProjectWorld& project, Timeline::TrackType track = Timeline::VideoTrack)
{
    return project.clipAt(track, 0);
}

INSTANTIATE_TEST_SUITE_P(Settings, EveryExportOfASession,
    ::testing::Values(ClipSetting { "AsAdded", [](ProjectWorld&) {} },
        ClipSetting { "ClipAAtTwiceItsSpeed",
            [](ProjectWorld& project) {
                const Timeline::Clip* clip = clipA(project);
                project.editor.edit(project.timeline, [clip](Timeline::Object& t) { t.setClipSpeed(clip, 2.0); });
            } },
        ClipSetting { "ClipATurned",
            [](ProjectWorld& project) {
                project.editor.editClip(clipA(project), [](Timeline::Clip& c) { c.angle = 90; });
            } },
        ClipSetting { "ClipAAtHalfItsVolume",
            [](ProjectWorld& project) {
                project.editor.editClip(
                    clipA(project, Timeline::VideoAudioTrack), [](Timeline::Clip& c) { c.volume = 50; });
            },
            -15.0 },
        ClipSetting { "AProjectSmallerThanItsClips",
            [](ProjectWorld& project) {
                project.editor.edit(project.timeline, [](Timeline::Object& t) {
                    t.width = 160;
                    t.height = 90;
                });
            } }),
    [](const ::testing::TestParamInfo<ClipSetting>& info) { return info.param.name; });

TEST_F(TranscoderTest, AFullDiskEndsTheRunAsFailedWithItsText)
{
    ProjectWorld project;
    ASSERT_TRUE(project.ready);
    Presets presets;
    ASSERT_TRUE(presets.choose("preset_mp4_h264_project"));
    const QString path = outputPath("full.mp4");
    ASSERT_TRUE(QFile::link("/dev/full", path));
    Transcoder transcoder;
    Journal journal(transcoder);
    QString error;
    ASSERT_TRUE(transcoder.initialize(request(project, path, presets.provider), error));
    ASSERT_TRUE(runToEnd(journal));
    ASSERT_TRUE(journal.has("failed"));
    EXPECT_EQ("stopped", journal.milestones().back());
    EXPECT_EQ(
        "The disk is full. Free some space on the disk or choose another folder for the output file.", journal.message);
    EXPECT_FALSE(journal.offThread);
}

TEST_F(TranscoderTest, APresetThatBuildsNoStreamFailsAsHavingNoSuitableStream)
{
    useCatalogue({ preset("nothing", { "tag" }, "mp4", "mp4", {}) }, { "tag" });
    ProjectWorld project;
    ASSERT_TRUE(project.ready);
    Presets presets;
    ASSERT_TRUE(presets.choose("nothing"));
    const QString path = outputPath("nothing.mp4");
    Transcoder transcoder;
    Journal journal(transcoder);
    QString error;
    ASSERT_TRUE(transcoder.initialize(request(project, path, presets.provider), error));
    EXPECT_FALSE(transcoder.videoNeeded());
    EXPECT_FALSE(transcoder.audioNeeded());
    ASSERT_TRUE(runToEnd(journal, 10000));
    EXPECT_EQ((std::vector<std::string> { "failed", "stopped" }), journal.milestones());
    EXPECT_EQ("Conversion error. Invalid preset settings: no streams are suitable for the specified preset.",
        journal.message);
    EXPECT_FALSE(QFileInfo::exists(path));
}

TEST_F(TranscoderTest, TheOutputFormatsFollowThePresetAndLeaveTheCompositionWithTheTranscoder)
{
    useCatalogue(
        {
            preset("fit", { "tag" }, "mp4", "mp4", { videoStream(4, 2), audioStream("mono", 44100) }),
            preset("letter", { "tag" }, "mp4", "mp4", { videoStream(4, 3, 640, 360, "30/1"), audioStream() }),
            preset("stretch", { "tag" }, "mp4", "mp4", { videoStream(4, 1, 320, 240), audioStream() }),
            preset("crop", { "tag" }, "mp4", "mp4", { videoStream(4, 4, 160, 160), audioStream() }),
            preset("none", { "tag" }, "mp4", "mp4", { videoStream(0, 1, 640, 480), audioStream() }),
        },
        { "tag" });
    ProjectWorld project;
    ASSERT_TRUE(project.ready);
    const Composition::Object* composition = project.composition();
    const struct
    {
        std::string id;
        int width, height, resizeMode, rateN, rateD;
    } cases[] = {
        { "fit", 320, 180, 0, 25, 1 },
        { "letter", 640, 360, 0, 30, 1 },
        { "stretch", 320, 240, 1, 25, 1 },
        { "crop", 160, 160, 2, 25, 1 },
        { "none", 320, 180, 0, 25, 1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        Presets presets;
        ASSERT_TRUE(presets.choose(c.id));
        {
            Transcoder transcoder;
            QString error;
            ASSERT_TRUE(transcoder.initialize(request(project, outputPath("formats.mp4"), presets.provider), error));
            const Media::Video& video = transcoder.videoFormat();
            EXPECT_EQ(c.width, video.width);
            EXPECT_EQ(c.height, video.height);
            EXPECT_EQ(c.resizeMode, video.resizeMode);
            EXPECT_EQ(c.rateN, video.frameRateN);
            EXPECT_EQ(c.rateD, video.frameRateD);
            EXPECT_TRUE(video.forExport);
            EXPECT_TRUE(transcoder.audioFormat().forExport);
            EXPECT_EQ(1u, composition->videos.count(&video));
            EXPECT_EQ(1u, composition->audios.count(&transcoder.audioFormat()));
            EXPECT_TRUE(transcoder.videoNeeded());
            EXPECT_TRUE(transcoder.audioNeeded());
            if (c.id == "fit") {
                EXPECT_EQ(44100, transcoder.audioFormat().sampleRate);
                EXPECT_EQ(1, transcoder.audioFormat().channelLayout);
                EXPECT_EQ(Korrin::Conf::SAMPLE_FMT_FLTP, transcoder.audioFormat().sampleFormat);
            }
            transcoder.stop();
        }
        // Only the project's own formats are left.
        EXPECT_EQ(1u, composition->videos.size());
        EXPECT_EQ(1u, composition->audios.size());
    }
}

// A file of sound alone whose container does not know its length, imported into a project of its rate and exported
// to FLAC: the export holds the file's sound to its end and nothing after it, as many samples as the ffmpeg command
// decodes less the part of a millisecond the clip's length leaves off.
struct SoundFile
{
    const char* name;
    const char* file;
    int rate;
    QStringList coding;
};

class SoundFileExport : public TranscoderTest, public ::testing::WithParamInterface<SoundFile>
{
};

TEST_P(SoundFileExport, TheExportHoldsTheFilesSoundToItsEndAndNoMore)
{
    const SoundFile& c = GetParam();
    const std::string file = MediaFixtures::Generate(c.file,
        QStringList {
            "-f", "lavfi", "-i", QString("sine=frequency=440:sample_rate=%1:duration=3").arg(c.rate), "-ac", "2" }
            << c.coding);
    const Sound source = decodedSound(QString::fromStdString(file), c.rate);
    ASSERT_GT(source.seconds(), 2.9);

    CompositionTest::Program project;
    const int rate = c.rate;
    project.editor.edit(project.timeline, [rate](Timeline::Object& t) { setSmallFormat(t, rate); });
    project.addFile(file, 0);
    ASSERT_TRUE(CompositionTest::runUntil(
        [&] {
            const Composition::Object* composition = project.timeline->composition;
            return project.timeline->clips.size() == 1 && composition && composition->range
                && composition->range->to > 0;
        },
        30000));
    Presets presets;
    ASSERT_TRUE(presets.choose("preset_flac"));
    const QString path = outputPath(QString(c.name) + ".flac");
    {
        Transcoder transcoder;
        Journal journal(transcoder);
        QString error;
        Transcoder::Data data;
        data.composition = project.timeline->composition;
        data.outputPath = path;
        data.presetProvider = &presets.provider;
        ASSERT_TRUE(transcoder.initialize(data, error)) << error.toStdString();
        ASSERT_TRUE(runToEnd(journal));
        ASSERT_EQ((std::vector<std::string> { "started", "stopped" }), journal.milestones())
            << journal.message.toStdString();
    }
    const Sound written = decodedSound(path, c.rate);
    EXPECT_LE(written.samples.size(), source.samples.size());
    EXPECT_GE(written.samples.size() + static_cast<size_t>(c.rate / 1000), source.samples.size());
    double worst = 0;
    for (size_t i = 0; i < std::min(written.samples.size(), source.samples.size()); ++i)
        worst = std::max(worst, std::fabs(written.samples[i] - source.samples[i]));
    EXPECT_LT(worst, 1e-3) << "the file's sound, sample for sample to the end";
    QFile::remove(path);
}

INSTANTIATE_TEST_SUITE_P(Files, SoundFileExport,
    ::testing::Values(SoundFile { "adts_aac_44k", "export-44k.aac", 44100, { "-c:a", "aac", "-b:a", "96k" } },
        SoundFile { "adts_aac_48k", "export-48k.aac", 48000, { "-c:a", "aac", "-b:a", "160k" } },
        SoundFile { "mp3_lame_header", "export.mp3", 44100, { "-c:a", "libmp3lame" } }),
    [](const ::testing::TestParamInfo<SoundFile>& info) { return std::string(info.param.name); });

} // namespace
} // namespace ExportTest
