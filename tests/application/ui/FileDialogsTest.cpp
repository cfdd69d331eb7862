// The file and folder choosers of the user interface with a recording backend: what each passes, what it checks
// and what it remembers.
#include "Filesystem.h"
#include "MediaFilters.h"
#include "ModalDriver.h"
#include "RecordingDialogs.h"
#include "settings/Settings.h"

#include "Korrin/Conf/IFormat.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace DialogTest {
namespace {

using Korrin::Conf::IFormatFile;

// The parent folders are made first because opening a QFile does not create them. The assertions
// leave only this function, so a file that cannot be opened marks the test as failed but the
// calling test runs on.
void touch(const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

// Each test gets its own instance, and so an empty temporary folder and an empty recorder. The
// settings are reached through static calls and outlive a test, which is why SetUp() resets the
// ones used here.
class FileDialogs : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_root.isValid());
        // With both remembered folders empty, the first chooser of a test has to fall back to its
        // default start folder.
        Settings::setLastAddMediaPath(QString());
        Settings::setLastAddDirectoryPath(QString());
        // The projects folder is only named here and not created; the project tests rely on it
        // being absent at first.
        Settings::setProjectPath(path("projects"));
    }

    // The parts are joined as text. Nothing is cleaned or looked up on disk, so doubled slashes
    // and ".." reach the tested function as written.
    QString path(const QString& relative) const { return m_root.filePath(relative); }

    QTemporaryDir m_root;
    // Answers are handed out in the order they were queued, one for each chooser. A chooser with
    // no answer left returns as if the user had cancelled it.
    RecordingDialogs m_dialogs;
};

QString projectFilter()
{
    return QStringLiteral("Project files (*.zvrj)");
}

TEST_F(FileDialogs, OpenFilesStartsInTheMoviesFolderThenWhereFilesCameFrom)
{
    m_dialogs.answer({ path("clips/a.mp4"), path("b.png") });
    EXPECT_EQ((QStringList { path("clips/a.mp4"), path("b.png") }), Filesystem::openFiles());
    // The files came from two folders; the one remembered is that of the first file, clips/, not
    // the root where b.png lies.
    EXPECT_EQ(path("clips"), Settings::lastAddMediaPath());

    EXPECT_TRUE(Filesystem::openFiles().isEmpty()); // cancelled
    EXPECT_EQ(path("clips"), Settings::lastAddMediaPath());

    // The count is asserted, not just expected, because the lines below index into the calls.
    ASSERT_EQ(2u, m_dialogs.calls().size());
    const DialogCall& first = m_dialogs.calls()[0];
    EXPECT_EQ("getOpenFileNames", first.function);
    EXPECT_EQ(nullptr, first.parent);
    EXPECT_EQ("Open Media Files", first.caption);
    EXPECT_EQ(Filesystem::moviesLocation(), first.dir);
    EXPECT_EQ(QStandardPaths::standardLocations(QStandardPaths::MoviesLocation).value(0), first.dir);
    // The order matters: the expected filter strings join video, images and audio in this
    // sequence.
    const std::vector<std::string> groups
        = { IFormatFile::GROUP_ALL_VIDEO, IFormatFile::GROUP_ALL_IMAGES, IFormatFile::GROUP_ALL_AUDIO };
    // The caption of the combined entry shows just a few sample patterns, while the parentheses
    // hold the full list that does the filtering. The closing ";;" is Qt's separator between
    // filter entries.
    const QString media = "Media Files (*.mp4;*.avi;*.jpeg;...) ("
        + QStringList { getGroupExtList(groups[0]).join(' '), getGroupExtList(groups[1]).join(' '),
              getGroupExtList(groups[2]).join(' ') }
              .join(' ')
        + ");;";
    EXPECT_EQ(media + getExtFilterForDialog(groups), first.filter);
    EXPECT_TRUE(first.filter.startsWith("Media Files (*.mp4;*.avi;*.jpeg;...) (*.mp4 *.m4v "));
    EXPECT_EQ(
        getGroupExtFilter(groups[0]) + ";" + getGroupExtFilter(groups[1]) + ";" + getGroupExtFilter(groups[2]) + ";",
        first.selectedFilter);
    EXPECT_EQ(QFileDialog::Options(QFileDialog::HideNameFilterDetails), first.options);
    // The second chooser starts in the folder remembered from the first, even though it was itself
    // cancelled.
    EXPECT_EQ(path("clips"), m_dialogs.calls()[1].dir);
}

