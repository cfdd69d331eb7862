// The file opener: canned sources for the rules, then generated files through the real platform layer.
#include "FakeSource.h"
#include "GeneratedMedia.h"

#include "logic/Core/ExecutorFactory.h"
#include "logic/Core/FileOpenerImpl.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <climits>
#include <memory>

namespace {

using namespace OpenerTest;
using Core::FileOpenerImpl;

// A stream whose first read gives a frame or none, to stand for the decoder of a JPEG 2000 track or a picture.
class CannedDecoder : public RefCountedObject<Proc::IStreamVideo>
{
public:
    // The flag settles the outcome for the whole life of the stream: a picture on each read, or
    // null on each read.
    explicit CannedDecoder(bool frame)
        : frame(frame)
    { }
    void Initialize(const KCore::Property&) override { }
    KCore::Property GetSettings() const override { return KCore::Property(); }
    avTime GetDuration() const override { return 0; }
    avTime GetPosition() override { return 0; }
    // Goes through Read, so a caller of either method sees the same outcome.
    boost::intrusive_ptr<Proc::IData> ReadStream() override { return Read(); }
    void RequestSeek(avTime, boost::intrusive_ptr<Proc::IStream>) override { }
    void DoSeek() override { }
    bool GetSeekResult() override { return true; }
    KCore::Statistic GetStatistic() const override { return KCore::Statistic(); }
    void Terminate() override { }
    bool IsTerminated() const override { return false; }
    void ReleaseInternalData() override { }
    boost::intrusive_ptr<Proc::IDataVideo> Read() override
    {
        // Each call makes a new 8 by 8 picture, so a stream with a frame never comes to an end.
        return frame ? Proc::DataVideoFF::Create(30, 8, 8, 1, 1) : nullptr;
    }
    boost::intrusive_ptr<Conf::IFormatCodecVideo> GetFormatCodec() const override
    {
        return Conf::IFormatCodecVideo::Create();
    }

private:
    bool frame;
};

// One row holds a canned source, the track asked for and the expected outcome. Rows are filled by
// position, so the order of the members matters, and a row that sets decodes must also spell out
// duration and encrypted.
struct CannedCase
{
    const char* name;
    std::vector<Track> tracks;
    // -1 asks for no particular track: the opener then describes the file and picks the raw stream
    // itself.
    int trackIndex; // asked for
    int videos, audios;
    int rawIndex; // -1: no raw stream
    // In microseconds: 10000000 is 10 s, which the opener reports as 10000 ms.
    avTime duration = 10000000;
    bool encrypted = false;
    bool decodes = false; // whether a test decoding gives a frame
};

// Runs a real FileOpenerImpl with both of its ways to the outside replaced, one that opens a
// source and one that test-decodes a track. The opener comes back already run, so callers only
// read its results.
std::unique_ptr<FileOpenerImpl> runCanned(const CannedCase& c)
{
    FileOpenerImpl::Sources sources;
    // The lambdas capture copies of the case's values rather than the case itself, so they stay
    // valid even if the opener keeps them after c, which may be a temporary, is gone.
    const std::vector<Track> tracks = c.tracks;
    const avTime duration = c.duration;
    const bool encrypted = c.encrypted;
    // The path is ignored and a new source is made on each call, so the name "canned" below never
    // reaches the disk.
    sources.openSource = [tracks, duration, encrypted](const Korrin::ioPath&) {
        return boost::intrusive_ptr<ClientAPI::IMediaSource>(new FakeSource(tracks, duration, encrypted));
    };
    const bool frame = c.decodes;
    // The stream to decode is ignored too: one flag decides for all tracks of the case whether a
    // test decoding gives a frame.
    sources.decodeVideo = [frame](boost::intrusive_ptr<Proc::IStreamRaw>) {
        return boost::intrusive_ptr<Proc::IStreamVideo>(new CannedDecoder(frame));
    };
    auto opener = std::make_unique<FileOpenerImpl>("canned", c.trackIndex, sources);
    opener->execute();
    return opener;
}

class OpenerOnCannedSource : public testing::TestWithParam<CannedCase>
{
protected:
    static void SetUpTestSuite() { GeneratedMedia::initialiseCore(); }
};

// Checks the track counts, the chosen raw stream and the file's own data separately, because a
// file without a usable track still reports its format, size and length.
TEST_P(OpenerOnCannedSource, DescribesTheUsableTracks)
{
    const CannedCase& c = GetParam();
    const auto opener = runCanned(c);
    EXPECT_EQ(opener->videoTracks().size(), c.videos);
    EXPECT_EQ(opener->audioTracks().size(), c.audios);
    if (c.rawIndex < 0) {
        EXPECT_FALSE(opener->streamRaw()) << "nothing usable: the file is to fail";
    } else {
        // An assertion rather than an expectation: the index is worth comparing only if there is a
        // raw stream.
        ASSERT_TRUE(opener->streamRaw());
        EXPECT_EQ(opener->streamRawTrackIndex(), c.rawIndex);
    }
    // The source does hold a format name, a size and a duration here; for an encrypted file the
    // opener must report none of them.
    if (c.encrypted) {
        EXPECT_EQ(opener->fileFormat(), "");
        EXPECT_EQ(opener->fileSize(), 0);
        EXPECT_EQ(opener->fileLength(), 0);
    } else {
        EXPECT_EQ(opener->fileFormat(), "fake");
        EXPECT_EQ(opener->fileSize(), 123456);
        // The division drops the remainder, so the 1999 microseconds of TinyDuration are expected
        // as 1 ms.
        EXPECT_EQ(opener->fileLength(), c.duration / 1000);
    }
}

// After the tracks a row gives the index asked for, the video and audio counts, and the raw index.
// AudioThenVideo expects raw index 1: a video track is preferred to the audio before it. In
// FailureAtTrackTwoOfThree the error at index 2 also discards the two good tracks already seen.
// The jpeg2000 and picture rows come in pairs that differ in the decodes flag, since such a track
// counts only if a test decoding gives a frame; PictureOfNoSize is refused even with one.
// OneTrackAsked gives raw stream 3 and leaves both lists empty.
INSTANTIATE_TEST_SUITE_P(Rules, OpenerOnCannedSource,
    testing::Values(CannedCase { "VideoAudioVideo", { video(), audio(), video() }, -1, 2, 1, 0 },
        CannedCase { "AudioThenVideo", { audio(), video() }, -1, 1, 1, 1 },
        CannedCase { "DataTrackIgnored", { Track { Track::Data, "subrip" }, audio() }, -1, 0, 1, 1 },
        CannedCase { "FailureAtTrackTwoOfThree", { video(), audio(), Track { Track::Broken, "h264" } }, -1, 0, 0, -1 },
        CannedCase { "OnlyVp6f", { video("vp6f") }, -1, 0, 0, -1 },
        CannedCase { "OnlyAnsi", { video("ansi") }, -1, 0, 0, -1 },
        CannedCase { "Vp6fWithAudio", { video("vp6f"), audio() }, -1, 0, 1, 0 },
        CannedCase { "Jpeg2000WithoutFrame", { video("jpeg2000") }, -1, 0, 0, -1 },
        CannedCase { "Jpeg2000WithFrame", { video("jpeg2000") }, -1, 1, 0, 0, 10000000, false, true },
        CannedCase { "PictureWithoutFrame", { picture() }, -1, 0, 0, -1 },
        CannedCase { "PictureWithFrame", { picture() }, -1, 1, 0, 0, 10000000, false, true },
        CannedCase { "PictureOfNoSize", { picture(0, 0) }, -1, 0, 0, -1, 10000000, false, true },
        CannedCase { "PictureWithoutFrameBesideAudio", { picture(), audio() }, -1, 0, 1, 0 },
        CannedCase { "NoTracks", {}, -1, 0, 0, -1 },
        CannedCase { "Encrypted", { video(), audio() }, -1, 0, 0, -1, 10000000, true },
        CannedCase { "OneTrackAsked", { video(), audio(), video(), audio() }, 3, 0, 0, 3 },
        CannedCase { "MissingTrackAsked", { video() }, 5, 0, 0, -1 },
        CannedCase { "TinyDuration", { audio() }, -1, 0, 1, 0, 1999 }),
    [](const testing::TestParamInfo<CannedCase>& info) { return std::string(info.param.name); });

TEST(OpenerRecords, TrackFieldsFollowTheSource)
{
    GeneratedMedia::initialiseCore(); // the picture's test decoding asks for the media core
    Track fast = audio("pcm_s16le");
    // Above INT_MAX, which is 2147483647, so the value cannot fit the int field of the record.
    fast.bitrate = 3000000000LL;
    // The last flag lets the test decoding succeed; without it the picture would be left out and
    // only one video track would remain.
    const auto opener
        = runCanned({ "Fields", { video("h264", 1920, 1080), picture(), fast }, -1, 2, 1, 0, 1999, false, true });
    const auto videos = opener->videoTracks();
    // Stops the test here if the count is wrong, because the elements are indexed below.
    ASSERT_EQ(videos.size(), 2);
    EXPECT_EQ(opener->fileLength(), 1) << "1999 microseconds are 1 ms";
    EXPECT_EQ(videos[0].index, 0);
    EXPECT_EQ(videos[0].file, nullptr);
    EXPECT_EQ(videos[0].length, 1);
    EXPECT_EQ(videos[0].codecId, "h264");
    EXPECT_EQ(videos[0].width, 1920);
    EXPECT_EQ(videos[0].height, 1080);
    EXPECT_EQ(videos[0].frameRateN, 25);
    EXPECT_EQ(videos[0].frameRateD, 1);
    EXPECT_EQ(videos[0].bitrate, 1000000);
    EXPECT_FALSE(videos[0].isImage);
    EXPECT_TRUE(videos[1].isImage);
    EXPECT_EQ(videos[1].length, 0) << "a still picture has no length of its own";
    const auto audios = opener->audioTracks();
    ASSERT_EQ(audios.size(), 1);
    // The index is the place in the source, behind the video at 0 and the picture at 1, not the
    // place in the audio list.
    EXPECT_EQ(audios[0].index, 2);
    EXPECT_EQ(audios[0].sampleRate, 48000);
    EXPECT_EQ(audios[0].bitrate, INT_MAX) << "3 Gbit/s is clamped, not cut";
}

// The frame size and the aspect of one pixel go in; the aspect of the displayed picture is
// expected out.
struct AspectCase
{
    const char* name;
    unsigned width, height, x, y;
    int aspectX, aspectY;
};

class OpenerDisplayAspect : public testing::TestWithParam<AspectCase>
{
};

TEST_P(OpenerDisplayAspect, IsReducedAndFitsTheRecord)
{
    const AspectCase& c = GetParam();
    // For Pal16by15 this is 720 * 16 to 576 * 15, or 11520 to 8640, which reduces to 4 to 3.
    EXPECT_EQ(FileOpenerImpl::displayAspect(c.width, c.height, c.x, c.y), std::make_pair(c.aspectX, c.aspectY));
}

// ZeroWidth reduces 0 to 576 down to 0 to 1, while ZeroBoth has no common divisor to divide by and
// stays 0 to 0. In ProductTooLarge, 70001 * 65537 is 4587655537, too large for an int and not
// reducible against 3 * 2, so the frame size alone is expected, 70001 to 3. In EverythingTooLarge
// the width of 4000000000 does not fit an int either, which leaves 1 to 1.
INSTANTIATE_TEST_SUITE_P(Aspects, OpenerDisplayAspect,
    testing::Values(AspectCase { "FullHd", 1920, 1080, 1, 1, 16, 9 },
        AspectCase { "Pal16by15", 720, 576, 16, 15, 4, 3 }, AspectCase { "ZeroWidth", 0, 576, 1, 1, 0, 1 },
        AspectCase { "ZeroBoth", 0, 0, 1, 1, 0, 0 }, AspectCase { "ProductTooLarge", 70001, 3, 65537, 2, 70001, 3 },
        AspectCase { "EverythingTooLarge", 4000000000u, 3, 4000000000u, 1, 1, 1 }),
    [](const testing::TestParamInfo<AspectCase>& info) { return std::string(info.param.name); });

// Generated files through the real layer.
struct FileCase
{
    const char* name;
    // A function rather than a path, so the file is asked for when its test runs and not when the
    // table is built.
    std::string (*make)();
    const char* container;
    int videos, audios;
    // Bounds, both included, since the length of an encoded file need not be a round number.
    long long lengthFrom, lengthTo; // ms
    // Compared only for files with a video track; the Wav row's value is not looked at.
    bool image;
};

class OpenerOnRealFile : public testing::TestWithParam<FileCase>
{
protected:
    static void SetUpTestSuite() { GeneratedMedia::initialiseCore(); }
};

// Opens the file as a whole first, then once more for each track found, and compares the two kinds
// of run.
TEST_P(OpenerOnRealFile, DescribesTheFileAndEveryTrackReopensWithTheSameLength)
{
    const FileCase& c = GetParam();
    const std::string path = c.make();
    Core::ExecutorFactory factory;
    std::unique_ptr<Media::FileOpener> opener(factory.CreateFileOpener(QString::fromStdString(path), -1));
    opener->execute();
    EXPECT_EQ(opener->fileFormat(), c.container);
    EXPECT_EQ(opener->fileSize(), QFileInfo(QString::fromStdString(path)).size());
    EXPECT_GE(opener->fileLength(), c.lengthFrom);
    EXPECT_LE(opener->fileLength(), c.lengthTo);
    const auto videos = opener->videoTracks();
    const auto audios = opener->audioTracks();
    ASSERT_EQ(videos.size(), c.videos);
    ASSERT_EQ(audios.size(), c.audios);
    ASSERT_TRUE(opener->streamRaw());
    // The first video track if there is one, else the first audio track. Each row of the table has
    // at least one track, so neither list is indexed while empty.
    EXPECT_EQ(opener->streamRawTrackIndex(), c.videos ? videos[0].index : audios[0].index);
    if (c.videos) {
        EXPECT_EQ(videos[0].isImage, c.image);
    }

    // Every track opened alone reports the length the whole file had, so the media controller's check passes.
    std::vector<int> indices;
    for (const auto& track : videos)
        indices.push_back(track.index);
    for (const auto& track : audios)
        indices.push_back(track.index);
    // The indices come from the first run, so they are the numbers a caller would really pass back
    // to reopen a track.
    for (int index : indices) {
        std::unique_ptr<Media::FileOpener> track(factory.CreateFileOpener(QString::fromStdString(path), index));
        track->execute();
        // Must stop the test on failure, as the stream is dereferenced below.
        ASSERT_TRUE(track->streamRaw()) << index;
        EXPECT_EQ(track->streamRawTrackIndex(), index);
        // A run for a single track gives only its raw stream and leaves both track lists empty.
        EXPECT_TRUE(track->videoTracks().isEmpty() && track->audioTracks().isEmpty());
        // Compared for equality, not within a range: both sides are whole milliseconds with the
        // remainder dropped.
        EXPECT_EQ(track->streamRaw()->GetDuration() / 1000, opener->fileLength()) << index;
    }
}

// The container is the name the media layer reports, not the file's extension: the MP4 files give
// "mov" and the pictures "png_pipe". The picture rows accept any length from 0 to 1000 ms.
INSTANTIATE_TEST_SUITE_P(Files, OpenerOnRealFile,
    testing::Values(FileCase { "Mp4H264Aac", GeneratedMedia::mp4, "mov", 1, 1, 5900, 6100, false },
        FileCase { "AudioFirstMkv", GeneratedMedia::audioFirstMkv, "matroska", 1, 1, 1900, 2100, false },
        FileCase { "TwoVideosOneAudio", GeneratedMedia::twoVideosOneAudio, "matroska", 2, 1, 1900, 2100, false },
        FileCase { "Sar16by15", GeneratedMedia::sar16by15, "mov", 1, 0, 900, 1100, false },
        FileCase { "Png", GeneratedMedia::png, "png_pipe", 1, 0, 0, 1000, true },
        FileCase { "HugePng", GeneratedMedia::hugePng, "png_pipe", 1, 0, 0, 1000, true },
        FileCase { "Wav", GeneratedMedia::wav, "wav", 0, 1, 2900, 3100, false }),
    [](const testing::TestParamInfo<FileCase>& info) { return std::string(info.param.name); });

TEST(OpenerOnRealFile, TrackDetails)
{
    GeneratedMedia::initialiseCore();
    Core::ExecutorFactory factory;
    std::unique_ptr<Media::FileOpener> sar(
        factory.CreateFileOpener(QString::fromStdString(GeneratedMedia::sar16by15()), -1));
    sar->execute();
    ASSERT_EQ(sar->videoTracks().size(), 1);
    EXPECT_EQ(sar->videoTracks()[0].aspectX, 4);
    EXPECT_EQ(sar->videoTracks()[0].aspectY, 3);
    EXPECT_EQ(sar->videoTracks()[0].codecId, "h264");
    EXPECT_EQ(sar->videoTracks()[0].frameRateN, 10);

    std::unique_ptr<Media::FileOpener> mixed(
        factory.CreateFileOpener(QString::fromStdString(GeneratedMedia::twoVideosOneAudio()), -1));
    mixed->execute();
    ASSERT_EQ(mixed->videoTracks().size(), 2);
    EXPECT_EQ(mixed->videoTracks()[0].index, 0);
    // Indices run across all tracks of the file: the audio track sits at 1, so the second video is
    // 2.
    EXPECT_EQ(mixed->videoTracks()[1].index, 2);
    EXPECT_EQ(mixed->videoTracks()[1].width, 96);
    EXPECT_EQ(mixed->audioTracks()[0].index, 1);
    EXPECT_EQ(mixed->audioTracks()[0].sampleRate, 44100);

    std::unique_ptr<Media::FileOpener> first(
        factory.CreateFileOpener(QString::fromStdString(GeneratedMedia::audioFirstMkv()), -1));
    first->execute();
    EXPECT_EQ(first->streamRawTrackIndex(), 1) << "the video track's raw stream, though audio comes first";
}

// Bad input ends with no raw stream and no tracks; nothing throws out of the run.
struct BadCase
{
    const char* name;
    // Gets the folder for temporary files and returns the path to open. Lambdas in the table must
    // capture nothing, or they would not convert to this pointer.
    std::string (*make)(const std::string& folder);
    // Rows that name only a reason leave the four sizes at their defaults, and the test compares
    // those as well.
    Media::OpenFailure failure; // why, as the opener tells it
};

class OpenerOnBadInput : public testing::TestWithParam<BadCase>
{
protected:
    static void SetUpTestSuite() { GeneratedMedia::initialiseCore(); } // pictures are decoded to be sure of them
};

// Replaces whatever the file held and returns the path, so a maker can end with this call. The
// cases may share one folder, so each uses a file name of its own. The QFile closes, and so
// flushes, when it goes out of scope.
std::string writeFile(const std::string& path, const QByteArray& bytes)
{
    QFile file(QString::fromStdString(path));
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return path;
}

std::string truncatedMp4(const std::string& folder)
{
    QFile source(QString::fromStdString(GeneratedMedia::mp4()));
    source.open(QIODevice::ReadOnly);
    // Keeps the first third of the bytes. This file is expected to count as no media at all,
    // unlike the cut picture, which is recognised and then found damaged.
    return writeFile(folder + "/cut.mp4", source.read(source.size() / 3));
}

// A picture cut short, as a broken download leaves it: its header and the first of its data.
std::string truncatedPng(const std::string& folder)
{
    QFile source(QString::fromStdString(GeneratedMedia::png()));
    source.open(QIODevice::ReadOnly);
    return writeFile(folder + "/cut.png", source.read(606));
}

// A valid picture larger than decoding allows (FFmpeg's bound: (w + 128) x (h + 128) pixels within 2^31 / 8).
std::string hugePng(const std::string&)
{
    // (16384 + 128) squared is 272646144, above the bound of 268435456. The folder is not used,
    // because the fixture returns a path of its own.
    return MediaFixtures::BlankPng(16384, 16384);
}

// Well-formed subtitles: the file opens as media but has neither a video nor an audio track, so
// the reason differs from that for plain text.
std::string subtitlesOnly(const std::string& folder)
{
    return writeFile(folder + "/words.srt", "1\n00:00:00,000 --> 00:00:01,000\nHello\n\n");
}

TEST_P(OpenerOnBadInput, GivesNothingAndSaysWhy)
{
    const std::string path = GetParam().make(MediaFixtures::TempFolder());
    Core::ExecutorFactory factory;
    std::unique_ptr<Media::FileOpener> opener(factory.CreateFileOpener(QString::fromStdString(path), -1));
    opener->execute();
    EXPECT_FALSE(opener->streamRaw());
    EXPECT_TRUE(opener->videoTracks().isEmpty());
    EXPECT_TRUE(opener->audioTracks().isEmpty());
    // Compared field by field, so a failing case shows whether the reason or one of the sizes is
    // off.
    const Media::OpenFailure failure = opener->failure();
    const Media::OpenFailure& expected = GetParam().failure;
    EXPECT_EQ(failure.reason, expected.reason);
    EXPECT_EQ(failure.width, expected.width);
    EXPECT_EQ(failure.height, expected.height);
    EXPECT_EQ(failure.largestWidth, expected.largestWidth);
    EXPECT_EQ(failure.largestHeight, expected.largestHeight);
}

// A file that opens says nothing failed, and so does a run for one of its tracks.
TEST(OpenerOnRealFile, AFileThatOpensHasNoFailure)
{
    GeneratedMedia::initialiseCore();
    Core::ExecutorFactory factory;
    // Covers both kinds of run, the whole file and its track 0 alone.
    for (const int track : { -1, 0 }) {
        std::unique_ptr<Media::FileOpener> opener(
            factory.CreateFileOpener(QString::fromStdString(GeneratedMedia::png()), track));
        opener->execute();
        EXPECT_TRUE(opener->streamRaw()) << track;
        EXPECT_EQ(opener->failure().reason, Media::OpenFailure::None) << track;
    }
    // The largest picture of the huge one's shape is within the bound, one pixel more is not.
    EXPECT_TRUE(Korrin::ClientAPI::PictureFits(16255, 16255));
    // 16256 + 128 is 16384, whose square is exactly 2^31 / 8, so reaching the bound already counts
    // as too large. One pixel less gives 16383 squared, 268402689, which fits.
    EXPECT_FALSE(Korrin::ClientAPI::PictureFits(16256, 16256));
    // A side of 0 is refused however small the product is.
    EXPECT_FALSE(Korrin::ClientAPI::PictureFits(0, 10));
    const auto wide = Korrin::ClientAPI::LargestFittingPicture(40000, 20000);
    EXPECT_TRUE(Korrin::ClientAPI::PictureFits(wide.first, wide.second));
    // Adding 2 and 1 is the next step at the same 2 to 1 shape. That it no longer fits shows the
    // result is the largest, not just some size that fits.
    EXPECT_FALSE(Korrin::ClientAPI::PictureFits(wide.first + 2, wide.second + 1));
    EXPECT_NEAR(double(wide.first) / wide.second, 2.0, 0.001);
}

// Missing names a file that is never written, and AFolder passes the folder itself. In
// PictureTooLarge the first pair is the picture's own size and the second the largest size of that
// shape that would still be decoded.
INSTANTIATE_TEST_SUITE_P(Files, OpenerOnBadInput,
    testing::Values(BadCase { "Missing", [](const std::string& folder) { return folder + "/none.mp4"; },
                        { Media::OpenFailure::Missing } },
        BadCase { "AFolder", [](const std::string& folder) { return folder; }, { Media::OpenFailure::NotAFile } },
        BadCase { "ZeroBytes", [](const std::string& folder) { return writeFile(folder + "/empty.mp4", {}); },
            { Media::OpenFailure::NotMedia } },
        BadCase { "TextRenamed",
            [](const std::string& folder) { return writeFile(folder + "/notes.mp4", "just some words\n"); },
            { Media::OpenFailure::NotMedia } },
        BadCase { "TruncatedMp4", truncatedMp4, { Media::OpenFailure::NotMedia } },
        BadCase { "TruncatedPng", truncatedPng, { Media::OpenFailure::Damaged } },
        BadCase { "Vp6fOnly", GeneratedMedia::vp6fOnly, { Media::OpenFailure::NoUsableTrack } },
        BadCase { "SubtitlesOnly", subtitlesOnly, { Media::OpenFailure::NoUsableTrack } },
        BadCase { "PictureTooLarge", hugePng, { Media::OpenFailure::PictureTooLarge, 16384, 16384, 16255, 16255 } }),
    [](const testing::TestParamInfo<BadCase>& info) { return std::string(info.param.name); });

} // namespace
