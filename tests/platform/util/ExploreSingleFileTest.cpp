#include "Korrin/Util/Paths.h"
#include "UrlRecorder.h"

#include <QDesktopServices>
#include <QDir>
#include <QObject>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <cstdlib>

using namespace Korrin::Util;

namespace {

// Without a file manager on the session bus (here: without a session bus) the folder goes to the URL handler as a
// local-file address, whatever characters the path holds.
TEST(ExploreSingleFile, WithoutAFileManagerOpensTheFolderAsItIs)
{
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/splicerly-test-bus");
    QTemporaryDir root;
    const QString folder = root.path() + QStringLiteral("/my \"films\"; rm -rf ~ $(x)");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString file = folder + QStringLiteral("/take 1;'2'.mp4");

    UrlRecorder recorder;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &recorder, "open");
    EXPECT_TRUE(ExploreSingleFile(file));
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));

    ASSERT_EQ(recorder.opened.size(), 1);
    EXPECT_TRUE(recorder.opened[0].isLocalFile());
    EXPECT_EQ(recorder.opened[0].toLocalFile(), folder);
}

TEST(ExploreSingleFile, AnEmptyPathShowsNothing)
{
    UrlRecorder recorder;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &recorder, "open");
    EXPECT_FALSE(ExploreSingleFile(QString()));
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    EXPECT_TRUE(recorder.opened.isEmpty());
}

} // namespace
