// A file added to a timeline by a request opens for real: the media controller takes the file over, copies the
// sender's path, opens it and the timeline turns it into clips; removing the timeline deletes the file again.
#include "../Editor.h"
#include "../MediaFakes.h"
#include "MediaWorld.h"

#include "logic/Timeline/Controller.h"

#include "Connection/Synchronizer.h"

#include <QFile>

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

// The media side counts every file it holds as work, and the program's quit waits until it has none. A file that
// could not be opened, added beside a good one, makes no clip; it is handed back with its timeline all the same.
TEST(TimelineFiles, AFileThatFailedIsHandedBackWithItsTimelineAndTheMediaSideGoesIdle)
{
    TimelineWithRealMedia world;
    const std::string broken = MediaFixtures::TempFolder() + "/timeline-files-broken.mp4";
    {
        QFile file(QString::fromStdString(broken));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, 'x'));
    }
    for (const std::string& path : { GeneratedMedia::mp4(), broken }) {
        const Types::String text(QString::fromStdString(path));
        world.editor.send(Timeline::FileAddRequest(world.timeline, &text, -1));
    }
    ASSERT_TRUE(TaskTest::waitUntil([&] { return world.timeline->clips.size() == 2; }));
    ASSERT_TRUE(world.media.drain());
    EXPECT_EQ(std::count(world.media.watcher.events.begin(), world.media.watcher.events.end(), "failed"), 1);
    ASSERT_FALSE(world.media.mediaSignals.empty());
    ASSERT_EQ(world.media.mediaSignals.back(), "busy");

    world.editor.remove(world.timeline);
    world.timeline = nullptr;
    EXPECT_TRUE(TaskTest::waitUntil([&] { return world.media.mediaSignals.back() == "idle"; }))
        << testing::PrintToString(world.media.mediaSignals);
    EXPECT_EQ(std::count(world.media.watcher.events.begin(), world.media.watcher.events.end(), "removed"), 2);
}

} // namespace
