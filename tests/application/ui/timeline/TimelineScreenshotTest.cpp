#include "ClipItem.h"
#include "PanelStage.h"
#include "SceneStage.h"

#include "logic/Timeline/Audit.h"

#include "Transition/Object.h"

#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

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

} // namespace
