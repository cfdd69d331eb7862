#include "ClipItem.h"
#include "LineLinksSynchronizer.h"
#include "LinkItem.h"
#include "SceneStage.h"
#include "StickyMultiLine.h"
#include "TransitionItem.h"
#include "VideoClipItem.h"

#include "RandomWalk.h"

#include "logic/Timeline/Audit.h"

#include "Effect/Object.h"
#include "Timeline/Requests.h"
#include "Transition/Object.h"

#include "Korrin/Util/LambdaQt4.h"

#include <QImage>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace TimelineViewTest;

bool shown(const Clip* clip)
{
    return clip->type == VideoTrack || clip->type == VideoAudioTrack || clip->type == TitleTrack;
}

QList<TimelineScene::ClipItem*> visibleClipItems(const TimelineScene& scene)
{
    QList<TimelineScene::ClipItem*> found;
    for (QGraphicsItem* item : scene.items()) {
        auto* clipItem = dynamic_cast<TimelineScene::ClipItem*>(item);
        if (clipItem && clipItem->isVisible())
            found << clipItem;
    }
    return found;
}

// The row each clip of a multi-level track stands on in the scene: its level in the model, counted among the levels
// in use there, since the lanes number their rows without gaps (the model keeps the gap a removed clip leaves). Free
// audio clips get no levels in the model and may overlap there: a track with overlaps on one level is left out.
std::map<const Clip*, int> expectedRows(const Object& timeline)
{
    std::map<const Clip*, int> rows;
    for (TrackType track : { LinkedAudioTrack, TitleTrack, FreeAudioTrack }) {
        std::map<int, std::vector<std::pair<long long, long long>>> spans;
        for (const auto& [clip, t] : timeline.clips) {
            if (t.track == track && shown(clip))
                spans[t.trackLevel].emplace_back(t.timestamp, t.timestamp + t.duration);
        }
        bool overlaps = false;
        for (auto& [level, onLevel] : spans) {
            std::sort(onLevel.begin(), onLevel.end());
            for (std::size_t i = 1; i < onLevel.size(); ++i)
                overlaps = overlaps || onLevel[i].first < onLevel[i - 1].second;
        }
        if (overlaps)
            continue;
        std::map<int, int> rank;
        for (const auto& entry : spans)
            rank.emplace(entry.first, int(rank.size()));
        for (const auto& [clip, t] : timeline.clips) {
            if (t.track == track && shown(clip))
                rows[clip] = rank.at(t.trackLevel);
        }
    }
    return rows;
}

// The rows of a multi-level lane are numbered from 0 without gaps, and no two items of one row overlap.
std::vector<std::string> laneAudit(const StickyMultiLine& lane, TrackType track)
{
    std::vector<std::string> faults;
    std::map<int, std::vector<std::pair<double, double>>> rows;
    for (auto item = lane.begin(); item != lane.end(); ++item)
        rows[lane.itemLevel(*item)].emplace_back((*item)->x(), (*item)->x() + (*item)->boundingRect().width());
    int expected = 0;
    for (auto& [row, spans] : rows) {
        const std::string name = "lane " + std::to_string(track) + " row " + std::to_string(row) + ": ";
        if (row != expected++)
            faults.push_back(name + "a gap before it");
        std::sort(spans.begin(), spans.end());
        for (std::size_t i = 1; i < spans.size(); ++i) {
            if (spans[i].first < spans[i - 1].second)
                faults.push_back(name + "items overlap at " + std::to_string(spans[i].first));
        }
    }
    return faults;
}

// One line per difference between the scene's clip items and the model: every shown clip has one visible item on the
// lane of its track, at its time, its width and its row, standing on that row's y.
std::vector<std::string> sceneAudit(const TimelineScene& scene, const Object& timeline)
{
    std::vector<std::string> faults;
    std::set<const TimelineScene::ClipItem*> expected;
    const std::map<const Clip*, int> rows = expectedRows(timeline);
    for (const auto& [clip, t] : timeline.clips) {
        std::ostringstream name;
        name << "clip on track " << t.track << " level " << t.trackLevel << " at " << t.timestamp << ": ";
        TimelineScene::ClipItem* item = scene.clipItem(clip);
        if (!shown(clip)) {
            if (item)
                faults.push_back(name.str() + "an item for a clip of type " + std::to_string(clip->type));
            continue;
        }
        if (!item) {
            faults.push_back(name.str() + "no item");
            continue;
        }
        expected.insert(item);
        if (item->clip() != clip)
            faults.push_back(name.str() + "the item shows another clip");
        if (item->scenePos().x() != t.timestamp)
            faults.push_back(name.str() + "item at x " + std::to_string(item->scenePos().x()));
        if (item->boundingRect().width() != t.duration)
            faults.push_back(name.str() + "item width " + std::to_string(item->boundingRect().width()));
        StickyLine* lane = scene.trackInfo(t.track).tape;
        if (!lane || !lane->contains(item)) {
            faults.push_back(name.str() + "not on the lane of its track");
            continue;
        }
        for (int track = 1; track <= 5; ++track) {
            StickyLine* other = scene.trackInfo(static_cast<TrackType>(track)).tape;
            if (other && other != lane && other->contains(item))
                faults.push_back(name.str() + "also on the lane of track " + std::to_string(track));
        }
        const auto* levels = dynamic_cast<const StickyMultiLine*>(lane);
        const int row = levels ? levels->itemLevel(item) : 0;
        const auto expectedRow = rows.find(clip);
        const int wanted = expectedRow != rows.end() ? expectedRow->second : levels ? row : t.trackLevel;
        if (row != wanted)
            faults.push_back(name.str() + "item on row " + std::to_string(row));
        const double rowY = levels ? levels->levelY(row) : lane->origin().y();
        if (item->scenePos().y() != rowY)
            faults.push_back(name.str() + "item at y " + std::to_string(item->scenePos().y()));
    }
    for (TrackType track : { LinkedAudioTrack, TitleTrack, FreeAudioTrack }) {
        if (const auto* lane = dynamic_cast<const StickyMultiLine*>(scene.trackInfo(track).tape)) {
            const std::vector<std::string> laneFaults = laneAudit(*lane, track);
            faults.insert(faults.end(), laneFaults.begin(), laneFaults.end());
        }
    }
    const QList<TimelineScene::ClipItem*> visible = visibleClipItems(scene);
    if (std::set<const TimelineScene::ClipItem*>(visible.begin(), visible.end()) != expected
        || visible.size() != int(expected.size()))
        faults.push_back(std::to_string(visible.size()) + " visible clip items for " + std::to_string(expected.size()));
    if (scene.clipItemMap().size() != int(expected.size()))
        faults.push_back("the scene keeps " + std::to_string(scene.clipItemMap().size()) + " items");
    return faults;
}

