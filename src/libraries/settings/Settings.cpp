/*
 * Gives typed access to the program's persistent settings, kept in two stores: one for the product
 * and one for values marked common. The read and write overloads pick the store, convert Qt types
 * to the store's own and tolerate a missing store: reads then give a default and writes do
 * nothing. Named getters and setters sit on top, generated by a macro for keys with fixed defaults
 * and written by hand for folders, whose defaults are computed. Getters keep no copy, so a value
 * written through a setter is looked up anew at the next read.
 */
#include "settings/Settings.h"

#include "Korrin/App/Application.h"
#include "Korrin/App/SettingsManager.h"
#include "Korrin/Conf/IFormat.h"
#include "Korrin/Util/StringConversions.h"

#include <QCoreApplication>

#include <boost/shared_ptr.hpp>
#include <glog/logging.h>

namespace Settings {

namespace {

// The store a key lives in; null only when the application object is not configured (a programming error).
boost::shared_ptr<Korrin::App::SettingsManager> store(bool common)
{
    auto* application = qobject_cast<Korrin::App::Application*>(QCoreApplication::instance());
    if (!application) {
        LOG(ERROR) << "Settings used without the application object";
        return {};
    }
    // Without a common store a common key goes to the product store. Reads and writes both choose
    // here, so they agree on the place.
    if (common && application->m_commonSettings)
        return application->m_commonSettings;
    return application->m_productSettings;
}

// Folder settings: an emptied folder (the preferences write "" for a cleared field) reads as the default folder.
QString readFolder(const std::string& key, const QString& defaultFolder)
{
    // The default is needed twice: read() gives it for a missing key, but a stored empty text
    // counts as present and comes back empty, so it is replaced below.
    const QString value = read(key, defaultFolder, false);
    return value.isEmpty() ? defaultFolder : value;
}

// These texts are the names under which values are stored; changing one would leave the values
// already saved under the old name unread.
const std::string exportPathKey = "exportPath";
const std::string projectPathKey = "projectPath";
const std::string audioRecordPathKey = "audioRecordPath";

} // namespace

const int targetHistoryLength = 10;

void write(const std::string& key, const std::string& value, bool common)
{
    // With no store the value is dropped; the caller gets no sign of it beyond the log entry that
    // store() makes when the application object is missing.
    if (auto settings = store(common))
        settings->SetString(key, value);
}

void write(const std::string& key, const QString& value, bool common)
{
    // The converted value is a std::string, so this calls the overload above and not itself.
    write(key, Korrin::Util::QStringToUtf8(value), common);
}

// Callers must pass a value of the exact type: a bare string literal converts to bool by a
// built-in conversion, which C++ prefers to building a std::string or QString, and would be stored
// through this overload.
void write(const std::string& key, const bool& value, bool common)
{
    if (auto settings = store(common))
        settings->SetBool(key, value);
}

void write(const std::string& key, const int& value, bool common)
{
    if (auto settings = store(common))
        settings->SetInt(key, value);
}

void write(const std::string& key, const QByteArray& value, bool common)
{
    if (auto settings = store(common))
        settings->SetBytes(key, Korrin::Util::QByteArrayToVectorByte(value));
}

std::string read(const std::string& key, const std::string& defaultValue, bool common)
{
    auto settings = store(common);
    return settings ? settings->GetString(key, defaultValue) : defaultValue;
}

QString read(const std::string& key, const QString& defaultValue, bool common)
{
    // The default makes the round trip through UTF-8 as well, so a missing key and a stored text
    // leave by the same path.
    return Korrin::Util::Utf8ToQString(read(key, Korrin::Util::QStringToUtf8(defaultValue), common));
}

bool read(const std::string& key, const bool& defaultValue, bool common)
{
    auto settings = store(common);
    return settings ? settings->GetBool(key, defaultValue) : defaultValue;
}

int read(const std::string& key, const int& defaultValue, bool common)
{
    auto settings = store(common);
    return settings ? settings->GetInt(key, defaultValue) : defaultValue;
}

// The default only selects this overload and its content is ignored: the store is asked with an
// empty default, and no store gives an empty array. A caller with another fallback must test for
// an empty result.
QByteArray read(const std::string& key, const QByteArray&, bool common)
{
    auto settings = store(common);
    return settings ? Korrin::Util::VectorByteToQByteArray(settings->GetBytes(key, {})) : QByteArray();
}

// One getter and one setter per key, each a single read or write of its key with its default and store.
#define SPLICERLY_SETTINGS_KEY(Type, name, setter, defaultValue, common)                                               \
    namespace {                                                                                                        \
    const std::string name##Key = #name;                                                                               \
    }                                                                                                                  \
    Type name()                                                                                                        \
    {                                                                                                                  \
        return read(name##Key, Type(defaultValue), common);                                                            \
    }                                                                                                                  \
    void setter(const Type& value)                                                                                     \
    {                                                                                                                  \
        write(name##Key, value, common);                                                                               \
    }

// The first name serves as the getter, as the stem of the key constant and as the stored key:
// lastTarget gives lastTargetKey with the text "lastTarget", so renaming a getter also abandons
// its saved value. The setter's name is free of this. Type(defaultValue) forces the read overload
// that matches the getter. The last argument picks the store; checkForUpdates and sendStatistics
// are the two that ask for the common one.
SPLICERLY_SETTINGS_KEY(QString, lastAddMediaPath, setLastAddMediaPath, QString(), false)
SPLICERLY_SETTINGS_KEY(QString, lastAddAudioPath, setLastAddAudioPath, QString(), false)
SPLICERLY_SETTINGS_KEY(QString, lastAddDirectoryPath, setLastAddDirectoryPath, QString(), false)
SPLICERLY_SETTINGS_KEY(std::string, targetHistory, setTargetHistory, std::string(), false)
SPLICERLY_SETTINGS_KEY(QString, lastTarget, setLastTarget, QString(), false)
SPLICERLY_SETTINGS_KEY(bool, openOutputAfterExport, setOpenOutputAfterExport, true, false)
SPLICERLY_SETTINGS_KEY(std::string, lastUsedPresetGroup, setLastUsedPresetGroup, std::string(), false)
SPLICERLY_SETTINGS_KEY(std::string, lastUsedPresetId, setLastUsedPresetId, std::string(), false)
SPLICERLY_SETTINGS_KEY(bool, dontShowNewProjectDialog, setDontShowNewProjectDialog, false, false)
SPLICERLY_SETTINGS_KEY(int, lastUsedVideoWidth, setLastUsedVideoWidth, 1280, false)
SPLICERLY_SETTINGS_KEY(int, lastUsedVideoHeight, setLastUsedVideoHeight, 720, false)
SPLICERLY_SETTINGS_KEY(int, lastUsedVideoResize, setLastUsedVideoResize, 0, false)
SPLICERLY_SETTINGS_KEY(int, lastUsedAudioSampleRate, setLastUsedAudioSampleRate, 44100, false)
SPLICERLY_SETTINGS_KEY(int, lastUsedAudioChLayout, setLastUsedAudioChLayout, 2, false)
SPLICERLY_SETTINGS_KEY(bool, keepVideoAspect, setKeepVideoAspect, true, false)
SPLICERLY_SETTINGS_KEY(bool, checkForUpdates, setCheckForUpdates, true, true)
SPLICERLY_SETTINGS_KEY(bool, sendStatistics, setSendStatistics, true, true)
SPLICERLY_SETTINGS_KEY(std::string, recentProjects, setRecentProjects, std::string(), false)
SPLICERLY_SETTINGS_KEY(QByteArray, mainWindowGeometry, setMainWindowGeometry, QByteArray(), false)
SPLICERLY_SETTINGS_KEY(QByteArray, mainWindowState, setMainWindowState, QByteArray(), false)
SPLICERLY_SETTINGS_KEY(QByteArray, splitterMainGeometry, setSplitterMainGeometry, QByteArray(), false)
SPLICERLY_SETTINGS_KEY(QByteArray, splitterMainState, setSplitterMainState, QByteArray(), false)
SPLICERLY_SETTINGS_KEY(QByteArray, splitterTopPanelGeometry, setSplitterTopPanelGeometry, QByteArray(), false)
SPLICERLY_SETTINGS_KEY(QByteArray, splitterTopPanelState, setSplitterTopPanelState, QByteArray(), false)
SPLICERLY_SETTINGS_KEY(
    std::string, audioRecordFormat, setAudioRecordFormat, Korrin::Conf::IFormatFile::FORMAT_WAV, false)
SPLICERLY_SETTINGS_KEY(
    std::string, audioRecordCodec, setAudioRecordCodec, Korrin::Conf::IFormatCodecAudio::CODEC_ID_PCM_S16LE, false)

#undef SPLICERLY_SETTINGS_KEY

// The folder keys: computed defaults, recomputed at every read so a missing key follows the platform's folders.
QString exportPath()
{
    // Exports default to the library folder itself, whereas projects and recordings have folders
    // under the product's name.
    return readFolder(exportPathKey, defaultKorrinLibraryPath());
}

void setExportPath(const QString& value)
{
    // An empty value is stored as it is; the getter turns it into the default, so clearing the
    // folder restores the computed one.
    write(exportPathKey, value, false);
}

QString projectPath()
{
    // The default is computed before the lookup, even when a stored folder then replaces it. A
    // stored folder is returned as written, without cleaning or a check that it exists.
    return readFolder(projectPathKey, defaultProjectPath());
}

void setProjectPath(const QString& value)
{
    write(projectPathKey, value, false);
}

QString audioRecordPath()
{
    // The recording name generator lists this folder and builds its result on it, so a changed
    // folder is numbered by its own files.
    return readFolder(audioRecordPathKey, defaultAudioRecordPath());
}

void setAudioRecordPath(const QString& value)
{
    write(audioRecordPathKey, value, false);
}

} // namespace Settings
