#include "Application.h"
#include "ShellFixture.h"

#include "Korrin/App/ActionParser.h"
#include "Korrin/App/CustomizationManager.h"
#include "Korrin/App/LookAndFeelManager.h"
#include "Korrin/App/SettingsManager.h"
#include "UrlRecorder.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QFileOpenEvent>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTimer>
#include <QUrl>
#include <QUuid>
#include <QWidget>

#include <boost/make_shared.hpp>

namespace {

using ShellFixture::application;

// A controller as the quit protocol sees it: busy and idle signals.
class FakeController : public QObject
{
    Q_OBJECT
public:
    FakeController()
    {
        connect(this, &FakeController::isBusy, application(), &Application::senderIsBusy);
        connect(this, &FakeController::isIdle, application(), &Application::senderIsIdle);
    }
signals:
    void isBusy();
    void isIdle();
};

// A window that may refuse to close, as the main window does when the user cancels its save question.
class Window : public QWidget
{
public:
    bool refuse = false;

protected:
    void closeEvent(QCloseEvent* event) override { event->setAccepted(!refuse); }
};

TEST(QuitProtocol, NothingBusyClosesTheWindowsAndReturnsAtOnce)
{
    Window window;
    window.show();
    QWidget child(&window);
    application()->waitForSenders();
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(application()->busySenderCount(), 0);
}

TEST(QuitProtocol, WaitsInANestedLoopUntilTheLastBusySenderIsIdle)
{
    FakeController tasks, playback;
    emit tasks.isBusy();
    emit playback.isBusy();
    emit tasks.isBusy(); // counted once
    EXPECT_EQ(application()->busySenderCount(), 2);

    int step = 0;
    QTimer::singleShot(30, [&] {
        step = 1;
        emit tasks.isIdle();
        emit tasks.isIdle(); // idle twice changes nothing
    });
    QTimer::singleShot(80, [&] {
        step = 2;
        emit playback.isIdle();
    });
    application()->waitForSenders();
    EXPECT_EQ(step, 2);
    EXPECT_EQ(application()->busySenderCount(), 0);

    FakeController stranger;
    emit stranger.isIdle(); // idle without busy: the set stays consistent
    EXPECT_EQ(application()->busySenderCount(), 0);
}

// The framework remembers a restart once asked for, for the rest of the process: the refusal is checked first.
TEST(QuitProtocol, ARefusingWindowCancelsTheRestartAndABusySenderDelaysIt)
{
    {
        Window window;
        window.refuse = true;
        window.show();
        application()->NeedToRestart();
        EXPECT_TRUE(window.isVisible());
        EXPECT_FALSE(application()->RestartRequested());
        application()->tryQuitting();
        EXPECT_FALSE(application()->RestartRequested());
    }

    // Asked for in the running main loop while playback is busy: the restart waits for playback to be idle, then
    // quits the loop.
    FakeController playback;
    emit playback.isBusy();
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, [] { QCoreApplication::exit(7); });
    deadline.start(10000);
    QTimer::singleShot(0, [&playback] {
        application()->NeedToRestart();
        EXPECT_FALSE(application()->RestartRequested());
        emit playback.isIdle();
    });
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_TRUE(application()->RestartRequested());
}

TEST(QuitProtocol, RequestQuitQuitsOnlyWhenEveryWindowClosed)
{
    Window window;
    window.refuse = true;
    window.show();
    int loopResult = -1;
    QTimer::singleShot(0, [&] {
        application()->requestQuit(); // refused: the loop keeps running
        QTimer::singleShot(20, [&] { QCoreApplication::exit(7); });
    });
    loopResult = QCoreApplication::exec();
    EXPECT_EQ(loopResult, 7);
    EXPECT_TRUE(window.isVisible());

    window.refuse = false;
    QTimer::singleShot(0, [&] { application()->requestQuit(); });
    loopResult = QCoreApplication::exec();
    EXPECT_EQ(loopResult, 0);
    EXPECT_FALSE(window.isVisible());
}

// Closing this window deletes another top-level window that the protocol also collected.
class Owner : public QWidget
{
public:
    QWidget* other = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override
    {
        delete other;
        other = nullptr;
        event->accept();
    }
};

TEST(QuitProtocol, WindowsDeletedByAnotherWindowsCloseAreSkipped)
{
    // Several pairs, so that in whatever order the windows are visited some owner closes before its victim.
    for (int i = 0; i < 8; ++i) {
        auto* owner = new Owner;
        owner->setAttribute(Qt::WA_DeleteOnClose);
        owner->other = new QWidget;
        owner->other->show();
        owner->show();
    }
    application()->prepareToQuit(); // ASan reports a close() on a deleted window
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (QWidget* window : QApplication::topLevelWidgets())
        EXPECT_FALSE(window->isVisible());
}

TEST(Application, FileOpenRequestsOnlyForProjectFiles)
{
    QSignalSpy opened(application(), &Application::openProjectRequested);
    for (const char* name : { "/t/a.zvrj", "/t/a.ZVRJ", "/t/movie.mp4", "/t/zvrj", "/t/a.zvrj.bak" }) {
        QFileOpenEvent event(QString::fromUtf8(name));
        QCoreApplication::sendEvent(application(), &event);
    }
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0][0].toString(), "/t/a.zvrj");
}

