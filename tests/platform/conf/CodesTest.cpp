/*
 * Pins the numeric codes of pixel formats, sample formats and channel layouts to their FFmpeg
 * counterparts. Converting an unknown code to FFmpeg throws, while the way back for pixel formats
 * gives -1 and a layout lookup gives the unknown record.
 */
#include "Korrin/Conf/Codes.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace Korrin::Conf;

namespace {

TEST(Codes, PixelFormatsMapByName)
{
    EXPECT_EQ(AV_PIX_FMT_BGRA, PixelFormatToAV(30));
    EXPECT_EQ(AV_PIX_FMT_RGB24, PixelFormatToAV(2));
    EXPECT_EQ(AV_PIX_FMT_YUV420P, PixelFormatToAV(0));
    EXPECT_EQ(30, PixelFormatFromAV(AV_PIX_FMT_BGRA));
    EXPECT_EQ(-1, PixelFormatFromAV(AV_PIX_FMT_GRAY16LE)); // FFmpeg's own number 30
    // 28 lies between the mapped codes 2 and 30, so a plain range check would not catch it.
    EXPECT_THROW(PixelFormatToAV(28), std::invalid_argument);
    EXPECT_THROW(PixelFormatToAV(-1), std::invalid_argument);
}

TEST(Codes, SampleFormatsRoundTripEveryCode)
{
    // For each code, name, sample size and planarity are compared with FFmpeg's own answers, which
    // would expose two swapped formats.
    for (int code = 0; code <= 11; ++code) {
        SCOPED_TRACE(code);
        const SampleFormats format = static_cast<SampleFormats>(code);
        const AVSampleFormat av = SampleFormatToAV(format);
        EXPECT_EQ(SampleFmtRecord::Find(format).name, av_get_sample_fmt_name(av));
        EXPECT_EQ(format, SampleFormatFromAV(av));
        EXPECT_EQ(av_get_bytes_per_sample(av), SampleFmtRecord::Find(format).bytesPerSample);
        EXPECT_EQ(av_sample_fmt_is_planar(av) != 0, SampleFmtRecord::Find(format).planar);
    }
    EXPECT_EQ(AV_SAMPLE_FMT_S16, SampleFormatToAV(SAMPLE_FMT_S16));
    EXPECT_THROW(SampleFormatToAV(static_cast<SampleFormats>(42)), std::invalid_argument);
}

TEST(Codes, LayoutCodeNIsFFmpegsDefaultLayoutOfNChannels)
{
    for (int channels = 1; channels <= 8; ++channels) {
        SCOPED_TRACE(channels);
        const LayoutRecord record = LayoutRecord::FindByChannels(channels);
        // The layout's code is its channel count.
        EXPECT_EQ(channels, static_cast<int>(record.layout));
        AVChannelLayout expected;
        av_channel_layout_default(&expected, channels);
        AVChannelLayout mapped = ChannelLayoutToAV(record.layout);
        EXPECT_EQ(0, av_channel_layout_compare(&expected, &mapped));
        EXPECT_EQ(record.name, LayoutRecord::Find(record.name).name);
    }
    // Front left is bit 1 and front right bit 2, so the stereo mask is 3.
    EXPECT_EQ(3u, ChannelLayoutToAV(CH_LAYOUT_STEREO).u.mask);
    EXPECT_THROW(ChannelLayoutToAV(CH_LAYOUT_UNKNOWN), std::invalid_argument);
    // 9 is just past the eight codes checked above.
    EXPECT_EQ(CH_LAYOUT_UNKNOWN, LayoutRecord::Find(static_cast<ChannelLayout>(9)).layout);
    EXPECT_EQ("unknown", LayoutRecord::Find("quad-ish").name);
}

} // namespace
