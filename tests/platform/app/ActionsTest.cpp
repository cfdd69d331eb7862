#include "AppFixture.h"

#include "Korrin/App/ActionParser.h"
#include "Korrin/App/HotkeyHandler.h"
#include "Korrin/App/LinksActionHandler.h"
#include "Korrin/App/LookAndFeelActionHandler.h"
#include "Korrin/App/LookAndFeelManager.h"
#include "Korrin/App/PlatformActionHandler.h"
#include "UrlRecorder.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <boost/make_shared.hpp>

using namespace Korrin::App;

namespace {

// A menu bar like the main window's: File with a nested Recent menu, a macOS-only menu, Help with links.
struct FixtureMenus
{
    QMenuBar bar;
    QMenu* file;
    QMenu* recent;
    QMenu* mac;
    QAction* save;
    QAction* exit;
    QAction* nested;
    QAction* hide;
    QAction* help;
    QAction* macAbout;

    FixtureMenus()
    {
        file = bar.addMenu("File");
        save = file->addAction(" &Save");
        save->setProperty("hotkeyTag", "save");
        recent = file->addMenu("Recent");
        nested = recent->addAction("Split");
        nested->setProperty("hotkeyTag", "zoomIn");
        exit = file->addAction(" E&xit");
        exit->setProperty("platformTag", "win");
        exit->setVisible(false);
        hide = file->addAction("Hide");
        hide->setProperty("macSpecificTag", "hide");
        mac = bar.addMenu("MacOSMenu");
        mac->setProperty("platformTag", "mac");
        macAbout = mac->addAction("About");
        macAbout->setProperty("hotkeyTag", "preferences");
        QMenu* helpMenu = bar.addMenu("Help");
        help = helpMenu->addAction("Help");
        help->setProperty("linkTag", "HELP_URL");
    }
};

TEST(ActionParser, PlatformTagsShowTheDesktopEntriesAndHideMacOnes)
{
    FixtureMenus menus;
    ActionParser parser(nullptr);
    parser.addHandler(new PlatformActionHandler);
    parser.parseMenuBar(&menus.bar);
    EXPECT_TRUE(menus.exit->isVisible());
    EXPECT_FALSE(menus.hide->isVisible());
    EXPECT_FALSE(menus.mac->menuAction()->isVisible());
    EXPECT_TRUE(menus.save->isVisible());
}

TEST(ActionParser, HotkeysReachNestedActionsAndFollowTableChanges)
{
    FixtureMenus menus;
    ActionParser parser(nullptr);
    auto* hotkeys = new HotkeyActionHandler;
    parser.addHandler(hotkeys);
    parser.parseMenuBar(&menus.bar);

    EXPECT_EQ(menus.save->shortcut(), QKeySequence(QKeySequence::Save));
    ASSERT_EQ(menus.nested->shortcuts().size(), 2); // zoomIn: the standard key, then Ctrl+=
    EXPECT_EQ(menus.nested->shortcuts()[1], QKeySequence(Qt::CTRL | Qt::Key_Equal));
    EXPECT_TRUE(menus.exit->shortcuts().isEmpty()); // untagged

    HotkeyHandler<QAction>::Table table = hotkeys->table();
    table["save"] = { QKeySequence(Qt::CTRL | Qt::Key_B) };
    hotkeys->setTable(table);
    delete menus.recent; // its action dies with it; the handler must not touch it
    hotkeys->updateHotkeys();
    EXPECT_EQ(menus.save->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_B));
}

