/*
 * Stores typed values and reads them back, in the same object or through a second one opened under
 * the same name. Each getter takes a default, and the persistence test picks defaults that differ
 * from what was stored, so a lost value cannot pass for a kept one. Random store names keep tests
 * and runs from seeing each other's values.
 */
#include "Korrin/App/SettingsManager.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QUuid>

using Korrin::App::SettingsManager;

namespace {

QString uniqueStoreName()
{
    return QStringLiteral("Store-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

TEST(SettingsManager, TypedValuesPersistAcrossStores)
{
    const QString name = uniqueStoreName();
    const std::string nonAscii = "/home/\xc3\xa9l\xc3\xa8ve/\xe6\x97\xa5\xe6\x9c\xac"; // élève/日本
    // The zeros would cut the data short if it were handled as a C string, and the line break and
    // the equals sign would break a plain key=value text if written unescaped.
    const std::vector<unsigned char> bytes { 0, 1, 0, 255, '\n', '@', '=', 0 };
    {
        SettingsManager store(name);
        store.SetString("path", nonAscii);
        store.SetString("empty", "");
        store.SetBool("flag", false);
        store.SetInt("width", -1280);
        store.SetBytes("geometry", bytes);
        store.SetBytes("none", {});
    }
    // The first store is destroyed by now, so these values come from what it wrote out.
    SettingsManager reopened(name);
    EXPECT_EQ(reopened.GetString("path", "x"), nonAscii);
    EXPECT_EQ(reopened.GetString("empty", "x"), ""); // an empty string counts as present
    EXPECT_FALSE(reopened.GetBool("flag", true));
    EXPECT_EQ(reopened.GetInt("width", 0), -1280);
    EXPECT_EQ(reopened.GetBytes("geometry", {}), bytes);
    // Zero stored bytes also count as present: the default { 7 } is not returned.
    EXPECT_TRUE(reopened.GetBytes("none", { 7 }).empty());
    EXPECT_TRUE(QFile::exists(reopened.FileName()));
    EXPECT_TRUE(reopened.FileName().contains(QStringLiteral("Korrin")));
}

TEST(SettingsManager, MissingAndMistypedKeysGiveTheDefault)
{
    SettingsManager store(uniqueStoreName());
    EXPECT_EQ(store.GetString("missing", "fallback"), "fallback");
    EXPECT_TRUE(store.GetBool("missing", true));
    EXPECT_EQ(store.GetInt("missing", 44100), 44100);
    EXPECT_EQ(store.GetBytes("missing", { 1, 2 }), (std::vector<unsigned char> { 1, 2 }));

    store.SetString("text", "abc");
    store.SetInt("number", 7);
    store.SetBytes("bytes", { 1, 2, 3 });
    EXPECT_EQ(store.GetInt("text", 5), 5);
    EXPECT_TRUE(store.GetBool("text", true));
    // A number is not turned into a truth value: 7 gives the default false, not true.
    EXPECT_FALSE(store.GetBool("number", false));
    EXPECT_EQ(store.GetString("bytes", "d"), "d");
    EXPECT_EQ(store.GetBytes("text", {}), std::vector<unsigned char>());
    // Text that reads as the asked type is that value.
    store.SetString("numeric", "42");
    EXPECT_EQ(store.GetInt("numeric", 0), 42);
}

TEST(SettingsManager, StoresOfDifferentNamesAreSeparate)
{
    SettingsManager first(uniqueStoreName());
    SettingsManager second(uniqueStoreName());
    first.SetInt("key", 1);
    EXPECT_EQ(second.GetInt("key", 0), 0);
    EXPECT_NE(first.FileName(), second.FileName());
}

} // namespace
