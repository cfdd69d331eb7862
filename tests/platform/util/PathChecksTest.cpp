/*
 * Checks two questions about a path: whether its spelling is acceptable, and whether a file can
 * really be made in a folder. The first is answered with a reason on refusal, and the accepted
 * paths are not created beforehand. The second works on temporary folders and on places where
 * creation must fail.
 */
#include "Korrin/Util/Paths.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <unistd.h>

using namespace Korrin::Util;

namespace {

TEST(IsThisPathValid, RefusesWithAReason)
{
    struct Case
    {
        const char* name;
        QString path;
        // The exact text expected in the output argument, so rewording a message means changing it
        // here too.
        const char* reason;
    };
    const Case cases[] = {
        { "empty", QString(), "Unsupported symbols" },
        { "relative", QStringLiteral("films/2024"), "Unsupported symbols" },
        { "dot relative", QStringLiteral("./films"), "Unsupported symbols" },
        { "NUL", QStringLiteral("/tmp/a") + QChar(0) + QStringLiteral("b"), "Unsupported symbols" },
        { "colon", QStringLiteral("/x/a:b"), "Unsupported symbols" },
        { "question mark after the first component", QStringLiteral("/home/who?/films"), "Unsupported symbols" },
        { "each of the symbols", QStringLiteral("/a/*/\"/</>/|"), "Unsupported symbols" },
        { "300-byte name", QStringLiteral("/tmp/") + QString(300, QLatin1Char('n')), "Name is too long" },
        // 128 two-byte characters are 256 bytes on the file system.
        { "256 bytes of UTF-8", QStringLiteral("/tmp/") + QString(128, QChar(0x00E9)), "Name is too long" },
    };
    for (const Case& test : cases) {
        QString reason;
        EXPECT_FALSE(IsThisPathValid(test.path, &reason)) << test.name;
        EXPECT_EQ(reason, QString::fromLatin1(test.reason)) << test.name;
        // The reason is optional: a null pointer must give the same verdict.
        EXPECT_FALSE(IsThisPathValid(test.path, nullptr)) << test.name;
    }
}

TEST(IsThisPathValid, AcceptsAbsolutePathsAndLeavesTheReason)
{
    // The name of 255 bytes is the longest allowed; with the 256 bytes refused above, it pins the
    // limit from both sides.
    const QString accepted[] = {
        QStringLiteral("/"),
        QStringLiteral("/home/anna/Movies/Korrin Library"),
        QStringLiteral("/tmp/Ölfilm/日本"),
        // Cleaning first: the component with the symbol is gone.
        QStringLiteral("/tmp/a?/../b"),
        QStringLiteral("/tmp//double///slashes/"),
        QStringLiteral("/tmp/") + QString(255, QLatin1Char('n')),
    };
    for (const QString& path : accepted) {
        // A preset text reveals any write to the reason on success.
        QString reason = QStringLiteral("untouched");
        EXPECT_TRUE(IsThisPathValid(path, &reason)) << path.toStdString();
        EXPECT_EQ(reason, QStringLiteral("untouched"));
    }
}

TEST(CanCreateFileIn, CreatesAProbeInAWritableFolderAndLeavesNothing)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    EXPECT_TRUE(CanCreateFileIn(folder.path()));
    // Hidden entries are listed as well, so a leftover probe with a leading dot would be noticed.
    EXPECT_TRUE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
}

TEST(CanCreateFileIn, RefusesFoldersWhereNoFileCanBeMade)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // Even for root: the process file system takes no new files.
    EXPECT_FALSE(CanCreateFileIn(QStringLiteral("/proc/1")));
    EXPECT_FALSE(CanCreateFileIn(folder.filePath(QStringLiteral("missing"))));
    EXPECT_FALSE(CanCreateFileIn(QString()));
    // Root may write despite the permission bits, so this part would fail for it.
    if (geteuid() != 0) {
        ASSERT_TRUE(QFile::setPermissions(folder.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        EXPECT_FALSE(CanCreateFileIn(folder.path()));
        // Write permission comes back so that QTemporaryDir can remove the folder.
        QFile::setPermissions(folder.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
}

} // namespace
