// The media source controller and its requesters: which graph each clip source gets (through recording factories
// over the real ones), what the graphs render, and thumbnails, on generated files.
#include "RecordingFactories.h"

#include "../Core/GeneratedMedia.h"
#include "../Task/TaskFixtures.h"
#include "HandlerErrors.h"

#include "logic/Core/ExecutorFactory.h"
#include "logic/Effect/SettingsFactory.h"
#include "logic/Media/SourceController.h"
#include "logic/Media/StreamBuilder.h"

#include "Effect/AutoEnhance.h"

#include "Korrin/Proc/SettingsEffectMagicEnhance.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using Korrin::Proc::IStreamAudio;
using Korrin::Proc::IStreamVideo;
using Korrin::Proc::SettingsResizer;
using MediaTest::Lines;
using TaskTest::LogCapture;

using VideoBuilder = Media::StreamBuilder<Media::Video, IStreamVideo, SettingsResizer>;
using AudioBuilder = Media::StreamBuilder<Media::Audio, IStreamAudio, Korrin::Conf::SampleInfo>;
using VideoPreview = Media::PreviewGenerator<Media::Video, IStreamVideo, SettingsResizer>;

// Larger than the 1280x720 output of the cases that use it, so those graphs need a resize. It is
// two seconds long, with a key frame at least every ten frames.
std::string fullHd()
{
    return MediaFixtures::Generate("source-1080p.mp4",
        GeneratedMedia::join(
            MediaFixtures::CodedVideo(1920, 1080, 10, 2), { "-c:v", "libx264", "-preset", "ultrafast", "-g", "10" }));
}
// Fits into 1280x720 both as it is and turned to 480x640, so a graph on it shows the other steps
// without a resize. Also two seconds long: a cut to 2000 ms is the whole of it.
std::string vga()
{
    return MediaFixtures::Generate("source-vga.mp4",
        GeneratedMedia::join(
            MediaFixtures::CodedVideo(640, 480, 10, 2), { "-c:v", "libx264", "-preset", "ultrafast", "-g", "10" }));
}

// Decoded streams made the way the media controller makes them.
struct Decoded
{
    // Runs opener and decoder one after the other on the calling thread, without the task runner;
    // the decoder needs the raw stream that the opener has only after execute(). The counted
    // pointer keeps the decoded stream alive when both executors and the factory go at the end.
    static boost::intrusive_ptr<IStreamVideo> video(const std::string& path)
    {
        Core::ExecutorFactory factory;
        std::unique_ptr<Media::FileOpener> opener(factory.CreateFileOpener(QString::fromStdString(path), -1));
        opener->execute();
        // The empty list asks for no preview pictures; the thumbnail tests name their times there,
        // in ms.
        std::unique_ptr<Media::VideoDecoder> decoder(factory.CreateVideoDecoder(opener->streamRaw(), nullptr, {}));
        decoder->execute();
        return decoder->streamDecoded();
    }
    static boost::intrusive_ptr<IStreamAudio> audio(const std::string& path)
    {
        Core::ExecutorFactory factory;
        std::unique_ptr<Media::FileOpener> opener(factory.CreateFileOpener(QString::fromStdString(path), 1));
        opener->execute();
        std::unique_ptr<Media::AudioDecoder> decoder(factory.CreateAudioDecoder(opener->streamRaw()));
        decoder->execute();
        return decoder->streamDecoded();
    }
};

// Sets only kind, method and size. The quality in the expected lines, 0 for moving pictures and 9
// for a still, is not chosen here but on the building side.
SettingsResizer output(int width, int height)
{
    SettingsResizer settings;
    settings.resizeKind = SettingsResizer::KIND_SCALE;
    settings.resizeMethod = SettingsResizer::METHOD_LETTERBOX;
    settings.outputWidth = width;
    settings.outputHeight = height;
    return settings;
}

class SourceControllerTest : public testing::Test
{
protected:
    static void SetUpTestSuite() { GeneratedMedia::initialiseCore(); }

    // No test names it: the builders and previews reach it through messages, and it only has to be
    // alive when they ask. Without it their results stay empty, as the SourceRequesters test
    // shows.
    Media::SourceController controller;
    Effect::SettingsFactory effectSettings;
};

