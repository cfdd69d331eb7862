// How the availability controller registers controls, batches its passes and writes results; modes; undo and redo
// through the editors' undo stacks.
#include "AvailabilityWorld.h"
#include "LogCapture.h"

#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QUndoStack>
#include <QWidget>

#include <glog/logging.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace AvailabilityTest {
namespace {

// A control that counts every write of its "enabled" and "visible" properties, changed or not.
class Probe : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool enabled READ enabled WRITE setEnabled)
    Q_PROPERTY(bool visible READ visible WRITE setVisible)
public:
    Probe(const QString& condition, QObject* parent)
        : QObject(parent)
    {
        // Set before the probe reaches parseControl(), since the controller looks at this property
        // only while it registers a control.
        setProperty(Action::COND_PROPERTY, condition);
    }
    bool enabled() const { return m_enabled; }
    bool visible() const { return m_visible; }
    void setEnabled(bool on)
    {
        m_enabled = on;
        ++writes;
    }
    void setVisible(bool on)
    {
        m_visible = on;
        ++writes;
    }
    // Registration already causes a write, so a test that counts writes sets this back to 0 first.
    int writes = 0;

private:
    // Both values start as true, so a false read later can only come from a write by the
    // controller.
    bool m_enabled = true;
    bool m_visible = true;
};

// Probes belong to `owner`, which is declared after `world` and so destroyed before it: the
// controller is still alive while its registered probes go away.
class ControlAvailability : public testing::Test
{
protected:
    // A probe under `name`, registered and written once by the first pass.
    Probe* probe(const QString& name)
    {
        auto* control = new Probe(name, &owner);
        world.controller->parseControl(control);
        // Registering only asks for a pass. Letting the event loop run here means that the
        // returned probe already shows the value of its condition.
        AvailabilityWorld::settle();
        return control;
    }

    AvailabilityWorld world;
    QObject owner;
};

TEST_F(ControlAvailability, TenMarksBeforeTheEventLoopRunsGiveOnePass)
{
    Probe* control = probe(QStringLiteral("EMPTY"));
    control->writes = 0;
    // With false as the second argument a mark only waits for the next pass of the event loop. Ten
    // marks of one name therefore leave the counter at 0 here and bring it to 1 after settle(),
    // not to 10.
    for (int mark = 0; mark < 10; ++mark)
        world.controller->markAsDirty({ QStringLiteral("EMPTY") }, false);
    EXPECT_EQ(control->writes, 0);
    AvailabilityWorld::settle();
    EXPECT_EQ(control->writes, 1);

    world.controller->updateControls(); // nothing dirty: nothing written
    EXPECT_EQ(control->writes, 1);
}

TEST_F(ControlAvailability, OnlyTheControlsOfDirtyNamesAreWritten)
{
    Probe* undo = probe(Action::COND_UNDO);
    Probe* paste = probe(Action::COND_PASTE);
    undo->writes = paste->writes = 0;
    // With true the pass runs inside the call, so the counters can be read without settle().
    world.controller->markAsDirty({ Action::COND_UNDO }, true);
    EXPECT_EQ(undo->writes, 1);
    EXPECT_EQ(paste->writes, 0);
}

TEST_F(ControlAvailability, ANewControlRewritesEveryControlOfItsName)
{
    Probe* first = probe(Action::COND_UNDO);
    first->writes = 0;
    // Registration makes the name dirty, not the single control. The pass then writes both holders
    // of the name: the first goes from 0 to 1 again, and the second gets its own first write.
    Probe* second = probe(Action::COND_UNDO);
    EXPECT_EQ(first->writes, 1);
    EXPECT_EQ(second->writes, 1);
}

TEST_F(ControlAvailability, ADestroyedControlIsSkipped)
{
    Probe* survivor = probe(QStringLiteral("EMPTY"));
    // Deleted after its registration, so the controller has met this control under the same name
    // as the survivor. The write counted below shows that the rest of the name's controls are
    // still served.
    delete probe(QStringLiteral("EMPTY"));
    survivor->writes = 0;
    world.controller->disableConditions({ QStringLiteral("EMPTY") });
    EXPECT_EQ(survivor->writes, 1);
    EXPECT_FALSE(survivor->enabled());
}

