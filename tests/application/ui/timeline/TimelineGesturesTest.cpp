// Mouse gestures on a shown timeline panel over the real controllers: drags with their links, trims, selection, the
// clipboard, removal and seeking. After every edit the model holds the expected placements, passes its audit, has one
// new undo step, and one Undo brings back what was there before.
#include "ClipMoveController.h"
#include "GestureStage.h"
#include "LineLinksSynchronizer.h"
#include "MarkerItem.h"
#include "StickyMagneticLine.h"
#include "TransitionItem.h"
#include "VideoClipItem.h"

#include "Transition/Object.h"

#include <QGraphicsSceneMouseEvent>
#include <QTimer>

#include <gtest/gtest.h>

#include <iostream>
#include <map>
#include <set>
#include <string>

namespace {

using namespace TimelineViewTest;

struct GestureFilm
{
    Clip* a = nullptr; // video 0-4000, source 10000
    Clip* own = nullptr; // its own audio
    Clip* title = nullptr; // linked to a at 1000
    Clip* b = nullptr; // video 4000-8000
};

GestureFilm shootGestureFilm(GestureStage& stage)
{
    GestureFilm f;
    stage.edit([&](Object& e) {
        f.a = stage.world.clipIn(e, { VideoTrack, 0, 4000 }, false, 10000);
        f.own = stage.world.clipIn(e, { VideoAudioTrack, 0, 4000 }, false, 10000);
        f.title = stage.world.clipIn(e, { TitleTrack, 1000, 2000 });
        f.b = stage.world.clipIn(e, { VideoTrack, 4000, 4000 });
        e.addLink(f.a, f.own, 0);
        e.addLink(f.a, f.title, 1000);
    });
    stage.markers.attach(stage.world.timeline->composition);
    ControllerWorld::settle();
    return f;
}

// The model passes its audit and one undo step was added since `steps`; Undo restores `before`, Redo the result.
void expectOneUndoableStep(GestureStage& stage, int steps, const std::vector<std::array<long long, 8>>& before)
{
    for (const auto& line : Audit::check(stage.timeline()))
        ADD_FAILURE() << line;
    EXPECT_EQ(stage.undoSteps(), steps + 1);
    const auto after = shapeOf(stage.timeline());
    stage.undo();
    EXPECT_EQ(shapeOf(stage.timeline()), before) << "Undo restores the timeline";
    stage.redo();
    EXPECT_EQ(shapeOf(stage.timeline()), after) << "Redo brings the edit back";
}

ClipTiming timingIn(const GestureStage& stage, const Clip* clip)
{
    return stage.timeline().clips.at(clip);
}

TEST(TimelineGestures, ScriptedSessionOfEditsWithTheMouse)
{
    GestureStage stage;
    GestureFilm f = shootGestureFilm(stage);
    ASSERT_TRUE(Audit::check(stage.timeline()).empty());
    ASSERT_TRUE(stage.item(f.a) && stage.item(f.own) && stage.item(f.title) && stage.item(f.b));
    ASSERT_EQ(stage.scene()->linksSynchronizer()->linkMap().size(), 2);

    // Drag a past b: its own audio and its title follow.
    {
        SCOPED_TRACE("drag");
        const auto before = shapeOf(stage.timeline());
        const int steps = stage.undoSteps();
        int started = 0;
        int finished = 0;
        QObject listener;
        QObject::connect(stage.scene(), &TimelineScene::editStarted, &listener, [&] { ++started; });
        QObject::connect(stage.scene(), &TimelineScene::editFinished, &listener, [&] { ++finished; });
        const QPoint from = stage.at(stage.on(f.a));
        stage.press(from);
        stage.move(from + QPoint(4, 0));
        stage.move(from + QPoint(10, 0));
        EXPECT_EQ(stage.item(f.a)->x(), 0) << "within the drag distance nothing moves";
        EXPECT_FALSE(stage.scene()->moveController()->dragInProgress());
        for (int dx = 20; dx <= 230; dx += 30)
            stage.move(from + QPoint(dx, 0));
        ASSERT_TRUE(stage.scene()->moveController()->dragInProgress());
        EXPECT_EQ(stage.item(f.a)->zValue(), 60) << "raised by 50 over a selected item";
        EXPECT_EQ(stage.item(f.a)->opacity(), 0.5);
        EXPECT_EQ(stage.scene()->editedClipItem(), nullptr) << "no edited item during a drag";
        EXPECT_EQ(started, 1);
        stage.release(from + QPoint(230, 0));
        EXPECT_FALSE(stage.scene()->moveController()->dragInProgress());
        EXPECT_EQ(finished, 1);
        EXPECT_EQ(stage.item(f.a)->opacity(), 1.0);
        EXPECT_EQ(timingIn(stage, f.b).timestamp, 0);
        EXPECT_EQ(timingIn(stage, f.a).timestamp, 4000);
        EXPECT_EQ(timingIn(stage, f.own).timestamp, 4000);
        EXPECT_EQ(timingIn(stage, f.title).timestamp, 5000);
        EXPECT_EQ(stage.timeline().links.at(f.title).master, f.a);
        EXPECT_EQ(stage.timeline().links.at(f.title).offset, 1000);
        EXPECT_EQ(stage.timeline().links.at(f.own).offset, 0);
        EXPECT_EQ(stage.playhead(), 4000) << "the playhead goes to the leftmost dragged clip";
        // No placeholder is left on any lane.
        for (int track = 1; track <= 5; ++track) {
            StickyLine* lane = stage.scene()->trackInfo(TrackType(track)).tape;
            for (auto member = lane->begin(); member != lane->end(); ++member)
                EXPECT_NE(dynamic_cast<TimelineScene::ClipItem*>(*member), nullptr) << "lane " << track;
        }
        expectOneUndoableStep(stage, steps, before);
        EXPECT_EQ(stage.item(f.a)->x(), 4000) << "the scene follows the undo and redo";
    }

    // Trim a's end to 800 ms, below its title's offset: the title fades, then goes on the release.
    {
        SCOPED_TRACE("trim");
        stage.click(stage.at(stage.on(f.a)));
        ASSERT_EQ(stage.scene()->editedClipItem(), stage.item(f.a));
        TimelineScene::ResizeDecoration* trims = stage.scene()->resizeDecoration();
        ASSERT_EQ(trims->clipItem(), stage.item(f.a));
        ASSERT_TRUE(trims->rightHandle()->isVisible());
        const auto before = shapeOf(stage.timeline());
        const int steps = stage.undoSteps();
        const QPoint from = stage.handleAt(trims->rightHandle());
        const QPoint to = from - QPoint(160, 0); // 3200 ms to the left
        stage.press(from);
        ASSERT_TRUE(trims->resizeInProgress());
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::SizeHorCursor);
        for (int i = 1; i <= 8; ++i)
            stage.move(from + (to - from) * i / 8);
        EXPECT_EQ(stage.item(f.title)->opacity(), 0.5) << "the title's link point is off the trimmed clip";
        EXPECT_TRUE(trims->spacerMode());
        EXPECT_TRUE(stage.item(f.a)->data(1).toBool());
        stage.release(to);
        EXPECT_FALSE(trims->resizeInProgress());
        EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the cursor is restored";
        EXPECT_FALSE(stage.item(f.a)->data(1).toBool());
        EXPECT_EQ(timingIn(stage, f.a).duration, 800);
        EXPECT_EQ(timingIn(stage, f.own).duration, 800) << "the own audio follows the trim";
        EXPECT_EQ(stage.timeline().clips.count(f.title), 0u) << "the title went with the release";
        EXPECT_EQ(stage.playhead(), 4800) << "the playhead stands at the trimmed edge";
        expectOneUndoableStep(stage, steps, before);
    }

