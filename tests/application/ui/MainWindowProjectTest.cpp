// The project roads of the main window over the real controllers: the first save, the close, open and new roads
// against every outcome of the save they may ask for, loads with missing files, damaged, older and newer bundles, the
// restore question, an open request that arrives during a question, and a window closed inside a load's question.
// A new project gives back the memory kept for the pictures of the one before, and trims the C library's arenas off the
// interface thread.
#include "MainWindowStage.h"

#include "Filesystem.h"
#include "settings/Settings.h"

#include "Korrin/ClientAPI/OpenSource.h"
#include "Korrin/Proc/PicturePool.h"

#include <QBuffer>
#include <QDataStream>
#include <QGraphicsView>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include <dlfcn.h>
#include <glog/logging.h>
#include <time.h>
#include <zlib.h>

namespace MainWindowTest {
namespace {

// The threads that trimmed the C library's arenas, in order: the program's calls of malloc_trim reach the test's own,
// below, which notes the thread and calls the library's.
std::mutex trimsMutex;
std::vector<std::thread::id> trimThreads;

void noteTrim()
{
    const std::lock_guard<std::mutex> lock(trimsMutex);
    trimThreads.push_back(std::this_thread::get_id());
}

std::vector<std::thread::id> trims()
{
    const std::lock_guard<std::mutex> lock(trimsMutex);
    return trimThreads;
}

using Roads = WindowStage;

QString movieCopy(const WindowStage& stage, const char* fixture, const QString& name, double seconds = 1)
{
    const QString to = stage.path(name);
    QFile::remove(to);
    EXPECT_TRUE(QFile::copy(movie(fixture, seconds), to));
    return to;
}

TEST(MainWindowProject, FirstSaveShowsSavingThenSavedAndHeadsTheRecentProjects)
{
    WindowStage stage;
    stage.window->show();
    ASSERT_TRUE(stage.addFiles({ movieCopy(stage, "roads-one.mp4", "one.mp4") }, 2));
    ASSERT_TRUE(runUntil([&] { return !stage.state().isSaved; }));
    ASSERT_TRUE(runUntil([&] { return stage.window->isWindowModified(); }));

    const QString target = stage.path("first.zvrj");
    stage.choosers.answer({ target });
    stage.window->saveProject();
    EXPECT_EQ(stage.choosers.calls().size(), 1u) << "a project never saved asks where";
    EXPECT_TRUE(QFileInfo(target).isFile());
    EXPECT_TRUE(stage.state().isSaved);
    EXPECT_EQ(stage.form().stackedSaveState->currentIndex(), MainWindow::SaveStateSaving);
    EXPECT_FALSE(stage.window->isWindowModified());
    EXPECT_EQ(Filesystem::recentProjects().value(0), Filesystem::cleanPath(target));
    ASSERT_TRUE(runUntil([&] { return stage.form().stackedSaveState->currentIndex() == MainWindow::SaveStateSaved; }));
    ASSERT_TRUE(runUntil([&] { return stage.form().stackedSaveState->currentIndex() == MainWindow::SaveStateEmpty; }));
    ASSERT_TRUE(runUntil([&] { return stage.window->windowTitle().contains(" - first [*]"); }, 2000))
        << stage.window->windowTitle().toStdString();

    // A saved project saves to its path without asking.
    stage.window->saveProject();
    EXPECT_EQ(stage.choosers.calls().size(), 1u);
}

// A window made after a saved project's window is gone, as at the program's next start: the File menu's Recent
// Projects can be opened, lists the project, and its entry opens it.
TEST(MainWindowProject, TheRecentProjectsMenuOfTheNextWindowOpensTheSavedProject)
{
    QTemporaryDir kept;
    const QString target = kept.path() + "/recent.zvrj";
    const QString media = kept.path() + "/one.mp4";
    ASSERT_TRUE(QFile::copy(movie("recent-one.mp4", 1), media));
    {
        WindowStage first;
        first.window->show();
        ASSERT_TRUE(first.addFiles({ media }, 2));
        first.choosers.answer({ target });
        first.window->saveProjectAs();
        ASSERT_TRUE(QFileInfo(target).isFile());
        ASSERT_EQ(Filesystem::recentProjects().value(0), Filesystem::cleanPath(target));
    }
    WindowStage next;
    next.window->show();
    QMenu* recent = next.form().menuRecentProjects;
    ASSERT_TRUE(runUntil([&] { return recent->menuAction()->isEnabled(); }, 3000))
        << "enabled " << recent->isEnabled() << " entries " << recent->actions().size();
    ASSERT_FALSE(recent->actions().isEmpty());
    EXPECT_EQ(recent->actions().front()->text(), Filesystem::cleanPath(target));
    recent->actions().front()->trigger();
    EXPECT_TRUE(runUntil([&] { return next.timeline().clips.size() == 2; }));
}

// How the save that a road asks for ends.
enum class SaveOutcome { Saved, Cancelled, WriteFails, UnderProc };
enum class Road { Close, Open, New };

struct RoadCase
{
    Road road;
    SaveOutcome outcome;
};

std::string nameOf(const testing::TestParamInfo<RoadCase>& info)
{
    const char* roads[] = { "Close", "Open", "New" };
    const char* outcomes[] = { "Saved", "Cancelled", "WriteFails", "UnderProc" };
    return std::string(roads[int(info.param.road)]) + outcomes[int(info.param.outcome)];
}

class SaveOnTheWay : public testing::TestWithParam<RoadCase>
{
};

TEST_P(SaveOnTheWay, OnlyASaveThatHappenedLetsTheRoadGoOn)
{
    const RoadCase c = GetParam();
    WindowStage stage;
    stage.window->show();
    // Another project to open, saved beforehand.
    const QString other = stage.path("other.zvrj");
    ASSERT_TRUE(stage.saveProjectOf({ movieCopy(stage, "roads-two.mp4", "two.mp4") }, 2, other));
    stage.project().sendSaveLoad(State::SaveLoad<Timeline::Object>::Prepare);
    stage.project().sendSaveLoad(State::SaveLoad<Timeline::Object>::Ready);
    ASSERT_TRUE(stage.state().isSaved);
    ASSERT_TRUE(stage.timeline().clips.empty());

    // The project of the road: one movie and three clips' worth of edits, never saved.
    ASSERT_TRUE(stage.addFiles(
        { movieCopy(stage, "roads-one.mp4", "one.mp4"), movieCopy(stage, "roads-three.mp4", "three.mp4") }, 4));
    ASSERT_TRUE(runUntil([&] { return !stage.state().isSaved; }));

    QFile blocker(stage.path("blocker"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)); // a file where the save wants a folder
    blocker.close();
    const QString target = stage.path("road.zvrj");
    BoxScript boxes;
    boxes.click("Save");
    switch (c.outcome) {
    case SaveOutcome::Saved:
        stage.choosers.answer({ target });
        break;
    case SaveOutcome::Cancelled:
        stage.choosers.answer({});
        break;
    case SaveOutcome::WriteFails:
        stage.choosers.answer({ stage.path("blocker/road.zvrj") });
        boxes.click("OK");
        stage.choosers.answer({}); // asked again after the failure: the user gives up
        break;
    case SaveOutcome::UnderProc:
        stage.choosers.answer({ "/proc/road.zvrj" });
        boxes.click("OK");
        stage.choosers.answer({});
        break;
    }
    if (c.road == Road::Open)
        stage.choosers.answer({ other }); // the open dialog, when the road gets there
    if (c.road == Road::New && c.outcome == SaveOutcome::Saved)
        boxes.then([](QDialog* dialog) { dialog->close(); }); // the new project's dialog

    switch (c.road) {
    case Road::Close:
        stage.window->close();
        break;
    case Road::Open:
        stage.window->openProject();
        break;
    case Road::New:
        stage.window->newProject();
        break;
    }
    EXPECT_TRUE(boxes.done());
    const bool saved = c.outcome == SaveOutcome::Saved;
    EXPECT_EQ(QFileInfo(target).isFile(), saved);
    if (c.outcome == SaveOutcome::WriteFails || c.outcome == SaveOutcome::UnderProc) {
        ASSERT_GE(boxes.seen.size(), 2u);
        EXPECT_EQ(boxes.seen[1].title, "Can't save project file");
        // The message names the file and adds the system's reason.
        const QString path = c.outcome == SaveOutcome::WriteFails ? stage.path("blocker/road.zvrj") : "/proc/road.zvrj";
        const QString told = "Cannot save the project file '" + path + "'. ";
        EXPECT_TRUE(boxes.seen[1].text.startsWith(told)) << boxes.seen[1].text.toStdString();
        EXPECT_GT(boxes.seen[1].text.size(), told.size() + 3) << boxes.seen[1].text.toStdString();
        if (c.outcome == SaveOutcome::WriteFails)
            EXPECT_EQ(boxes.seen[1].text, told + strerror(ENOTDIR));
    }
    if (!saved) {
        // The road stopped: the window is open and the project is as it was.
        EXPECT_TRUE(stage.window->isVisible());
        EXPECT_EQ(stage.timeline().clips.size(), 4u);
        EXPECT_FALSE(stage.state().isSaved);
        return;
    }
    EXPECT_TRUE(stage.state().isSaved);
    switch (c.road) {
    case Road::Close:
        EXPECT_FALSE(stage.window->isVisible());
        break;
    case Road::Open:
        EXPECT_EQ(stage.timeline().clips.size(), 2u);
        EXPECT_EQ(stage.project().savePath(), other);
        break;
    case Road::New:
        EXPECT_TRUE(stage.timeline().clips.empty());
        EXPECT_TRUE(stage.project().savePath().isEmpty());
        break;
    }
}

std::vector<RoadCase> allRoads()
{
    std::vector<RoadCase> cases;
    for (Road road : { Road::Close, Road::Open, Road::New }) {
        for (SaveOutcome outcome :
            { SaveOutcome::Saved, SaveOutcome::Cancelled, SaveOutcome::WriteFails, SaveOutcome::UnderProc })
            cases.push_back({ road, outcome });
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(MainWindowProject, SaveOnTheWay, testing::ValuesIn(allRoads()), nameOf);

// The visible message boxes that leave the window's work going on.
std::vector<QMessageBox*> notices()
{
    std::vector<QMessageBox*> found;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<QMessageBox*>(widget);
        if (box && box->isVisible() && box->windowModality() == Qt::NonModal)
            found.push_back(box);
    }
    return found;
}

// An autosave that cannot be written says so once, with the file and the system's reason, in a box that leaves the
// work going on; the project stays unsaved and nothing half written is left.
TEST(AutosaveFailure, AnAutosaveThatCannotBeWrittenSaysWhyOnceAndTheWorkGoesOn)
{
    WindowStage stage;
    stage.window->show();
    // The projects folder, where a project never saved autosaves, is a file.
    const QString projects = stage.path("projects");
    ASSERT_TRUE(QDir(projects).removeRecursively());
    {
        QFile blocker(projects);
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        blocker.write("in the way");
    }
    ASSERT_TRUE(stage.addFiles({ movieCopy(stage, "autosave-one.mp4", "one.mp4") }, 2));
    ASSERT_TRUE(runUntil([] { return !notices().empty(); }, 30000)) << "the failed autosave is told";
    const std::vector<QMessageBox*> shown = notices();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0]->windowTitle(), "Can't save project file");
    const QString text = QTextDocumentFragment::fromHtml(shown[0]->text()).toPlainText();
    EXPECT_EQ(
        text, "Cannot save the project file '" + projects + "/autosave.zvrj'. " + QString::fromUtf8(strerror(ENOTDIR)));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "nothing waits for the box";
    EXPECT_FALSE(stage.state().isAutoSaved);
    EXPECT_FALSE(stage.state().isSaved);

