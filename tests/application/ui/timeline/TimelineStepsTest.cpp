// Keyboard steps: the step maker's rows and neighbours on plain items, then the arrow keys on a shown timeline panel
// over the real controllers, which move the selection from clip to clip and the playhead to the new clip.
#include "ClipMoveController.h"
#include "GestureStage.h"
#include "StepMaker.h"

#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

using namespace TimelineViewTest;

// A row is the whole part of an item's scene y, cut and not rounded: 40.2 and 40.9 both give row
// 40, where rounding would have put 40.9 with 41.0.
TEST(StepMaker, RowsAreItemsOfTheSameWholePixelOfSceneY)
{
    QGraphicsScene scene;
    StepMaker steps;
    const auto at = [&](double x, double y) {
        QGraphicsRectItem* item = scene.addRect(0, 0, 100, 10);
        // The rectangle itself starts at the local origin, so the place of the item in the scene
        // comes from its position alone.
        item->setPos(x, y);
        steps.addItem(item);
        return item;
    };
    QGraphicsItem* a = at(0, 40.2);
    QGraphicsItem* b = at(200, 40.9);
    QGraphicsItem* c = at(400, 41.0);
    steps.addItem(a); // twice: one entry
    EXPECT_EQ(steps.count(), 3);
    const QMultiMap<int, QGraphicsItem*> rows = steps.generateItemsMap();
    EXPECT_EQ(rows.uniqueKeys(), (QList<int> { 40, 41 }));
    // Only the number is compared, since QMultiMap does not order the values of one key by their
    // place along the row.
    EXPECT_EQ(rows.values(40).size(), 2);
    EXPECT_EQ(rows.values(41), QList<QGraphicsItem*> { c });
    EXPECT_EQ(steps.nextStepItem(a, StepMaker::Right), b) << "40.2 and 40.9 share a row";
    EXPECT_EQ(steps.nextStepItem(b, StepMaker::Right), b) << "41.0 is another";
    // With b gone, a is alone on row 40 and steps to itself; c on row 41 does not take b's place.
    steps.removeItem(b);
    EXPECT_EQ(steps.nextStepItem(a, StepMaker::Right), a);
}

// Steps left and right stay in the row; steps up and down go to the item sharing the longest
// stretch of x in the nearest row that shares any. A step that finds nothing returns the item it
// started from, not null.
TEST(StepMaker, NeighboursAlongTheRowAndAcrossRowsByTheWidestOverlap)
{
    QGraphicsScene scene;
    StepMaker steps;
    std::map<std::string, QGraphicsItem*> items;
    const auto put = [&](const char* name, double left, double right, double y) {
        QGraphicsRectItem* item = scene.addRect(0, 0, right - left, 20);
        item->setPos(left, y);
        steps.addItem(item);
        items[name] = item;
    };
    put("A", 0, 1000, 0);
    put("B", 1000, 2000, 0);
    put("C", 2000, 3000, 0);
    // D shares 500 with A (500 to 1000) and 500 with B (1000 to 1500), which makes the tie for the
    // step up.
    put("D", 500, 1500, 50);
    put("E", 1500, 3000, 50);
    put("F", 5000, 6000, 100);
    // G ends at 400, before D starts at 500, so its way up passes the rows of F and D and ends at
    // A.
    put("G", 0, 400, 150);
    put("H", 400, 2500, 150);
    // In the scene but not given to the step maker: such an item has no neighbours and comes back
    // itself.
    QGraphicsRectItem* stranger = scene.addRect(0, 0, 100, 20);

    const struct
    {
        const char* from;
        StepMaker::Direction direction;
        const char* to;
    } cases[] = {
        { "A", StepMaker::Left, "A" }, // the first of its row
        { "A", StepMaker::Right, "B" }, { "B", StepMaker::Left, "A" },
        { "C", StepMaker::Right, "C" }, // the last of its row
        { "A", StepMaker::Up, "A" }, // the top row
        { "A", StepMaker::Down, "D" }, { "B", StepMaker::Down, "D" }, // a tie: the left one
        { "C", StepMaker::Down, "E" }, { "E", StepMaker::Down, "H" }, // F's row overlaps nothing: skipped
        { "H", StepMaker::Down, "H" }, // the bottom row
        { "D", StepMaker::Up, "A" }, // a tie with B: the left one
        { "E", StepMaker::Up, "C" }, // 1000 of C against 500 of B
        { "F", StepMaker::Up, "F" }, // nothing above overlaps it
        { "F", StepMaker::Down, "F" }, { "G", StepMaker::Up, "A" }, // F's and D's rows skipped
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " " + std::to_string(c.direction));
        // A mistyped name in the table throws from at(), where operator[] would add a null item
        // and compare against that.
        EXPECT_EQ(steps.nextStepItem(items.at(c.from), c.direction), items.at(c.to));
    }
    EXPECT_EQ(steps.nextStepItem(stranger, StepMaker::Down), stranger);
    EXPECT_EQ(steps.nextStepItem(stranger, StepMaker::Right), stranger);
}