std::string lines(const std::vector<std::string>& faults)
{
    std::string text;
    for (const std::string& fault : faults)
        text += fault + "\n";
    return text;
}

// A scene of the test look bound to a timeline of the real timeline controller.
struct SyncStage : SceneStage
{
    SyncStage()
    {
        useTestLook(view);
        scene->setTimeline(world.timeline);
    }
    void edit(const std::function<void(Object&)>& change)
    {
        world.editor.edit(world.timeline, change);
        ControllerWorld::settle();
    }
    void expectInSync(const std::string& when)
    {
        SCOPED_TRACE(when);
        EXPECT_EQ(lines(Timeline::Audit::check(*world.timeline)), "");
        EXPECT_EQ(lines(sceneAudit(*scene, *world.timeline)), "");
    }
    int itemsInScene() const
    {
        int count = 0;
        for (QGraphicsItem* item : scene->items())
            count += dynamic_cast<TimelineScene::ClipItem*>(item) != nullptr;
        return count;
    }
    TimelineScene::ClipItem* item(const Clip* clip) const { return scene->clipItem(clip); }
};

TEST(TimelineSync, ReconcilesEachChangeOfTheRealController)
{
    SyncStage stage;
    Clip* first = nullptr;
    Clip* second = nullptr;
    Clip* own = nullptr;
    Clip* linked = nullptr;
    Clip* stacked = nullptr;
    Clip* title = nullptr;
    Clip* free = nullptr;
    stage.view.horizontalScrollBar()->setRange(0, 100000);
    stage.view.horizontalScrollBar()->setValue(50000);

    struct Step
    {
        const char* what;
        std::function<void()> act;
        std::function<void()> check;
    };
    const std::vector<Step> steps = {
        { "add",
            [&] {
                stage.edit([&](Object& e) {
                    first = stage.world.clipIn(e, { VideoTrack, 0, 4000 });
                    own = stage.world.clipIn(e, { VideoAudioTrack, 0, 4000 });
                    e.addLink(first, own, 0);
                    second = stage.world.clipIn(e, { VideoTrack, 4000, 3000 });
                    linked = stage.world.clipIn(e, { LinkedAudioTrack, 500, 1000 });
                    stacked = stage.world.clipIn(e, { LinkedAudioTrack, 800, 1000 });
                    title = stage.world.clipIn(e, { TitleTrack, 1000, 2000 });
                    free = stage.world.clipIn(e, { FreeAudioTrack, 0, 6000 });
                });
            },
            [&] {
                EXPECT_EQ(stage.scene->clipItemMap().size(), 7);
                EXPECT_EQ(stage.world.at(stacked).trackLevel, 1);
                EXPECT_EQ(stage.view.horizontalScrollBar()->value(), stage.view.horizontalScrollBar()->minimum());
                EXPECT_FALSE(stage.scene->invitationItem()->isVisible());
                EXPECT_TRUE(dynamic_cast<TimelineScene::VideoClipItem*>(stage.item(first)));
            } },
        { "move", [&] { stage.edit([&](Object& e) { e.clips.at(free).timestamp = 2500; }); },
            [&] { EXPECT_EQ(stage.item(free)->x(), 2500); } },
        { "remove (the item goes on the next pass)",
            [&] {
                const int before = stage.itemsInScene();
                TimelineScene::ClipItem* gone = stage.item(linked);
                stage.world.editor.edit(stage.world.timeline, [&](Object& e) { e.removeClip(linked); });
                EXPECT_EQ(stage.item(linked), nullptr);
                EXPECT_FALSE(gone->isVisible());
                EXPECT_EQ(stage.itemsInScene(), before);
                ControllerWorld::settle();
                EXPECT_EQ(stage.itemsInScene(), before - 1);
            },
            [&] {
                // The model keeps the gap below; the lane shows the clip on its first row.
                EXPECT_EQ(stage.world.at(stacked).trackLevel, 1);
                EXPECT_EQ(dynamic_cast<StickyMultiLine*>(stage.scene->trackInfo(LinkedAudioTrack).tape)
                              ->itemLevel(stage.item(stacked)),
                    0);
            } },
        { "move 3 -> 5 with the lane made on the fly",
            [&] {
                stage.edit([&](Object& e) { e.removeClip(free); });
                stage.scene->destroyTape(FreeAudioTrack);
                ASSERT_EQ(stage.scene->trackInfo(FreeAudioTrack).tape, nullptr);
                stage.edit([&](Object& e) { e.clips.at(stacked).track = FreeAudioTrack; });
            },
            [&] {
                ASSERT_NE(stage.scene->trackInfo(FreeAudioTrack).tape, nullptr);
                EXPECT_TRUE(stage.scene->trackInfo(FreeAudioTrack).tape->contains(stage.item(stacked)));
                EXPECT_FALSE(stage.scene->trackInfo(LinkedAudioTrack).tape->contains(stage.item(stacked)));
            } },
        { "left shift 500 under a transition, 0 without",
            [&] {
                stage.world.editor.editClip(first, [](Clip& c) { c.transition = new Transition::Object(); });
                stage.edit([&](Object& e) {
                    e.clips.at(first).transitionDuration = 500;
                    stage.world.clipIn(e, { VideoTrack, 9000, 2000 });
                });
            },
            [&] {
                EXPECT_EQ(stage.world.at(second).timestamp, 3500);
                EXPECT_EQ(stage.item(first)->leftShift(), 0);
                EXPECT_EQ(stage.item(second)->leftShift(), 500);
                const auto video = stage.world.timeline->trackTiming(VideoTrack);
                EXPECT_EQ(stage.item(video.rbegin()->second)->leftShift(), 0);
                EXPECT_EQ(stage.item(own)->leftShift(), 0);
            } },
        { "a clip of type 3 is ignored",
            [&] {
                stage.edit([&](Object& e) {
                    Clip* odd = stage.world.clipIn(e, { FreeAudioTrack, 100, 1000 });
                    odd->type = LinkedAudioTrack;
                });
            },
            [&] { EXPECT_EQ(stage.scene->clipItemMap().size(), 6); } },
        { "a selected clip removed",
            [&] {
                stage.item(title)->setSelected(true);
                stage.scene->updateEditedItem();
                EXPECT_EQ(stage.scene->editedClipItem(), stage.item(title));
                stage.edit([&](Object& e) { e.removeClip(title); });
            },
            [&] {
                EXPECT_EQ(stage.scene->editedClipItem(), nullptr);
                EXPECT_TRUE(stage.scene->selectedClips().isEmpty());
            } },
        { "unbind", [&] { stage.scene->setTimeline(nullptr); },
            [&] {
                ControllerWorld::settle();
                EXPECT_EQ(stage.itemsInScene(), 0);
                EXPECT_TRUE(stage.scene->invitationItem()->isVisible());
            } },
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        if (stage.scene->timeline())
            stage.expectInSync(step.what);
        step.check();
    }
}

