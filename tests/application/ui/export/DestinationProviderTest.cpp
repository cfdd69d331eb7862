// The destination provider over the program's settings: the folders offered, the history kept by a started export,
// the folder test with its clean-up, and the folder picker through a recording dialog backend.
#include "ExportFixture.h"
#include "ui/RecordingDialogs.h"

#include "DestinationProvider.h"
#include "Filesystem.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace ExportTest {
namespace {

// Runs the destination provider against an editable combo box and the stored settings. The fixture
// writes the export folder, the last target and an empty history, and a test then attaches the box
// and reads back its entries, the provider's path and what was stored. Attaching the box and
// load() both fill the list from the settings, so history and target have to be written before
// either call. After that the box's edit text plays the user's typing, which commit(),
// createPath() and browse() work on or replace.
QStringList entries(const QComboBox& combo)
{
    QStringList list;
    for (int i = 0; i < combo.count(); ++i)
        list << combo.itemText(i);
    return list;
}

class DestinationProviderTest : public ::testing::Test
{
protected:
    // The settings are reached through static calls and not held by the fixture, so they are reset
    // here; a history or target from an earlier test would change the lists compared below.
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        combo.setEditable(true);
        Settings::setExportPath(folder("E"));
        Settings::setLastTarget(QString());
        Filesystem::saveLastUsedOutputDirectories({});
    }
    QString folder(const QString& name) const { return QDir::toNativeSeparators(root.filePath(name)); }

    QTemporaryDir root;
    QComboBox combo;
    // Declared after the combo box and so destroyed before it, which keeps the attached box alive
    // for the provider's whole life.
    Export::DestinationProvider provider;
};

TEST_F(DestinationProviderTest, TheExportFolderComesFirstAndTheLastTargetIsSelected)
{
    provider.setComboBox(nullptr);
    EXPECT_EQ("", provider.path());
    provider.setComboBox(&combo);
    EXPECT_EQ(QStringList { folder("E") }, entries(combo));
    EXPECT_EQ(folder("E"), provider.path());

    Filesystem::saveLastUsedOutputDirectories({ folder("A"), folder("B") });
    Settings::setLastTarget(folder("B"));
    provider.load();
    EXPECT_EQ((QStringList { folder("E"), folder("A"), folder("B") }), entries(combo));
    EXPECT_EQ(2, combo.currentIndex());

    // A last target that is not in the list falls back to row 0, the export folder.
    Settings::setLastTarget(folder("gone"));
    provider.load();
    EXPECT_EQ(0, combo.currentIndex());

    // A null combo box keeps the attached one.
    provider.setComboBox(nullptr);
    EXPECT_EQ(folder("E"), provider.path());
}

TEST_F(DestinationProviderTest, AStartedExportPutsItsFolderAtTheHeadOfTheHistory)
{
    Filesystem::saveLastUsedOutputDirectories({ folder("A"), folder("B") });
    provider.setComboBox(&combo);

    combo.setCurrentIndex(1); // A
    provider.commit();
    // A already heads the history, so it is neither added twice nor moved.
    EXPECT_EQ((QStringList { folder("A"), folder("B") }), Filesystem::lastUsedOutputDirectories());
    EXPECT_EQ(folder("A"), Settings::lastTarget());
    EXPECT_EQ(1, combo.currentIndex());

    combo.setEditText(folder("E") + "/./"); // the export folder itself, typed untidily
    provider.commit();
    // The text is tidied to the export folder, which has row 0 for itself: it becomes the last
    // target but does not enter the history.
    EXPECT_EQ((QStringList { folder("A"), folder("B") }), Filesystem::lastUsedOutputDirectories());
    EXPECT_EQ(folder("E"), Settings::lastTarget());
    EXPECT_EQ(0, combo.currentIndex());

    combo.setEditText(folder("C"));
    provider.commit();
    EXPECT_EQ((QStringList { folder("C"), folder("A"), folder("B") }), Filesystem::lastUsedOutputDirectories());
    EXPECT_EQ(folder("C"), provider.path());
    EXPECT_EQ(1, combo.currentIndex());
}

