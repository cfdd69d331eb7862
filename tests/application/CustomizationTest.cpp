/*
 * Checks the values the program takes from its customization text and the automatic update check.
 * The customization tests write a text, call configure() to make the shared application read it,
 * and query the result; they end by restoring the default text, since later tests use the same
 * application. The update tests count log messages to learn whether a check ran.
 */
#include "settings/Customization.h"
#include "Application.h"
#include "ShellFixture.h"
#include "settings/Settings.h"
#include "util/Update.h"

#include "Korrin/App/CustomizationManager.h"
#include "Korrin/App/SettingsManager.h"

#include <gtest/gtest.h>

#include <QUuid>
#include <QWidget>

#include <boost/make_shared.hpp>
#include <glog/logging.h>

#include <memory>

namespace {

using ShellFixture::application;

TEST(Customization, SupportAddressAndIcon)
{
    EXPECT_EQ(Customization::supportMailLink(), "mailto:help@example.org");
    EXPECT_EQ(Customization::supportMail(), "help@example.org");
    EXPECT_FALSE(application()->GetCustomizationManager()->GetApplicationIcon().isNull());

    // The new text replaces the old one entirely, so the icon named by the default text is gone
    // too.
    ShellFixture::writeCustomization("SUPPORT_MAIL=plain@example.org\n");
    application()->configure(0, nullptr);
    EXPECT_EQ(Customization::supportMail(), "plain@example.org"); // without "mailto:" it stays as it is
    EXPECT_TRUE(application()->GetCustomizationManager()->GetApplicationIcon().isNull());

    // With no address in the text a built-in one takes over, so neither form is ever empty.
    ShellFixture::writeCustomization("");
    application()->configure(0, nullptr);
    EXPECT_TRUE(Customization::supportMailLink().startsWith("mailto:"));
    EXPECT_FALSE(Customization::supportMail().isEmpty());
    ShellFixture::writeCustomization(ShellFixture::defaultCustomization());
    application()->configure(0, nullptr);
}

TEST(Customization, ApplicationNameIsKeptPerLocale)
{
    // This read also makes sure a title is kept for the current locale before the text changes.
    EXPECT_EQ(Customization::applicationName(), "Splicerly Test");
    ShellFixture::writeCustomization("APP_TITLE=Renamed\n");
    application()->configure(0, nullptr);
    EXPECT_EQ(Customization::applicationName(), "Splicerly Test"); // same locale: the first title stays
    ShellFixture::writeCustomization(ShellFixture::defaultCustomization());
    application()->configure(0, nullptr);
}

// Counts the automatic checks the update manager logs.
class CheckCounter : public google::LogSink
{
public:
    int automaticChecks = 0;
    void send(google::LogSeverity, const char*, const char*, int, const struct ::tm*, const char* message,
        size_t length) override
    {
        // The message comes with a length and need not end in a null character. Searching
        // backwards from position 0 can only match at the start, so this is a prefix test.
        if (std::string(message, length).rfind("Automatic update check", 0) == 0)
            ++automaticChecks;
    }
};

class AutoCheck : public ::testing::Test
{
protected:
    AutoCheck()
    {
        // A store with a random name holds nothing from earlier tests or runs, so each test starts
        // from the default settings.
        application()->m_productSettings = boost::make_shared<Korrin::App::SettingsManager>(
            "Update-" + QUuid::createUuid().toString(QUuid::WithoutBraces));
        // Messages below the minimum level are dropped before they reach a sink, so information
        // messages must be let through for the counter to see them.
        FLAGS_minloglevel = google::GLOG_INFO;
        google::AddLogSink(&counter);
    }
    ~AutoCheck() override
    {
        // The logging library keeps only the pointer, so the sink has to be removed before the
        // counter member is destroyed, which happens after this body.
        google::RemoveLogSink(&counter);
        FLAGS_minloglevel = google::GLOG_WARNING;
    }
    // No event loop runs in these tests, so objects released with deleteLater() would linger;
    // sending the deferred deletions makes them go before the next step.
    static void requestAndDeliver()
    {
        emit application()->AutoUpdateCheckRequested();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    CheckCounter counter;
};

// autoCheck() only prepares the check and the request triggers it; a second request finds nothing
// left to run.
TEST_F(AutoCheck, RunsOnceAfterTheRequest)
{
    QWidget window;
    Update::autoCheck(&window);
    EXPECT_EQ(counter.automaticChecks, 0);
    requestAndDeliver();
    EXPECT_EQ(counter.automaticChecks, 1);
    requestAndDeliver();
    EXPECT_EQ(counter.automaticChecks, 1);
}

TEST_F(AutoCheck, NothingWhenSwitchedOffOrTheWindowIsGone)
{
    Settings::setCheckForUpdates(false);
    QWidget window;
    const int children = window.children().size();
    Update::autoCheck(&window);
    // With checks switched off, not even a helper object is attached to the window.
    EXPECT_EQ(window.children().size(), children);
    requestAndDeliver();
    EXPECT_EQ(counter.automaticChecks, 0);

    // Switched on again, so that the zero below is due to the destroyed window. The first window
    // is still alive, which also shows that its earlier call left nothing waiting.
    Settings::setCheckForUpdates(true);
    auto closing = std::make_unique<QWidget>();
    Update::autoCheck(closing.get());
    closing.reset();
    requestAndDeliver();
    EXPECT_EQ(counter.automaticChecks, 0);
}

} // namespace