// A project emptied at once (New Project, a project opened over it) takes its items out together: the lanes let go
// of them and a single pass of the event loop takes them all out of the scene, where a pass for each item, each
// walking the filters the scene holds for every item, made the close of 10,000 clips take most of a minute. Past a few
// dozen, the items and link bars leave in the scene's own order.
TEST(TimelineSync, AnEmptiedTimelineTakesItsItemsOutInOnePass)
{
    for (const int pairs : { 12, 40 }) {
        SCOPED_TRACE(pairs);
        SyncStage stage;
        stage.edit([&](Object& e) {
            for (int n = 0; n < pairs; ++n) {
                Clip* video = stage.world.clipIn(e, { VideoTrack, n * 1000, 1000 });
                Clip* sound = stage.world.clipIn(e, { LinkedAudioTrack, n * 1000, 1000, 0, n % 3 });
                e.addLink(sound, video, 0);
            }
            stage.world.clipIn(e, { TitleTrack, 0, 2000 });
            stage.world.clipIn(e, { VideoAudioTrack, 0, 1000 });
        });
        ASSERT_EQ(stage.itemsInScene(), 2 * pairs + 2);
        const int deferredBefore = stage.scene->findChildren<Korrin::Util::LambdaQt4*>().size();

        stage.world.editor.edit(stage.world.timeline, [](Object& e) {
            e.clips.clear();
            e.links.clear();
        });
        EXPECT_EQ(stage.scene->findChildren<Korrin::Util::LambdaQt4*>().size(), deferredBefore + 1)
            << "one pass takes every item out";
        for (int track = 1; track <= 5; ++track) {
            const StickyLine* lane = stage.scene->trackInfo(static_cast<TrackType>(track)).tape;
            EXPECT_TRUE(!lane || lane->begin() == lane->end()) << "lane " << track;
        }
        EXPECT_TRUE(visibleClipItems(*stage.scene).isEmpty());
        const auto bars = [&stage](bool visibleOnly) {
            int count = 0;
            for (QGraphicsItem* item : stage.scene->items())
                count += dynamic_cast<TimelineScene::LinkItem*>(item) && (!visibleOnly || item->isVisible());
            return count;
        };
        EXPECT_EQ(bars(true), 0) << "the link bars of the removed clips show no more";
        ControllerWorld::settle();
        EXPECT_EQ(stage.itemsInScene(), 0);
        EXPECT_EQ(bars(false), 0);
        stage.expectInSync("after the clear");

        // The scene goes on as before: new clips take new items.
        stage.edit([&](Object& e) { stage.world.clipIn(e, { VideoTrack, 0, 1000 }); });
        EXPECT_EQ(stage.itemsInScene(), 1);
        stage.expectInSync("after an add");
    }
}

// The depth of the scene's index follows the count of clips, up as they grow many and down when they go: Qt fixes it
// at the first indexing, when the scene holds only its fixed items, and a tree that shallow over thousands of clips
// made each item an edit moved a walk of hundreds of others in its leaf. What the scene shows stays as it was.
TEST(TimelineSync, TheDepthOfTheScenesIndexFollowsTheCountOfClips)
{
    SyncStage stage;
    stage.view.show();
    stage.scene->items(QRectF(0, 0, 1, 1)); // Qt indexes the fixed items and fixes its depth
    const int start = stage.scene->bspTreeDepth();
    const struct
    {
        int pairs;
        int depth; // one level over Qt's least for each doubling beyond 256 clips
    } cases[] = { { 100, 5 }, { 600, 8 }, { 1100, 9 }, { 30, 5 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.pairs) + " pairs");
        stage.edit([&](Object& e) {
            e.clips.clear();
            e.links.clear();
            for (int n = 0; n < c.pairs; ++n) {
                Clip* video = stage.world.clipIn(e, { VideoTrack, n * 1000, 1000 });
                e.addLink(video, stage.world.clipIn(e, { VideoAudioTrack, n * 1000, 1000 }), 0);
            }
        });
        EXPECT_EQ(stage.scene->bspTreeDepth(), c.depth) << "from " << start;
        stage.expectInSync("loaded");
        // The index finds the items where they stand, as a click and a paint ask it.
        const Clip* last = std::prev(stage.world.timeline->clips.end())->first;
        const QPointF middle = stage.item(last)->sceneBoundingRect().center();
        EXPECT_TRUE(stage.scene->items(middle).contains(stage.item(last)));
    }
}

// Every query of the scene's index walks all the items that ignore the view's transformations, and one for top-level
// items (as each paint makes) searches its findings for the top-level item of each: their number stays the same
// however many clips the scene shows, with their indications and link bars.
TEST(TimelineSync, ItemsThatIgnoreTheViewsTransformationsDoNotComeWithTheClips)
{
    const auto untransformed = [](const TimelineScene& scene) {
        int count = 0;
        for (const QGraphicsItem* item : scene.items()) {
            bool ignores = false;
            for (const QGraphicsItem* up = item; up && !ignores; up = up->parentItem())
                ignores = up->flags().testFlag(QGraphicsItem::ItemIgnoresTransformations);
            count += ignores;
        }
        return count;
    };
    std::vector<int> counts;
    for (const int clips : { 3, 30 }) {
        SCOPED_TRACE(clips);
        SyncStage stage;
        stage.edit([&](Object& e) {
            for (int n = 0; n < clips; ++n) {
                Clip* video = stage.world.clipIn(e, { VideoTrack, n * 1000LL, 1000 }, false, 2000);
                video->sourceDuration = 4000; // twice the speed
                video->effects.push_back(new Effect::Object());
                e.addLink(video, stage.world.clipIn(e, { TitleTrack, n * 1000LL + 200, 500 }), 200);
                e.addLink(video, stage.world.clipIn(e, { LinkedAudioTrack, n * 1000LL + 100, 500 }), 100);
            }
        });
        int indications = 0;
        int bars = 0;
        for (const QGraphicsItem* item : stage.scene->items()) {
            indications += dynamic_cast<const TimelineScene::ClipItem::IndicationItem*>(item) && item->isVisible();
            bars += dynamic_cast<const TimelineScene::LinkItem*>(item) && item->isVisible();
        }
        EXPECT_EQ(indications, 2 * clips);
        EXPECT_EQ(bars, 2 * clips);
        counts.push_back(untransformed(*stage.scene));
    }
    EXPECT_EQ(counts.front(), counts.back());
}

