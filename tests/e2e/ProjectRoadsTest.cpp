// The roads of a project file that the program refuses or finds changed, in the real program: a project named at the
// start that cannot be read leaves the project a start without it gives, and a media file found again at its new
// place is kept as a change of the project, saved with it.
#include "Accessibility.h"
#include "Media.h"
#include "Probe.h"
#include "Steps.h"

#include "Timeline/TrackType.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>

namespace EndToEnd {
namespace {

// Starts the program with `arguments`, adds the movies to the project the start leaves, saves it at `target` and quits;
// the saved project.
ProjectRecord savedAfterStart(Session& session, const QStringList& arguments, const QString& refusal,
    const QStringList& movies, const QString& target, const QString& screenshot)
{
    session.start(arguments);
    if (!refusal.isEmpty()) {
        const QString box = session.waitForWindow(refusal);
        EXPECT_FALSE(box.isEmpty()) << session.windows().join('\n').toStdString();
        session.screenshot(screenshot);
        session.keys(box, { "Return" });
        EXPECT_TRUE(session.waitForWindowGone(refusal));
    }
    const QString window = session.waitForWindow(kMainWindow + "New Project");
    EXPECT_FALSE(window.isEmpty()) << session.windows().join('\n').toStdString();
    EXPECT_TRUE(addFiles(session, window, movies));
    waitForProject(session.projectsFolder() + "/autosave.zvrj", [&](const ProjectRecord& p) {
        return std::all_of(movies.begin(), movies.end(),
            [&](const QString& movie) { return p.count(Timeline::VideoTrack, movie) == 1; });
    });
    EXPECT_TRUE(saveProjectAs(session, window, "ctrl+s", target)) << session.windows().join('\n').toStdString();
    session.keys(window, { "ctrl+q" });
    EXPECT_EQ(session.waitForExit(), 0) << session.log().toStdString();
    return readProject(target);
}

TEST(ProjectRoads, AProjectRefusedAtTheStartLeavesTheProjectAFreshStartGives)
{
    Session fresh;
    const QString movie = fresh.path("media/clip.mp4");
    ASSERT_TRUE(QFile::copy(EndToEnd::movie("e2e-testsrc.mp4", "testsrc", 2), movie));
    const ProjectRecord started
        = savedAfterStart(fresh, {}, QString(), { movie }, fresh.path("fresh.zvrj"), QStringLiteral("unused"));
    ASSERT_TRUE(started.read);
    EXPECT_EQ(started.width, 1280);
    EXPECT_EQ(started.height, 720);

    // An empty file and one cut short, each named as a file manager hands a project over.
    struct Case
    {
        const char* name;
        QByteArray bytes;
    };
    QFile whole(fresh.path("fresh.zvrj"));
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();
    const Case cases[] = { { "empty.zvrj", QByteArray() }, { "truncated.zvrj", bytes.left(bytes.size() / 2) } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Session session;
        QFile broken(session.path(c.name));
        ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
        broken.write(c.bytes);
        broken.close();
        const QString copy = session.path("media/clip.mp4");
        ASSERT_TRUE(QFile::copy(movie, copy));
        const ProjectRecord saved
            = savedAfterStart(session, { c.name }, QStringLiteral("Can't load project file"), { copy },
                session.path("after.zvrj"), QStringLiteral("refused-at-start-") + QString(c.name).section('.', 0, 0));
        ASSERT_TRUE(saved.read) << saved;
        EXPECT_EQ(saved.width, started.width) << saved;
        EXPECT_EQ(saved.height, started.height) << saved;
        std::cout << c.name << ": the project after the refusal is " << saved.width << "x" << saved.height
                  << ", a fresh start's " << started.width << "x" << started.height << std::endl;
    }
}

TEST(ProjectRoads, AMovieFoundAgainIsKeptAsAChangeOfTheProject)
{
    Session session;
    const QString movie = session.path("media/clip.mp4");
    ASSERT_TRUE(QFile::copy(EndToEnd::movie("e2e-testsrc.mp4", "testsrc", 2), movie));
    const QString project = session.path("work/trip.zvrj");
    ASSERT_TRUE(savedAfterStart(session, {}, QString(), { movie }, project, QStringLiteral("unused")).read);

    // The movie moves away; the project opened from the command line asks for it, and Browse finds it.
    const QString moved = session.path("elsewhere/clip.mp4");
    ASSERT_TRUE(QDir().mkpath(session.path("elsewhere")));
    ASSERT_TRUE(QFile::rename(movie, moved));
    session.start({ project });
    const QString question = session.waitForWindow("Can't open the file");
    ASSERT_FALSE(question.isEmpty()) << session.windows().join('\n').toStdString();
    session.screenshot("found-again-question");
    // Browse is the question's first button, which has the focus.
    session.keys(question, { "Return" });
    const QString chooser = session.waitForWindow("Find missing file");
    ASSERT_FALSE(chooser.isEmpty()) << session.windows().join('\n').toStdString();
    session.type(chooser, moved);
    session.keys(chooser, { "Return" });
    ASSERT_TRUE(session.waitForWindowGone("Find missing file"));
    const QString window = session.waitForWindow(kMainWindow + "trip");
    ASSERT_FALSE(window.isEmpty());
    // The title marks the project as changed.
    EXPECT_TRUE(waitFor([&] { return session.windowTitle(window).endsWith("*"); }, 30000))
        << session.windowTitle(window).toStdString();
    session.screenshot("found-again-changed");
    std::cout << "title after Browse: " << session.windowTitle(window).toStdString() << std::endl;

    session.keys(window, { "ctrl+s" });
    const ProjectRecord saved
        = waitForProject(project, [&](const ProjectRecord& p) { return p.count(Timeline::VideoTrack, moved) == 1; });
    EXPECT_EQ(saved.count(Timeline::VideoTrack, moved), 1) << saved;
    EXPECT_EQ(saved.count(Timeline::VideoTrack, movie), 0) << saved;
    for (const ClipRecord& clip : saved.clips)
        std::cout << "saved clip on track " << clip.track << ": " << clip.file.toStdString() << std::endl;
    EXPECT_TRUE(waitFor([&] { return !session.windowTitle(window).endsWith("*"); }, 30000));
    // Saved, the project leaves without a question, and the next start opens it without one.
    session.keys(window, { "ctrl+q" });
    EXPECT_EQ(session.waitForExit(), 0) << session.log().toStdString();
    session.start({ project });
    const QString again = session.waitForWindow(kMainWindow + "trip");
    ASSERT_FALSE(again.isEmpty());
    QThread::msleep(3000);
    EXPECT_TRUE(session.waitForWindow("Can't open the file", 0).isEmpty()) << "the file is not asked for again";
    session.keys(again, { "ctrl+q" });
    EXPECT_EQ(session.waitForExit(), 0) << session.log().toStdString();
}

// The second of two movies is moved away; the project opened from the command line asks for it, the user skips the
// search and keeps its clip. The export then names the missing file before it starts, in words the user reads, and
// makes the movie of what is there.
TEST(ProjectRoads, AnExportOfAProjectWhoseMovieWasKeptMissingNamesTheFileBeforeItStarts)
{
    Accessibility reader;
    if (!reader.missing().isEmpty())
        GTEST_SKIP() << "the warning's text can not be read: " << reader.missing().toStdString();
    Session session;
    reader.prepare(session);
    const QString kept = session.path("media/clip.mp4");
    const QString lost = session.path("media/bars.mp4");
    ASSERT_TRUE(QFile::copy(EndToEnd::movie("e2e-testsrc.mp4", "testsrc", 2), kept));
    ASSERT_TRUE(QFile::copy(EndToEnd::movie("e2e-smptebars.mp4", "smptebars", 2), lost));
    const QString project = session.path("work/trip.zvrj");
    const ProjectRecord saved
        = savedAfterStart(session, {}, QString(), { kept, lost }, project, QStringLiteral("unused"));
    ASSERT_EQ(saved.count(Timeline::VideoTrack, lost), 1) << saved;
    ASSERT_TRUE(QDir().mkpath(session.path("elsewhere")));
    ASSERT_TRUE(QFile::rename(lost, session.path("elsewhere/bars.mp4")));

    session.start({ project });
    const QString question = session.waitForWindow("Can't open the file");
    ASSERT_FALSE(question.isEmpty()) << session.windows().join('\n').toStdString();
    // Skip is the button after Browse, which has the focus.
    session.keys(question, { "Tab", "space" });
    const QString report = session.waitForWindow("Can't open files");
    ASSERT_FALSE(report.isEmpty()) << session.windows().join('\n').toStdString();
    session.screenshot("missing-file-keep-or-remove");
    // Keep is the button after Remove, which has the focus.
    session.keys(report, { "Tab", "space" });
    ASSERT_TRUE(session.waitForWindowGone("Can't open files"));
    const QString window = session.waitForWindow(kMainWindow + "trip");
    ASSERT_FALSE(window.isEmpty()) << session.windows().join('\n').toStdString();

    const QString folder = session.path("Movies");
    const QString dialog = openExportDialog(session, window);
    ASSERT_FALSE(dialog.isEmpty()) << session.windows().join('\n').toStdString();
    startExport(session, dialog, kProjectSizeMp4, folder, "trip");
    ASSERT_FALSE(session.waitForWindow("Can't open files").isEmpty())
        << "the export began without a word on the missing file\n"
        << session.windows().join('\n').toStdString();
    const QString missing = "The input file is corrupted or missing from the specified location.";
    QString shown;
    waitFor(
        [&] {
            shown = reader.labels("Can't open files").join('\n');
            return shown.contains(missing);
        },
        30000);
    session.screenshot("missing-file-named-before-the-export");
    std::cout << "the export's warning reads: " << shown.toStdString() << std::endl;
    EXPECT_TRUE(shown.contains(missing)) << shown.toStdString();
    EXPECT_TRUE(shown.contains(lost)) << shown.toStdString();
    EXPECT_FALSE(shown.contains(kept)) << shown.toStdString();
    EXPECT_FALSE(QFileInfo::exists(folder + "/trip.mp4")) << "the warning came after the export had begun";
    session.keys(session.waitForWindow("Can't open files"), { "Return" });
    EXPECT_EQ(finishExport(session), kExportSucceeded) << session.windows().join('\n').toStdString();
    const ExportTest::Probe probed = ExportTest::probe(folder + "/trip.mp4");
    ASSERT_TRUE(probed.ok);
    std::cout << "the movie lasts " << probed.duration << " s" << std::endl;
    EXPECT_GT(probed.duration, 1.9) << "the kept movie's clip";
    session.keys(window, { "ctrl+q" });
    EXPECT_EQ(session.waitForExit(), 0) << session.log().toStdString();
}

} // namespace
} // namespace EndToEnd