    // Rubber band over every clip: all of them are selected, in the scene and the model.
    {
        SCOPED_TRACE("rubber band");
        const QPointF empty(6000, stage.on(f.a).y());
        ASSERT_EQ(stage.scene()->itemAt(empty, stage.view()->transform()), nullptr);
        stage.press(stage.at(empty));
        EXPECT_TRUE(stage.scene()->selectionAreaItem()->isVisible());
        stage.move(stage.at(empty) - QPoint(50, 0));
        stage.move(stage.at(QPointF(100, stage.on(f.own).y())));
        stage.release(stage.at(QPointF(100, stage.on(f.own).y())));
        EXPECT_FALSE(stage.scene()->selectionAreaItem()->isVisible());
        EXPECT_EQ(stage.world.editor.selected(), (std::set<const Clip*> { f.a, f.own, f.b }));
        EXPECT_TRUE(stage.item(f.b)->isSelected() && stage.item(f.a)->isSelected() && stage.item(f.own)->isSelected());
    }

    // Copy, and paste at the playhead.
    {
        SCOPED_TRACE("copy and paste");
        const auto before = shapeOf(stage.timeline());
        const int steps = stage.undoSteps();
        stage.panel.copy();
        ControllerWorld::settle();
        EXPECT_EQ(stage.undoSteps(), steps) << "a copy is no edit";
        stage.panel.paste();
        ControllerWorld::settle();
        EXPECT_EQ(stage.timeline().clips.size(), 6u) << "the three clips came again";
        expectOneUndoableStep(stage, steps, before);
    }

    // Cut b.
    {
        SCOPED_TRACE("cut");
        stage.click(stage.at(stage.on(f.b)));
        ASSERT_EQ(stage.world.editor.selected(), (std::set<const Clip*> { f.b }));
        const auto before = shapeOf(stage.timeline());
        const int steps = stage.undoSteps();
        const std::size_t count = stage.timeline().clips.size();
        stage.panel.cut();
        ControllerWorld::settle();
        EXPECT_EQ(stage.timeline().clips.size(), count - 1);
        EXPECT_EQ(stage.timeline().clips.count(f.b), 0u);
        expectOneUndoableStep(stage, steps, before);
    }

    // Delete a: its own audio goes with it.
    {
        SCOPED_TRACE("delete");
        stage.click(stage.at(stage.on(f.a)));
        ControllerWorld::settle();
        ASSERT_EQ(stage.world.editor.selected(), (std::set<const Clip*> { f.a, f.own }));
        const auto before = shapeOf(stage.timeline());
        const int steps = stage.undoSteps();
        const std::size_t count = stage.timeline().clips.size();
        stage.panel.remove();
        ControllerWorld::settle();
        EXPECT_EQ(stage.timeline().clips.size(), count - 2);
        EXPECT_EQ(stage.timeline().clips.count(f.a) + stage.timeline().clips.count(f.own), 0u);
        EXPECT_TRUE(stage.world.editor.selected().empty()) << "no removed clip stays selected";
        expectOneUndoableStep(stage, steps, before);
    }
}

TEST(TimelineGestures, RemovingASelectedTransitionRemovesOnlyTheTransition)
{
    GestureStage stage;
    Clip* const a = stage.clipsWithTransition().first;
    stage.markers.attach(stage.world.timeline->composition);
    ControllerWorld::settle();
    auto* video = dynamic_cast<TimelineScene::VideoClipItem*>(stage.item(a));
    ASSERT_TRUE(video && video->transitionItem() && video->transitionItem()->isVisible());

    const QRectF zone = video->transitionItem()->sceneBoundingRect();
    stage.click(stage.at(zone.center()));
    ASSERT_EQ(stage.scene()->currentTransitionItem(), video->transitionItem());
    EXPECT_TRUE(stage.world.editor.selected().empty()) << "a transition alone empties the clip selection";
    const auto before = shapeOf(stage.timeline());
    const int steps = stage.undoSteps();
    stage.panel.remove();
    ControllerWorld::settle();
    EXPECT_EQ(a->transition, nullptr);
    EXPECT_EQ(stage.timeline().clips.size(), 2u);
    for (const auto& line : Audit::check(stage.timeline()))
        ADD_FAILURE() << line;
    EXPECT_EQ(stage.undoSteps(), steps + 1) << "the clip change and the timeline change are one step";
    stage.undo();
    EXPECT_EQ(shapeOf(stage.timeline()), before);
    EXPECT_NE(a->transition, nullptr);
}

// Titles stacked on four rows; a group of them dragged sideways (Ctrl-click, then drag the last one clicked) leaves
// every title on its row: nothing they meet there forces a change.
TEST(TimelineGestures, TitlesDraggedSidewaysTogetherKeepTheirRows)
{
    const std::vector<std::pair<int, int>> pairs = { { 0, 1 }, { 0, 2 }, { 0, 3 }, { 1, 2 }, { 1, 3 }, { 2, 3 } };
    for (const auto& [first, second] : pairs) {
        for (bool grabFirst : { false, true }) {
            SCOPED_TRACE("rows " + std::to_string(first) + " and " + std::to_string(second) + ", dragged by row "
                + std::to_string(grabFirst ? first : second));
            GestureStage stage;
            std::vector<Clip*> titles;
            stage.edit([&](Object& e) {
                stage.world.clipIn(e, { VideoTrack, 0, 20000 });
                for (int row = 0; row < 4; ++row)
                    titles.push_back(stage.world.clipIn(e, { TitleTrack, 1000 + 600LL * row, 6000, 0, row }));
            });
            for (int row = 0; row < 4; ++row)
                ASSERT_EQ(timingIn(stage, titles[row]).trackLevel, row);
            const auto before = shapeOf(stage.timeline());
            const int steps = stage.undoSteps();

            const Clip* grabbed = grabFirst ? titles[first] : titles[second];
            const Clip* other = grabFirst ? titles[second] : titles[first];
            stage.click(stage.at(stage.on(other, 300)), Qt::ControlModifier);
            stage.click(stage.at(stage.on(grabbed, 300)), Qt::ControlModifier);
            ASSERT_EQ(stage.world.editor.selected(), (std::set<const Clip*> { grabbed, other }));
            const QPoint from = stage.at(stage.on(grabbed, 300));
            stage.drag(from, from + QPoint(100, 0)); // 2 s at 20 ms a pixel

            for (int row = 0; row < 4; ++row) {
                const bool moved = row == first || row == second;
                EXPECT_EQ(timingIn(stage, titles[row]).timestamp, 1000 + 600LL * row + (moved ? 2000 : 0))
                    << "title of row " << row;
                EXPECT_EQ(timingIn(stage, titles[row]).trackLevel, row) << "title of row " << row;
                EXPECT_EQ(timingIn(stage, titles[row]).track, TitleTrack) << "title of row " << row;
                if (row > 0) // the titles' lane stacks its rows upwards
                    EXPECT_LT(stage.item(titles[row])->y(), stage.item(titles[row - 1])->y()) << "row " << row;
            }
            expectOneUndoableStep(stage, steps, before);
        }
    }
}