struct StepFilm
{
    Clip* title = nullptr; // 1000-3000, linked to a
    Clip* a = nullptr; // video 0-4000
    Clip* own = nullptr; // its own audio
    Clip* b = nullptr; // video 4000-8000
    Clip* narrow = nullptr; // free audio 0-1000
    Clip* wide = nullptr; // free audio 2000-5000
    Clip* far = nullptr; // free audio 60000-61000
};

// Leaves the linked audio lane empty, so that a step down from the own audio has a lane to pass
// over.
StepFilm shootStepFilm(GestureStage& stage)
{
    StepFilm f;
    stage.edit([&](Object& e) {
        f.a = stage.world.clipIn(e, { VideoTrack, 0, 4000 }, false, 10000);
        f.own = stage.world.clipIn(e, { VideoAudioTrack, 0, 4000 }, false, 10000);
        f.title = stage.world.clipIn(e, { TitleTrack, 1000, 2000 });
        f.b = stage.world.clipIn(e, { VideoTrack, 4000, 4000 });
        f.narrow = stage.world.clipIn(e, { FreeAudioTrack, 0, 1000 });
        f.wide = stage.world.clipIn(e, { FreeAudioTrack, 2000, 3000 });
        f.far = stage.world.clipIn(e, { FreeAudioTrack, 60000, 1000 });
        // The link to the own audio is why selecting a selects both; each offset is the slave's
        // start less its master's.
        e.addLink(f.a, f.own, 0);
        e.addLink(f.a, f.title, 1000);
    });
    stage.markers.attach(stage.world.timeline->composition);
    ControllerWorld::settle();
    return f;
}

struct StepStage : GestureStage
{
    // Settles after the key so that the caller reads the selection and the playhead once deferred
    // work has run.
    void key(Qt::Key key)
    {
        view()->setFocus();
        QTest::keyClick(view(), key);
        ControllerWorld::settle();
    }
    // Read from the editor and not from the scene, so a step counts only once it has reached the
    // controllers.
    std::set<const Clip*> selected() const { return world.editor.selected(); }
};

