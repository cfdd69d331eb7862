// The timeline scene's fourteen actions and its context menu on a shown panel over the real controllers: the actions
// as the main window receives them, the menu that a right click opens for a clip, a title, a transition or empty space,
// what the click does to the selection and the playhead, and what the actions ask for.
#include "ClipMoveController.h"
#include "GestureStage.h"
#include "TransitionItem.h"

#include "Media/File.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>
#include <QSignalSpy>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace TimelineViewTest;
using Entries = std::vector<std::string>;

struct ActionFilm
{
    Clip* a = nullptr; // video 0-4000 with a file and a transition into b
    Clip* own = nullptr; // its own audio
    Clip* title = nullptr; // linked to a at 1000
    Clip* b = nullptr; // video 4000-8000, no file
};

ActionFilm shootActionFilm(GestureStage& stage, const Media::File* file)
{
    ActionFilm f;
    stage.edit([&](Object& e) {
        f.a = stage.world.clipIn(e, { VideoTrack, 0, 4000, 1000 }, false, 10000);
        f.a->file = file;
        f.a->transition = new Transition::Object();
        f.own = stage.world.clipIn(e, { VideoAudioTrack, 0, 4000 }, false, 10000);
        f.title = stage.world.clipIn(e, { TitleTrack, 1000, 2000 });
        f.title->overlay = new Overlay::Preset();
        f.b = stage.world.clipIn(e, { VideoTrack, 3000, 4000 });
        e.addLink(f.a, f.own, 0);
        e.addLink(f.a, f.title, 1000);
    });
    stage.markers.attach(stage.world.timeline->composition);
    ControllerWorld::settle();
    return f;
}

// Right-clicks at a scene point as the platform delivers it to the view; the entries of the menu that opened ("|"
// for a separator), none when no menu opened. `whileOpen` runs with the open menu before it closes.
Entries rightClick(GestureStage& stage, const QPointF& at, const std::function<void(QMenu&)>& whileOpen = {})
{
    Entries entries;
    QTimer closer;
    closer.setSingleShot(true);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        for (QAction* action : menu->actions())
            entries.push_back(action->isSeparator() ? "|" : action->text().toStdString());
        if (whileOpen)
            whileOpen(*menu);
        menu->close();
    });
    closer.start(0);
    QWidget* viewport = stage.view()->viewport();
    const QPoint point = stage.view()->mapFromScene(at);
    QContextMenuEvent event(QContextMenuEvent::Mouse, point, viewport->mapToGlobal(point));
    QApplication::sendEvent(viewport, &event);
    ControllerWorld::settle();
    return entries;
}

std::set<const Clip*> modelSelection(GestureStage& stage)
{
    return stage.world.editor.selected();
}

TimelineScene::TransitionItem* transitionOf(GestureStage& stage, const Clip* clip)
{
    for (QGraphicsItem* item : stage.scene()->items()) {
        auto* transition = dynamic_cast<TimelineScene::TransitionItem*>(item);
        if (transition && transition->isVisible() && transition->clipItem() == stage.item(clip))
            return transition;
    }
    return nullptr;
}

TEST(TimelineActions, FourteenActionsInKeyOrderWithTheirTagsAndConditions)
{
    GestureStage stage;
    const QList<QAction*> actions = stage.panel.menuActions();
    struct Row
    {
        const char* text;
        const char* hotkeyTag; // null: none
        const char* condition; // null: none
    };
    const Row rows[] = {
        { "Properties", nullptr, "inspector" },
        { "Play / Pause", nullptr, "composition" },
        { "Play All", nullptr, "composition" },
        { "Split", "split", "split" },
        { "Rotate", nullptr, "videoselected" },
        { "Copy", "copy", "selection" },
        { "Cut", "cut", "selection" },
        { "Paste", "paste", "paste" },
        { "Delete", "delete", "selection" },
        { "File information", nullptr, "selection" },
        { "Delete transition", "delete", nullptr },
        { "Delete all transitions", nullptr, nullptr },
        { "Transition properties", nullptr, nullptr },
        { "Edit title", nullptr, "selection" },
    };
    ASSERT_EQ(actions.size(), 14);
    for (int key = 0; key < 14; ++key) {
        SCOPED_TRACE(key);
        QAction* action = actions[key];
        EXPECT_EQ(action, stage.scene()->actionMap().value(TimelineScene::MenuAction(key)));
        EXPECT_EQ(action->text().toStdString(), rows[key].text);
        EXPECT_EQ(action->property("hotkeyTag").isValid(), rows[key].hotkeyTag != nullptr);
        if (rows[key].hotkeyTag) {
            EXPECT_EQ(action->property("hotkeyTag").toString().toStdString(), rows[key].hotkeyTag);
        }
        EXPECT_EQ(action->property("condition").isValid(), rows[key].condition != nullptr);
        if (rows[key].condition) {
            EXPECT_EQ(action->property("condition").toString().toStdString(), rows[key].condition);
        }
        EXPECT_TRUE(action->shortcut().isEmpty());
        EXPECT_TRUE(action->icon().isNull());
        EXPECT_FALSE(action->isCheckable());
        EXPECT_EQ(action->parent(), stage.scene());
    }
}