TEST(TimelineSync, AddingToAShownTimelineDoesNotScroll)
{
    SyncStage stage;
    stage.edit([&](Object& e) { stage.world.clipIn(e, { VideoTrack, 0, 40000 }); });
    QScrollBar* bar = stage.view.horizontalScrollBar();
    ASSERT_GT(bar->maximum(), bar->minimum());
    bar->setValue(bar->maximum());
    stage.edit([&](Object& e) { stage.world.clipIn(e, { FreeAudioTrack, 0, 1000 }); });
    EXPECT_EQ(bar->value(), bar->maximum());
    stage.expectInSync("after the second add");
}

TEST(TimelineSync, EditedItemAndStackingOrderFollowTheSelection)
{
    SyncStage stage;
    Clip* a = nullptr;
    Clip* b = nullptr;
    Clip* own = nullptr;
    stage.edit([&](Object& e) {
        a = stage.world.clipIn(e, { VideoTrack, 0, 3000 });
        own = stage.world.clipIn(e, { VideoAudioTrack, 0, 3000 });
        e.addLink(a, own, 0);
        b = stage.world.clipIn(e, { VideoTrack, 3000, 3000 });
    });
    struct Case
    {
        const char* what;
        std::vector<const Clip*> selected;
        const Clip* edited;
    };
    for (const Case& c : std::vector<Case> {
             { "one video clip", { b }, b },
             { "a video clip and its own audio", { a, own }, a },
             { "two video clips", { a, b }, nullptr },
             { "only the own audio", { own }, own },
             { "nothing", {}, nullptr },
         }) {
        SCOPED_TRACE(c.what);
        stage.scene->clearSelection();
        for (const Clip* clip : c.selected)
            stage.item(clip)->setSelected(true);
        stage.scene->updateEditedItem();
        stage.scene->updateZOrder();
        EXPECT_EQ(stage.scene->editedClipItem(), c.edited ? stage.item(c.edited) : nullptr);
        for (const Clip* clip : { a, b, own }) {
            // Selecting a video clip selects its own audio with it.
            const bool selected = std::find(c.selected.begin(), c.selected.end(), clip) != c.selected.end()
                || (clip == own && std::find(c.selected.begin(), c.selected.end(), a) != c.selected.end());
            EXPECT_EQ(stage.item(clip)->isSelected(), selected);
            EXPECT_EQ(stage.item(clip)->zValue(), selected ? 10 : 0);
            EXPECT_EQ(stage.item(clip)->highlight(), clip == c.edited ? 2 : 0);
        }
    }

    // During a gesture the stacking order stays (the edited item during a drag: see the gesture tests).
    stage.scene->clearSelection();
    stage.scene->gesture = true;
    stage.item(b)->setSelected(true);
    stage.scene->updateZOrder();
    EXPECT_EQ(stage.item(b)->zValue(), 0);
    stage.scene->gesture = false;
}

TEST(TimelineSync, BadInputThrowsNothing)
{
    SyncStage stage;
    Clip* a = nullptr;
    stage.edit([&](Object& e) { a = stage.world.clipIn(e, { VideoTrack, 0, 3000 }); });

    // Changes the controller would never announce: a track outside 1 to 5, a clip without a duration.
    Object now = *stage.world.timeline;
    Clip stray;
    stray.type = VideoTrack;
    Clip empty;
    empty.type = TitleTrack;
    now.clips[&stray] = timingOf({ static_cast<TrackType>(9), 0, 1000 }, 0);
    now.clips[&empty] = timingOf({ TitleTrack, 500, 0 }, 0);
    EXPECT_NO_THROW(stage.scene->deliver(stage.world.timeline, &now));
    EXPECT_EQ(stage.item(&stray), nullptr);
    ASSERT_NE(stage.item(&empty), nullptr);
    EXPECT_EQ(stage.item(&empty)->boundingRect().width(), 0);
    stage.view.resize(600, 300);
    stage.view.show();
    stage.view.grab(); // paints every item, the empty one included
    EXPECT_NO_THROW(stage.scene->deliver(&now, stage.world.timeline));
    ControllerWorld::settle();
    EXPECT_EQ(stage.item(&empty), nullptr);
    stage.expectInSync("back to the model");

    // A clip change of a clip the scene shows repaints it; one of an unknown clip does nothing.
    EXPECT_NO_THROW(stage.world.editor.editClip(a, [](Clip& c) { c.broken = true; }));
    ControllerWorld::settle();
    EXPECT_EQ(stage.item(a)->clip(), a);
}

// What each clip item shows besides its place: its size, tool tip and left shift, the transition zone and the
// indicators of a video clip, all in the item's own units. A title's tool tip names the text that stood before its
// last update, which depends on how often it was updated: it is left out.
std::string contentShown(const TimelineScene& scene, const Object& timeline)
{
    std::ostringstream text;
    for (const auto& [clip, timing] : timeline.clips) {
        const TimelineScene::ClipItem* item = scene.clipItem(clip);
        if (!item)
            continue;
        text << "track " << timing.track << " at " << timing.timestamp << ": " << item->pos().x() << ','
             << item->pos().y() << ' ' << item->boundingRect().width() << 'x' << item->boundingRect().height()
             << " shift " << item->leftShift();
        if (timing.track != TitleTrack)
            text << " tip " << item->toolTip().toStdString();
        if (const auto* video = dynamic_cast<const TimelineScene::VideoClipItem*>(item)) {
            if (const TimelineScene::TransitionItem* zone = video->transitionItem()) {
                const QRectF r = zone->rect();
                text << " zone " << zone->isVisible() << ' ' << r.x() << ',' << r.y() << ' ' << r.width() << 'x'
                     << r.height();
            }
            for (const TimelineScene::ClipItem::IndicationItem* mark :
                { video->speedIndicator(), video->effectsIndicator() }) {
                if (mark && mark->isVisible())
                    text << " mark " << mark->pos().x() << ',' << mark->pos().y() << ' ' << mark->maximumVisibleWidth;
            }
        }
        text << '\n';
    }
    return text.str();
}

