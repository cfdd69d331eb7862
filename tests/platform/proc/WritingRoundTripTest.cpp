// Files written through the layer and read back through OpenSource: frame counts and numbers, durations, exact
// samples, and the codec ids of each container's streams.
#include "WritingTestSupport.h"

#include "Korrin/ClientAPI/OpenSource.h"

#include <gtest/gtest.h>

#include <boost/exception/get_error_info.hpp>

using namespace Korrin;
using namespace Korrin::Proc;
using namespace WritingTestSupport;

namespace {

// The coded numbers of every picture of the file's video.
std::vector<int> NumbersOf(const std::string& path)
{
    std::vector<int> numbers;
    // Opens the file anew, so the list starts at the first picture whatever was read before.
    const auto video = DecoderTestSupport::Video(path);
    while (const auto frame = video->Read())
        numbers.push_back(MediaFixtures::ReadFrameNumber(*frame));
    return numbers;
}

// The numbers 0 to count - 1, which a file holds when no picture was dropped, repeated or moved.
std::vector<int> Sequence(int count)
{
    std::vector<int> numbers;
    for (int i = 0; i < count; ++i)
        numbers.push_back(i);
    return numbers;
}

// A missing track gives "none" instead of a null access, so tests can also expect a file to have
// no video.
std::string CodecOf(const boost::intrusive_ptr<ClientAPI::IMediaSource>& source, int mediaType)
{
    const auto track = DecoderTestSupport::FirstTrack(source, mediaType);
    return track ? track->GetFormatCodec()->GetProperty()[Conf::IFormatCodec::TAG_CODEC_ID].GetString() : "none";
}

TEST(WritingRoundTrip, TwoSecondsOfPicturesAndSoundIntoMp4)
{
    const std::string path = MediaFixtures::TempFolder() + "/movie.mp4";
    Receiver receiver;
    // 50 pictures at 25 fps and the tone both last 2 s, so neither stream outruns the other.
    Write(path, Recipe { "mp4", NumberedPictures::Regular(320, 240, 50, 25), "h264", new Tone(48000, 2, 2.0), "aac" },
        receiver);
    // Fatal, since after a failed run there is no finished file to examine below.
    ASSERT_EQ(0, receiver.ErrorCode());
    // Names folds a run of progress events into one, so the list does not depend on how often
    // progress was reported.
    EXPECT_EQ((std::vector<std::string> { "start", "progress", "stop" }), receiver.Names());

    const auto source = ClientAPI::OpenSource(path);
    // The tolerance is one picture. Sound need not end exactly at 2 s: AAC codes 1024 samples at a
    // time, and 96000 samples are 93.75 such frames.
    EXPECT_NEAR(2.0, source->GetDuration() / 1e6, 0.04);
    EXPECT_EQ("h264", CodecOf(source, IStreamRaw::MEDIA_VIDEO));
    EXPECT_EQ("aac", CodecOf(source, IStreamRaw::MEDIA_AUDIO));
    EXPECT_EQ(Sequence(50), NumbersOf(path));
}

TEST(WritingRoundTrip, IrregularFrameTimesAreConformedToTheFrameRate)
{
    // Pictures 20 ms and 50 ms apart in turn over 2 s, written at 30/1.
    std::vector<avTime> times;
    // The size is odd after the first push, so the 20 ms step comes first: 0, 20000, 70000, 90000,
    // 140000 and so on.
    for (avTime t = 0; t < 2 * kSecond; t += times.size() % 2 ? 20000 : 50000)
        times.push_back(t);
    // The input still states the default 25/1, so the 30 frames a second can only come from the
    // tree.
    const auto pictures = boost::intrusive_ptr<NumberedPictures>(new NumberedPictures(320, 240, times, 2 * kSecond));
    Core::Property tree;
    tree.SetChildT(Conf::IFormatCodecVideo::TAG_FPS, Core::Ratio { 30, 1 });
    const std::string path = MediaFixtures::TempFolder() + "/thirty.mp4";
    Receiver receiver;
    Write(path, Recipe { "mp4", pictures, "h264", nullptr, "", tree }, receiver);
    ASSERT_EQ(0, receiver.ErrorCode());

    const std::vector<int> numbers = NumbersOf(path);
    // 2 s at 30 frames a second.
    ASSERT_EQ(60u, numbers.size());
    // Output frame k shows the input picture that covers k / 30 s.
    for (size_t k = 0; k < numbers.size(); ++k) {
        // Frame 1 at 33333 and frame 2 at 66667 both fall in picture 1 (20000 to 70000). Frame 3
        // at 100000 falls in picture 3, so picture 2 (70000 to 90000) is never shown. Repeats and
        // drops are both exercised.
        const avTime slot = std::llround(k * 1e6 / 30);
        size_t covering = 0;
        // The search starts over for each frame and stops at the last picture, which covers
        // everything up to the end.
        while (covering + 1 < times.size() && times[covering + 1] <= slot)
            ++covering;
        EXPECT_EQ(static_cast<int>(covering), numbers[k]) << "frame " << k;
    }
}

TEST(WritingRoundTrip, AToneInWavComesBackSampleForSample)
{
    const std::string path = MediaFixtures::TempFolder() + "/tone.wav";
    Receiver receiver;
    // PCM loses nothing, so the samples can be compared for equality and not just for likeness.
    Write(path, Recipe { "wav", nullptr, "", new Tone(48000, 2, 1.5), "pcm_s16le" }, receiver);
    ASSERT_EQ(0, receiver.ErrorCode());

    const auto audio = DecoderTestSupport::Audio(path);
    // Counts samples per channel over the whole file. It must not restart with a chunk, as the
    // chunks read need not be the 100 ms ones written.
    long long n = 0;
    int mismatches = 0;
    while (const auto chunk = audio->Read()) {
        const AVFrame& raw = *chunk->GetRawFrame();
        // The cast below is only valid for interleaved 16-bit samples with two channels, so both
        // are checked first.
        ASSERT_EQ(AV_SAMPLE_FMT_S16, raw.format);
        ASSERT_EQ(2, raw.ch_layout.nb_channels);
        const int16_t* samples = reinterpret_cast<const int16_t*>(raw.data[0]);
        // Mismatches are counted instead of reported singly; there are 144000 comparisons.
        for (int i = 0; i < raw.nb_samples; ++i, ++n)
            for (int c = 0; c < 2; ++c)
                mismatches += samples[2 * i + c] != Tone::Value(n, c, 48000);
    }
    // 1.5 s * 48000. Without this check a file that ended early would pass with no mismatch.
    EXPECT_EQ(72000, n);
    EXPECT_EQ(0, mismatches);
}

// One row of the table below: the container name selects the muxer, while the extension only forms
// the file name, as "matroska" and "mkv" show.
struct Pair
{
    const char* container;
    const char* extension;
    const char* videoCodec; // "" for none
    const char* audioCodec;
    int audioRate; // of the input
};

// Empty on purpose: it only ties the parameter type to the tests.
class ContainerAndCodecs : public testing::TestWithParam<Pair>
{
};

TEST_P(ContainerAndCodecs, ReopenWithTheirCodecs)
{
    const Pair& pair = GetParam();
    const std::string path = MediaFixtures::TempFolder() + "/pair." + pair.extension;
    Recipe recipe { pair.container, nullptr, pair.videoCodec, new Tone(pair.audioRate, 2, 1.0), pair.audioCodec };
    // Without a video codec the recipe keeps its null video, and StartWriting then adds no video
    // stream.
    if (*pair.videoCodec)
        recipe.video = NumberedPictures::Regular(160, 120, 25, 25);
    Receiver receiver;
    Write(path, recipe, receiver);
    // The codec id of the reported error is printed, since it tells which of the two encoders
    // failed.
    ASSERT_EQ(0, receiver.ErrorCode()) << receiver.CodecId();

    const auto source = ClientAPI::OpenSource(path);
    // For the containers with sound only, the absence of a video track is checked as well.
    EXPECT_EQ(*pair.videoCodec ? pair.videoCodec : "none", CodecOf(source, IStreamRaw::MEDIA_VIDEO));
    EXPECT_EQ(pair.audioCodec, CodecOf(source, IStreamRaw::MEDIA_AUDIO));
    // Encoders work in whole frames, so the sound may run past 1 s: 44100 samples need 39 MP3
    // frames of 1152, which is 1.019 s.
    EXPECT_NEAR(1.0, source->GetDuration() / 1e6, 0.1);
    if (*pair.videoCodec) {
        EXPECT_EQ(Sequence(25), NumbersOf(path));
    }
}

// The container also names the test, so it must be unique here and hold only characters GoogleTest
// allows in a name.
INSTANTIATE_TEST_SUITE_P(Writing, ContainerAndCodecs,
    testing::Values(Pair { "mp4", "mp4", "h264", "aac", 48000 },
        Pair { "matroska", "mkv", "vp9", "opus", 44100 }, // opus takes 48 kHz: resampled
        Pair { "webm", "webm", "vp8", "vorbis", 48000 }, Pair { "mp3", "mp3", "", "mp3", 44100 },
        Pair { "wav", "wav", "", "pcm_s16le", 22050 }, Pair { "avi", "avi", "mpeg4", "mp3", 48000 }),
    [](const testing::TestParamInfo<Pair>& info) { return std::string(info.param.container); });

// The sample rates and channel counts the encoders take, from inputs that differ.
TEST(WritingRoundTrip, AudioIsConvertedToWhatTheEncoderTakes)
{
    struct Case
    {
        const char* container;
        const char* codec;
        int rate, channels; // of the input
        int layout; // asked for in the tree; 0 for none
        int wantRate, wantChannels;
    };
    const Case cases[] = {
        { "matroska", "opus", 22050, 1, 0, 48000, 1 }, // opus runs at 48 kHz
        { "mp3", "mp3", 44100, 6, 0, 44100, 2 }, // the MP3 encoder takes two channels at most
        { "mp4", "aac", 44100, 1, Conf::CH_LAYOUT_STEREO, 44100, 2 },
        { "wav", "pcm_s16le", 8000, 2, Conf::CH_LAYOUT_MONO, 8000, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.codec);
        // The container name serves as extension, which gives names such as converted.matroska;
        // the muxer is chosen by the container tag.
        const std::string path = MediaFixtures::TempFolder() + "/converted." + c.container;
        // The steps of StartWriting are spelled out because a Recipe has no place for extra audio
        // settings. The muxer comes first, as the tree needs its answer about the global header.
        const auto muxer = MakeMuxer(path, c.container);
        Core::Property tree = CodecTree(c.codec, muxer->NeedsGlobalHeader());
        // The tree takes a layout by its name, which is looked up in the layout's record.
        if (c.layout)
            tree.SetChildT(
                Conf::IFormatCodecAudio::TAG_LAYOUT, Conf::LayoutRecord::Find(Conf::ChannelLayout(c.layout)).name);
        const auto processor
            = CreateStreamProcessor({ Codecs().CreateAudioEncoder(new Tone(c.rate, c.channels, 1.0), tree) }, muxer);
        Receiver receiver;
        processor->SetEventsReceiver(&receiver);
        processor->Start();
        ASSERT_TRUE(receiver.WaitForEnd());
        // The end event is sent while the run is still finishing; the file is opened only after
        // the processor has stopped.
        processor->WaitForStop();
        ASSERT_EQ(0, receiver.ErrorCode());

        const auto source = ClientAPI::OpenSource(path);
        const auto track = DecoderTestSupport::FirstTrack(source, IStreamRaw::MEDIA_AUDIO);
        // A track hands out the general codec format; the channel layout is only in the audio one.
        const auto format = boost::dynamic_pointer_cast<Conf::IFormatCodecAudio>(track->GetFormatCodec());
        EXPECT_EQ(c.wantRate, format->GetProperty()[Conf::IFormatCodecAudio::TAG_SAMPLE_RATE].GetInt64());
        EXPECT_EQ(c.wantChannels, Conf::LayoutRecord::Find(format->GetChannelLayout()).channels);
        EXPECT_NEAR(1.0, source->GetDuration() / 1e6, 0.08);
    }
}

// The bytes of the file's video packets.
long long VideoBytes(const std::string& path)
{
    // Adds up coded packets without decoding them, so the container's own headers and index do not
    // count.
    const auto track = DecoderTestSupport::Track(path, IStreamRaw::MEDIA_VIDEO);
    long long bytes = 0;
    while (const auto packet = boost::dynamic_pointer_cast<IDataPacket>(track->ReadStream()))
        bytes += packet->GetRawPacket()->size;
    return bytes;
}

TEST(WritingRoundTrip, ConstantBitRateHoldsTheRateAnAverageOneStaysBelowIt)
{
    // Still pictures need far less than 1 Mbit/s: only a held rate fills the 2 s with about 250 KB.
    const auto write = [](const std::string& mode) {
        // Each mode writes to the same path, so the bytes are counted before the next call
        // replaces the file.
        const std::string path = MediaFixtures::TempFolder() + "/rate.avi";
        Core::Property tree;
        tree.SetChildT(Conf::IFormatCodec::TAG_BITRATE, 1000000LL);
        // With an empty mode the tag is left out, to see what the encoder does by default.
        if (!mode.empty())
            tree.SetChildT(Conf::IFormatCodec::TAG_BITRATE_MODE, mode);
        Receiver receiver;
        Write(
            path, Recipe { "avi", NumberedPictures::Regular(320, 240, 50, 25), "mpeg4", nullptr, "", tree }, receiver);
        // EXPECT and not ASSERT: the lambda returns a value, and a fatal check would need it to
        // return void.
        EXPECT_EQ(0, receiver.ErrorCode());
        return VideoBytes(path);
    };
    const long long held = write(Conf::IFormatCodec::TAG_BITRATE_MODE_CBR);
    // 1000000 bit/s over 2 s are 250000 bytes; the bounds allow from 72 to 110 percent of that.
    EXPECT_GT(held, 180000);
    EXPECT_LT(held, 275000);
    // For a held size of 250000 the limit is 83333 bytes. The default mode has to stay below it
    // too.
    EXPECT_LT(write("vbr"), held / 3);
    EXPECT_LT(write(""), held / 3);
}

// The codes of the failures, as the export shows them.
TEST(WritingFailures, CodecsTheEncodersDoNotKnow)
{
    const auto pictures = NumberedPictures::Regular(160, 120, 5, 25);
    // A name nobody knows, an audio codec asked of the video encoder, and no name at all.
    for (const char* codec : { "no_such_codec", "aac", "" }) {
        SCOPED_TRACE(codec);
        try {
            Codecs().CreateVideoEncoder(pictures, CodecTree(codec, false));
            // EXPECT_THROW would not do here, as the code and codec id attached to the exception
            // are examined too.
            ADD_FAILURE() << "no exception";
        } catch (const FilterException& error) {
            // Only the MP3 codec has a text of its own (10); the rest get the general one, with the codec named.
            EXPECT_EQ(ERROR_OTHER, *boost::get_error_info<TagErrorCode>(error));
            EXPECT_EQ(codec, *boost::get_error_info<TagCodecId>(error));
        }
    }
    try {
        Codecs().CreateAudioEncoder(new Tone(48000, 2, 0.5), CodecTree("no_such_codec", false));
        ADD_FAILURE() << "no exception";
    } catch (const FilterException& error) {
        // The same conversion Receiver::OnException makes, so this shows what a receiver would get
        // for the error.
        const ProcessingError processing
            = ProcessingError::MakeProcessingErrorFromException(boost::copy_exception(error));
        EXPECT_EQ(ERROR_OTHER, processing.GetErrorCode());
        EXPECT_EQ("no_such_codec", processing.GetCodecID());
    }
}

TEST(WritingFailures, TreesThatCanNotBeRead)
{
    const auto pictures = NumberedPictures::Regular(160, 120, 5, 25);
    Core::Property badRate = CodecTree("h264", false);
    // Text where a number belongs.
    badRate.SetChildT(Conf::IFormatCodec::TAG_BITRATE, std::string("fast"));
    Core::Property badFps = CodecTree("h264", false);
    badFps.SetChildT(Conf::IFormatCodecVideo::TAG_FPS, Core::Ratio { -1, 1 });
    for (const Core::Property& tree : { badRate, badFps }) {
        try {
            Codecs().CreateVideoEncoder(pictures, tree);
            ADD_FAILURE() << "no exception";
        } catch (const FilterException& error) {
            // Both trees are turned down when the encoder is created; no muxer or processor is
            // involved.
            EXPECT_EQ(ERROR_INVALID_FORMAT, *boost::get_error_info<TagErrorCode>(error));
        }
    }
    // Null input is a std::invalid_argument, unlike the bad trees above, which give a
    // FilterException with a code.
    EXPECT_THROW(Codecs().CreateVideoEncoder(nullptr, CodecTree("h264", false)), std::invalid_argument);
}

// A run that fails when it adds its streams: the code reaches OnException and nothing else is called.
int RunCode(const Recipe& recipe, const std::string& extension)
{
    Receiver receiver;
    Write(MediaFixtures::TempFolder() + "/failing." + extension, recipe, receiver);
    // The start is announced before the streams are added, so it comes first; after the exception
    // no "stop" follows.
    EXPECT_EQ((std::vector<std::string> { "start", "exception" }), receiver.Names());
    return receiver.ErrorCode();
}

TEST(WritingFailures, StreamsTheContainerCanNotHold)
{
    // Lambdas, so that each run gets inputs of its own that nobody has read from yet.
    const auto pictures = [] { return NumberedPictures::Regular(160, 120, 5, 25); };
    const auto tone = [] { return boost::intrusive_ptr<IStreamAudio>(new Tone(48000, 2, 0.5)); };
    // Three different refusals: pictures beside sound in a WAV file, pictures without any sound in
    // it, and a WebM file that takes video but not this codec.
    EXPECT_EQ(ERROR_TYPE_NOT_IN_CONTAINER, RunCode(Recipe { "wav", pictures(), "mpeg4", tone(), "pcm_s16le" }, "wav"));
    EXPECT_EQ(ERROR_NO_AUDIO_FOR_AUDIO_CONTAINER, RunCode(Recipe { "wav", pictures(), "mpeg4", nullptr, "" }, "wav"));
    EXPECT_EQ(ERROR_CODEC_NOT_IN_CONTAINER, RunCode(Recipe { "webm", pictures(), "h264", nullptr, "" }, "webm"));
}

TEST(WritingFailures, TwoAudioStreamsIntoWav)
{
    const std::string path = MediaFixtures::TempFolder() + "/two.wav";
    // Built by hand, since a Recipe holds at most one audio stream.
    const auto muxer = MakeMuxer(path, "wav");
    const std::vector<boost::intrusive_ptr<IStream>> encoded {
        Codecs().CreateAudioEncoder(new Tone(48000, 2, 0.5), CodecTree("pcm_s16le", false)),
        Codecs().CreateAudioEncoder(new Tone(48000, 2, 0.5), CodecTree("pcm_s16le", false)),
    };
    Receiver receiver;
    const auto processor = CreateStreamProcessor(encoded, muxer);
    processor->SetEventsReceiver(&receiver);
    processor->Start();
    ASSERT_TRUE(receiver.WaitForEnd());
    processor->WaitForStop();
    // Creating the encoders and the processor succeeds; the refusal reaches the receiver as a code
    // during the run.
    EXPECT_EQ(ERROR_TOO_MANY_STREAMS, receiver.ErrorCode());
    // A failed run must let go of its output file. The processor still exists here, so this does
    // not wait for its destruction.
    EXPECT_FALSE(IsOpen(path));
}

} // namespace
