// The main window's form as built on the window, read back from its objects: texts with their leading blank, the
// conditions and tags its neighbours read, the menus in order, the widget tree's hooks, what the platform handler
// shows on this platform, the connections by their effect, and the language change. Also the window's own pieces that
// need no project: the save-state indicator, the pages, the link colour and the title.
#include "MainWindowStage.h"

#include "Application.h"

#include "DialogScript.h"
#include "UrlRecorder.h"

#include "Action/Conditions.h"
#include "Action/ControlAvailabilityController.h"
#include "Action/Parse.h"
#include "EditPanel.h"
#include "Filesystem.h"
#include "PlayerControlPanel.h"
#include "TimelineWidget.h"
#include "collection/CollectionItem.h"
#include "collection/Describers.h"

#include "Effect/AutoEnhance.h"
#include "Korrin/Core/Localization.h"
#include "Korrin/Util/UndoHandlerStack.h"
#include "Translator/Translator.h"
#include "logic/Overlay/Registrator.h"
#include "logic/Transition/Catalogue.h"
#include "logic/Transition/Registrator.h"

#include <QAction>
#include <QDesktopServices>
#include <QDirIterator>
#include <QFile>
#include <QGraphicsView>
#include <QHelpEvent>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QSet>
#include <QSignalSpy>
#include <QSlider>
#include <QStackedWidget>
#include <QToolButton>
#include <QToolTip>
#include <QTranslator>
#include <QUndoStack>

#include <map>