TEST_F(DestinationProviderTest, TheHistoryKeepsTenFolders)
{
    QStringList ten;
    for (int i = 0; i < 10; ++i)
        ten << folder(QString("H%1").arg(i));
    Filesystem::saveLastUsedOutputDirectories(ten);
    provider.setComboBox(&combo);
    combo.setEditText(folder("new"));
    provider.commit();
    const QStringList stored = Filesystem::lastUsedOutputDirectories();
    ASSERT_EQ(10, stored.size());
    EXPECT_EQ(folder("new"), stored.first());
    // With the new folder the history would have eleven entries, so the oldest, H9, drops out and
    // H0 to H8 move down to places 1 to 9.
    EXPECT_EQ(ten.mid(0, 9), stored.mid(1));
}

TEST_F(DestinationProviderTest, CreatePathMakesTheFolderOrSaysWhyNot)
{
    provider.setComboBox(&combo);
    const auto createIn = [&](const QString& path) {
        combo.setEditText(path);
        return provider.createPath();
    };

    // An empty string means the folder can be used; otherwise the text is the message for the
    // user.
    EXPECT_EQ("", createIn(root.path()));
    EXPECT_EQ("", createIn(folder("new/deeper")));
    EXPECT_TRUE(QFileInfo(folder("new/deeper")).isDir());

    QFile regular(folder("file"));
    ASSERT_TRUE(regular.open(QIODevice::WriteOnly));
    regular.close();
    EXPECT_EQ("Can not create directory " + folder("file/sub"), createIn(folder("file/sub")));
    EXPECT_EQ("Can not create file in directory /proc/1", createIn("/proc/1"));
    EXPECT_TRUE(QFileInfo("/proc/1").isDir());

    EXPECT_EQ("Unsupported symbols", createIn(folder("a:b")));
    EXPECT_FALSE(QFileInfo::exists(folder("a:b")));
    EXPECT_FALSE(createIn("relative/folder").isEmpty());
    EXPECT_FALSE(QFileInfo::exists("relative"));
}

// A folder deeper than the system's path limit: its first folders are made before the last one fails, and those
// go again, while the folder that was there stays.
TEST_F(DestinationProviderTest, AFailedFolderTestRemovesOnlyTheFoldersItMade)
{
    ASSERT_TRUE(QDir().mkpath(folder("a")));
    QString deep = folder("a/b");
    // Each round adds 201 characters and the loop ends at 4200 or more, past the 4096 of Linux.
    // Every name stays at 200, below the usual limit of 255, so the whole path is what fails.
    while (deep.size() < 4200)
        deep += "/" + QString(200, QChar('d'));
    provider.setComboBox(&combo);
    combo.setEditText(deep);
    EXPECT_EQ("Can not create directory " + deep, provider.createPath());
    EXPECT_FALSE(QFileInfo::exists(folder("a/b")));
    EXPECT_TRUE(QFileInfo(folder("a")).isDir());
}

TEST_F(DestinationProviderTest, BrowsingSetsTheChosenFolderAsTheText)
{
    DialogTest::RecordingDialogs dialogs;
    provider.setComboBox(&combo);
    QDir().mkpath(folder("picked"));
    dialogs.answer({ folder("picked") });
    provider.browse();
    EXPECT_EQ(folder("picked"), provider.path());
    EXPECT_EQ(1, combo.count()); // the list itself does not change

    dialogs.answer({});
    provider.browse();
    EXPECT_EQ(folder("picked"), provider.path());
    ASSERT_EQ(2u, dialogs.calls().size());
    // The second picker opens at the folder chosen before, and its empty answer left the text
    // alone.
    EXPECT_EQ(folder("picked"), dialogs.calls()[1].dir);
}

} // namespace
} // namespace ExportTest