TEST(Application, ConfigurationWritesThemeAndSettledLocaleToTheRightStore)
{
    Application* app = application();
    // Other tests put stores of their own in place; configuring keeps a common store it finds.
    app->m_commonSettings.reset();
    app->configure(0, nullptr);
    EXPECT_EQ(app->m_productSettings->GetString("theme", ""), "Default");
    EXPECT_EQ(app->m_productSettings->GetString("locale", ""), "en");
    EXPECT_FALSE(app->m_commonSettings);
    EXPECT_EQ(app->styleSheet(), "QWidget { font-size: 12px; }");
    EXPECT_TRUE(app->m_emailSettings);

    app->handleLocaleChanged("de");
    EXPECT_EQ(app->m_productSettings->GetString("locale", ""), "de");
    EXPECT_EQ(app->GetCustomizationManager()->GetCurrentLocale(), "de");

    // With a common store named by the customization, the look-and-feel keys live there only.
    const QString common = "Common-" + QUuid::createUuid().toString(QUuid::WithoutBraces);
    ShellFixture::writeCustomization(
        "PRODUCT_SETTINGS_PATH=" + common.toUtf8() + "\n" + ShellFixture::defaultCustomization());
    app->m_productSettings->SetString("theme", "Old");
    app->configure(0, nullptr);
    ASSERT_TRUE(app->m_commonSettings);
    EXPECT_EQ(app->m_commonSettings->GetString("theme", ""), "Default");
    EXPECT_EQ(app->m_commonSettings->GetString("locale", ""), "en");
    app->handleLocaleChanged("fr");
    EXPECT_EQ(app->m_commonSettings->GetString("locale", ""), "fr");
    EXPECT_EQ(app->m_productSettings->GetString("locale", ""), "de"); // untouched
    ShellFixture::writeCustomization(ShellFixture::defaultCustomization());
    app->configure(0, nullptr);
}

TEST(Application, InstanceIdComesFromTheCustomizationElseTheFullName)
{
    Application* app = application();
    EXPECT_EQ(app->singleInstanceId(), ShellFixture::instanceId());
    ShellFixture::writeCustomization("ORGANIZATION_NAME=Korrin\nPRODUCT_NAME=Splicerly\nAPP_CUSTOM_TITLE=Studio\n");
    app->configure(0, nullptr);
    EXPECT_EQ(app->singleInstanceId(), "Korrin Splicerly " + QCoreApplication::applicationVersion() + " Studio");
    ShellFixture::writeCustomization(ShellFixture::defaultCustomization());
    app->configure(0, nullptr);
}

TEST(Actions, LinkTagsResolveThroughUrlKeys)
{
    UrlRecorder recorder;
    QDesktopServices::setUrlHandler("https", &recorder, "open");
    const struct
    {
        const char* tag;
        const char* address;
    } cases[] = {
        { "HELP_URL", "https://example.org/help" }, { "FAQ_URL", "https://example.org/faq" },
        { "HOMEPAGE_URL", "https://example.org/" }, { "HOMEPAGE_URL_SRC_menuabout", "https://example.org/about" },
        { "A_SRC_B_SRC_C", "https://example.org/a" }, // three parts: the source falls back to "menu"
        { "A_SRC_", "https://example.org/a-empty-source" }, // empty source: key "A_"
        { "LIVECHAT_URL", "" }, // no address: nothing opens
    };
    for (const auto& c : cases) {
        recorder.opened.clear();
        QAction action(nullptr);
        action.setProperty("linkTag", c.tag);
        application()->actionParser()->parseAction(&action);
        action.trigger();
        EXPECT_EQ(recorder.opened, c.address[0] ? QList<QUrl> { QUrl(c.address) } : QList<QUrl>()) << c.tag;
    }
    QDesktopServices::unsetUrlHandler("https");
}

TEST(Actions, HotkeyTableHasTheProgramsRows)
{
    const struct
    {
        const char* tag;
        QKeySequence keys;
    } rows[] = {
        { "split", QKeySequence(Qt::CTRL | Qt::Key_B) },
        { "openProject", QKeySequence(Qt::CTRL | Qt::Key_F) },
        { "nextFrame", QKeySequence(Qt::CTRL | Qt::Key_Right) },
        { "prevFrame", QKeySequence(Qt::CTRL | Qt::Key_Left) },
        { "fullscreen", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F) },
        { "forward", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Right) },
        { "backward", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Left) },
        { "save", QKeySequence(QKeySequence::Save) },
    };
    QMenuBar bar;
    QMenu* menu = bar.addMenu("Edit");
    for (const auto& row : rows)
        menu->addAction(row.tag)->setProperty("hotkeyTag", row.tag);
    QAction* exit = menu->addAction(" E&xit");
    exit->setProperty("platformTag", "win");
    exit->setVisible(false);
    application()->actionParser()->parseMenuBar(&bar);
    for (int i = 0; i < int(std::size(rows)); ++i)
        EXPECT_EQ(menu->actions()[i]->shortcuts(), QList<QKeySequence> { rows[i].keys }) << rows[i].tag;
    EXPECT_TRUE(exit->isVisible()); // Linux keeps the entries of the non-macOS desktop
}

} // namespace

#include "ApplicationTest.moc"