// A tag counts by its presence: an empty value reaches its handler (the main window's recent-projects menu carries
// its tag so), and the other handlers leave controls with an empty value of their tags as they are.
TEST(ActionParser, ATagWithAnEmptyValueStillReachesItsHandler)
{
    struct Recorder : AbstractActionHandler
    {
        Recorder() { m_tags << "recentProjects"; }
        void handleMenuBar(QMenuBar*) override { }
        void handleMenu(QMenu* menu) override { menus << menu; }
        void handleAction(QAction*) override { }
        void handleButton(QAbstractButton*) override { }
        QList<QMenu*> menus;
    };
    FixtureMenus menus;
    menus.recent->setProperty("recentProjects", QString());
    menus.bar.setProperty("platformTag", QString());
    menus.exit->setProperty("hotkeyTag", QString());
    menus.exit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    ActionParser parser(nullptr);
    auto* recorder = new Recorder;
    parser.addHandler(recorder);
    parser.addHandler(new PlatformActionHandler);
    parser.addHandler(new HotkeyActionHandler);
    parser.parseMenuBar(&menus.bar);
    EXPECT_EQ(recorder->menus, QList<QMenu*> { menus.recent });
    EXPECT_FALSE(menus.bar.testAttribute(Qt::WA_WState_ExplicitShowHide)); // neither shown nor hidden by the handler
    EXPECT_EQ(menus.exit->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
}

TEST(HotkeyHandler, DefaultTable)
{
    HotkeyActionHandler handler;
    const auto& table = handler.table();
    EXPECT_EQ(table.size(), 20);
    const struct
    {
        const char* tag;
        QKeySequence first;
    } rows[] = {
        { "open", QKeySequence::Open },
        { "saveAs", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S) },
        { "hide", QKeySequence(Qt::CTRL | Qt::Key_H) },
        { "hideOther", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_H) },
        { "playpause", QKeySequence(Qt::Key_Space) },
        { "help", QKeySequence(Qt::Key_F1) },
        { "zoomIn", QKeySequence::ZoomIn },
        { "print", QKeySequence::Print },
    };
    for (const auto& row : rows) {
        ASSERT_TRUE(table.contains(row.tag)) << row.tag;
        EXPECT_EQ(table[row.tag].first(), row.first) << row.tag;
    }
    for (auto row = table.begin(); row != table.end(); ++row)
        EXPECT_EQ(row.value().size(), row.key() == "zoomIn" ? 2 : 1) << row.key().toStdString();
    EXPECT_EQ(handler.tags(), QList<QString> { "hotkeyTag" });
}

TEST(HotkeyHandler, ApplicationContextAndButtons)
{
    HotkeyActionHandler handler;
    QAction action(nullptr);
    action.setProperty("hotkeyTag", "playpause");
    action.setProperty("hotkeyContextTag", "application");
    handler.handle(&action);
    EXPECT_EQ(action.shortcut(), QKeySequence(Qt::Key_Space));
    EXPECT_EQ(action.shortcutContext(), Qt::ApplicationShortcut);

    QPushButton button;
    button.setProperty("hotkeyTag", "help");
    handler.handle(&button);
    EXPECT_EQ(button.shortcut(), QKeySequence(Qt::Key_F1));

    QWidget plain; // neither action nor button: ignored
    plain.setProperty("hotkeyTag", "help");
    handler.handle(&plain);
}

TEST(LinksActionHandler, OpensTheResolvedAddressOnce)
{
    UrlRecorder recorder;
    QDesktopServices::setUrlHandler("https", &recorder, "open");
    FixtureMenus menus;
    ActionParser parser(nullptr);
    auto* links = new LinksActionHandler;
    QStringList asked;
    links->resolver = [&](const QString& tag) {
        asked << tag;
        return tag == "HELP_URL" ? QString("https://example.org/help") : QString();
    };
    parser.addHandler(links);
    parser.parseMenuBar(&menus.bar);
    parser.parseMenuBar(&menus.bar); // parsing again must not connect twice
    EXPECT_TRUE(menus.help->isEnabled());
    menus.help->trigger();
    EXPECT_EQ(recorder.opened, QList<QUrl> { QUrl("https://example.org/help") });
    EXPECT_EQ(asked, (QStringList { "HELP_URL", "HELP_URL", "HELP_URL" })) << "asked when handed over and triggered";

    QPushButton button;
    button.setProperty("linkTag", "FAQ_URL"); // no address: nothing opens, and the button says so
    button.setToolTip("Questions");
    parser.parseButton(&button);
    EXPECT_FALSE(button.isEnabled());
    EXPECT_EQ(button.toolTip().toStdString(), "No web address is set for this item");
    button.click();
    EXPECT_EQ(recorder.opened.size(), 1);
    QDesktopServices::unsetUrlHandler("https");
}