// An edit draws anew the content of the clips whose width, transition or left shift it changes, and moves the others
// alone: over a long timeline a trim or a move near the start shifts every clip after it, and labelling each shifted
// clip again (its name elided to the tool tip's width, its transition and indicators placed) took a fifth of the
// undo of a trim. Each scene shows what a scene bound afresh to the same timeline shows, to the pixel.
// The timeline shown anew, in a view and scene of their own of the stage's size, as a reload shows it.
struct FreshView
{
    FreshView(const QSize& size, const Object* timeline)
        : scene(new GestureScene(&view))
    {
        view.setAlignment(Qt::AlignLeft | Qt::AlignTop);
        view.setTransformationAnchor(QGraphicsView::NoAnchor);
        view.resize(size);
        view.setScene(scene);
        useTestLook(view);
        scene->setTimeline(timeline);
        view.show();
    }
    ~FreshView()
    {
        scene->setTimeline(nullptr);
        delete scene;
    }
    FreshView(const FreshView&) = delete;
    FreshView& operator=(const FreshView&) = delete;

    TimelineGraphicsView view;
    GestureScene* scene;
};

TEST(TimelineSync, AnEditDrawsAnewOnlyTheClipsItResizes)
{
    SyncStage stage;
    std::vector<Clip*> videos;
    stage.edit([&](Object& e) {
        long long start = 0;
        for (int i = 0; i < 8; ++i) {
            const long long length = 1000 + 250 * (i % 3);
            Clip* video = stage.world.clipIn(e, { VideoTrack, start, length });
            e.addLink(video, stage.world.clipIn(e, { VideoAudioTrack, start, length }), 0);
            if (i % 3 == 1)
                e.addLink(video, stage.world.clipIn(e, { TitleTrack, start + 200, 600 }), 200);
            videos.push_back(video);
            start += length;
        }
    });
    stage.world.editor.editClip(videos[3], [](Clip& c) { c.transition = new Transition::Object(); });
    stage.edit([&](Object& e) { e.clips.at(videos[3]).transitionDuration = 300; });
    stage.view.show();

    const Object loaded = *stage.world.timeline;
    const Object* model = stage.world.timeline;
    struct Edit
    {
        const char* what;
        std::function<void(Object&)> change;
    };
    const std::vector<Edit> edits = {
        { "move the second clip past the next two",
            [&](Object& e) { e.clips.at(videos[1]).timestamp = model->clips.at(videos[4]).timestamp - 1; } },
        { "undo the move", [&](Object& e) { e.clips = loaded.clips, e.links = loaded.links; } },
        { "trim the first clip's end", [&](Object& e) { e.clips.at(videos[0]).duration -= 500; } },
        { "undo the trim", [&](Object& e) { e.clips = loaded.clips, e.links = loaded.links; } },
    };
    for (const Edit& edit : edits) {
        SCOPED_TRACE(edit.what);
        struct Shown
        {
            double x;
            double width;
            qint64 shift;
            long long transition;
            int refreshes;
            bool tipNamesText;
        };
        std::map<const TimelineScene::ClipItem*, Shown> before;
        for (TimelineScene::ClipItem* item : stage.scene->clipItemMap()) {
            before[item] = { item->x(), item->boundingRect().width(), item->leftShift(),
                model->clips.at(item->clip()).transitionDuration, item->contentRefreshes(),
                item->toolTip().startsWith(item->displayText() + '\n') };
        }
        stage.edit(edit.change);
        stage.expectInSync(edit.what);

        int shifted = 0;
        for (TimelineScene::ClipItem* item : stage.scene->clipItemMap()) {
            const Shown& was = before.at(item);
            const bool resized = item->boundingRect().width() != was.width || item->leftShift() != was.shift
                || model->clips.at(item->clip()).transitionDuration != was.transition;
            shifted += !resized && item->x() != was.x;
            // A tool tip that does not name the text yet is brought up to date by a move as well.
            const bool stale = !was.tipNamesText && item->x() != was.x;
            EXPECT_EQ(item->contentRefreshes() - was.refreshes, resized || stale ? 1 : 0)
                << "track " << item->timing().track << " at " << item->x();
        }
        EXPECT_GE(shifted, 4);

        FreshView fresh(stage.view.size(), model);
        ControllerWorld::settle();
        EXPECT_EQ(contentShown(*stage.scene, *model), contentShown(*fresh.scene, *model));
        EXPECT_EQ(stage.view.grab().toImage(), fresh.view.grab().toImage());
    }
}

// Random edits of a stage's timeline from a seed: a pick below n, any clip of the model, and a new clip on one of five
// tracks at a random place and length, half the video ones with a linked audio clip.
class RandomEdits
{
public:
    RandomEdits(SyncStage& stage, unsigned seed)
        : stage(stage)
        , random(seed)
    { }

    int pick(int n) { return int(random() % unsigned(n)); }
    const Clip* anyClip()
    {
        const std::vector<const Clip*> clips = clipsInPlacementOrder(*stage.world.timeline);
        return clips.empty() ? nullptr : clips.at(std::size_t(pick(int(clips.size()))));
    }
    void addClip(const std::array<TrackType, 5>& tracks)
    {
        stage.edit([&](Object& e) {
            const TrackType track = tracks[pick(5)];
            const long long start = pick(20000);
            const long long length = 10 + pick(5000);
            Clip* added = stage.world.clipIn(e, { track, start, length });
            if (track == VideoTrack && pick(2) == 0)
                e.addLink(added, stage.world.clipIn(e, { VideoAudioTrack, start, length }), 0);
        });
    }

private:
    SyncStage& stage;
    std::mt19937 random;
};

// Each seed replays its own edits: 5, 103 and 143 leave a linked-audio or title level unused below others, which a
// lane shows without the gap.
TEST(TimelineSync, RandomEditsKeepTheSceneInStep)
{
    for (const unsigned seed : { 4711u, 5u, 103u, 143u }) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        SyncStage stage;
        RandomEdits random(stage, seed);
        const auto pick = [&random](int n) { return random.pick(n); };
        for (int step = 0; step < 150; ++step) {
            SCOPED_TRACE("step " + std::to_string(step));
            const int choice = pick(10);
            const Clip* clip = random.anyClip();
            if (choice < 3 || !clip) {
                random.addClip({ VideoTrack, VideoTrack, LinkedAudioTrack, TitleTrack, FreeAudioTrack });
            } else if (choice < 5) {
                stage.edit([&](Object& e) { e.clips.at(clip).timestamp = pick(20000); });
            } else if (choice < 6) {
                stage.edit([&](Object& e) { e.clips.at(clip).duration = Clip::MIN_DURATION + pick(4000); });
            } else if (choice < 7) {
                stage.edit([&](Object& e) {
                    const TrackType tracks[] = { LinkedAudioTrack, FreeAudioTrack };
                    if (clip->type == VideoAudioTrack)
                        e.clips.at(clip).track = tracks[pick(2)];
                });
            } else if (choice < 9) {
                if (pick(3) == 0 && stage.item(clip))
                    stage.item(clip)->setSelected(true);
                stage.edit([&](Object& e) { e.removeClip(clip); });
            } else {
                if (!clip->transition)
                    stage.world.editor.editClip(clip, [](Clip& c) { c.transition = new Transition::Object(); });
                stage.edit([&](Object& e) { e.clips.at(clip).transitionDuration = pick(2000); });
            }
            stage.expectInSync("after the step");
            if (HasFailure())
                return;
        }
    }
}

