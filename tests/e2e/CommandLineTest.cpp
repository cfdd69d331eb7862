// The command line of the real program: a media file named after "input_file" lands on the timeline of the first
// project, and a project file named as a bare argument, as a file manager hands it over, opens.
#include "Media.h"
#include "Steps.h"

#include "Timeline/TrackType.h"

#include <QFile>

#include <gtest/gtest.h>

namespace EndToEnd {
namespace {

// The first project of a start: the movie named on the command line, its picture and its sound, from the start of
// the timeline for the movie's length.
bool holdsMovie(const ProjectRecord& project, const QString& file)
{
    return project.clips.size() == 2 && project.count(Timeline::VideoTrack, file) == 1
        && project.count(Timeline::VideoAudioTrack, file) == 1;
}

// Starts the program with "input_file <movie>" and saves the project it makes at `target`; the saved project.
ProjectRecord projectFromCommandLine(Session& session, const QString& movie, const QString& target)
{
    session.start({ "input_file", movie });
    const QString window = session.waitForWindow(kMainWindow);
    EXPECT_FALSE(window.isEmpty()) << session.log().toStdString();
    // An unsaved project's autosave is the first place where the program shows what the project holds.
    const ProjectRecord autosave = waitForProject(
        session.projectsFolder() + "/autosave.zvrj", [&](const ProjectRecord& p) { return holdsMovie(p, movie); });
    EXPECT_TRUE(holdsMovie(autosave, movie)) << autosave;
    for (const ClipRecord& clip : autosave.clips) {
        EXPECT_EQ(clip.start, 0) << autosave;
        EXPECT_NEAR(clip.duration, 2000, 100) << autosave;
    }
    EXPECT_TRUE(saveProjectAs(session, window, "ctrl+s", target)) << session.windows().join('\n').toStdString();
    const ProjectRecord saved = readProject(target);
    EXPECT_EQ(saved, autosave);
    // Saved, the project leaves without a question.
    session.keys(window, { "ctrl+q" });
    EXPECT_EQ(session.waitForExit(), 0) << session.log().toStdString();
    return saved;
}

TEST(CommandLine, AMediaFileNamedAtTheFirstStartLandsOnTheTimeline)
{
    Session session;
    const QString holiday = session.path("work/holiday.mp4");
    ASSERT_TRUE(QFile::copy(movie("e2e-testsrc.mp4", "testsrc", 2), holiday));
    const ProjectRecord saved = projectFromCommandLine(session, holiday, session.path("work/holiday.zvrj"));
    EXPECT_TRUE(holdsMovie(saved, holiday)) << saved;
    EXPECT_EQ(session.recentProjects(), QStringList { session.path("work/holiday.zvrj") });
}

TEST(CommandLine, AProjectNamedAtStartOpens)
{
    Session maker;
    const QString holiday = maker.path("work/holiday.mp4");
    ASSERT_TRUE(QFile::copy(movie("e2e-testsrc.mp4", "testsrc", 2), holiday));
    const ProjectRecord made = projectFromCommandLine(maker, holiday, maker.path("work/made.zvrj"));
    ASSERT_TRUE(holdsMovie(made, holiday)) << made;

    // Another user's first start, with the project as its only argument, from the home folder.
    Session session;
    const QString trip = session.path("trip.zvrj");
    ASSERT_TRUE(QFile::copy(maker.path("work/made.zvrj"), trip));
    session.start({ "trip.zvrj" });
    const QString window = session.waitForWindow(kMainWindow + "trip");
    ASSERT_FALSE(window.isEmpty()) << session.windows().join('\n').toStdString() << session.log().toStdString();
    EXPECT_EQ(session.recentProjects(), QStringList { trip });
    // What it opened comes back in a copy saved from it.
    ASSERT_TRUE(saveProjectAs(session, window, "ctrl+shift+s", session.path("copy.zvrj")));
    EXPECT_EQ(readProject(session.path("copy.zvrj")), made);
    session.keys(window, { "ctrl+q" });
    EXPECT_EQ(session.waitForExit(), 0) << session.log().toStdString();
}

} // namespace
} // namespace EndToEnd