TEST(TimelineActions, TheContextMenuFitsWhatWasRightClicked)
{
    GestureStage stage;
    // The media side takes the file over once the timeline lets it go.
    const Media::File* file = new Media::File();
    ActionFilm f = shootActionFilm(stage, file);
    const QPointF emptySpace(6000, stage.on(f.b).y() + 150);
    // Five pixels into the view: the column of the track headers.
    const QPointF header(stage.scene()->viewArea().left() + 5 * 20, stage.on(f.a).y());

    struct Case
    {
        const char* name;
        std::function<QPointF()> where;
        Entries menu;
    };
    const Case cases[] = {
        { "a video clip with a file", [&] { return stage.on(f.a, 500); },
            { "Properties", "|", "Play / Pause", "|", "Split", "Rotate", "|", "Copy", "Cut", "Paste", "Delete", "|",
                "File information" } },
        { "a video clip without a file", [&] { return stage.on(f.b, 2000); },
            { "Properties", "|", "Play / Pause", "|", "Split", "Rotate", "|", "Copy", "Cut", "Paste", "Delete" } },
        { "a title", [&] { return stage.on(f.title); },
            { "Edit title", "|", "Play / Pause", "|", "Split", "Rotate", "|", "Copy", "Cut", "Paste", "Delete" } },
        { "a transition", [&] { return transitionOf(stage, f.a)->sceneBoundingRect().center(); },
            { "Transition properties", "|", "Play / Pause", "|", "Delete transition", "Delete all transitions" } },
        { "empty space", [&] { return emptySpace; }, { "Play / Pause", "Play All", "|", "Paste" } },
    };
    ASSERT_NE(transitionOf(stage, f.a), nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        stage.scene()->clearSelection();
        ControllerWorld::settle();
        EXPECT_EQ(rightClick(stage, c.where()), c.menu);
        EXPECT_EQ(stage.scene()->contextMenuClip(), nullptr) << "only while the menu is open";
    }

    // On a transition that is not selected: it ends selected alone and is the current transition.
    stage.click(stage.at(stage.on(f.b)));
    rightClick(stage, transitionOf(stage, f.a)->sceneBoundingRect().center());
    EXPECT_EQ(stage.scene()->currentTransitionItem(), transitionOf(stage, f.a));
    EXPECT_EQ(stage.scene()->selectedItems(), QList<QGraphicsItem*> { transitionOf(stage, f.a) });

    // On empty space the selection stays; on the track headers no menu opens at all.
    stage.click(stage.at(stage.on(f.b)));
    const auto selected = modelSelection(stage);
    EXPECT_EQ(rightClick(stage, emptySpace).size(), 4u);
    EXPECT_EQ(modelSelection(stage), selected);
    EXPECT_TRUE(rightClick(stage, header).empty());

    // During a drag nothing opens.
    const QPoint from = stage.at(stage.on(f.b));
    stage.press(from);
    for (int dx = 10; dx <= 60; dx += 10)
        stage.move(from + QPoint(dx, 0));
    ASSERT_TRUE(stage.scene()->editInProgress());
    EXPECT_TRUE(rightClick(stage, stage.on(f.a, 500)).empty());
    stage.release(from + QPoint(60, 0));
}

TEST(TimelineActions, ARightClickSelectsAnUnselectedClipAndSeeksThere)
{
    GestureStage stage;
    // The media side takes the file over once the timeline lets it go.
    const Media::File* file = new Media::File();
    ActionFilm f = shootActionFilm(stage, file);
    stage.click(stage.at(stage.on(f.b)));
    ASSERT_EQ(modelSelection(stage), (std::set<const Clip*> { f.b }));

    // 20 ms per pixel: the click lands on a whole pixel.
    const Entries menu = rightClick(stage, stage.on(f.a, 1240));
    ASSERT_FALSE(menu.empty());
    EXPECT_EQ(menu.front(), "Properties");
    EXPECT_EQ(modelSelection(stage), (std::set<const Clip*> { f.a, f.own })) << "the clip and its own audio";
    EXPECT_EQ(stage.playhead(), 1240);

    // On one of several selected clips nothing changes.
    stage.click(stage.at(stage.on(f.b)), Qt::ControlModifier);
    const auto several = modelSelection(stage);
    ASSERT_EQ(several.size(), 3u);
    rightClick(stage, stage.on(f.b, 3000));
    EXPECT_EQ(modelSelection(stage), several);
    EXPECT_EQ(stage.playhead(), 1240);
}