    // The work goes on, and the next failures of the run are not told again.
    ASSERT_TRUE(stage.addFiles({ movieCopy(stage, "autosave-two.mp4", "two.mp4") }, 4));
    runUntil([] { return false; }, 11000);
    EXPECT_EQ(notices().size(), 1u);
    EXPECT_EQ(QFileInfo(projects).size(), 10) << "the file in the way is left alone";
    shown[0]->accept();
    EXPECT_TRUE(runUntil([] { return notices().empty(); }, 2000));
}

// A disk that refuses both the autosave and the save is told by one box at once: the save's box takes the place of
// the autosave's notice, and an autosave that fails while the save's box shows adds none.
TEST(AutosaveFailure, ASaveThatFailsAsTheAutosaveDidShowsOneBox)
{
    for (const bool noticeFirst : { true, false }) {
        SCOPED_TRACE(noticeFirst ? "the autosave's notice first" : "the save's box first");
        WindowStage stage;
        stage.window->show();
        // The projects folder, where a project never saved autosaves, becomes a file: at once, or after a first
        // autosave.
        const QString projects = stage.path("projects");
        const auto block = [&] {
            ASSERT_TRUE(QDir(projects).removeRecursively());
            QFile blocker(projects);
            ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
            blocker.write("in the way");
        };
        if (noticeFirst)
            block();
        ASSERT_TRUE(stage.addFiles({ movieCopy(stage, "refused-one.mp4", "one.mp4") }, 2));
        if (noticeFirst) {
            ASSERT_TRUE(runUntil([] { return !notices().empty(); }, 30000)) << "the failed autosave is told";
        } else {
            ASSERT_TRUE(runUntil([&] { return stage.state().isAutoSaved; }, 30000));
            block();
            ASSERT_TRUE(stage.addFiles({ movieCopy(stage, "refused-two.mp4", "two.mp4") }, 4));
        }
        std::size_t noticesWithTheBox = 99;
        bool autosaveFailed = false;
        BoxScript boxes;
        boxes.then([&](QDialog* dialog) {
            // The next autosave comes within ten seconds of the last.
            autosaveFailed = runUntil([&] { return stage.state().autoSaveFailure != nullptr; }, 15000);
            runUntil([] { return false; }, 300);
            noticesWithTheBox = notices().size();
            BoxScript::clicking("OK")(dialog);
        });
        EXPECT_FALSE(stage.project().save(projects + "/p.zvrj"));
        EXPECT_TRUE(boxes.done());
        EXPECT_TRUE(autosaveFailed);
        EXPECT_EQ(noticesWithTheBox, 0u) << "one box at once";
        ASSERT_EQ(boxes.seen.size(), 1u);
        EXPECT_EQ(boxes.seen[0].title, "Can't save project file");
    }
}

// A saved project of two movies whose files are then taken away.
struct MissingFiles
{
    explicit MissingFiles(WindowStage& stage)
    {
        QDir().mkpath(stage.path("media"));
        const QString one = movieCopy(stage, "missing-one.mp4", "media/one.mp4");
        const QString two = movieCopy(stage, "missing-two.mp4", "media/two.mp4");
        project = stage.path("missing.zvrj");
        EXPECT_TRUE(stage.saveProjectOf({ one, two }, 4, project));
        moved = stage.path("moved.mp4");
        EXPECT_TRUE(QFile::rename(one, moved));
        EXPECT_TRUE(QFile::remove(two));
        stage.project().sendSaveLoad(State::SaveLoad<Timeline::Object>::Prepare);
        stage.project().sendSaveLoad(State::SaveLoad<Timeline::Object>::Ready);
    }
    QString project;
    QString moved;
};

TEST(MainWindowProject, MissingFilesAreAskedAboutOneByOne)
{
    WindowStage stage;
    stage.window->show();
    MissingFiles files(stage);
    ASSERT_TRUE(stage.timeline().clips.empty());

    // Skip both: the load completes with the clips still at their old paths.
    {
        BoxScript boxes;
        boxes.click("Skip").click("Skip");
        stage.window->openProject(files.project);
        EXPECT_TRUE(boxes.done());
        ASSERT_EQ(boxes.seen.size(), 2u);
        EXPECT_EQ(boxes.seen[0].title, "Can't open the file");
        EXPECT_EQ(stage.timeline().clips.size(), 4u);
        EXPECT_EQ(stage.project().savePath(), files.project);
    }
    stage.project().sendSaveLoad(State::SaveLoad<Timeline::Object>::Prepare);
    stage.project().sendSaveLoad(State::SaveLoad<Timeline::Object>::Ready);

    // Abort on the first: nothing more is asked and the project keeps what it had.
    {
        BoxScript boxes;
        boxes.click("Abort");
        stage.window->openProject(files.project);
        EXPECT_TRUE(boxes.done());
        EXPECT_EQ(boxes.seen.size(), 1u);
        EXPECT_TRUE(stage.timeline().clips.empty());
        EXPECT_TRUE(stage.project().savePath().isEmpty());
    }

    // Browse finds the moved file through the chooser; the other one is skipped.
    {
        BoxScript boxes;
        boxes.then([&](QDialog* dialog) {
            // Browse for the one that moved, skip the other.
            const bool aboutOne = qobject_cast<QMessageBox*>(dialog)->text().contains("one.mp4");
            if (aboutOne)
                stage.choosers.answer({ files.moved });
            BoxScript::clicking(aboutOne ? "Browse" : "Skip")(dialog);
        });
        boxes.then([&](QDialog* dialog) {
            const bool aboutOne = qobject_cast<QMessageBox*>(dialog)->text().contains("one.mp4");
            if (aboutOne)
                stage.choosers.answer({ files.moved });
            BoxScript::clicking(aboutOne ? "Browse" : "Skip")(dialog);
        });
        stage.window->openProject(files.project);
        EXPECT_TRUE(boxes.done());
        ASSERT_EQ(stage.timeline().clips.size(), 4u);
        int relocated = 0;
        for (const auto& entry : stage.timeline().clips)
            relocated += entry.first->file && entry.first->file->path && *entry.first->file->path == files.moved;
        EXPECT_EQ(relocated, 2) << "the moved movie's picture and sound";
        // The place found is a change of the project: the title marks it, and leaving asks about it.
        EXPECT_FALSE(stage.state().isSaved);
        EXPECT_TRUE(stage.window->isWindowModified());
        EXPECT_EQ(stage.project().savePath(), files.project);
    }

    // Saved, the project holds the place found, and the next open asks only about the file still missing.
    {
        BoxScript none;
        stage.window->saveProject();
        EXPECT_TRUE(none.seen.empty());
        EXPECT_TRUE(stage.state().isSaved);
        EXPECT_FALSE(stage.window->isWindowModified());
        QuaZip zip(files.project);
        ASSERT_TRUE(zip.open(QuaZip::mdUnzip));
        ASSERT_TRUE(zip.setCurrentFile("project.xml"));
        QuaZipFile entry(&zip);
        ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
        const QString xml = QString::fromUtf8(entry.readAll());
        EXPECT_TRUE(xml.contains(files.moved));
        EXPECT_FALSE(xml.contains(stage.path("media/one.mp4")));
    }
    stage.project().sendSaveLoad(State::SaveLoad<Timeline::Object>::Prepare);
    stage.project().sendSaveLoad(State::SaveLoad<Timeline::Object>::Ready);
    {
        BoxScript boxes;
        boxes.click("Skip");
        stage.window->openProject(files.project);
        EXPECT_TRUE(boxes.done());
        ASSERT_EQ(boxes.seen.size(), 1u);
        EXPECT_TRUE(boxes.seen[0].text.contains("two.mp4")) << boxes.seen[0].text.toStdString();
        EXPECT_TRUE(stage.state().isSaved) << "a file skipped changes nothing";
        EXPECT_FALSE(stage.window->isWindowModified());
    }
}

TEST(MainWindowProject, DamagedOlderAndNewerBundlesWarn)
{
    WindowStage stage;
    stage.window->show();
    QFile text(stage.path("text.zvrj"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("hello, this is no project");
    text.close();
    QFile old(stage.path("old.zvrj"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    {
        QDataStream stream(&old);
        stream << QString("v0.0001") << QString("the rest of an old project");
    }
    old.close();
    // A bundle of a later version of the program: its version file names a version above the one written here.
    const QString newer = stage.path("newer.zvrj");
    {
        QuaZip zip(newer);
        ASSERT_TRUE(zip.open(QuaZip::mdCreate));
        QuaZipFile versions(&zip);
        ASSERT_TRUE(versions.open(QIODevice::WriteOnly, QuaZipNewInfo("versions.xml")));
        versions.write("<?xml version=\"1.0\"?><versions><project file=\"project.xml\" version=\"4\"/></versions>");
        versions.close();
        zip.close();
        ASSERT_EQ(zip.getZipError(), 0);
    }

    struct Case
    {
        QString path;
        QString text;
    };
    const Case cases[] = {
        { text.fileName(), "Cannot open the project file '" + text.fileName() + "'. Wrong format or corrupted file." },
        { old.fileName(), "This project was created using an older version of Korrin " },
        { newer, "This project was created using a newer version of Korrin " },
        // A project that is no longer there, as a recent project's entry may name one, says so.
        { stage.path("gone/away.zvrj"),
            "Could not find the file away.zvrj at the specified location: " + stage.path("gone")
                + ". The file may have been moved or deleted." },
    };
    for (const Case& c : cases) {
        BoxScript boxes;
        boxes.click("OK");
        stage.window->openProject(c.path);
        ASSERT_EQ(boxes.seen.size(), 1u) << c.path.toStdString();
        EXPECT_EQ(boxes.seen[0].title, "Can't load project file");
        EXPECT_TRUE(boxes.seen[0].text.startsWith(c.text)) << boxes.seen[0].text.toStdString();
        EXPECT_TRUE(stage.timeline().clips.empty());
        // A failed load still enters the recent projects.
        EXPECT_EQ(Filesystem::recentProjects().value(0), Filesystem::cleanPath(c.path));
    }
}

// The project a start gives, by its formats and as the window's project information shows them.
struct StartedProject
{
    int width = 0;
    int height = 0;
    QString information;
    bool operator==(const StartedProject& other) const
    {
        return width == other.width && height == other.height && information == other.information;
    }
};

StartedProject startedProject(WindowStage& stage)
{
    stage.window->updateProjectInfo();
    return { stage.timeline().width, stage.timeline().height, stage.form().projectSettings->text() };
}

// A project named at start that is refused (cut off, empty, of a newer version) leaves the project a start without it
// gives, also when the start comes while the refusal is shown.
TEST(RefusedAtStart, AProjectRefusedAtTheStartLeavesTheProjectAFreshStartGives)
{
    StartedProject fresh;
    {
        WindowStage stage;
        stage.window->show();
        BoxScript boxes;
        boxes.then([](QDialog* dialog) { dialog->close(); }); // the new project's dialog
        stage.window->start();
        EXPECT_TRUE(boxes.done());
        fresh = startedProject(stage);
    }
    ASSERT_EQ(fresh.width, 1280);
    ASSERT_EQ(fresh.height, 720);

    QTemporaryDir folder;
    const auto file = [&](const QString& name, const QByteArray& bytes) {
        QFile out(folder.path() + "/" + name);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        return out.fileName();
    };
    QByteArray newer;
    {
        QBuffer buffer(&newer);
        QuaZip zip(&buffer);
        EXPECT_TRUE(zip.open(QuaZip::mdCreate));
        QuaZipFile versions(&zip);
        EXPECT_TRUE(versions.open(QIODevice::WriteOnly, QuaZipNewInfo("versions.xml")));
        versions.write("<?xml version=\"1.0\"?><versions><project file=\"project.xml\" version=\"4\"/></versions>");
        versions.close();
        zip.close();
    }
    const QString cases[] = {
        file("truncated.zvrj", newer.left(newer.size() / 2)),
        file("empty.zvrj", QByteArray()),
        file("newer.zvrj", newer),
    };
    for (const QString& path : cases) {
        SCOPED_TRACE(path.toStdString());
        WindowStage stage;
        stage.window->show();
        BoxScript boxes;
        QString informationWhileRefused = "not seen";
        boxes.then([&](QDialog* dialog) {
            stage.window->updateProjectInfo();
            informationWhileRefused = stage.form().projectSettings->text();
            stage.window->start(); // the start's timer fires while the refusal is shown
            BoxScript::clicking("OK")(dialog);
        });
        boxes.then([](QDialog* dialog) { dialog->close(); }); // the new project's dialog
        stage.window->openProject(path);
        EXPECT_TRUE(boxes.done());
        ASSERT_FALSE(boxes.seen.empty());
        EXPECT_EQ(boxes.seen[0].title, "Can't load project file");
        EXPECT_TRUE(stage.project().savePath().isEmpty());
        EXPECT_EQ(startedProject(stage), fresh) << stage.form().projectSettings->text().toStdString();
        EXPECT_EQ(informationWhileRefused, "") << "no format while there is no project";
    }
}

// The log lines written while it lives.
class LoadLog : public google::LogSink
{
public:
    LoadLog() { google::AddLogSink(this); }
    ~LoadLog() override { google::RemoveLogSink(this); }
    void send(google::LogSeverity, const char*, const char*, int, const google::LogMessageTime&, const char* message,
        size_t length) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        lines += QString::fromUtf8(message, int(length)) + "\n";
    }
    QString text()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return lines;
    }

private:
    std::mutex mutex;
    QString lines;
};

double threadProcessorMs()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// A project whose clip previews each carry 60 MiB of zeros in a private chunk, a few hundred kilobytes in the zip,
// opens at once without them: each preview is dropped from the zip's directory, never unpacked, the log names the
// limit, and the clips make their pictures again from their files.
TEST(MainWindowProject, PreviewsLargerThanTheirPicturesAreDroppedAndMadeAgain)
{
    WindowStage stage;
    stage.window->show();
    ASSERT_TRUE(stage.addFiles({ movieCopy(stage, "padded-one.mp4", "one.mp4") }, 2));
    const auto previews = [&] {
        std::size_t count = 0;
        for (const auto& entry : stage.timeline().clips)
            count += entry.first->preview != nullptr;
        return count;
    };
    ASSERT_TRUE(runUntil([&] { return previews() > 0; })) << "the picture's clip gets a preview";
    const std::size_t previewsSaved = previews();
    const QString saved = stage.path("previews.zvrj");
    ASSERT_TRUE(stage.project().save(saved));

    const QString padded = stage.path("padded.zvrj");
    int paddedPreviews = 0;
    {
        QuaZip in(saved);
        ASSERT_TRUE(in.open(QuaZip::mdUnzip));
        QuaZip out(padded);
        ASSERT_TRUE(out.open(QuaZip::mdCreate));
        for (bool more = in.goToFirstFile(); more; more = in.goToNextFile()) {
            const QString name = in.getCurrentFileName();
            QuaZipFile entry(&in);
            ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
            QByteArray bytes = entry.readAll();
            entry.close();
            if (name.startsWith("images/")) {
                // After the signature and the header chunk: a chunk "paDd" (ancillary, private), which decoders skip.
                ASSERT_TRUE(bytes.startsWith("\x89PNG"));
                QByteArray chunk = QByteArray("\x03\xc0\x00\x00paDd", 8) + QByteArray(60 << 20, '\0');
                const auto crc
                    = crc32(0, reinterpret_cast<const Bytef*>(chunk.constData() + 4), uInt(chunk.size() - 4));
                for (int shift : { 24, 16, 8, 0 })
                    chunk.append(char(crc >> shift));
                bytes.insert(33, chunk);
                ++paddedPreviews;
            }
            QuaZipFile copy(&out);
            ASSERT_TRUE(copy.open(QIODevice::WriteOnly, QuaZipNewInfo(name), nullptr, 0, Z_DEFLATED, Z_BEST_SPEED));
            ASSERT_EQ(copy.write(bytes), bytes.size());
            copy.close();
        }
        out.close();
        ASSERT_EQ(out.getZipError(), 0);
    }
    ASSERT_EQ(paddedPreviews, int(previewsSaved));
    EXPECT_LT(QFileInfo(padded).size(), 2 << 20);

    const std::size_t clips = stage.timeline().clips.size();
    stage.project().sendSaveLoad(State::SaveLoad<Timeline::Object>::Prepare);
    stage.project().sendSaveLoad(State::SaveLoad<Timeline::Object>::Ready);
    LoadLog log;
    BoxScript none;
    const double started = threadProcessorMs();
    stage.window->openProject(padded);
    EXPECT_LT(threadProcessorMs() - started, 2000);
    EXPECT_TRUE(none.seen.empty()) << none.seen.front().text.toStdString();
    EXPECT_EQ(stage.project().savePath(), padded);
    EXPECT_EQ(stage.timeline().clips.size(), clips);
    EXPECT_TRUE(log.text().contains("dropped: it unpacks to ")) << log.text().toStdString();
    EXPECT_TRUE(log.text().contains("bytes a PNG of 114 x 114 pixels, a thumbnail's largest, can take"))
        << log.text().toStdString();
    EXPECT_TRUE(runUntil([&] { return previews() == previewsSaved; })) << "the pictures are made again";

    // The project as saved still opens.
    stage.window->openProject(saved);
    EXPECT_TRUE(none.seen.empty());
    EXPECT_TRUE(runUntil([&] { return stage.timeline().clips.size() == clips && previews() == previewsSaved; }));
}

// What the window shows of the project (its total time and whether Export is on) at each paint of the timeline while
// the timeline has clips.
class ShownWithClips : public QObject
{
public:
    explicit ShownWithClips(const WindowStage& stage)
        : stage(stage)
    {
        stage.form().timeline->findChild<QGraphicsView*>()->viewport()->installEventFilter(this);
    }
    std::vector<std::pair<QString, bool>> shown;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !stage.timeline().clips.empty())
            shown.emplace_back(stage.form().totalTime->text(), stage.form().exportButton->isEnabled());
        return QObject::eventFilter(watched, event);
    }

private:
    const WindowStage& stage;
};

// An opened project shows its length and can be exported from the first paint of its clips on: the total time waited
// for a timer that the first build of the project's streams held back (seconds for 10,000 clips), and the timeline's
// composition came a pass of the event loop after its clips, so the first paints of the clips read 00:00 with Export
// off.
TEST(MainWindowProject, AnOpenedProjectShowsItsTotalTimeAndExportWithItsFirstClips)
{
    WindowStage stage;
    stage.window->show();
    ASSERT_TRUE(stage.addFiles({ movieCopy(stage, "total-five.mp4", "five.mp4", 5) }, 2));
    const QString saved = stage.path("five.zvrj");
    ASSERT_TRUE(stage.project().save(saved));
    stage.project().sendSaveLoad(State::SaveLoad<Timeline::Object>::Prepare);
    stage.project().sendSaveLoad(State::SaveLoad<Timeline::Object>::Ready);
    ASSERT_TRUE(runUntil([&] { return stage.timeline().clips.empty() && stage.form().totalTime->text() == "00:00"; }));

    ShownWithClips paints(stage);
    stage.window->openProject(saved);
    ASSERT_TRUE(runUntil([&] { return !paints.shown.empty() && stage.form().totalTime->text() == "00:05"; }));
    for (const auto& [total, exportOn] : paints.shown) {
        EXPECT_EQ("00:05", total.toStdString());
        EXPECT_TRUE(exportOn);
    }
}

TEST(MainWindowProject, RestoreAsksAndYesLoadsTheAutosaveNoMakesANewProject)
{
    for (const bool yes : { true, false }) {
        SCOPED_TRACE(yes ? "Yes" : "No");
        QTemporaryDir folder;
        // The last project and the autosave a run that ended badly left of it.
        const QString last = folder.path() + "/last.zvrj";
        {
            WindowStage first;
            const QString media = folder.path() + "/one.mp4";
            ASSERT_TRUE(QFile::copy(movie("restore-one.mp4", 1), media));
            ASSERT_TRUE(first.saveProjectOf({ media }, 2, last));
            ASSERT_TRUE(QFile::copy(last, folder.path() + "/last.autosave.zvrj"));
        }
        installSamples();
        Controllers controllers(folder.path(), last);
        QPointer<MainWindow> window = new MainWindow(nullptr);
        ASSERT_FALSE(window->project()->autoSavePath().isEmpty());
        BoxScript boxes;
        QString informationWhileAsked = "not seen";
        boxes.then([&](QDialog* dialog) {
            window->updateProjectInfo();
            informationWhileAsked = window->form().projectSettings->text();
            BoxScript::clicking(yes ? "&Yes" : "&No")(dialog);
        });
        if (!yes)
            boxes.then([](QDialog* dialog) { dialog->close(); }); // the new project's dialog
        window->start();
        EXPECT_TRUE(boxes.done());
        ASSERT_EQ(boxes.seen.size(), yes ? 1u : 2u);
        EXPECT_EQ(boxes.seen[0].title, "Recover editing session");
        EXPECT_EQ(informationWhileAsked, "") << "no format while there is no project";
        window->updateProjectInfo();
        EXPECT_TRUE(window->form().projectSettings->text().contains(
            QString("%1x%2").arg(window->projectTimeline()->width).arg(window->projectTimeline()->height)))
            << window->form().projectSettings->text().toStdString();
        if (!yes) {
            EXPECT_EQ(boxes.seen[1].title, "New project");
        }
        if (yes) {
            EXPECT_EQ(window->projectTimeline()->clips.size(), 2u);
            EXPECT_FALSE(window->project()->isSaved()) << "a restored project is not saved";
            EXPECT_EQ(window->project()->savePath(), last);
            EXPECT_TRUE(window->isWindowModified()) << "the title marks the restored project as modified";
            // Saved to its own path, it is no longer modified.
            window->saveProject();
            EXPECT_TRUE(window->project()->isSaved());
            EXPECT_FALSE(window->isWindowModified());
        } else {
            EXPECT_TRUE(window->projectTimeline()->clips.empty());
            EXPECT_TRUE(window->project()->isSaved());
            EXPECT_FALSE(window->isWindowModified());
        }
        delete window.data();
        QCoreApplication::processEvents();
    }
}

// A project opened through the operating system, or named on the command line, reaches the window before its start
// has asked about the session a run that ended badly left behind. The autosave stays until the question is answered:
// Yes brings back the autosave of that very project, No opens the project as it was saved and drops the autosave.
TEST(MainWindowProject, AProjectOpenedBeforeTheStartWaitsForTheRestoreQuestion)
{
    for (const bool yes : { true, false }) {
        SCOPED_TRACE(yes ? "Yes" : "No");
        QTemporaryDir folder;
        const QString last = folder.path() + "/last.zvrj";
        const QString autosave = folder.path() + "/last.autosave.zvrj";
        {
            // Saved with one movie; the autosave holds a second one added after the save.
            WindowStage first;
            QStringList media;
            for (const char* name : { "held-one.mp4", "held-two.mp4" }) {
                media << folder.path() + "/" + name;
                ASSERT_TRUE(QFile::copy(movie(name, 1), media.back()));
            }
            ASSERT_TRUE(first.saveProjectOf({ media[0] }, 2, last));
            ASSERT_TRUE(first.saveProjectOf({ media[1] }, 4, folder.path() + "/later.zvrj"));
            ASSERT_TRUE(QFile::copy(folder.path() + "/later.zvrj", autosave));
        }
        installSamples();
        Controllers controllers(folder.path(), last);
        QPointer<MainWindow> window = new MainWindow(nullptr);
        ASSERT_EQ(window->project()->autoSavePath(), autosave);

        window->openProject(last);
        QCoreApplication::processEvents();
        EXPECT_TRUE(QFile::exists(autosave)) << "nothing is dropped before the question";
        EXPECT_TRUE(window->projectTimeline()->clips.empty()) << "the open waits for the question";

        bool autosaveWhileAsked = false;
        BoxScript boxes;
        boxes.then([&](QDialog* dialog) {
            autosaveWhileAsked = QFile::exists(autosave);
            BoxScript::clicking(yes ? "&Yes" : "&No")(dialog);
        });
        window->start();
        EXPECT_TRUE(boxes.done());
        ASSERT_EQ(boxes.seen.size(), 1u) << "one question, no new-project dialog and no save question";
        EXPECT_EQ(boxes.seen[0].title, "Recover editing session");
        EXPECT_TRUE(autosaveWhileAsked);
        ASSERT_TRUE(window);
        EXPECT_EQ(window->project()->savePath(), last);
        if (yes) {
            EXPECT_EQ(window->projectTimeline()->clips.size(), 4u) << "the autosave's content";
            EXPECT_FALSE(window->project()->isSaved());
            EXPECT_TRUE(window->isWindowModified()) << "the title marks the restored project as modified";
        } else {
            EXPECT_EQ(window->projectTimeline()->clips.size(), 2u) << "the project as it was saved";
            EXPECT_TRUE(window->project()->isSaved());
            EXPECT_FALSE(window->isWindowModified());
            EXPECT_FALSE(QFile::exists(autosave)) << "the session the user declined goes";
        }
        delete window.data();
        QCoreApplication::processEvents();
    }
}

TEST(MainWindowProject, AnOpenRequestDuringTheNewProjectQuestionWaitsForIt)
{
    WindowStage stage;
    stage.window->show();
    const QString other = stage.path("other.zvrj");
    ASSERT_TRUE(stage.saveProjectOf({ movieCopy(stage, "wait-two.mp4", "two.mp4") }, 2, other));
    ASSERT_TRUE(stage.addFiles({ movieCopy(stage, "wait-one.mp4", "one.mp4") }, 4));
    ASSERT_TRUE(runUntil([&] { return !stage.state().isSaved; }));

    int loadsDuringQuestion = -1;
    QSignalSpy loads(stage.window, &MainWindow::projectLoaded);
    BoxScript boxes;
    boxes.then([&](QDialog* dialog) {
        // The operating system asks to open a project while the question shows.
        QMetaObject::invokeMethod(stage.window, "openProject", Q_ARG(QString, other));
        loadsDuringQuestion = loads.count();
        BoxScript::clicking("Don't save")(dialog);
    });
    // The request ended the new-project road; the open then asks about the same unsaved project.
    boxes.click("Don't save");
    stage.window->newProject();
    EXPECT_TRUE(boxes.done());
    EXPECT_EQ(boxes.seen.size(), 2u);
    EXPECT_EQ(loadsDuringQuestion, 0);
    EXPECT_EQ(loads.count(), 1);
    EXPECT_EQ(stage.project().savePath(), other);
    EXPECT_EQ(stage.timeline().clips.size(), 2u);
}

// The window answers while a project file is read: an open asked for meanwhile (as the system asks for one) opens in
// its place. The window ends with the later project, tells of one opened project, and the later heads the recent
// projects; both opens return.
TEST(MainWindowProject, AProjectAskedForWhileAnotherIsReadOpensInItsPlace)
{
    WindowStage stage;
    stage.window->show();
    const QString first = stage.path("first.zvrj");
    const QString second = stage.path("second.zvrj");
    ASSERT_TRUE(stage.saveProjectOf({ movieCopy(stage, "read-one.mp4", "one.mp4") }, 2, first));
    ASSERT_TRUE(stage.saveProjectOf({ movieCopy(stage, "read-two.mp4", "two.mp4") }, 4, second));
    ASSERT_TRUE(stage.state().isSaved);

    QSignalSpy loads(stage.window, &MainWindow::projectLoaded);
    // Posted before the first open, so the first pass of its load's loop runs it, before the first file's read is
    // back.
    QMetaObject::invokeMethod(stage.window, "openProject", Qt::QueuedConnection, Q_ARG(QString, second));
    stage.window->openProject(first);
    EXPECT_FALSE(stage.project().loading());
    EXPECT_EQ(loads.count(), 1);
    EXPECT_EQ(loads.value(0).value(0).toString(), second);
    EXPECT_EQ(stage.project().savePath(), second);
    EXPECT_EQ(stage.timeline().clips.size(), 4u);
    EXPECT_EQ(Filesystem::recentProjects().value(0), Filesystem::cleanPath(second));
}

TEST(MainWindowProject, ClosingTheWindowInsideAMissingFileQuestionIsSafe)
{
    WindowStage stage;
    stage.window->setAttribute(Qt::WA_DeleteOnClose);
    stage.window->show();
    MissingFiles files(stage);
    BoxScript boxes;
    boxes.then([&](QDialog* dialog) {
        stage.window->close();
        BoxScript::clicking("Skip")(dialog);
    });
    stage.window->openProject(files.project);
    EXPECT_TRUE(boxes.done());
    EXPECT_EQ(boxes.seen.size(), 1u) << "the aborted load asks no more";
    ASSERT_TRUE(runUntil([&] { return stage.window.isNull(); }, 5000)) << "the window goes once its road has ended";
}

// The pictures the preview of a project made leave memory behind for pictures to come, and its files' descriptions stay
// shared for the sources to come; a new project gives both back once the project before has gone, as the program's
// memory returns near where it started.
TEST(ProjectReplaced, TheMemoryKeptForTheProjectsPicturesAndFilesGoesBack)
{
    WindowStage stage;
    stage.window->show();
    ASSERT_TRUE(stage.addFiles({ movieCopy(stage, "replaced-one.mp4", "one.mp4", 2) }, 2));
    // The preview shows the project's first picture and so keeps the memory of those it let go.
    ASSERT_TRUE(runUntil([] { return Korrin::Proc::PicturePool::KeptBytes() > 0; }, 30000));

    BoxScript boxes;
    boxes.click("Don't save");
    boxes.then([](QDialog* dialog) { dialog->close(); }); // the new project's dialog
    const std::size_t trimsBefore = trims().size();
    stage.window->newProject();
    EXPECT_TRUE(boxes.done());
    ASSERT_TRUE(stage.timeline().clips.empty());
    EXPECT_TRUE(runUntil([] { return Korrin::Proc::PicturePool::KeptBytes() == 0; }, 20000))
        << Korrin::Proc::PicturePool::KeptBytes() << " bytes kept";
    // The descriptions go in the same return, before the pictures' memory: none is left to let go.
    EXPECT_EQ(0u, Korrin::ClientAPI::ReleaseUnusedDescriptions()) << "the closed project's files stayed described";
    // The arenas are trimmed too, never on the interface thread: a large heap took most of a second, the window frozen.
    EXPECT_TRUE(runUntil([&] { return trims().size() > trimsBefore; }, 20000));
    for (const std::thread::id thread : trims())
        EXPECT_NE(thread, std::this_thread::get_id()) << "the interface thread trimmed the arenas";
}

} // namespace
} // namespace MainWindowTest

// Stands in for the C library's malloc_trim in this program: notes the calling thread and trims.
extern "C" int malloc_trim(std::size_t pad) noexcept
{
    MainWindowTest::noteTrim();
    using Trim = int (*)(std::size_t);
    static const Trim own = reinterpret_cast<Trim>(dlsym(RTLD_NEXT, "malloc_trim"));
    return own ? own(pad) : 0;
}
