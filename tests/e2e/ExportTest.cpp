// A movie exported through the program's export dialog, as a user does it: the File menu's "Save Movie to Media
// File", a preset chosen from the list, a folder and a name typed, Start, and the dialog that reports the end. The
// written file is probed: its length, streams, codecs and picture size are what the project and the preset say.
#include "Media.h"
#include "Probe.h"
#include "Steps.h"

#include "Timeline/TrackType.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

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

TEST(Export, AMovieSavedThroughTheExportDialogIsWhatItsPresetSays)
{
    Session session;
    // The user's last movie was a MOV: the dialog opens on that preset, and the MP4 one is chosen from the list.
    session.setSetting("lastUsedPresetGroup", "tag_video");
    session.setSetting("lastUsedPresetId", "preset_mov_h264_project");
    const QString holiday = session.path("work/holiday.mp4");
    ASSERT_TRUE(QFile::copy(movie("e2e-testsrc-4s.mp4", "testsrc", 4), holiday));

    session.start({ "input_file", holiday });
    const QString window = session.waitForWindow(kMainWindow);
    ASSERT_FALSE(window.isEmpty()) << session.log().toStdString();
    const ProjectRecord project = waitForProject(session.projectsFolder() + "/autosave.zvrj",
        [&](const ProjectRecord& p) { return p.count(Timeline::VideoTrack, holiday) == 1; });
    ASSERT_EQ(project.count(Timeline::VideoTrack, holiday), 1) << project;

    const QString folder = session.path("Movies/summer");
    ASSERT_NO_FATAL_FAILURE(
        exportThroughDialog(session, window, "MP4 (H.264, AAC), project size", folder, "holiday movie", "e2e-export"));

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
}

} // namespace
} // namespace EndToEnd