namespace MainWindowTest {
namespace {

// Warnings of the object system: connections to missing signals or slots, unknown meta types.
QStringList warnings;
void collectWarnings(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type >= QtWarningMsg && (message.startsWith("QObject::") || message.startsWith("QMetaObject::")))
        warnings << message;
}
void dropMessages(QtMsgType, const QMessageLogContext&, const QString&) { }

QString prop(const QObject* object, const char* name)
{
    return object->property(name).toString();
}

// The entries of a menu by object name, "|" for a separator.
QStringList entries(const QMenu* menu)
{
    QStringList names;
    for (QAction* action : menu->actions())
        names << (action->isSeparator() ? QStringLiteral("|")
                : action->menu()        ? action->menu()->objectName()
                                        : action->objectName());
    return names;
}

struct ActionRow
{
    const char* name;
    const char* text;
    const char* hotkey;
    const char* condition;
};

// Every action of the form, in menu order, with what the neighbours read from it.
const ActionRow kActions[] = {
    { "actionAddMediaFile", " &Add Media File…", "open", "projectActions" },
    { "actionSaveMovieToMediaFile", " Save &Movie to Media File", "", "export" },
    { "actionNewProject", " &New Project", "new", "projectActions" },
    { "actionOpenProject", " &OpenProject", "openProject", "projectActions" },
    { "actionSaveProject", " &Save Project", "save", "projectActions" },
    { "actionSaveProjectAs", " Save Project As…", "saveAs", "projectActions" },
    { "actionExit", " E&xit", "", "" },
    { "actionUndo", " &Undo", "undo", "undo" },
    { "actionRedo", " &Redo", "redo", "redo" },
    { "actionDelete", " &Delete", "", "selection" },
    { "actionCopy", " &Copy", "copy", "selection" },
    { "actionCut", " Cu&t", "cut", "selection" },
    { "actionPaste", " &Paste", "paste", "paste" },
    { "actionSplit", " Spl&it clip", "split", "split" },
    { "actionProjectSettings", " Project &Settings", "", "projectSettings" },
    { "actionPlayPause", " &Play / Pause", "", "composition" },
    { "actionToggleFullScreen", " Toggle &fullscreen", "fullscreen", "fullscreen" },
    { "actionGoForward", " Go +0.5 sec", "forward", "canForward" },
    { "actionGoBackward", " Go -0.5 sec", "backward", "canBackward" },
    { "actionNextFrame", " &Next frame", "nextFrame", "canForward" },
    { "actionPrevFrame", " P&revious frame", "prevFrame", "canBackward" },
    { "actionPreferences", " &Preferences...", "", "" },
    { "actionHelpTopics", " Help &Topics", "help", "" },
    { "actionFAQ", " &FAQ", "", "" },
    { "actionGetMoreKorrinPrograms", " Get more Korrin programs", "", "" },
    { "actionVisitHomepage", " Visit &Homepage", "", "" },
    { "actionCheckForUpdates", " Check for &Updates…", "", "" },
    { "actionAbout", " &About ", "", "" },
    { "action_About", " &About Product", "", "" },
    { "action_CheckForUpdates", " &Check For Updates", "", "" },
    { "action_Preferences", " Preferences", "preferences", "" },
    { "action_Hide", " &Hide", "hide", "" },
    { "action_Hide_Others", " Hide &Others", "hideOther", "" },
    { "action_Quit", " &Quit", "quit", "" },
};

TEST(MainWindowForm, EveryActionCarriesItsTextConditionAndTags)
{
    warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(collectWarnings);
    WindowStage stage;
    qInstallMessageHandler(previous);
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join("\n").toStdString();

    QList<QAction*> actions;
    for (QAction* action : stage.window->findChildren<QAction*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (action->objectName().startsWith("action"))
            actions << action;
    }
    EXPECT_EQ(actions.size(), int(std::size(kActions)));
    for (const ActionRow& row : kActions) {
        SCOPED_TRACE(row.name);
        auto* action = stage.window->findChild<QAction*>(row.name, Qt::FindDirectChildrenOnly);
        ASSERT_TRUE(action);
        EXPECT_EQ(action->text(), QString::fromUtf8(row.text));
        EXPECT_EQ(action->menuRole(), QAction::NoRole);
        EXPECT_FALSE(action->isCheckable());
        EXPECT_TRUE(action->icon().isNull());
        EXPECT_TRUE(action->statusTip().isEmpty());
        EXPECT_EQ(prop(action, "hotkeyTag"), row.hotkey);
        EXPECT_EQ(prop(action, "condition"), row.condition);
    }
    Ui_MainWindow& form = stage.form();
    // Tags of the platform, link, context and macOS handlers.
    const std::map<QAction*, std::map<const char*, const char*>> tags = {
        { form.actionExit, { { "platformTag", "win" } } },
        { form.actionCheckForUpdates, { { "platformTag", "win" } } },
        { form.actionAbout, { { "platformTag", "win" } } },
        { form.actionHelpTopics, { { "linkTag", "HELP_URL" } } },
        { form.actionFAQ, { { "linkTag", "FAQ_URL" } } },
        { form.actionGetMoreKorrinPrograms, { { "linkTag", "BUY_OTHER_URL" } } },
        { form.actionVisitHomepage, { { "linkTag", "HOMEPAGE_URL" } } },
        { form.action_Hide, { { "macSpecificTag", "hide" } } },
        { form.action_Hide_Others, { { "macSpecificTag", "hideOther" } } },
        { form.actionToggleFullScreen, { { "hotkeyContextTag", "application" } } },
        { form.actionGoForward, { { "hotkeyContextTag", "application" } } },
        { form.actionGoBackward, { { "hotkeyContextTag", "application" } } },
        { form.actionNextFrame, { { "hotkeyContextTag", "application" } } },
        { form.actionPrevFrame, { { "hotkeyContextTag", "application" } } },
    };
    for (const auto& [action, properties] : tags) {
        for (const auto& [name, value] : properties)
            EXPECT_EQ(prop(action, name), value) << action->objectName().toStdString() << " " << name;
    }
    EXPECT_EQ(form.action_About->toolTip(), "About");
}

TEST(MainWindowForm, MenusHoldTheirEntriesInOrderAndThePlatformShowsOnlyItsOwn)
{
    WindowStage stage;
    Ui_MainWindow& form = stage.form();
    QStringList bar;
    for (QAction* action : form.menubar->actions())
        bar << action->menu()->objectName();
    EXPECT_EQ(
        bar, QStringList({ "menuMacOSMenu", "menuFile", "menuEdit", "menuPlayback", "menuSettings", "menuHelp" }));
    EXPECT_EQ(entries(form.menuFile),
        QStringList(
            { "actionAddMediaFile", "|", "actionSaveMovieToMediaFile", "|", "actionNewProject", "actionOpenProject",
                "menuRecentProjects", "|", "actionSaveProject", "actionSaveProjectAs", "|", "actionExit" }));
    EXPECT_EQ(entries(form.menuEdit),
        QStringList({ "actionUndo", "actionRedo", "|", "actionDelete", "actionCopy", "actionCut", "actionPaste", "|",
            "actionSplit", "|", "actionProjectSettings" }));
    EXPECT_EQ(entries(form.menuPlayback),
        QStringList({ "actionPlayPause", "|", "actionToggleFullScreen", "actionGoForward", "actionGoBackward", "|",
            "actionNextFrame", "actionPrevFrame" }));
    EXPECT_EQ(entries(form.menuSettings), QStringList({ "menuLanguage", "actionPreferences" }));
    EXPECT_EQ(entries(form.menuHelp),
        QStringList({ "actionHelpTopics", "actionFAQ", "|", "actionGetMoreKorrinPrograms", "|", "actionVisitHomepage",
            "actionCheckForUpdates", "|", "actionAbout" }));
    EXPECT_EQ(entries(form.menuMacOSMenu),
        QStringList({ "action_About", "|", "action_CheckForUpdates", "|", "menuLanguage_mac", "action_Preferences", "|",
            "action_Hide", "action_Hide_Others", "|", "action_Quit" }));

    const std::map<QMenu*, QString> titles = { { form.menuFile, " &File" },
        { form.menuRecentProjects, " &Recent Projects" }, { form.menuEdit, " &Edit" },
        { form.menuPlayback, " &Playback" }, { form.menuSettings, " &Settings" }, { form.menuLanguage, " Language" },
        { form.menuHelp, " &Help" }, { form.menuMacOSMenu, " MacOSMenu" }, { form.menuLanguage_mac, " Language" } };
    for (const auto& [menu, title] : titles)
        EXPECT_EQ(menu->title(), title);
    // Filled at run time: the recent projects by their handler, the languages by the look-and-feel handler.
    EXPECT_TRUE(form.menuRecentProjects->property("recentProjects").isValid());
    EXPECT_EQ(prop(form.menuRecentProjects, "condition"), "projectActions");
    EXPECT_EQ(prop(form.menuLanguage, "lafMenu"), "locale");
    EXPECT_EQ(prop(form.menuLanguage_mac, "lafMenu"), "locale");
    EXPECT_EQ(prop(form.menuSettings, "platformTag"), "win");
    EXPECT_EQ(prop(form.menuMacOSMenu, "platformTag"), "mac");
    EXPECT_TRUE(form.menubar->property("platformTag").isValid());

    // The platform handler on Linux: "win" entries are shown, "mac" ones and the macOS-only entries are hidden.
    EXPECT_TRUE(form.menuSettings->menuAction()->isVisible());
    EXPECT_FALSE(form.menuMacOSMenu->menuAction()->isVisible());
    for (QAction* action : { form.actionExit, form.actionCheckForUpdates, form.actionAbout })
        EXPECT_TRUE(action->isVisible()) << action->objectName().toStdString();
    for (QAction* action : { form.action_Hide, form.action_Hide_Others })
        EXPECT_FALSE(action->isVisible()) << action->objectName().toStdString();
}

TEST(MainWindowForm, PanesCarryTheirHooksAndStartEmpty)
{
    WindowStage stage;
    Ui_MainWindow& form = stage.form();
    EXPECT_EQ(stage.window->objectName(), "MainWindow");
    EXPECT_EQ(stage.window->minimumSize(), QSize(1100, 682));
    const std::map<QObject*, QString> conditions = { { form.workspace, "workspace" },
        { form.playerControlPanel, "composition" }, { form.timelineHolder, "timeline" },
        { form.projectSettingsButton, "projectSettings" }, { form.exportButton, "export" } };
    for (const auto& [object, condition] : conditions)
        EXPECT_EQ(prop(object, "condition"), condition) << object->objectName().toStdString();
    EXPECT_EQ(prop(form.exportButton, "styleHint"), "activeButton");
    EXPECT_EQ(form.playerControlPanel->timerIdleColor(), QColor(255, 255, 255));
    EXPECT_EQ(form.playerControlPanel->timerActiveColor(), QColor(232, 110, 89));
    EXPECT_EQ(form.splitterMain->orientation(), Qt::Vertical);
    EXPECT_EQ(form.splitterTopPanel->orientation(), Qt::Horizontal);
    EXPECT_FALSE(form.splitterMain->childrenCollapsible());
    EXPECT_EQ(form.stackedSaveState->count(), 4);
    EXPECT_EQ(form.stackedSaveState->currentIndex(), 0);
    EXPECT_EQ(form.label->text(), "Saved");
    EXPECT_EQ(form.label_2->text(), "Saving...");
    EXPECT_EQ(form.label_3->text(), "Autosaving...");
    for (QToolButton* button : { form.mediaButton, form.transitionsButton, form.titlesButton, form.zoomIn, form.zoomOut,
             form.projectSettingsButton })
        EXPECT_TRUE(button->text().isEmpty()) << button->objectName().toStdString();
    EXPECT_EQ(form.mediaButton->toolTip(), "Video & Photo");
    EXPECT_TRUE(form.mediaButton->isChecked());
    // The language menus are filled when the window hands its menus to the action parser.
    EXPECT_FALSE(form.menuLanguage->actions().isEmpty());

    // As the form builds them, the run-time menus are empty.
    QMainWindow plain;
    Ui_MainWindow fresh;
    const QtMessageHandler previous = qInstallMessageHandler(dropMessages); // its connections find no main window
    fresh.setupUi(&plain);
    qInstallMessageHandler(previous);
    EXPECT_TRUE(fresh.menuRecentProjects->actions().isEmpty());
    EXPECT_TRUE(fresh.menuLanguage->actions().isEmpty());
    EXPECT_TRUE(fresh.menuLanguage_mac->actions().isEmpty());
    // The zoom slider spans the timeline's scales and starts at its default one.
    EXPECT_EQ(form.scaleSlider->minimum(), 0);
    EXPECT_EQ(form.scaleSlider->maximum(), form.timeline->scalesCount() - 1);
    EXPECT_EQ(form.scaleSlider->value(), form.timeline->defaultScale());
}

// A condition name without a rule holds whatever the project: a misspelt one, in the form or set by code, would leave
// its control enabled where it must not be. Every name any object of the window carries is one of the rules' names.
TEST(MainWindowForm, EveryConditionTheWindowCarriesHasARule)
{
    WindowStage stage;
    QList<QObject*> objects = stage.window->findChildren<QObject*>();
    objects << stage.window.data();
    for (QAction* action : stage.form().timeline->menuActions())
        objects << action;
    QSet<QString> carried;
    for (QObject* object : qAsConst(objects)) {
        const QString name = prop(object, Action::COND_PROPERTY);
        if (name.isEmpty())
            continue;
        carried << name;
        EXPECT_TRUE(Action::Conditions::known(name))
            << object->objectName().toStdString() << " carries the condition \"" << name.toStdString() << "\"";
    }
    // The walk reaches the form's actions and panes, the panels' own forms and the timeline's actions.
    for (const char* name : { "projectActions", "workspace", "split", "positioning", "canForward", "paste" })
        EXPECT_TRUE(carried.contains(name)) << name;
    for (const char* name : { "EMPTY", "Split", "selection " })
        EXPECT_FALSE(Action::Conditions::known(name)) << name;
}

TEST(MainWindowForm, ConnectionsReachTheirReceiversOnce)
{
    WindowStage stage;
    Ui_MainWindow& form = stage.form();
    // The slider and the timeline's scale feed each other until they agree: a zoom step reaches the slider, whose
    // move sets the same scale once more, and there it ends.
    QSignalSpy scales(form.timeline, qOverload<int>(&TimelineWidget::scaleChanged));
    form.zoomIn->click();
    EXPECT_EQ(form.scaleSlider->value(), form.timeline->defaultScale() + 1);
    EXPECT_EQ(scales.count(), 2);
    EXPECT_FALSE(form.scaleSlider->toolTip().isEmpty()) << "the scale's text is the slider's tool tip";
    form.scaleSlider->setValue(3);
    EXPECT_EQ(scales.count(), 3);
    EXPECT_EQ(scales.last().at(0).toInt(), 3);

    // The macOS twins only trigger the entries they stand for.
    QSignalSpy checks(form.actionCheckForUpdates, &QAction::triggered);
    QSignalSpy preferences(form.actionPreferences, &QAction::triggered);
    // The update check opens the product's page, here without a browser: the desktop's part is recorded.
    UrlRecorder pages;
    QDesktopServices::setUrlHandler("https", &pages, "open");
    DialogTest::DialogScript dialogs;
    dialogs.on<QDialog>([](QDialog* preferences) { preferences->reject(); });
    form.action_CheckForUpdates->trigger();
    form.action_Preferences->trigger();
    QDesktopServices::unsetUrlHandler("https");
    EXPECT_TRUE(dialogs.finished());
    EXPECT_EQ(checks.count(), 1);
    EXPECT_EQ(pages.opened.size(), 1);
    EXPECT_EQ(preferences.count(), 1);

    // The page buttons switch the pages; the window keeps their checked states.
    form.titlesButton->click();
    EXPECT_TRUE(form.titlesButton->isChecked());
    EXPECT_FALSE(form.mediaButton->isChecked());
    form.transitionsButton->click();
    EXPECT_TRUE(form.transitionsButton->isChecked());
    EXPECT_FALSE(form.titlesButton->isChecked());
    form.transitionsButton->click(); // a checked button clicked again stays checked
    EXPECT_TRUE(form.transitionsButton->isChecked());
}

// The Help menu's entries open web addresses that an installation may leave unset. An entry without one is disabled,
// and its tool tip, which the menu shows, says there is none; with one, the entry (and F1) opens it. Addresses set
// later give the link entries back at the next update.
TEST(MainWindowForm, HelpEntriesOpenTheirAddressOrSayThereIsNone)
{
    UrlRecorder recorder;
    QDesktopServices::setUrlHandler("https", &recorder, "open");
    const QByteArray fixture = ShellFixture::defaultCustomization();
    const QByteArray withoutAddresses = fixture.left(fixture.indexOf("[urls]"));
    const QByteArray withAddresses = fixture + "BUY_OTHER_URL_menu=https://example.org/more\n";
    const auto customize = [](const QByteArray& content) {
        ShellFixture::writeCustomization(content);
        ShellFixture::application()->configure(0, nullptr);
    };
    const struct
    {
        QAction* Ui_MainWindow::*action;
        const char* address;
    } entries[] = {
        { &Ui_MainWindow::actionHelpTopics, "https://example.org/help" },
        { &Ui_MainWindow::actionFAQ, "https://example.org/faq" },
        { &Ui_MainWindow::actionGetMoreKorrinPrograms, "https://example.org/more" },
        { &Ui_MainWindow::actionVisitHomepage, "https://example.org/" },
        { &Ui_MainWindow::actionCheckForUpdates, "https://example.org/" },
    };
    const QString none = "No web address is set for this item";
    const auto pressF1 = [](QWidget* window) {
        window->show();
        QApplication::setActiveWindow(window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        QTest::keyClick(window, Qt::Key_F1);
    };

    customize(withoutAddresses);
    {
        WindowStage stage;
        Ui_MainWindow& form = stage.form();
        for (const auto& entry : entries) {
            QAction* action = form.*entry.action;
            EXPECT_FALSE(action->isEnabled()) << action->objectName().toStdString();
            EXPECT_EQ(action->toolTip().toStdString(), none.toStdString()) << action->objectName().toStdString();
            action->trigger();
        }
        EXPECT_FALSE(form.action_CheckForUpdates->isEnabled());
        pressF1(stage.window);
        EXPECT_TRUE(recorder.opened.isEmpty());
        EXPECT_FALSE(form.actionAbout->toolTip() == none);

        // The pointer resting on the entry in the open menu shows the tip.
        form.menuHelp->popup(QPoint(10, 10));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.menuHelp));
        const QPoint at = form.menuHelp->actionGeometry(form.actionFAQ).center();
        QHelpEvent hover(QEvent::ToolTip, at, form.menuHelp->mapToGlobal(at));
        QApplication::sendEvent(form.menuHelp, &hover);
        EXPECT_EQ(QToolTip::text().toStdString(), none.toStdString());
        QToolTip::hideText();
        form.menuHelp->hide();

        customize(withAddresses);
        Action::update();
        for (const auto& entry : entries) {
            QAction* action = form.*entry.action;
            if (action == form.actionCheckForUpdates)
                continue; // weighed when the window is made
            EXPECT_TRUE(action->isEnabled()) << action->objectName().toStdString();
            EXPECT_EQ(action->toolTip().toStdString(), QAction(action->text()).toolTip().toStdString())
                << action->objectName().toStdString();
        }
    }

