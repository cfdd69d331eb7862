/*
 * Tests the names Settings gives to new recordings and the paths it builds from the resources root
 * and the standard folders. RecordingFolder installs a new product store and a filled temporary
 * folder; nextRecording() then asks Settings for a file path and splits the name for the test to
 * compare. Both need the Application object to exist, and the root checks also need
 * ShellFixture::prepare() to have run. An installed store stays in place after its test, so a test
 * that depends on stored values begins with a RecordingFolder of its own.
 */
#include "Application.h"
#include "ShellFixture.h"
#include "settings/Settings.h"

#include "Korrin/App/SettingsManager.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUuid>

#include <boost/make_shared.hpp>

namespace {

// A recording folder with the given files (and folders, for names ending in '/'), set as the recording folder.
class RecordingFolder
{
public:
    // The new store has to be in place before the path is set at the end, because that path is
    // written to whichever store is current. The random name keeps values of other tests and runs
    // out of it.
    explicit RecordingFolder(const QStringList& entries)
    {
        auto* app = qobject_cast<Application*>(qApp);
        app->m_productSettings = boost::make_shared<Korrin::App::SettingsManager>(
            "Paths-" + QUuid::createUuid().toString(QUuid::WithoutBraces));
        for (const QString& entry : entries) {
            if (entry.endsWith('/')) {
                QDir(dir.path()).mkpath(entry);
            } else {
                QFile file(dir.filePath(entry));
                // Opening for writing is enough to create the file; it stays empty and closes at
                // the end of the pass.
                file.open(QIODevice::WriteOnly);
            }
        }
        Settings::setAudioRecordPath(dir.path());
    }
    // Deleted together with this object, while the store goes on naming its path.
    QTemporaryDir dir;
};

// The number and extension of the next recording's name; checks the rest of the name on the way.
std::pair<QString, QString> nextRecording()
{
    const QString path = Settings::generateAudioRecordFilePath();
    const QFileInfo info(path);
    EXPECT_EQ(info.absolutePath(), Settings::audioRecordPath());
    // Splits "Rec-12-2020.01.02-11.00.00.wav" into "12", "2020.01.02-11.00.00" and "wav". The last
    // group takes anything, even nothing, so a wrong extension fails in the caller's comparison
    // and not here.
    const QRegularExpression form("^Rec-(\\d+)-(\\d{4}\\.\\d\\d\\.\\d\\d-\\d\\d\\.\\d\\d\\.\\d\\d)\\.(.*)$");
    const auto match = form.match(info.fileName());
    EXPECT_TRUE(match.hasMatch()) << info.fileName().toStdString();
    const QDateTime stamp = QDateTime::fromString(match.captured(2), "yyyy.MM.dd-HH.mm.ss");
    // The name holds whole seconds and is made a moment earlier, so the two times may differ a
    // little.
    EXPECT_LE(qAbs(stamp.secsTo(QDateTime::currentDateTime())), 5);
    return { match.captured(1), match.captured(3) };
}

TEST(RecordingNames, NextNumberFollowsTheHighestRecording)
{
    const struct
    {
        QStringList entries;
        // Kept as text because 2147483648 does not fit a 32-bit int.
        const char* number;
    } cases[] = {
        { {}, "1" },
        { { "Rec-3-2020.01.01-10.00.00.wav", "Rec-12-2020.01.02-11.00.00.wav" }, "13" },
        { { "Rec-3-2020.01.01-10.00.00.wav", "Rec-5-x.wav" }, "4" }, // too few dashes: not listed
        { { "Rec-3-2020.01.01-10.00.00.wav", "rec-40-2020.01.01-10.00.00.wav" }, "4" }, // listed, number not counted
        { { "Rec-2-2020.01.01-10.00.00.wav", "Rec-99-a-b.c/" }, "3" }, // folders do not count
        { { "Rec-2147483647-2020.01.01-10.00.00.wav" }, "2147483648" }, // no overflow
        { { "Rec-99999999999-2020.01.01-10.00.00.wav", "Rec-7-2020.01.01-10.00.00.wav" }, "8" },
    };
    for (const auto& c : cases) {
        // A new folder for each case, or the recordings of earlier cases would raise the number.
        RecordingFolder folder(c.entries);
        EXPECT_EQ(nextRecording().first, c.number) << c.entries.join(", ").toStdString();
    }
}

TEST(RecordingNames, MissingFolderStartsAtOneAndNothingIsCreated)
{
    RecordingFolder folder({});
    const QString missing = folder.dir.filePath("not/yet");
    // Replaces the path that the constructor has just set; neither "not" nor "yet" exists below
    // the temporary folder.
    Settings::setAudioRecordPath(missing);
    EXPECT_EQ(nextRecording().first, "1");
    EXPECT_FALSE(QFileInfo::exists(missing));
}

TEST(RecordingNames, ExtensionIsAPlainLowerCaseWord)
{
    // Capitals are lowered, while an empty format or one with a slash, dot or space gives "wav". A
    // stored "wav/../x" must therefore not bring path parts into the file name.
    const struct
    {
        const char* format;
        const char* extension;
    } cases[] = { { "WAV", "wav" }, { "flac", "flac" }, { "wav/../x", "wav" }, { "", "wav" }, { "m p3", "wav" } };
    RecordingFolder folder({});
    for (const auto& c : cases) {
        Settings::setAudioRecordFormat(c.format);
        EXPECT_EQ(nextRecording().second, c.extension) << c.format;
    }
}

TEST(ResourcePaths, FilesAndFoldersBelowTheResourcesRoot)
{
    // The two preset files are expected directly in the root, the samples one level down in its
    // "resources" folder.
    const QString root = ShellFixture::resourcesRoot();
    EXPECT_EQ(QString::fromStdString(Settings::presetFilePath()), root + "/Presets-utf8.json");
    EXPECT_EQ(QString::fromStdString(Settings::presetOrderFilePath()), root + "/PresetsOrder-utf8.json");
    EXPECT_EQ(QString::fromStdString(Settings::transitionPreviewImageAPath()),
        root + "/resources/samples/transitionPreview1.png");
    EXPECT_EQ(
        QString::fromStdString(Settings::titlePreviewImagePath()), root + "/resources/samples/overlayPreview.png");
    EXPECT_EQ(Settings::stockMusicPath(), root + "/resources/samples/stock/music/");
    EXPECT_EQ(Settings::stockTitlesSvgPath(), root + "/resources/samples/stock/titles/svg/");
    EXPECT_EQ(Settings::countDownImagePath(), ":/icons/Player/countdownPad.png");
    EXPECT_EQ(Settings::countFiguresDownFont().family(), "Verdana");
    EXPECT_EQ(Settings::countFiguresDownFont().pointSize(), 60);

    // A relative root still gives absolute file paths.
    const QByteArray previous = qgetenv("SPLICERLY_RESOURCES");
    // Works only because the variable is read again at each call. With /work as the current
    // folder, the expected path is /work/rel/dir/Presets-utf8.json.
    qputenv("SPLICERLY_RESOURCES", "rel/dir");
    EXPECT_EQ(
        QString::fromStdString(Settings::presetFilePath()), QDir::current().filePath("rel/dir/Presets-utf8.json"));
    // Later tests in this process use the same variable, so the fixture's root has to come back.
    qputenv("SPLICERLY_RESOURCES", previous);
}

TEST(ResourcePaths, DefaultFoldersAndNames)
{
    EXPECT_EQ(Settings::productName(), "Korrin Splicerly");
    const QString movies = QStandardPaths::standardLocations(QStandardPaths::MoviesLocation).value(0);
    EXPECT_EQ(Settings::defaultKorrinLibraryPath(), QDir::cleanPath(movies + "/Korrin Library"));
    EXPECT_EQ(Settings::defaultProjectPath(), QDir::cleanPath(movies + "/Korrin Splicerly/Projects"));
    const QStringList music = QStandardPaths::standardLocations(QStandardPaths::MusicLocation);
    // Without a music location the expected folder falls back to Music in the home folder.
    const QString musicRoot = music.isEmpty() ? QDir::homePath() + "/Music" : music.first();
    EXPECT_EQ(Settings::defaultAudioRecordPath(), QDir::cleanPath(musicRoot + "/Korrin Splicerly/Recorded Audio"));
    EXPECT_EQ(Settings::projectNameDefault(), "New Project");
    EXPECT_EQ(Settings::projectFileExtension, "zvrj");

    // Needed for its empty store: a project path left by another test would hide the default.
    RecordingFolder fresh({});
    EXPECT_EQ(Settings::projectPath(), Settings::defaultProjectPath());
    Settings::setProjectPath("/srv/projects");
    EXPECT_EQ(Settings::projectPath(), "/srv/projects");
}

} // namespace