TEST(TimelineGestures, ClickToSeekMovesOnlyTheMarker)
{
    GestureStage stage;
    GestureFilm f = shootGestureFilm(stage);
    const auto before = shapeOf(stage.timeline());
    const int steps = stage.undoSteps();
    stage.click(stage.at(stage.on(f.b, 1500)));
    EXPECT_NEAR(stage.playhead(), 5500, 20);
    EXPECT_TRUE(stage.markers.marker.user);
    EXPECT_EQ(stage.scene()->markerItem()->x(), stage.playhead());
    // With a modifier the click selects without seeking.
    const long long at = stage.playhead();
    stage.click(stage.at(stage.on(f.a, 500)), Qt::ControlModifier);
    EXPECT_EQ(stage.playhead(), at);
    EXPECT_EQ(shapeOf(stage.timeline()), before);
    EXPECT_EQ(stage.undoSteps(), steps);
    // A clip under the playhead is marked.
    EXPECT_TRUE(stage.item(f.b)->highlight() & TimelineScene::ClipItem::PlaybackHighlight);
    EXPECT_FALSE(stage.item(f.a)->highlight() & TimelineScene::ClipItem::PlaybackHighlight);
}

// The clips under the playhead are marked as a look at every clip would mark them, through moves of the playhead, a
// drag across it, a slave hidden beyond its master and an undo; each move of the playhead looks only at the clips
// around it, at those marked before and at those hidden or faded, where it looked at every clip of the timeline.
TEST(TimelineGestures, TheClipsUnderThePlayheadAreMarkedByALookAroundIt)
{
    GestureStage stage;
    GestureFilm f = shootGestureFilm(stage);
    stage.edit([&](Object& e) {
        for (int n = 0; n < 60; ++n) {
            const long long start = 8000 + 500LL * n;
            Clip* video = stage.world.clipIn(e, { VideoTrack, start, 500 });
            e.addLink(video, stage.world.clipIn(e, { VideoAudioTrack, start, 500 }), 0);
        }
        // The title lies beyond its master's end: it hides.
        e.links.erase(f.title);
        e.addLink(f.b, f.title, 5000);
    });
    ASSERT_FALSE(stage.item(f.title)->isVisible());
    // Each clip is marked when the playhead lies within it, as its item stood at `shown` (as it stands, if null).
    using Standing = std::map<const TimelineScene::ClipItem*, ClipTiming>;
    const auto expectMarks = [&](const std::string& when, const Standing* shown = nullptr) {
        SCOPED_TRACE(when);
        for (TimelineScene::ClipItem* item : stage.scene()->clipItemMap()) {
            const ClipTiming t = shown ? shown->at(item) : item->timing();
            const bool under
                = t.duration > 0 && stage.playhead() >= t.timestamp && stage.playhead() <= t.timestamp + t.duration;
            EXPECT_EQ(bool(item->highlight() & TimelineScene::ClipItem::PlaybackHighlight), under)
                << "track " << t.track << " at " << t.timestamp;
        }
    };
    const int clips = stage.scene()->clipItemMap().size();
    for (const long long at : { 500LL, 0LL, 3999LL, 4000LL, 4001LL, 5000LL, 8000LL, 8250LL, 9000LL, 20000LL, 37999LL,
             38000LL, 100000LL, 5000LL }) {
        const int looked = stage.scene()->playbackHighlightChecks();
        stage.scene()->markerUserChange(at);
        ControllerWorld::settle();
        ASSERT_EQ(stage.playhead(), at);
        expectMarks("the playhead at " + std::to_string(at));
        EXPECT_LE(stage.scene()->playbackHighlightChecks() - looked, 10) << "of " << clips << " clips at " << at;
    }

    // While a clip is dragged across the playhead, each move of the mouse marks the clips as they stood when it came;
    // after the drop they are marked as they stand once the playhead moves.
    stage.scene()->markerUserChange(2000);
    ControllerWorld::settle();
    const QPoint from = stage.at(stage.on(f.b, 100));
    stage.press(from);
    for (int step = 1; step <= 12; ++step) {
        Standing standing;
        for (TimelineScene::ClipItem* item : stage.scene()->clipItemMap())
            standing[item] = item->timing();
        stage.move(from - QPoint(step * 20, 0));
        expectMarks("drag step " + std::to_string(step), &standing);
    }
    stage.release(from - QPoint(240, 0));
    ControllerWorld::settle();
    stage.scene()->markerUserChange(6000);
    ControllerWorld::settle();
    expectMarks("after the drop");
}

// The playhead moves while the scene takes in a change that moves clips: in a trim's release (as the change reaches the
// model the player follows the composition, then the trim's end moves it to the trimmed edge) and in the echo of an
// edit made elsewhere. The clips under it are marked where they stand once the scene is done, the marks of its earlier
// places gone.
TEST(TimelineGestures, APlayheadMovedWhileClipsMoveMarksTheClipsWhereTheyEnd)
{
    GestureStage stage;
    GestureFilm f = shootGestureFilm(stage);
    const auto expectMarks = [&](const std::string& when) {
        SCOPED_TRACE(when + ", the playhead at " + std::to_string(stage.playhead()));
        for (TimelineScene::ClipItem* item : stage.scene()->clipItemMap()) {
            const ClipTiming t = item->timing();
            const bool under
                = t.duration > 0 && stage.playhead() >= t.timestamp && stage.playhead() <= t.timestamp + t.duration;
            EXPECT_EQ(bool(item->highlight() & TimelineScene::ClipItem::PlaybackHighlight), under)
                << "track " << t.track << " at " << t.timestamp;
        }
    };
    stage.click(stage.at(stage.on(f.a, 500)));
    ASSERT_EQ(stage.scene()->editedClipItem(), stage.item(f.a));
    stage.scene()->markerUserChange(7800);
    ControllerWorld::settle();
    expectMarks("before the trim");
    QObject listener;
    const QMetaObject::Connection follow
        = QObject::connect(stage.scene(), &TimelineScene::editFinished, &listener, [&] { stage.markers.moveTo(4200); });
    const QPoint from = stage.handleAt(stage.scene()->resizeDecoration()->rightHandle());
    stage.press(from);
    for (int i = 1; i <= 5; ++i)
        stage.move(from - QPoint(5 * i, 0));
    // The marks as the release leaves them, before any later event of the window.
    QTest::mouseRelease(stage.panel.windowHandle(), Qt::LeftButton, {}, from - QPoint(25, 0));
    ASSERT_EQ(timingIn(stage, f.b).timestamp, 3500);
    EXPECT_EQ(stage.playhead(), 3500);
    expectMarks("at the end of the release");
    ControllerWorld::settle();
    expectMarks("once settled");
    QObject::disconnect(follow);

    // An edit elsewhere lengthens a: b moves right, and the playhead moves as the video lane lays out, to where only b
    // will stand.
    stage.scene()->clearSelection();
    ControllerWorld::settle();
    QObject::connect(stage.scene()->trackInfo(VideoTrack).tape, &StickyLine::laidOut, &listener, [&] {
        if (stage.playhead() != 7700)
            stage.markers.moveTo(7700);
    });
    stage.edit([&](Object& e) { e.clips.at(f.a).duration = 4500; });
    ASSERT_EQ(timingIn(stage, f.b).timestamp, 4500);
    ASSERT_EQ(stage.playhead(), 7700);
    expectMarks("after the echo of the edit");
    EXPECT_TRUE(stage.item(f.b)->highlight() & TimelineScene::ClipItem::PlaybackHighlight);
}