    {
        WindowStage stage;
        Ui_MainWindow& form = stage.form();
        for (const auto& entry : entries) {
            QAction* action = form.*entry.action;
            recorder.opened.clear();
            EXPECT_TRUE(action->isEnabled()) << action->objectName().toStdString();
            action->trigger();
            EXPECT_EQ(recorder.opened, QList<QUrl> { QUrl(entry.address) }) << action->objectName().toStdString();
        }
        recorder.opened.clear();
        pressF1(stage.window);
        EXPECT_EQ(recorder.opened, QList<QUrl> { QUrl("https://example.org/help") });
    }
    customize(fixture);
    QDesktopServices::unsetUrlHandler("https");
}

TEST(MainWindowForm, VoiceOverPageReturnsToThePageShownBefore)
{
    WindowStage stage;
    Ui_MainWindow& form = stage.form();
    QSignalSpy pages(form.workspaceWidget, &WorkspaceWidget::currentPageChanged);
    stage.window->gotoVoiceOverPage(true);
    for (QToolButton* button : { form.mediaButton, form.transitionsButton, form.titlesButton })
        EXPECT_FALSE(button->isChecked());
    stage.window->gotoVoiceOverPage(false);
    EXPECT_TRUE(form.mediaButton->isChecked()) << "before any page button, the media page";
    stage.window->gotoTitlesPage();
    stage.window->gotoVoiceOverPage(true);
    stage.window->gotoVoiceOverPage(false);
    EXPECT_TRUE(form.titlesButton->isChecked());
    EXPECT_FALSE(form.mediaButton->isChecked());
    EXPECT_GE(pages.count(), 4);
}