struct VideoCase
{
    const char* name;
    // A function, not a path, so that the media is generated when the test runs and not while the
    // list of cases is being made.
    std::string (*file)();
    int width, height; // the output
    int angle;
    long long from, to; // ms of the media
    long long duration; // µs on the time map
    Lines graph;
};

class VideoSourceGraph : public SourceControllerTest, public testing::WithParamInterface<VideoCase>
{
};

// Builds one graph per case and compares the recorded lines exactly, order included, so a filter
// too many fails as well as a missing one.
TEST_P(VideoSourceGraph, HasTheFiltersItNeedsAndNoOthers)
{
    const VideoCase& c = GetParam();
    const boost::intrusive_ptr<IStreamVideo> decoded = Decoded::video(c.file());
    ASSERT_TRUE(decoded);
    Media::Source<Media::Video> source;
    source.angle = c.angle;
    source.from = c.from;
    // Rounded down to whole ms. The duration below is derived from this rounded value, so cut and
    // map are equally long and no speed filter is called for.
    source.to = c.to < 0 ? decoded->GetDuration() / 1000 : c.to; // -1: all of the media, at its own length
    const long long duration = c.duration < 0 ? source.to * 1000 : c.duration;
    const SettingsResizer settings = output(c.width, c.height);
    // Registered only after the decoding above, so that nothing the decoder asks for gets into the
    // lines.
    MediaTest::RecordingFactories recording;
    // Declared outside the block, so the result is checked after its builder has gone.
    boost::intrusive_ptr<IStreamVideo> built;
    {
        VideoBuilder builder(&source, decoded, settings, duration);
        built = builder.stream();
    }
    EXPECT_EQ(recording.lines, c.graph);
    ASSERT_TRUE(built);
    if (c.graph.empty()) {
        EXPECT_EQ(built, decoded) << "nothing to do: the decoded stream itself";
    }
}

// The class id's text, not the constant: test cases are made before the library's constants exist.
const std::string Transpose = "video effect effect.transpose";

// A quarter turn swaps the resize target: 1280x720 becomes 720x1280, and the turn brings it back.
// Angles wrap round: -90 is three quarter turns, 450 is one. CutAndFaster puts 4 s (1000 to 5000
// ms) into 2000000 µs, hence speed 2. For a cut of 5000 ms, 5000999 µs is still 5000 whole ms and
// adds no speed filter, but 4999999 µs is only 4999 and gives 5000000/4999999, written 1.0000002.
INSTANTIATE_TEST_SUITE_P(Sources, VideoSourceGraph,
    testing::Values(VideoCase { "NothingToDo", GeneratedMedia::mp4, 1280, 720, 0, 0, -1, -1, {} },
        VideoCase { "LargerIsShrunk", fullHd, 1280, 720, 0, 0, -1, -1, { "resize 1280x720 1:1 kind 4 quality 0" } },
        VideoCase { "SmallerIsKept", vga, 1280, 720, 0, 0, -1, -1, {} },
        VideoCase { "Quarter", fullHd, 1280, 720, 90, 0, -1, -1,
            { "resize 720x1280 1:1 kind 4 quality 0", "video chain", Transpose, "turns 1" } },
        VideoCase { "Half", fullHd, 1280, 720, 180, 0, -1, -1,
            { "resize 1280x720 1:1 kind 4 quality 0", "video chain", Transpose, "turns 2" } },
        VideoCase { "ThreeQuarters", fullHd, 1280, 720, 270, 0, -1, -1,
            { "resize 720x1280 1:1 kind 4 quality 0", "video chain", Transpose, "turns 3" } },
        VideoCase { "Negative", vga, 1280, 720, -90, 0, -1, -1, { "video chain", Transpose, "turns 3" } },
        VideoCase { "BeyondAFullTurn", vga, 1280, 720, 450, 0, -1, -1, { "video chain", Transpose, "turns 1" } },
        VideoCase { "Still", GeneratedMedia::png, 1280, 720, 0, 0, 0, 3000000,
            { "resize 1280x720 1:1 kind 4 quality 9", "frame rate 25/1" } },
        VideoCase { "CutAndFaster", GeneratedMedia::mp4, 320, 240, 0, 1000, 5000, 2000000,
            { "window 0-86400000000", "interval 1000000-5000000", "speed 2" } },
        VideoCase { "TruncatedLengthIsTheSame", GeneratedMedia::mp4, 320, 240, 0, 0, 5000, 5000999,
            { "window 0-86400000000", "interval 0-5000000" } },
        VideoCase { "ShorterLengthIsNot", GeneratedMedia::mp4, 320, 240, 0, 0, 5000, 4999999,
            { "window 0-86400000000", "interval 0-5000000", "speed 1.0000002" } }),
    [](const testing::TestParamInfo<VideoCase>& info) { return std::string(info.param.name); });

