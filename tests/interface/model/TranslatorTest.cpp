/*
 * Looks up a German text in the test catalogue, then a key it lacks, which must come back
 * unchanged.
 */
#include "Translator/Translator.h"

#include <gtest/gtest.h>

namespace {

TEST(Translator, ReadsTheModelCatalogueAsUtf8AndFallsBackToTheKey)
{
    const auto manager = Korrin::Core::GetLocalizationManager();
    manager->SetLocalesPath(TEST_LOCALES);
    manager->SetLocale("de");
    // Split in two because a hex escape swallows the hex digits after it, and "be" would count as
    // such.
    EXPECT_EQ(Translator::translate("transition_fade"),
        QString::fromUtf8("\xC3\x9C"
                          "berblendung"));
    EXPECT_EQ(Translator::translate("transition_unknown"), QString("transition_unknown"));
    EXPECT_EQ(Translator::translate(""), QString());
    manager->SetLocale("en");
}

} // namespace