TEST(MainWindowForm, SaveStateIndicatorStepsThroughItsPages)
{
    WindowStage stage;
    QStackedWidget* stack = stage.form().stackedSaveState;
    // A save: "Saving..." for 500 ms, then "Saved" for 500 ms, then nothing.
    stage.window->updateSaveState(true, false);
    EXPECT_EQ(stack->currentIndex(), MainWindow::SaveStateSaving);
    // An autosave meanwhile does not take the place of the save.
    stage.window->updateSaveState(false, true);
    EXPECT_EQ(stack->currentIndex(), MainWindow::SaveStateSaving);
    ASSERT_TRUE(runUntil([&] { return stack->currentIndex() == MainWindow::SaveStateSaved; }, 2000));
    ASSERT_TRUE(runUntil([&] { return stack->currentIndex() == MainWindow::SaveStateEmpty; }, 2000));
    // An autosave alone shows only while the indicator is empty.
    stage.window->updateSaveState(false, true);
    EXPECT_EQ(stack->currentIndex(), MainWindow::SaveStateAutoSaving);
    ASSERT_TRUE(runUntil([&] { return stack->currentIndex() == MainWindow::SaveStateEmpty; }, 2000));
}

TEST(MainWindowForm, TitleLinkColourAndLanguageChange)
{
    WindowStage stage;
    EXPECT_EQ(stage.window->windowTitle(), Customization::applicationName() + " - New Project [*]");
    stage.window->setLinkColor(QColor(10, 170, 255));
    EXPECT_EQ(qApp->property("linkStyle").toString(), "color: #0aaaff");
    EXPECT_EQ(QApplication::palette().color(QPalette::Active, QPalette::Link), QColor(10, 170, 255));
    EXPECT_EQ(QApplication::palette().color(QPalette::Inactive, QPalette::LinkVisited), QColor(10, 170, 255));
    EXPECT_EQ(stage.window->linkColor(), QColor(10, 170, 255));

    // A language change sets every text again, the translated conditions among them.
    Ui_MainWindow& form = stage.form();
    form.actionNewProject->setText("changed");
    form.actionNewProject->setProperty("condition", "changed");
    QEvent change(QEvent::LanguageChange);
    QApplication::sendEvent(stage.window, &change);
    EXPECT_EQ(form.actionNewProject->text(), " &New Project");
    EXPECT_EQ(prop(form.actionNewProject, "condition"), "projectActions");
    EXPECT_EQ(stage.window->windowTitle(), Customization::applicationName() + " - New Project [*]");
    EXPECT_FALSE(stage.window->isWindowModified());
}

