#include "ClipItem.h"
#include "LineLinksSynchronizer.h"
#include "PanelStage.h"
#include "SceneStage.h"
#include "VideoClipItem.h"

#include "logic/Timeline/Audit.h"

#include "Effect/Object.h"
#include "Transition/Object.h"
#include "Types/Image.h"

#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <vector>

namespace {

using namespace TimelineViewTest;

// The project of the picture: 12 video clips of 3 s with their own audio, transitions after the 3rd, 6th and 9th,
// titles on two levels, linked audio, and free audio with a gap.
struct Project
{
    explicit Project(ControllerWorld& world)
    {
        world.editor.edit(world.timeline, [&](Object& e) {
            for (int i = 0; i < 12; ++i) {
                Clip* video = world.clipIn(e, { VideoTrack, i * 3000LL, 3000 });
                e.addLink(video, world.clipIn(e, { VideoAudioTrack, i * 3000LL, 3000 }), 0);
                videos.push_back(video);
            }
            titles.push_back(world.clipIn(e, { TitleTrack, 1000, 4000 }));
            titles.push_back(world.clipIn(e, { TitleTrack, 3000, 4000 })); // over the first: a second level
            titles.push_back(world.clipIn(e, { TitleTrack, 20000, 3000 }));
            linked.push_back(world.clipIn(e, { LinkedAudioTrack, 6000, 5000 }));
            free.push_back(world.clipIn(e, { FreeAudioTrack, 0, 10000 }));
            free.push_back(world.clipIn(e, { FreeAudioTrack, 15000, 10000 }));
        });
        for (int i : { 2, 5, 8 })
            world.editor.editClip(videos[i], [](Clip& c) { c.transition = new Transition::Object(); });
        world.editor.edit(world.timeline, [&](Object& e) {
            for (int i : { 2, 5, 8 })
                e.clips.at(videos[i]).transitionDuration = 800;
        });
        ControllerWorld::settle();
    }
    std::vector<const Clip*> videos;
    std::vector<const Clip*> titles;
    std::vector<const Clip*> linked;
    std::vector<const Clip*> free;
};

TEST(TimelineScreenshot, AGeneratedProjectShowsEachKindInItsColourOnItsLane)
{
    PanelStage stage;
    TimelineGraphicsView& view = *stage.view();
    useTestLook(view);
    stage.panel.resize(1100, 560);
    Project project(stage.world);
    const Object& timeline = *stage.world.timeline;
    ASSERT_EQ(Timeline::Audit::check(timeline), std::vector<std::string>());
    ASSERT_EQ(timeline.clips.at(project.titles[1]).trackLevel, 1);
    ControllerWorld::settle();

    const QImage shot = stage.panel.grab().toImage();
    QDir().mkpath(QStringLiteral(SPLICERLY_ARTEFACTS_DIR));
    ASSERT_TRUE(shot.save(QStringLiteral(SPLICERLY_ARTEFACTS_DIR "/timeline-view.png")));
    TimelineScene* scene = stage.panel.timelineScene();
    const QRect viewport(view.viewport()->mapTo(&stage.panel, QPoint(0, 0)), view.viewport()->size());

    // Just inside the painted part of an item, right of what covers its start, half way down: no text or border.
    const auto samplePoint = [&](const TimelineScene::ClipItem* item) {
        const QRectF painted = item->mapToScene(item->paintedRect()).boundingRect();
        const QRect inView = view.mapFromScene(painted).boundingRect();
        const int shift = int(item->leftShift() / scene->scaleFactor());
        return view.viewport()->mapTo(&stage.panel, QPoint(inView.left() + shift + 3, inView.center().y()));
    };
    std::map<TrackType, std::pair<int, int>> rows; // track -> lowest and highest sampled y
    for (const auto& [clip, timing] : timeline.clips) {
        const TimelineScene::ClipItem* item = scene->clipItem(clip);
        ASSERT_NE(item, nullptr);
        const QPoint at = samplePoint(item);
        SCOPED_TRACE("track " + std::to_string(timing.track) + " at " + std::to_string(timing.timestamp));
        ASSERT_TRUE(viewport.contains(at)) << at.x() << ", " << at.y();
        EXPECT_EQ(shot.pixelColor(at).name(), item->normalBgColor().name());
        auto& row = rows.emplace(timing.track, std::make_pair(at.y(), at.y())).first->second;
        row = { std::min(row.first, at.y()), std::max(row.second, at.y()) };
    }
    EXPECT_EQ(view.videoClipNormalBg().name(), scene->clipItem(project.videos[0])->normalBgColor().name());
    EXPECT_EQ(view.freeAudioClipNormalBg().name(), scene->clipItem(project.free[0])->normalBgColor().name());
    EXPECT_EQ(view.titleClipNormalBg().name(), scene->clipItem(project.titles[0])->normalBgColor().name());

    // Lanes from top to bottom: titles, video, its own audio, linked audio, free audio.
    const std::vector<TrackType> order = { TitleTrack, VideoTrack, VideoAudioTrack, LinkedAudioTrack, FreeAudioTrack };
    for (std::size_t i = 1; i < order.size(); ++i)
        EXPECT_LT(rows.at(order[i - 1]).second, rows.at(order[i]).first) << order[i - 1] << " above " << order[i];
    EXPECT_LT(rows.at(TitleTrack).first, rows.at(TitleTrack).second) << "titles on two rows";

    // The gap between the free audio clips shows the lane's background.
    const QPoint gap = view.viewport()->mapTo(&stage.panel,
        view.mapFromScene(QPointF(12500, scene->clipItem(project.free[0])->sceneBoundingRect().center().y())));
    EXPECT_EQ(shot.pixelColor(gap).name(), QColor("#20242a").name());
}

// Where the pixels of one colour lie in a picture, and how many there are.
struct Patch
{
    QRect box;
    int count = 0;
};

Patch patchOf(const QImage& shot, const QColor& colour)
{
    Patch patch;
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            if (shot.pixelColor(x, y) == colour) {
                patch.box |= QRect(x, y, 1, 1);
                ++patch.count;
            }
        }
    }
    return patch;
}

