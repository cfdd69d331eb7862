// The two stored path lists, the path normalisation and the check of a folder path.
#include "PathLists.h"
#include "Filesystem.h"
#include "settings/Settings.h"

#include <QDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Runs the same checks over two stored path lists, reached through a table of functions, then
// tests the text format, the path cleaning and the folder check on their own. A parameterised test
// starts from an empty stored string, writes either through the saving function or as raw text
// past it, and compares what the reader hands out with what was stored. A counter fed by a Qt
// message handler proves that damaged text is read without logging.
int messages = 0;

// Qt takes a plain function pointer as message handler, so the count has to live outside the
// function instead of in a lambda's capture.
void countMessage(QtMsgType, const QMessageLogContext&, const QString&)
{
    ++messages;
}

// Gives access at two levels: read and save work on path lists, while stored and store work on the
// raw string in the settings.
struct ListStore
{
    const char* name;
    std::function<QStringList()> read;
    std::function<void(const QStringList&)> save;
    std::function<std::string()> stored;
    std::function<void(const std::string&)> store;
    // Key of the JSON array in the stored string. Tests that build raw text by hand need it, as it
    // differs between the lists.
    const char* arrayName;
};

const ListStore stores[] = {
    { "Recent", Filesystem::recentProjects, Filesystem::saveRecentProjects, Settings::recentProjects,
        Settings::setRecentProjects, "recent" },
    { "Targets", Filesystem::lastUsedOutputDirectories, Filesystem::saveLastUsedOutputDirectories,
        Settings::targetHistory, Settings::setTargetHistory, "targets" },
};

// GoogleTest finds this by argument lookup and prints the name for a parameter instead of its raw
// bytes.
void PrintTo(const ListStore& store, std::ostream* out)
{
    *out << store.name;
}

class PathList : public testing::TestWithParam<ListStore>
{
protected:
    // The settings outlive a test, so the value is emptied here to keep one test's list out of the
    // next.
    void SetUp() override { GetParam().store(std::string()); }
};

QStringList manyPaths()
{
    QStringList list;
    // One arg call fills both %1 places, giving "/projects/folder 7/film 7.zvrj" for 7.
    for (int i = 0; i < 5000; ++i)
        list << QStringLiteral("/projects/folder %1/film %1.zvrj").arg(i);
    return list;
}

TEST_P(PathList, ReadsBackWhatWasSaved)
{
    EXPECT_TRUE(GetParam().read().isEmpty()); // never written
    // Covers no entries, one null entry, non-Latin names, repeats whose order and number must
    // survive, and characters that JSON has to escape. A null QString compares equal to an empty
    // one, so that case checks only that the entry is kept.
    const QStringList lists[] = {
        {},
        { QString() },
        { "/a/film.zvrj", QString::fromUtf8("/home/ä/ß/日本.zvrj"), "/b" },
        { "/same.zvrj", "/same.zvrj", "/other.zvrj", "/same.zvrj" },
        { "/quote\"and\\backslash/x.zvrj", "/tab\there/y.zvrj" },
        manyPaths(),
    };
    for (const QStringList& list : lists) {
        SCOPED_TRACE(list.size());
        GetParam().save(list);
        EXPECT_EQ(list, GetParam().read());
        EXPECT_EQ(list, deserialize(GetParam().stored()));
    }
}

TEST_P(PathList, StoresAndHandsOutCleanedPaths)
{
    GetParam().save({ "/a/./b//c/../d.zvrj", "/x/y/" });
    const QStringList cleaned = { QDir::toNativeSeparators("/a/b/d.zvrj"), QDir::toNativeSeparators("/x/y") };
    EXPECT_EQ(cleaned, deserialize(GetParam().stored()));
    EXPECT_EQ(cleaned, GetParam().read());
    // Written past the writers, uncleaned paths are still handed out cleaned.
    GetParam().store(serialize({ "/p//q/../r" }, GetParam().arrayName));
    EXPECT_EQ(QStringList { QDir::toNativeSeparators("/p/r") }, GetParam().read());
}