// The shipped catalogues leave the condition names, link keys and platform tags of the form as they are.
TEST(MainWindowForm, ShippedCataloguesKeepConditionAndTagValues)
{
    const QStringList values
        = { "projectActions", "projectSettings", "composition", "HELP_URL", "FAQ_URL", "HOMEPAGE_URL", "win", "mac" };
    int catalogues = 0;
    QDirIterator files(QStringLiteral(SPLICERLY_LOCALES_DIR), { "*.qm" }, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString file = files.next();
        QTranslator catalogue;
        ASSERT_TRUE(catalogue.load(file)) << file.toStdString();
        ++catalogues;
        for (const QString& value : values) {
            const QString translated = catalogue.translate("MainWindow", value.toUtf8().constData());
            EXPECT_TRUE(translated.isEmpty() || translated == value)
                << file.toStdString() << ": " << value.toStdString() << " -> " << translated.toStdString();
        }
    }
    EXPECT_GT(catalogues, 0);
}

// The program's own translation catalogues in place of the test shell's for as long as it lives, also when an
// assertion ends the test early.
struct ProgramCatalogues
{
    ProgramCatalogues() { Korrin::Core::GetLocalizationManager()->SetLocalesPath(SPLICERLY_LOCALES_DIR); }
    ~ProgramCatalogues()
    {
        Korrin::Core::GetLocalizationManager()->SetLocalesPath(
            (ShellFixture::resourcesRoot() + "/resources/locales").toStdString());
    }
};