TEST_F(SourceControllerTest, EffectsFollowTheTurnInListOrderAndThoseWithoutSettingsAreSkipped)
{
    const boost::intrusive_ptr<IStreamVideo> decoded = Decoded::video(vga());
    Effect::AutoEnhance enhance;
    enhance.magicEnhance = true;
    Effect::Object plain; // an effect the settings factory has no record for
    plain.id = 7;
    Media::Source<Media::Video> source;
    source.angle = 90;
    source.to = 2000;
    // The same effect twice must give two entries, one on each side of the two that are skipped.
    // Neither the plain nor the null one may stop the rest of the list.
    source.effects = { &enhance, &plain, nullptr, &enhance };
    const SettingsResizer settings = output(1280, 720);
    MediaTest::RecordingFactories recording;
    LogCapture log;
    VideoBuilder builder(&source, decoded, settings, 2000000);
    ASSERT_TRUE(builder.stream());
    // The constant can be used here, unlike in Transpose, because a test body runs after the
    // library's constants are made.
    const std::string enhanceEffect = "video effect " + Korrin::Proc::SettingsEffectMagicEnhance::CLASS_ID;
    // No resize, as the picture fits, and no time map, as the cut is the whole media at its own
    // length. The enhancement's lines are there even where it has no renderer, since the recorder
    // writes before it asks the library.
    EXPECT_EQ(recording.lines, Lines({ "video chain", Transpose, "turns 1", enhanceEffect, enhanceEffect }));
    // The enhancement has no renderer in every build; the plain and the null effect are skipped with a warning each.
    EXPECT_GE(log.lines().size(), 2u);
}

TEST_F(SourceControllerTest, RendersFramesOfTheRightSizeAndSource)
{
    Media::Source<Media::Video> source;
    source.from = 1000;
    source.to = 5000;
    source.angle = 90;
    const SettingsResizer settings = output(160, 120);
    // A turn of 90 means the picture is first fitted into 120x160 and then turned to 160x120. The
    // cut of 4 s on a map of 2000000 µs plays at double speed, so the stream lasts 2 s.
    VideoBuilder builder(&source, Decoded::video(GeneratedMedia::mp4()), settings, 2000000);
    const boost::intrusive_ptr<IStreamVideo> built = builder.stream();
    ASSERT_TRUE(built);
    EXPECT_EQ(built->GetDuration(), 2000000);
    boost::intrusive_ptr<Korrin::Proc::IDataVideo> frame = built->Read();
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->GetWidth(), 160u) << "shrunk to the turned shape, turned back";
    EXPECT_EQ(frame->GetHeight(), 120u);
    EXPECT_EQ(frame->GetTime(), 0);

    // Unturned, the numbers of the frames can be read: 10 fps from 1 s, played twice as fast.
    source.angle = 0;
    VideoBuilder straight(&source, Decoded::video(GeneratedMedia::mp4()), settings, 2000000);
    const boost::intrusive_ptr<IStreamVideo> fast = straight.stream();
    // The builder returns the same stream each time, so this seek moves `fast` too. The request
    // only takes effect with DoSeek, which must come before the read.
    straight.stream()->RequestSeek(1000000, nullptr);
    straight.stream()->DoSeek();
    frame = fast->Read();
    ASSERT_TRUE(frame);
    // At 10 frames per second, 3 s into the media is frame 30.
    EXPECT_EQ(GeneratedMedia::frameNumberOf(*frame), 30) << "1 s on the map is 2 s into the cut, 3 s into the media";
}

