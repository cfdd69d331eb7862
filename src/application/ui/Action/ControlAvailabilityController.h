// Action::ControlAvailabilityController: enables, shows or hides every registered control from the live model.
//
// Owns: its own project state record (added by request; the project state's owner keeps it in step), and nothing it
// registers: a control is forgotten when it is destroyed. Observes the project timeline, the state records and the
// composition shown; answers no request. A control is registered under the name its "condition" property holds at
// registration; model events and modes mark names dirty, and one pass per event-loop turn evaluates each dirty name
// once (Conditions) and writes the result into every control of that name. Modes switch groups of names off while
// the application is in a special state; the disabled set is one plain set shared by the modes. A name without a rule
// is logged when a control brings it, and holds unless disabled. GUI thread only.
#pragma once

#include "Composition/View.h"
#include "State/View.h"
#include "Timeline/View.h"

#include "Korrin/Util/Scheduler.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QStringList>

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

namespace Korrin {
namespace Util {
class UndoHandlerStack;
} // namespace Util
} // namespace Korrin

namespace Action {

extern const char* const COND_PROPERTY; // "condition": the one condition name of a control
extern const char* const COND_ACTION; // "conditionAction": what the condition drives
extern const char* const COND_ACTION_HIDE; // "hide": the condition drives visibility instead of enablement

// Writes one result into one control: its "visible" property when its "conditionAction" is exactly "hide",
// otherwise its "enabled" property.
void setState(QObject* control, bool state);

class ControlAvailabilityController : public QObject,
                                      protected Timeline::View,
                                      protected State::View<Timeline::Object>,
                                      protected Composition::View
{
    Q_OBJECT
public:
    explicit ControlAvailabilityController(Korrin::Util::UndoHandlerStack* stack, QObject* parent = nullptr);
    ~ControlAvailabilityController() override;

    // Observes the project timeline and adds the state record for it. Called once, before controls are registered.
    void setTimeline(const Timeline::Object* timeline);
    // Follows another composition (a preview's or the project's); null follows none.
    void setComposition(const Composition::Object* composition);

    // Registration: the menus under a menu bar (not the bar), a menu and its actions, actions, a widget tree.
    void parse(QMenuBar* menuBar);
    void parse(QMenu* menu);
    void parse(QAction* action);
    void parse(const QList<QAction*>& actions);
    void parse(QWidget* widget);
    void parseControl(QObject* control);

    void markAsDirty(const QStringList& names, bool now);
    void updateControls();

    void enableConditions(const QStringList& names);
    void disableConditions(const QStringList& names);
    bool conditionEnabled(const QString& name) const;

    void setEditingEnabled(bool enabled);
    void setProjectActionsEnabled(bool enabled);
    void setVoiceOverInProgress(bool inProgress);
    void setTitleEditInProgress(bool inProgress);

public slots:
    void removeControl(QObject* control);

protected:
    void markerChanged() override;
    void stateChanged() override;
    void selected(const Timeline::Clip* clip, bool selected) override;
    void timelineChanged() override;
    bool followsClips() const override { return false; }

private:
    using StateRecord = State::Object<Timeline::Object>;

    const Composition::Object* observedComposition() const;

    QHash<QString, QSet<QObject*>> m_controls;
    QSet<QString> m_dirty;
    QSet<QString> m_disabled;
    StateRecord m_state;
    bool m_stateAdded = false;
    Korrin::Util::UndoHandlerStack* m_undoStack;
    Korrin::Util::Scheduler<ControlAvailabilityController> m_scheduler;
};

} // namespace Action
