#pragma once

#include <QByteArray>
#include <QFont>
#include <QString>

#include <string>

// Typed application settings, resource paths, default folders and the names of voice-over recordings. Every getter
// asks its store again (nothing is cached) and a missing key yields its default; every setter writes through at once.
// Keys live in the product store, except "checkForUpdates" and "sendStatistics", which live in the common store when
// the customization names one. Needs the configured application object; GUI thread only.
namespace Settings {

// The stores' typed operations; common selects the common store (falling back to the product store).
void write(const std::string& key, const std::string& value, bool common);
void write(const std::string& key, const QString& value, bool common);
void write(const std::string& key, const bool& value, bool common);
void write(const std::string& key, const int& value, bool common);
void write(const std::string& key, const QByteArray& value, bool common);
std::string read(const std::string& key, const std::string& defaultValue, bool common);
QString read(const std::string& key, const QString& defaultValue, bool common);
bool read(const std::string& key, const bool& defaultValue, bool common);
int read(const std::string& key, const int& defaultValue, bool common);
QByteArray read(const std::string& key, const QByteArray& defaultValue, bool common); // empty when missing

// The largest number of export folders the destination history keeps.
extern const int targetHistoryLength;

#define SPLICERLY_SETTINGS_KEY(Type, name, setter)                                                                     \
    Type name();                                                                                                       \
    void setter(const Type& value);

SPLICERLY_SETTINGS_KEY(QString, exportPath, setExportPath)
SPLICERLY_SETTINGS_KEY(QString, projectPath, setProjectPath)
SPLICERLY_SETTINGS_KEY(QString, lastAddMediaPath, setLastAddMediaPath)
SPLICERLY_SETTINGS_KEY(QString, lastAddAudioPath, setLastAddAudioPath)
SPLICERLY_SETTINGS_KEY(QString, lastAddDirectoryPath, setLastAddDirectoryPath)
SPLICERLY_SETTINGS_KEY(std::string, targetHistory, setTargetHistory)
SPLICERLY_SETTINGS_KEY(QString, lastTarget, setLastTarget)
SPLICERLY_SETTINGS_KEY(bool, openOutputAfterExport, setOpenOutputAfterExport)
SPLICERLY_SETTINGS_KEY(std::string, lastUsedPresetGroup, setLastUsedPresetGroup)
SPLICERLY_SETTINGS_KEY(std::string, lastUsedPresetId, setLastUsedPresetId)
SPLICERLY_SETTINGS_KEY(bool, dontShowNewProjectDialog, setDontShowNewProjectDialog)
SPLICERLY_SETTINGS_KEY(int, lastUsedVideoWidth, setLastUsedVideoWidth)
SPLICERLY_SETTINGS_KEY(int, lastUsedVideoHeight, setLastUsedVideoHeight)
SPLICERLY_SETTINGS_KEY(int, lastUsedVideoResize, setLastUsedVideoResize)
SPLICERLY_SETTINGS_KEY(int, lastUsedAudioSampleRate, setLastUsedAudioSampleRate)
SPLICERLY_SETTINGS_KEY(int, lastUsedAudioChLayout, setLastUsedAudioChLayout)
SPLICERLY_SETTINGS_KEY(bool, keepVideoAspect, setKeepVideoAspect)
SPLICERLY_SETTINGS_KEY(bool, checkForUpdates, setCheckForUpdates)
SPLICERLY_SETTINGS_KEY(bool, sendStatistics, setSendStatistics)
SPLICERLY_SETTINGS_KEY(std::string, recentProjects, setRecentProjects)
SPLICERLY_SETTINGS_KEY(QByteArray, mainWindowGeometry, setMainWindowGeometry)
SPLICERLY_SETTINGS_KEY(QByteArray, mainWindowState, setMainWindowState)
SPLICERLY_SETTINGS_KEY(QByteArray, splitterMainGeometry, setSplitterMainGeometry)
SPLICERLY_SETTINGS_KEY(QByteArray, splitterMainState, setSplitterMainState)
SPLICERLY_SETTINGS_KEY(QByteArray, splitterTopPanelGeometry, setSplitterTopPanelGeometry)
SPLICERLY_SETTINGS_KEY(QByteArray, splitterTopPanelState, setSplitterTopPanelState)
SPLICERLY_SETTINGS_KEY(QString, audioRecordPath, setAudioRecordPath)
SPLICERLY_SETTINGS_KEY(std::string, audioRecordFormat, setAudioRecordFormat)
SPLICERLY_SETTINGS_KEY(std::string, audioRecordCodec, setAudioRecordCodec)

#undef SPLICERLY_SETTINGS_KEY

// Fixed names.
extern const std::string korrinLibrary; // "Korrin Library"
extern const QString projectFileExtension; // "zvrj"
extern const QString projectDirectory; // "Projects"
extern const QString audioRecordDirectory; // "Recorded Audio"
extern const QFont countDownFont; // Verdana, 60 pt
extern const QString countDownPadImage; // compiled-in picture behind the count-down

// Files below the installation's resources root, as absolute UTF-8 paths (they need not exist).
std::string presetFilePath();
std::string presetOrderFilePath();
std::string transitionPreviewImageAPath();
std::string transitionPreviewImageBPath();
std::string titlePreviewImagePath();
// Folders below the resources root, with a trailing slash.
QString stockMusicPath();
QString stockTitlesSvgPath();

QString countDownImagePath();
QFont countFiguresDownFont();

// "<organisation> <product>", as the default folders name it.
QString productName();
// Default folders: the library folder in the movies location, the projects folder beside it, the recordings folder
// in the music location.
QString defaultKorrinLibraryPath();
QString defaultProjectPath();
QString defaultAudioRecordPath();

// "New Project", translated.
QString projectNameDefault();

// Full path of the next voice-over recording in the recording folder: "Rec-<n>-<local time>.<format>", n one more
// than the highest number there. Creates nothing.
QString generateAudioRecordFilePath();

} // namespace Settings
