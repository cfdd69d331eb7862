/*
 * Checks translation lookups by domain and through the manager, using the test catalogues. A
 * localizer for one domain tries the current locale, then English, and finally returns the key
 * itself. The manager searches the domains added to it in the order they were added. The locale is
 * shared state: changing it on the manager also changes what a localizer fetched earlier returns,
 * even while other threads are reading.
 */
#include "Korrin/Core/Localization.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace Korrin::Core;

namespace {

class Localization : public ::testing::Test
{
protected:
    void SetUp() override
    {
        manager = GetLocalizationManager();
        manager->SetLocalesPath(TEST_LOCALES);
        manager->SetLocale("en");
    }
    // Puts the locale back, since tests here finish in German or French and the setting would
    // outlast them.
    void TearDown() override { manager->SetLocale("en"); }

    boost::intrusive_ptr<ILocalizationManager> manager;
};

TEST_F(Localization, LooksUpPerDomainWithEnglishFallbackThenTheKey)
{
    const boost::intrusive_ptr<ILocalizer> core = GetLocalizationManagerForDomain("core");
    EXPECT_EQ("Stereo", core->Translate("stereo"));
    EXPECT_EQ("no_such_key", core->Translate("no_such_key"));
    EXPECT_EQ("Stereo from the model", GetLocalizationManagerForDomain("editorModel")->Translate("stereo"));
    EXPECT_EQ("stereo", GetLocalizationManagerForDomain("no_such_domain")->Translate("stereo"));

    manager->SetLocale("de");
    EXPECT_EQ("de", manager->GetLocale());
    // The localizer was fetched under English and is not fetched again, so it must follow the
    // change of locale by itself.
    EXPECT_EQ("Stéreo ü", core->Translate("stereo")); // UTF-8 intact
    EXPECT_EQ("English only", core->Translate("only_en"));

    manager->SetLocale("fr"); // no catalogue at all: English
    EXPECT_EQ("Stereo", core->Translate("stereo"));
}

TEST_F(Localization, ManagerSearchesRegisteredDomainsInOrder)
{
    // This lookup has to come before the AddDomain calls; afterwards the same key is found and
    // gives "Fade".
    EXPECT_EQ("tag_fade", manager->Translate("tag_fade")); // no domain registered yet for this key's catalogue
    manager->AddDomain("core");
    manager->AddDomain("editorModel");
    manager->AddDomain("core"); // a repeat changes nothing
    EXPECT_EQ("Stereo", manager->Translate("stereo")); // "core" was registered first
    EXPECT_EQ("Fade", manager->Translate("tag_fade"));
    EXPECT_EQ("missing", manager->Translate("missing"));
}

TEST_F(Localization, LookupsOnThreadsWhileTheLocaleChanges)
{
    const boost::intrusive_ptr<ILocalizer> core = GetLocalizationManagerForDomain("core");
    std::atomic<bool> stop { false };
    std::atomic<int> wrong { 0 };
    std::vector<std::thread> readers;
    // Readers count wrong texts in an atomic. Either complete translation is right, because a
    // lookup may fall on either side of a change; a mixed or missing text is not.
    for (int t = 0; t < 4; ++t)
        readers.emplace_back([&] {
            while (!stop) {
                const std::string text = core->Translate("stereo");
                if (text != "Stereo" && text != "Stéreo ü")
                    ++wrong;
            }
        });
    for (int i = 0; i < 50; ++i)
        manager->SetLocale(i % 2 ? "de" : "en");
    // The readers loop until this flag is set, so it must be set before the joins or they would
    // wait forever.
    stop = true;
    for (std::thread& reader : readers)
        reader.join();
    EXPECT_EQ(0, wrong);
}

} // namespace
