// The program killed (SIGKILL) while it holds unsaved edits, in the middle of an export and in the middle of writing
// its autosave: the next start, with or without the project named on its command line, asks whether to restore the
// session, the restored project is the last autosave written whole and shows as modified until it is saved, and the
// project file saved before the edits is left as it was. A movie whose export was killed is left half-written where it
// was; exporting again over it asks first and writes the whole movie.
#include "Media.h"
#include "Probe.h"
#include "Steps.h"

#include "Timeline/TrackType.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <gtest/gtest.h>

#include <iostream>

#include <signal.h>

namespace EndToEnd {
namespace {

QByteArray digest(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex();
}

// A project saved with one movie (`first`, of `seconds`), then a second movie added and not saved: what was saved,
// and the autosave that holds the second movie.
struct UnsavedEdits
{
    QString window;
    QString project;
    ProjectRecord saved;
    QByteArray savedBytes;
    QString autosavePath;
    ProjectRecord autosave;
};

void makeUnsavedEdits(Session& session, const char* first, int seconds, const QString& name, UnsavedEdits& edits)
{
    const QString one = session.path("work/one.mp4");
    const QString two = session.path("work/two.mp4");
    ASSERT_TRUE(QFile::copy(movie(first, "testsrc", seconds), one));
    ASSERT_TRUE(QFile::copy(movie("e2e-smptebars.mp4", "smptebars", 2), two));
    edits.project = session.path("work/" + name + ".zvrj");

    session.start({ "input_file", one });
    edits.window = session.waitForWindow(kMainWindow);
    ASSERT_FALSE(edits.window.isEmpty()) << session.log().toStdString();
    ASSERT_TRUE(waitForProject(session.projectsFolder() + "/autosave.zvrj", [&](const ProjectRecord& p) {
        return p.count(Timeline::VideoTrack, one) == 1;
    }).read);
    ASSERT_TRUE(saveProjectAs(session, edits.window, "ctrl+s", edits.project));
    edits.saved = readProject(edits.project);
    ASSERT_EQ(edits.saved.clips.size(), 2u) << edits.saved;
    edits.savedBytes = digest(edits.project);
    ASSERT_TRUE(addFiles(session, edits.window, { two }));
    edits.autosavePath = session.path("work/" + name + ".autosave.zvrj");
    edits.autosave = waitForProject(
        edits.autosavePath, [&](const ProjectRecord& p) { return p.count(Timeline::VideoTrack, two) == 1; });
    ASSERT_EQ(edits.autosave.clips.size(), 4u) << edits.autosave;
}

// After a kill: the next start, with `arguments`, offers the session back (Yes is the default answer) and the main
// window names `project` with the modified mark, since the restored work is in no saved file; a copy saved from it at
// `copy` holds what was restored, and the save takes the mark away.
ProjectRecord restoreAndSaveCopy(
    Session& session, const QString& project, const QString& copy, const QStringList& arguments = {})
{
    session.start(arguments);
    const QString question = session.waitForWindow("Recover editing session");
    EXPECT_FALSE(question.isEmpty()) << session.windows().join('\n').toStdString() << session.log().toStdString();
    EXPECT_TRUE(QFileInfo::exists(session.path("work/" + project + ".autosave.zvrj")))
        << "the autosave stays until the question is answered";
    session.keys(question, { "Return" });
    EXPECT_TRUE(session.waitForWindowGone("Recover editing session"));
    const QString window = session.waitForWindow(kMainWindow + project);
    EXPECT_FALSE(window.isEmpty()) << session.windows().join('\n').toStdString();
    const QString restored = kMainWindow + project + " *";
    EXPECT_TRUE(waitFor([&] { return session.windowTitle(window) == restored; }, 10000))
        << "the title of the restored project is " << session.windowTitle(window).toStdString();
    EXPECT_TRUE(saveProjectAs(session, window, "ctrl+shift+s", copy));
    const QString saved = kMainWindow + QFileInfo(copy).completeBaseName();
    EXPECT_TRUE(waitFor([&] { return session.windowTitle(window) == saved; }, 10000))
        << "the title of the saved project is " << session.windowTitle(window).toStdString();
    return readProject(copy);
}

// Unsaved edits of the project `name`, the program killed, then started again bare or, when `projectNamed`, with the
// project named on its command line, as a file manager or the README's command starts it: either way the session is
// offered back, the project comes back as its autosave holds it, and the saved project is left as it was.
void killThenRestore(const QString& name, bool projectNamed)
{
    Session session;
    UnsavedEdits edits;
    makeUnsavedEdits(session, "e2e-testsrc.mp4", 2, name, edits);
    if (testing::Test::HasFatalFailure())
        return;
    session.kill();
    EXPECT_EQ(digest(edits.project), edits.savedBytes) << "the kill leaves the saved project as it was";

    // What was restored comes back in a copy saved from it.
    const QStringList arguments = projectNamed ? QStringList { edits.project } : QStringList();
    EXPECT_EQ(restoreAndSaveCopy(session, name, session.path("work/restored.zvrj"), arguments), edits.autosave);
    EXPECT_EQ(digest(edits.project), edits.savedBytes) << "restoring leaves the saved project as it was";
    EXPECT_EQ(readProject(edits.project), edits.saved);
    const QString window = session.waitForWindow(kMainWindow + "restored");
    session.keys(window, { "ctrl+q" });
    EXPECT_EQ(session.waitForExit(), 0) << session.log().toStdString();
}

TEST(CrashSafety, AKilledProgramRestoresItsLastAutosaveAndLeavesTheSavedProjectAlone)
{
    killThenRestore("crash", false);
}

TEST(CrashSafety, AKilledProgramStartedWithItsProjectNamedAsksAndRestoresTheAutosave)
{
    killThenRestore("named", true);
}

TEST(CrashSafety, AProgramKilledInTheMiddleOfAnExportKeepsTheSavedProjectAndOffersItsAutosave)
{
    Session session;
    UnsavedEdits edits;
    makeUnsavedEdits(session, "e2e-testsrc-4s.mp4", 4, "film", edits);
    if (HasFatalFailure())
        return;
    QString window = edits.window;
    const QString& project = edits.project;
    const QByteArray& savedBytes = edits.savedBytes;
    const QString& autosavePath = edits.autosavePath;
    const ProjectRecord& autosave = edits.autosave;
    const ProjectRecord& saved = edits.saved;

    // Killed while the movie is being written: its progress dialog is up and the file has begun to grow.
    const QString folder = session.path("Movies");
    const QString output = folder + "/film cut.mp4";
    QString dialog = openExportDialog(session, window);
    ASSERT_FALSE(dialog.isEmpty()) << session.windows().join('\n').toStdString();
    startExport(session, dialog, "MP4 (H.264, AAC), project size", folder, "film cut");
    ASSERT_FALSE(session.waitForWindow("Saving").isEmpty()) << session.windows().join('\n').toStdString();
    ASSERT_TRUE(waitFor([&] { return QFileInfo(output).size() > 0; }));
    ASSERT_TRUE(session.waitForWindow(kExportSucceeded, 0).isEmpty()) << "the export ended before the kill";
    session.kill();
    EXPECT_EQ(digest(project), savedBytes) << "the kill leaves the saved project as it was";
    EXPECT_EQ(readProject(autosavePath), autosave);
    // The movie is what the export had written: not a whole movie of the project's 6 s.
    const ExportTest::Probe partial = ExportTest::probe(output);
    EXPECT_TRUE(!partial.ok || partial.duration < 5.5) << partial.duration;
    const QByteArray partialBytes = digest(output);

    // The next start restores the autosave and leaves the saved project and the half movie alone.
    EXPECT_EQ(restoreAndSaveCopy(session, "film", session.path("work/restored.zvrj")), autosave);
    EXPECT_EQ(digest(project), savedBytes) << "restoring leaves the saved project as it was";
    EXPECT_EQ(readProject(project), saved);
    EXPECT_EQ(digest(output), partialBytes);

    // Exported again under the same name: the program asks before it overwrites the half movie, then writes it whole.
    window = session.waitForWindow(kMainWindow + "restored");
    dialog = openExportDialog(session, window);
    ASSERT_FALSE(dialog.isEmpty()) << session.windows().join('\n').toStdString();
    startExport(session, dialog, "MP4 (H.264, AAC), project size", folder, "film cut");
    const QString overwrite = session.waitForWindow("File exists", 30000);
    ASSERT_FALSE(overwrite.isEmpty()) << session.windows().join('\n').toStdString();
    session.keys(overwrite, { "alt+y" });
    ASSERT_EQ(finishExport(session), kExportSucceeded) << session.log().toStdString();
    const ExportTest::Probe whole = ExportTest::probe(output);
    ASSERT_TRUE(whole.ok);
    EXPECT_NEAR(whole.duration, 6.0, 0.1);
    EXPECT_EQ(whole.streams.size(), 2u);
}

// The files that the process has open in `folder` without a name there yet: a file is written as such and takes its
// name once it is whole.
QStringList beingWritten(qint64 process, const QString& folder)
{
    QStringList result;
    const QDir descriptors(QString("/proc/%1/fd").arg(process));
    for (const QString& descriptor : descriptors.entryList(QDir::System | QDir::Files | QDir::NoDotAndDotDot)) {
        const QString target = QFile::symLinkTarget(descriptors.filePath(descriptor));
        if (target.startsWith(folder + "/") && (target.endsWith(" (deleted)") || !QFileInfo::exists(target)))
            result << target;
    }
    return result;
}

TEST(CrashSafety, AProgramKilledWhileWritingItsAutosaveRestoresTheLastAutosaveWrittenWhole)
{
    Session session;
    const QString one = session.path("work/one.mp4");
    const QString two = session.path("work/two.mp4");
    const QString three = session.path("work/three.mp4");
    ASSERT_TRUE(QFile::copy(movie("e2e-testsrc.mp4", "testsrc", 2), one));
    ASSERT_TRUE(QFile::copy(movie("e2e-smptebars.mp4", "smptebars", 2), two));
    ASSERT_TRUE(QFile::copy(movie("e2e-testsrc-4s.mp4", "testsrc", 4), three));

    // A long project, made from the file record the program writes for the movie: a first start with it, whose
    // autosave is then put aside.
    session.start({ "input_file", one });
    ASSERT_FALSE(session.waitForWindow(kMainWindow).isEmpty()) << session.log().toStdString();
    const QString firstAutosave = session.projectsFolder() + "/autosave.zvrj";
    ASSERT_TRUE(waitForProject(firstAutosave, [&](const ProjectRecord& p) {
        return p.count(Timeline::VideoTrack, one) == 1;
    }).read);
    session.kill();
    const QString project = session.path("work/long.zvrj");
    // Long enough that its autosave takes a while to write, so that the watch below sees it being written on a busy
    // machine too, where a watch of a short write missed it.
    const int clips = 1000;
    ASSERT_TRUE(writeLongProject(firstAutosave, project, clips));
    ASSERT_TRUE(QFile::remove(firstAutosave));
    const QByteArray savedBytes = digest(project);

    // Two edits: the first one's autosave is written whole; the second one's, 10 s later, is killed while written.
    session.start({ project });
    const QString window = session.waitForWindow(kMainWindow + "long");
    ASSERT_FALSE(window.isEmpty()) << session.log().toStdString();
    if (!addFiles(session, window, { two }))
        session.screenshot("e2e-autosave-kill-failed");
    const QString autosavePath = session.path("work/long.autosave.zvrj");
    const ProjectRecord autosave
        = waitForProject(autosavePath, [&](const ProjectRecord& p) { return p.count(Timeline::VideoTrack, two) == 1; });
    ASSERT_EQ(autosave.clips.size(), size_t(clips) + 2) << "the first autosave";
    const QByteArray autosaveBytes = digest(autosavePath);
    const QString folder = QFileInfo(autosavePath).absolutePath();
    const qint64 process = session.processId();
    ASSERT_TRUE(beingWritten(process, folder).isEmpty());
    ASSERT_TRUE(addFiles(session, window, { three }));
    QElapsedTimer clock;
    clock.start();
    QStringList writing;
    while (writing.isEmpty() && clock.elapsed() < kReachMs)
        writing = beingWritten(process, folder);
    ASSERT_FALSE(writing.isEmpty()) << "no second autosave was begun";
    ::kill(pid_t(process), SIGKILL);
    session.kill();
    EXPECT_EQ(digest(autosavePath), autosaveBytes) << "the autosave written whole stays as it was";
    EXPECT_EQ(digest(project), savedBytes);
    std::cout << "killed " << clock.elapsed() << " ms after the edit, while writing " << writing.join(' ').toStdString()
              << std::endl;

    EXPECT_EQ(restoreAndSaveCopy(session, "long", session.path("work/restored.zvrj")), autosave);
    EXPECT_EQ(digest(project), savedBytes) << "restoring leaves the saved project as it was";
}

} // namespace
} // namespace EndToEnd
