// The executor factory: every creation makes a new executor of the right kind holding what it was given.
#include "logic/Core/ExecutorFactory.h"
#include "logic/Core/AudioDecoderImpl.h"
#include "logic/Core/ExecutorFactoryHelper.h"
#include "logic/Core/FileOpenerImpl.h"
#include "logic/Core/VideoDecoderImpl.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// The first test binds a member function to ExecutorFactoryHelper and creates jobs through the
// generic factory interface; the second goes through the three creator interfaces of
// Core::ExecutorFactory and checks the concrete type and the starting values of what comes back.
// Nothing here calls execute(), so no file or stream is needed.
class Job : public Task::Object::Executor
{
public:
    void execute() override { }
};

// A factory class that serves an executor interface through a member function, as the player's factories do.
class Jobs
{
public:
    Jobs()
        : helper(this, &Jobs::makeJob)
    { }
    Job* makeJob()
    {
        ++made;
        return new Job();
    }
    Core::ExecutorFactoryHelper<Jobs, Job> helper;
    int made = 0;
};

TEST(ExecutorFactory, HelperCallsTheBoundMemberForANewExecutorEachTime)
{
    Jobs jobs;
    Task::Object::Executor::Factory<Job>& factory = jobs.helper;
    std::unique_ptr<Job> first(factory.create());
    std::unique_ptr<Job> second(factory.create());
    // Both jobs are alive at this point, so different addresses prove two objects; had the first
    // been freed, its address could have been used again.
    EXPECT_NE(first, second);
    EXPECT_EQ(jobs.made, 2);
}

TEST(ExecutorFactory, CreatorsMakeTheMediaExecutors)
{
    Core::ExecutorFactory factory;
    Media::ICreatorFileOpener& openers = factory;
    // The path need not exist because the opener is not run. The asked track index can be read
    // back at once, while everything a run would find out is still empty.
    std::unique_ptr<Media::FileOpener> opener(openers.CreateFileOpener("/nowhere.mp4", 3));
    ASSERT_TRUE(dynamic_cast<Core::FileOpenerImpl*>(opener.get()));
    EXPECT_EQ(opener->streamRawTrackIndex(), 3);
    EXPECT_EQ(opener->fileSize(), 0);
    EXPECT_EQ(opener->fileLength(), 0);
    EXPECT_EQ(opener->fileFormat(), "");
    EXPECT_TRUE(opener->videoTracks().isEmpty() && opener->audioTracks().isEmpty());
    EXPECT_FALSE(opener->streamRaw());

    Media::ICreatorVideoDecoder& videos = factory;
    std::unique_ptr<Media::VideoDecoder> video(videos.CreateVideoDecoder(nullptr, nullptr, { 5, 1 }));
    ASSERT_TRUE(dynamic_cast<Core::VideoDecoderImpl*>(video.get()));
    EXPECT_EQ(video->previewPositions(), std::set<long long>({ 1, 5 }));
    // Position 1 was asked for, but its thumbnail exists only after a run.
    EXPECT_FALSE(video->streamPreview(1));

    Media::ICreatorAudioDecoder& audios = factory;
    std::unique_ptr<Media::AudioDecoder> audio(audios.CreateAudioDecoder(nullptr));
    ASSERT_TRUE(dynamic_cast<Core::AudioDecoderImpl*>(audio.get()));
    EXPECT_FALSE(audio->streamDecoded());
    EXPECT_TRUE(audio->previewPositions().empty());
}

} // namespace
