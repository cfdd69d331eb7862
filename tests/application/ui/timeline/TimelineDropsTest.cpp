// Drops onto a shown timeline panel over the real timeline controller: the drop line of transitions and titles on
// its lanes, the requests that files, folders, transitions and titles become, the playhead during a file drag, and
// the drags the scene refuses (outside drags of the archive formats, payloads that are no record of their kind, a
// transition without a clip, an unbound scene).
#include "DropStage.h"
#include "GestureStage.h"
#include "PlaceholderLineItem.h"
#include "TrackHeaderItem.h"

#include "Overlay/Preset.h"
#include "Transition/Object.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace TimelineViewTest;
using Lines = std::vector<std::string>;

// The four clips that shootFilm() lays out; null until it has run. The video lane is filled
// without a gap from 0 to 8000, so 0, 4000 and 8000 are the video anchors that the expected times
// in the tests below come from.
struct DropFilm
{
    Clip* a = nullptr; // video 0-4000
    Clip* own = nullptr; // its own audio
    Clip* title = nullptr; // linked to a at 1000, 2000 long
    Clip* b = nullptr; // video 4000-8000
};

// A shown panel with the film and a request log; the drags come from the panel itself unless told otherwise.
struct DropStage : GestureStage
{
    // The log can watch world.timeline here because the GestureStage base is built before the
    // members. The extension list decides which dropped files are accepted, and the unusual colour
    // and width let the line's pen be told from a default one.
    DropStage()
        : log(world.timeline)
    {
        panel.setSupportedFileExtensions({ "*.mp4", "*.png", "*.wav" });
        view()->setPlaceholderLineColor(QColor("#ffcc00"));
        view()->setPlaceholderLineWidth(3);
    }
    // Call this once before using f. The log receives its clip list last, after the clips exist,
    // and the order of that list gives the numbers in the logged transition requests: 0 is a and 3
    // is b.
    void shootFilm()
    {
        edit([&](Object& e) {
            // The first two clips show 4000 ms of a 10000 ms source.
            f.a = world.clipIn(e, { VideoTrack, 0, 4000 }, false, 10000);
            f.own = world.clipIn(e, { VideoAudioTrack, 0, 4000 }, false, 10000);
            f.title = world.clipIn(e, { TitleTrack, 1000, 2000 });
            f.b = world.clipIn(e, { VideoTrack, 4000, 4000 });
            e.addLink(f.a, f.own, 0);
            // The offset is the title's start counted from the start of a, 1000 - 0, and so agrees
            // with the timing given above.
            e.addLink(f.a, f.title, 1000);
        });
        markers.attach(world.timeline->composition);
        ControllerWorld::settle();
        log.clips = { f.a, f.own, f.title, f.b };
    }
    // The middle of a lane's height, `dy` pixels further down.
    double laneY(TrackType track, double dy = 0) const
    {
        // The lane is measured from its header at the time of the call, so ask again after
        // something that shows, hides or moves lanes.
        return scene()->trackInfo(track).header->sceneBoundingRect().center().y() + dy;
    }
    QRectF laneRect(TrackType track) const { return scene()->trackInfo(track).header->sceneBoundingRect(); }
    // The source widget is what marks a drag as the panel's own. With `ours` false it is null, as
    // for a drag out of another program, and the archive formats are then refused.
    bool send(QEvent::Type type, const QMimeData& data, const QPointF& at, bool ours = true)
    {
        return sendDrag(scene(), type, &data, at, ours ? view() : nullptr);
    }
    TimelineScene::PlaceholderLineItem* line() const { return scene()->placeholderLineItem(); }
    bool titleLaneShown() const { return scene()->trackInfo(TitleTrack).header->isVisible(); }

    DropFilm f;
    RequestLog log;
};

// Sets the description and nothing else, so tests can recognise the transition on a clip; the 2000
// ms in the expected requests is not given here.
Transition::Object transitionNamed(const char* description)
{
    Transition::Object transition;
    transition.description = description;
    return transition;
}

// One item is enough for a preset that can be dropped as a title; the text goes in as markup.
Overlay::Preset presetWithText(const char* html)
{
    Overlay::Preset preset;
    Overlay::Item text;
    text.type = 1;
    text.text = html;
    preset.items.push_back(text);
    return preset;
}

