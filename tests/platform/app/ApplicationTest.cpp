/*
 * Checks how the framework's application object, customization, update check, resources root and
 * OpenGL manager behave towards their callers. Most tests write a Test.ini into the temporary
 * folder of a ResourcesFixture and then call customize(), which reads it and hands the result to
 * the one application object that main created. Because that object, the environment, the URL
 * handlers and the default surface format are shared by the whole process, a test that changes one
 * of them puts it back before it ends, partly through the fixture's destructor.
 */
#include "AppFixture.h"

#include "Korrin/App/Resources.h"
#include "Korrin/App/UpdateManager.h"
#include "Korrin/Ogl/OglManager.h"
#include "UrlRecorder.h"

#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QIcon>
#include <QSignalSpy>
#include <QSurfaceFormat>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

using Korrin::App::Application;

namespace {

// Shared by the value test and the update test. It holds a title with and without a locale suffix,
// a value with a comma, and an address that uses {lang} twice; FAQ_URL_menu is left out so that a
// lookup can miss.
const QByteArray customization = "APP_ICON=icon.png\n"
                                 "SINGLE_INSTANCE_ID=splicerly-test\n"
                                 "PRODUCT_SETTINGS_PATH=Common Store\n"
                                 "APP_TITLE=Splicerly Title\n"
                                 "APP_TITLE_de=Splicerly Titel\n"
                                 "SUPPORT_MAIL=mailto:help@example.org\n"
                                 "ORGANIZATION_NAME=Org, Inc\n"
                                 "[urls]\n"
                                 "HELP_URL_menu=https://example.org/help?lang={lang}&v={lang}\n"
                                 "GET_LAME_URL=https://example.org/mp3\n"
                                 "HOMEPAGE_URL_menu=https://example.org/\n";

// The icon and the custom title reach the windows of a tree, and only them; without them nothing changes.
TEST(Customization, UpdateControlsAdaptsIconAndTitleOnly)
{
    // Paints its icon in memory, so the test needs no image file.
    class IconCustomization : public ResourcesFixture::TestCustomization
    {
    public:
        using TestCustomization::TestCustomization;
        QPixmap GetApplicationIcon() const override
        {
            QPixmap icon(16, 16);
            icon.fill(Qt::red);
            return icon;
        }
    };
    ResourcesFixture resources;
    resources.write("Test.ini", "APP_CUSTOM_TITLE=Cutter Pro\n");
    int argc = 0;
    // Used directly and never handed to the application object, so customize() is not needed here.
    IconCustomization manager(argc, nullptr);
    manager.InitSettings();

    QWidget window;
    // The title only begins with the product name: that part must be replaced and " - Movie" kept.
    window.setWindowTitle(QString::fromStdString(manager.GetProductName(false)) + " - Movie");
    // The Qt::Dialog flag makes this a window although it has a parent. The label below has no
    // such flag, so it is a plain child and must keep its title.
    auto* dialog = new QWidget(&window, Qt::Dialog);
    dialog->setWindowTitle(QString::fromStdString(manager.GetProductName(false)));
    auto* label = new QWidget(&window);
    label->setWindowTitle("inner");
    manager.UpdateControls(&window);
    EXPECT_EQ(window.windowTitle(), "Cutter Pro - Movie");
    EXPECT_EQ(dialog->windowTitle(), "Cutter Pro");
    EXPECT_FALSE(window.windowIcon().isNull());
    EXPECT_FALSE(dialog->windowIcon().isNull());
    EXPECT_EQ(label->windowTitle(), "inner");

    // Overwrites the file, so the second manager finds no custom title and must leave the product
    // name in place.
    resources.write("Test.ini", "");
    ResourcesFixture::TestCustomization plain(argc, nullptr);
    plain.InitSettings();
    QWidget other;
    other.setWindowTitle(QString::fromStdString(plain.GetProductName(false)));
    plain.UpdateControls(&other);
    EXPECT_EQ(other.windowTitle().toStdString(), plain.GetProductName(false));
    // A null root must be accepted.
    plain.UpdateControls(nullptr);
}

TEST(Customization, ValuesAndUrlsComeFromTheFile)
{
    ResourcesFixture resources;
    resources.write("Test.ini", customization);
    auto manager = resources.customize();

    // Preset to show that a failed lookup leaves the caller's variable alone.
    std::string value = "untouched";
    EXPECT_FALSE(manager->GetValue("NO_SUCH_KEY", value));
    EXPECT_EQ(value, "untouched");
    EXPECT_TRUE(manager->GetValue("SINGLE_INSTANCE_ID", value));
    EXPECT_EQ(value, "splicerly-test");
    EXPECT_EQ(
        manager->GetValueWithDefault(Korrin::App::CustomizationManager::SUPPORT_MAIL, "x"), "mailto:help@example.org");
    EXPECT_EQ(manager->GetProductSettingsPath(), "Common Store");
    EXPECT_EQ(manager->GetOrganizationName(), "Org, Inc"); // a comma does not cut the text
    EXPECT_EQ(manager->GetConfigRoot(), (resources.dir.path() + "/resources").toStdString());

    // "de" has its own APP_TITLE_de; "fr" has no entry and falls back to the plain APP_TITLE.
    manager->SetCurrentLocale("de");
    EXPECT_EQ(manager->GetApplicationTitle(), "Splicerly Titel");
    manager->SetCurrentLocale("fr");
    EXPECT_EQ(manager->GetApplicationTitle(), "Splicerly Title");

    Application* app = ResourcesFixture::application();
    // Both occurrences of {lang} are replaced, and the constant further down must lead to the same
    // entry as the name in text form. An address that is not configured comes back empty.
    EXPECT_EQ(app->GetUrl("HELP_URL_menu", { { "lang", "de" } }), "https://example.org/help?lang=de&v=de");
    EXPECT_EQ(app->GetUrl("FAQ_URL_menu", {}), "");
    EXPECT_EQ(app->GetUrl(Korrin::HELP_URL_menu, { { "lang", "en" } }), "https://example.org/help?lang=en&v=en");

    // Export errors ask for addresses on processing threads.
    std::atomic<int> mismatches { 0 };
    std::vector<std::thread> threads;
    // Eight threads make 200 rounds each. Mismatches are only counted there and checked after the
    // joins, so a fault gives one failure instead of up to 1600.
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 200; ++i)
                if (app->GetUrl(Korrin::GET_LAME_URL, {}) != app->GetUrl("GET_LAME_URL", {})
                    || app->GetUrl("GET_LAME_URL", {}) != "https://example.org/mp3")
                    ++mismatches;
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(mismatches, 0);
}

