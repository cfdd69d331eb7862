// A still picture held by a frame stretch and conformed to 25 fps, the way stills and blank media reach the
// composition.
#include "logic/FrameStretch.h"

#include "Korrin/Core/CoreManager.h"
#include "Korrin/Proc/IFilter.h"
#include "Korrin/Proc/ImplNames.h"
#include "Korrin/Proc/StreamOneFrameVideo.h"

#include <gtest/gtest.h>

using namespace Korrin;
using namespace Korrin::Proc;

namespace {

// Builds the chain both tests read from: the stretch turns the single picture into one frame as
// long as the duration, and the frame rate filter cuts that frame into slots of 1/25 second.
boost::intrusive_ptr<IStreamVideo> StillAtTwentyFive(avTime duration)
{
    const auto picture = DataVideoFF::Create(30, 64, 48, 1, 1);
    picture->Fill(48, 0, 0, 0, ColorRGB());
    const auto still = StreamOneFrameVideo::Create(picture);
    SettingsStreamOneFrame once;
    once.frameCount = 1;
    still->SetSettings(once);
    return Core::CoreManager::Instance()->GetFilterFactory()->CreateVideoFilter(
        FrameStretch::Create(still, duration), SettingsFilterFrameRate(25, 1), ImplNames::DEFAULT);
}

TEST(FrameRateOverStretch, FourSecondsGiveExactlyAHundredFramesOfFortyMilliseconds)
{
    // Times count microseconds: 4000000 over slots of 40000 gives 100 frames.
    const auto stream = StillAtTwentyFive(4000000);
    EXPECT_EQ(4000000, stream->GetDuration());
    int frames = 0;
    while (const auto frame = stream->Read()) {
        EXPECT_EQ(frames * 40000LL, frame->GetTime());
        EXPECT_EQ(40000, frame->GetLength());
        EXPECT_EQ(64u, frame->GetWidth());
        ++frames;
    }
    EXPECT_EQ(100, frames);
}

TEST(FrameRateOverStretch, ASeekInsideTheStillGivesTheSlotThatCoversIt)
{
    const auto stream = StillAtTwentyFive(4000000);
    // 2345678 / 40000 is 58.6, so the covering slot is number 58 and starts at 58 * 40000 =
    // 2320000, before the requested time.
    stream->RequestSeek(2345678, nullptr);
    stream->DoSeek();
    const auto frame = stream->Read();
    ASSERT_TRUE(frame);
    EXPECT_EQ(2320000, frame->GetTime());
    EXPECT_EQ(40000, frame->GetLength());
    int more = 0;
    while (stream->Read())
        ++more;
    // Slots 59 to 99 are left after slot 58, which makes 41.
    EXPECT_EQ(41, more);
}

} // namespace
