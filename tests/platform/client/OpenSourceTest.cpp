/*
 * Opens real files through ClientAPI::OpenSource and checks what the returned source says about
 * container, tracks, codecs, duration and encryption. A table of formats drives one parameterised
 * test, which makes each file with ffmpeg, opens it and compares its tracks with the expected
 * rows. The remaining tests cover input that must be refused, unusual file names, cover art,
 * unknown codecs, packet reading with seeks, and opening from several threads. Generated files are
 * shared through the fixture folder, so tests that damage or rename one work on a copy in a fresh
 * temporary folder.
 */
#include "MediaFixtures.h"

#include "Korrin/ClientAPI/OpenSource.h"
#include "Korrin/Proc/FilterException.h"

#include "CaseName.h"
#include <boost/exception/get_error_info.hpp>
#include <boost/pointer_cast.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <thread>
#include <vector>

using namespace Korrin;
using Korrin::Conf::IFormatCodec;
using Korrin::Conf::IFormatCodecAudio;
using Korrin::Conf::IFormatCodecVideo;
using Korrin::Conf::IFormatFile;
using MediaFixtures::CodedVideo;
using MediaFixtures::Tone;

namespace {

// What the source must report for one video track.
struct VideoTrack
{
    const char* codec;
    // The aspect is that of a pixel, not of the picture: 1 and 1 for square pixels, 16 and 15 for
    // the anamorphic file.
    unsigned width, height, aspectX, aspectY;
    // Numerator and denominator are compared one by one, so 100/10 does not match an expected
    // 10/1.
    long long fpsNum, fpsDen;
    // True for a file that holds a single picture, false for one that moves.
    bool image;
};

// What the source must report for one audio track.
struct AudioTrack
{
    const char* codec;
    long long sampleRate;
    Conf::ChannelLayout layout;
};

// One file to generate together with the full description expected of it.
struct FormatCase
{
    const char* name; // file name; the extension picks the container
    // A plain function pointer, which the capture-free lambdas in the table convert to; the
    // argument list is built when the test runs, not when the table is initialised.
    QStringList (*arguments)();
    const char* container;
    // Listed in the order the source numbers its tracks, counted separately for video and audio.
    std::vector<VideoTrack> videos;
    std::vector<AudioTrack> audios;
    // In microseconds, so a two-second file has 2000000.
    avTime duration; // expected, within 100 ms
};

// Appends b to a copy of a. Order matters to ffmpeg: inputs must come first, and options after the
// last input apply to the output, so the encoder settings are always the second argument.
QStringList Join(QStringList a, const QStringList& b)
{
    return a << b;
}

// Pictures have a duration as well, that of one frame: the PNG at 25 frames per second lasts 1/25
// s, or 40000, and the single-frame GIF at 100/10 lasts 100000.
const FormatCase kFormats[] = {
    { "h264-aac.mp4",
        [] {
            // "-shortest" ends the file with the shorter of its two inputs, which keeps the length
            // near the two seconds asked for.
            return Join(Join(CodedVideo(160, 90, 25, 2), Tone(44100, 2, 2)),
                { "-c:v", "libx264", "-preset", "ultrafast", "-c:a", "aac", "-shortest" });
        },
        "mov", { { "h264", 160, 90, 1, 1, 25, 1, false } }, { { "aac", 44100, Conf::CH_LAYOUT_STEREO } }, 2000000 },
    { "h264-aac-mono.mov",
        [] {
            return Join(Join(CodedVideo(96, 64, 30, 1), Tone(48000, 1, 1)),
                { "-c:v", "libx264", "-preset", "ultrafast", "-c:a", "aac", "-shortest" });
        },
        "mov", { { "h264", 96, 64, 1, 1, 30, 1, false } }, { { "aac", 48000, Conf::CH_LAYOUT_MONO } }, 1000000 },
    { "mpeg4-mp3.avi",
        [] {
            return Join(Join(CodedVideo(128, 96, 25, 2), Tone(22050, 2, 2)),
                { "-c:v", "mpeg4", "-q:v", "3", "-c:a", "libmp3lame", "-shortest" });
        },
        "avi", { { "mpeg4", 128, 96, 1, 1, 25, 1, false } }, { { "mp3", 22050, Conf::CH_LAYOUT_STEREO } }, 2000000 },
    { "vp9-opus.webm",
        [] {
            return Join(Join(CodedVideo(96, 64, 25, 1), Tone(48000, 2, 1)),
                { "-c:v", "libvpx-vp9", "-deadline", "realtime", "-cpu-used", "8", "-c:a", "libopus", "-shortest" });
        },
        "matroska", { { "vp9", 96, 64, 1, 1, 25, 1, false } }, { { "opus", 48000, Conf::CH_LAYOUT_STEREO } }, 1000000 },
    { "mjpeg.avi",
        [] {
            return Join(CodedVideo(120, 80, 10, 1), { "-c:v", "mjpeg", "-q:v", "3" });
        },
        "avi", { { "mjpeg", 120, 80, 1, 1, 10, 1, false } }, {}, 1000000 },
    { "mpeg2-mp2.ts",
        [] {
            return Join(Join(CodedVideo(128, 96, 25, 2), Tone(48000, 2, 2)),
                { "-c:v", "mpeg2video", "-q:v", "3", "-c:a", "mp2", "-shortest" });
        },
        "mpegts", { { "mpeg2video", 128, 96, 1, 1, 25, 1, false } }, { { "mp2", 48000, Conf::CH_LAYOUT_STEREO } },
        2000000 },
    { "anamorphic.mp4",
        [] {
            // setsar writes a pixel aspect of 16:15 into the stream without scaling, so the
            // expected size stays 180 x 144.
            return Join(
                CodedVideo(180, 144, 25, 1), { "-vf", "setsar=16/15", "-c:v", "libx264", "-preset", "ultrafast" });
        },
        "mov", { { "h264", 180, 144, 16, 15, 25, 1, false } }, {}, 1000000 },
    { "unknown-sar.mp4", // the stream states no pixel aspect (0:1)
        [] {
            // With no aspect stated, square pixels are expected, not a ratio with a zero in it.
            return Join(CodedVideo(96, 64, 25, 1), { "-vf", "setsar=0", "-c:v", "libx264", "-preset", "ultrafast" });
        },
        "mov", { { "h264", 96, 64, 1, 1, 25, 1, false } }, {}, 1000000 },
    { "odd.png",
        [] {
            // Both dimensions are odd, so a size rounded to even numbers would show as a mismatch.
            return QStringList { "-f", "lavfi", "-i", "testsrc=s=333x77", "-frames:v", "1" };
        },
        "png_pipe", { { "png", 333, 77, 1, 1, 25, 1, true } }, {}, 40000 },
    { "portrait.jpg",
        [] {
            return QStringList { "-f", "lavfi", "-i", "testsrc=s=101x203", "-frames:v", "1" };
        },
        "image2", { { "mjpeg", 101, 203, 1, 1, 25, 1, true } }, {}, 40000 },
    { "still.jp2",
        [] {
            return QStringList { "-f", "lavfi", "-i", "testsrc=s=64x48", "-frames:v", "1", "-c:v", "jpeg2000" };
        },
        "j2k_pipe", { { "jpeg2000", 64, 48, 1, 1, 25, 1, true } }, {}, 40000 },
    { "still.gif",
        [] {
            // A GIF is a picture or a video depending on its content: this one has a single frame
            // and must carry the image flag, while the ten-frame one below must not.
            return QStringList { "-f", "lavfi", "-i", "testsrc=s=64x48", "-frames:v", "1" };
        },
        "gif", { { "gif", 64, 48, 1, 1, 100, 10, true } }, {}, 100000 },
    { "moving.gif",
        [] {
            return QStringList { "-f", "lavfi", "-i", "testsrc=s=64x48:r=10:d=1" };
        },
        "gif", { { "gif", 64, 48, 1, 1, 10, 1, false } }, {}, 1000000 },
    { "mono-8k.wav", [] { return Tone(8000, 1, 1.5); }, "wav", {}, { { "pcm_s16le", 8000, Conf::CH_LAYOUT_MONO } },
        1500000 },
    { "stereo.mp3",
        [] {
            return Join(Tone(44100, 2, 2), { "-c:a", "libmp3lame" });
        },
        "mp3", {}, { { "mp3", 44100, Conf::CH_LAYOUT_STEREO } }, 2000000 },
    { "surround-96k.flac",
        [] {
            // Six channels must come back as the 5.1 layout, and the rate as 96000 Hz.
            return Join(Tone(96000, 6, 1), { "-c:a", "flac" });
        },
        "flac", {}, { { "flac", 96000, Conf::CH_LAYOUT_5POINT1 } }, 1000000 },
    { "vorbis.ogg",
        [] {
            return Join(Tone(22050, 2, 1), { "-c:a", "libvorbis" });
        },
        "ogg", {}, { { "vorbis", 22050, Conf::CH_LAYOUT_STEREO } }, 1000000 },
};

class OpenSourceFormats : public ::testing::TestWithParam<FormatCase>
{
};

// Generates the file of one table row, opens it and compares the container first, then each track
// with the next expected row of its kind.
TEST_P(OpenSourceFormats, DescribesContainerTracksAndOneDuration)
{
    const FormatCase& c = GetParam();
    const std::string path = MediaFixtures::Generate(c.name, c.arguments());
    const boost::intrusive_ptr<ClientAPI::IMediaSource> source = ClientAPI::OpenSource(path);

    const Core::Property& file = source->GetFormatFile()->GetProperty();
    EXPECT_EQ(c.container, file[IFormatFile::TAG_CONTAINER].GetString());
    // The reported size must be the exact number of bytes on disk.
    EXPECT_EQ(
        static_cast<long long>(std::filesystem::file_size(path)), file[IFormatFile::TAG_FORMAT_FILE_SIZE].GetInt64());
    EXPECT_EQ("", file[IFormatFile::TAG_ENCRYPTION].GetString());
    // Coded audio comes in whole frames and may be padded, so the length is not exact: an expected
    // 1000000 accepts 900000 to 1100000.
    EXPECT_NEAR(c.duration, source->GetDuration(), 100000);

    // Separate counters let video and audio tracks interleave in any order while each kind is
    // matched in its own sequence.
    std::size_t videos = 0, audios = 0;
    for (int i = 0; i < source->GetStreamCount(); ++i) {
        const boost::intrusive_ptr<Proc::IStreamRaw> raw = source->GetStream(i);
        EXPECT_EQ(source->GetDuration(), raw->GetDuration()); // one rule for the source and its tracks
        const Core::Property& tree = raw->GetFormatCodec()->GetProperty();
        if (raw->GetMediaType() == Proc::IStreamRaw::MEDIA_VIDEO) {
            // Must stop the test, not just record a failure: an extra track would index past the
            // end of the expected list.
            ASSERT_LT(videos, c.videos.size());
            const VideoTrack& expected = c.videos[videos++];
            auto video = boost::dynamic_pointer_cast<IFormatCodecVideo>(raw->GetFormatCodec());
            // The pointer is used just below, so a codec format of another type ends the test
            // here.
            ASSERT_TRUE(video);
            EXPECT_EQ(expected.codec, tree[IFormatCodec::TAG_CODEC_ID].GetString());
            const Conf::FrameInfo info = video->GetFrameInfo();
            EXPECT_EQ(expected.width, info.width);
            EXPECT_EQ(expected.height, info.height);
            EXPECT_EQ(expected.aspectX, info.aspectX);
            EXPECT_EQ(expected.aspectY, info.aspectY);
            EXPECT_EQ(expected.fpsNum, tree[IFormatCodecVideo::TAG_FPS].GetRatio().num);
            EXPECT_EQ(expected.fpsDen, tree[IFormatCodecVideo::TAG_FPS].GetRatio().den);
            EXPECT_EQ(expected.image, tree[IFormatCodecVideo::TAG_IMAGE_FLAG].GetBool());
            // The exact bit rate depends on the encoder, so only its sign is checked.
            EXPECT_GE(tree[IFormatCodec::TAG_BITRATE].GetInt64(), 0);
        } else if (raw->GetMediaType() == Proc::IStreamRaw::MEDIA_AUDIO) {
            // The same guard as for video: a surplus audio track must not reach the indexing.
            ASSERT_LT(audios, c.audios.size());
            const AudioTrack& expected = c.audios[audios++];
            auto audio = boost::dynamic_pointer_cast<IFormatCodecAudio>(raw->GetFormatCodec());
            ASSERT_TRUE(audio);
            EXPECT_EQ(expected.codec, tree[IFormatCodec::TAG_CODEC_ID].GetString());
            EXPECT_EQ(expected.sampleRate, tree[IFormatCodecAudio::TAG_SAMPLE_RATE].GetInt64());
            EXPECT_EQ(expected.layout, audio->GetChannelLayout());
            EXPECT_NE(Conf::SAMPLE_FMT_NONE, audio->GetSampleFormat());
        }
    }
    // The loop catches surplus tracks; these two lines catch missing ones, which leave a counter
    // short.
    EXPECT_EQ(c.videos.size(), videos);
    EXPECT_EQ(c.audios.size(), audios);

    // Re-opening, as the media controller does per track, reports the very same duration.
    EXPECT_EQ(source->GetDuration(), ClientAPI::OpenSource(path)->GetDuration());
}

INSTANTIATE_TEST_SUITE_P(Files, OpenSourceFormats, ::testing::ValuesIn(kFormats), TestSupport::CaseName());

// Turns the outcome of an opening into a number: 0 when it succeeds, the code attached to the
// FilterException when it fails, or -1 when that exception carries none. Exceptions of other types
// pass through to the test.
int ErrorCode(const std::string& path)
{
    try {
        ClientAPI::OpenSource(path);
    } catch (const Proc::FilterException& error) {
        // Gives a null pointer when no code was attached, hence the check before it is read.
        const int* code = boost::get_error_info<Proc::TagErrorCode>(error);
        return code ? *code : -1;
    }
    return 0;
}

// Builds one example of each kind of unusable input and expects the same error code from all of
// them, within a time limit.
TEST(OpenSource, BadInputFailsFastWithCode27)
{
    const std::string folder = MediaFixtures::TempFolder();
    // "-faststart" with the minus sign switches that flag off, so the index stays behind the media
    // data, as the truncated copy needs.
    const std::string mp4 = MediaFixtures::Generate("small.mp4",
        Join(CodedVideo(64, 48, 25, 2), { "-c:v", "libx264", "-preset", "ultrafast", "-movflags", "-faststart" }));

    const std::string fifo = folder + "/pipe.mp4";
    // A pipe without a writer: a plain blocking open for reading would wait here forever.
    ASSERT_EQ(0, ::mkfifo(fifo.c_str(), 0600));
    const std::string empty = folder + "/empty.mp4";
    // Creates the file and closes it at once, leaving zero bytes.
    std::ofstream(empty).close();
    const std::string text = folder + "/notes.mp4";
    std::ofstream(text) << "This is a shopping list, not a movie.\nMilk\nBread\n";
    // The index of this file is at its end: cutting it in half loses the index.
    const std::string truncated = folder + "/truncated.mp4";
    std::filesystem::copy_file(mp4, truncated);
    std::filesystem::resize_file(truncated, std::filesystem::file_size(mp4) / 2);
    // The playlist itself is a readable local file, but its one segment lies at a network address.
    const std::string playlist = folder + "/remote.m3u8";
    std::ofstream(playlist)
        << "#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1,\nhttp://127.0.0.1:9/a.ts\n#EXT-X-ENDLIST\n";

    // Besides the files made above: a path that does not exist, a directory, a device that
    // delivers zeros without end, and a network address given in place of a path.
    const std::string cases[] = { folder + "/missing.mp4", folder, fifo, "/dev/zero", empty, text, truncated,
        "http://127.0.0.1:9/x.mp4", playlist };
    for (const std::string& path : cases) {
        // The loop shares its expectations between all paths, so a failure message needs the path
        // to tell which one it was.
        SCOPED_TRACE(path);
        // The steady clock is not affected by changes to the system time during the test.
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(27, ErrorCode(path));
        // Nothing waits for more input: bounded well above a loaded machine's slowest probe, far below a hang.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
    }
}

TEST(OpenSource, NonAsciiPathOpensAndBadTrackIndexThrows)
{
    const std::string mp4 = MediaFixtures::Generate(
        "tiny.mp4", Join(CodedVideo(64, 48, 25, 1), { "-c:v", "libx264", "-preset", "ultrafast" }));
    // The name mixes accented Latin letters, a dash, Japanese characters and spaces. The copy is
    // needed because the fixture itself has a plain name.
    const std::string path = MediaFixtures::TempFolder() + "/Übung – 日本 ü.mp4";
    std::filesystem::copy_file(mp4, path);
    const boost::intrusive_ptr<ClientAPI::IMediaSource> source = ClientAPI::OpenSource(ioPath(path.c_str()));
    ASSERT_EQ(1, source->GetStreamCount());
    EXPECT_EQ(Proc::IStreamRaw::MEDIA_VIDEO, source->GetStream(0)->GetMediaType());
    // With one track the sole valid index is 0, so the first index past the end and a negative one
    // are both tried.
    EXPECT_THROW(source->GetStream(1), std::out_of_range);
    EXPECT_THROW(source->GetStream(-1), std::out_of_range);

    // A picture whose name looks like a numbered sequence is still the one file.
    const std::string jpeg
        = MediaFixtures::Generate("named.jpg", { "-f", "lavfi", "-i", "testsrc=s=64x48", "-frames:v", "1" });
    // "%03d" is the notation ffmpeg uses for numbered picture sequences and "*" is a wildcard; if
    // either were interpreted, the file of exactly this name would not be found.
    const std::string pattern = MediaFixtures::TempFolder() + "/frame%03d [1] *.jpg";
    std::filesystem::copy_file(jpeg, pattern);
    const boost::intrusive_ptr<ClientAPI::IMediaSource> picture = ClientAPI::OpenSource(pattern);
    ASSERT_EQ(1, picture->GetStreamCount());
    EXPECT_TRUE(picture->GetStream(0)->GetFormatCodec()->GetProperty()[IFormatCodecVideo::TAG_IMAGE_FLAG].GetBool());
}

TEST(OpenSource, CoverArtIsNotATrackAndUnknownCodecsStillOpen)
{
    // Two inputs are mapped into the MP3: the tone, and one PNG frame marked as an attached
    // picture, which is how cover art is stored.
    const std::string cover = MediaFixtures::Generate("cover.mp3",
        { "-f", "lavfi", "-i", "sine=d=1", "-f", "lavfi", "-i", "testsrc=s=64x64:d=0.04", "-map", "0", "-map", "1",
            "-c:a", "libmp3lame", "-c:v", "png", "-disposition:v", "attached_pic" });
    const boost::intrusive_ptr<ClientAPI::IMediaSource> music = ClientAPI::OpenSource(cover);
    // ffmpeg counts the cover as a stream of its own, so a result of 1 shows that it was left out.
    ASSERT_EQ(1, music->GetStreamCount());
    EXPECT_EQ(Proc::IStreamRaw::MEDIA_AUDIO, music->GetStream(0)->GetMediaType());

    // "-vtag" replaces the codec tag in the AVI header with one that names no known codec. The
    // track must still be listed, with "none" as its codec.
    const std::string unknown = MediaFixtures::Generate(
        "unknown-codec.avi", Join(CodedVideo(64, 48, 25, 1), { "-c:v", "mpeg4", "-vtag", "QQQQ", "-strict", "-2" }));
    const boost::intrusive_ptr<ClientAPI::IMediaSource> source = ClientAPI::OpenSource(unknown);
    ASSERT_EQ(1, source->GetStreamCount());
    EXPECT_EQ("none", source->GetStream(0)->GetFormatCodec()->GetProperty()[IFormatCodec::TAG_CODEC_ID].GetString());
}

TEST(OpenSource, ProtectedFileIsReportedAsEncrypted)
{
    // The muxer encrypts the samples as it writes them. The test decodes nothing; it expects the
    // file to open and to name its protection scheme.
    const std::string path = MediaFixtures::Generate("protected.mp4",
        Join(CodedVideo(64, 48, 25, 1),
            { "-c:v", "libx264", "-preset", "ultrafast", "-encryption_scheme", "cenc-aes-ctr", "-encryption_key",
                "00112233445566778899aabbccddeeff", "-encryption_kid", "0123456789abcdef0123456789abcdef" }));
    EXPECT_EQ(
        "cenc", ClientAPI::OpenSource(path)->GetFormatFile()->GetProperty()[IFormatFile::TAG_ENCRYPTION].GetString());
}

// Packets of one track, read to the end: their count and whether their times rise (by decoding order, key frames
// first after a seek).
std::vector<avTime> ReadAll(Proc::IStreamRaw& raw)
{
    std::vector<avTime> times;
    // A null packet marks the end of the track and ends the loop. Times are kept in the order the
    // packets arrive, without sorting.
    while (const boost::intrusive_ptr<Proc::IData> packet = raw.ReadStream())
        times.push_back(packet->GetTime());
    return times;
}

// Reads both tracks separately to get reference times, then alternately from a single source,
// which must give the same times, and last seeks on the video track.
TEST(OpenSource, TracksReadSideBySideAsPacketsAndSeek)
{
    // A key frame every 10 frames with scene-cut detection off puts key frames at fixed times, 0.4
    // s apart at 25 frames per second. Without B-frames, packets arrive in display order.
    const std::string path = MediaFixtures::Generate("packets-gop10.mp4",
        Join(Join(CodedVideo(64, 48, 25, 2), Tone(44100, 2, 2)),
            { "-c:v", "libx264", "-preset", "ultrafast", "-g", "10", "-sc_threshold", "0", "-bf", "0", "-c:a", "aac",
                "-shortest" }));
    // Alone, each track from its own opening.
    const std::vector<avTime> videoAlone = ReadAll(*ClientAPI::OpenSource(path)->GetStream(0));
    // The temporary source lives until the end of the full expression, so it stays open while
    // ReadAll runs.
    const std::vector<avTime> audioAlone = ReadAll(*ClientAPI::OpenSource(path)->GetStream(1));
    // Two seconds at 25 frames per second, one packet per frame.
    ASSERT_EQ(50u, videoAlone.size());
    // An AAC frame holds 1024 samples, so two seconds at 44100 Hz make about 86 packets; the bound
    // leaves room for encoder differences.
    ASSERT_GT(audioAlone.size(), 80u);

    // Side by side from one opening: the packets read for one track wait for the other.
    const boost::intrusive_ptr<ClientAPI::IMediaSource> source = ClientAPI::OpenSource(path);
    const boost::intrusive_ptr<Proc::IStreamRaw> video = source->GetStream(0);
    const boost::intrusive_ptr<Proc::IStreamRaw> audio = source->GetStream(1);
    ASSERT_EQ(Proc::IStreamRaw::MEDIA_VIDEO, video->GetMediaType());
    ASSERT_EQ(Proc::IStreamRaw::MEDIA_AUDIO, audio->GetMediaType());
    std::vector<avTime> videoTimes, audioTimes;
    // Takes one packet from each track per round and stops after a round in which neither had one.
    // The shorter track is therefore asked again after its end and must keep returning null.
    for (bool more = true; more;) {
        more = false;
        if (const auto packet = video->ReadStream()) {
            videoTimes.push_back(packet->GetTime());
            more = true;
        }
        if (const auto packet = audio->ReadStream()) {
            audioTimes.push_back(packet->GetTime());
            more = true;
        }
    }
    EXPECT_EQ(videoAlone, videoTimes);
    EXPECT_EQ(audioAlone, audioTimes);

    // A seek goes to the last key frame at or before the target; the position is the target.
    for (const avTime target : { avTime(1000000), avTime(1500000), avTime(0), avTime(-3) }) {
        SCOPED_TRACE(target);
        // The order matters: the request stores the target, DoSeek carries it out, and then the
        // result, the position and the next packet can be checked.
        video->RequestSeek(target, nullptr);
        video->DoSeek();
        EXPECT_TRUE(video->GetSeekResult());
        // A negative target counts as the start, so -3 gives position 0.
        EXPECT_EQ(std::max<avTime>(target, 0), video->GetPosition());
        const auto packet = video->ReadStream();
        ASSERT_TRUE(packet);
        // Integer division rounds down to the key frame: 1500000 / 400000 is 3, giving 1200000,
        // and 1000000 gives 800000.
        const avTime keyFrame = std::max<avTime>(target, 0) / 400000 * 400000; // a key frame every 10 frames
        EXPECT_EQ(keyFrame, packet->GetTime());
    }
}

TEST(OpenSource, ManyThreadsOpenOneFileAlike)
{
    // Generated before the threads start, so they share a finished file and none of them runs
    // ffmpeg.
    const std::string path = MediaFixtures::Generate("threads.mp4",
        Join(Join(CodedVideo(64, 48, 25, 1), Tone(44100, 2, 1)),
            { "-c:v", "libx264", "-preset", "ultrafast", "-c:a", "aac", "-shortest" }));
    const avTime expected = ClientAPI::OpenSource(path)->GetDuration();
    std::vector<std::thread> threads;
    // Sized before the threads start and not resized afterwards, so each thread can write its own
    // element without a lock. The initial -1 cannot pass for a real duration.
    std::vector<avTime> durations(8, -1);
    for (std::size_t t = 0; t < durations.size(); ++t)
        threads.emplace_back([&, t] {
            // Eight threads with five openings each make 40, many of them overlapping.
            for (int i = 0; i < 5; ++i)
                durations[t] = ClientAPI::OpenSource(path)->GetDuration();
        });
    // Joining comes before the results are read, so the writes are complete and visible; a
    // std::thread destroyed while still joinable would also end the process.
    for (std::thread& thread : threads)
        thread.join();
    for (avTime duration : durations)
        EXPECT_EQ(expected, duration);
}

} // namespace