// An entry whose address is unset is disabled and says so, in the menu that holds it; set later, the address gives
// the entry back, tool tip included, at the next update. An entry some other rule disabled stays as it is.
TEST(LinksActionHandler, EntriesWithoutAnAddressAreDisabledUntilOneIsSet)
{
    UrlRecorder recorder;
    QDesktopServices::setUrlHandler("https", &recorder, "open");
    FixtureMenus menus;
    ActionParser parser(nullptr);
    auto* links = new LinksActionHandler;
    QMap<QString, QString> addresses;
    links->resolver = [&](const QString& tag) { return addresses.value(tag); };
    parser.addHandler(links);
    QPushButton button;
    button.setProperty("linkTag", "FAQ_URL");
    button.setToolTip("Questions");
    QAction* help = menus.help;
    parser.parseMenuBar(&menus.bar);
    parser.parseButton(&button);

    const QString none = "No web address is set for this item";
    EXPECT_FALSE(help->isEnabled());
    EXPECT_EQ(help->toolTip().toStdString(), none.toStdString());
    EXPECT_FALSE(button.isEnabled());
    EXPECT_EQ(button.toolTip().toStdString(), none.toStdString());
    for (QWidget* widget : help->associatedWidgets())
        if (auto* menu = qobject_cast<QMenu*>(widget))
            EXPECT_TRUE(menu->toolTipsVisible()) << "the menu shows the tip";
    help->trigger();
    button.click();
    EXPECT_TRUE(recorder.opened.isEmpty());

    addresses["HELP_URL"] = "https://example.org/help";
    addresses["FAQ_URL"] = "https://example.org/faq";
    parser.update();
    EXPECT_TRUE(help->isEnabled());
    EXPECT_EQ(help->toolTip().toStdString(), QAction(help->text()).toolTip().toStdString())
        << "its own tip again: its text";
    EXPECT_TRUE(button.isEnabled());
    EXPECT_EQ(button.toolTip().toStdString(), "Questions");
    help->trigger();
    button.click();
    EXPECT_EQ(recorder.opened, (QList<QUrl> { QUrl("https://example.org/help"), QUrl("https://example.org/faq") }));

    // An address that goes away is noticed when the entry is used, and the entry then says so.
    addresses.remove("FAQ_URL");
    button.click();
    EXPECT_EQ(recorder.opened.size(), 2);
    EXPECT_FALSE(button.isEnabled());

    // Disabled by something else, an entry with an address is not enabled by the links.
    help->setEnabled(false);
    parser.update();
    EXPECT_FALSE(help->isEnabled());
    QDesktopServices::unsetUrlHandler("https");
}

// Without a web browser an entry with an address still does something the user sees: a message in the window says
// the page could not be opened and gives its address.
TEST(LinksActionHandler, AnAddressNoBrowserOpensIsReportedInTheWindow)
{
    // No browser anywhere: the offscreen platform opens no address, and no other platform would find one named by the
    // environment or a program on the path to hand the address to.
    QTemporaryDir emptyPath;
    const QByteArray path = qgetenv("PATH"), browser = qgetenv("BROWSER"), fallback = qgetenv("DEFAULT_BROWSER");
    qputenv("PATH", emptyPath.path().toUtf8());
    qunsetenv("BROWSER");
    qunsetenv("DEFAULT_BROWSER");
    FixtureMenus menus;
    QWidget window;
    window.show();
    ActionParser parser(nullptr);
    auto* links = new LinksActionHandler;
    links->resolver
        = [](const QString& tag) { return tag == "HELP_URL" ? QString("https://example.org/help") : QString(); };
    parser.addHandler(links);
    parser.parseMenuBar(&menus.bar);
    ASSERT_TRUE(menus.help->isEnabled());

    QString shown;
    QString title;
    QTimer::singleShot(200, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            shown = box->text();
            title = box->windowTitle();
            box->accept();
        }
    });
    menus.help->trigger();
    QTest::qWait(300);
    qputenv("PATH", path);
    if (!browser.isNull())
        qputenv("BROWSER", browser);
    if (!fallback.isNull())
        qputenv("DEFAULT_BROWSER", fallback);
    EXPECT_TRUE(shown.contains("The web page could not be opened: no web browser was found.")) << shown.toStdString();
    EXPECT_TRUE(shown.contains("https://example.org/help")) << shown.toStdString();
    EXPECT_FALSE(QCoreApplication::applicationName().isEmpty());
    EXPECT_EQ(title, QCoreApplication::applicationName()) << "the box bears the program's name";
}

TEST(LookAndFeelActionHandler, LanguageMenuAppliesTheChoice)
{
    ResourcesFixture resources;
    resources.write("locales/en/.keep", "");
    resources.write("locales/de/.keep", "");
    resources.write("themes/Default/style.qss", "");
    auto manager = boost::make_shared<LookAndFeelManager>(
        Korrin::ioPath(resources.dir.path().toStdString()), "SplicerlyThemeName", std::list<std::string> {});
    manager->ApplyLocaleAndTheme("en", "Default");

    ActionParser parser(nullptr);
    auto* handler = new LookAndFeelActionHandler(manager);
    handler->setMoreLanguagesAvailable(false);
    parser.addHandler(handler);
    QSignalSpy changed(handler, &LookAndFeelActionHandler::localeChanged);

    QMenuBar bar;
    QMenu* language = bar.addMenu("Language");
    language->setProperty("lafMenu", "locale");
    parser.parseMenuBar(&bar);
    ASSERT_EQ(language->actions().size(), 2);
    QAction* german = language->actions()[0];
    EXPECT_EQ(german->data().toString(), "de");
    EXPECT_FALSE(german->isChecked());
    EXPECT_TRUE(language->actions()[1]->isChecked());

    german->trigger();
    EXPECT_EQ(manager->GetCurrentLocale(), "de");
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed[0][0].value<std::string>(), "de");
    EXPECT_TRUE(german->isChecked());
}

} // namespace