// The indications over a video clip and the link bars keep their pixel size at every zoom: the effects picture at the
// top left of the clip's picture with the speed picture under it, whole, each the item found under it and no further;
// a bar two pixels wide just inside the left edge of its linked clip, from that clip's facing edge to the master's,
// reaching the painted-rect indent beyond both.
TEST(TimelineScreenshot, IndicationsAndLinkBarsKeepTheirPixelSizeAtEachZoom)
{
    PanelStage stage;
    TimelineGraphicsView& view = *stage.view();
    useTestLook(view);
    const QColor effectsColour("#ffff00");
    const QColor speedColour("#00ffff");
    QPixmap effectsPicture(16, 12);
    effectsPicture.fill(effectsColour);
    QPixmap speedPicture(14, 10);
    speedPicture.fill(speedColour);
    view.setEffectsIndicatorPixmap(effectsPicture);
    view.setSpeedIndicatorPixmap(speedPicture);
    QPixmap picture(40, 30);
    picture.fill(QColor("#806040"));
    const Types::Image preview(picture);
    Clip* video = nullptr;
    Clip* title = nullptr;
    Clip* sound = nullptr;
    stage.world.editor.edit(stage.world.timeline, [&](Object& e) {
        stage.world.clipIn(e, { VideoTrack, 0, 3000 });
        video = stage.world.clipIn(e, { VideoTrack, 3000, 3000 }, false, 6000);
        video->sourceDuration = 12000; // twice the speed
        video->preview = &preview;
        video->effects.push_back(new Effect::Object());
        title = stage.world.clipIn(e, { TitleTrack, 3500, 2000 });
        sound = stage.world.clipIn(e, { LinkedAudioTrack, 4000, 1500 });
        e.addLink(video, title, 500);
        e.addLink(video, sound, 1000);
    });
    ControllerWorld::settle();
    TimelineScene* scene = stage.panel.timelineScene();
    auto* item = dynamic_cast<TimelineScene::VideoClipItem*>(scene->clipItem(video));
    ASSERT_NE(item, nullptr);
    // The clip's picture takes its width once painted; the indications are cut to it.
    (void)stage.panel.grab();

    const auto toPanel = [&](const QPointF& scenePoint) {
        return view.viewport()->mapTo(&stage.panel, view.mapFromScene(scenePoint));
    };
    const auto near
        = [](const QPoint& a, const QPoint& b) { return std::abs(a.x() - b.x()) <= 1 && std::abs(a.y() - b.y()) <= 1; };
    // The panel's zoom steps of 10 and 40 ms a pixel.
    for (const double msPerPixel : { 10.0, 40.0 }) {
        SCOPED_TRACE(msPerPixel);
        for (int step = 0; step < stage.panel.scalesCount() && scene->scaleFactor() != msPerPixel; ++step)
            stage.panel.setScale(step);
        ASSERT_EQ(scene->scaleFactor(), msPerPixel);
        ControllerWorld::settle();
        const QImage shot = stage.panel.grab().toImage();
        ASSERT_TRUE(shot.save(artefactPath(QStringLiteral("timeline-indications-%1.png").arg(msPerPixel))));

        ASSERT_NE(item->effectsIndicator(), nullptr);
        ASSERT_NE(item->speedIndicator(), nullptr);
        const Patch effects = patchOf(shot, effectsColour);
        const Patch speed = patchOf(shot, speedColour);
        EXPECT_EQ(effects.box.size(), QSize(16, 12));
        EXPECT_EQ(effects.count, 16 * 12);
        EXPECT_EQ(speed.box.size(), QSize(14, 10));
        EXPECT_EQ(speed.count, 14 * 10);
        EXPECT_TRUE(near(effects.box.topLeft(), toPanel(item->effectsIndicator()->scenePos())))
            << effects.box.x() << ", " << effects.box.y();
        EXPECT_EQ(speed.box.topLeft(), effects.box.topLeft() + QPoint(0, 12 + 5));
        const auto itemAt
            = [&](const QPoint& panelPoint) { return view.itemAt(view.viewport()->mapFrom(&stage.panel, panelPoint)); };
        EXPECT_EQ(itemAt(effects.box.center()), item->effectsIndicator());
        EXPECT_EQ(itemAt(speed.box.center()), item->speedIndicator());
        EXPECT_EQ(itemAt(QPoint(effects.box.right() + 3, effects.box.center().y())), item);
        EXPECT_EQ(itemAt(QPoint(speed.box.right() + 3, speed.box.center().y())), item);

        for (const auto& [slave, colour] :
            { std::make_pair(title, view.titleLinkColor()), std::make_pair(sound, view.audioLinkColor()) }) {
            SCOPED_TRACE(colour.name().toStdString());
            const QRectF slaveRect = scene->clipItem(slave)->sceneBoundingRect();
            const QRectF masterRect = item->sceneBoundingRect();
            const bool above = slaveRect.bottom() <= masterRect.top();
            const QPoint from = toPanel(QPointF(slaveRect.left(), above ? slaveRect.bottom() : slaveRect.top()));
            const QPoint to = toPanel(QPointF(slaveRect.left(), above ? masterRect.top() : masterRect.bottom()));
            const Patch bar = patchOf(shot, colour);
            EXPECT_EQ(bar.box.width(), 2);
            EXPECT_EQ(bar.box.left(), from.x() + 1);
            EXPECT_EQ(bar.box.top(), std::min(from.y(), to.y()) - 2);
            EXPECT_EQ(bar.box.bottom(), std::max(from.y(), to.y()) + 2 - 1);
            EXPECT_EQ(bar.count, 2 * bar.box.height());
            // Its bounds in the scene are its pixels at the zoom.
            const QSharedPointer<QGraphicsItem> barItem
                = scene->linksSynchronizer()->slaveIndicator(scene->clipItem(slave));
            ASSERT_TRUE(barItem);
            EXPECT_DOUBLE_EQ(barItem->sceneBoundingRect().width() / msPerPixel, 2.0);
        }
    }
}

} // namespace
