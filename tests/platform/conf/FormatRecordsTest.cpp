/*
 * Exercises the codec setting records through their typed getters and setters and through the
 * property tree underneath, where a setter's value shows up under its tag. Video records are
 * checked for frame size, aspect and rate, audio records for layout and sample format names and
 * for cloning. The remaining tests cover filling gaps in a SampleInfo and a few constants that
 * settings rely on.
 */
#include "Korrin/Conf/IFormat.h"

#include <boost/pointer_cast.hpp>
#include <gtest/gtest.h>

using namespace Korrin::Conf;

namespace {

TEST(FormatRecords, VideoRecordReadsItsFrameInfoAndReportsUnknownAspectAsSquare)
{
    boost::intrusive_ptr<IFormatCodecVideo> video = IFormatCodecVideo::Create();
    video->InitByFrameAspect(720, 576, 16, 15);
    FrameInfo info = video->GetFrameInfo();
    EXPECT_EQ(720u, info.width);
    EXPECT_EQ(576u, info.height);
    EXPECT_EQ(16u, info.aspectX);
    EXPECT_EQ(15u, info.aspectY);

    // An aspect with numerator 0 is the unknown case. It reads back as 1:1, so a caller can divide
    // by either part.
    video->InitByFrameAspect(640, 480, 0, 1);
    info = video->GetFrameInfo();
    EXPECT_EQ(1u, info.aspectX);
    EXPECT_EQ(1u, info.aspectY);

    video->SetFrameRate(30000, 1001);
    EXPECT_EQ(30000, video->GetProperty()[IFormatCodecVideo::TAG_FPS].GetRatio().num);

    // Seen through the codec base, the record is still a video record.
    boost::intrusive_ptr<IFormatCodec> base = video;
    EXPECT_TRUE(boost::dynamic_pointer_cast<IFormatCodecVideo>(base));
    EXPECT_FALSE(boost::dynamic_pointer_cast<IFormatCodecAudio>(base));
}

TEST(FormatRecords, AudioRecordStoresNamesAndClonesIndependently)
{
    boost::intrusive_ptr<IFormatCodecAudio> audio = IFormatCodecAudio::Create();
    EXPECT_EQ(CH_LAYOUT_UNKNOWN, audio->GetChannelLayout());
    EXPECT_EQ(SAMPLE_FMT_NONE, audio->GetSampleFormat());
    audio->SetChannelLayout(CH_LAYOUT_5POINT1);
    audio->SetSampleFormat(SAMPLE_FMT_FLTP);
    EXPECT_EQ("5.1", audio->GetProperty()[IFormatCodecAudio::TAG_LAYOUT].GetString());
    EXPECT_EQ("fltp", audio->GetProperty()[IFormatCodecAudio::TAG_SAMPLE_FORMAT].GetString());

    // The clone must own its tree: its layout changes to mono while the original stays 5.1. The
    // sample format, which is not touched after cloning, shows that existing values were carried
    // over.
    boost::intrusive_ptr<IFormatCodecAudio> clone = audio->Clone();
    clone->SetChannelLayout(CH_LAYOUT_MONO);
    EXPECT_EQ(CH_LAYOUT_5POINT1, audio->GetChannelLayout());
    EXPECT_EQ(CH_LAYOUT_MONO, clone->GetChannelLayout());
    EXPECT_EQ(SAMPLE_FMT_FLTP, clone->GetSampleFormat());
}

TEST(SampleInfo, ReplaceDefaultsFillsOnlyUnsetFields)
{
    // The sample format is left as constructed and the rate is 0, so both are taken from the
    // defaults. Mono was chosen explicitly and must survive the stereo default.
    SampleInfo target;
    target.sampleRate = 0; // counts as not set
    target.channelLayout = LayoutRecord::Find(CH_LAYOUT_MONO);
    SampleInfo defaults;
    defaults.Init(SAMPLE_FMT_S16, 48000, CH_LAYOUT_STEREO);
    target.ReplaceDefaultsForm(defaults);
    EXPECT_EQ(48000, target.sampleRate);
    EXPECT_EQ(SAMPLE_FMT_S16, target.sampleFormat.format);
    EXPECT_EQ(CH_LAYOUT_MONO, target.channelLayout.layout);
}

TEST(FormatRecords, ConstantsTheSettingsUse)
{
    EXPECT_EQ("wav", IFormatFile::FORMAT_WAV);
    EXPECT_EQ("pcm_s16le", IFormatCodecAudio::CODEC_ID_PCM_S16LE);
    EXPECT_FALSE(GetSupportedFormatExtensions(IFormatFile::GROUP_ALL_VIDEO).empty());
    // An unknown group gives an empty list rather than an error.
    EXPECT_TRUE(GetSupportedFormatExtensions("no_such_group").empty());
}

} // namespace
