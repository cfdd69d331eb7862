// The program killed (SIGKILL) while it holds unsaved edits: the next start asks whether to restore the session, the
// restored project is the last autosave, and the project file saved before the edits is left as it was.
#include "Media.h"
#include "Steps.h"

#include "Timeline/TrackType.h"

#include <QCryptographicHash>
#include <QFile>

#include <gtest/gtest.h>

namespace EndToEnd {
namespace {

QByteArray digest(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

TEST(CrashSafety, AKilledProgramRestoresItsLastAutosaveAndLeavesTheSavedProjectAlone)
{
    Session session;
    const QString one = session.path("work/one.mp4");
    const QString two = session.path("work/two.mp4");
    ASSERT_TRUE(QFile::copy(movie("e2e-testsrc.mp4", "testsrc", 2), one));
    ASSERT_TRUE(QFile::copy(movie("e2e-smptebars.mp4", "smptebars", 2), two));
    const QString project = session.path("work/crash.zvrj");

    // A saved project of one movie, then a second movie added and not saved.
    session.start({ "input_file", one });
    QString window = session.waitForWindow(kMainWindow);
    ASSERT_FALSE(window.isEmpty()) << session.log().toStdString();
    ASSERT_TRUE(waitForProject(session.projectsFolder() + "/autosave.zvrj", [&](const ProjectRecord& p) {
        return p.count(Timeline::VideoTrack, one) == 1;
    }).read);
    ASSERT_TRUE(saveProjectAs(session, window, "ctrl+s", project));
    const ProjectRecord saved = readProject(project);
    ASSERT_EQ(saved.clips.size(), 2u) << saved;
    const QByteArray savedBytes = digest(project);
    ASSERT_TRUE(addFiles(session, window, { two }));
    const QString autosavePath = session.path("work/crash.autosave.zvrj");
    const ProjectRecord autosave
        = waitForProject(autosavePath, [&](const ProjectRecord& p) { return p.count(Timeline::VideoTrack, two) == 1; });
    ASSERT_EQ(autosave.clips.size(), 4u) << autosave;
    session.kill();
    EXPECT_EQ(digest(project), savedBytes) << "the kill leaves the saved project as it was";

    // The next start offers the session back; Yes is the default answer.
    session.start();
    const QString question = session.waitForWindow("Recover editing session");
    ASSERT_FALSE(question.isEmpty()) << session.windows().join('\n').toStdString() << session.log().toStdString();
    session.keys(question, { "Return" });
    ASSERT_TRUE(session.waitForWindowGone("Recover editing session"));
    window = session.waitForWindow(kMainWindow + "crash");
    ASSERT_FALSE(window.isEmpty()) << session.windows().join('\n').toStdString();

    // What was restored comes back in a copy saved from it.
    const QString restored = session.path("work/restored.zvrj");
    ASSERT_TRUE(saveProjectAs(session, window, "ctrl+shift+s", restored));
    EXPECT_EQ(readProject(restored), autosave);
    EXPECT_EQ(digest(project), savedBytes) << "restoring leaves the saved project as it was";
    EXPECT_EQ(readProject(project), saved);
    session.keys(window, { "ctrl+q" });
    EXPECT_EQ(session.waitForExit(), 0) << session.log().toStdString();
}

} // namespace
} // namespace EndToEnd
