// The media patterns and filters built from the format library's groups, the DVD refusal and the folder scan.
#include "MediaFilters.h"
#include "Filesystem.h"

#include "Korrin/Conf/IFormat.h"
#include "Korrin/Core/Localization.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using Korrin::Conf::IFormatFile;

QString displayName(const std::string& group)
{
    // The tests compare against the translated name, so they hold whatever language the
    // localization manager has loaded.
    return QString::fromUtf8(Korrin::Core::GetLocalizationManager()->Translate(group).c_str());
}

QStringList patternsOfTable(const std::string& group)
{
    // Built straight from the format library's table in the form a file dialog takes: an extension
    // "MP4" becomes "*.mp4". Order and repeats are kept, so comparing with this list checks the
    // order too.
    QStringList patterns;
    for (const std::string& extension : Korrin::Conf::GetSupportedFormatExtensions(group))
        patterns << "*." + QString::fromStdString(extension).toLower();
    return patterns;
}

TEST(MediaFilters, PatternsFollowTheGroupsWithoutDvdStructureFiles)
{
    for (const std::string& group :
        { IFormatFile::GROUP_ALL_VIDEO, IFormatFile::GROUP_ALL_IMAGES, IFormatFile::GROUP_ALL_AUDIO }) {
        // Names the group in the message when a check inside the loop fails.
        SCOPED_TRACE(group);
        const QStringList patterns = getGroupExtList(group);
        EXPECT_EQ(patternsOfTable(group), patterns);
        EXPECT_FALSE(patterns.contains("*.ifo"));
        EXPECT_FALSE(patterns.contains("*.bup"));
        for (const QString& pattern : patterns)
            EXPECT_EQ(pattern.toLower(), pattern);
    }
    // The movie files of a DVD stay in the video group, although the DVD group itself gives no
    // patterns. An unknown group gives an empty list rather than an error.
    EXPECT_TRUE(getGroupExtList(IFormatFile::GROUP_ALL_VIDEO).contains("*.vob"));
    EXPECT_TRUE(getGroupExtList(IFormatFile::GROUP_DVD).isEmpty());
    EXPECT_TRUE(getGroupExtList("no such group").isEmpty());
}

TEST(MediaFilters, DialogFiltersHaveOneEntryPerGroupAndAllFilesLast)
{
    const QString video = displayName(IFormatFile::GROUP_ALL_VIDEO) + " ("
        + patternsOfTable(IFormatFile::GROUP_ALL_VIDEO).join(' ') + ")";
    const QString audio = displayName(IFormatFile::GROUP_ALL_AUDIO) + " ("
        + patternsOfTable(IFormatFile::GROUP_ALL_AUDIO).join(' ') + ")";
    EXPECT_EQ(video, getGroupExtFilter(IFormatFile::GROUP_ALL_VIDEO));
    // Pins the real start of the list, since the expected text above comes from the same table as
    // the tested one.
    EXPECT_TRUE(video.contains("(*.mp4 *.m4v *.mov "));
    // Qt's file choosers split filters at ";;", so the groups appear in the order given, with the
    // catch-all entry last.
    EXPECT_EQ(video + ";;" + audio + ";;All Files (*.*)",
        getExtFilterForDialog({ IFormatFile::GROUP_ALL_VIDEO, IFormatFile::GROUP_ALL_AUDIO }));
    EXPECT_EQ("All Files (*.*)", getExtFilterForDialog({}));
    // A group without extensions still has its entry, with empty parentheses.
    EXPECT_EQ(displayName("no such group") + " ()", getGroupExtFilter("no such group"));
}

TEST(MediaFilters, AcceptedPatternsAreVideoThenImagesThenAudio)
{
    const QStringList expected = patternsOfTable(IFormatFile::GROUP_ALL_VIDEO)
        + patternsOfTable(IFormatFile::GROUP_ALL_IMAGES) + patternsOfTable(IFormatFile::GROUP_ALL_AUDIO);
    EXPECT_EQ(expected, Filesystem::supportedClipFileExtensions());
    // Asking twice must give the same list; one that was appended to on each call would grow.
    EXPECT_EQ(Filesystem::supportedClipFileExtensions(), Filesystem::supportedClipFileExtensions());
}

TEST(MediaFilters, DvdStructureFilesAreTakenOutInAnyCase)
{
    // `files` goes in, `kept` is what must be left in the list afterwards, and `taken` is what the
    // call must return.
    struct Case
    {
        QStringList files;
        QStringList kept;
        QStringList taken;
    };
    // The third row mixes upper and lower case, a name without extension and a name that is
    // nothing but ".ifo". The .VOB stays, and both result lists keep the order of the input.
    const Case cases[] = {
        { {}, {}, {} },
        { { "/a/x.mp4", "/b/y.png" }, { "/a/x.mp4", "/b/y.png" }, {} },
        { { "/a/x.mp4", "/dvd/VIDEO_TS/VTS_01_0.IFO", "/a/noext", "/dvd/v.bup", "/a/.ifo", "/a/VTS_01_1.VOB" },
            { "/a/x.mp4", "/a/noext", "/a/VTS_01_1.VOB" }, { "/dvd/VIDEO_TS/VTS_01_0.IFO", "/dvd/v.bup", "/a/.ifo" } },
        { { "/only/a.ifo" }, {}, { "/only/a.ifo" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.files.join(", ").toStdString());
        // The filter takes entries out of the list it is given, so it works on a copy and the call
        // has to come before `kept` is compared.
        QStringList files = c.files;
        EXPECT_EQ(c.taken, filterFilesFromDVD(files));
        EXPECT_EQ(c.kept, files);
    }
}

void touch(const QString& path)
{
    // Missing parent folders are made first, as opening a file for writing creates none. A failed
    // assertion here leaves this helper but not the test that called it.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

TEST(MediaFilters, FolderScanFindsMediaOwnFilesFirstAndSkipsHiddenEntriesAndLinks)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString r = root.path();
    touch(r + "/CLIP.MOV");
    touch(r + "/a2.png");
    touch(r + "/notes.txt");
    touch(r + "/noext");
    touch(r + "/.hidden.mp4");
    touch(r + "/menu.ifo");
    touch(r + "/sub/b.mp3");
    touch(r + "/sub/deeper/d.JPG");
    touch(r + "/.hiddendir/c.mp4");
    touch(r + "/zz/e.mkv");
    // Following these links would list CLIP.MOV and the files of "sub" twice, and "loop" leads
    // back to the root, so a scan that entered it would go round in circles.
    ASSERT_TRUE(QFile::link(r + "/CLIP.MOV", r + "/link.mov"));
    ASSERT_TRUE(QFile::link(r, r + "/sub/loop"));
    ASSERT_TRUE(QFile::link(r + "/sub", r + "/linkdir"));

    // Files of a folder come before those of its subfolders, sorted without regard to case: a2.png
    // precedes CLIP.MOV. Names keep their own case although the patterns are lower case, and
    // menu.ifo is left out with the text file.
    const QStringList expected
        = { r + "/a2.png", r + "/CLIP.MOV", r + "/sub/b.mp3", r + "/sub/deeper/d.JPG", r + "/zz/e.mkv" };
    EXPECT_EQ(expected, parseDirectory(r));
    EXPECT_EQ(QStringList { r + "/sub/deeper/d.JPG" }, parseDirectory(r + "/sub/deeper"));
    EXPECT_TRUE(parseDirectory(r + "/missing").isEmpty());
}

} // namespace
