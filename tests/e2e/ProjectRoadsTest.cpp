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
#include <QRegularExpression>
#include <QThread>

#include <gtest/gtest.h>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

#include <algorithm>
#include <iostream>
#include <map>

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

// The labels of the window `title` once there are any: the program joins the accessibility bus a moment after its
// windows show.
QStringList labelsOnceShown(const Accessibility& reader, const QString& title)
{
    QStringList labels;
    waitFor(
        [&] {
            labels = reader.labels(title);
            return !labels.isEmpty();
        },
        30000);
    return labels;
}

// The entries of a bundle, by name; empty when it does not read.
std::map<QString, QByteArray> entriesOf(const QString& path)
{
    std::map<QString, QByteArray> entries;
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdUnzip))
        return entries;
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        QuaZipFile entry(&zip);
        if (entry.open(QIODevice::ReadOnly))
            entries[zip.getCurrentFileName()] = entry.readAll();
    }
    return entries;
}

bool writeEntries(const QString& path, const std::map<QString, QByteArray>& entries)
{
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdCreate))
        return false;
    for (const auto& [name, bytes] : entries) {
        QuaZipFile entry(&zip);
        if (!entry.open(QIODevice::WriteOnly, QuaZipNewInfo(name)) || entry.write(bytes) != bytes.size())
            return false;
        entry.close();
    }
    zip.close();
    return zip.getZipError() == 0;
}