// At 25 frames per second each frame lasts 40000 µs, so 1000000 µs hold 25 of them, at 0 to
// 960000. The loop relies on Read returning null at the end of the range; a still held without end
// would never leave it.
TEST_F(SourceControllerTest, StillIsHeldForTheWholeRangeAtTwentyFiveFramesPerSecond)
{
    Media::Source<Media::Video> source;
    const SettingsResizer settings = output(1280, 720);
    VideoBuilder builder(&source, Decoded::video(GeneratedMedia::png()), settings, 1000000);
    const boost::intrusive_ptr<IStreamVideo> built = builder.stream();
    ASSERT_TRUE(built);
    EXPECT_EQ(built->GetDuration(), 1000000);
    int frames = 0;
    while (boost::intrusive_ptr<Korrin::Proc::IDataVideo> frame = built->Read()) {
        EXPECT_EQ(frame->GetTime(), frames * 40000);
        EXPECT_EQ(frame->GetWidth(), 1280u);
        ++frames;
    }
    EXPECT_EQ(frames, 25);
}

TEST_F(SourceControllerTest, ThumbnailsAreRgbPicturesOfTheSource)
{
    Media::Source<Media::Video> source;
    const SettingsResizer settings = output(114, 64);
    Core::ExecutorFactory factory;
    std::unique_ptr<Media::FileOpener> opener(
        factory.CreateFileOpener(QString::fromStdString(GeneratedMedia::mp4()), -1));
    opener->execute();
    // A preview has to be ordered here by its time, and is fetched below under the same 2000 ms.
    // At 10 frames per second that is frame 20.
    std::unique_ptr<Media::VideoDecoder> decoder(factory.CreateVideoDecoder(opener->streamRaw(), nullptr, { 2000 }));
    decoder->execute();
    VideoPreview preview(&source, decoder->streamPreview(2000), settings);
    ASSERT_TRUE(preview.image());
    const QImage picture = preview.image()->toImage();
    EXPECT_EQ(picture.size(), QSize(114, 64));
    // Frame 20: its blocks, read across the middle row, as on the source (letterboxed 4:3 inside 16:9).
    int number = 0;
    // A 4:3 picture 64 high is 85 wide, which leaves a bar of 14 pixels on the left of the 114.
    const int left = (114 - 85) / 2;
    for (int bit = 0; bit < 12; ++bit) {
        // The centre of each of twelve equal blocks, lowest bit on the left: bit 0 is read at x =
        // 17, bit 11 at x = 95. Frame 20 is 4 + 16, so only bits 2 and 4, at x = 31 and 45, are
        // bright.
        const int x = left + (2 * bit + 1) * 85 / 24;
        if (qRed(picture.pixel(x, 32)) >= 170)
            number |= 1 << bit;
    }
    EXPECT_EQ(number, 20);
}