TEST_F(FileDialogs, OpenFilesRefusesDvdStructureFilesInOneWarning)
{
    // The refused files differ in the case of their extensions, .IFO and .bup, so matching must
    // ignore case. The last name holds markup characters, and the warning is expected to show it
    // exactly as it is written here.
    m_dialogs.answer({ path("x/a.mp4"), path("dvd/VTS_01_0.IFO"), path("y/b.mp3"), path("dvd/<b>&.bup") });
    // The driver has to be in place before the call, since the warning is modal and holds
    // openFiles() until its button is clicked.
    ModalDriver driver(ModalDriver::click(QStringLiteral("OK")));
    EXPECT_EQ((QStringList { path("x/a.mp4"), path("y/b.mp3") }), Filesystem::openFiles());
    EXPECT_TRUE(driver.shown().seen);
    EXPECT_EQ("Failed to open files", driver.shown().title);
    EXPECT_EQ("Cannot open files: " + path("dvd/VTS_01_0.IFO") + ", " + path("dvd/<b>&.bup"), driver.shown().text);
    EXPECT_EQ(path("x"), Settings::lastAddMediaPath());

    // Nothing left: nothing remembered.
    m_dialogs.answer({ path("other/menu.ifo") });
    ModalDriver again(ModalDriver::click(QStringLiteral("OK")));
    EXPECT_TRUE(Filesystem::openFiles().isEmpty());
    EXPECT_TRUE(again.shown().seen);
    // The folder other/ held only a refused file, so x from the earlier call is still the
    // remembered one.
    EXPECT_EQ(path("x"), Settings::lastAddMediaPath());
}

// Unlike openFiles(), this chooser neither filters its result, so b.ifo comes back without a
// warning, nor touches the remembered media folder. It starts in the folder passed to it.
TEST_F(FileDialogs, StockMusicIsOfferedAsAudioAndReturnedAsChosen)
{
    m_dialogs.answer({ path("music/a.mp3"), path("music/b.ifo") });
    EXPECT_EQ((QStringList { path("music/a.mp3"), path("music/b.ifo") }), Filesystem::openStockedAudioFiles("/stock"));
    ASSERT_EQ(1u, m_dialogs.calls().size());
    const DialogCall& call = m_dialogs.calls()[0];
    EXPECT_EQ("Open Audio Files", call.caption);
    EXPECT_EQ("/stock", call.dir);
    EXPECT_EQ(getExtFilterForDialog({ IFormatFile::GROUP_ALL_AUDIO }), call.filter);
    EXPECT_FALSE(call.filter.contains("Media Files"));
    EXPECT_EQ(getGroupExtFilter(IFormatFile::GROUP_ALL_AUDIO) + ";", call.selectedFilter);
    EXPECT_TRUE(Settings::lastAddMediaPath().isEmpty());
    EXPECT_TRUE(Filesystem::openStockedAudioFiles("/stock").isEmpty());
}

