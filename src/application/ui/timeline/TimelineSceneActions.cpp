// The timeline scene's fourteen actions, the commands of its context menu, and the context menu itself. Each action
// carries the hot-key table's tag and the availability condition that enables it; the scene never enables, disables
// or hides them itself.
#include "ClipItem.h"
#include "TimelineGraphicsView.h"
#include "TimelineScene.h"
#include "TransitionItem.h"

#include "Composition/Marker.h"
#include "Composition/Object.h"

#include <QAction>
#include <QCoreApplication>
#include <QGraphicsSceneContextMenuEvent>
#include <QMenu>

namespace {

// One row per action: the key that files it in the actions map, its untranslated text, two
// optional property values and the slot it triggers. The string "EMPTY" marks an absent tag or
// condition, so both pointers can be passed to qstrcmp without a null check.
struct ActionEntry
{
    TimelineScene::MenuAction key;
    const char* text;
    const char* hotkeyTag; // "EMPTY": none
    const char* condition; // "EMPTY": none
    void (TimelineScene::*slot)();
};

// QT_TRANSLATE_NOOP only marks the literal for the translation tools and leaves it untranslated
// here; retranslateActions() does the lookup at run time. Two slots serve two rows each:
// actionProperties and actionRemove pick their object from the scene's state, not from the action
// that fired.
const ActionEntry actionEntries[] = {
    { TimelineScene::Properties, QT_TRANSLATE_NOOP("TimelineScene", "Properties"), "EMPTY", "inspector",
        &TimelineScene::actionProperties },
    { TimelineScene::TogglePlaying, QT_TRANSLATE_NOOP("TimelineScene", "Play / Pause"), "EMPTY", "composition",
        &TimelineScene::actionTogglePlaying },
    { TimelineScene::PlayAll, QT_TRANSLATE_NOOP("TimelineScene", "Play All"), "EMPTY", "composition",
        &TimelineScene::actionPlayAll },
    { TimelineScene::Split, QT_TRANSLATE_NOOP("TimelineScene", "Split"), "split", "split",
        &TimelineScene::actionSplit },
    { TimelineScene::Rotate, QT_TRANSLATE_NOOP("TimelineScene", "Rotate"), "EMPTY", "videoselected",
        &TimelineScene::actionRotate },
    { TimelineScene::Copy, QT_TRANSLATE_NOOP("TimelineScene", "Copy"), "copy", "selection",
        &TimelineScene::actionCopy },
    { TimelineScene::Cut, QT_TRANSLATE_NOOP("TimelineScene", "Cut"), "cut", "selection", &TimelineScene::actionCut },
    { TimelineScene::Paste, QT_TRANSLATE_NOOP("TimelineScene", "Paste"), "paste", "paste",
        &TimelineScene::actionPaste },
    { TimelineScene::Delete, QT_TRANSLATE_NOOP("TimelineScene", "Delete"), "delete", "selection",
        &TimelineScene::actionRemove },
    { TimelineScene::FileInfo, QT_TRANSLATE_NOOP("TimelineScene", "File information"), "EMPTY", "selection",
        &TimelineScene::actionFileInfo },
    // Both delete entries run the same removal: of the current transition when there is one.
    { TimelineScene::DeleteTransition, QT_TRANSLATE_NOOP("TimelineScene", "Delete transition"), "delete", "EMPTY",
        &TimelineScene::actionRemove },
    { TimelineScene::DeleteAllTransitions, QT_TRANSLATE_NOOP("TimelineScene", "Delete all transitions"), "EMPTY",
        "EMPTY", &TimelineScene::actionRemoveAllTransitions },
    { TimelineScene::TransitionProperties, QT_TRANSLATE_NOOP("TimelineScene", "Transition properties"), "EMPTY",
        "EMPTY", &TimelineScene::actionProperties },
    { TimelineScene::EditTitle, QT_TRANSLATE_NOOP("TimelineScene", "Edit title"), "EMPTY", "selection",
        &TimelineScene::actionEditTitle },
};

} // namespace

// Builds the actions from the table without any text, so retranslateActions() has to run
// afterwards before they can be shown with labels. The scene is the parent of each action and
// deletes it. A second call would replace the map entries while the earlier actions stayed alive
// as children of the scene.
void TimelineScene::createActions()
{
    for (const ActionEntry& entry : actionEntries) {
        auto* action = new QAction(this);
        connect(action, &QAction::triggered, this, entry.slot);
        // Compares the characters, not the pointers. An "EMPTY" tag leaves the property unset, so
        // a reader of it gets an invalid QVariant rather than the word itself.
        if (qstrcmp(entry.hotkeyTag, "EMPTY") != 0)
            action->setProperty("hotkeyTag", QString::fromLatin1(entry.hotkeyTag));
        if (qstrcmp(entry.condition, "EMPTY") != 0)
            action->setProperty("condition", QString::fromLatin1(entry.condition));
        actions.insert(entry.key, action);
    }
}

// Can be repeated after each language change, because it starts from the table's source text and
// not from the label now shown. The context string must match the one in QT_TRANSLATE_NOOP, or the
// lookup falls back to the source text.
void TimelineScene::retranslateActions()
{
    for (const ActionEntry& entry : actionEntries) {
        // A key with no action yet is skipped, so a call before createActions() does nothing.
        if (QAction* action = actions.value(entry.key))
            action->setText(QCoreApplication::translate("TimelineScene", entry.text));
    }
}