// A phone's portrait photo, stored on its side with an Exif orientation of 6 (a quarter turn clockwise): the file's
// track is as tall as it is shown, its thumbnail and its frames stand upright, and a clip's own turn adds to it.
TEST_F(SourceControllerTest, APhotoStandsAsItsOrientationSaysAndTheClipsTurnAddsToIt)
{
    const std::string photo = MediaFixtures::OrientedPicture("jpg", 6);
    Core::ExecutorFactory factory;
    std::unique_ptr<Media::FileOpener> opener(factory.CreateFileOpener(QString::fromStdString(photo), -1));
    opener->execute();
    // Asserted, not just expected, because front() on an empty list is undefined.
    ASSERT_EQ(opener->videoTracks().size(), 1);
    const Media::File::Track::Video track = opener->videoTracks().front();
    EXPECT_TRUE(track.isImage);
    // The size after the turn: the picture is stored 480 wide and 320 high. Its aspect is 320:480
    // reduced to 2:3.
    EXPECT_EQ(track.width, 320);
    EXPECT_EQ(track.height, 480);
    EXPECT_EQ(track.aspectX, 2);
    EXPECT_EQ(track.aspectY, 3);

    std::unique_ptr<Media::VideoDecoder> decoder(factory.CreateVideoDecoder(opener->streamRaw(), nullptr, { 0 }));
    decoder->execute();
    Media::Source<Media::Video> source;
    VideoPreview preview(&source, decoder->streamPreview(0), output(114, 114));
    ASSERT_TRUE(preview.image());
    // Fitted into the square, between bars.
    const QImage thumbnail = preview.image()->toImage();
    ASSERT_EQ(thumbnail.size(), QSize(114, 114));
    // The limits leave room for the blur of scaling and the losses of JPEG. Fitted into 114x114,
    // the 2:3 picture is 76 wide and covers x from 19 to 94, so the points read at 23 and 91 lie
    // just inside its edges and the one at 3 in the bar.
    const auto isRed = [](QRgb p) { return qRed(p) > 170 && qGreen(p) < 90 && qBlue(p) < 90; };
    EXPECT_TRUE(isRed(thumbnail.pixel(57, 3))) << "the band stored on the left is on top";
    EXPECT_GT(qGreen(thumbnail.pixel(57 + 34, 57)), 170) << "the band stored on top is on the right";
    EXPECT_LT(qRed(thumbnail.pixel(57 + 34, 57)), 90);
    EXPECT_GT(qBlue(thumbnail.pixel(57 - 34, 57)), 170) << "white on the left";
    EXPECT_EQ(qGray(thumbnail.pixel(3, 57)), 0) << "a bar: the picture is taller than wide";

    // Upright in a portrait frame; a quarter turn of the clip brings the band to the right.
    const std::pair<int, const char*> turns[] = { { 0, "top=red right=green bottom=white left=white" },
        { 90, "top=white right=red bottom=green left=white" }, { 180, "top=white right=white bottom=red left=green" },
        { 270, "top=green right=white bottom=white left=red" } };
    for (const auto& turn : turns) {
        source.angle = turn.first;
        // At 90 and 270 the output is turned along with the picture, 480x320 instead of 320x480,
        // so the picture fills the frame and the edges show its bands, not bars.
        const bool sideways = turn.first % 180 != 0;
        VideoBuilder builder(
            &source, Decoded::video(photo), output(sideways ? 480 : 320, sideways ? 320 : 480), 1000000);
        ASSERT_TRUE(builder.stream());
        const boost::intrusive_ptr<Korrin::Proc::IDataVideo> frame = builder.stream()->Read();
        ASSERT_TRUE(frame);
        EXPECT_EQ(frame->GetWidth(), sideways ? 480u : 320u) << turn.first;
        EXPECT_EQ(MediaFixtures::EdgeColours(*frame), turn.second) << turn.first;
    }
}

// Volume 50 is a factor of 0.5 and comes before the time map; 2 s of media on a map of 1 s gives
// speed 2. With full volume, no effects and the whole length, the second half of the test expects
// the decoded stream itself.
TEST_F(SourceControllerTest, AudioGetsVolumeCutSpeedAndNoVideoEffects)
{
    const boost::intrusive_ptr<IStreamAudio> decoded = Decoded::audio(GeneratedMedia::mp4());
    ASSERT_TRUE(decoded);
    Effect::AutoEnhance enhance;
    Media::Source<Media::Audio> source;
    source.volume = 50;
    source.from = 1000;
    source.to = 3000;
    source.effects = { &enhance };
    const Korrin::Conf::SampleInfo info;
    MediaTest::RecordingFactories recording;
    LogCapture log;
    AudioBuilder builder(&source, decoded, info, 1000000);
    ASSERT_TRUE(builder.stream());
    EXPECT_EQ(recording.lines, Lines({ "volume 0.5", "window 0-86400000000", "interval 1000000-3000000", "speed 2" }));
    std::size_t skipped = 0;
    // Counts the lines with "skipped" in them, as other messages may be logged as well.
    for (const std::string& line : log.lines())
        skipped += line.find("skipped") != std::string::npos;
    EXPECT_EQ(skipped, 1u) << "the video effect is skipped once";
    EXPECT_EQ(builder.stream()->GetDuration(), 1000000);

    source.volume = 100;
    source.effects.clear();
    source.from = 0;
    source.to = decoded->GetDuration() / 1000;
    // The lines of the first graph are still in the list and would hide whether the second one
    // asked for anything.
    recording.lines.clear();
    AudioBuilder unchanged(&source, decoded, info, source.to * 1000);
    EXPECT_EQ(unchanged.stream(), decoded);
    EXPECT_TRUE(recording.lines.empty());
}