// A drag stacks every clip anew, those further left above; once it is over, and after each later change of the
// selection or the timeline, the selected clips stand above the others and every other clip at the ground depth.
TEST(TimelineGestures, TheStackingOrderFollowsTheSelectionAfterADrag)
{
    GestureStage stage;
    std::vector<Clip*> videos;
    std::vector<Clip*> audios;
    stage.edit([&](Object& e) {
        for (int i = 0; i < 5; ++i) {
            videos.push_back(stage.world.clipIn(e, { VideoTrack, 1000LL * i, 1000 }, false, 10000));
            audios.push_back(stage.world.clipIn(e, { VideoAudioTrack, 1000LL * i, 1000 }, false, 10000));
            e.addLink(videos.back(), audios.back(), 0);
        }
    });
    const auto expectStacking = [&](const std::set<const Clip*>& raised) {
        for (const auto& entry : stage.timeline().clips) {
            const TimelineScene::ClipItem* item = stage.item(entry.first);
            ASSERT_TRUE(item);
            EXPECT_EQ(item->isSelected(), raised.count(entry.first) != 0);
            EXPECT_EQ(item->zValue(), raised.count(entry.first) ? 10 : 0) << "the clip at " << entry.second.timestamp;
        }
    };
    const QPoint from = stage.at(stage.on(videos[1]));
    stage.press(from);
    for (int i = 1; i <= 8; ++i)
        stage.move(from + QPoint(15 * i, 0));
    ASSERT_TRUE(stage.scene()->moveController()->dragInProgress());
    EXPECT_GT(stage.item(videos[4])->zValue(), 0) << "the drag stacks every clip";
    stage.release(from + QPoint(120, 0));
    ASSERT_FALSE(stage.scene()->editInProgress());
    expectStacking({ videos[1], audios[1] });

    stage.click(stage.at(stage.on(videos[3])));
    expectStacking({ videos[3], audios[3] });
    stage.undo();
    expectStacking({ videos[3], audios[3] });
    stage.edit([&](Object& e) { e.removeClip(videos[2]); });
    expectStacking({ videos[3], audios[3] });
    stage.click(stage.at(stage.on(videos[0])));
    expectStacking({ videos[0], audios[0] });
}

TEST(TimelineGestures, AbortedDragEmitsNothingAndTheModelStays)
{
    GestureStage stage;
    GestureFilm f = shootGestureFilm(stage);
    const auto before = shapeOf(stage.timeline());
    int finished = 0;
    QObject listener;
    QObject::connect(
        stage.scene()->moveController(), &StickyMoveController::dragFinished, &listener, [&] { ++finished; });
    const QPoint from = stage.at(stage.on(f.a));
    stage.press(from);
    for (int dx = 20; dx <= 120; dx += 20)
        stage.move(from + QPoint(dx, 0));
    ASSERT_TRUE(stage.scene()->moveController()->dragInProgress());
    stage.scene()->moveController()->abortDrag();
    EXPECT_FALSE(stage.scene()->moveController()->dragInProgress());
    EXPECT_EQ(finished, 0);
    EXPECT_EQ(stage.item(f.a)->opacity(), 1.0);
    EXPECT_EQ(stage.item(f.a)->zValue(), 10);
    stage.release(from + QPoint(120, 0));
    EXPECT_EQ(finished, 0);
    EXPECT_EQ(shapeOf(stage.timeline()), before);
    // Without a drag an abort does nothing.
    stage.scene()->moveController()->abortDrag();
    EXPECT_EQ(finished, 0);
}