// No Test.ini is written, so every value here is a built-in one.
TEST(Customization, BuiltInValuesWithoutAFile)
{
    ResourcesFixture resources;
    auto manager = resources.customize();
    EXPECT_EQ(manager->GetProductSettingsPath(), "");
    EXPECT_EQ(manager->GetOrganizationName(), "Korrin");
    EXPECT_EQ(manager->GetProductName(false), "Splicerly");
    EXPECT_EQ(manager->GetApplicationTitle(), "Splicerly");
    EXPECT_EQ(ResourcesFixture::application()->GetUrl(Korrin::HOMEPAGE_URL_menu, {}), "");
    EXPECT_EQ(Korrin::App::CustomizationManager::GetProductVersionMajor("7.2.1"), "7");
    EXPECT_FALSE(Korrin::App::CustomizationManager::GetProductVersionMajor("").empty());
}

TEST(Application, FullNameCarriesTheCustomTitle)
{
    ResourcesFixture resources;
    resources.write("Test.ini", "ORGANIZATION_NAME=Korrin\nPRODUCT_NAME=Splicerly\n");
    resources.customize();
    Application* app = ResourcesFixture::application();
    const QString plain = "Korrin Splicerly " + QCoreApplication::applicationVersion();
    EXPECT_EQ(app->GetFullApplicationName(), plain);

    // This file no longer names the organization or the product. The first part of the full name
    // stays the same only because the built-in values are also Korrin and Splicerly.
    resources.write("Test.ini", "APP_CUSTOM_TITLE=Studio\n");
    resources.customize();
    EXPECT_EQ(app->GetFullApplicationName(), plain + " Studio");
}

// Throws or counts on a QEvent::User, as the flag says, and leaves other events to QObject.
class Receiver : public QObject
{
public:
    bool throws = false;
    int handled = 0;

protected:
    bool event(QEvent* e) override
    {
        if (e->type() != QEvent::User)
            return QObject::event(e);
        if (throws)
            throw std::runtime_error("handler failed");
        ++handled;
        return true;
    }
};

TEST(Application, ExceptionsFromEventHandlersAreCaught)
{
    Receiver failing;
    failing.throws = true;
    Receiver working;
    // The failing receiver's event is posted first, so the working one is reached only if the
    // exception does not stop the delivery. postEvent takes ownership of its events, hence the
    // new.
    QCoreApplication::postEvent(&failing, new QEvent(QEvent::User));
    QCoreApplication::postEvent(&working, new QEvent(QEvent::User));
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(working.handled, 1); // dispatch goes on after the failure

    // sendEvent does not take ownership, so this event can live on the stack. A handler that threw
    // has to count as not having handled it.
    QEvent event(QEvent::User);
    EXPECT_FALSE(QCoreApplication::sendEvent(&failing, &event));
}

