// The form helpers hand controls to the running program's action parser: its own handlers (the hot keys here) act on
// the tagged controls of every kind of form, and update() reaches every handler.
#include "Action/Parse.h"
#include "Application.h"

#include "Korrin/App/AbstractActionHandler.h"
#include "Korrin/App/ActionParser.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Records what the parser hands it for the tag "parseProbe", and its updates.
class ProbeHandler : public Korrin::App::AbstractActionHandler
{
public:
    // The tag is the name of the dynamic property the tests set on a control; if the two differ,
    // nothing is recorded.
    ProbeHandler() { m_tags << QStringLiteral("parseProbe"); }

    // Plain pointers to controls that die with their test, so probe() empties the list before each
    // use.
    QList<QObject*> seen;
    int updates = 0;

    void update() override { ++updates; }

protected:
    void handleMenuBar(QMenuBar* menuBar) override { seen << menuBar; }
    void handleMenu(QMenu* menu) override { seen << menu; }
    void handleAction(QAction* action) override { seen << action; }
    void handleButton(QAbstractButton* button) override { seen << button; }
};

// Needs the test program to have created an Application; the cast gives null for an application
// object of another type.
Application& application()
{
    return *qobject_cast<Application*>(QCoreApplication::instance());
}

// Gives the registered probe with an empty record. It is reused across tests, so it is not added
// to the parser twice; the QPointer turns null if the handler is destroyed, and then a new one is
// made and added. The update count is not reset.
ProbeHandler& probe()
{
    static QPointer<ProbeHandler> handler;
    if (!handler) {
        handler = new ProbeHandler;
        application().actionParser()->addHandler(handler);
    }
    handler->seen.clear();
    return *handler;
}

QAction* taggedAction(QObject* parent, const char* hotkey)
{
    auto* action = new QAction(QStringLiteral("tagged"), parent);
    action->setProperty("hotkeyTag", QString::fromLatin1(hotkey));
    action->setProperty("parseProbe", true);
    return action;
}

// Each kind of form reaches the program's handlers: the hot-key table of the program gives "split" Ctrl+B.
struct FormCase
{
    // Becomes the end of the test's name, so it may hold only letters, digits and underscores.
    const char* name;
    std::function<void(QWidget& owner, QAction* action)> parse;
};

class ActionParseForms : public testing::TestWithParam<FormCase>
{
};

TEST_P(ActionParseForms, TaggedActionsGetTheProgramsHotKeys)
{
    ASSERT_NE(application().actionParser(), nullptr);
    ProbeHandler& handler = probe();
    QWidget owner;
    QAction* action = taggedAction(&owner, "split");
    GetParam().parse(owner, action);
    EXPECT_EQ(action->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_B));
    EXPECT_TRUE(handler.seen.contains(action));
}

const FormCase forms[] = {
    { "Action", [](QWidget&, QAction* action) { Action::parse(action); } },
    { "ActionList",
        [](QWidget& owner, QAction* action) {
            // The untagged action comes first, so the tagged one is reached only if the parse goes
            // on through the list.
            Action::parse(QList<QAction*> { new QAction(&owner), action });
        } },
    { "Menu",
        [](QWidget& owner, QAction* action) {
            auto* menu = new QMenu(&owner);
            menu->addAction(action);
            Action::parse(menu);
        } },
    { "SubmenuOfAMenuBar",
        [](QWidget& owner, QAction* action) {
            auto* bar = new QMenuBar(&owner);
            QMenu* file = bar->addMenu(QStringLiteral("File"));
            // The action lies two menus below the bar, so the parse has to descend through File
            // into Edit.
            file->addMenu(QStringLiteral("Edit"))->addAction(action);
            Action::parse(bar);
        } },
};

INSTANTIATE_TEST_SUITE_P(Forms, ActionParseForms, testing::ValuesIn(forms),
    [](const testing::TestParamInfo<FormCase>& info) { return std::string(info.param.name); });

TEST(ActionParse, ButtonsReachTheHandlersAsButtons)
{
    ProbeHandler& handler = probe();
    QPushButton button;
    button.setProperty("parseProbe", true);
    Action::parse(&button);
    // One entry shows that the button is not handed over twice, and stopping here otherwise keeps
    // front() off an empty list.
    ASSERT_EQ(handler.seen.size(), 1);
    EXPECT_EQ(handler.seen.front(), &button);
}

TEST(ActionParse, UntaggedControlsAreLeftAlone)
{
    ProbeHandler& handler = probe();
    QWidget owner;
    auto* action = new QAction(&owner);
    Action::parse(action);
    EXPECT_TRUE(handler.seen.isEmpty());
    EXPECT_TRUE(action->shortcut().isEmpty());
}

TEST(ActionParse, UpdateReachesEveryHandler)
{
    ProbeHandler& handler = probe();
    // The count carries over from earlier tests, so only the difference matters: from 3, the two
    // calls must give 5.
    const int before = handler.updates;
    Action::update();
    Action::update();
    EXPECT_EQ(handler.updates, before + 2);
}

} // namespace
