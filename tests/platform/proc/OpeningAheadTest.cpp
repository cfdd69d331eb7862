// Opening ahead: while the video smart map reads one clip, a clip that starts within the next second and a half reads
// its first frames on a thread of its own, so that a stream slow to give its first frame (a decoder that opens) has it
// at hand where the clip starts. Seeks, handles dropped and reads that fail meanwhile leave the map reading what it
// shows; a single frame read after a seek opens nothing. Runs in the sanitized suite and in the ThreadSanitizer build.
#include "SyntheticStreams.h"

#include "Korrin/Core/CoreManager.h"
#include "Korrin/Proc/IFilter.h"
#include "Korrin/Proc/ISmartMap.h"
#include "Korrin/Proc/ImplNames.h"
#include "Korrin/Proc/StreamOneFrameVideo.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>
#include <vector>

using namespace Korrin;
using namespace Korrin::Proc;
using namespace CompositionTestSupport;

namespace {

bool WaitFor(const std::function<bool()>& done)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return done();
}

// A grey clip of 3 s at 0 and a light one of 3 s at 2 s, whose first read takes long.
struct TwoClips
{
    TwoClips()
    {
        early = map->AddStream(first);
        late = map->AddStream(second);
        late->SetPosition(2 * kSecond);
        second->nextReadDelayMs = 300;
    }

    // Reads frame by frame up to `until`; the time of the last frame read.
    avTime ReadUntil(avTime until)
    {
        avTime time = -1;
        while (time < until) {
            const auto frame = map->Read();
            if (!frame)
                break;
            time = frame->GetTime();
        }
        return time;
    }

    // Every frame to the end as its time and its grey.
    std::vector<std::pair<avTime, int>> ReadToTheEnd()
    {
        std::vector<std::pair<avTime, int>> frames;
        while (const auto frame = map->Read())
            frames.emplace_back(frame->GetTime(), Centre(*frame).r);
        return frames;
    }

    const boost::intrusive_ptr<ISmartMapVideo> map = NewMap();
    const boost::intrusive_ptr<SyntheticVideo> first { new SyntheticVideo(3 * kSecond, 50) };
    const boost::intrusive_ptr<SyntheticVideo> second { new SyntheticVideo(3 * kSecond, 200) };
    boost::intrusive_ptr<IMappedStreamVideo> early;
    boost::intrusive_ptr<IMappedStreamVideo> late;
};

// From `from` on, one frame every 40 ms and the grey of the clip on top: the first clip's before 2 s, the second's
// after.
void ExpectTheClipsInTurn(const std::vector<std::pair<avTime, int>>& frames, avTime from, avTime end)
{
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(from, frames.front().first);
    EXPECT_EQ(static_cast<std::size_t>((end - from) / 40000), frames.size());
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const auto& [time, grey] = frames[i];
        EXPECT_EQ(from + static_cast<avTime>(i) * 40000, time);
        EXPECT_EQ(time < 2 * kSecond ? 50 : 200, grey) << "at " << time;
    }
}

TEST(OpeningAhead, AClipThatStartsSoonReadsItsFirstFramesWhileTheClipBeforeItPlays)
{
    TwoClips clips;
    clips.ReadUntil(400000);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(0, clips.second->reads.load()) << "2 s away is too far to open";

    clips.map->RequestSeek(kSecond, nullptr);
    clips.map->DoSeek();
    clips.map->Read();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(0, clips.second->reads.load()) << "one frame read after a seek, as a snapshot reads, opens nothing";

    clips.map->Read();
    EXPECT_TRUE(WaitFor([&] { return clips.second->reads.load() >= 2; }))
        << "the second clip's first two frames are read while the map is not read";
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(2, clips.second->reads.load()) << "and no more";

    ExpectTheClipsInTurn(clips.ReadToTheEnd(), kSecond + 80000, 5 * kSecond);
    EXPECT_EQ(76, clips.second->reads.load()) << "75 frames and the end, each read once: those read ahead are shown";
}