TEST_F(ControlAvailability, ControlsWithoutAConditionAreNeverTouched)
{
    QWidget form;
    auto* none = new QPushButton(&form);
    auto* empty = new QPushButton(&form);
    empty->setProperty(Action::COND_PROPERTY, QString());
    // Both buttons are switched off by hand. A name without a rule counts as true, so a controller
    // that had registered either button would switch it on and be noticed.
    none->setEnabled(false);
    empty->setEnabled(false);
    world.controller->parse(&form);
    // Names the value that the second button carries, which would reach that button if it had been
    // registered.
    world.controller->enableConditions({ QString() });
    AvailabilityWorld::settle();
    EXPECT_FALSE(none->isEnabled());
    EXPECT_FALSE(empty->isEnabled());
}

TEST_F(ControlAvailability, HideDrivesVisibilityButACapitalisedHideDoesNot)
{
    QWidget form;
    auto* hiding = new QPushButton(&form);
    hiding->setProperty(Action::COND_PROPERTY, Action::COND_SELECTION);
    // This second property selects what the controller writes: with the hide action the
    // condition's value goes to visibility instead of the enabled state.
    hiding->setProperty(Action::COND_ACTION, Action::COND_ACTION_HIDE);
    auto* capital = new QPushButton(&form);
    capital->setProperty(Action::COND_PROPERTY, Action::COND_SELECTION);
    // The comparison is case-sensitive, so this button is treated like one without an action and
    // gets enabled or disabled.
    capital->setProperty(Action::COND_ACTION, QStringLiteral("Hide"));
    world.controller->parse(&form);
    AvailabilityWorld::settle();
    // Nothing is selected.
    EXPECT_TRUE(hiding->isHidden());
    // A control that is hidden by its condition keeps its enabled state: only one of the two
    // properties is driven.
    EXPECT_TRUE(hiding->isEnabled());
    // The form is never shown, so isVisible() would be false for both buttons. isHidden() tells
    // apart a button hidden explicitly from one that merely waits for its parent.
    EXPECT_FALSE(capital->isHidden());
    EXPECT_FALSE(capital->isEnabled());

    const Clip* clip = nullptr;
    world.edit([&](Object& e) { clip = world.clipIn(e, { VideoTrack, 0, 5000 }); });
    world.select({ clip });
    // No settle() comes before these checks: the new values have to be in place when select()
    // returns.
    EXPECT_FALSE(hiding->isHidden());
    EXPECT_TRUE(capital->isEnabled());
}

TEST_F(ControlAvailability, ANameOutsideTheTableHoldsUnlessDisabledAndIsReported)
{
    // Must exist before the first registration, because the report is written to the error log
    // while controls are being registered and evaluated.
    const LogCapture errors(google::GLOG_ERROR);
    probe(Action::COND_SELECTION);
    probe(Action::COND_WORKSPACE); // no rule of its own, but a name of the table
    EXPECT_TRUE(errors.Lines().empty());

    auto* action = new QAction(&owner);
    // The report quotes the object name, which is how a misspelt condition can be traced to its
    // control.
    action->setObjectName(QStringLiteral("misspelt"));
    // Starts disabled, so that being enabled after the pass proves that a name without a rule
    // evaluates to true.
    action->setEnabled(false);
    action->setProperty(Action::COND_PROPERTY, QStringLiteral("EMPTY"));
    world.controller->parse(action);
    AvailabilityWorld::settle();
    EXPECT_TRUE(action->isEnabled());
    // Asserted rather than expected, since the next check reads the first line and needs it to
    // exist.
    ASSERT_EQ(errors.Lines().size(), 1u);
    EXPECT_NE(
        errors.Lines()[0].find("\"misspelt\" carries the condition \"EMPTY\", which has no rule"), std::string::npos)
        << errors.Lines()[0];
    // The disabled set accepts names outside the table too, and both calls write to the control
    // before they return.
    world.controller->disableConditions({ QStringLiteral("EMPTY") });
    EXPECT_FALSE(action->isEnabled());
    world.controller->enableConditions({ QStringLiteral("EMPTY") });
    EXPECT_TRUE(action->isEnabled());
}

TEST_F(ControlAvailability, TheConditionIsReadOnlyAtRegistration)
{
    Probe* control = probe(Action::COND_SELECTION);
    EXPECT_FALSE(control->enabled());
    control->setProperty(Action::COND_PROPERTY, QStringLiteral("EMPTY"));
    // Both the old and the new name are marked. Nothing is selected, so the old name gives false,
    // while the new one would give true: the control staying disabled shows that it is still filed
    // under the old name.
    world.controller->markAsDirty({ QStringLiteral("EMPTY"), Action::COND_SELECTION }, true);
    EXPECT_FALSE(control->enabled());
}

