/*
 * Turns model events, modes and registrations into writes on the "enabled" or "visible" property
 * of controls. They meet in markAsDirty, which collects condition names and either runs
 * updateControls at once or posts it. The pass snapshots the model into a Conditions object, works
 * out a value per dirty name and touches the controls after that. The name lists at the top decide
 * which names an event evaluates again and which ones a mode switches, so a name missing from an
 * event's list keeps its old value when that event arrives.
 */
#include "Action/ControlAvailabilityController.h"

#include "Action/Conditions.h"

#include "Korrin/Util/UndoHandlerStack.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QVariant>
#include <QWidget>

#include <glog/logging.h>

namespace Action {

const char* const COND_PROPERTY = "condition";
const char* const COND_ACTION = "conditionAction";
const char* const COND_ACTION_HIDE = "hide";

namespace {

// The names without a rule appear in the mode lists but in none of the event lists further down:
// their value changes through enabling and disabling alone.
const QStringList& editingNames()
{
    static const QStringList names = { COND_SELECTION, COND_VIDEOSELECTED, COND_UNDO, COND_REDO, COND_PASTE, COND_SPLIT,
        COND_EDITABLE, COND_VOICEOVER, COND_INSPECTOR };
    return names;
}

const QStringList& projectActionNames()
{
    static const QStringList names = { COND_PROJECT };
    return names;
}

const QStringList& voiceOverNames()
{
    static const QStringList names = { COND_FULLSCREEN, COND_GOFORWARD, COND_GOBACKWARD, COND_PROJECT_SETTINGS,
        COND_TIMELINE, COND_POSITIONING, COND_SLIDESHOW };
    return names;
}

// Every name but "undo" and "redo": the title editor keeps its own undo history meanwhile.
const QStringList& titleEditNames()
{
    static const QStringList names
        = { COND_SELECTION, COND_VIDEOSELECTED, COND_PASTE, COND_SPLIT, COND_EDITABLE, COND_INSPECTOR, COND_FULLSCREEN,
              COND_GOFORWARD, COND_GOBACKWARD, COND_COMPOSITION, COND_VOICEOVER, COND_PROJECT_SETTINGS, COND_PROJECT,
              COND_TIMELINE, COND_POSITIONING, COND_SLIDESHOW, COND_WORKSPACE, COND_EXPORT };
    return names;
}

// The names each model event marks.
const QStringList& compositionNames()
{
    static const QStringList names = { COND_COMPOSITION, COND_GOBACKWARD, COND_GOFORWARD, COND_FULLSCREEN };
    return names;
}
// The undo stack's index says nothing about pasting, so this list leaves "paste" out; stateNames
// has it because the state record carries all three flags.
const QStringList& undoNames()
{
    static const QStringList names = { COND_UNDO, COND_REDO };
    return names;
}
const QStringList& stateNames()
{
    static const QStringList names = { COND_UNDO, COND_REDO, COND_PASTE };
    return names;
}
const QStringList& markerNames()
{
    static const QStringList names = { COND_GOBACKWARD, COND_GOFORWARD, COND_SPLIT, COND_VOICEOVER };
    return names;
}
const QStringList& selectionNames()
{
    static const QStringList names = { COND_SELECTION, COND_VIDEOSELECTED, COND_SPLIT, COND_INSPECTOR };
    return names;
}
const QStringList& timelineNames()
{
    static const QStringList names = { COND_EXPORT, COND_VOICEOVER, COND_SLIDESHOW };
    return names;
}

// Null when the view observes nothing. With several known objects the first in the container's
// order is taken, so setComposition drops the previous composition before it observes another.
template <class T> const T* firstKnown(const Message::View<T>& view)
{
    const auto& known = view.knownObjects();
    return known.empty() ? nullptr : known.begin()->first;
}

} // namespace

// Goes through Qt properties because actions and widgets have no common base with a setEnabled or
// setVisible of its own.
void setState(QObject* control, bool state)
{
    const QVariant action = control->property(COND_ACTION);
    const bool hide = action.isValid() && action.toString() == QLatin1String(COND_ACTION_HIDE);
    control->setProperty(hide ? "visible" : "enabled", state);
}

// Agent is a virtual base reached through the views, so this most derived class has to construct
// it. The stack may be null: undo and redo then come from the state record alone.
ControlAvailabilityController::ControlAvailabilityController(Korrin::Util::UndoHandlerStack* stack, QObject* parent)
    : Message::Details::Agent("ControlAvailabilityController", true)
    , QObject(parent)
    , m_undoStack(stack)
    , m_scheduler(this, &ControlAvailabilityController::updateControls, 0)
{
    if (m_undoStack) {
        connect(m_undoStack, &Korrin::Util::UndoHandlerStack::indexChanged, this,
            [this] { markAsDirty(undoNames(), false); });
    }
}

ControlAvailabilityController::~ControlAvailabilityController()
{
    if (m_stateAdded) {
        Message::View<StateRecord>::doRemove(&m_state);
        // Without an owner to announce the removal the record would still be known when it is gone.
        if (stateIsObserved(&m_state))
            stateForget(&m_state);
    }
}

void ControlAvailabilityController::setTimeline(const Timeline::Object* timeline)
{
    // A second call is ignored: the one state record stays tied to the first timeline.
    if (m_stateAdded || !timeline)
        return;
    timelineObserve(timeline);
    // The target is filled in before doAdd, so whoever receives the record can already tell which
    // timeline it belongs to.
    m_state.target = timeline;
    m_stateAdded = true;
    Message::View<StateRecord>::doAdd(&m_state, false);
}

void ControlAvailabilityController::setComposition(const Composition::Object* composition)
{
    if (const Composition::Object* previous = observedComposition())
        compositionForget(previous);
    if (composition)
        compositionObserve(composition);
    markAsDirty(compositionNames(), false);
}

void ControlAvailabilityController::parse(QMenuBar* menuBar)
{
    // findChildren descends through nested objects, so submenus are reached here; parse(QMenu*)
    // itself looks at one menu and its direct actions.
    for (QMenu* menu : menuBar->findChildren<QMenu*>())
        parse(menu);
}

void ControlAvailabilityController::parse(QMenu* menu)
{
    parseControl(menu);
    for (QAction* action : menu->actions())
        parseControl(action);
}

void ControlAvailabilityController::parse(QAction* action)
{
    parseControl(action);
}

void ControlAvailabilityController::parse(const QList<QAction*>& actions)
{
    for (QAction* action : actions)
        parseControl(action);
}

void ControlAvailabilityController::parse(QWidget* widget)
{
    parseControl(widget);
    // The recursion stays with the widget overload, even for a child that is a QMenu: its own
    // condition is registered, its actions are not. Actions need a parse call of their own.
    for (QObject* child : widget->children()) {
        if (child->isWidgetType())
            parse(static_cast<QWidget*>(child));
    }
}

void ControlAvailabilityController::parseControl(QObject* control)
{
    if (!control)
        return;
    const QString name = control->property(COND_PROPERTY).toString();
    if (name.isEmpty())
        return;
    if (!Conditions::known(name)) {
        LOG(ERROR) << "The control \"" << control->objectName().toStdString() << "\" carries the condition \""
                   << name.toStdString() << "\", which has no rule: it holds unless a mode disables it";
    }
    // Parsing a control twice under one name is harmless: the set holds it once and the unique
    // connection is not doubled.
    m_controls[name].insert(control);
    connect(control, &QObject::destroyed, this, &ControlAvailabilityController::removeControl, Qt::UniqueConnection);
    markAsDirty({ name }, false);
}

void ControlAvailabilityController::removeControl(QObject* control)
{
    // The pointer is compared but not dereferenced: the signal comes from the QObject destructor,
    // when the derived part of the control is already gone.
    for (auto each = m_controls.begin(); each != m_controls.end(); ++each)
        each.value().remove(control);
}

void ControlAvailabilityController::markAsDirty(const QStringList& names, bool now)
{
    // Names waiting means a pass is already requested (every pass empties the set), so a burst of marks, such as
    // one per clip of a large selection, posts one request.
    const bool requested = !m_dirty.isEmpty();
    for (const QString& name : names)
        m_dirty.insert(name);
    // An immediate pass takes the names already waiting along. A pass posted earlier still
    // arrives, finds the set empty and returns.
    if (now)
        updateControls();
    else if (!requested)
        m_scheduler.post();
}

void ControlAvailabilityController::updateControls()
{
    if (m_dirty.isEmpty())
        return;

    ConditionInputs inputs;
    inputs.composition = observedComposition();
    inputs.marker = firstKnown<Composition::Marker>(*this);
    inputs.timeline = firstKnown<Timeline::Object>(*this);
    if (inputs.timeline) {
        for (const Timeline::Clip* clip : selection().selected) {
            if (inputs.timeline->clips.count(clip))
                inputs.selected.insert(inputs.selected.end(), clip);
        }
    }
    // Undo and redo are read from the same source: a stack with entries wins over the project's
    // state, an empty or absent one leaves the project's flags in force.
    const bool editorUndo = m_undoStack && !m_undoStack->empty();
    inputs.undo = editorUndo ? m_undoStack->canUndo() : m_state.canUndo;
    inputs.redo = editorUndo ? m_undoStack->canRedo() : m_state.canRedo;
    inputs.paste = m_state.canPaste;
    Conditions conditions(std::move(inputs));

    // Taken before any control is written: a write that marks names again gets a pass of its own.
    const QSet<QString> dirty = std::exchange(m_dirty, {});
    // All values are settled before the first write. A write can run other code that changes the
    // model, and the raw pointers inside conditions must not be read after that.
    std::vector<std::pair<QString, bool>> values;
    values.reserve(dirty.size());
    for (const QString& name : dirty)
        values.emplace_back(name, !m_disabled.contains(name) && conditions.value(name));

    for (const auto& [name, value] : values) {
        const auto found = m_controls.constFind(name);
        if (found == m_controls.constEnd())
            continue;
        // A copy: a write may destroy a control, which then leaves the set.
        const QSet<QObject*> controls = found.value();
        for (QObject* control : controls) {
            // Looked up again in the live set, since an earlier write in this loop may have
            // destroyed the control, and removeControl has then taken it out.
            if (m_controls.value(name).contains(control))
                setState(control, value);
        }
    }
}

void ControlAvailabilityController::enableConditions(const QStringList& names)
{
    // The disabled names are a set, not a count: one call lifts a name however many modes had
    // switched it off. After setEditingEnabled(false) and setTitleEditInProgress(true), ending the
    // title edit lets "selection" follow its rule again.
    for (const QString& name : names)
        m_disabled.remove(name);
    markAsDirty(names, true);
}

void ControlAvailabilityController::disableConditions(const QStringList& names)
{
    for (const QString& name : names)
        m_disabled.insert(name);
    markAsDirty(names, true);
}

bool ControlAvailabilityController::conditionEnabled(const QString& name) const
{
    return !m_disabled.contains(name);
}

void ControlAvailabilityController::setEditingEnabled(bool enabled)
{
    enabled ? enableConditions(editingNames()) : disableConditions(editingNames());
}

void ControlAvailabilityController::setProjectActionsEnabled(bool enabled)
{
    enabled ? enableConditions(projectActionNames()) : disableConditions(projectActionNames());
}

void ControlAvailabilityController::setVoiceOverInProgress(bool inProgress)
{
    inProgress ? disableConditions(voiceOverNames()) : enableConditions(voiceOverNames());
}

void ControlAvailabilityController::setTitleEditInProgress(bool inProgress)
{
    inProgress ? disableConditions(titleEditNames()) : enableConditions(titleEditNames());
}

void ControlAvailabilityController::markerChanged()
{
    markAsDirty(markerNames(), false);
}

void ControlAvailabilityController::stateChanged()
{
    markAsDirty(stateNames(), false);
}

// The arguments are not used, since the pass reads the whole selection afresh.
void ControlAvailabilityController::selected(const Timeline::Clip*, bool)
{
    markAsDirty(selectionNames(), false);
}

void ControlAvailabilityController::timelineChanged()
{
    markAsDirty(timelineNames(), false);
}

const Composition::Object* ControlAvailabilityController::observedComposition() const
{
    return firstKnown<Composition::Object>(*this);
}

} // namespace Action

#include "moc_ControlAvailabilityController.cpp"
