/*
 * Decodes generated files whose pictures carry their own frame number, so a test can tell exactly
 * which frame a read returned. Most tests open a stream with Video, read until null, then seek and
 * compare the number with the target time divided by the frame length. Around that core they cover
 * several codecs and containers, uneven frame times, stills, damaged or unsuitable input, and use
 * from two threads. Each test opens its own streams, so a position left by one does not reach
 * another.
 */
#include "DecoderTestSupport.h"

#include "Korrin/Proc/FilterException.h"

#include "CaseName.h"
#include <boost/exception/get_error_info.hpp>

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <random>
#include <thread>
#include <vector>

extern "C" {
#include <libavutil/frame.h>
}

using namespace Korrin;
using namespace DecoderTestSupport;
using MediaFixtures::CodedVideo;
using MediaFixtures::ReadFrameNumber;

namespace {

// At 25 frames a second this makes one second 1000000 units. Frame n covers the times from n *
// kFrame up to, but not including, (n + 1) * kFrame.
constexpr avTime kFrame = 40000; // 25 fps

// Takes the first list by value, so appending the encoder options leaves the caller's list as it
// was.
QStringList Join(QStringList a, const QStringList& b)
{
    return a << b;
}

TEST(VideoDecoder, LongGopFileDecodesEveryFrameInOrder)
{
    const auto video = Video(MediaFixtures::LongGopMov());
    EXPECT_EQ(40000000, video->GetDuration());
    EXPECT_FALSE(video->GetFormatCodec()->GetProperty()[Conf::IFormatCodecVideo::TAG_IMAGE_FLAG].GetBool());
    // The counter gives both the number and the start time that the next frame must have, so a
    // dropped, repeated or swapped frame stops the test at once.
    int expected = 0;
    while (const boost::intrusive_ptr<Proc::IDataVideo> frame = video->Read()) {
        ASSERT_EQ(expected, ReadFrameNumber(*frame));
        ASSERT_EQ(expected * kFrame, frame->GetTime());
        ASSERT_EQ(kFrame, frame->GetLength());
        EXPECT_EQ(0, frame->GetPixelFormat()); // planar YUV 4:2:0, as the file holds it
        ++expected;
    }
    EXPECT_EQ(MediaFixtures::kLongGopFrames, expected);
    // After the last frame the position rests at the end of the stream, which is its duration.
    EXPECT_EQ(40000000, video->GetPosition());
    EXPECT_EQ(static_cast<unsigned long long>(expected), video->GetStatistic().count);
}

TEST(VideoDecoder, RandomSeeksLandOnTheCoveringFrame)
{
    const auto video = Video(MediaFixtures::LongGopMov());
    // The fixed seed makes every run try the same targets, so a failure can be repeated. The upper
    // limit is one below the duration because the end itself belongs to no frame.
    std::mt19937_64 random(20261212);
    std::uniform_int_distribution<avTime> anyTime(0, video->GetDuration() - 1);
    for (int i = 0; i < 200; ++i) {
        const avTime target = anyTime(random);
        SCOPED_TRACE(target);
        Seek(*video, target);
        EXPECT_TRUE(video->GetSeekResult());
        // The position is the exact time asked for, not the start of the frame found there.
        EXPECT_EQ(target, video->GetPosition());
        const boost::intrusive_ptr<Proc::IDataVideo> frame = video->Read();
        ASSERT_TRUE(frame);
        // The division rounds down to the frame that covers the target: 100001 / 40000 is 2, and
        // that frame starts at 80000.
        const int number = static_cast<int>(target / kFrame);
        ASSERT_EQ(number, ReadFrameNumber(*frame));
        EXPECT_EQ(number * kFrame, frame->GetTime());
        // Ten of the 200 rounds read up to four frames further, fewer when the file ends first.
        if (i % 20 == 0) { // reading goes on in order from there
            for (int next = number + 1; next < std::min(number + 5, MediaFixtures::kLongGopFrames); ++next)
                ASSERT_EQ(next, ReadFrameNumber(*video->Read()));
        }
    }
}

TEST(VideoDecoder, StepsFrameByFrameForwardAndBack)
{
    // As the player steps: a seek to each next or previous frame.
    const auto video = Video(MediaFixtures::LongGopMov());
    // Going forward, the target lies one unit after the start of the frame; going back, it is the
    // start itself. Both must give the same frame, so a start time already belongs to its own
    // frame and not to the one before.
    for (int number = 400; number < 460; ++number) {
        Seek(*video, number * kFrame + 1);
        ASSERT_EQ(number, ReadFrameNumber(*video->Read()));
    }
    for (int number = 460; number > 440; --number) {
        Seek(*video, number * kFrame);
        ASSERT_EQ(number, ReadFrameNumber(*video->Read()));
    }
    Seek(*video, 10 * kFrame); // back across a key frame
    EXPECT_EQ(10, ReadFrameNumber(*video->Read()));
    Seek(*video, 600 * kFrame); // forward across a key frame
    EXPECT_EQ(600, ReadFrameNumber(*video->Read()));
}

TEST(VideoDecoder, SeekEdgesAndReleasedDataKeepThePosition)
{
    const auto video = Video(MediaFixtures::LongGopMov());
    // A time before the start counts as the start.
    Seek(*video, -5);
    EXPECT_EQ(0, ReadFrameNumber(*video->Read()));
    // The last unit before the end still gives the last frame, and the read after it finds
    // nothing. A seek beyond the end reports failure and leaves nothing to read.
    Seek(*video, video->GetDuration() - 1);
    EXPECT_EQ(MediaFixtures::kLongGopFrames - 1, ReadFrameNumber(*video->Read()));
    EXPECT_FALSE(video->Read());
    Seek(*video, video->GetDuration() + 1000000);
    EXPECT_FALSE(video->GetSeekResult());
    EXPECT_FALSE(video->Read());

    // Frame 300 covers this target. Releasing the data must not lose a seek that no read has used
    // yet, nor the place reached by earlier reads, so the numbers go on as 300, 301, 302.
    Seek(*video, 300 * kFrame + 5);
    video->ReleaseInternalData(); // between the seek and its read
    EXPECT_EQ(300, ReadFrameNumber(*video->Read()));
    EXPECT_EQ(301, ReadFrameNumber(*video->Read()));
    video->ReleaseInternalData(); // between two reads
    EXPECT_EQ(302, ReadFrameNumber(*video->Read()));

    // Terminating is final for reading: the stream had more frames, but now gives null.
    video->Terminate();
    EXPECT_TRUE(video->IsTerminated());
    EXPECT_FALSE(video->Read());
}

// One coded file: the name it is generated under, the function that makes its encoder arguments,
// and the number of frames expected from it.
struct CodedCase
{
    const char* name;
    // A plain function pointer, which a lambda without captures converts to. The argument lists
    // are therefore built when a test runs and not while the static table is set up.
    QStringList (*arguments)();
    int frames;
};

// Two seconds at 25 frames a second make 50 frames in each file. A group length of 12 makes seeks
// start from a key frame some way before the target; the mjpeg file needs none, as each of its
// pictures is coded by itself.
const CodedCase kCoded[] = {
    { "coded-h264.mp4",
        [] {
            return Join(CodedVideo(192, 108, 25, 2), { "-c:v", "libx264", "-preset", "ultrafast", "-g", "12" });
        },
        50 },
    { "coded-mpeg4.avi",
        [] {
            return Join(CodedVideo(192, 108, 25, 2), { "-c:v", "mpeg4", "-q:v", "2", "-g", "12" });
        },
        50 },
    { "coded-vp9.webm",
        [] {
            return Join(CodedVideo(192, 108, 25, 2),
                { "-c:v", "libvpx-vp9", "-deadline", "realtime", "-cpu-used", "8", "-b:v", "1M", "-g", "12" });
        },
        50 },
    { "coded-mjpeg.avi",
        [] {
            return Join(CodedVideo(192, 108, 25, 2), { "-c:v", "mjpeg", "-q:v", "2" });
        },
        50 },
    { "coded-mpeg2.ts",
        [] {
            return Join(CodedVideo(192, 108, 25, 2), { "-c:v", "mpeg2video", "-q:v", "2", "-g", "12" });
        },
        50 },
    { "coded-h264.mkv",
        [] {
            return Join(CodedVideo(192, 108, 25, 2), { "-c:v", "libx264", "-preset", "ultrafast", "-g", "12" });
        },
        50 },
};

// Holds no state; it only carries the table row to the test body.
class VideoDecoderFormats : public ::testing::TestWithParam<CodedCase>
{
};

TEST_P(VideoDecoderFormats, DecodeAllThenSeekExactly)
{
    const CodedCase& c = GetParam();
    const auto video = Video(MediaFixtures::Generate(c.name, c.arguments()));
    int expected = 0;
    while (const auto frame = video->Read()) {
        ASSERT_EQ(expected, ReadFrameNumber(*frame));
        ASSERT_EQ(expected * kFrame, frame->GetTime()); // a container start offset is not seen
        ++expected;
    }
    EXPECT_EQ(c.frames, expected);
    // The order jumps back and forth and takes in the first and last frames. The step from 25 to
    // 24 asks for a frame just behind the one already read.
    for (const int number : { 37, 3, 49, 0, 25, 24 }) {
        SCOPED_TRACE(number);
        // Aiming at the middle leaves 20000 to either edge, so a slightly rounded container
        // timestamp cannot change the answer. For 37 the target is 1500000.
        Seek(*video, number * kFrame + kFrame / 2);
        const auto frame = video->Read();
        ASSERT_TRUE(frame);
        EXPECT_EQ(number, ReadFrameNumber(*frame));
    }
}

INSTANTIATE_TEST_SUITE_P(Files, VideoDecoderFormats, ::testing::ValuesIn(kCoded), TestSupport::CaseName());

TEST(VideoDecoder, FramesOfAnUnstatedPixelAspectAreSquare)
{
    // Setting the sample aspect to 0 marks it as unknown in the file. The decoder has to put 1:1
    // into the frames, since 0 is no usable ratio.
    const auto video = Video(MediaFixtures::Generate("unknown-sar.mp4",
        Join(CodedVideo(96, 64, 25, 1), { "-vf", "setsar=0", "-c:v", "libx264", "-preset", "ultrafast" })));
    int frames = 0;
    while (const auto frame = video->Read()) {
        ASSERT_EQ(1, frame->GetRawFrame()->sample_aspect_ratio.num) << frames;
        ASSERT_EQ(1, frame->GetRawFrame()->sample_aspect_ratio.den) << frames;
        ++frames;
    }
    EXPECT_EQ(25, frames);
}

TEST(VideoDecoder, VariableFrameRateDecodesInOrder)
{
    // 10 frames at 25 fps, then 10 fps.
    const std::string path = MediaFixtures::Generate("vfr.mkv",
        Join(CodedVideo(192, 108, 25, 1.2),
            { "-vf", "settb=1/1000,setpts='if(lt(N,10),N*0.04,0.4+(N-10)*0.1)/TB'", "-fps_mode", "vfr", "-c:v",
                "libx264", "-preset", "ultrafast" }));
    const auto video = Video(path);
    std::vector<avTime> times;
    while (const auto frame = video->Read()) {
        ASSERT_EQ(static_cast<int>(times.size()), ReadFrameNumber(*frame));
        if (!times.empty()) {
            EXPECT_GT(frame->GetTime(), times.back());
        }
        times.push_back(frame->GetTime());
    }
    ASSERT_EQ(30u, times.size());
    // Frames 4 and 5 lie about 40000 apart, frames 24 and 25 about 100000. The limits leave room
    // for rounding in the file.
    EXPECT_LT(times[5] - times[4], 50000); // 25 fps at first
    EXPECT_GT(times[25] - times[24], 60000); // 10 fps later
    // Frames 20 and 21 start at about 1.4 and 1.5 seconds, so the target is near 1.45. Dividing by
    // a fixed 40000 would give 36, a frame the file does not have; only the real times lead to 20.
    Seek(*video, (times[20] + times[21]) / 2);
    EXPECT_EQ(20, ReadFrameNumber(*video->Read()));
}

TEST(VideoDecoder, StillImageIsOneFrameGivenAgainAfterEverySeek)
{
    const std::string path
        = MediaFixtures::Generate("still.png", { "-f", "lavfi", "-i", "testsrc=s=333x77", "-frames:v", "1" });
    const auto video = Video(path);
    EXPECT_TRUE(video->GetFormatCodec()->GetProperty()[Conf::IFormatCodecVideo::TAG_IMAGE_FLAG].GetBool());
    // Each round reads the one frame and then meets the end. A seek to 0 brings the frame back
    // after the first and last rounds, the release of data after the middle one.
    for (int round = 0; round < 3; ++round) {
        const auto frame = video->Read();
        ASSERT_TRUE(frame);
        EXPECT_EQ(333u, frame->GetWidth());
        EXPECT_EQ(77u, frame->GetHeight());
        EXPECT_EQ(2, frame->GetPixelFormat()); // RGB24
        EXPECT_EQ(0, frame->GetTime());
        // The single frame lasts as long as the whole stream.
        EXPECT_EQ(video->GetDuration(), frame->GetLength());
        frame->Fill(77, 0, 0, 0, Proc::ColorRGB {}); // a consumer's change stays its own
        EXPECT_FALSE(video->Read());
        if (round == 1)
            video->ReleaseInternalData(); // starts over, decoding the picture again
        else
            Seek(*video, 0);
    }
    // The duration is already past the frame, so even a still gives nothing there.
    Seek(*video, video->GetDuration());
    EXPECT_FALSE(video->Read());

    // A still GIF is a picture too; a moving one is not.
    const auto gif
        = Video(MediaFixtures::Generate("still.gif", { "-f", "lavfi", "-i", "testsrc=s=64x48", "-frames:v", "1" }));
    EXPECT_TRUE(gif->GetFormatCodec()->GetProperty()[Conf::IFormatCodecVideo::TAG_IMAGE_FLAG].GetBool());
    const auto picture = gif->Read();
    ASSERT_TRUE(picture);
    EXPECT_EQ(gif->GetDuration(), picture->GetLength());
    EXPECT_FALSE(gif->Read());
    const auto moving
        = Video(MediaFixtures::Generate("moving.gif", { "-f", "lavfi", "-i", "testsrc=s=64x48:r=10:d=1" }));
    int frames = 0;
    while (moving->Read())
        ++frames;
    // One second at 10 frames a second.
    EXPECT_EQ(10, frames);
}

// Gives 0 when the decoder is created without an error, otherwise the code attached to the
// exception. Exceptions of other types pass through to the test.
int DecoderErrorCode(const std::string& path)
{
    try {
        Video(path);
    } catch (const Proc::FilterException& error) {
        return *boost::get_error_info<Proc::TagErrorCode>(error);
    }
    return 0;
}

TEST(VideoDecoder, UndecodableAndDamagedInput)
{
    // The file is written with a codec tag that matches no decoder, so the failure comes when the
    // stream is opened and not at the first read.
    const std::string unknown = MediaFixtures::Generate(
        "unknown-codec.avi", Join(CodedVideo(64, 48, 25, 1), { "-c:v", "mpeg4", "-vtag", "QQQQ", "-strict", "-2" }));
    EXPECT_EQ(27, DecoderErrorCode(unknown));

    // Index first, then half of the pictures: decoding stops early, without a crash.
    const std::string whole = MediaFixtures::Generate("faststart.mp4",
        Join(CodedVideo(192, 108, 25, 4), { "-c:v", "libx264", "-preset", "ultrafast", "-movflags", "+faststart" }));
    const std::string cut = MediaFixtures::TempFolder() + "/cut.mp4";
    // The cut is made on a copy, which leaves the generated file whole. Without an overwrite
    // option copy_file throws if the target exists, so the folder must not hold a cut.mp4 yet.
    std::filesystem::copy_file(whole, cut);
    std::filesystem::resize_file(cut, std::filesystem::file_size(whole) * 2 / 3);
    const auto video = Video(cut);
    int frames = 0;
    while (const auto frame = video->Read()) {
        EXPECT_EQ(frames, ReadFrameNumber(*frame));
        ++frames;
    }
    // The whole file has 100 frames. How many survive depends on how the encoder spread the bytes,
    // so only loose limits are checked.
    EXPECT_GT(frames, 10);
    EXPECT_LT(frames, 100);
    // This time belongs to frame 97 of 100, in the part that was cut off.
    Seek(*video, 3900000); // past the data that is left
    EXPECT_FALSE(video->Read());

    // A missing source and a track of the wrong kind are both refused when the decoder is created.
    EXPECT_THROW(
        Core::CoreManager::Instance()->GetCodecFactory()->CreateVideoDecoder(nullptr, Proc::ImplNames::DEFAULT),
        std::invalid_argument);
    const std::string wav = MediaFixtures::Generate("tone.wav", MediaFixtures::Tone(8000, 1, 0.5));
    EXPECT_THROW(Core::CoreManager::Instance()->GetCodecFactory()->CreateVideoDecoder(
                     Track(wav, Proc::IStreamRaw::MEDIA_AUDIO), Proc::ImplNames::DEFAULT),
        std::invalid_argument);
}

} // namespace

namespace {

TEST(VideoDecoder, OneStreamUsedFromTwoThreads)
{
    // The player reads while the interface thread asks for positions and seeks for a thumbnail.
    const auto video = Video(MediaFixtures::LongGopMov());
    std::atomic<bool> done { false };
    std::thread reader([&] {
        // Which frames come back depends on how the seeks fall between the reads, so nothing is
        // checked here. Even 200 reads after the last seek, from frame 550, stay short of the end
        // of the file.
        for (int i = 0; i < 200 && video->Read(); ++i) { }
        done = true;
    });
    int seeks = 0;
    while (!done) {
        EXPECT_GE(video->GetPosition(), 0);
        EXPECT_TRUE(video->GetFormatCodec());
        // Three seeks only, to 20, 21 and 22 seconds; after them the loop just keeps asking for
        // the position and the format until the reader is done.
        if (seeks < 3) {
            Seek(*video, 20000000 + seeks * 1000000);
            ++seeks;
        }
    }
    // The reader has to be finished before the last check, as its reads would otherwise move the
    // position between this seek and its read.
    reader.join();
    Seek(*video, 123 * kFrame);
    EXPECT_EQ(123, ReadFrameNumber(*video->Read())); // still exact afterwards
}

} // namespace