// With the program's own catalogues, the type filters of the media file choosers name each group of media in words,
// never by its key ("group_all_video").
TEST(MainWindowForm, TheFileChoosersNameTheMediaGroups)
{
    const ProgramCatalogues catalogues;
    DialogTest::RecordingDialogs choosers;
    Filesystem::openFiles();
    Filesystem::openStockedAudioFiles(QString());
    ASSERT_EQ(choosers.calls().size(), 2u);
    const auto labels = [](const QString& filter) {
        QStringList shown;
        for (const QString& entry : filter.split(";;"))
            shown << entry.left(entry.indexOf(" ("));
        return shown.join(", ").toStdString();
    };
    EXPECT_EQ(labels(choosers.calls()[0].filter), "Media Files, Video files, Still images, Audio files, All Files");
    EXPECT_EQ(labels(choosers.calls()[1].filter), "Audio files, All Files");
    EXPECT_TRUE(choosers.calls()[0].selectedFilter.startsWith("Video files (*.mp4 "))
        << choosers.calls()[0].selectedFilter.toStdString();
}

// With the program's own catalogues, the transition and title collections list their stock categories by name, in
// the order they were registered.
TEST(MainWindowForm, TheCollectionsNameTheStockCategories)
{
    const ProgramCatalogues catalogues;
    WindowStage stage;
    stage.window->show();
    Transition::Register();
    Overlay::Register();
    struct Case
    {
        const char* collection;
        QStringList names;
    };
    const Case cases[] = {
        { "transitionCollection",
            { "All", "Artistic", "Featured", "Fade", "Cross blur", "Circle", "Blocks", "Geometric", "Ripple", "Warp",
                "Wipe", "Zoom" } },
        { "tileCollection", { "All", "Basic", "Artistic" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.collection);
        auto* collection = stage.form().workspaceWidget->findChild<QWidget*>(c.collection);
        ASSERT_NE(collection, nullptr);
        auto* categories = collection->findChild<QListWidget*>("categories");
        ASSERT_NE(categories, nullptr);
        ASSERT_TRUE(runUntil([&] { return categories->count() == c.names.size(); }, 5000)) << categories->count();
        QStringList shown;
        for (int row = 0; row < categories->count(); ++row) {
            shown << categories->item(row)->text();
            EXPECT_TRUE(categories->item(row)->data(Qt::UserRole).toString().startsWith("category_"));
        }
        EXPECT_EQ(shown.join(", ").toStdString(), c.names.join(", ").toStdString());
    }
}

// A text that reads as a catalogue key rather than as words: "BarnDoorHorisontal", "Desc Frame", "effect_auto_enhance".
bool looksLikeAKey(const QString& text)
{
    static const QRegularExpression key("[a-z][A-Z]|^Desc |_");
    return text.isEmpty() || key.match(text).hasMatch();
}

// The tiles of `collection` (all of its stock items under the first category), each checked for a name and a tooltip
// written for people; returns how many there are.
template <class Tile> int checkTilesAreWorded(QWidget* collection)
{
    auto* view = collection->findChild<QGraphicsView*>();
    if (!view || !view->scene())
        return 0;
    std::vector<Tile*> tiles;
    runUntil(
        [&] {
            tiles.clear();
            for (QGraphicsItem* item : view->scene()->items())
                if (auto* tile = dynamic_cast<Tile*>(item))
                    tiles.push_back(tile);
            return !tiles.empty();
        },
        5000);
    for (Tile* tile : tiles) {
        EXPECT_FALSE(looksLikeAKey(tile->name())) << tile->name().toStdString();
        EXPECT_FALSE(looksLikeAKey(tile->toolTip()))
            << tile->name().toStdString() << ": " << tile->toolTip().toStdString();
    }
    return int(tiles.size());
}

// With the program's own catalogues, every stock transition and title shows a name and a description in words, never
// its key; so does the auto-enhance effect on a clip.
TEST(MainWindowForm, TheCollectionsWordEveryStockItem)
{
    const ProgramCatalogues catalogues;
    WindowStage stage;
    stage.window->show();
    Transition::Register();
    Overlay::Register();
    auto* transitions = stage.form().workspaceWidget->findChild<QWidget*>("transitionCollection");
    auto* titles = stage.form().workspaceWidget->findChild<QWidget*>("tileCollection");
    ASSERT_NE(transitions, nullptr);
    ASSERT_NE(titles, nullptr);
    EXPECT_EQ(
        (checkTilesAreWorded<EditorCollection::CollectionItem<Transition::Object, TransitionDescriber>>(transitions)),
        static_cast<int>(Transition::catalogue().size()));
    EXPECT_EQ((checkTilesAreWorded<EditorCollection::CollectionItem<Overlay::Preset, TitleDescriber>>(titles)), 23);
    EXPECT_FALSE(looksLikeAKey(Translator::translate(Effect::AutoEnhance().tag)));
}

// Under the program's own theme every tool button of the window that shows no text shows an icon, and the play
// button's icon follows what a click on it does.
TEST(MainWindowForm, TheThemeGivesEveryToolButtonWithoutTextAnIcon)
{
    QFile sheet(QStringLiteral(SPLICERLY_SOURCE_DIR "/resources/themes/Default/style.qss"));
    ASSERT_TRUE(sheet.open(QIODevice::ReadOnly));
    qApp->setStyleSheet(QString::fromUtf8(sheet.readAll()));
    {
        WindowStage stage;
        stage.window->show();
        int checked = 0;
        for (QToolButton* button : stage.window->findChildren<QToolButton*>()) {
            if (!button->isVisibleTo(stage.window) || !button->text().isEmpty()
                || button->objectName().startsWith("qt_") || button->arrowType() != Qt::NoArrow)
                continue;
            ++checked;
            EXPECT_FALSE(button->icon().isNull())
                << button->objectName().toStdString() << " of " << button->parentWidget()->objectName().toStdString();
        }
        EXPECT_GE(checked, 15);
        QToolButton* play = stage.window->findChild<QToolButton*>("playButton");
        ASSERT_NE(play, nullptr);
        const qint64 playing = play->icon().cacheKey();
        play->setProperty("action", "stop");
        play->style()->unpolish(play);
        play->style()->polish(play);
        EXPECT_NE(play->icon().cacheKey(), playing);
    }
    qApp->setStyleSheet(QString());
}

TEST(MainWindowForm, UndoGoesToTheTitleEditorWhileItHoldsSteps)
{
    WindowStage stage;
    // A title edit's own steps.
    QUndoStack titleSteps;
    int undone = 0;
    struct Step : QUndoCommand
    {
        explicit Step(int& undone)
            : undone(undone)
        { }
        void undo() override { ++undone; }
        void redo() override { }
        int& undone;
    };
    titleSteps.push(new Step(undone));
    stage.window->undoHandlers()->push(&titleSteps);
    stage.window->executeUndo();
    EXPECT_EQ(undone, 1);
    EXPECT_EQ(titleSteps.index(), 0);
    stage.window->undoHandlers()->pop();
}

} // namespace
} // namespace MainWindowTest