// The result is a recursive list of media files, so readme.txt is left out while zz.PNG is kept
// despite its upper-case extension.
TEST_F(FileDialogs, OpenDirectoryListsTheFolderAndRemembersTheOneAbove)
{
    touch(path("a/b/own.mp4"));
    touch(path("a/b/sub/deep.mp3"));
    touch(path("a/b/readme.txt"));
    touch(path("a/b/zz.PNG"));

    EXPECT_TRUE(Filesystem::openDirectory().isEmpty()); // cancelled
    EXPECT_TRUE(Settings::lastAddDirectoryPath().isEmpty());

    m_dialogs.answer({ path("a/b") });
    // The files of the chosen folder come before those of its subfolders: zz.PNG precedes
    // sub/deep.mp3, although "sub" would sort before "zz".
    EXPECT_EQ((QStringList { path("a/b/own.mp4"), path("a/b/zz.PNG"), path("a/b/sub/deep.mp3") }),
        Filesystem::openDirectory());
    // For the chosen a/b the parent a is stored, so the next chooser opens where a/b and its
    // siblings are listed.
    EXPECT_EQ(path("a"), Settings::lastAddDirectoryPath());
    // No answer is left, so this call is cancelled; it is made to record the start folder checked
    // at the end.
    Filesystem::openDirectory();

    ASSERT_EQ(3u, m_dialogs.calls().size());
    EXPECT_EQ("getExistingDirectory", m_dialogs.calls()[0].function);
    EXPECT_EQ("Open Folder", m_dialogs.calls()[0].caption);
    EXPECT_EQ(Filesystem::moviesLocation(), m_dialogs.calls()[0].dir);
    EXPECT_EQ(QFileDialog::Options(QFileDialog::ShowDirsOnly), m_dialogs.calls()[0].options);
    EXPECT_EQ(path("a"), m_dialogs.calls()[2].dir);
}

// A path is cleaned first and then shortened from its end until an existing folder is left.
TEST_F(FileDialogs, ClosestPathIsTheDeepestExistingFolder)
{
    QDir().mkpath(path("x/y"));
    touch(path("x/file.txt"));
    const QString x = QDir::toNativeSeparators(path("x"));
    // In x/gone/y the missing part lies in the middle: the result is x, even though x/y exists. In
    // x/file.txt/deeper the existing file does not count as a folder, so x is found again.
    // x//./y/../gone cleans to x/gone and ends at x. An empty path gives the current folder.
    const struct
    {
        // This member hides the fixture's path() only inside the struct; the initialisers below
        // still call the fixture's function.
        QString path;
        QString expected;
    } cases[] = {
        { path("x"), x },
        { path("x/y/"), QDir::toNativeSeparators(path("x/y")) },
        { path("x/gone/z"), x },
        { path("x/gone/y"), x },
        { path("x/file.txt/deeper"), x },
        { path("x//./y/../gone"), x },
        { "/", QDir::toNativeSeparators("/") },
        { "/no-such-folder-anywhere/a", QDir::toNativeSeparators("/") },
        { QString(), QDir::toNativeSeparators(QDir::currentPath()) },
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, Filesystem::closestPath(c.path)) << c.path.toStdString();
}

// The start folder is shortened as by closestPath(), from x/gone/deeper to x. The answer x//y/./
// becomes x/y, a folder that was never created, so the answer need not exist to be accepted.
TEST_F(FileDialogs, BrowseDirectoryStartsAtTheClosestFolderAndCleansTheAnswer)
{
    QDir().mkpath(path("x"));
    m_dialogs.answer({ path("x//y/./") });
    EXPECT_EQ(QDir::toNativeSeparators(path("x/y")), Filesystem::browseDirectory(path("x/gone/deeper")));
    // Cancelling gives an empty string, not the start folder.
    EXPECT_TRUE(Filesystem::browseDirectory(path("x")).isEmpty());
    ASSERT_EQ(2u, m_dialogs.calls().size());
    EXPECT_EQ("Select Folder", m_dialogs.calls()[0].caption);
    EXPECT_EQ(QDir::toNativeSeparators(path("x")), m_dialogs.calls()[0].dir);
    EXPECT_EQ(QFileDialog::Options(QFileDialog::ShowDirsOnly), m_dialogs.calls()[0].options);
}

