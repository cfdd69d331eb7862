// A movie exported through the program's export dialog, as a user does it: the File menu's "Save Movie to Media
// File", a preset chosen from the list, a folder and a name typed, Start, and the dialog that reports the end. The
// written file is probed: its length, streams, codecs and picture size are what the project and the preset say, and
// its sound is the project's. Every export of a session, of a clip played faster, carries its pictures and sound; one
// onto a full disk says so and leaves no half-written file.
#include "Accessibility.h"
#include "Layout.h"
#include "Media.h"
#include "Pictures.h"
#include "Probe.h"
#include "Sound.h"
#include "Steps.h"

#include "Timeline/TrackType.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

namespace EndToEnd {
namespace {

// The movies under `folder`, wherever the export put them.
QStringList written(const QString& folder)
{
    QStringList result;
    QDirIterator entries(folder, { "*.mp4", "*.mov" }, QDir::Files, QDirIterator::Subdirectories);
    while (entries.hasNext())
        result << entries.next();
    return result;
}

struct Started
{
    QString window; // the main window
    ProjectRecord project; // the autosave that holds the clip
};

// Starts the program with a 4 s clip of a 440 Hz tone, named at its first start, and waits until the clip is on the
// timeline.
void startWithTheClip(Session& session, Started& started)
{
    const QString holiday = session.path("work/holiday.mp4");
    ASSERT_TRUE(QFile::copy(movie("e2e-testsrc-4s.mp4", "testsrc", 4), holiday));
    session.start({ "input_file", holiday });
    started.window = session.waitForWindow(kMainWindow);
    ASSERT_FALSE(started.window.isEmpty()) << session.log().toStdString();
    started.project = waitForProject(session.projectsFolder() + "/autosave.zvrj",
        [&](const ProjectRecord& p) { return p.count(Timeline::VideoTrack, holiday) == 1; });
    ASSERT_EQ(started.project.count(Timeline::VideoTrack, holiday), 1) << started.project;
}

// The movie's sound is the clip's: its 440 Hz tone from start to end (`tone` Hz for a clip played faster), near the
// level of the ffmpeg command's sine (1/8 of full scale, -21 dB; -24 dB where a mono sound is spread over two channels
// at -3 dB), and no other tone. An export without the sound has digital silence there, near -91 dB.
void expectTheClipsSound(const QString& path, double seconds, double tone = 440)
{
    SCOPED_TRACE(path.toStdString());
    const ExportTest::Sound sound = ExportTest::decodedSound(path);
    ASSERT_NEAR(sound.seconds(), seconds, 0.1) << "the sound's length";
    const double level = sound.levelDb(0.5, seconds - 0.5);
    EXPECT_GT(level, -27.0);
    EXPECT_LT(level, -18.0);
    for (const double at : { std::min(1.0, seconds / 2), seconds - std::min(1.0, seconds / 2) }) {
        EXPECT_GT(sound.tone(at, tone), 0.07) << "at " << at << " s";
        EXPECT_LT(sound.tone(at, tone), 0.16) << "at " << at << " s";
        EXPECT_LT(sound.tone(at, 2 * tone), 0.01) << "at " << at << " s";
    }
}

// Every picture of the movie shows the clip's test pattern, whose mean luma is near 125; a black picture's is 16.
void expectTheClipsPictures(const QString& path, double seconds)
{
    SCOPED_TRACE(path.toStdString());
    std::vector<long long> times;
    for (long long ms = 0; ms < std::llround(seconds * 1000); ms += 40)
        times.push_back(ms);
    const std::vector<QImage> pictures = ExportTest::decodedPictures(path, times, QSize(64, 48));
    std::vector<long long> dark;
    for (size_t i = 0; i < pictures.size(); ++i) {
        if (ExportTest::meanLuma(pictures[i]) < 80)
            dark.push_back(times[i]);
    }
    EXPECT_TRUE(dark.empty()) << dark.size() << " of " << times.size() << " pictures dark, the first at "
                              << dark.front() << " ms";
}

// Opens the clip's properties with a double click on it, moves its "Video speed" to 2.00 and presses OK; the autosave
// then holds the clip at half its length, whose milliseconds go to `length`. The speed's slider counts hundredths of a
// power of ten: from 1.00, three page steps of 10 give 10^0.3, 1.995 times as fast, for 2005 ms of the 4 s clip.
void playTheClipTwiceAsFast(Session& session, const QString& holiday, long long& length)
{
    session.doubleClick(Layout::x(1.0), Layout::videoTrack);
    const QString dialog = session.waitForWindow("Video Clip Properties");
    ASSERT_FALSE(dialog.isEmpty()) << session.windows().join('\n').toStdString();
    // The speed slider takes no keys: three clicks on its groove right of the handle move it a page each, to x2.
    for (int click = 0; click < 3; ++click)
        session.click(Layout::speedSliderGrooveX, Layout::speedSliderY);
    session.screenshot("e2e-export-speed");
    session.keys(dialog, { "Return" });
    EXPECT_TRUE(session.waitForWindowGone("Video Clip Properties")) << session.windows().join('\n').toStdString();
    const ProjectRecord project
        = waitForProject(session.projectsFolder() + "/autosave.zvrj", [&](const ProjectRecord& p) {
              const std::vector<ClipRecord> clips = p.of(Timeline::VideoTrack, holiday);
              return clips.size() == 1 && clips.front().duration < 4000;
          });
    const std::vector<ClipRecord> clips = project.of(Timeline::VideoTrack, holiday);
    ASSERT_EQ(clips.size(), 1u) << project;
    ASSERT_NEAR(clips.front().duration, 2005, 5) << project;
    length = clips.front().duration;
}

TEST(Export, AMovieSavedThroughTheExportDialogIsWhatItsPresetSays)
{
    Session session;
    // The user's last movie was a MOV: the dialog opens on that preset, and the MP4 one is chosen from the list.
    session.setSetting("lastUsedPresetGroup", "tag_video");
    session.setSetting("lastUsedPresetId", "preset_mov_h264_project");
    Started started;
    ASSERT_NO_FATAL_FAILURE(startWithTheClip(session, started));
    const QString& window = started.window;
    const ProjectRecord& project = started.project;

    const QString folder = session.path("Movies/summer");
    ASSERT_NO_FATAL_FAILURE(
        exportThroughDialog(session, window, kProjectSizeMp4, folder, "holiday movie", "e2e-export"));

    const QString output = folder + "/holiday movie.mp4";
    ASSERT_TRUE(QFileInfo::exists(output)) << output.toStdString() << " not written; movies in the home folder:\n"
                                           << written(session.path("")).join('\n').toStdString();
    const ExportTest::Probe probed = ExportTest::probe(output);
    ASSERT_TRUE(probed.ok) << output.toStdString();
    EXPECT_NEAR(probed.duration, 4.0, 0.1);
    ASSERT_EQ(probed.streams.size(), 2u);
    const ExportTest::ProbedStream* video = probed.stream("video");
    const ExportTest::ProbedStream* audio = probed.stream("audio");
    ASSERT_TRUE(video && audio);
    EXPECT_EQ(video->codec, "h264");
    EXPECT_EQ(video->width, project.width);
    EXPECT_EQ(video->height, project.height);
    EXPECT_NEAR(video->duration, 4.0, 0.1);
    EXPECT_EQ(audio->codec, "aac");
    EXPECT_NEAR(audio->duration, 4.0, 0.1);
    expectTheClipsSound(output, 4.0);
}

// The columns from each side of the picture that are black from top to bottom: the bars of a letterbox.
int barColumns(const QImage& picture, bool fromLeft)
{
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    int bars = 0;
    for (int i = 0; i < rgb.width(); ++i, ++bars) {
        const int x = fromLeft ? i : rgb.width() - 1 - i;
        if (ExportTest::meanLuma(rgb.copy(x, 0, 1, rgb.height())) > 20)
            break;
    }
    return bars;
}

// A user who chose Crop as the resize method of a 16:9 project adds a 4:3 clip: the preview shows it filling the
// picture, and so does the movie, with no bar at either side.
TEST(Export, ACropProjectsMovieFillsItsFrameAsThePreviewShows)
{
    Session session;
    session.setSetting("lastUsedVideoResize", 2);
    Started started;
    ASSERT_NO_FATAL_FAILURE(startWithTheClip(session, started));
    ASSERT_EQ(2, started.project.resizeMode);

    const QString folder = session.path("Movies");
    ASSERT_NO_FATAL_FAILURE(
        exportThroughDialog(session, started.window, kProjectSizeMp4, folder, "cropped", "e2e-export-crop"));
    const QString output = folder + "/cropped.mp4";
    const ExportTest::Probe probed = ExportTest::probe(output);
    ASSERT_TRUE(probed.ok) << output.toStdString();
    const ExportTest::ProbedStream* video = probed.stream("video");
    ASSERT_TRUE(video);
    ASSERT_EQ(QSize(1280, 720), QSize(video->width, video->height));
    const std::vector<QImage> pictures = ExportTest::decodedPictures(output, { 1000 }, QSize(1280, 720));
    ASSERT_FALSE(pictures.front().isNull());
    EXPECT_EQ(0, barColumns(pictures.front(), true)) << "a 4:3 clip letterboxed shows 160 black columns";
    EXPECT_EQ(0, barColumns(pictures.front(), false));
}

// A user plays the clip twice as fast, exports the project, then once more in the same session: the second movie has
// the pictures and the sound as the first has.
TEST(Export, EveryExportOfASessionOfAFasterClipCarriesItsPicturesAndSound)
{
    Session session;
    Started started;
    ASSERT_NO_FATAL_FAILURE(startWithTheClip(session, started));
    const QString& window = started.window;
    long long length = 0;
    ASSERT_NO_FATAL_FAILURE(playTheClipTwiceAsFast(session, session.path("work/holiday.mp4"), length));
    const double seconds = length / 1000.0;

    const QString folder = session.path("Movies");
    for (const QString name : { "first", "second" }) {
        SCOPED_TRACE(name.toStdString());
        ASSERT_NO_FATAL_FAILURE(
            exportThroughDialog(session, window, kProjectSizeMp4, folder, name, "e2e-export-" + name));
        expectTheClipsPictures(folder + "/" + name + ".mp4", seconds);
        expectTheClipsSound(folder + "/" + name + ".mp4", seconds, 440 * 4 / seconds);
    }
}

// The disk of the chosen folder fills while the movie is written: the user reads that the disk is full, as words
// with no markup, and no half-written movie is left on the disk.
TEST(Export, AnExportOntoAFullDiskSaysSoAndLeavesNoHalfFile)
{
    Accessibility reader;
    if (!reader.missing().isEmpty())
        GTEST_SKIP() << "the failure dialog's text can not be read: " << reader.missing().toStdString();
    Session session;
    const QString folder = session.path("Full");
    const SmallDisk disk(folder, 5);
    if (!disk.mounted)
        GTEST_SKIP() << "no 5 MB tmpfs could be mounted for a full disk (mounting needs root): "
                     << disk.error.toStdString();
    ASSERT_TRUE(disk.fill(64 * 1024));
    session.setVariables(reader.variables());

    Started started;
    ASSERT_NO_FATAL_FAILURE(startWithTheClip(session, started));
    const QString& window = started.window;

    const QString dialog = openExportDialog(session, window);
    ASSERT_FALSE(dialog.isEmpty()) << session.windows().join('\n').toStdString();
    startExport(session, dialog, kProjectSizeMp4, folder, "holiday movie");
    ASSERT_FALSE(session.waitForWindow(kExportFailed).isEmpty())
        << session.windows().join('\n').toStdString() << session.log().toStdString();
    const QString fullDisk
        = "The disk is full. Free some space on the disk or choose another folder for the output file.";
    QStringList shown;
    waitFor(
        [&] {
            shown = reader.labels(kExportFailed);
            return shown.contains(fullDisk);
        },
        30000);
    session.screenshot("e2e-export-full-disk");
    EXPECT_TRUE(shown.contains(fullDisk)) << shown.join('\n').toStdString();
    for (const QString& text : shown)
        EXPECT_FALSE(text.contains("href")) << "markup shown: " << text.toStdString();
    EXPECT_EQ(finishExport(session), kExportFailed);
    EXPECT_FALSE(QFileInfo::exists(folder + "/holiday movie.mp4")) << "the half-written movie is left";
    // The export dialog stays open for another try.
    EXPECT_FALSE(session.waitForWindow(kExportDialog, 5000).isEmpty()) << session.windows().join('\n').toStdString();
}

} // namespace
} // namespace EndToEnd
