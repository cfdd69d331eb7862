/*
 * Computes the file and folder locations the settings use: bundled resources, default user folders
 * and the name of the next audio recording. Resource paths start from the application's resource
 * folder, while the default user folders are put together from platform folders and the product
 * name. The defaults feed the folder getters of the settings, and the recording path in turn reads
 * the configured folder and format back from those getters.
 */
#include "settings/Settings.h"

#include "Korrin/App/Application.h"
#include "Korrin/App/CustomizationManager.h"
#include "Korrin/App/Resources.h"
#include "Korrin/Util/Paths.h"
#include "Korrin/Util/StringConversions.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QRegularExpression>
#include <QStandardPaths>

namespace Settings {

const std::string korrinLibrary = "Korrin Library";
const QString projectFileExtension = QStringLiteral("zvrj");
const QString projectDirectory = QStringLiteral("Projects");
const QString audioRecordDirectory = QStringLiteral("Recorded Audio");
const QFont countDownFont(QStringLiteral("Verdana"), 60);
// The ":/" prefix names an image in Qt's resource system, so this path is not joined to the
// resource folder on disk.
const QString countDownPadImage = QStringLiteral(":/icons/Player/countdownPad.png");

namespace {

const std::string presetFileName = "Presets-utf8.json";
const std::string presetOrderFileName = "PresetsOrder-utf8.json";
const std::string transitionPreviewFileAPath = "resources/samples/transitionPreview1.png";
const std::string transitionPreviewFileBPath = "resources/samples/transitionPreview2.png";
const std::string titlePreviewFilePath = "resources/samples/overlayPreview.png";

// These four belong together. The time format holds exactly one dash, so a generated name has the
// three dashes the list pattern asks for, and the number stands where the number pattern captures
// it. A change to the name format must be carried into both patterns, or numbering starts again at
// 1. The time uses dots because Windows allows no colons in file names.
const QString recordingListPattern = QStringLiteral("Rec-*-*-*.*");
const QString recordingNumberPattern = QStringLiteral("Rec-(\\d+)-.*");
const QString recordingNameFormat = QStringLiteral("Rec-%1-%2.%3");
const QString recordingTimeFormat = QStringLiteral("yyyy.MM.dd-HH.mm.ss");

std::string resourceFile(const std::string& name)
{
    Korrin::ioPath path = Korrin::App::GetPathToResources();
    path /= Korrin::ioPath(name);
    path.make_preferred();
    return path.absolute_path().utf8string();
}

// Plain concatenation: the suffix must bring its own leading slash, and its trailing slash is
// kept, so callers can append a file name directly.
QString resourceFolder(const QString& suffix)
{
    return Korrin::Util::Utf8ToQString(Korrin::App::GetPathToResources().utf8string()) + suffix;
}

// cleanPath resolves ".." and doubled separators in the text alone, so the folders need not exist.
QString cleanNative(const QString& path)
{
    return QDir::toNativeSeparators(QDir::cleanPath(path));
}

boost::shared_ptr<Korrin::App::CustomizationManager> customization()
{
    auto* application = qobject_cast<Korrin::App::Application*>(QCoreApplication::instance());
    return application ? application->GetCustomizationManager() : nullptr;
}

// The extension comes from a settings value: only a plain lower-case word may reach the file name.
QString recordingExtension()
{
    const QString format = Korrin::Util::Utf8ToQString(audioRecordFormat()).toLower();
    static const QRegularExpression plain(QStringLiteral("^[a-z0-9]+$"));
    // "WAV" becomes "wav", while an empty value or one with a dot or slash falls back to "wav".
    return plain.match(format).hasMatch() ? format : QStringLiteral("wav");
}

} // namespace

std::string presetFilePath()
{
    return resourceFile(presetFileName);
}

std::string presetOrderFilePath()
{
    return resourceFile(presetOrderFileName);
}

std::string transitionPreviewImageAPath()
{
    return resourceFile(transitionPreviewFileAPath);
}

std::string transitionPreviewImageBPath()
{
    return resourceFile(transitionPreviewFileBPath);
}

std::string titlePreviewImagePath()
{
    return resourceFile(titlePreviewFilePath);
}

QString stockMusicPath()
{
    return resourceFolder(QStringLiteral("/resources/samples/stock/music/"));
}

QString stockTitlesSvgPath()
{
    return resourceFolder(QStringLiteral("/resources/samples/stock/titles/svg/"));
}

QString countDownImagePath()
{
    return countDownPadImage;
}

QFont countFiguresDownFont()
{
    return countDownFont;
}

QString productName()
{
    const auto manager = customization();
    if (!manager)
        return QString();
    // The two-argument arg() fills both places in one pass, so a "%2" inside the organization name
    // would not be replaced.
    return QStringLiteral("%1 %2").arg(Korrin::Util::Utf8ToQString(manager->GetOrganizationName()),
        Korrin::Util::Utf8ToQString(manager->GetProductName(false)));
}

QString defaultKorrinLibraryPath()
{
    return cleanNative(Korrin::Util::GetKorrinLibraryPath(Korrin::Util::Utf8ToQString(korrinLibrary)));
}

// Steps out of the default library folder into a sibling: with the library at /home/user/Korrin
// Library and the product name "Org App", the result is /home/user/Org App/Projects. An empty
// product name leaves a doubled separator, which cleaning folds, giving /home/user/Projects.
QString defaultProjectPath()
{
    const QChar separator = QDir::separator();
    return cleanNative(
        defaultKorrinLibraryPath() + separator + ".." + separator + productName() + separator + projectDirectory);
}

QString defaultAudioRecordPath()
{
    const QStringList music = QStandardPaths::standardLocations(QStandardPaths::MusicLocation);
    // The first music folder the platform reports wins; "Music" in the home folder stands in when
    // it reports none.
    const QString root = music.isEmpty() ? QDir::homePath() + QStringLiteral("/Music") : music.first();
    const QChar separator = QDir::separator();
    return cleanNative(root + separator + productName() + separator + audioRecordDirectory);
}

QString projectNameDefault()
{
    return QCoreApplication::translate("QObject", "New Project");
}

QString generateAudioRecordFilePath()
{
    const QDir folder(audioRecordPath());
    // Sorting by name puts Rec-12 before Rec-3, so the last entry need not hold the highest number
    // and the loop looks at all of them. With those two files the next number is 13; with no
    // match, or no such folder, it is 1.
    const QStringList names = folder.entryList({ recordingListPattern }, QDir::Files, QDir::Name);
    const QRegularExpression numbered(recordingNumberPattern);
    qint64 highest = 0;
    for (const QString& name : names) {
        const QRegularExpressionMatch match = numbered.match(name);
        if (!match.hasMatch())
            continue;
        bool ok = false;
        const int number = match.captured(1).toInt(&ok, 10); // too large for an int: counts as 0
        highest = qMax(highest, qint64(ok ? number : 0));
    }
    // 64-bit, so a recording numbered with the largest int is followed by the next number, not a negative one.
    const QString name = recordingNameFormat.arg(highest + 1)
                             .arg(QDateTime::currentDateTime().toString(recordingTimeFormat), recordingExtension());
    // Only a name is made: no file is created and the number is not reserved, so a second call
    // before the recording exists gives the same number again.
    return audioRecordPath() + QDir::separator() + name;
}

} // namespace Settings
