/*
 * Checks a stream that wraps one picture and gives it out as a video. A read returns that same
 * frame object or null, and once the frame is given out, a seek inside the duration or a
 * ReleaseInternalData call makes it available again. The frame's own length sets the duration and
 * so decides which seeks succeed: the first test uses a frame of two seconds, the second one
 * without a length.
 */
#include "Korrin/Proc/StreamOneFrameVideo.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace Korrin;
using namespace Korrin::Proc;

namespace {

class OtherSettings : public Settings
{
public:
    std::string GetClassId() const override { return "other"; }
};

TEST(StreamOneFrameVideo, YieldsTheFrameOnceAfterCreationAndEverySeekInside)
{
    boost::intrusive_ptr<IDataVideo> frame = DataVideoFF::Create(30, 114, 64, 1, 1);
    frame->SetLength(2000000);
    const boost::intrusive_ptr<IStreamOneFrameVideo> stream = StreamOneFrameVideo::Create(frame);
    stream->SetSettings(SettingsStreamOneFrame());
    EXPECT_EQ(2000000, stream->GetDuration());
    const Conf::FrameInfo info = stream->GetFormatCodec()->GetFrameInfo();
    EXPECT_EQ(114u, info.width);
    EXPECT_EQ(64u, info.height);
    EXPECT_TRUE(stream->GetFormatCodec()->GetProperty()[Conf::IFormatCodecVideo::TAG_IMAGE_FLAG].GetBool());

    EXPECT_EQ(frame, stream->Read());
    EXPECT_FALSE(stream->Read());
    stream->RequestSeek(1500000, nullptr);
    stream->DoSeek();
    EXPECT_TRUE(stream->GetSeekResult());
    EXPECT_EQ(frame, stream->Read());
    EXPECT_FALSE(stream->Read());
    stream->ReleaseInternalData();
    EXPECT_EQ(frame, stream->Read());
    // Valid targets lie below the duration. This one equals it, so the seek fails and the next
    // read gives null.
    stream->RequestSeek(2000000, nullptr); // the end
    stream->DoSeek();
    EXPECT_FALSE(stream->GetSeekResult());
    EXPECT_FALSE(stream->Read());
}

TEST(StreamOneFrameVideo, FrameWithoutLengthStandsForAnyTime)
{
    const boost::intrusive_ptr<IStreamOneFrameVideo> stream
        = StreamOneFrameVideo::Create(DataVideoFF::Create(30, 8, 8, 0, 0));
    EXPECT_EQ(0, stream->GetDuration());
    EXPECT_TRUE(stream->Read());
    // With a duration of 0 no target lies past the end, so even this one brings the frame back.
    stream->RequestSeek(123456789, nullptr);
    stream->DoSeek();
    EXPECT_TRUE(stream->Read());
    EXPECT_THROW(stream->SetSettings(OtherSettings()), std::invalid_argument);
    EXPECT_THROW(StreamOneFrameVideo::Create(nullptr), std::invalid_argument);
}

} // namespace