// A saved project edited as no program writes it: a start beyond 64 bits, which read as 0 and moved its clip to the
// front, and sources of no length, which played black. The program named at the start refuses each with the load's
// words, and while it says so the window shows no format, there being no project yet.
TEST(ProjectRoads, AProjectOfTimesNoProjectHoldsIsRefusedAtTheStart)
{
    Accessibility reader;
    Session fresh;
    const QString movie = fresh.path("media/clip.mp4");
    ASSERT_TRUE(QFile::copy(EndToEnd::movie("e2e-testsrc.mp4", "testsrc", 2), movie));
    const QString second = fresh.path("media/bars.mp4");
    ASSERT_TRUE(QFile::copy(EndToEnd::movie("e2e-smptebars.mp4", "smptebars", 2), second));
    const ProjectRecord saved
        = savedAfterStart(fresh, {}, QString(), { movie, second }, fresh.path("good.zvrj"), QStringLiteral("unused"));
    ASSERT_TRUE(saved.read);
    const std::map<QString, QByteArray> good = entriesOf(fresh.path("good.zvrj"));
    ASSERT_TRUE(good.count("project.xml"));
    const QByteArray project = good.at("project.xml");

    struct Case
    {
        const char* name;
        QRegularExpression from;
        QString to;
    };
    const Case cases[] = {
        { "overflow", QRegularExpression(R"(<timestamp type="int64_t" value="2000"/>)"),
            R"(<timestamp type="int64_t" value="99999999999999999999"/>)" },
        { "no-source-length", QRegularExpression(R"(<sourceDuration type="int64_t" value="\d+"/>)"),
            R"(<sourceDuration type="int64_t" value="0"/>)" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Session session;
        if (reader.missing().isEmpty())
            session.setVariables(reader.variables());
        std::map<QString, QByteArray> edited = good;
        QString text = QString::fromUtf8(project);
        const QString before = text;
        text.replace(c.from, c.to);
        ASSERT_NE(text, before) << "nothing to edit";
        edited["project.xml"] = text.toUtf8();
        const QString path = session.path(QString("%1.zvrj").arg(c.name));
        ASSERT_TRUE(writeEntries(path, edited));
        session.start({ path });
        const QString box = session.waitForWindow("Can't load project file");
        ASSERT_FALSE(box.isEmpty()) << "opened without a word\n" << session.windows().join('\n').toStdString();
        session.screenshot(QString("refused-%1").arg(c.name));
        if (reader.missing().isEmpty()) {
            QString title;
            for (const QString& window : session.windows()) {
                if (window.contains(kMainWindow))
                    title = window.mid(window.indexOf(' ') + 1);
            }
            const QStringList information = labelsOnceShown(reader, title);
            std::cout << c.name << ": the window's labels while refused: " << information.join(" | ").toStdString()
                      << std::endl;
            EXPECT_FALSE(information.isEmpty()) << title.toStdString();
            for (const QString& label : information)
                EXPECT_FALSE(label.contains(QRegularExpression(R"(^\d+x\d+ )"))) << label.toStdString();
        }
        session.keys(box, { "Return" });
        EXPECT_TRUE(session.waitForWindowGone("Can't load project file"));
        const QString window = session.waitForWindow(kMainWindow + "New Project");
        EXPECT_FALSE(window.isEmpty()) << session.windows().join('\n').toStdString();
        session.keys(window, { "ctrl+q" });
        EXPECT_EQ(session.waitForExit(), 0) << session.log().toStdString();
    }
}

// A project saved on a small file system of its own, which then refuses the next save: mounted again read-only, or
// full. Saving says so in the system's words, and the autosave that fails beside it adds no second box, whether it
// failed first (its notice then gives way to the save's box) or after.
TEST(ProjectRoads, ASaveThatTheDiskRefusesSaysWhyInOneBox)
{
    Accessibility reader;
    const struct
    {
        const char* name;
        QString reason;
        bool autosaveFirst; // the save waits for the autosave's notice
    } cases[] = { { "read-only", "Read-only file system", true }, { "full", "No space left on device", false } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Session session;
        const SmallDisk disk(session.path("stick"), 64);
        if (!disk.mounted)
            GTEST_SKIP() << "no tmpfs could be mounted (mounting needs root): " << disk.error.toStdString();
        if (reader.missing().isEmpty())
            session.setVariables(reader.variables());
        const QString movie = session.path("media/clip.mp4");
        ASSERT_TRUE(QFile::copy(EndToEnd::movie("e2e-testsrc.mp4", "testsrc", 2), movie));
        const QString second = session.path("media/bars.mp4");
        ASSERT_TRUE(QFile::copy(EndToEnd::movie("e2e-smptebars.mp4", "smptebars", 2), second));
        session.start();
        const QString window = session.waitForWindow(kMainWindow + "New Project");
        ASSERT_FALSE(window.isEmpty()) << session.windows().join('\n').toStdString();
        ASSERT_TRUE(addFiles(session, window, { movie }));
        const QString project = disk.folder + "/trip.zvrj";
        ASSERT_TRUE(saveProjectAs(session, window, "ctrl+s", project)) << session.windows().join('\n').toStdString();
        if (c.reason.startsWith("Read-only")) {
            ASSERT_TRUE(disk.readOnly());
        } else {
            // To the last byte: a small project fits in what a coarser fill leaves.
            ASSERT_TRUE(disk.fill(0));
            QFile rest(disk.folder + "/rest.bin");
            ASSERT_TRUE(rest.open(QIODevice::WriteOnly));
            const QByteArray piece(512, 'x');
            while (rest.write(piece) == piece.size() && rest.flush()) { }
        }

        ASSERT_TRUE(addFiles(session, window, { second }));
        ASSERT_TRUE(waitFor([&] { return session.windowTitle(window).endsWith("*"); }, 30000));
        if (c.autosaveFirst) {
            const QString notice = session.waitForWindow("Can't save project file", 30000);
            ASSERT_FALSE(notice.isEmpty()) << session.windows().join('\n').toStdString();
        }
        session.keys(window, { "ctrl+s" });
        const QString box = session.waitForWindow("Can't save project file");
        ASSERT_FALSE(box.isEmpty()) << session.windows().join('\n').toStdString();
        // The autosave of the change comes within ten seconds, and fails as the save did.
        QThread::msleep(12000);
        const QStringList windows = session.windows();
        session.screenshot(QString("save-refused-%1").arg(c.name));
        std::cout << c.name << ": the windows after the failed save and autosave: " << windows.join(" | ").toStdString()
                  << std::endl;
        EXPECT_EQ(windows.filter("Can't save project file").size(), 1) << windows.join('\n').toStdString();
        if (reader.missing().isEmpty()) {
            const QString told = labelsOnceShown(reader, "Can't save project file").join('\n');
            std::cout << c.name << ": the save's box reads: " << told.toStdString() << std::endl;
            EXPECT_TRUE(told.contains("Cannot save the project file '" + project + "'. " + c.reason))
                << told.toStdString();
        }
        session.kill();
    }
}

// Without a web browser, Help Topics says the page could not be opened, in a box that bears the program's name as its
// other boxes bear a title.
TEST(ProjectRoads, HelpWithoutAWebBrowserSaysSoInABoxOfTheProgramsName)
{
    Accessibility reader;
    Session session;
    if (reader.missing().isEmpty())
        session.setVariables(reader.variables());
    session.setWebAddress("HELP_URL_menu", "https://example.org/help");
    // No browser: none named by the environment, and no program on the path to hand the address to.
    ASSERT_TRUE(QDir().mkpath(session.path("nothing")));
    session.setVariable("PATH", session.path("nothing"));
    session.setVariable("BROWSER", "");
    session.setVariable("DEFAULT_BROWSER", "");
    session.start();
    const QString window = session.waitForWindow(kMainWindow + "New Project");
    ASSERT_FALSE(window.isEmpty()) << session.windows().join('\n').toStdString();
    QString box;
    waitFor(
        [&] {
            session.keys(window, { "F1" });
            for (const QString& entry : session.windows()) {
                if (entry.section(' ', 0, 0) != window && !entry.contains("splicerly")
                    && !entry.contains("Analysing files") && !entry.contains("Export"))
                    box = entry;
            }
            return !box.isEmpty();
        },
        30000);
    session.screenshot("help-without-a-browser");
    std::cout << "the box: " << box.toStdString() << std::endl;
    ASSERT_FALSE(box.isEmpty()) << session.windows().join('\n').toStdString();
    EXPECT_EQ(box.section(' ', 1), "Splicerly") << session.windows().join('\n').toStdString();
    if (reader.missing().isEmpty()) {
        const QString told = labelsOnceShown(reader, "Splicerly").join('\n');
        std::cout << "it reads: " << told.toStdString() << std::endl;
        EXPECT_TRUE(told.contains("no web browser was found")) << told.toStdString();
    }
    session.keys(box.section(' ', 0, 0), { "Return" });
    session.keys(window, { "ctrl+q" });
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
    session.setVariables(reader.variables());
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
    // The missing movie's clip stands last; the total time counts it, as the timeline shows it.
    QStringList information;
    waitFor(
        [&] {
            information = reader.labels(session.windowTitle(window));
            return information.contains("00:04");
        },
        30000);
    session.screenshot("missing-file-last-total-time");
    std::cout << "the window's labels: " << information.join(" | ").toStdString() << std::endl;
    EXPECT_TRUE(information.contains("00:04")) << information.join(" | ").toStdString();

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
    // The kept movie's two seconds, then the missing one's two seconds of black and silence.
    EXPECT_NEAR(probed.duration, 4.0, 0.1) << "the missing movie's clip keeps its place at the end";
    session.keys(window, { "ctrl+q" });
    EXPECT_EQ(session.waitForExit(), 0) << session.log().toStdString();
}

} // namespace
} // namespace EndToEnd
