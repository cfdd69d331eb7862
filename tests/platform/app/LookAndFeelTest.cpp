/*
 * Checks how locales and themes are chosen, applied and undone, against a small resource tree that
 * the fixture writes for each test. Managers are built over that tree by manager(), while
 * newProject() watches a catalogue from outside through Qt's application-wide translation. Because
 * that state is global, the scope of a manager matters: its catalogues have to be gone once it is
 * destroyed.
 */
#include "AppFixture.h"

#include "Korrin/App/LookAndFeelManager.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLocale>

using Korrin::App::ILookAndFeelManager;
using Korrin::App::LookAndFeelManager;

namespace {

class LookAndFeel : public ::testing::Test
{
protected:
    LookAndFeel()
    {
        // The English folder gets no catalogue, just a file that makes it exist, so English shows
        // the source texts.
        resources.write("locales/en/.keep", "");
        QFile catalogue(TEST_CATALOGUE_DE);
        EXPECT_TRUE(catalogue.open(QIODevice::ReadOnly));
        resources.write("locales/de/Splicerly.qm", catalogue.readAll());
        resources.write("themes/Default/style.qss", "QWidget { color: black; }");
        resources.write("themes/Dark/style.qss", "QWidget { color: white; }");
        resources.customize();
    }

    // Builds a new manager on each call, so a test can write more resources and call customize()
    // before it asks for another one.
    LookAndFeelManager manager() const
    {
        return LookAndFeelManager(Korrin::ioPath(resources.dir.path().toStdString()), "SplicerlyThemeName",
            { "qt", ILookAndFeelManager::CATALOGUE_FRAMEWORK, "Splicerly" });
    }

    ResourcesFixture resources;
};

// With no matching translator installed Qt returns the source text, so "New Project" means that no
// German catalogue is active.
QString newProject()
{
    return QCoreApplication::translate("QObject", "New Project");
}

TEST_F(LookAndFeel, AppliesTheCataloguesAndStyleOfTheChosenLocale)
{
    {
        LookAndFeelManager laf = manager();
        EXPECT_TRUE(laf.ApplyLocaleAndTheme("de", "Default"));
        EXPECT_EQ(laf.GetCurrentLocale(), "de");
        EXPECT_EQ(newProject(), "Neues Projekt");
        EXPECT_EQ(laf.GetStyleSheet(), "QWidget { color: black; }");

        EXPECT_TRUE(laf.ApplyLocaleAndTheme("en", "Default"));
        EXPECT_EQ(newProject(), "New Project"); // the German catalogue went with the switch
        EXPECT_TRUE(laf.ApplyLocaleAndTheme("de", "Default"));
    }
    EXPECT_EQ(newProject(), "New Project"); // and with the manager
}

TEST_F(LookAndFeel, UnknownAndUnavailableLocalesFallBack)
{
    LookAndFeelManager laf = manager();
    laf.ApplyLocaleAndTheme(ILookAndFeelManager::localeUnknown, "Default");
    // de_DE gives "de". Only de and en have folders here, so a system in any other language, say
    // fr_FR, has to end at "en".
    const std::string system = QLocale::system().name().section('_', 0, 0).toStdString();
    EXPECT_EQ(laf.GetCurrentLocale(), system == "de" ? "de" : "en");

    for (const char* bad : { "fr", "../de", "", "/tmp" }) {
        EXPECT_FALSE(laf.ApplyLocaleAndTheme(bad, "Default")) << bad;
        EXPECT_NE(laf.GetCurrentLocale(), bad);
        EXPECT_FALSE(laf.GetCurrentLocale().empty());
    }
}

TEST_F(LookAndFeel, TheCustomizationCanChooseTheTheme)
{
    LookAndFeelManager plain = manager();
    EXPECT_FALSE(plain.ApplyLocaleAndTheme("en", "Missing"));
    EXPECT_EQ(plain.GetStyleSheet(), "");
    // Taken from the themes folder, this path leads back to an existing style, so the refusal is
    // about the form of the name.
    EXPECT_FALSE(plain.ApplyLocaleAndTheme("en", "../themes/Default"));

    // The key is the one manager() passes to the constructor; its value wins over the "Default"
    // asked for below, and the call still succeeds.
    resources.write("Test.ini", "SplicerlyThemeName=Dark\n");
    resources.customize();
    LookAndFeelManager laf = manager();
    EXPECT_TRUE(laf.ApplyLocaleAndTheme("en", "Default"));
    EXPECT_EQ(laf.GetCurrentTheme(), "Dark");
    EXPECT_EQ(laf.GetStyleSheet(), "QWidget { color: white; }");
}

TEST_F(LookAndFeel, ListsTheLocaleFolders)
{
    const auto locales = manager().GetAvailableLocales();
    ASSERT_EQ(locales.size(), 2u);
    EXPECT_EQ(locales[0].first, "de");
    EXPECT_EQ(locales[1].first, "en");
    EXPECT_FALSE(locales[0].second.empty());
}

} // namespace
