/*
 * Checks for each settings key that Settings returns the right default, gives back what was
 * written and keeps it in the right store. allKeys() wraps each getter and setter in functions
 * that speak QVariant, so one loop can handle text, numbers, flags and bytes alike. The fixture
 * first puts new stores into the Application object, since a default shows only where nothing has
 * been written. Those stores stay installed after a test, so each test calls useFreshStores()
 * before it touches a setting.
 */
#include "settings/Settings.h"
#include "Application.h"
#include "ShellFixture.h"

#include "Korrin/App/SettingsManager.h"

#include <gtest/gtest.h>

#include <QUuid>

#include <QVariant>
#include <boost/make_shared.hpp>

#include <functional>

namespace {

using ShellFixture::application;

// Brings std::string getters to the QString form that the rows hold, so both sides of a comparison
// have the same type.
QVariant variant(const std::string& text)
{
    return QString::fromStdString(text);
}

// One row per settings key: its text, default on a fresh installation, a value to write, and its store.
struct KeyRow
{
    // Also used to look into the stores directly, so it must match the stored key exactly.
    const char* key;
    // Calls Settings anew each time, so a row built once works with whichever stores are installed
    // later.
    std::function<QVariant()> get;
    std::function<void(const QVariant&)> set;
    // Worked out when the table is built, not at each comparison.
    QVariant defaultValue;
    // Must differ from defaultValue, or a setter that does nothing would pass.
    QVariant other;
    // True for a key that belongs in the common store when there is one; without one it is
    // expected in the product store.
    bool common;
};

// The key text is the getter's own name, so STRING_ROW(targetHistory, ...) looks for
// "targetHistory". The default is a null QString, which compares equal to an empty one.
#define STRING_ROW(name, setter, common)                                                                               \
    KeyRow                                                                                                             \
    {                                                                                                                  \
#name, [] { return variant(Settings::name()); },                                                               \
            [](const QVariant& v) { Settings::setter(v.toString().toStdString()); }, QString(), "other", common        \
    }
// The written path has accents, so a setter or getter that loses characters outside ASCII fails
// here.
#define QSTRING_ROW(name, setter, defaultValue)                                                                        \
    KeyRow                                                                                                             \
    {                                                                                                                  \
#name, [] { return QVariant(Settings::name()); }, [](const QVariant& v) { Settings::setter(v.toString()); },   \
            defaultValue, "/tmp/été", false                                                                            \
    }
// The value to write is the default negated, so defaultValue should be a plain true or false: the
// macro puts the ! in front of its text as it stands.
#define BOOL_ROW(name, setter, defaultValue, common)                                                                   \
    KeyRow                                                                                                             \
    {                                                                                                                  \
#name, [] { return QVariant(Settings::name()); }, [](const QVariant& v) { Settings::setter(v.toBool()); },     \
            defaultValue, !defaultValue, common                                                                        \
    }
// 77 suits a row only as long as it is not that key's default.
#define INT_ROW(name, setter, defaultValue)                                                                            \
    KeyRow                                                                                                             \
    {                                                                                                                  \
#name, [] { return QVariant(Settings::name()); }, [](const QVariant& v) { Settings::setter(v.toInt()); },      \
            defaultValue, 77, false                                                                                    \
    }
// The length 3 is given because a C string would end at the first zero; the value is a zero byte,
// 'a' and another zero byte.
#define BYTES_ROW(name, setter)                                                                                        \
    KeyRow                                                                                                             \
    {                                                                                                                  \
#name, [] { return QVariant(Settings::name()); },                                                              \
            [](const QVariant& v) { Settings::setter(v.toByteArray()); }, QByteArray(), QByteArray("\0a\0", 3), false  \
    }

// The last two rows are written out because STRING_ROW assumes an empty default, and these keys
// start as "wav" and "pcm_s16le". A new key needs a row here and a higher count in the test that
// walks the table.
std::vector<KeyRow> allKeys()
{
    return {
        QSTRING_ROW(exportPath, setExportPath, Settings::defaultKorrinLibraryPath()),
        QSTRING_ROW(projectPath, setProjectPath, Settings::defaultProjectPath()),
        QSTRING_ROW(lastAddMediaPath, setLastAddMediaPath, QString()),
        QSTRING_ROW(lastAddAudioPath, setLastAddAudioPath, QString()),
        QSTRING_ROW(lastAddDirectoryPath, setLastAddDirectoryPath, QString()),
        STRING_ROW(targetHistory, setTargetHistory, false),
        QSTRING_ROW(lastTarget, setLastTarget, QString()),
        BOOL_ROW(openOutputAfterExport, setOpenOutputAfterExport, true, false),
        STRING_ROW(lastUsedPresetGroup, setLastUsedPresetGroup, false),
        STRING_ROW(lastUsedPresetId, setLastUsedPresetId, false),
        BOOL_ROW(dontShowNewProjectDialog, setDontShowNewProjectDialog, false, false),
        INT_ROW(lastUsedVideoWidth, setLastUsedVideoWidth, 1280),
        INT_ROW(lastUsedVideoHeight, setLastUsedVideoHeight, 720),
        INT_ROW(lastUsedVideoResize, setLastUsedVideoResize, 0),
        INT_ROW(lastUsedAudioSampleRate, setLastUsedAudioSampleRate, 44100),
        INT_ROW(lastUsedAudioChLayout, setLastUsedAudioChLayout, 2),
        BOOL_ROW(keepVideoAspect, setKeepVideoAspect, true, false),
        BOOL_ROW(checkForUpdates, setCheckForUpdates, true, true),
        BOOL_ROW(sendStatistics, setSendStatistics, true, true),
        STRING_ROW(recentProjects, setRecentProjects, false),
        BYTES_ROW(mainWindowGeometry, setMainWindowGeometry),
        BYTES_ROW(mainWindowState, setMainWindowState),
        BYTES_ROW(splitterMainGeometry, setSplitterMainGeometry),
        BYTES_ROW(splitterMainState, setSplitterMainState),
        BYTES_ROW(splitterTopPanelGeometry, setSplitterTopPanelGeometry),
        BYTES_ROW(splitterTopPanelState, setSplitterTopPanelState),
        QSTRING_ROW(audioRecordPath, setAudioRecordPath, Settings::defaultAudioRecordPath()),
        KeyRow { "audioRecordFormat", [] { return variant(Settings::audioRecordFormat()); },
            [](const QVariant& v) { Settings::setAudioRecordFormat(v.toString().toStdString()); }, "wav", "flac",
            false },
        KeyRow { "audioRecordCodec", [] { return variant(Settings::audioRecordCodec()); },
            [](const QVariant& v) { Settings::setAudioRecordCodec(v.toString().toStdString()); }, "pcm_s16le", "mp3",
            false },
    };
}

// Fresh stores of unique names in place of the configured ones, and a common store when asked.
class SettingsTest : public ::testing::Test
{
protected:
    // Call it before reading or writing any setting. Without a common store the pointer is set to
    // null, which also drops one left by an earlier test.
    void useFreshStores(bool withCommon)
    {
        Application* app = application();
        app->m_productSettings = boost::make_shared<Korrin::App::SettingsManager>(unique());
        app->m_commonSettings = withCommon ? boost::make_shared<Korrin::App::SettingsManager>(unique()) : nullptr;
    }
    static QString unique() { return "Settings-" + QUuid::createUuid().toString(QUuid::WithoutBraces); }
};

TEST_F(SettingsTest, EveryKeyHasItsDefaultAndItsStore)
{
    const std::vector<KeyRow> keys = allKeys();
    // Makes a row added or dropped by accident show up, as the loop below would pass without it.
    ASSERT_EQ(keys.size(), 29u);
    for (bool withCommon : { false, true }) {
        useFreshStores(withCommon);
        Application* app = application();
        for (const KeyRow& row : keys) {
            // The default has to be read before the write below, which ends this key's fresh
            // state.
            EXPECT_EQ(row.get(), row.defaultValue) << row.key;
            row.set(row.other);
            EXPECT_EQ(row.get(), row.other) << row.key;
            // For sendStatistics this is true with a common store and false without one; for
            // exportPath it is false both times.
            const bool inCommon = withCommon && row.common;
            // "absent" comes back only for a missing key, as no row writes that text. The byte
            // lookup covers the rows whose value is a byte array. With a common store,
            // sendStatistics must be found by neither lookup, so the left side is false and equals
            // !inCommon.
            EXPECT_EQ(app->m_productSettings->GetString(row.key, "absent") != "absent"
                    || !app->m_productSettings->GetBytes(row.key, {}).empty(),
                !inCommon)
                << row.key << (withCommon ? " with" : " without") << " a common store";
            // Without a common store the pointer is null and must not be used. Text lookup is
            // enough here, since no byte row is marked common.
            if (withCommon) {
                EXPECT_EQ(app->m_commonSettings->GetString(row.key, "absent") != "absent", inCommon) << row.key;
            }
        }
    }
}

TEST_F(SettingsTest, ValuesKeepEveryByteAndCharacter)
{
    useFreshStores(false);
    const QString accented = QString::fromUtf8("/home/élève/Vidéos/日本");
    Settings::setLastAddMediaPath(accented);
    EXPECT_EQ(Settings::lastAddMediaPath(), accented);
    QByteArray bytes;
    // Runs from 255 down to 0, so each byte value occurs once and the array ends in a zero byte,
    // which a store that treats it as text could drop.
    for (int i = 0; i < 256; ++i)
        bytes.append(char(255 - i));
    Settings::setMainWindowState(bytes);
    EXPECT_EQ(Settings::mainWindowState(), bytes);
}

TEST_F(SettingsTest, EmptiedFoldersReadAsTheDefaultFolders)
{
    useFreshStores(false);
    // An empty value that was stored is a different case from a key never written; both must read
    // as the default.
    Settings::setProjectPath("");
    Settings::setExportPath("");
    Settings::setAudioRecordPath("");
    EXPECT_EQ(Settings::projectPath(), Settings::defaultProjectPath());
    EXPECT_EQ(Settings::exportPath(), Settings::defaultKorrinLibraryPath());
    EXPECT_EQ(Settings::audioRecordPath(), Settings::defaultAudioRecordPath());
    // Rules out that the comparisons above passed with both sides empty.
    EXPECT_FALSE(Settings::projectPath().isEmpty());
}

} // namespace