TEST_F(ControlAvailability, MenusOfAMenuBarAndTheirActionsAreRegistered)
{
    QMenuBar bar;
    bar.setProperty(Action::COND_PROPERTY, QStringLiteral("EMPTY"));
    QMenu* file = bar.addMenu(QStringLiteral("File"));
    QMenu* recent = file->addMenu(QStringLiteral("Recent"));
    // The condition sits on the submenu itself, one level below the menu of the bar, so the walk
    // has to descend into menus and register them as well as their actions.
    recent->setProperty(Action::COND_PROPERTY, Action::COND_PROJECT);
    QAction* save = file->addAction(QStringLiteral("Save"));
    save->setProperty(Action::COND_PROPERTY, Action::COND_PROJECT);
    world.controller->parse(&bar);
    AvailabilityWorld::settle();
    world.controller->setProjectActionsEnabled(false);
    EXPECT_FALSE(recent->isEnabled());
    EXPECT_FALSE(save->isEnabled());
    world.controller->disableConditions({ QStringLiteral("EMPTY") });
    EXPECT_TRUE(bar.isEnabled()); // the bar itself is not registered
}

// Each mode disables exactly its names, and writes false into their controls at once.
TEST_F(ControlAvailability, EachModeDisablesExactlyItsList)
{
    using Switch = std::function<void(Action::ControlAvailabilityController&, bool)>;
    const struct
    {
        const char* mode;
        // `on` means that the mode is in force. The first two setters take the opposite sense,
        // whether something is allowed, so their rows pass the negated value.
        Switch enter;
        // The complete list for the mode: the test also fails when a name outside it gets
        // disabled.
        QStringList names;
    } modes[] = {
        { "editing off", [](auto& c, bool on) { c.setEditingEnabled(!on); },
            { Action::COND_SELECTION, Action::COND_VIDEOSELECTED, Action::COND_UNDO, Action::COND_REDO,
                Action::COND_PASTE, Action::COND_SPLIT, Action::COND_EDITABLE, Action::COND_VOICEOVER,
                Action::COND_INSPECTOR } },
        { "project actions off", [](auto& c, bool on) { c.setProjectActionsEnabled(!on); }, { Action::COND_PROJECT } },
        { "voice-over", [](auto& c, bool on) { c.setVoiceOverInProgress(on); },
            { Action::COND_FULLSCREEN, Action::COND_GOFORWARD, Action::COND_GOBACKWARD, Action::COND_PROJECT_SETTINGS,
                Action::COND_TIMELINE, Action::COND_POSITIONING, Action::COND_SLIDESHOW } },
        { "title edit", [](auto& c, bool on) { c.setTitleEditInProgress(on); },
            allNames() - QStringList { Action::COND_UNDO, Action::COND_REDO } },
    };
    world.registerAll();
    for (const auto& mode : modes) {
        SCOPED_TRACE(mode.mode);
        mode.enter(*world.controller, true);
        for (const QString& name : allNames()) {
            // conditionEnabled() reports only whether a mode has disabled the name, not whether
            // its rule holds. That is why all names must read true after leaving a mode, even the
            // selection with nothing selected.
            EXPECT_EQ(world.controller->conditionEnabled(name), !mode.names.contains(name)) << name.toStdString();
            // Actions are checked only for the listed names. One outside the list may be disabled
            // by its own rule in this empty world.
            if (mode.names.contains(name)) {
                EXPECT_FALSE(world.actions.at(name)->isEnabled()) << name.toStdString();
            }
        }
        // Leaving before the next row matters, since the modes work on one common set and
        // leftovers would spoil the next comparison.
        mode.enter(*world.controller, false);
        for (const QString& name : allNames())
            EXPECT_TRUE(world.controller->conditionEnabled(name)) << name.toStdString();
    }
}

