// What a file drag brings to the timeline: the drag test on the URLs' suffixes, the recursive folder scan and the
// paths collected for a drop, on real folders with hidden entries, links and a bind-mount loop.
#include "TimelineUtils.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Creates an empty file together with its parent folders, so a test can name a deep path without
// building the tree first. A failed ASSERT_TRUE leaves only this helper: the failure is recorded,
// but the calling test runs on.
void touch(const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
}

// The caller owns the result. The tests call .get() on the temporary inside the tested call's own
// expression, where it lives until that full expression ends; a raw pointer stored from it would
// dangle on the next line.
std::unique_ptr<QMimeData> urls(const QList<QUrl>& list)
{
    auto data = std::make_unique<QMimeData>();
    data->setUrls(list);
    return data;
}

QUrl local(const QString& path)
{
    return QUrl::fromLocalFile(path);
}

TEST(TimelineUtils, DragTestGoesBySuffixLowerCasedOrByFolder)
{
    QTemporaryDir root;
    const QString r = root.path();
    touch(r + "/Holiday.MP4");
    touch(r + "/noext");
    touch(r + "/archive.tar.gz");
    QDir().mkpath(r + "/empty");

    struct Case
    {
        const char* name;
        QList<QUrl> urls;
        QStringList patterns;
        bool expected;
    };
    // Both patterns are lower case because the expected results compare a lowered suffix with the
    // pattern as written: Holiday.MP4 counts as mp4 and meets *.mp4, while a pattern *.MP4 finds
    // nothing.
    const QStringList media { "*.mp4", "*.mov" };
    const Case cases[] = {
        { "upper-case name, lower-case pattern", { local(r + "/Holiday.MP4") }, media, true },
        { "upper-case pattern never matches", { local(r + "/Holiday.MP4") }, { "*.MP4" }, false },
        { "a file that does not exist counts by its name", { local(r + "/gone.mov") }, media, true },
        { "an empty folder", { local(r + "/empty") }, media, true },
        { "a web URL", { QUrl("http://example.com/clip.mp4") }, media, false },
        { "a name without a dot", { local(r + "/noext") }, media, false },
        { "the last suffix only", { local(r + "/archive.tar.gz") }, { "*.gz" }, true },
        { "not the double suffix", { local(r + "/archive.tar.gz") }, { "*.tar.gz" }, false },
        { "any URL of several", { QUrl("http://example.com/a.mp4"), local(r + "/noext"), local(r + "/b.mov") }, media,
            true },
        { "no patterns: a file never", { local(r + "/Holiday.MP4") }, {}, false },
        { "no patterns: a folder still", { local(r + "/empty") }, {}, true },
        { "no URLs", {}, media, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TimelineUtils::isMimeDataContainsSupportedFile(urls(c.urls).get(), c.patterns), c.expected);
    }
    // The text names an existing file with a supported suffix, so only the missing URL list can
    // make the answer false.
    QMimeData text;
    text.setText(r + "/Holiday.MP4");
    EXPECT_FALSE(TimelineUtils::isMimeDataContainsSupportedFile(&text, media)) << "plain text is no URL";
    EXPECT_FALSE(TimelineUtils::isMimeDataContainsSupportedFile(nullptr, media));
}

// a.mov, a hidden .b.mov, a link c.mov to a file, UPPER.MOV, notes.txt; d/e.mov; a link to d; a hidden folder.
QString scanTree(const QTemporaryDir& root)
{
    const QString r = root.path();
    touch(r + "/a.mov");
    touch(r + "/.b.mov");
    touch(r + "/UPPER.MOV");
    touch(r + "/notes.txt");
    touch(r + "/d/e.mov");
    touch(r + "/.hidden/f.mov");
    touch(r + "/elsewhere/target.mov");
    // EXPECT is needed here because this function returns a value, and the fatal ASSERT macros
    // compile only in functions returning void. The link's target lies in the tree too, so a scan
    // that followed links would list the same content under two names.
    EXPECT_TRUE(QFile::link(r + "/elsewhere/target.mov", r + "/c.mov"));
    EXPECT_TRUE(QFile::link(r + "/d", r + "/linked"));
    // This link points from d back to the root, a cycle for any scan that follows links to
    // folders.
    EXPECT_TRUE(QFile::link(r, r + "/d/up"));
    return r;
}

TEST(TimelineUtils, FolderScanListsOwnFilesFirstAndSkipsHiddenEntriesAndLinks)
{
    QTemporaryDir root;
    const QString r = scanTree(root);
    struct Case
    {
        const char* name;
        QString folder;
        QStringList patterns;
        // The comparison covers order as well as content: a.mov and UPPER.MOV of the folder itself
        // must come before d/e.mov, and subfolders follow by name, d before elsewhere.
        QStringList expected;
    };
    const Case cases[] = {
        { "case-blind, own files first, links and hidden entries left out", r, { "*.mov" },
            { r + "/a.mov", r + "/UPPER.MOV", r + "/d/e.mov", r + "/elsewhere/target.mov" } },
        { "no patterns: every regular file", r, {},
            { r + "/a.mov", r + "/notes.txt", r + "/UPPER.MOV", r + "/d/e.mov", r + "/elsewhere/target.mov" } },
        { "a pattern that matches nothing", r, { "*.wav" }, {} },
        { "a subfolder alone", r + "/d", { "*.mov" }, { r + "/d/e.mov" } },
        { "a missing folder", r + "/missing", { "*.mov" }, {} },
        { "a file is no folder", r + "/a.mov", { "*.mov" }, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TimelineUtils::parseDirectory(c.folder, c.patterns), c.expected);
    }
}

