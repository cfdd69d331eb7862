#include "CompositionWorld.h"

#include <gtest/gtest.h>

namespace CompositionTest {
namespace {

// A controller among its neighbours, with one composition of a video and an audio format, each consumed once.
// The consumers hand their records back as available at once, so every scheduling of their engines, which
// every synchronisation of the composition brings, counts once in `journal`, in order.
class ControllerTest : public ::testing::Test
{
protected:
    ControllerTest()
        : videoConsumer("video", &journal)
        , audioConsumer("audio", &journal)
    {
        video = builder.video();
        audio = builder.audio();
        clip = builder.range(0, 4000, 1);
        composition = builder.composition(4000, video, audio, { clip });
        videoRecord = videoConsumer.add(video);
        audioRecord = audioConsumer.add(audio);
        // New records start unavailable; from here on each scheduling shows.
        videoConsumer.rearm = true;
        audioConsumer.rearm = true;
        videoConsumer.edit(videoRecord, [](auto& r) { r.isAvailable = true; });
        audioConsumer.edit(audioRecord, [](auto& r) { r.isAvailable = true; });
        settle();
        journal.clear();
    }

    Connection::Synchronizer relations;
    Composition::Controller controller;
    Builder builder;
    std::vector<std::string> journal;
    VideoConsumer videoConsumer;
    AudioConsumer audioConsumer;
    Media::Video* video = nullptr;
    Media::Audio* audio = nullptr;
    Composition::Range* clip = nullptr;
    Composition::Object* composition = nullptr;
    VideoConsumer::Record* videoRecord = nullptr;
    AudioConsumer::Record* audioRecord = nullptr;
};

TEST_F(ControllerTest, OwnsEveryCompositionAddedByRequest)
{
    EXPECT_TRUE(builder.isOwnedElsewhere(composition));
    EXPECT_TRUE(videoConsumer.isTaken(videoRecord));
    EXPECT_TRUE(audioConsumer.isTaken(audioRecord));
    EXPECT_EQ(composition, controller.video().providedMedia.at(video));
    EXPECT_EQ(composition, controller.audio().providedMedia.at(audio));
}

TEST_F(ControllerTest, TwentyChangesInOneWindowSynchroniseOncePerProviderVideoFirst)
{
    for (int n = 0; n < 20; ++n)
        builder.edit(composition, [](Composition::Object&) {});
    EXPECT_TRUE(journal.empty()); // nothing before the timer
    ASSERT_TRUE(runUntil([&] { return journal.size() >= 2; }));
    settle();
    EXPECT_EQ((std::vector<std::string> { "video", "audio" }), journal);
}

TEST_F(ControllerTest, ARangeChangeLeadsToTheSameDeferredPass)
{
    builder.edit(clip, [](Composition::Range& r) { r.to = 3000; });
    builder.edit(clip, [](Composition::Range& r) { r.to = 3500; });
    EXPECT_TRUE(journal.empty());
    ASSERT_TRUE(runUntil([&] { return journal.size() >= 2; }));
    settle();
    EXPECT_EQ((std::vector<std::string> { "video", "audio" }), journal);
}

TEST_F(ControllerTest, ACompositionChangedThenRemovedIsNotSynchronised)
{
    builder.edit(composition, [](Composition::Object&) {});
    builder.remove(composition);
    // Its descriptors are no longer provided: the records lose their source at once, and their engines go.
    EXPECT_EQ(nullptr, videoRecord->source);
    EXPECT_EQ(nullptr, audioRecord->source);
    EXPECT_TRUE(controller.video().engines.empty());
    EXPECT_TRUE(controller.video().rangesOf.empty());
    // The storage goes too: a pass that still read it would touch freed memory.
    builder.compositions.clear();
    settle();
    EXPECT_TRUE(journal.empty());
    EXPECT_TRUE(controller.video().rangesOf.empty());
    EXPECT_TRUE(controller.audio().rangesOf.empty());
}

TEST_F(ControllerTest, ADescriptorAddedInsideAChangeIsProvidedAtOnce)
{
    Media::Video* second = builder.video(320, 240);
    builder.edit(composition, [&](Composition::Object& c) { c.videos.insert(second); });
    EXPECT_EQ(composition, controller.video().providedMedia.at(second));
    VideoConsumer late("late");
    VideoConsumer::Record* record = late.add(second);
    EXPECT_TRUE(late.isTaken(record));
    EXPECT_EQ(2u, controller.video().engines.size());

    // The deferred pass of the change follows as usual.
    ASSERT_TRUE(runUntil([&] { return journal.size() >= 2; }));

    // Removing the descriptor ends its provision at once: its record loses its source and its engine goes.
    builder.edit(composition, [&](Composition::Object& c) { c.videos.erase(second); });
    EXPECT_EQ(0u, controller.video().providedMedia.count(second));
    EXPECT_EQ(nullptr, record->source);
    EXPECT_EQ(1u, controller.video().engines.size());
    // The first descriptor is still provided, so the composition's ranges stay registered.
    EXPECT_EQ(1u, controller.video().rangesOf.at(composition).count(clip));
}

TEST_F(ControllerTest, AChangeOfADescriptorSynchronisesItsCompositionAtOnce)
{
    builder.edit(video, [](Media::Video& v) { v.width = 640; });
    EXPECT_EQ((std::vector<std::string> { "video" }), journal);
}

} // namespace
} // namespace CompositionTest