TEST_F(SourceControllerTest, RequestsThatCanNotBeBuiltLeaveTheRequesterEmpty)
{
    Media::Source<Media::Video> still;
    const SettingsResizer settings = output(1280, 720);
    // Captures errors only, so that a mere warning can't satisfy the check on the log below.
    LogCapture log(google::GLOG_ERROR);
    const TestSupport::ExpectHandlerErrors thrown; // the frame stretch refuses 0 µs inside the controller's handler
    VideoBuilder zero(&still, Decoded::video(GeneratedMedia::png()), settings, 0);
    EXPECT_FALSE(zero.stream()) << "a still can not be held for 0 µs";
    EXPECT_FALSE(log.lines().empty());

    Media::Source<Media::Video> empty;
    empty.from = 2000;
    empty.to = 2000;
    // Cut and map are both 0 long, so a speed would be 0 divided by 0. Unlike the still above,
    // this gives a stream, one with a duration of 0.
    VideoBuilder zeroLength(&empty, Decoded::video(GeneratedMedia::mp4()), settings, 0);
    ASSERT_TRUE(zeroLength.stream()) << "no speed filter for a range of no length";
    EXPECT_EQ(zeroLength.stream()->GetDuration(), 0);

    VideoBuilder noStream(&empty, nullptr, settings, 1000);
    EXPECT_FALSE(noStream.stream());
    VideoPreview noPreview(&empty, nullptr, settings);
    EXPECT_FALSE(noPreview.image());
}

// A plain TEST, because the fixture would bring a controller along; for the same reason the core
// has to be initialised here by hand.
TEST(SourceRequesters, WithoutASourceControllerTheResultsStayEmpty)
{
    GeneratedMedia::initialiseCore();
    Media::Source<Media::Video> source;
    const SettingsResizer settings = output(114, 64);
    const boost::intrusive_ptr<IStreamVideo> decoded = Decoded::video(vga());
    VideoBuilder builder(&source, decoded, settings, 1000);
    EXPECT_FALSE(builder.stream());
    VideoPreview preview(&source, decoded, settings);
    EXPECT_FALSE(preview.image());
}

// Answers every build request with a stream of its own, whatever the source: a builder hears only its own.
class EchoController
    : public Message::Subscriber<Media::Details::StreamBuildRequest<Media::Video, IStreamVideo, SettingsResizer>>,
      public Message::Publisher<Media::Details::StreamBuildNotification<Media::Video, IStreamVideo>>
{
public:
    // Agent is a virtual base shared by the subscriber and the publisher, so this class has to
    // initialise it itself.
    explicit EchoController(const Media::Source<Media::Video>* other, boost::intrusive_ptr<IStreamVideo> stream)
        : Message::Details::Agent("EchoController", false)
        , other(other)
        , stream(std::move(stream))
    {
        // A null source subscribes to the requests about every source; the cast only gives the
        // null pointer its type.
        subscribe(static_cast<const Media::Source<Media::Video>*>(nullptr));
    }
    void notify(const Media::Details::StreamBuildRequest<Media::Video, IStreamVideo, SettingsResizer>& request) override
    {
        // The answer about the other source goes out first, so a builder that took whichever came
        // first would end up with the foreign stream. The second hands the request's own stream
        // back unchanged.
        publish(Media::Details::StreamBuildNotification<Media::Video, IStreamVideo>(other, stream));
        publish(Media::Details::StreamBuildNotification<Media::Video, IStreamVideo>(request.source, request.stream));
    }

private:
    // Used only as an address to publish under; its contents are not read here.
    const Media::Source<Media::Video>* other;
    boost::intrusive_ptr<IStreamVideo> stream;
};

// Both sources hold the same default values, so only their addresses tell the answers apart. The
// two streams come from different files, which makes the pointer comparison at the end decisive.
TEST(SourceRequesters, ABuilderTakesOnlyTheAnswerAboutItsSource)
{
    GeneratedMedia::initialiseCore();
    Media::Source<Media::Video> mine, other;
    const boost::intrusive_ptr<IStreamVideo> decoded = Decoded::video(vga());
    const boost::intrusive_ptr<IStreamVideo> foreign = Decoded::video(GeneratedMedia::mp4());
    EchoController echo(&other, foreign);
    const SettingsResizer settings = output(114, 64);
    VideoBuilder builder(&mine, decoded, settings, 1000);
    EXPECT_EQ(builder.stream(), decoded);
}

} // namespace