// Serves both Properties and Transition properties. A current transition wins over selected clips
// and opens the inspector for the clip its item belongs to; without one, the selected set is sent,
// and an empty set sends nothing.
void TimelineScene::actionProperties()
{
    if (currentTransition) {
        emit requestShowTransitionInspector(currentTransition->clipItem()->clip());
        return;
    }
    const Timeline::ClipSet selected = selection().selected;
    if (!selected.empty())
        emit requestShowInspector(selected);
}

void TimelineScene::actionTogglePlaying()
{
    emit playbackToggleRequested();
}

void TimelineScene::actionPlayAll()
{
    // The selection is dropped before the request goes out, so receivers of the signal already see
    // a scene with nothing selected.
    clearSelection();
    emit playbackPlayAllRequested(true);
}

void TimelineScene::actionSplit()
{
    emit splitRequested();
}

void TimelineScene::actionRotate()
{
    emit rotateRequested();
}

void TimelineScene::actionCopy()
{
    copy();
}

void TimelineScene::actionCut()
{
    cut();
}

void TimelineScene::actionPaste()
{
    paste();
}

void TimelineScene::actionRemove()
{
    remove();
}

// Works on the clip under the context menu, not on the selection. contextMenuEvent() clears
// contextClip when the menu closes, so a trigger after that does nothing.
void TimelineScene::actionFileInfo()
{
    if (contextClip && contextClip->file)
        emit fileInfoRequested(contextClip->file);
}

void TimelineScene::actionEditTitle()
{
    if (contextClip && contextClip->overlay)
        emit requestEditOverlay(contextClip);
}

// Selects what was clicked, remembers its clip, then runs the menu. The order matters:
// fillContextMenu() chooses its entries from currentTransition and contextClip, so both must be
// settled before it is called.
void TimelineScene::contextMenuEvent(QGraphicsSceneContextMenuEvent* event)
{
    if (editInProgress() || !visibleClipsArea().contains(event->scenePos()))
        return;
    QGraphicsScene::contextMenuEvent(event);

    // A clip, a transition, or the clip of an indicator on it.
    QGraphicsItem* hit = itemAt(event->scenePos(), view->transform());
    // Stays null over empty space or any other item; a dynamic_cast of a null hit gives null too,
    // so no separate check is needed.
    QGraphicsItem* target = nullptr;
    if (dynamic_cast<ClipItem*>(hit) || dynamic_cast<TransitionItem*>(hit))
        target = hit;
    else if (hit && dynamic_cast<ClipItem*>(hit->parentItem()))
        target = hit->parentItem();

    // An item that is already selected keeps the whole selection, so a right click on one of five
    // selected clips still offers Copy or Delete for all five. An unselected item replaces the
    // selection and, when there is a composition and a marker, moves the playhead to the click.
    if (target && !target->isSelected()) {
        if (!selectedItems().isEmpty())
            clearSelection();
        const Timeline::Object* shown = timeline();
        if (shown && shown->composition && observedMarker())
            markerUserChange(static_cast<qint64>(event->scenePos().x()));
        target->setSelected(true);
    }
    const auto* clipTarget = dynamic_cast<const ClipItem*>(target);
    // A transition target leaves this null, since the cast to ClipItem fails.
    contextClip = clipTarget ? clipTarget->clip() : nullptr;

    QMenu menu;
    // exec() blocks until the menu closes, and the chosen action's slot runs within it. That is
    // why contextClip is cleared after this call and not before.
    if (fillContextMenu(&menu))
        menu.exec(event->screenPos());
    contextClip = nullptr;
}

// Offers one of three menus: for a current transition, for the clicked clip, or for empty space.
// The transition is tested first, so it decides even when contextClip is set. The menu does not
// own the actions, so they outlive it and are reused next time.
bool TimelineScene::fillContextMenu(QMenu* menu)
{
    if (currentTransition) {
        menu->addAction(actions.value(TransitionProperties));
        menu->addSeparator();
        menu->addAction(actions.value(TogglePlaying));
        menu->addSeparator();
        menu->addAction(actions.value(DeleteTransition));
        menu->addAction(actions.value(DeleteAllTransitions));
    } else if (contextClip) {
        // A title clip gets Edit title in place of Properties; the two are never offered together.
        menu->addAction(actions.value(contextClip->type == Timeline::TitleTrack ? EditTitle : Properties));
        menu->addSeparator();
        menu->addAction(actions.value(TogglePlaying));
        menu->addSeparator();
        menu->addAction(actions.value(Split));
        menu->addAction(actions.value(Rotate));
        menu->addSeparator();
        for (MenuAction key : { Copy, Cut, Paste, Delete })
            menu->addAction(actions.value(key));
        if (contextClip->file) {
            menu->addSeparator();
            menu->addAction(actions.value(FileInfo));
        }
    } else {
        menu->addAction(actions.value(TogglePlaying));
        menu->addAction(actions.value(PlayAll));
        menu->addSeparator();
        menu->addAction(actions.value(Paste));
    }
    // QMenu counts itself empty when it has no visible action, so this is false if the entries
    // added above are all hidden, and no bare menu pops up.
    return !menu->isEmpty();
}
