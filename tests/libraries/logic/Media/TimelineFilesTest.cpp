// A file added to a timeline by a request opens for real: the media controller takes the file over, copies the
// sender's path, opens it and the timeline turns it into clips; removing the timeline deletes the file again.
#include "../Editor.h"
#include "../MediaFakes.h"
#include "MediaWorld.h"

#include "logic/Timeline/Controller.h"

#include "Connection/Synchronizer.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

struct TimelineWithRealMedia
{
    TimelineWithRealMedia()
        : controller(std::make_unique<Timeline::Controller>(std::make_unique<TimelineTest::FakeBlankMedia>(blanks)))
    {
        timeline = editor.addTimeline();
    }
    ~TimelineWithRealMedia()
    {
        if (timeline)
            editor.remove(timeline);
        controller.reset();
    }

    Connection::Synchronizer relations;
    TimelineTest::FakeBlankMedia::Counts blanks;
    MediaTest::MediaWorld media;
    TimelineTest::FakeCompositionController compositions;
    std::unique_ptr<Timeline::Controller> controller;
    TimelineTest::Editor editor;
    Timeline::Object* timeline = nullptr;
};

TEST(TimelineFiles, RequestedFileOpensForRealAndBecomesClips)
{
    TimelineWithRealMedia world;
    const QString path = QString::fromStdString(GeneratedMedia::mp4());
    {
        const Types::String text(path); // the sender's string dies with the request
        world.editor.send(Timeline::FileAddRequest(world.timeline, &text, 0));
    }
    ASSERT_TRUE(TaskTest::waitUntil([&] { return world.timeline->clips.size() == 2; }));
    const Timeline::Clip* clip = world.timeline->clips.begin()->first;
    ASSERT_TRUE(clip->file);
    ASSERT_TRUE(clip->file->path);
    EXPECT_EQ(*clip->file->path, path);
    EXPECT_TRUE(clip->file->isOpened);
    for (const auto& [made, timing] : world.timeline->clips)
        EXPECT_NEAR(double(timing.duration), 6000.0, 100.0);

    ASSERT_TRUE(world.media.drain());
    world.media.watcher.events.clear();
    world.editor.remove(world.timeline);
    world.timeline = nullptr;
    TaskTest::waitUntil([] { return false; }, 50);
    const auto& events = world.media.watcher.events;
    const auto closed = std::find(events.begin(), events.end(), "closed");
    EXPECT_NE(closed, events.end());
    EXPECT_NE(std::find(closed, events.end(), "removed"), events.end())
        << "the media side deletes the file it took over: " << testing::PrintToString(events);
    EXPECT_EQ(world.media.mediaSignals.back(), "idle");
}

} // namespace