// An empty argument stands for the projects folder of the settings, a given one is used itself. In
// both cases a missing folder is created, so the chooser can start there.
TEST_F(FileDialogs, OpenProjectMakesAMissingFolderAgain)
{
    // This precondition gives the later check its meaning: the folder can only have come from
    // openProject().
    ASSERT_FALSE(QDir(path("projects")).exists());
    m_dialogs.answer({ path("projects/a.zvrj") });
    EXPECT_EQ(path("projects/a.zvrj"), Filesystem::openProject(QString()));
    EXPECT_TRUE(QDir(path("projects")).exists());
    // The chooser is cancelled here, yet the folder exists afterwards, so it is made whatever the
    // user answers.
    EXPECT_TRUE(Filesystem::openProject(path("deleted/folder")).isEmpty());
    EXPECT_TRUE(QDir(path("deleted/folder")).exists());

    ASSERT_EQ(2u, m_dialogs.calls().size());
    const DialogCall& call = m_dialogs.calls()[0];
    EXPECT_EQ("getOpenFileName", call.function);
    EXPECT_EQ("Open Project", call.caption);
    EXPECT_EQ(path("projects"), call.dir);
    EXPECT_EQ(projectFilter(), call.filter);
    EXPECT_EQ(projectFilter(), call.selectedFilter);
    EXPECT_EQ(QFileDialog::Options(QFileDialog::HideNameFilterDetails), call.options);
    EXPECT_EQ(path("deleted/folder"), m_dialogs.calls()[1].dir);
}

// All three choosers are cancelled, and each call must return an empty path. What differs is the
// proposed name: "New Project.zvrj" in the projects folder for an empty argument, or the given
// path once cleaned, so /a//b/../c.zvrj is offered as /a/c.zvrj.
TEST_F(FileDialogs, SaveProjectProposesANameAndCancelChangesNothing)
{
    EXPECT_TRUE(Filesystem::saveProject(QString()).isEmpty());
    EXPECT_TRUE(QDir(path("projects")).exists());
    EXPECT_TRUE(Filesystem::saveProject("/a//b/../c.zvrj").isEmpty());
    Settings::setProjectPath(QString()); // an emptied setting reads as the default projects folder
    EXPECT_TRUE(Filesystem::saveProject(QString()).isEmpty());

    ASSERT_EQ(3u, m_dialogs.calls().size());
    const DialogCall& call = m_dialogs.calls()[0];
    EXPECT_EQ("getSaveFileName", call.function);
    EXPECT_EQ("Save Project", call.caption);
    EXPECT_EQ(QDir::toNativeSeparators(path("projects/New Project.zvrj")), call.dir);
    EXPECT_EQ(projectFilter(), call.filter);
    EXPECT_EQ(projectFilter(), call.selectedFilter);
    EXPECT_EQ(QDir::toNativeSeparators("/a/c.zvrj"), m_dialogs.calls()[1].dir);
    EXPECT_EQ(Filesystem::cleanPath(Settings::defaultProjectPath() + "/New Project.zvrj"), m_dialogs.calls()[2].dir);
}

TEST_F(FileDialogs, SavedProjectsAlwaysEndInTheProjectExtension)
{
    // This is the name that results from answering old.ZVRJ, so the extension is appended onto an
    // existing file in the last two cases.
    touch(path("old.ZVRJ.zvrj"));
    // The extension is compared with regard to case, so film.ZVRJ becomes film.ZVRJ.zvrj, and
    // other endings such as .v2 are kept in front of it. In the last case the second chooser gets
    // no answer, and cancelling it gives up the save.
    const struct
    {
        QStringList answers;
        QString expected;
        int dialogs;
    } cases[] = {
        { { path("film") }, path("film.zvrj"), 1 },
        { { path("film.zvrj") }, path("film.zvrj"), 1 },
        { { path("film.ZVRJ") }, path("film.ZVRJ.zvrj"), 1 },
        { { path("film.v2") }, path("film.v2.zvrj"), 1 },
        // The appended name exists: the chooser is shown again on it, where replacing it is confirmed.
        { { path("old.ZVRJ"), path("old.ZVRJ.zvrj") }, path("old.ZVRJ.zvrj"), 2 },
        { { path("old.ZVRJ") }, QString(), 2 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answers.join(", ").toStdString());
        // A recorder for each case keeps its queued answers and its call count apart from those of
        // the other cases.
        RecordingDialogs dialogs;
        for (const QString& answer : c.answers)
            dialogs.answer({ answer });
        EXPECT_EQ(c.expected, Filesystem::saveProject(QString()));
        ASSERT_EQ(size_t(c.dialogs), dialogs.calls().size());
        if (c.dialogs == 2) {
            // The second chooser is given the name with the appended extension, not the name the
            // user typed.
            EXPECT_EQ(path("old.ZVRJ.zvrj"), dialogs.calls()[1].dir);
        }
    }
}