// A change leaves alone the lanes whose items all stand where their clips go; an item that stands away from its clip
// (moved aside, on another row, with another width) puts its lane back in the reconcile, on lanes the change does not
// touch too.
TEST(TimelineSync, AChangeElsewherePutsBackItemsThatStandAwayFromTheirClips)
{
    SyncStage stage;
    std::vector<Clip*> videos;
    Clip* title = nullptr;
    Clip* high = nullptr;
    Clip* sound = nullptr;
    stage.edit([&](Object& e) {
        for (int i = 0; i < 4; ++i) {
            videos.push_back(stage.world.clipIn(e, { VideoTrack, i * 1000LL, 1000 }));
            e.addLink(videos.back(), stage.world.clipIn(e, { VideoAudioTrack, i * 1000LL, 1000 }), 0);
        }
        title = stage.world.clipIn(e, { TitleTrack, 500, 1000 });
        high = stage.world.clipIn(e, { TitleTrack, 1000, 1000, 0, 1 });
        sound = stage.world.clipIn(e, { LinkedAudioTrack, 0, 1000 });
    });
    stage.expectInSync("loaded");
    const auto elsewhere = [&](const char* when) {
        SCOPED_TRACE(when);
        Object changed = *stage.world.timeline;
        changed.clips.at(sound).duration += 100;
        stage.scene->deliver(stage.world.timeline, &changed);
        stage.scene->deliver(&changed, stage.world.timeline);
        stage.expectInSync(when);
    };
    elsewhere("nothing moved");

    stage.item(videos[2])->setX(2500);
    elsewhere("a video clip moved aside");
    const double row = stage.item(title)->y();
    stage.item(title)->setY(stage.item(high)->y());
    elsewhere("a title on the row of another");
    EXPECT_EQ(stage.item(title)->y(), row);
    stage.scene->trackInfo(VideoTrack)
        .tape->moveItem(
            stage.scene->trackInfo(VideoTrack).tape->itemPoint(stage.item(videos[3])), stage.item(videos[0]));
    elsewhere("video clips in another order on their lane");
    // The lane's own order shows at its next layout.
    stage.scene->trackInfo(VideoTrack).tape->updateLayout(nullptr);
    stage.expectInSync("the video lane laid out");
}

// Every clip item as it stands and shows, with its link and its link bar.
std::string linksShown(const SyncStage& stage)
{
    LineLinksSynchronizer* links = stage.scene->linksSynchronizer();
    std::ostringstream text;
    for (TimelineScene::ClipItem* item : stage.scene->clipItemMap()) {
        const LineLinksSynchronizer::LinkDescription link = links->linkMap().value(item);
        text << item->scenePos().x() << ',' << item->scenePos().y() << (item->isVisible() ? " shown" : " hidden");
        if (link.master)
            text << " linked to " << link.master << " at " << link.offset.x() << ',' << link.offset.y();
        if (const QSharedPointer<QGraphicsItem> bar = links->slaveIndicator(item)) {
            const auto* linkItem = dynamic_cast<const TimelineScene::LinkItem*>(bar.data());
            text << " bar " << bar->pos().x() << ',' << bar->pos().y() << (bar->isVisible() ? " shown" : " hidden")
                 << " opacity " << bar->opacity() << (bar->scene() == stage.scene ? "" : " off the scene");
            if (linkItem)
                text << " length " << linkItem->line().length();
        }
        text << '\n';
    }
    return text.str();
}

// Changes of an owner that does not keep slaves aligned: a kept link puts its slave back at its master's start plus
// the offset and keeps its bar; a changed offset moves the slave, one beyond the master hides it and its bar, and a
// link gone leaves the master without the slave.
TEST(TimelineSync, SlavesStandWhereTheirLinksPutThem)
{
    SyncStage stage;
    Clip* video = nullptr;
    Clip* title = nullptr;
    stage.edit([&](Object& e) {
        video = stage.world.clipIn(e, { VideoTrack, 0, 4000 });
        title = stage.world.clipIn(e, { TitleTrack, 1000, 1000 });
    });
    ASSERT_EQ(stage.world.timeline->links.at(title).master, video);
    LineLinksSynchronizer* links = stage.scene->linksSynchronizer();
    const QGraphicsItem* bar = links->slaveIndicator(stage.item(title)).data();
    ASSERT_NE(bar, nullptr);

    Object moved = *stage.world.timeline;
    moved.clips.at(title).timestamp = 2500;
    stage.scene->deliver(stage.world.timeline, &moved);
    EXPECT_EQ(stage.item(title)->x(), 1000);
    EXPECT_TRUE(stage.item(title)->isVisible());
    EXPECT_EQ(links->slaveIndicator(stage.item(title)).data(), bar);

    Object further = moved;
    further.links.at(title).offset = 3000;
    stage.scene->deliver(&moved, &further);
    EXPECT_EQ(stage.item(title)->x(), 3000);
    EXPECT_EQ(links->linkMap().value(stage.item(title)).offset, QPointF(3000, 0));
    EXPECT_TRUE(stage.item(title)->isVisible());
    // A changed link keeps its slave's bar too, brought to where a new one would stand: replacing the bars cost the
    // scene's index a walk of its items each, which made the load of a large timeline quadratic.
    EXPECT_EQ(links->slaveIndicator(stage.item(title)).data(), bar);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->scene(), stage.scene);
    EXPECT_EQ(bar->pos().x(), stage.item(title)->scenePos().x());

    Object beyond = further;
    beyond.links.at(title).offset = 4000;
    stage.scene->deliver(&further, &beyond);
    EXPECT_FALSE(stage.item(title)->isVisible());
    ASSERT_TRUE(links->slaveIndicator(stage.item(title)));
    EXPECT_FALSE(links->slaveIndicator(stage.item(title))->isVisible());

    Object unlinked = beyond;
    unlinked.links.erase(title);
    stage.scene->deliver(&beyond, &unlinked);
    EXPECT_EQ(links->linkMap().value(stage.item(title)).master, nullptr);
    EXPECT_TRUE(links->slaves(stage.item(video)).isEmpty());

    stage.scene->deliver(&unlinked, stage.world.timeline);
    stage.expectInSync("back to the model");
    EXPECT_EQ(links->linkMap().value(stage.item(title)).master, stage.item(video));
}