TEST(TimelineDrops, TheDropLineStandsOnTheLaneAndTimeTheDragWouldTake)
{
    DropStage stage;
    stage.shootFilm();
    // Both payloads are kept for the whole test, since every event of a drag hands the scene a
    // pointer to the same data.
    const auto title = recordDrag(presetWithText("<p>Hi</p>"));
    const auto transition = recordDrag(transitionNamed("Fade"));

    ASSERT_TRUE(stage.send(QEvent::GraphicsSceneDragEnter, *title, QPointF(100, stage.laneY(VideoTrack))));
    EXPECT_FALSE(stage.line()->isVisible()) << "the line shows from the first move";
    const QRectF video = stage.laneRect(VideoTrack);
    const QRectF titles = stage.laneRect(TitleTrack);
    // With the two lanes touching, a point at video.top() lies on the edge of both, which is what
    // makes the border case below a real choice between them.
    ASSERT_EQ(titles.bottom(), video.top()) << "the titles lane stands on the video lane";

    // `at` is a scene point, with x in ms; `track` and `position` are the lane and the time
    // expected of the line.
    struct Case
    {
        const char* name;
        QPointF at;
        TrackType track;
        long long position;
    };
    // Away from the titles lane the nearest video anchor decides. 1500 is 1500 from 0 and 2500
    // from 4000, so 0; 5900 is 1900 from 4000 and 2100 from 8000, so 4000; 7100 goes to 8000. On
    // the titles lane the time is free up to the video's end, so 9500 becomes 8000. The line may
    // stand at -50, though the request sent at a drop is held at 0.
    const Case titleCases[] = {
        { "titles lane: the pointer's time, truncated", { 4567.8, stage.laneY(TitleTrack) }, TitleTrack, 4567 },
        { "video lane: the nearest anchor", { 1500, stage.laneY(VideoTrack) }, VideoTrack, 0 },
        { "over an audio lane: the video lane's anchor", { 5900, stage.laneY(FreeAudioTrack) }, VideoTrack, 4000 },
        { "below the lanes", { 7100, video.bottom() + 400 }, VideoTrack, 8000 },
        { "right of the video's end, even on the titles lane", { 9500, stage.laneY(TitleTrack) }, TitleTrack, 8000 },
        { "on the border of video and titles: video", { 4567.8, video.top() }, VideoTrack, 4000 },
        { "on the titles lane's top edge", { 2222.2, titles.top() }, TitleTrack, 2222 },
        { "left of time 0 on the titles lane: no lower bound", { -50, stage.laneY(TitleTrack) }, TitleTrack, -50 },
    };
    // No new entry comes between the cases, so each move has to replace both the lane and the time
    // that the former one left.
    for (const Case& c : titleCases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(stage.send(QEvent::GraphicsSceneDragMove, *title, c.at));
        ASSERT_TRUE(stage.line()->isVisible());
        EXPECT_EQ(stage.line()->track(), c.track);
        EXPECT_EQ(stage.line()->position(), c.position);
        const QRectF lane = stage.laneRect(c.track);
        // The line's own x is 0 because the time is held in its position; the y values are those
        // of the lane in the scene.
        EXPECT_EQ(stage.line()->line(), QLineF(0, lane.top(), 0, lane.bottom())) << "the line spans its lane";
        EXPECT_EQ(stage.line()->pen().color(), QColor("#ffcc00"));
        EXPECT_EQ(stage.line()->pen().width(), 3);
        EXPECT_EQ(stage.line()->pen().capStyle(), Qt::SquareCap);
    }
    EXPECT_EQ(stage.playhead(), 0) << "a title drag does not move the playhead before the drop";
    EXPECT_TRUE(stage.send(QEvent::GraphicsSceneDragLeave, *title, QPointF(0, 0)));
    EXPECT_FALSE(stage.line()->isVisible());

    // A transition always lands on the video lane, at the joints of the video clips only.
    ASSERT_TRUE(stage.send(QEvent::GraphicsSceneDragEnter, *transition, QPointF(100, stage.laneY(VideoTrack))));
    // 1200 is nearer to 0 than to 4000, yet 4000 is expected: a transition belongs to the clip
    // left of a joint, and nothing lies left of 0. 6500 is 2500 from 4000 and 1500 from 8000, so
    // it goes to 8000, the end of the last clip.
    const Case transitionCases[] = {
        { "over the titles lane", { 1200, stage.laneY(TitleTrack) }, VideoTrack, 4000 },
        { "over the video lane", { 6500, stage.laneY(VideoTrack) }, VideoTrack, 8000 },
        { "beyond the end", { 20000, stage.laneY(VideoTrack) }, VideoTrack, 8000 },
    };
    for (const Case& c : transitionCases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(stage.send(QEvent::GraphicsSceneDragMove, *transition, c.at));
        EXPECT_EQ(stage.line()->track(), c.track);
        EXPECT_EQ(stage.line()->position(), c.position);
    }
    EXPECT_TRUE(stage.send(QEvent::GraphicsSceneDragLeave, *transition, QPointF(0, 0)));
    EXPECT_FALSE(stage.line()->isVisible());
    EXPECT_TRUE(stage.log.lines.empty()) << "nothing is sent before a drop";
}

