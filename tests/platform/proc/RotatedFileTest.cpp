// Files as phones leave them: a display matrix that turns the pictures.
#include "DecoderTestSupport.h"
#include "ReferenceDecode.h"
#include "ReferenceMedia.h"

#include "Korrin/Conf/IFormat.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavutil/frame.h>
}

using namespace Korrin;
using namespace DecoderTestSupport;

namespace {

struct Turn
{
    const char* name;
    int tag; // the `rotate` tag the file was made with
    // The clockwise turn that shows the pictures upright, as the properties report it. FFmpeg 5.1 stores the tag's
    // angle in the display matrix as a counter-clockwise turn of the picture, which players undo.
    int degrees;
};

class RotatedFile : public ::testing::TestWithParam<Turn>
{
};

// Its properties tell the turn and the upright size; its pictures come upright, as the ffmpeg command shows them.
TEST_P(RotatedFile, ReportsItsTurnAndDecodesUpright)
{
    const int degrees = GetParam().degrees;
    const int tag = GetParam().tag;
    const std::string path = tag == 0 ? ReferenceMedia::UprightMp4() : ReferenceMedia::RotatedMp4(tag);
    const bool sideways = degrees % 180 != 0;
    const unsigned width = sideways ? 108 : 192;
    const unsigned height = sideways ? 192 : 108;

    const boost::intrusive_ptr<Proc::IStreamRaw> raw = Track(path, Proc::IStreamRaw::MEDIA_VIDEO);
    ASSERT_TRUE(raw);
    const auto format = boost::dynamic_pointer_cast<Conf::IFormatCodecVideo>(raw->GetFormatCodec());
    ASSERT_TRUE(format);
    EXPECT_EQ(degrees, format->GetProperty()[Conf::IFormatCodecVideo::TAG_ROTATION].GetInt64());
    EXPECT_EQ(width, format->GetFrameInfo().width);
    EXPECT_EQ(height, format->GetFrameInfo().height);

    const auto video
        = Core::CoreManager::Instance()->GetCodecFactory()->CreateVideoDecoder(raw, Proc::ImplNames::DEFAULT);
    std::vector<std::string> ours;
    while (const boost::intrusive_ptr<Proc::IDataVideo> frame = video->Read()) {
        ASSERT_EQ(static_cast<int>(width), frame->GetRawFrame()->width);
        ASSERT_EQ(static_cast<int>(height), frame->GetRawFrame()->height);
        ours.push_back(ReferenceDecode::FrameMd5(*frame));
    }
    const std::vector<std::string> theirs = ReferenceDecode::FFmpegFrameMd5s(path); // turned by default
    ASSERT_EQ(25u, theirs.size());
    EXPECT_EQ(theirs, ours);
}

INSTANTIATE_TEST_SUITE_P(Turns, RotatedFile,
    ::testing::Values(Turn { "upright", 0, 0 }, Turn { "tag_90", 90, 270 }, Turn { "tag_180", 180, 180 },
        Turn { "tag_270", 270, 90 }),
    [](const ::testing::TestParamInfo<Turn>& info) { return std::string(info.param.name); });

} // namespace