// A project opened with many linked clips that overlap (own audio longer than its video, linked audio and titles over
// each other and the next clip's) comes in one change: its slaves stand, show and level as the model says, and as
// linking them one at a time puts them.
TEST(TimelineSync, ALoadOfOverlappingLinkedClipsPlacesThemAsLinkingEachDoes)
{
    SyncStage stage;
    stage.edit([&](Object& e) {
        long long start = 0;
        for (int i = 0; i < 40; ++i) {
            const long long length = 1000 + (i % 4) * 250;
            Clip* video = stage.world.clipIn(e, { VideoTrack, start, length });
            e.addLink(video, stage.world.clipIn(e, { VideoAudioTrack, start, length + 700 }), 0);
            for (int k = 0; k < (i % 3 == 0 ? 2 : 0); ++k) {
                const long long offset = 100 + 300 * k;
                e.addLink(video, stage.world.clipIn(e, { LinkedAudioTrack, start + offset, 1500 + 600 * k }), offset);
                Clip* title = stage.world.clipIn(e, { TitleTrack, start + offset, 2500 });
                e.clips.at(title).trackLevel = k;
                e.addLink(video, title, offset);
            }
            start += length;
        }
    });
    stage.expectInSync("after the load");
    const std::string loaded = linksShown(stage);
    LineLinksSynchronizer* links = stage.scene->linksSynchronizer();
    links->resetLinks();
    for (const auto& [clip, link] : stage.world.timeline->links)
        links->addLink(stage.item(clip), stage.item(link.master), QPointF(double(link.offset), 0));
    EXPECT_EQ(loaded, linksShown(stage));
    stage.expectInSync("linked one at a time");
}

// After each change the links equal those that dropping every link and adding the model's ones afresh gives: the
// model's links, slaves in place and shown while within their masters, a bar as a new link gets, no other bar. A
// link kept by a change keeps its bar; a link bar whose link goes is deleted.
TEST(TimelineSync, LinksAfterAChangeEqualThoseLoadedAfresh)
{
    SyncStage stage;
    RandomEdits random(stage, 1913);
    const auto pick = [&random](int n) { return random.pick(n); };
    LineLinksSynchronizer* links = stage.scene->linksSynchronizer();
    const auto loadAfresh = [&] {
        links->resetLinks();
        for (const auto& [clip, link] : stage.world.timeline->links) {
            TimelineScene::ClipItem* slave = stage.item(clip);
            TimelineScene::ClipItem* master = stage.item(link.master);
            if (slave && master)
                links->addLink(slave, master, QPointF(double(link.offset), 0));
        }
    };
    for (int step = 0; step < 120; ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        const int choice = pick(8);
        const Clip* clip = random.anyClip();
        if (choice < 3 || !clip) {
            random.addClip({ VideoTrack, VideoTrack, LinkedAudioTrack, TitleTrack, TitleTrack });
        } else if (choice < 5) {
            stage.edit([&](Object& e) { e.clips.at(clip).timestamp = pick(20000); });
        } else if (choice < 7) {
            stage.edit([&](Object& e) { e.clips.at(clip).duration = Clip::MIN_DURATION + pick(4000); });
        } else {
            stage.edit([&](Object& e) { e.removeClip(clip); });
        }
        // A bar that stays: the one of a link that an edit of an unlinked free audio clip leaves alone.
        std::map<const QGraphicsItem*, const QGraphicsItem*> bars;
        for (TimelineScene::ClipItem* item : stage.scene->clipItemMap())
            bars[item] = links->slaveIndicator(item).data();
        stage.edit([&](Object& e) { stage.world.clipIn(e, { FreeAudioTrack, pick(20000), 100 }); });
        for (TimelineScene::ClipItem* item : stage.scene->clipItemMap()) {
            if (bars.count(item))
                EXPECT_EQ(links->slaveIndicator(item).data(), bars[item]);
        }
        const std::string kept = linksShown(stage);
        std::size_t linked = 0;
        for (const auto& entry : stage.world.timeline->links)
            linked += stage.item(entry.first) && stage.item(entry.second.master);
        EXPECT_EQ(std::size_t(links->linkMap().size()), linked);
        loadAfresh();
        EXPECT_EQ(kept, linksShown(stage));
        stage.expectInSync("after the step");
        if (HasFailure())
            break;
    }
}

// What a scene shows of each clip of the model, in the model's order and with no address in it: the item's place,
// size, depth, visibility and tool tip, its link (the master named by its clip's place) and its link bar.
std::string everythingShown(const TimelineScene& scene, const Object& timeline)
{
    std::ostringstream text;
    LineLinksSynchronizer* links = scene.linksSynchronizer();
    for (const auto& [clip, timing] : timeline.clips) {
        const TimelineScene::ClipItem* item = scene.clipItem(clip);
        text << "track " << timing.track << " at " << timing.timestamp << ": ";
        if (!item) {
            text << "no item\n";
            continue;
        }
        text << item->scenePos().x() << ',' << item->scenePos().y() << ' ' << item->boundingRect().width() << 'x'
             << item->boundingRect().height() << " z " << item->zValue() << (item->isVisible() ? " shown" : " hidden")
             << " opacity " << item->opacity() << " shift " << item->leftShift();
        if (timing.track != TitleTrack)
            text << " tip " << item->toolTip().toStdString();
        auto* clipItem = const_cast<TimelineScene::ClipItem*>(item);
        const LineLinksSynchronizer::LinkDescription link = links->linkMap().value(clipItem);
        if (const auto* master = dynamic_cast<const TimelineScene::ClipItem*>(link.master))
            text << " linked to the clip at " << timeline.clips.at(master->clip()).timestamp << " by "
                 << link.offset.x();
        if (const QSharedPointer<QGraphicsItem> bar = links->slaveIndicator(clipItem)) {
            const auto* linkItem = dynamic_cast<const TimelineScene::LinkItem*>(bar.data());
            text << " bar " << bar->pos().x() << ',' << bar->pos().y() << (bar->isVisible() ? " shown" : " hidden")
                 << " opacity " << bar->opacity() << " z " << bar->zValue()
                 << (bar->scene() == &scene ? "" : " off the scene");
            if (linkItem)
                text << " length " << linkItem->line().length() << " bounds " << bar->boundingRect().width() << 'x'
                     << bar->boundingRect().height();
        }
        text << '\n';
    }
    return text.str();
}