// Every name is switched off by some mode: a name no mode lists would stay enabled while a title is edited or a
// voice-over recorded.
TEST_F(ControlAvailability, EveryNameIsSwitchedOffBySomeMode)
{
    using Switch = std::function<void(Action::ControlAvailabilityController&, bool)>;
    const Switch modes[] = {
        [](auto& c, bool on) { c.setEditingEnabled(!on); },
        [](auto& c, bool on) { c.setProjectActionsEnabled(!on); },
        [](auto& c, bool on) { c.setVoiceOverInProgress(on); },
        [](auto& c, bool on) { c.setTitleEditInProgress(on); },
    };
    world.registerAll();
    // Collects the union over the modes, possibly with repeats. Undo and redo enter it through the
    // editing mode alone, the workspace name through the title edit alone.
    QStringList switchedOff;
    for (const Switch& enter : modes) {
        enter(*world.controller, true);
        for (const QString& name : allNames()) {
            if (!world.controller->conditionEnabled(name))
                switchedOff << name;
        }
        enter(*world.controller, false);
    }
    for (const QString& name : allNames())
        EXPECT_TRUE(switchedOff.contains(name)) << name.toStdString() << " is in no mode's list";
}

TEST_F(ControlAvailability, ModesShareOneDisabledSet)
{
    world.registerAll();
    world.controller->setTitleEditInProgress(true);
    // Editing was never switched off, yet switching it on removes its nine names from the set that
    // the title edit filled. There is no count per mode: for a shared name the last call wins.
    world.controller->setEditingEnabled(true);
    EXPECT_TRUE(world.controller->conditionEnabled(Action::COND_SELECTION));
    EXPECT_TRUE(world.controller->conditionEnabled(Action::COND_PASTE));
    // Not among the names of the editing mode, so it stays disabled until the title edit ends.
    EXPECT_FALSE(world.controller->conditionEnabled(Action::COND_WORKSPACE));
}

TEST_F(ControlAvailability, UndoAndRedoFollowAnEditorStackWhileOneIsRegistered)
{
    Probe* undo = probe(Action::COND_UNDO);
    Probe* redo = probe(Action::COND_REDO);
    EXPECT_FALSE(undo->enabled());

    // A project edit: the state record now allows undo.
    world.edit([&](Object& e) { world.clipIn(e, { VideoTrack, 0, 5000 }); });
    EXPECT_TRUE(undo->enabled());
    EXPECT_FALSE(redo->enabled());

    // An editor registers an empty stack: undo follows it, not the project.
    QUndoStack editorStack;
    world.undoStack.push(&editorStack);
    AvailabilityWorld::settle();
    EXPECT_FALSE(undo->enabled());

    // The stack takes ownership of the command. A plain QUndoCommand does nothing when run, but it
    // moves the stack's index from 0 to 1, which makes undo possible.
    editorStack.push(new QUndoCommand(QStringLiteral("typing")));
    AvailabilityWorld::settle();
    EXPECT_TRUE(undo->enabled());
    // The index returns to 0 with one command still above it: nothing left to undo, one step to
    // redo.
    editorStack.undo();
    AvailabilityWorld::settle();
    EXPECT_FALSE(undo->enabled());
    EXPECT_TRUE(redo->enabled());

    // Gone again: the state record rules once more.
    world.undoStack.pop();
    AvailabilityWorld::settle();
    // The project edit made at the start can still be undone, and the redo step left in the
    // editor's stack no longer counts.
    EXPECT_TRUE(undo->enabled());
    EXPECT_FALSE(redo->enabled());
}

TEST_F(ControlAvailability, AMovingMarkerReevaluatesThePositionNames)
{
    world.edit([&](Object& e) { world.clipIn(e, { VideoTrack, 0, 5000 }); });
    // The marker stands at the start of a range of 5000 ms, so there is room only ahead of it. The
    // seek to 5000 below turns that round.
    world.showProjectComposition(0);
    Probe* forward = probe(Action::COND_GOFORWARD);
    Probe* backward = probe(Action::COND_GOBACKWARD);
    EXPECT_TRUE(forward->enabled());
    EXPECT_FALSE(backward->enabled());
    world.player.seek(5000);
    AvailabilityWorld::settle();
    EXPECT_FALSE(forward->enabled());
    EXPECT_TRUE(backward->enabled());

    // Without a composition there is no position to move from. Only the backward control is
    // checked, because the forward one was already disabled at the end.
    world.controller->setComposition(nullptr);
    AvailabilityWorld::settle();
    EXPECT_FALSE(backward->enabled());
}

} // namespace
} // namespace AvailabilityTest

#include "ControlAvailabilityTest.moc"
