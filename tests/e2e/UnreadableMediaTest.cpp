// Files that cannot be opened, imported beside a good movie as a user picks them in the add dialog: the program says
// that some of the files can't be opened, naming each with why, makes clips of the good movie only, and still ends at
// once when the user leaves by File > Exit.
#include "Accessibility.h"
#include "Media.h"
#include "Steps.h"

#include "MediaFixtures.h"
#include "Timeline/TrackType.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <gtest/gtest.h>

#include <iostream>

namespace EndToEnd {
namespace {

// Writes `bytes` at `path`.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The first `bytes` bytes of a picture, as a download that broke off leaves it.
QByteArray pictureCutShort(int bytes)
{
    QFile whole(QString::fromStdString(MediaFixtures::Generate(
        "e2e-testsrc-picture.png", { "-f", "lavfi", "-i", "testsrc=size=320x240", "-frames:v", "1" })));
    if (!whole.open(QIODevice::ReadOnly) || whole.size() <= bytes)
        return QByteArray();
    return whole.read(bytes);
}

// Imports `good` and the `bad` files together through the add dialog of a first start; the report of the files that
// can't be opened is pictured as `screenshot`, read by `reader` when one is given (its texts into `shown`), and closed
// with its default button. The main window, or empty when a step did not happen (the test has then failed).
QString importBesideAGoodMovie(Session& session, const QString& good, const QStringList& bad,
    const QString& screenshot = "e2e-unreadable-report", const Accessibility* reader = nullptr,
    QStringList* shown = nullptr)
{
    session.start();
    const QString window = session.waitForWindow(kMainWindow);
    EXPECT_FALSE(window.isEmpty()) << session.log().toStdString();
    if (window.isEmpty() || !addFiles(session, window, QStringList { good } + bad)) {
        ADD_FAILURE() << "the files were not added";
        return QString();
    }
    const QString report = session.waitForWindow("Can't open files");
    if (report.isEmpty()) {
        session.screenshot("e2e-unreadable-no-report");
        ADD_FAILURE() << "no report of the file that can't be opened";
        return QString();
    }
    QThread::msleep(300); // drawn
    session.screenshot(screenshot);
    if (reader && shown && reader->missing().isEmpty())
        waitFor(
            [&] {
                *shown = reader->labels("Can't open files");
                return shown->join('\n').contains("Some of the files");
            },
            30000);
    session.keys(report, { "Return" });
    EXPECT_TRUE(session.waitForWindowGone("Can't open files"));
    return window;
}

// The project as its autosave shows it once the good movie's picture and sound are on the timeline.
ProjectRecord projectWith(Session& session, const QString& good)
{
    return waitForProject(session.projectsFolder() + "/autosave.zvrj", [&](const ProjectRecord& p) {
        return p.count(Timeline::VideoTrack, good) == 1 && p.count(Timeline::VideoAudioTrack, good) == 1;
    });
}

TEST(UnreadableMedia, AFileThatCannotBeOpenedBesideAGoodOneLetsFileExitEndTheProgram)
{
    Session session;
    const QString good = session.path("work/good.mp4");
    const QString bad = session.path("work/notes.mp4");
    ASSERT_TRUE(QFile::copy(movie("e2e-testsrc.mp4", "testsrc", 2), good));
    ASSERT_TRUE(writeFile(bad, QByteArray(4096, 'x')));
    const QString window = importBesideAGoodMovie(session, good, { bad });
    if (window.isEmpty())
        return;
    const ProjectRecord project = projectWith(session, good);
    EXPECT_EQ(project.clips.size(), 2u) << project;
    // Saved, the project leaves without a question.
    ASSERT_TRUE(saveProjectAs(session, window, "ctrl+s", session.path("work/kept.zvrj")));
    EXPECT_EQ(readProject(session.path("work/kept.zvrj")), project);

    // File > Exit: the File menu by its mnemonic, then " E&xit".
    session.keys(window, { "alt+f" });
    QThread::msleep(500);
    QElapsedTimer clock;
    clock.start();
    session.keys(QString(), { "x" });
    // The program used to wait for the media side for ever. It ends in a few seconds on a quiet machine; a loaded
    // one stretches the other senders' usual wait (the preview's), which the check of the log below tells apart.
    EXPECT_EQ(session.waitForExit(30000), 0) << session.log().toStdString();
    std::cout << "the program ended " << clock.elapsed() << " ms after File > Exit" << std::endl;
    EXPECT_FALSE(session.log().contains("Waiting for Media::Controller")) << session.log().toStdString();
}

TEST(UnreadableMedia, APictureCutShortIsRefusedAndMakesNoClip)
{
    Session session;
    const QString good = session.path("work/good.mp4");
    const QString cut = session.path("work/cut.png");
    ASSERT_TRUE(QFile::copy(movie("e2e-testsrc.mp4", "testsrc", 2), good));
    const QByteArray bytes = pictureCutShort(606);
    ASSERT_EQ(bytes.size(), 606);
    ASSERT_TRUE(writeFile(cut, bytes));
    if (importBesideAGoodMovie(session, good, { cut }).isEmpty())
        return;
    const ProjectRecord project = projectWith(session, good);
    EXPECT_EQ(project.clips.size(), 2u) << "the good movie's picture and sound, nothing of the picture\n" << project;
    for (int track :
        { Timeline::VideoTrack, Timeline::VideoAudioTrack, Timeline::LinkedAudioTrack, Timeline::FreeAudioTrack })
        EXPECT_EQ(project.count(track, cut), 0) << project;
}

// A text renamed as a movie, a picture cut short and a valid picture too large to decode: the report names each with
// why it can't be used, in words the user reads.
TEST(UnreadableMedia, TheReportNamesEachFileWithWhy)
{
    Accessibility reader;
    Session session;
    if (reader.missing().isEmpty())
        session.setVariables(reader.variables());
    const QString good = session.path("work/good.mp4");
    const QString notes = session.path("work/notes.mp4");
    const QString cut = session.path("work/cut.png");
    const QString huge = session.path("work/huge.png");
    ASSERT_TRUE(QFile::copy(movie("e2e-testsrc.mp4", "testsrc", 2), good));
    ASSERT_TRUE(writeFile(notes, QByteArray(4096, 'x')));
    ASSERT_TRUE(writeFile(cut, pictureCutShort(606)));
    ASSERT_TRUE(QFile::copy(QString::fromStdString(MediaFixtures::BlankPng(16384, 16384)), huge));
    QStringList shown;
    if (importBesideAGoodMovie(session, good, { notes, cut, huge }, "e2e-unreadable-reasons", &reader, &shown)
            .isEmpty())
        return;
    EXPECT_EQ(projectWith(session, good).clips.size(), 2u);
    if (!reader.missing().isEmpty())
        GTEST_SKIP() << "the report's text can not be read: " << reader.missing().toStdString();
    const QString text = shown.join('\n');
    std::cout << "the report reads:\n" << text.toStdString() << std::endl;
    EXPECT_TRUE(text.contains("Some of the files can't be opened.")) << text.toStdString();
    EXPECT_TRUE(text.contains("notes.mp4: it is not a media file")) << text.toStdString();
    EXPECT_TRUE(text.contains("cut.png: it is damaged and can't be decoded")) << text.toStdString();
    EXPECT_TRUE(text.contains(
        "huge.png: the picture is too large: 16384 x 16384 pixels, where at most 16255 x 16255 can be opened"))
        << text.toStdString();
}

} // namespace
} // namespace EndToEnd