TEST(OpeningAhead, ASeekDuringTheOpeningReadsTheClipAgainWhereItIsNeeded)
{
    TwoClips clips;
    clips.second->nextReadDelayMs = 500;
    clips.ReadUntil(kSecond);
    ASSERT_TRUE(WaitFor([&] { return clips.second->nextReadDelayMs.load() == 0; })) << "the opening is under way";
    clips.map->RequestSeek(2520000, nullptr);
    clips.map->DoSeek();
    ExpectTheClipsInTurn(clips.ReadToTheEnd(), 2520000, 5 * kSecond);

    // Back before the second clip, which opens ahead again.
    clips.map->RequestSeek(1200000, nullptr);
    clips.map->DoSeek();
    const int before = clips.second->reads.load();
    clips.ReadUntil(1240000);
    EXPECT_TRUE(WaitFor([&] { return clips.second->reads.load() >= before + 2; }));
    ExpectTheClipsInTurn(clips.ReadToTheEnd(), 1280000, 5 * kSecond);
}

TEST(OpeningAhead, AHandleDroppedDuringTheOpeningTakesTheClipAway)
{
    TwoClips clips;
    clips.second->nextReadDelayMs = 500;
    clips.ReadUntil(kSecond);
    ASSERT_TRUE(WaitFor([&] { return clips.second->nextReadDelayMs.load() == 0; }));
    clips.late = nullptr; // waits for the opening
    EXPECT_EQ(3 * kSecond, clips.map->GetDuration());
    const std::vector<std::pair<avTime, int>> frames = clips.ReadToTheEnd();
    ASSERT_EQ(49u, frames.size());
    EXPECT_EQ(50, frames.back().second);
}

TEST(OpeningAhead, AnOpeningThatFailsLeavesTheReadingToReadTheClipWhereItStarts)
{
    TwoClips clips;
    clips.second->failNextRead = true;
    clips.ReadUntil(kSecond);
    EXPECT_TRUE(WaitFor([&] { return !clips.second->failNextRead.load(); })) << "the opening met the failure";
    ExpectTheClipsInTurn(clips.ReadToTheEnd(), kSecond + 40000, 5 * kSecond);
}

// A still picture after a movie, read on from frame to frame through the time it would be opened ahead, and once
// more after the map's streams released their data: the still is not read before the reading comes to it (a still's
// stream gives its one frame once, and the export of a project found black where a still read ahead stood), and the
// picture shows wherever the still is placed.
TEST(OpeningAhead, AStillPictureAfterAMovieIsNotReadAheadAndShowsThePicture)
{
    const boost::intrusive_ptr<ISmartMapVideo> map = NewMap();
    const boost::intrusive_ptr<SyntheticVideo> movie { new SyntheticVideo(3 * kSecond, 50) };
    const auto picture = DataVideoFF::Create(Conf::PIXEL_FORMAT_BGRA, 64, 36, 1, 1);
    picture->Fill(36, 0, 0, 0, ColorRGB { 200, 200, 200 });
    picture->SetLength(2 * kSecond);
    const auto still = StreamOneFrameVideo::Create(picture);
    const auto first = map->AddStream(movie);
    const auto second = map->AddStream(still);
    second->SetPosition(3 * kSecond);
    map->SetOutputFrameRate(25, 1);
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        map->RequestSeek(0, nullptr);
        map->DoSeek();
        const unsigned long long readBefore = still->GetStatistic().count;
        std::vector<std::pair<avTime, int>> frames;
        while (const auto frame = map->Read()) {
            frames.emplace_back(frame->GetTime(), Centre(*frame).r);
            if (frame->GetTime() == 2 * kSecond) {
                std::this_thread::sleep_for(std::chrono::milliseconds(100)); // time enough for an opening
                EXPECT_EQ(readBefore, still->GetStatistic().count) << "the still is read where it starts only";
            }
        }
        ASSERT_EQ(125u, frames.size());
        for (const auto& [time, grey] : frames)
            EXPECT_EQ(time < 3 * kSecond ? 50 : 200, grey) << "at " << time;
        map->ReleaseInternalData();
    }
}

} // namespace