// The edits of a user over a timeline of some dozens of linked clips (splits, deletions, their undos, a master
// deleted apart from its slaves and brought back) leave every item, link and link bar as a scene bound afresh to the
// same timeline shows them, to the pixel: each edit shifts the clips after it, and the scene keeps what it can of
// its lanes, its links and their bars from one change to the next.
TEST(TimelineSync, EditsOfALinkedTimelineShowWhatAFreshSceneShows)
{
    SyncStage stage;
    std::vector<Clip*> videos;
    std::map<Clip*, std::vector<Clip*>> slaves;
    stage.edit([&](Object& e) {
        long long start = 0;
        for (int i = 0; i < 30; ++i) {
            const long long length = 1000 + 250 * (i % 3);
            Clip* video = stage.world.clipIn(e, { VideoTrack, start, length });
            Clip* own = stage.world.clipIn(e, { VideoAudioTrack, start, length });
            e.addLink(video, own, 0);
            slaves[video].push_back(own);
            if (i % 3 == 1) {
                Clip* title = stage.world.clipIn(e, { TitleTrack, start + 200, 600 });
                e.addLink(video, title, 200);
                Clip* audio = stage.world.clipIn(e, { LinkedAudioTrack, start + 100, 1500 });
                e.addLink(video, audio, 100);
                slaves[video].push_back(title);
                slaves[video].push_back(audio);
            }
            videos.push_back(video);
            start += length;
        }
    });
    stage.world.editor.editClip(videos[5], [](Clip& c) { c.transition = new Transition::Object(); });
    stage.edit([&](Object& e) { e.clips.at(videos[5]).transitionDuration = 300; });
    stage.view.resize(900, 400);
    stage.view.show();
    stage.item(videos[7])->setSelected(true);
    ControllerWorld::settle();

    const Object* model = stage.world.timeline;
    // An undo as the user's gets it: the clips the edit took away come back as new clips, in their places and links.
    struct Kind
    {
        TrackType type;
        bool unlimited;
        long long sourceDuration;
    };
    Object last;
    std::map<const Clip*, Kind> kinds;
    const auto remember = [&] {
        last = *model;
        kinds.clear();
        for (const auto& entry : model->clips)
            kinds[entry.first] = { entry.first->type, entry.first->unlimitedDuration, entry.first->sourceDuration };
    };
    const auto undo = [&] {
        std::map<const Clip*, Clip*> back;
        stage.edit([&](Object& e) {
            std::vector<const Clip*> added;
            for (const auto& entry : e.clips) {
                if (!last.clips.count(entry.first))
                    added.push_back(entry.first);
            }
            for (const Clip* clip : added) {
                e.links.erase(clip);
                e.removeClip(clip);
            }
            // Which clips stayed is settled before any clip is made again: a new clip may take the address of one
            // that went, and would pass for it.
            for (const auto& [clip, timing] : last.clips) {
                if (e.clips.count(clip)) {
                    e.clips.at(clip) = timing;
                    back[clip] = const_cast<Clip*>(clip);
                }
            }
            for (const auto& [clip, timing] : last.clips) {
                if (back.count(clip))
                    continue;
                auto* again = new Clip();
                again->timeline = model;
                again->type = kinds.at(clip).type;
                again->unlimitedDuration = kinds.at(clip).unlimited;
                again->sourceDuration = kinds.at(clip).sourceDuration;
                e.clips[again] = timing;
                back[clip] = again;
            }
            e.links.clear();
            for (const auto& [slave, link] : last.links) {
                Link again = link;
                again.master = back.at(link.master);
                e.links[back.at(slave)] = again;
            }
        });
        // The clips that were gone before the edit stay gone.
        const auto again = [&back](Clip* clip) {
            const auto found = back.find(clip);
            return found != back.end() ? found->second : nullptr;
        };
        for (Clip*& video : videos)
            video = again(video);
        std::map<Clip*, std::vector<Clip*>> slavesBack;
        for (auto& [video, own] : slaves) {
            for (Clip* slave : own)
                slavesBack[again(video)].push_back(again(slave));
        }
        slaves = slavesBack;
    };
    const auto split = [&](std::map<const Clip*, long long> offsets) {
        remember();
        stage.world.editor.send(Timeline::SplitRequest(model, std::move(offsets)));
        ControllerWorld::settle();
    };
    const auto remove = [&](Clip* video, bool withSlaves) {
        remember();
        stage.edit([&](Object& e) {
            if (withSlaves) {
                for (Clip* slave : slaves[video]) {
                    e.links.erase(slave);
                    e.removeClip(slave);
                }
            }
            e.removeClip(video);
        });
    };
    struct Edit
    {
        const char* what;
        std::function<void()> run;
    };
    // A new clip put before another takes that one's linked audio: a master that comes with a slave whose item stands.
    const auto insertMaster = [&] {
        remember();
        stage.edit([&](Object& e) {
            Clip* audio = slaves[videos[13]].back();
            Clip* video = stage.world.clipIn(e, { VideoTrack, model->clips.at(videos[13]).timestamp, 800 });
            e.addLink(video, audio, 100);
        });
    };
    const std::vector<Edit> edits = {
        { "put a clip before the fourteenth that takes its linked audio", insertMaster },
        { "undo putting it", undo },
        { "split the second clip before its title and after its audio",
            [&] {
                split({ { videos[1], 150 } });
            } },
        { "undo the split", undo },
        { "delete the second clip with its slaves", [&] { remove(videos[1], true); } },
        { "undo the delete", undo },
        { "delete the fifth clip, a master, whose slaves go with it", [&] { remove(videos[4], false); } },
        { "undo the delete of the master", undo },
        { "delete the first clip with its audio", [&] { remove(videos[0], true); } },
        { "split three clips at once",
            [&] {
                split({ { videos[2], 300 }, { videos[10], 50 }, { videos[19], 500 } });
            } },
        { "undo the splits", undo },
        { "delete a clip late in the timeline with its slaves", [&] { remove(videos[28], true); } },
        { "undo that delete", undo },
    };
    for (const Edit& edit : edits) {
        SCOPED_TRACE(edit.what);
        const std::size_t clipsBefore = model->clips.size();
        edit.run();
        EXPECT_NE(model->clips.size(), clipsBefore);
        stage.expectInSync(edit.what);

        FreshView fresh(stage.view.size(), model);
        for (const Clip* clip : stage.world.editor.selected()) {
            if (fresh.scene->clipItem(clip))
                fresh.scene->clipItem(clip)->setSelected(true);
        }
        ControllerWorld::settle();
        EXPECT_EQ(everythingShown(*stage.scene, *model), everythingShown(*fresh.scene, *model));
        EXPECT_EQ(stage.view.grab().toImage(), fresh.view.grab().toImage());
        if (HasFailure())
            break;
    }
}

} // namespace