TEST(UpdateManager, OnlyTheUsersCheckOpensTheHomePage)
{
    // Takes the https addresses in place of a browser, so the test can see what would have been
    // opened.
    UrlRecorder recorder;
    QDesktopServices::setUrlHandler("https", &recorder, "open");
    {
        // The block ends this fixture, and with it the customization and the resources variable,
        // before the next one is set up.
        ResourcesFixture resources;
        resources.write("Test.ini", customization);
        resources.customize();
        // The second argument tells the automatic check (true) from the user's own (false); only
        // the latter may open the page.
        Korrin::App::UpdateManager::CheckForUpdates(nullptr, true, {});
        EXPECT_TRUE(recorder.opened.isEmpty());
        Korrin::App::UpdateManager::CheckForUpdates(nullptr, false, {});
        EXPECT_EQ(recorder.opened, QList<QUrl> { QUrl("https://example.org/") });
    }
    {
        ResourcesFixture resources;
        resources.customize(); // no address configured
        recorder.opened.clear();
        Korrin::App::UpdateManager::CheckForUpdates(nullptr, false, {});
        EXPECT_TRUE(recorder.opened.isEmpty());
    }
    // The recorder dies with this test, so the handler must not stay registered.
    QDesktopServices::unsetUrlHandler("https");
}

TEST(Resources, OverrideThenInstalledDataFolderThenTheProgramsOwnFolder)
{
    const QByteArray previous = qgetenv("SPLICERLY_RESOURCES");
    // Asks anew on each call, since the answer has to follow the changes made to the environment
    // and the folders below.
    const auto root = [] { return QString::fromStdString(Korrin::App::GetPathToResources().utf8string()); };
    const QString programFolder = QCoreApplication::applicationDirPath();

    qunsetenv("SPLICERLY_RESOURCES");
    EXPECT_EQ(root(), programFolder) << "run from the build tree";

    // Laid out as installed: <prefix>/bin/program and <prefix>/share/splicerly.
    const QString installed = QDir::cleanPath(programFolder + "/../share/splicerly");
    // Stops if the folder is already there: the check above would mean nothing, and the clean-up
    // below must remove only what this test made.
    ASSERT_FALSE(QFileInfo::exists(installed));
    ASSERT_TRUE(QDir().mkpath(installed));
    EXPECT_EQ(root(), installed);

    // The variable wins while the installed folder still exists, and its path is returned although
    // nothing was created there.
    qputenv("SPLICERLY_RESOURCES", "/opt/elsewhere");
    EXPECT_EQ(root(), "/opt/elsewhere");

    QDir().rmdir(installed);
    QDir().rmdir(QFileInfo(installed).absolutePath()); // only when empty
    qputenv("SPLICERLY_RESOURCES", previous);
}

TEST(Application, StartAsksForTheAutomaticUpdateCheckOnceTheLoopRuns)
{
    Application* app = ResourcesFixture::application();
    QSignalSpy requested(app, &Application::AutoUpdateCheckRequested);
    app->Start();
    // Start() must only schedule the request; a signal sent from within the call would already be
    // counted here.
    EXPECT_EQ(requested.count(), 0) << "the main window must exist before the request";
    // exit() works only on a running loop, so a timer calls it, leaving the loop 50 ms to deliver
    // the request.
    QTimer::singleShot(50, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
    EXPECT_EQ(requested.count(), 1);
}

TEST(OglManager, ReportsTheDefaultVersionWithoutAContext)
{
    auto* ogl = Korrin::Ogl::OglManager::GetInstance();
    // Before a version is set, the result depends on the default format, so only its sign is
    // checked.
    EXPECT_GE(ogl->GetOglVersion(), 0);
    QSurfaceFormat format;
    format.setVersion(3, 3);
    const QSurfaceFormat previous = QSurfaceFormat::defaultFormat();
    QSurfaceFormat::setDefaultFormat(format);
    // Version 3.3 is reported as 3 * 100 + 3.
    EXPECT_EQ(ogl->GetOglVersion(), 303);
    EXPECT_TRUE(ogl->IsInitialized());
    // The manager is a single shared instance, so its state outlasts this test.
    ogl->Deinitialize();
    EXPECT_FALSE(ogl->IsInitialized());
    QSurfaceFormat::setDefaultFormat(previous);
}

} // namespace