TEST(TimelineDrops, FilesAndFoldersBecomeOneRequestEachAtTheDropInUrlOrder)
{
    DropStage stage;
    stage.shootFilm();
    const QString r = stage.folder.path();
    // The files have to exist on disk, as a dropped folder is searched for its contents. The upper
    // case MP4 checks that the extension is matched without regard to case, and .keep leaves a
    // folder with nothing in it to import. The path is made first because opening a file does not
    // create its folders.
    for (const QString& name :
        { "/one.mp4", "/two.png", "/folder/three.wav", "/folder/deep/four.MP4", "/folder/skip.txt", "/empty/.keep" }) {
        QDir().mkpath(QFileInfo(r + name).absolutePath());
        QFile file(r + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // The caller owns the returned data and must keep it until both the entry and the drop have
    // been sent.
    const auto paths = [&](const std::vector<const char*>& names) {
        QList<QUrl> urls;
        for (const char* name : names)
            urls << QUrl::fromLocalFile(r + name);
        auto data = std::make_unique<QMimeData>();
        data->setUrls(urls);
        return data;
    };
    QSignalSpy focus(stage.scene(), &TimelineScene::focusRequested);

    // `accepted` is expected of the entry and of the drop alike; `sent` is the complete log, in
    // order.
    struct Case
    {
        const char* name;
        std::vector<const char*> urls;
        double x;
        bool accepted;
        Lines sent;
    };
    const std::string R = r.toStdString();
    // The time is truncated, 12345.9 to 12345, and held at 0 on the left, -250.5 to 0. A folder is
    // unfolded where it stands in the list, with its subfolders, before the next URL. Inside a
    // folder skip.txt is passed over silently, but as the sole URL it makes the scene refuse the
    // drag. Duplicates are kept.
    const Case cases[] = {
        { "three files at x 12345.9", { "/two.png", "/one.mp4", "/folder/three.wav" }, 12345.9, true,
            { "file " + R + "/two.png @12345", "file " + R + "/one.mp4 @12345",
                "file " + R + "/folder/three.wav @12345" } },
        { "left of time 0", { "/one.mp4" }, -250.5, true, { "file " + R + "/one.mp4 @0" } },
        { "a folder and a file inside it: the file twice", { "/folder", "/folder/three.wav" }, 4000, true,
            { "file " + R + "/folder/three.wav @4000", "file " + R + "/folder/deep/four.MP4 @4000",
                "file " + R + "/folder/three.wav @4000" } },
        { "an empty folder is accepted and sends nothing", { "/empty" }, 100, true, {} },
        { "an unsupported file is refused", { "/folder/skip.txt" }, 100, false, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One stage serves all cases, so the log and the focus count start afresh each time.
        stage.log.lines.clear();
        focus.clear();
        const auto data = paths(c.urls);
        // Files from the file manager: a drag from another program.
        Qt::DropAction action = Qt::IgnoreAction;
        // The action goes in as IgnoreAction, so a CopyAction afterwards must have been set by the
        // scene.
        EXPECT_EQ(
            sendDrag(stage.scene(), QEvent::GraphicsSceneDragEnter, data.get(), QPointF(c.x, 30), nullptr, &action),
            c.accepted);
        if (c.accepted)
            EXPECT_EQ(action, Qt::CopyAction);
        // The drop is sent even after a refused entry, because the scene has to turn it down by
        // itself as well.
        EXPECT_EQ(
            sendDrag(stage.scene(), QEvent::GraphicsSceneDrop, data.get(), QPointF(c.x, 30), nullptr), c.accepted);
        EXPECT_EQ(stage.log.lines, c.sent);
        // A refused entry still asks for the focus once; a refused drop adds nothing to that.
        EXPECT_EQ(focus.count(), c.accepted ? 2 : 1) << "the entry and an accepted drop ask for the focus";
        EXPECT_FALSE(stage.line()->isVisible()) << "files never show the drop line";
    }
}

TEST(TimelineDrops, DuringAFileDragThePlayheadFollowsThePointerWithinTheComposition)
{
    DropStage stage;
    stage.shootFilm();
    // The span gives the playhead its bounds, 0 and 8000, which the moves below overshoot on both
    // sides.
    stage.markers.span(stage.world.timeline->composition, 0, 8000);
    QMimeData data;
    data.setUrls({ QUrl::fromLocalFile(stage.folder.path() + "/any.mp4") });

    ASSERT_TRUE(stage.send(QEvent::GraphicsSceneDragEnter, data, QPointF(10, 30), false));
    // 5000.7 is truncated to 5000, 12000 stops at 8000 and -300 at 0. The last move ends inside
    // the bounds at a value of its own, so the check after leaving can tell a kept playhead from
    // one that was reset.
    const std::pair<double, long long> moves[] = { { 5000.7, 5000 }, { 12000, 8000 }, { -300, 0 }, { 2500, 2500 } };
    for (const auto& [x, expected] : moves) {
        EXPECT_TRUE(stage.send(QEvent::GraphicsSceneDragMove, data, QPointF(x, 30), false));
        EXPECT_EQ(stage.playhead(), expected) << x;
        EXPECT_FALSE(stage.line()->isVisible());
    }
    EXPECT_TRUE(stage.send(QEvent::GraphicsSceneDragLeave, data, QPointF(2500, 30), false));
    EXPECT_EQ(stage.playhead(), 2500) << "leaving keeps the playhead where the drag left it";
}

TEST(TimelineDrops, ATransitionGoesToTheClipLeftOfTheJointOrToTheLastClip)
{
    DropStage stage;
    stage.shootFilm();
    const double y = stage.laneY(VideoTrack);

    const auto fade = recordDrag(transitionNamed("Fade"));
    // Only the last point matters for the target: 3900 is 100 ms from the joint at 4000, and the
    // clip that ends there is a, number 0 in the log.
    ASSERT_TRUE(dragAndDrop(stage.scene(), fade.get(), { { 1000, y }, { 3900, y } }, stage.view()));
    EXPECT_EQ(stage.log.lines, (Lines { "transition 0 2000" })) << "the joint of a and b: a";
    ASSERT_NE(stage.f.a->transition, nullptr) << "the controller attached it";
    EXPECT_EQ(stage.f.a->transition->description, "Fade");
    // The length is kept in the clip's timing on the timeline, apart from the transition object,
    // so both are checked.
    EXPECT_EQ(stage.timeline().clips.at(stage.f.a).transitionDuration, 2000);
    EXPECT_FALSE(stage.line()->isVisible());
    // Every line the audit returns is a broken rule of the timeline and is reported as a failure
    // of its own.
    for (const auto& line : Audit::check(stage.timeline()))
        ADD_FAILURE() << line;

    stage.log.lines.clear();
    const auto wipe = recordDrag(transitionNamed("Wipe"));
    // 15000 lies past the last clip, so the line stands at 8000 and the clip to its left is b,
    // number 3. The fade already on a does not get in the way.
    ASSERT_TRUE(dragAndDrop(stage.scene(), wipe.get(), { { 1000, y }, { 15000, y } }, stage.view()));
    EXPECT_EQ(stage.log.lines, (Lines { "transition 3 2000" })) << "at the lane's end: the last clip";
}

TEST(TimelineDrops, ADragOfferingBothArchivedKindsIsATransitionDrag)
{
    DropStage stage;
    stage.shootFilm();
    const double y = stage.laneY(VideoTrack);
    auto both = recordDrag(transitionNamed("Both"));
    // Adds the title format beside the transition already in the data, so both kinds are on offer
    // in one drag.
    both->setData(Overlay::Preset::mimeType, DragData::write(presetWithText("x")));
    // The drag begins over the titles lane, where a title would be at home, to show that the lane
    // does not change which kind is taken.
    ASSERT_TRUE(
        dragAndDrop(stage.scene(), both.get(), { { 1000, stage.laneY(TitleTrack) }, { 3900, y } }, stage.view()));
    EXPECT_EQ(stage.log.lines, (Lines { "transition 0 2000" }));
    // The one entry is the film's own title.
    EXPECT_EQ(stage.timeline().trackTiming(TitleTrack).size(), 1u) << "no title came of it";
}

TEST(TimelineDrops, ArchivedDataThatIsNoRecordOfItsKindIsRefusedAndChangesNothing)
{
    DropStage stage;
    stage.shootFilm();
    const double y = stage.laneY(VideoTrack);
    // The shape and the number of undo steps are both kept for comparison, as a refused drop must
    // leave neither a change nor an undo step behind.
    const auto before = shapeOf(stage.timeline());
    const int steps = stage.undoSteps();

    // Just the type name is swapped in bytes that are otherwise a proper transition archive, so
    // the name is all that is wrong with them.
    QByteArray unregistered = DragData::write(transitionNamed("Fade"));
    unregistered.replace("Transition::Object", "NoSuchTransitionKind");
    // In the two cases from outside the bytes are a proper record of their type, which leaves the
    // missing source widget as the reason for the refusal.
    const struct
    {
        const char* name;
        QString type;
        QByteArray bytes;
        bool fromOutside;
    } cases[] = {
        { "an unregistered name", Transition::Object::mimeType, unregistered, false },
        { "a clip archive", Transition::Object::mimeType, DragData::write(Clip()), false },
        { "bytes that are not XML", Transition::Object::mimeType, "\x01\x02 no archive", false },
        { "a valid transition from another program", Transition::Object::mimeType,
            DragData::write(transitionNamed("Fade")), true },
        { "a title under the title type from another program", Overlay::Preset::mimeType,
            DragData::write(presetWithText("x")), true },
        { "a transition under the title type", Overlay::Preset::mimeType, DragData::write(transitionNamed("F")),
            false },
        { "not XML under the title type", Overlay::Preset::mimeType, "<oops", false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QMimeData data;
        data.setData(c.type, c.bytes);
        QWidget* source = c.fromOutside ? nullptr : stage.view();
        EXPECT_FALSE(dragAndDrop(stage.scene(), &data, { { 1000, y }, { 3900, y } }, source));
        // Settling first gives work that was put off the chance to run, so a late change would
        // show in the checks below.
        ControllerWorld::settle();
        EXPECT_TRUE(stage.log.lines.empty());
        EXPECT_FALSE(stage.line()->isVisible()) << "the line goes as after any drop";
        EXPECT_EQ(shapeOf(stage.timeline()), before);
        EXPECT_EQ(stage.f.a->transition, nullptr);
    }
    EXPECT_EQ(stage.undoSteps(), steps);
}

TEST(TimelineDrops, ATitleLandsWhereTheLineStandsAndThePlayheadGoesThereFirst)
{
    DropStage stage;
    stage.shootFilm();
    std::vector<long long> playheadAtRequest;
    // Notes where the playhead stands at the moment a title request arrives. Looking at it after
    // the drop could not tell whether it moved before the request or after it.
    struct Watch : RequestLog
    {
        // Agent is a virtual base, so this most derived class has to construct it itself; the
        // arguments RequestLog gives it do not count here.
        Watch(const Object* timeline, const Composition::Marker& marker, std::vector<long long>& seen)
            : Message::Details::Agent("TitleWatch", false)
            , RequestLog(timeline)
            , marker(marker)
            , seen(seen)
        { }
        // The playhead is read before the request is passed on to the base, which logs it.
        // Overriding one overload hides the others, hence the using declaration below.
        void notify(const TitleAddRequest& r) override
        {
            seen.push_back(marker.position);
            RequestLog::notify(r);
        }
        using RequestLog::notify;
        // The marker and the list are held by reference; both are declared before the watch in the
        // test and so outlive it.
        const Composition::Marker& marker;
        std::vector<long long>& seen;
    } watch(stage.world.timeline, stage.markers.marker, playheadAtRequest);

    const auto title = recordDrag(presetWithText("<p>Hi</p>"));
    const double onTitles = stage.laneY(TitleTrack);
    const double onVideo = stage.laneY(VideoTrack);
    ASSERT_TRUE(dragAndDrop(stage.scene(), title.get(), { { 2000, onTitles }, { 5678.9, onTitles } }, stage.view()));
    ASSERT_TRUE(dragAndDrop(stage.scene(), title.get(), { { 2000, onVideo }, { 6100, onVideo } }, stage.view()));
    ASSERT_TRUE(dragAndDrop(stage.scene(), title.get(), { { 2000, onTitles }, { -50, onTitles } }, stage.view()));
    // 5678.9 on the titles lane is truncated to 5678. 6100 on the video lane is 2100 from 4000 and
    // 1900 from 8000, so it goes to 8000 and names the video lane's track. The line may stand at
    // -50, but the request says 0.
    EXPECT_EQ(watch.lines,
        (Lines {
            "title 5678 10000 track 4 preset", "title 8000 10000 track 1 preset", "title 0 10000 track 4 preset" }))
        << "the titles lane at the pointer, elsewhere the nearest video anchor, never before 0";
    EXPECT_EQ(playheadAtRequest, (std::vector<long long> { 5678, 8000, 0 }));
    ControllerWorld::settle();
    int titles = 0;
    for (const auto& [clip, timing] : stage.timeline().clips)
        titles += clip->type == TitleTrack;
    // Three drops and the film's own title make four. The one dropped on the video lane is counted
    // too, since it also becomes a clip of the title type.
    EXPECT_EQ(titles, 4) << "the controller made the three titles";
    for (const auto& line : Audit::check(stage.timeline()))
        ADD_FAILURE() << line;
}

TEST(TimelineDrops, ATitleDragShowsTheEmptyTitlesLaneOnlyOverVideo)
{
    DropStage stage;
    const auto title = recordDrag(presetWithText("<p>Hi</p>"));
    ASSERT_TRUE(stage.send(QEvent::GraphicsSceneDragEnter, *title, QPointF(10, 30)));
    EXPECT_FALSE(stage.titleLaneShown()) << "an empty video lane keeps the empty titles lane hidden";
    stage.send(QEvent::GraphicsSceneDragLeave, *title, QPointF(10, 30));

    // The lane stays hidden after this edit: video alone does not show it, it takes a title drag
    // on top.
    stage.edit([&](Object& e) { stage.world.clipIn(e, { VideoTrack, 0, 4000 }); });
    EXPECT_FALSE(stage.titleLaneShown());
    ASSERT_TRUE(stage.send(QEvent::GraphicsSceneDragEnter, *title, QPointF(10, 30)));
    EXPECT_TRUE(stage.titleLaneShown()) << "over video the titles lane shows while the title is dragged";
    stage.send(QEvent::GraphicsSceneDragLeave, *title, QPointF(10, 30));
    EXPECT_FALSE(stage.titleLaneShown()) << "and goes when it leaves";

    // The leave above hid the lane again, so a new entry is needed before laneY() can be asked for
    // a shown titles lane.
    ASSERT_TRUE(stage.send(QEvent::GraphicsSceneDragEnter, *title, QPointF(10, 30)));
    stage.send(QEvent::GraphicsSceneDragMove, *title, QPointF(1500.5, stage.laneY(TitleTrack)));
    EXPECT_TRUE(stage.send(QEvent::GraphicsSceneDrop, *title, QPointF(1500.5, stage.laneY(TitleTrack))));
    ControllerWorld::settle();
    EXPECT_TRUE(stage.titleLaneShown()) << "after the drop a title lies on it";
}

TEST(TimelineDrops, DragsWithoutATargetSendNothing)
{
    // A transition over an empty video lane: refused at the entry, on every move and at the drop.
    {
        // Without clips the video lane has no joint that a transition could go to.
        DropStage stage;
        const auto fade = recordDrag(transitionNamed("Fade"));
        EXPECT_FALSE(stage.send(QEvent::GraphicsSceneDragEnter, *fade, QPointF(10, 30)));
        EXPECT_FALSE(stage.send(QEvent::GraphicsSceneDragMove, *fade, QPointF(20, 30)));
        EXPECT_FALSE(stage.line()->isVisible());
        stage.send(QEvent::GraphicsSceneDrop, *fade, QPointF(20, 30));
        EXPECT_TRUE(stage.log.lines.empty());
    }
    // A transition whose clips went while it was dragged: no clip is left of the line, and the drop sends nothing.
    {
        DropStage stage;
        stage.shootFilm();
        const double y = stage.laneY(VideoTrack);
        const auto fade = recordDrag(transitionNamed("Fade"));
        ASSERT_TRUE(stage.send(QEvent::GraphicsSceneDragEnter, *fade, QPointF(1000, y)));
        ASSERT_TRUE(stage.send(QEvent::GraphicsSceneDragMove, *fade, QPointF(3900, y)));
        ASSERT_EQ(stage.line()->position(), 4000);
        // Links go together with the clips, so none is left pointing at a clip that is gone.
        stage.edit([](Object& e) {
            e.clips.clear();
            e.links.clear();
        });
        ASSERT_TRUE(stage.line()->isVisible()) << "the line stands where the joint was";
        // Counted after the edit, so that the comparison below covers the drop alone.
        const int steps = stage.undoSteps();
        stage.send(QEvent::GraphicsSceneDrop, *fade, QPointF(3900, y));
        ControllerWorld::settle();
        EXPECT_TRUE(stage.log.lines.empty());
        EXPECT_TRUE(stage.timeline().clips.empty());
        EXPECT_EQ(stage.undoSteps(), steps);
        EXPECT_FALSE(stage.line()->isVisible());
    }
    // An unbound scene refuses every drag, and adding files sends nothing.
    {
        DropStage stage;
        // Takes the timeline away from the panel; the log still watches it and would see a
        // request.
        stage.panel.setTimeline(nullptr);
        const auto title = recordDrag(presetWithText("<p>Hi</p>"));
        QMimeData files;
        files.setUrls({ QUrl::fromLocalFile(stage.folder.path() + "/a.mp4") });
        for (const QMimeData* data : std::vector<const QMimeData*> { title.get(), &files }) {
            EXPECT_FALSE(stage.send(QEvent::GraphicsSceneDragEnter, *data, QPointF(10, 30)));
            EXPECT_FALSE(stage.send(QEvent::GraphicsSceneDragMove, *data, QPointF(20, 30)));
            EXPECT_FALSE(stage.send(QEvent::GraphicsSceneDrop, *data, QPointF(20, 30)));
        }
        QSignalSpy focus(stage.scene(), &TimelineScene::focusRequested);
        // The focus is asked for even though there is no timeline to add the file to.
        stage.panel.addFiles({ "/x/a.mp4" });
        EXPECT_EQ(focus.count(), 1);
        EXPECT_TRUE(stage.log.lines.empty());
    }
}

TEST(TimelineDrops, AddedFilesGoToTheEndOfTheirTracksUnchecked)
{
    DropStage stage;
    QSignalSpy focus(stage.scene(), &TimelineScene::focusRequested);
    stage.panel.addFiles({ "/media/first.mp4", "relative/second.txt" });
    // The time -1 stands in place of a drop time. The second path is relative and has an extension
    // outside the supported list, yet it goes through as given, unlike a dropped file.
    EXPECT_EQ(stage.log.lines, (Lines { "file /media/first.mp4 @-1", "file relative/second.txt @-1" }));
    EXPECT_EQ(focus.count(), 1);
    stage.log.lines.clear();
    stage.panel.addFiles({});
    EXPECT_TRUE(stage.log.lines.empty());
    // The spy is not cleared in between: the empty list sends no request but still asks for the
    // focus a second time.
    EXPECT_EQ(focus.count(), 2);
}

} // namespace