TEST(TimelineActions, TheActionsAskForWhatTheyName)
{
    GestureStage stage;
    // The media side takes the file over once the timeline lets it go.
    const Media::File* file = new Media::File();
    ActionFilm f = shootActionFilm(stage, file);
    TimelineScene* scene = stage.scene();
    const auto action = [&](TimelineScene::MenuAction key) { return scene->actionMap().value(key); };

    QSignalSpy toggle(scene, &TimelineScene::playbackToggleRequested);
    QSignalSpy playAll(scene, &TimelineScene::playbackPlayAllRequested);
    QSignalSpy split(scene, &TimelineScene::splitRequested);
    QSignalSpy rotate(scene, &TimelineScene::rotateRequested);
    std::vector<const Media::File*> fileInfo;
    std::vector<Timeline::ClipSet> inspector;
    std::vector<const Clip*> transitionInspector;
    std::vector<const Clip*> editOverlay;
    QObject::connect(scene, &TimelineScene::fileInfoRequested, [&](const Media::File* f) { fileInfo.push_back(f); });
    QObject::connect(
        scene, &TimelineScene::requestShowInspector, [&](Timeline::ClipSet clips) { inspector.push_back(clips); });
    QObject::connect(scene, &TimelineScene::requestShowTransitionInspector,
        [&](const Clip* clip) { transitionInspector.push_back(clip); });
    QObject::connect(scene, &TimelineScene::requestEditOverlay, [&](const Clip* clip) { editOverlay.push_back(clip); });

    action(TimelineScene::Properties)->trigger();
    EXPECT_TRUE(inspector.empty()) << "no transition, no selection: nothing";

    stage.click(stage.at(stage.on(f.b)));
    action(TimelineScene::Properties)->trigger();
    EXPECT_EQ(inspector, (std::vector<Timeline::ClipSet> { { f.b } }));

    action(TimelineScene::TogglePlaying)->trigger();
    action(TimelineScene::Split)->trigger();
    action(TimelineScene::Rotate)->trigger();
    EXPECT_EQ(toggle.count(), 1);
    EXPECT_EQ(split.count(), 1);
    EXPECT_EQ(rotate.count(), 1);

    // Play All clears the selection before it asks.
    bool selectionEmptyAtRequest = false;
    QObject::connect(scene, &TimelineScene::playbackPlayAllRequested,
        [&] { selectionEmptyAtRequest = scene->selectedItems().isEmpty(); });
    action(TimelineScene::PlayAll)->trigger();
    ASSERT_EQ(playAll.count(), 1);
    EXPECT_TRUE(playAll.at(0).at(0).toBool());
    EXPECT_TRUE(selectionEmptyAtRequest);

    // File information and Edit title act only from the context menu of a clip that has a file or a title.
    action(TimelineScene::FileInfo)->trigger();
    action(TimelineScene::EditTitle)->trigger();
    EXPECT_TRUE(fileInfo.empty());
    EXPECT_TRUE(editOverlay.empty());
    rightClick(stage, stage.on(f.a, 500), [&](QMenu&) { action(TimelineScene::FileInfo)->trigger(); });
    EXPECT_EQ(fileInfo, (std::vector<const Media::File*> { file }));
    rightClick(stage, stage.on(f.b, 2000), [&](QMenu&) {
        action(TimelineScene::FileInfo)->trigger();
        action(TimelineScene::EditTitle)->trigger();
    });
    EXPECT_EQ(fileInfo.size(), 1u) << "a clip without a file";
    EXPECT_TRUE(editOverlay.empty()) << "a clip without a title";
    rightClick(stage, stage.on(f.title), [&](QMenu&) { action(TimelineScene::EditTitle)->trigger(); });
    EXPECT_EQ(editOverlay, (std::vector<const Clip*> { f.title }));

    // Properties of the transition under the menu.
    rightClick(stage, transitionOf(stage, f.a)->sceneBoundingRect().center(),
        [&](QMenu&) { action(TimelineScene::TransitionProperties)->trigger(); });
    EXPECT_EQ(transitionInspector, (std::vector<const Clip*> { f.a }));

    // Both delete entries remove the current transition: one undo step.
    const int steps = stage.undoSteps();
    rightClick(stage, transitionOf(stage, f.a)->sceneBoundingRect().center(),
        [&](QMenu&) { action(TimelineScene::DeleteTransition)->trigger(); });
    ControllerWorld::settle();
    EXPECT_EQ(f.a->transition, nullptr);
    EXPECT_EQ(stage.timeline().clips.at(f.a).transitionDuration, 0);
    EXPECT_EQ(stage.undoSteps(), steps + 1);
    for (const auto& line : Audit::check(stage.timeline()))
        ADD_FAILURE() << line;
}

} // namespace