TEST(TimelineSteps, ArrowKeysWalkTheClipsAndThePlayheadFollows)
{
    StepStage stage;
    StepFilm f = shootStepFilm(stage);
    using Selected = std::set<const Clip*>;

    // The title is picked although a starts earlier, at 0: the row counts before the time.
    stage.key(Qt::Key_Right);
    EXPECT_EQ(stage.selected(), Selected { f.title }) << "nothing selected: the top-left clip in sight";
    EXPECT_EQ(stage.playhead(), 1000);

    // Each entry goes on from where the one before it ended, so their order matters. The playhead
    // expected is the start of the clip stepped to. From the own audio (0 to 4000), the step down
    // compares 1000 shared with narrow and 2000 shared with wide, and takes wide.
    const struct
    {
        const char* name;
        Qt::Key key;
        Selected selected;
        long long playhead;
    } walk[] = {
        { "up from the top row stays", Qt::Key_Up, { f.title }, 1000 },
        { "down to the video clip under the title", Qt::Key_Down, { f.a, f.own }, 0 },
        { "right along the video row", Qt::Key_Right, { f.b }, 4000 },
        { "right from the last stays", Qt::Key_Right, { f.b }, 4000 },
        { "left back", Qt::Key_Left, { f.a, f.own }, 0 },
        { "left from the first stays", Qt::Key_Left, { f.a, f.own }, 0 },
        { "down from the video clip: its own audio", Qt::Key_Down, { f.own }, 0 },
        { "down past the empty lanes: the widest overlap", Qt::Key_Down, { f.wide }, 2000 },
        { "left", Qt::Key_Left, { f.narrow }, 0 },
        { "down from the bottom row stays", Qt::Key_Down, { f.narrow }, 0 },
        { "right, right: far out of sight", Qt::Key_Right, { f.wide }, 2000 },
        { "to the far clip", Qt::Key_Right, { f.far }, 60000 },
    };
    for (const auto& step : walk) {
        SCOPED_TRACE(step.name);
        stage.key(step.key);
        EXPECT_EQ(stage.selected(), step.selected);
        EXPECT_EQ(stage.playhead(), step.playhead);
    }
    const QRectF shown = stage.scene()->visibleClipsArea();
    // The whole clip has to be in view, not just its start where the playhead stands.
    const QRectF far = stage.item(f.far)->sceneBoundingRect();
    EXPECT_TRUE(shown.contains(far)) << "the view scrolled to the far clip";
}

TEST(TimelineSteps, AVideoClipWithItsOwnAudioStepsAsTheVideoClip)
{
    StepStage stage;
    Clip* own = nullptr;
    Clip* a = nullptr;
    Clip* b = nullptr;
    stage.edit([&](Object& e) {
        // Made first, the own audio usually has the lower address: the steps then start from it.
        own = stage.world.clipIn(e, { VideoAudioTrack, 0, 4000 });
        a = stage.world.clipIn(e, { VideoTrack, 0, 4000 });
        b = stage.world.clipIn(e, { VideoTrack, 4000, 4000 });
        e.addLink(a, own, 0);
    });
    stage.markers.attach(stage.world.timeline->composition);
    ControllerWorld::settle();
    stage.click(stage.at(stage.on(a)));
    ASSERT_EQ(stage.selected(), (std::set<const Clip*> { a, own }));
    SCOPED_TRACE(stage.scene()->stepAnchorClip() == own ? "stepping from the own audio" : "stepping from the video");
    // The own audio is alone on its lane, so a step right taken from it would find no neighbour
    // and never reach b.
    stage.key(Qt::Key_Right);
    EXPECT_EQ(stage.selected(), std::set<const Clip*> { b }) << "from the video clip, not from its own audio";
}

TEST(TimelineSteps, NoStepDuringADragOrWithNothingInSight)
{
    StepStage stage;
    StepFilm f = shootStepFilm(stage);
    stage.click(stage.at(stage.on(f.b)));
    const QPoint from = stage.at(stage.on(f.b));
    stage.press(from);
    for (int dx = 10; dx <= 60; dx += 10)
        stage.move(from + QPoint(dx, 0));
    // Without a drag under way the key below would be a plain step, and the test would say nothing
    // about drags.
    ASSERT_TRUE(stage.scene()->editInProgress());
    // Taken during the drag, so the comparison holds wherever the click and the moves left the
    // playhead.
    const long long playhead = stage.playhead();
    // Outside a drag this key would select a with its own audio and take the playhead to 0.
    stage.key(Qt::Key_Left);
    EXPECT_EQ(stage.selected(), std::set<const Clip*> { f.b });
    EXPECT_EQ(stage.playhead(), playhead);
    stage.scene()->moveController()->abortDrag();
    stage.release(from + QPoint(60, 0));

    // Nothing selected and the view far right of every clip: nothing happens.
    stage.scene()->clearSelection();
    // Lets the cleared selection reach the editor, which the check below reads.
    ControllerWorld::settle();
    // 40000 lies in the empty stretch between the end of b at 8000 and the start of far at 60000.
    stage.view()->centerOn(QPointF(40000, 0));
    ASSERT_TRUE(stage.selected().empty());
    // With a clip in sight, a key pressed while nothing is selected would select one, as the first
    // key of the walk does.
    stage.key(Qt::Key_Down);
    EXPECT_TRUE(stage.selected().empty());
}

} // namespace