// A change of the timeline that the user did not make (a file's details read late, the edit of another window) can
// arrive while the user drags or trims: the gesture goes on across it, the trimmed clip keeps the length the pointer
// gave it, and the release writes the gesture over the changed timeline as one more undo step. Only a change that
// takes away a clip the gesture holds ends the gesture, leaving the items as the model places them.
TEST(TimelineGestures, TimelineChangeInTheMiddleOfAGesture)
{
    enum Gesture { Drag, TrimEnd, TrimStart };
    struct Case
    {
        const char* name;
        Gesture gesture;
        bool takesGestureClip; // the change removes a clip the gesture holds
    };
    const Case cases[] = {
        { "drag a past b, a clip added elsewhere", Drag, false },
        { "trim b's end, a clip added elsewhere", TrimEnd, false },
        { "trim b's start, a clip added elsewhere", TrimStart, false },
        { "drag a, its title removed", Drag, true },
        { "trim b's end, b removed", TrimEnd, true },
        { "trim b's start, b removed", TrimStart, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GestureStage stage;
        GestureFilm f = shootGestureFilm(stage);
        const Clip* held = c.gesture == Drag ? f.a : f.b;
        stage.click(stage.at(stage.on(held)));
        QPoint from = stage.at(stage.on(held));
        // Trims shorten b by the end (to the left) or by the start (to the right); the drag goes to the right.
        const int direction = c.gesture == TrimEnd ? -1 : 1;
        if (c.gesture == TrimEnd)
            from = stage.handleAt(stage.scene()->resizeDecoration()->rightHandle());
        else if (c.gesture == TrimStart)
            from = stage.handleAt(stage.scene()->resizeDecoration()->leftHandle());
        stage.press(from);
        for (int dx = 20; dx <= 100; dx += 20)
            stage.move(from + QPoint(direction * dx, 0));
        ASSERT_TRUE(stage.scene()->editInProgress());
        const qint64 shownLength = stage.item(f.b)->timing().duration - stage.item(f.b)->spacing();

        Clip* late = nullptr;
        stage.edit([&](Object& e) {
            if (!c.takesGestureClip)
                late = stage.world.clipIn(e, { FreeAudioTrack, 0, 1000 });
            else
                e.removeClip(c.gesture == Drag ? f.title : f.b);
        });
        const auto changed = shapeOf(stage.timeline());
        const int steps = stage.undoSteps();
        EXPECT_EQ(stage.scene()->editInProgress(), !c.takesGestureClip);
        if (!c.takesGestureClip && c.gesture != Drag) {
            EXPECT_EQ(stage.item(f.b)->timing().duration - stage.item(f.b)->spacing(), shownLength)
                << "the trimmed clip keeps the length the pointer gave it";
        }
        if (!c.takesGestureClip) {
            // The gesture snaps to the changed timeline's clips, still without those it holds.
            const auto& anchors = stage.scene()->mouseAnchorMap();
            ASSERT_TRUE(anchors.count(FreeAudioTrack) && anchors.count(VideoTrack));
            EXPECT_EQ(anchors.at(FreeAudioTrack), (std::set<qint64> { 0, 1000 }));
            EXPECT_EQ(anchors.at(VideoTrack).count(c.gesture == Drag ? 0 : 8000), 0u);
        }

        const int end = c.gesture == Drag ? 300 : 140;
        stage.move(from + QPoint(direction * end, 0));
        stage.release(from + QPoint(direction * end, 0));
        EXPECT_FALSE(stage.scene()->editInProgress());
        for (const auto& line : Audit::check(stage.timeline()))
            ADD_FAILURE() << line;
        // Once the gesture is over, every clip of the timeline it left snaps by its start and end.
        std::map<TrackType, std::set<qint64>> anchors;
        for (const auto& [clip, t] : stage.timeline().clips) {
            anchors[t.track].insert(t.timestamp);
            anchors[t.track].insert(t.timestamp + t.duration);
        }
        EXPECT_EQ(stage.scene()->mouseAnchorMap(), anchors);
        for (const auto& [clip, t] : stage.timeline().clips) {
            ASSERT_NE(stage.item(clip), nullptr);
            EXPECT_EQ(stage.item(clip)->x(), t.timestamp);
            EXPECT_EQ(stage.item(clip)->boundingRect().width(), t.duration);
            EXPECT_EQ(stage.item(clip)->spacing(), 0) << "no spacer is left of the trim";
            if (c.takesGestureClip) {
                EXPECT_EQ(stage.item(clip)->resizeBorder(), TimelineScene::ClipItem::NoBorder);
            }
        }
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        if (c.takesGestureClip) {
            EXPECT_EQ(shapeOf(stage.timeline()), changed) << "an ended gesture writes nothing";
            EXPECT_EQ(stage.undoSteps(), steps);
            if (c.gesture == Drag) {
                EXPECT_EQ(timingIn(stage, f.a).timestamp, 0);
            }
            continue;
        }

        ASSERT_TRUE(stage.timeline().clips.count(late)) << "the change stays";
        EXPECT_EQ(timingIn(stage, late).track, FreeAudioTrack);
        switch (c.gesture) {
        case Drag:
            EXPECT_EQ(timingIn(stage, f.b).timestamp, 0);
            EXPECT_EQ(timingIn(stage, f.a).timestamp, 4000);
            EXPECT_EQ(timingIn(stage, f.own).timestamp, 4000) << "its own audio went along";
            break;
        case TrimEnd:
            EXPECT_EQ(timingIn(stage, f.b).timestamp, 4000);
            EXPECT_NEAR(timingIn(stage, f.b).duration, 4000 - 140 * 20, 40);
            break;
        case TrimStart:
            EXPECT_EQ(timingIn(stage, f.b).timestamp, 4000);
            EXPECT_NEAR(timingIn(stage, f.b).duration, 4000 - 140 * 20, 40);
            EXPECT_EQ(timingIn(stage, f.b).sourcePosition, 4000 - timingIn(stage, f.b).duration);
            break;
        }
        EXPECT_EQ(stage.undoSteps(), steps + 1);
        stage.undo();
        EXPECT_EQ(shapeOf(stage.timeline()), changed) << "Undo takes back the gesture and keeps the change";
    }
}

// Many clips leaving at once, before a drag or in its middle: the clips that stay still drag, and a drag under way goes
// on to its release.
TEST(TimelineGestures, ClipsThatStayWhenManyGoStillDrag)
{
    for (const bool duringDrag : { false, true }) {
        SCOPED_TRACE(duringDrag ? "many go during the drag" : "many go before the drag");
        GestureStage stage;
        std::vector<Clip*> clips;
        stage.edit([&](Object& e) {
            for (int i = 0; i < 60; ++i)
                clips.push_back(stage.world.clipIn(e, { VideoTrack, i * 1000LL, 1000 }));
        });
        Clip* first = clips[0];
        Clip* second = clips[1];
        const auto removeMany = [&] {
            stage.edit([&](Object& e) {
                for (std::size_t i = 2; i < clips.size(); ++i)
                    e.removeClip(clips[i]);
            });
        };
        if (!duringDrag)
            removeMany();
        const QPoint from = stage.at(stage.on(first));
        const QPoint to = stage.at(stage.on(second, 900));
        stage.press(from);
        for (int i = 1; i <= 4; ++i)
            stage.move(from + (to - from) * i / 8);
        if (duringDrag) {
            ASSERT_TRUE(stage.scene()->moveController()->dragInProgress());
            removeMany();
        }
        for (int i = 5; i <= 8; ++i)
            stage.move(from + (to - from) * i / 8);
        stage.release(to);
        ASSERT_EQ(stage.timeline().clips.size(), 2u);
        EXPECT_EQ(timingIn(stage, second).timestamp, 0);
        EXPECT_EQ(timingIn(stage, first).timestamp, 1000) << "the first clip went behind the second";
        for (const auto& line : Audit::check(stage.timeline()))
            ADD_FAILURE() << line;
    }
}

// A long timeline of video clips, each with its own audio, edited near its start: a drag of the second clip past the
// two after it, a trim of the first clip's end, and the undo and redo of each. Each lane lays out as often whatever
// the number of clips after the edit: a layout of the video lane puts the own audio of all the masters it moved back
// in one run, where the own audio's lane laid out once per moved master. A move places only the clips it passes, and a
// trim moves each clip after the trimmed one once: the release of a drag moved every later clip on and back; each of
// their own audio clips has its link bar placed once. Every edit keeps its undo step exact.
TEST(TimelineGestures, AnEditNearTheStartLaysEachLaneOutAsOftenWhateverFollows)
{
    enum Gesture { Drag, Trim };
    struct Count
    {
        int video = 0;
        int own = 0;
        int moved = 0; // video items that the video lane's layouts moved
        int bars = 0; // link bars placed
        bool operator==(const Count& other) const { return video == other.video && own == other.own; }
    };
    std::map<int, std::map<std::string, Count>> counts; // by clips, then by step
    for (const int clips : { 12, 48 }) {
        SCOPED_TRACE(clips);
        GestureStage stage;
        // Each clip 10 ms longer than the one before, so that a reorder shows in the timeline's content.
        std::vector<Clip*> videos;
        long long start = 0;
        stage.edit([&](Object& e) {
            for (int i = 0; i < clips; ++i) {
                const long long length = 1000 + 10 * i;
                videos.push_back(stage.world.clipIn(e, { VideoTrack, start, length }, false, 10000));
                e.addLink(videos.back(), stage.world.clipIn(e, { VideoAudioTrack, start, length }, false, 10000), 0);
                start += length;
            }
        });
        ASSERT_EQ(stage.timeline().clips.size(), std::size_t(2 * clips));
        Count count;
        const auto* videoLane = dynamic_cast<const StickyMagneticLine*>(stage.scene()->trackInfo(VideoTrack).tape);
        ASSERT_TRUE(videoLane);
        const LineLinksSynchronizer* links = stage.scene()->linksSynchronizer();
        int movedBefore = 0;
        int barsBefore = 0;
        const auto startCount = [&] {
            count = {};
            movedBefore = videoLane->movedByLayouts();
            barsBefore = links->indicatorPlacements();
        };
        const auto endCount = [&] {
            count.moved = videoLane->movedByLayouts() - movedBefore;
            count.bars = links->indicatorPlacements() - barsBefore;
            return count;
        };
        QObject listener;
        QObject::connect(
            stage.scene()->trackInfo(VideoTrack).tape, &StickyLine::laidOut, &listener, [&count] { ++count.video; });
        QObject::connect(
            stage.scene()->trackInfo(VideoAudioTrack).tape, &StickyLine::laidOut, &listener, [&count] { ++count.own; });
        for (const Gesture gesture : { Drag, Trim }) {
            const std::string name = gesture == Drag ? "drag" : "trim";
            SCOPED_TRACE(name);
            const auto before = shapeOf(stage.timeline());
            const int steps = stage.undoSteps();
            QPoint from = stage.at(stage.on(videos[1]));
            QPoint to = from + QPoint(120, 0); // 2400 ms on: past the two clips after it
            if (gesture == Trim) {
                stage.click(stage.at(stage.on(videos[0])));
                ASSERT_EQ(stage.scene()->resizeDecoration()->clipItem(), stage.item(videos[0]));
                from = stage.handleAt(stage.scene()->resizeDecoration()->rightHandle());
                to = from - QPoint(20, 0); // 400 ms shorter
            }
            startCount();
            stage.press(from);
            for (int i = 1; i <= 8; ++i)
                stage.move(from + (to - from) * i / 8);
            const bool dragging = stage.scene()->editInProgress();
            stage.release(to);
            counts[clips][name] = endCount();
            ASSERT_TRUE(dragging);
            const auto after = shapeOf(stage.timeline());
            ASSERT_NE(after, before);
            if (gesture == Drag) {
                EXPECT_EQ(timingIn(stage, videos[0]).timestamp, 0);
                EXPECT_GE(timingIn(stage, videos[1]).timestamp, 2000) << "the second clip went past the next ones";
            } else {
                EXPECT_EQ(timingIn(stage, videos[0]).duration, 600);
                EXPECT_EQ(timingIn(stage, videos.back()).timestamp, start - (1000 + 10 * (clips - 1)) - 400)
                    << "the rest follow";
            }
            for (const auto& [slave, link] : stage.timeline().links) {
                EXPECT_EQ(timingIn(stage, slave).timestamp, timingIn(stage, link.master).timestamp);
                EXPECT_EQ(stage.item(slave)->x(), timingIn(stage, slave).timestamp) << "the own audio stands at it";
            }
            for (const auto& line : Audit::check(stage.timeline()))
                ADD_FAILURE() << line;
            EXPECT_EQ(stage.undoSteps(), steps + 1);
            startCount();
            stage.undo();
            counts[clips][name + " undo"] = endCount();
            EXPECT_EQ(shapeOf(stage.timeline()), before) << "Undo restores the timeline";
            startCount();
            stage.redo();
            counts[clips][name + " redo"] = endCount();
            EXPECT_EQ(shapeOf(stage.timeline()), after) << "Redo brings the edit back";
            for (const auto& [clip, timing] : stage.timeline().clips)
                EXPECT_EQ(stage.item(clip)->x(), timing.timestamp);
        }
    }
    for (const auto& [step, few] : counts[12]) {
        SCOPED_TRACE(step);
        const Count& many = counts[48][step];
        EXPECT_EQ(many.video, few.video);
        EXPECT_EQ(many.own, few.own);
        // A move touches the clips it passes; a trim moves every clip after the trimmed one, once.
        if (step.rfind("drag", 0) == 0)
            EXPECT_EQ(many.moved, few.moved) << "a move places only the clips it passes";
        else if (step == "trim")
            EXPECT_EQ(many.moved - few.moved, 36) << "each later clip moves once";
        // The layout of a trim puts the own audio of the masters it moves back once it is done: each one's link bar is
        // placed as it moves, and not also as its master moves.
        if (step == "trim")
            EXPECT_EQ(many.bars - few.bars, 36) << "the link bar of each later clip's own audio is placed once";
        // An undo or a redo comes as a change of the model, whose echo sets the links anew and brings every bar up to
        // its link: none is placed on the way as its clip moves.
        if (step != "trim" && step != "drag")
            EXPECT_EQ(many.bars, few.bars) << "bars placed as the clips moved";
    }
}

// Every clip item stands and measures as its clip's timing says, and the scene finds it there; each link bar stands at
// its slave's start, and the scene finds it there too.
void expectItemsWhereTheModelSays(GestureStage& stage)
{
    const LineLinksSynchronizer* links = stage.scene()->linksSynchronizer();
    for (const auto& [clip, timing] : stage.timeline().clips) {
        const TimelineScene::ClipItem* item = stage.item(clip);
        ASSERT_TRUE(item);
        EXPECT_EQ(item->x(), timing.timestamp);
        EXPECT_EQ(item->boundingRect().width(), timing.duration);
        const QRectF area = item->sceneBoundingRect();
        EXPECT_TRUE(stage.scene()->items(area.center()).contains(const_cast<TimelineScene::ClipItem*>(item)))
            << "the scene finds the clip at " << timing.timestamp;
        if (const QSharedPointer<QGraphicsItem> bar
            = links->slaveIndicator(const_cast<TimelineScene::ClipItem*>(item))) {
            EXPECT_EQ(bar->scenePos().x(), item->x());
            EXPECT_TRUE(stage.scene()->items(bar->sceneBoundingRect().center()).contains(bar.data()))
                << "the scene finds the link bar of the clip at " << timing.timestamp;
        }
    }
}

// A trim near the start of a long timeline moves every later clip and its own audio, and so do its undo and redo; so
// does a drag's undo of a timeline whose second clip went past the next two. Past an eighth of the clips the scene lets
// go of its index and Qt indexes every item anew when next asked, where each move took its item out of the index and
// put it back: after each of these steps every item and link bar stands where the model says and is found there, and
// the echo of an edit that the scene already shows leaves every item in place.
TEST(TimelineGestures, EditsOfALongTimelineLeaveEveryItemWhereTheModelSaysAndFoundThere)
{
    GestureStage stage;
    std::vector<Clip*> videos;
    Clip* title = nullptr;
    stage.edit([&](Object& e) {
        for (int i = 0; i < 48; ++i) {
            videos.push_back(stage.world.clipIn(e, { VideoTrack, i * 1000LL, 1000 }, false, 10000));
            e.addLink(videos.back(), stage.world.clipIn(e, { VideoAudioTrack, i * 1000LL, 1000 }, false, 10000), 0);
        }
        title = stage.world.clipIn(e, { TitleTrack, 30500, 2000 });
        e.addLink(videos[30], title, 500);
    });
    expectItemsWhereTheModelSays(stage);
    const auto expectTitleFollows = [&] {
        EXPECT_EQ(stage.item(title)->x(), stage.item(videos[30])->x() + 500) << "the title follows its master";
    };

    // The click that selects the first clip moves nothing: the index stays.
    const int dropsBefore = stage.scene()->indexDrops();
    stage.click(stage.at(stage.on(videos[0])));
    EXPECT_EQ(stage.scene()->indexDrops(), dropsBefore);
    const auto before = shapeOf(stage.timeline());
    const QPoint from = stage.handleAt(stage.scene()->resizeDecoration()->rightHandle());
    stage.press(from);
    for (int i = 1; i <= 4; ++i)
        stage.move(from - QPoint(5 * i, 0));
    int movedByEcho = 0;
    QObject listener;
    QObject::connect(stage.scene()->trackInfo(VideoTrack).tape, &StickyLine::laidOut, &listener,
        [&] { movedByEcho += stage.scene()->resizeDecoration()->resizeInProgress() ? 0 : 1; });
    stage.release(from - QPoint(20, 0));
    EXPECT_EQ(timingIn(stage, videos[0]).duration, 600);
    EXPECT_EQ(timingIn(stage, videos.back()).timestamp, 47000 - 400);
    EXPECT_GT(stage.scene()->indexDrops(), dropsBefore) << "the release moved every later clip";
    EXPECT_EQ(movedByEcho, 0) << "the echo of the trim leaves the video lane as the release laid it out";
    expectItemsWhereTheModelSays(stage);
    expectTitleFollows();
    const auto trimmed = shapeOf(stage.timeline());

    stage.undo();
    EXPECT_EQ(shapeOf(stage.timeline()), before);
    expectItemsWhereTheModelSays(stage);
    expectTitleFollows();
    stage.redo();
    EXPECT_EQ(shapeOf(stage.timeline()), trimmed);
    expectItemsWhereTheModelSays(stage);
    expectTitleFollows();
    stage.undo();

    const QPoint second = stage.at(stage.on(videos[1]));
    stage.drag(second, second + QPoint(120, 0));
    EXPECT_GE(timingIn(stage, videos[1]).timestamp, 2000) << "the second clip went past the next ones";
    expectItemsWhereTheModelSays(stage);
    stage.undo();
    EXPECT_EQ(shapeOf(stage.timeline()), before);
    expectItemsWhereTheModelSays(stage);
    expectTitleFollows();
}

// The cursor the view shows with the pointer at a window point: that of the topmost item there with a cursor.
Qt::CursorShape cursorAt(GestureStage& stage, const QPoint& point)
{
    const QPoint inView = stage.view()->viewport()->mapFrom(&stage.panel, point);
    for (QGraphicsItem* item : stage.view()->items(inView)) {
        if (item->isEnabled() && item->hasCursor())
            return item->cursor().shape();
    }
    return Qt::ArrowCursor;
}

// Only the selected clip has trim handles, and the resize cursor shows only over them: within the clip against each
// of its edges, never over the neighbouring clip. A press where the neighbour shows the arrow does not trim the
// selected clip.
TEST(TimelineGestures, TheResizeCursorShowsOnlyWhereAPressTrims)
{
    GestureStage stage;
    GestureFilm f = shootGestureFilm(stage);
    stage.click(stage.at(stage.on(f.b)));
    auto* trims = stage.scene()->resizeDecoration();
    ASSERT_EQ(trims->clipItem(), stage.item(f.b));
    const int y = stage.handleAt(trims->rightHandle()).y();
    const int joint = stage.at(QPointF(4000, 0)).x(); // a's end, b's start
    const int end = stage.at(QPointF(8000, 0)).x(); // b's end
    const int width = trims->rightHandle()->pixmap().width();
    for (int dx = -8; dx <= 8; ++dx) {
        SCOPED_TRACE(dx);
        const bool onStartHandle = dx >= 0 && dx < width;
        EXPECT_EQ(cursorAt(stage, QPoint(joint + dx, y)), onStartHandle ? Qt::SizeHorCursor : Qt::ArrowCursor);
        const bool onEndHandle = dx < 0 && dx >= -width;
        EXPECT_EQ(cursorAt(stage, QPoint(end + dx, y)), onEndHandle ? Qt::SizeHorCursor : Qt::ArrowCursor);
    }
    // Nothing unselected shows the resize cursor: a's edges.
    EXPECT_EQ(cursorAt(stage, QPoint(stage.at(QPointF(0, 0)).x() + 1, y)), Qt::ArrowCursor);

    // A press on a just before the joint, where the arrow shows, and a drag to the right: b keeps its length.
    const QPoint press(joint - 3, y);
    stage.press(press);
    EXPECT_FALSE(trims->resizeInProgress());
    stage.move(press + QPoint(4, 0));
    stage.release(press + QPoint(4, 0));
    EXPECT_EQ(timingIn(stage, f.b).duration, 4000);
    EXPECT_EQ(timingIn(stage, f.b).sourcePosition, 0);
}

TEST(TimelineGestures, BadInputChangesNothing)
{
    GestureStage stage;
    GestureFilm f = shootGestureFilm(stage);
    const auto before = shapeOf(stage.timeline());
    const int steps = stage.undoSteps();
    stage.click(stage.at(stage.on(f.a)));
    const auto selected = stage.world.editor.selected();
    // Right-button gestures on a selected clip reach no item and keep the selection; the context menu that the press
    // opens is closed at once.
    QTimer menuCloser;
    QObject::connect(&menuCloser, &QTimer::timeout, [] {
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
    });
    menuCloser.start(10);
    const QPoint from = stage.at(stage.on(f.a));
    stage.press(from, Qt::RightButton);
    for (int dx = 20; dx <= 200; dx += 30)
        stage.move(from + QPoint(dx, 0));
    stage.release(from + QPoint(200, 0), Qt::RightButton);
    menuCloser.stop();
    EXPECT_EQ(stage.world.editor.selected(), selected);
    // A move without a button drags nothing.
    for (int dx = 20; dx <= 200; dx += 30)
        stage.move(from + QPoint(dx, 0));
    EXPECT_FALSE(stage.scene()->moveController()->dragInProgress());
    // An empty clipboard pastes nothing; removing with nothing selected sends nothing.
    stage.panel.paste();
    ControllerWorld::settle();
    stage.scene()->clearSelection();
    ControllerWorld::settle();
    stage.panel.remove();
    ControllerWorld::settle();
    EXPECT_EQ(shapeOf(stage.timeline()), before);
    EXPECT_EQ(stage.undoSteps(), steps);
    EXPECT_EQ(stage.scene()->findNativeAudio(f.a), f.own);
    EXPECT_EQ(stage.scene()->findNativeAudio(f.b), nullptr);
    EXPECT_EQ(stage.scene()->findNativeAudio(nullptr), nullptr);
}

// A link whose slave has no timing never reaches the model through its owner, which drops such links; put into the
// shown timeline behind the owner's back, it is passed over wherever the view looks for a video clip's own audio:
// selecting, dragging and copying its master change nothing and throw nothing.
TEST(TimelineGestures, SlaveWithoutTimingIsPassedOver)
{
    GestureStage stage;
    GestureFilm f = shootGestureFilm(stage);
    const auto before = shapeOf(stage.timeline());
    const int steps = stage.undoSteps();
    Clip untimed[2]; // on no track: one linked to a (beside its own audio), one to b (which has none)
    for (Clip& clip : untimed)
        clip.type = VideoAudioTrack;
    stage.timeline().addLink(f.a, &untimed[0], 0);
    stage.timeline().addLink(f.b, &untimed[1], 0);
    EXPECT_EQ(stage.scene()->findNativeAudio(f.a), f.own);
    EXPECT_EQ(stage.scene()->findNativeAudio(f.b), nullptr);

    // Selecting each master, which also selects its own audio.
    stage.click(stage.at(stage.on(f.b)));
    EXPECT_EQ(stage.world.editor.selected(), (std::set<const Clip*> { f.b }));
    stage.click(stage.at(stage.on(f.a)));
    EXPECT_EQ(stage.world.editor.selected(), (std::set<const Clip*> { f.a, f.own }));
    // A drag of each, which stacks every video clip with its own audio, given up before the drop.
    for (const Clip* master : { f.a, f.b }) {
        const QPoint from = stage.at(stage.on(master));
        stage.press(from);
        for (int dx = 20; dx <= 120; dx += 20)
            stage.move(from + QPoint(dx, 0));
        ASSERT_TRUE(stage.scene()->moveController()->dragInProgress());
        stage.scene()->moveController()->abortDrag();
        stage.release(from + QPoint(120, 0));
    }
    // A copy of a.
    stage.panel.copy();
    ControllerWorld::settle();

    EXPECT_EQ(shapeOf(stage.timeline()), before);
    EXPECT_EQ(stage.undoSteps(), steps);
    for (const auto& [clip, t] : stage.timeline().clips)
        EXPECT_EQ(stage.item(clip)->x(), t.timestamp);
    stage.timeline().links.erase(&untimed[0]);
    stage.timeline().links.erase(&untimed[1]);
}

// A gesture whose button is let go outside the view ends where the button was let go: the platform delivers the
// pointer's move to that point before the release, so a dragged clip lands where its lane lets it (never before 0),
// a trim stops at its limit and a rubber band spans to that point. Whatever the end, nothing is left of the gesture,
// the scene shows the model, the model passes its audit, and the history holds one undoable step for a change and
// none otherwise. The view shows scene 0 at window x 86, 20 ms a pixel; the panel is 963 x 402.
TEST(TimelineGestures, ReleaseOutsideTheViewEndsTheGestureWhereTheButtonWasLetGo)
{
    enum Kind { Drag, Trim, RubberBand, Press };
    struct Case
    {
        const char* name;
        Kind kind;
        QPoint away; // a window point outside the panel
        long long aStart, aLength, bStart; // the placements of a and b afterwards
        std::vector<Clip * GestureFilm::*> selected; // after a rubber band
    };
    const QPoint left(-60, 150); // left of scene 0
    const QPoint above(300, -40); // over scene x 4280
    const QPoint beyond(1200, 700); // over scene x 22280, below every lane
    const Case cases[] = {
        { "drag back left of the view: a stays first", Drag, left, 0, 4000, 4000, {} },
        { "drag above the view: a stays before b", Drag, above, 0, 4000, 4000, {} },
        { "drag beyond the bottom right corner: a after b", Drag, beyond, 4000, 4000, 0, {} },
        { "trim left of the view: to the shortest", Trim, left, 0, 10, 10, {} },
        // The trim grabs the end handle in its middle, 3 pixels inside the clip's end: the end stays 60 ms right of
        // the pointer.
        { "trim above the view: to the pointer", Trim, above, 0, 4340, 4340, {} },
        { "trim beyond the bottom right corner: to the source's end", Trim, beyond, 0, 10000, 10000, {} },
        { "rubber band left of the view", RubberBand, left, 0, 4000, 4000,
            { &GestureFilm::a, &GestureFilm::own, &GestureFilm::b } },
        { "rubber band above the view", RubberBand, above, 0, 4000, 4000, { &GestureFilm::b } },
        { "rubber band beyond the bottom right corner", RubberBand, beyond, 0, 4000, 4000, {} },
        { "press left of the view", Press, left, 0, 4000, 4000, {} },
        { "press above the view", Press, above, 0, 4000, 4000, {} },
        { "press beyond the bottom right corner", Press, beyond, 0, 4000, 4000, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GestureStage stage;
        GestureFilm f = shootGestureFilm(stage);
        const auto before = shapeOf(stage.timeline());
        const int steps = stage.undoSteps();
        QPoint from;
        std::vector<QPoint> path;
        switch (c.kind) {
        case Drag:
            from = stage.at(stage.on(f.a));
            for (int dx = 20; dx <= 230; dx += 30)
                path.push_back(from + QPoint(dx, 0));
            break;
        case Trim:
            stage.click(stage.at(stage.on(f.a)));
            from = stage.handleAt(stage.scene()->resizeDecoration()->rightHandle());
            for (int dx = 20; dx <= 160; dx += 20)
                path.push_back(from - QPoint(dx, 0));
            break;
        case RubberBand:
            from = stage.at(QPointF(9000, stage.on(f.a).y()));
            path = { from - QPoint(50, 0), stage.at(QPointF(100, stage.on(f.own).y())) };
            break;
        case Press:
            from = stage.at(stage.on(f.b));
            break;
        }
        ASSERT_EQ(stage.at(QPointF(0, 0)).x(), 86);
        stage.press(from);
        for (const QPoint& point : path)
            stage.move(point);
        stage.release(c.away);

        EXPECT_FALSE(stage.scene()->editInProgress());
        EXPECT_FALSE(stage.scene()->moveController()->dragInProgress());
        EXPECT_FALSE(stage.scene()->resizeDecoration()->resizeInProgress());
        EXPECT_FALSE(stage.scene()->selectionAreaItem()->isVisible());
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        for (const auto& [clip, t] : stage.timeline().clips) {
            ASSERT_NE(stage.item(clip), nullptr);
            EXPECT_EQ(stage.item(clip)->x(), t.timestamp);
            EXPECT_EQ(stage.item(clip)->boundingRect().width(), t.duration);
        }
        EXPECT_EQ(timingIn(stage, f.a).timestamp, c.aStart);
        EXPECT_EQ(timingIn(stage, f.a).duration, c.aLength);
        EXPECT_EQ(timingIn(stage, f.own).timestamp, c.aStart) << "the own audio goes with its video";
        EXPECT_EQ(timingIn(stage, f.own).duration, c.aLength);
        EXPECT_EQ(timingIn(stage, f.b).timestamp, c.bStart);
        if (c.kind == RubberBand) {
            std::set<const Clip*> expected;
            for (Clip* GestureFilm::*member : c.selected)
                expected.insert(f.*member);
            EXPECT_EQ(stage.world.editor.selected(), expected);
        }
        if (shapeOf(stage.timeline()) == before) {
            for (const auto& line : Audit::check(stage.timeline()))
                ADD_FAILURE() << line;
            EXPECT_EQ(stage.undoSteps(), steps) << "no change, no step";
        } else {
            expectOneUndoableStep(stage, steps, before);
        }
    }
}

} // namespace
