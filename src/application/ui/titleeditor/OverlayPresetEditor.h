#pragma once

#include "LoadGuard.h"
#include "OverlayState.h"

#include "Composition/Snapshot.h"
#include "Timeline/View.h"

#include "Korrin/Util/Scheduler.h"

#include <QPointer>
#include <QSharedPointer>
#include <QStack>
#include <QWidget>

#include <map>
#include <memory>

class AbstractItemEditor;
class QGraphicsItem;
class QGraphicsLineItem;
class QUndoStack;
class SceneHelper;
class Ui_OverlayPresetEditor;

namespace Korrin {
namespace Util {
class UndoHandlerStack;
}
} // namespace Korrin

// The title editor: edits the title preset of one title clip directly over the player picture. While an edit lasts,
// one item editor per title item puts its decorated item into the player's scene, over a still picture of the project
// at the playback position, and the control strip sets the clip's duration, the animation speed and the focused
// item's text and colours. Every change is undoable inside the edit (its own undo stack, on top of the application's
// undo handler stack while the edit lasts); nothing reaches the project until the edit ends. Then the edited title and
// the clip's duration are written back as one change of the clip and one of its timeline, which the project's undo
// records as one step.
//
// It observes the edited clip's timeline as a Timeline::View (agent "OverlayPresetEditor") and asks the composition
// for the background by a snapshot request. An edit whose clip leaves the timeline ends without a write-back.
// GUI thread only.
class OverlayPresetEditor : public QWidget,
                            public Timeline::View,
                            public Composition::SnapshotConsumer,
                            protected Message::Publisher<Composition::SnapshotRequest>
{
    Q_OBJECT
public:
    using State = QSharedPointer<OverlayState>;

    explicit OverlayPresetEditor(QWidget* parent = nullptr);
    ~OverlayPresetEditor() override;

    void setSceneHelper(SceneHelper* scene);
    void setUndoHandlerStack(Korrin::Util::UndoHandlerStack* stack);
    bool editInProgress() const { return m_clip != nullptr; }
    void setTimeline(const Timeline::Object* timeline);

    // The state now shown, and showing one.
    State store() const;
    void load(const State& state);
    // Deletes all item editors.
    void reset();

    Ui_OverlayPresetEditor& form() const { return *m_form; }
    QUndoStack* undoStack() const { return m_undoStack; }
    const std::map<int, AbstractItemEditor*>& itemEditors() const { return m_editorsByNumber; }
    const QStack<State>& states() const { return m_states; }

public slots:
    // Ends the edit in progress, writing it back, and starts editing the clip; null only ends the edit.
    void edit(const Timeline::Clip* overlayClip);
    void onSceneRectChanged();
    void onFocusItemChanged(QGraphicsItem* newFocus, QGraphicsItem* oldFocus, Qt::FocusReason reason);
    void scheduleUndo();
    // An item's change, reported once its gesture is over: recorded as a step at once.
    void recordItemChange();
    void pushUndo();
    // The Undo button: takes back the last edit, one being typed included.
    void undoStep();
    void onApply();
    void updateZOrder();

signals:
    void editStarted();
    void editFinished();

protected:
    bool followsSelection() const override { return false; }
    void changeEvent(QEvent* event) override;
    void timelineChanged(
        const Timeline::Object* timeline, const Timeline::Object* old, const Timeline::Object* now) override;
    void timelineRemoved(const Timeline::Object* timeline) override;

private:
    // Ends the edit in progress: the undo history goes, the edit is written back when asked, the items leave.
    void finishEdit(bool writeBack);
    void writeBack(const State& state);
    void observeTimeline(const Timeline::Object* timeline);
    void takeBackground(const Timeline::Object* timeline, long long clipStart);
    AbstractItemEditor* createItemEditor(int type);
    void showPages(AbstractItemEditor* editor);

    std::unique_ptr<Ui_OverlayPresetEditor> m_form;
    QPointer<SceneHelper> m_scene;
    QPointer<Korrin::Util::UndoHandlerStack> m_undoHandlers;
    QUndoStack* m_undoStack;
    QStack<State> m_states;
    const Timeline::Clip* m_clip = nullptr;
    const Timeline::Object* m_timeline = nullptr; // the observed one
    std::map<int, AbstractItemEditor*> m_editorsByNumber;
    std::map<AbstractItemEditor*, int> m_numbersByEditor;
    LoadGuard m_guard;
    // Keeps the scene wrapper holding an item for the whole edit; the scene owns it while it is in there.
    QGraphicsLineItem* m_editMarker;
    bool m_markerShown = false;
    QMetaObject::Connection m_sceneRectConnection;
    QMetaObject::Connection m_focusConnection;
    QMetaObject::Connection m_sceneGoneConnection;
    bool m_undoPending = false; // a change asked for a step that is not recorded yet
    Korrin::Util::Scheduler<OverlayPresetEditor> m_undoScheduler;
};