TEST_P(PathList, DamagedValuesReadAsWhatCouldBeReadWithoutAMessage)
{
    messages = 0;
    // The previous handler is kept so that it can be put back at the end.
    const QtMessageHandler previous = qInstallMessageHandler(countMessage);
    for (const std::string& garbage : { std::string("not a list"), std::string("[1,2]"), std::string("{}"),
             std::string("{\"recent\":5}"), std::string("{\"a\":[\"/x\"],\"b\":[]}") }) {
        SCOPED_TRACE(garbage);
        GetParam().store(garbage);
        EXPECT_TRUE(GetParam().read().isEmpty());
        EXPECT_EQ(garbage, GetParam().stored()); // left as it was until the next save
    }
    const std::string whole = serialize({ "/one.zvrj", "/two.zvrj", "/three.zvrj" }, GetParam().arrayName);
    // Cuts the text two letters into "three", inside an open string. The two entries completed
    // before the cut must still be read.
    GetParam().store(whole.substr(0, whole.find("three") + 2));
    EXPECT_EQ((QStringList { "/one.zvrj", "/two.zvrj" }), GetParam().read());
    // Entries other than strings are passed over.
    GetParam().store("{\"" + std::string(GetParam().arrayName) + "\":[\"/a\",1,[\"/b\"],{\"c\":\"/c\"},\"/d\"]}");
    EXPECT_EQ((QStringList { "/a", "/d" }), GetParam().read());
    qInstallMessageHandler(previous);
    EXPECT_EQ(0, messages);
}

INSTANTIATE_TEST_SUITE_P(Lists, PathList, testing::ValuesIn(stores),
    [](const testing::TestParamInfo<ListStore>& info) { return std::string(info.param.name); });

TEST(PathLists, TheTreeIsAnArrayOfUnnamedStrings)
{
    EXPECT_EQ(R"({"recent":["/a.zvrj","/b.zvrj"]})", serialize({ "/a.zvrj", "/b.zvrj" }, "recent"));
    EXPECT_EQ(R"({"targets":[]})", serialize({}, "targets"));
    EXPECT_TRUE(deserialize(std::string()).isEmpty());
}

TEST(PathLists, CleanPath)
{
    // In "../a/.." the last two parts cancel out, but the leading ".." has nothing before it to
    // cancel and stays.
    const char* const cases[][2] = {
        { "", "" },
        { "a/./b//c/../d", "a/b/d" },
        { "/", "/" },
        { "/x/y/", "/x/y" },
        { "../a/..", ".." },
        { ".", "." },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(QDir::toNativeSeparators(c[1]), Filesystem::cleanPath(QString(c[0]))) << c[0];
    }
    EXPECT_EQ((QStringList { "a/b", "/c" }), Filesystem::cleanPath(QStringList { "a//b", "/c/./" }));
}

TEST(PathLists, PathCheckRefusesReservedSymbolsPastTheFirstComponent)
{
    struct Case
    {
        const char* path;
        bool valid;
    };
    // A colon passes in the first component only: "a:b/c" is valid, while "a:b/a:b" fails on its
    // second part.
    const Case cases[] = {
        { "", true },
        { "/home/user/Videos", true },
        { "relative/folder name (1)", true },
        { "C:/Videos", true },
        { "C:", true },
        { "C:/C:", false },
        { "/home/my:folder", false },
        { "/home/what?", false },
        { "/a/b*", false },
        { "/a/\"q\"", false },
        { "/a/<b>", false },
        { "/a/b|c", false },
        { "a:b/c", true },
        { "a:b/a:b", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // A marker text shows that a valid path leaves the caller's string alone.
        QString error = QStringLiteral("untouched");
        EXPECT_EQ(c.valid, Filesystem::isPathValid(c.path, &error));
        EXPECT_EQ(c.valid ? QStringLiteral("untouched") : QStringLiteral("Unsupported symbols"), error);
        EXPECT_EQ(c.valid, Filesystem::isPathValid(c.path, nullptr));
    }
}

} // namespace