TEST(TimelineUtils, DroppedPathsAreAbsoluteFileThenFolderContentUrlByUrl)
{
    QTemporaryDir root;
    const QString r = root.path();
    touch(r + "/clips/one.mp4");
    touch(r + "/clips/deeper/two.MP4");
    touch(r + "/clips/skip.txt");
    touch(r + "/three.mp4");
    touch(r + "/odd.mp4/inside.mp4");
    QDir().mkpath(r + "/empty");
    const QStringList patterns { "*.mp4" };

    struct Case
    {
        const char* name;
        QList<QUrl> urls;
        // Repeats are part of the expectation: clips/one.mp4 comes once through its folder and
        // once through its own URL, and both entries stay.
        QStringList expected;
    };
    const Case cases[] = {
        { "file, folder, file", { local(r + "/three.mp4"), local(r + "/clips"), local(r + "/clips/one.mp4") },
            { r + "/three.mp4", r + "/clips/one.mp4", r + "/clips/deeper/two.MP4", r + "/clips/one.mp4" } },
        { "a folder named like a media file: itself, then its content", { local(r + "/odd.mp4") },
            { r + "/odd.mp4", r + "/odd.mp4/inside.mp4" } },
        { "an empty folder", { local(r + "/empty") }, {} },
        { "an unsupported file and a web URL", { local(r + "/clips/skip.txt"), QUrl("https://example.com/x.mp4") },
            {} },
        { "a path with dots is made absolute", { local(r + "/clips/../three.mp4") }, { r + "/three.mp4" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TimelineUtils::droppedFiles(urls(c.urls).get(), patterns), c.expected);
    }
}

// A folder tree made a cycle by a bind mount: root/sub/loop shows root again. The scan runs in a child of this test
// program inside a mount namespace of its own, so the mount goes with the child. Skipped where mounting is not allowed.
constexpr char loopVariable[] = "SPLICERLY_BIND_LOOP_ROOT";

// This body runs in two roles. Without the variable it builds the tree and starts this same
// program again inside the namespace; with the variable set it is that second run, scans the
// mounted tree and returns before it could start yet another child.
TEST(TimelineUtils, FolderScanEndsOnABindMountLoopAndListsEachFileOnce)
{
    if (qEnvironmentVariableIsSet(loopVariable)) {
        // The child: the mount is in place.
        const QString r = qEnvironmentVariable(loopVariable);
        // Without this check a mount that did not take effect would leave an empty loop folder,
        // and the scan below would pass without having met a cycle.
        ASSERT_TRUE(QFileInfo(r + "/sub/loop/a.mp4").exists()) << "the loop is mounted";
        EXPECT_EQ(TimelineUtils::parseDirectory(r, { "*.mp4" }), (QStringList { r + "/a.mp4", r + "/sub/b.mp4" }));
        return;
    }
    const QString unshare = QStandardPaths::findExecutable("unshare");
    if (unshare.isEmpty())
        GTEST_SKIP() << "no unshare command";
    QTemporaryDir root;
    const QString r = root.path();
    touch(r + "/a.mp4");
    touch(r + "/sub/b.mp4");
    // A bind mount needs an existing folder to mount on, so the mount point is made beforehand.
    QDir().mkpath(r + "/sub/loop");

    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(loopVariable, r);
    child.setProcessEnvironment(environment);
    // Error text from unshare and mount joins the test output in one stream, so the skip message
    // below can show why mounting failed.
    child.setProcessChannelMode(QProcess::MergedChannels);
    // A failed mount leaves the shell before the echo, so the child-exit marker appears only when
    // the test program was really started. The shell itself ends with the status of echo, which is
    // why the result is read from the printed text and not from the process's exit code.
    const QString script
        = QStringLiteral("mount --bind \"$1\" \"$2\" || exit 77; \"$3\" --gtest_filter=\"$4\"; echo \"child-exit=$?\"");
    // This must stay equal to the suite and test name above; after a rename the child would select
    // no test.
    const QString filter = QStringLiteral("TimelineUtils.FolderScanEndsOnABindMountLoopAndListsEachFileOnce");
    // After the script, the second "sh" fills $0, so the root becomes $1, the loop folder $2, this
    // program $3 and the filter $4. Passing paths as arguments keeps them out of the script text,
    // where spaces or quotes would be parsed.
    child.start(unshare,
        { "-Urm", "sh", "-c", script, "sh", r, r + "/sub/loop", QCoreApplication::applicationFilePath(), filter });
    // The time limit turns an endless scan into a failure of this test instead of a hang of the
    // whole run.
    ASSERT_TRUE(child.waitForFinished(120000)) << "the scan ends";
    const QString output = QString::fromLocal8Bit(child.readAll());
    if (!output.contains("child-exit="))
        GTEST_SKIP() << "mounting is not allowed here: " << output.toStdString();
    EXPECT_TRUE(output.contains("child-exit=0")) << output.toStdString();
    // A zero exit code is not enough, since a filter that matches nothing can also end with 0. The
    // summary must say that one test ran and passed.
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
}

} // namespace