// The extension, compared without regard to case, decides the kind of file and with it the filter.
// The start folder is the file's own if that still exists, otherwise the standard location for the
// kind: gone/photo.JPG leads to the pictures folder.
TEST_F(FileDialogs, MissingFileSearchOffersFilesOfTheSameKind)
{
    // Only the folder still/ exists; none of the files looked for is created, and gone/ is missing
    // altogether.
    QDir().mkpath(path("still"));
    const QString video = getExtFilterForDialog({ IFormatFile::GROUP_ALL_VIDEO });
    const QString images = getExtFilterForDialog({ IFormatFile::GROUP_ALL_IMAGES });
    const QString audio = getExtFilterForDialog({ IFormatFile::GROUP_ALL_AUDIO });
    const struct
    {
        QString path;
        QString dir;
        QString filter;
    } cases[] = {
        { path("still/holiday.mp4"), path("still"), video },
        { path("still/song.flac"), path("still"), audio },
        { path("gone/holiday.mp4"), Filesystem::moviesLocation(), video },
        { path("gone/CLIP.MOV"), Filesystem::moviesLocation(), video },
        { path("gone/photo.JPG"), Filesystem::picturesLocation(), images },
        { path("gone/song.mp3"), Filesystem::musicLocation(), audio },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        RecordingDialogs dialogs;
        // The same answer serves every case, so an mp4 is returned even for a missing song: the
        // filter guides the user but the choice is not checked against it.
        dialogs.answer({ path("found.mp4") });
        EXPECT_EQ(path("found.mp4"), Filesystem::findMissingFile(c.path));
        ASSERT_EQ(1u, dialogs.calls().size());
        const DialogCall& call = dialogs.calls()[0];
        EXPECT_EQ("getOpenFileName", call.function);
        EXPECT_EQ(nullptr, call.parent);
        EXPECT_EQ("Find missing file: " + QFileInfo(c.path).fileName(), call.caption);
        EXPECT_EQ(c.dir, call.dir);
        EXPECT_EQ(c.filter, call.filter);
        EXPECT_EQ(c.filter, call.selectedFilter);
        EXPECT_EQ(QFileDialog::Options(QFileDialog::HideNameFilterDetails), call.options);
    }
    {
        RecordingDialogs dialogs; // cancelled
        EXPECT_TRUE(Filesystem::findMissingFile(path("still/a.mp4")).isEmpty());
        EXPECT_EQ(1u, dialogs.calls().size());
    }
    // Files whose extension belongs to none of the three kinds bring up no chooser at all, even
    // when their folder exists.
    for (const QString& unknown :
        { path("still/VTS_01_0.IFO"), path("gone/menu.bup"), path("still/notes.txt"), path("still/noext") }) {
        RecordingDialogs dialogs;
        // An answer is queued although none should be used; without it, an empty result could also
        // come from a cancelled chooser.
        dialogs.answer({ path("found.mp4") });
        EXPECT_TRUE(Filesystem::findMissingFile(unknown).isEmpty()) << unknown.toStdString();
        EXPECT_TRUE(dialogs.calls().empty()) << unknown.toStdString();
    }
}

TEST_F(FileDialogs, AFileNothingCanShowIsReportedWithItsPath)
{
    // The offscreen platform opens no address and the tests have no file manager on a session bus.
    const QString movie = path("Korrin Library/<b>movie</b> & more.mp4");
    touch(movie);
    ModalDriver driver(ModalDriver::click(QStringLiteral("OK")));
    Filesystem::showFile(movie);
    ASSERT_TRUE(driver.shown().seen);
    EXPECT_EQ("Open output folder", driver.shown().title);
    EXPECT_EQ(
        "The folder could not be opened: no file manager was found.\n\nThe file is " + movie, driver.shown().text);
}

} // namespace
} // namespace DialogTest
