// Source preparation and thumbnails as the providers ask for them: the output frame every source is fitted to, the
// lengths asked for, the thumbnail settings and their one-per-range rule, and the sample settings of the maps.
#include "ComposeWorld.h"

#include "logic/Media/SourceMessages.h"

#include "Connection/Synchronizer.h"
#include "Connection/View.h"
#include "Effect/Object.h"
#include "Types/Image.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace CompositionTest {
namespace {

using Composition::Controller;
using Korrin::Proc::SettingsResizer;

// The video has an aspect of 16:11, while 1:1 is expected below: the output settings take width,
// height and resize mode from the video, but not its aspect. Each row runs the same checks, and
// the message names the mode that failed.
TEST(OutputResizeSettings, FollowTheCompositionsSizeAndResizeMode)
{
    const struct
    {
        // Modes 0, 1 and 2 choose letterbox, stretch and crop. The values 3 and -1 lie just
        // outside on either side and must end at letterbox too, so an unknown mode still gives a
        // usable method.
        int mode;
        int method;
    } cases[] = { { 0, SettingsResizer::METHOD_LETTERBOX }, { 1, SettingsResizer::METHOD_STRETCH },
        { 2, SettingsResizer::METHOD_CROP }, { 3, SettingsResizer::METHOD_LETTERBOX },
        { -1, SettingsResizer::METHOD_LETTERBOX } };
    for (const auto& c : cases) {
        Media::Video video;
        video.width = 1280;
        video.height = 720;
        video.aspectX = 16;
        video.aspectY = 11;
        video.resizeMode = c.mode;
        const SettingsResizer settings = Controller::VideoStreamProvider::outputResizeSettings(video);
        EXPECT_EQ(c.method, settings.resizeMethod) << "mode " << c.mode;
        EXPECT_EQ(1280, settings.outputWidth);
        EXPECT_EQ(720, settings.outputHeight);
        EXPECT_EQ(1, settings.aspectNum);
        EXPECT_EQ(1, settings.aspectDen);
        EXPECT_EQ(SettingsResizer::KIND_SCALE, settings.resizeKind);
        EXPECT_EQ(SettingsResizer::QUALITY_MOVING, settings.qualityHint);
    }
}

// Answers the build and thumbnail requests of every source like the media source controller, and notes them.
class RecordingSources : public Media::BaseController<Media::Video, Korrin::Proc::IStreamVideo, SettingsResizer>
{
public:
    // Agent is a virtual base, so this most derived class has to initialise it itself; an
    // initialiser further up the hierarchy would be ignored.
    RecordingSources()
        : Message::Details::Agent("VideoSourceController", false)
    { }
    // Hands back the very stream it was given, so a test can tell by pointer that the provider
    // returned the answer to its request. Settings and length are noted in the same call, so
    // built[i] and durations[i] belong to one request.
    StreamPtr buildStream(const Media::Source<Media::Video>*, const SettingsResizer& settings, const StreamPtr& stream,
        long long duration) override
    {
        built.push_back(settings);
        durations.push_back(duration);
        return stream;
    }
    // The request is noted before the answer is chosen, so one that yields no picture still
    // counts. The image has exactly the size asked for and is not kept here: releasing it is left
    // to the side that asked.
    Types::Image* generatePreview(
        const Media::Source<Media::Video>*, const SettingsResizer& settings, const StreamPtr&) override
    {
        previews.push_back(settings);
        return answerPreviews ? new Types::Image(settings.outputWidth, settings.outputHeight) : nullptr;
    }
    std::vector<SettingsResizer> built;
    std::vector<long long> durations;
    std::vector<SettingsResizer> previews;
    bool answerPreviews = true;
};

class RecordingSounds : public Media::BaseController<Media::Audio, Korrin::Proc::IStreamAudio, Korrin::Conf::SampleInfo>
{
public:
    RecordingSounds()
        : Message::Details::Agent("AudioSourceController", false)
    { }
    StreamPtr buildStream(const Media::Source<Media::Audio>*, const Korrin::Conf::SampleInfo& settings,
        const StreamPtr& stream, long long duration) override
    {
        rates.push_back(settings.sampleRate);
        durations.push_back(duration);
        return stream;
    }
    Types::Image* generatePreview(
        const Media::Source<Media::Audio>*, const Korrin::Conf::SampleInfo&, const StreamPtr&) override
    {
        // Counted even though no picture is returned, so a zero here means that nobody asked, not
        // that the answer was null.
        ++previews;
        return nullptr;
    }
    std::vector<int> rates;
    std::vector<long long> durations;
    int previews = 0;
};

struct Named : Message::Details::Agent
{
    Named()
        : Agent("Composition::Controller", false)
    { }
};

// A provider of each medium with one 250 ms range bound to a source, and an engine for a consumer's record.
struct Preparation
{
    // Both providers are constructed from named, which works because named is declared before
    // them: members are initialised in declaration order.
    Preparation()
        : video(named)
        , audio(named)
    {
        format.width = 320;
        format.height = 180;
        format.resizeMode = 2;
        sound.sampleRate = 22050;
        // The length is 1250 - 1000 = 250 in the ranges' milliseconds. The sources are asked for
        // 250000, so the providers convert to microseconds on the way.
        range.from = 1000;
        range.to = 1250;
        range.level = 1;
        composition.range = &whole;
        composition.ranges = { &whole, &range };
        range.parent = &composition;
        videoRecord.source = &format;
        audioRecord.source = &sound;
        videoEngine = std::make_unique<Composition::EngineVideo>(&videoRecord);
        audioEngine = std::make_unique<Composition::EngineAudio>(&audioRecord);
        videoEngine->composition = &composition;
        audioEngine->composition = &composition;
        video.sourceOf[&range] = &videoSource;
        audio.sourceOf[&range] = &audioSource;
        videoSlave.stream = &videoSlaveRecord;
        videoSlave.range = &range;
        audioSlave.stream = &audioSlaveRecord;
        audioSlave.range = &range;
        videoSlaveRecord.impl = CompositionTestSupport::DecodedVideo(colourClip("red", 1));
        videoSlaveRecord.preview = videoSlaveRecord.impl;
        audioSlaveRecord.impl = CompositionTestSupport::DecodedAudio(toneClip(440, 1));
    }

    Named named;
    Controller::VideoStreamProvider video;
    Controller::AudioStreamProvider audio;
    Media::Video format;
    Media::Audio sound;
    Composition::Range whole;
    Composition::Range range;
    Composition::Object composition;
    Media::Source<Media::Video> videoSource;
    Media::Source<Media::Audio> audioSource;
    Stream::Object<Media::Video, Korrin::Proc::IStreamVideo> videoRecord;
    Stream::Object<Media::Audio, Korrin::Proc::IStreamAudio> audioRecord;
    Stream::Object<Media::Video, Korrin::Proc::IStreamVideo> videoSlaveRecord;
    Stream::Object<Media::Audio, Korrin::Proc::IStreamAudio> audioSlaveRecord;
    Composition::Slave<Media::Video, Korrin::Proc::IStreamVideo> videoSlave;
    Composition::Slave<Media::Audio, Korrin::Proc::IStreamAudio> audioSlave;
    // Declared last so that the engines are destroyed first, while the records and the composition
    // they point to still exist.
    std::unique_ptr<Composition::EngineVideo> videoEngine;
    std::unique_ptr<Composition::EngineAudio> audioEngine;
};

TEST(SourcePreparation, AskesForTheRangesLengthAtTheCompositionsFormat)
{
    Preparation world;
    RecordingSources sources;
    RecordingSounds sounds;
    EXPECT_EQ(world.videoSlaveRecord.impl, world.video.prepareStream(world.videoSlave, world.videoEngine.get()));
    EXPECT_EQ(world.audioSlaveRecord.impl, world.audio.prepareStream(world.audioSlave, world.audioEngine.get()));
    ASSERT_EQ(1u, sources.durations.size());
    EXPECT_EQ(250000, sources.durations[0]);
    EXPECT_EQ(320, sources.built[0].outputWidth);
    EXPECT_EQ(180, sources.built[0].outputHeight);
    EXPECT_EQ(SettingsResizer::METHOD_CROP, sources.built[0].resizeMethod);
    ASSERT_EQ(1u, sounds.durations.size());
    EXPECT_EQ(250000, sounds.durations[0]);
    EXPECT_EQ(22050, sounds.rates[0]);
}

// No recorder exists here, so nobody answers the build request. Both slaves do hold a decoded
// stream, which gives the empty result its meaning: a source that was not prepared must not be
// passed on as it is.
TEST(SourcePreparation, WithoutAnAnswerTheStreamIsEmpty)
{
    Preparation world;
    EXPECT_FALSE(world.video.prepareStream(world.videoSlave, world.videoEngine.get()));
    EXPECT_FALSE(world.audio.prepareStream(world.audioSlave, world.audioEngine.get()));
}

// The composition is changed to 1920 by 180 with stretch, and neither shows in the expected
// settings: the thumbnail has its own size and letterbox, and asks for still quality where the
// output settings ask for moving quality.
TEST(RangePreviews, OneThumbnailOf114By64PerRange)
{
    Preparation world;
    RecordingSources sources;
    RecordingSounds sounds;
    world.format.width = 1920;
    world.format.resizeMode = 1;
    EXPECT_TRUE(world.video.generatePreview(world.videoSlave, world.videoEngine.get()));
    // The first success put the range into previewed, so this call returns false without a
    // request; false says that the range got nothing new.
    EXPECT_FALSE(world.video.generatePreview(world.videoSlave, world.videoEngine.get()));
    ASSERT_EQ(1u, sources.previews.size()) << "the second call asks nobody";
    const SettingsResizer& settings = sources.previews[0];
    EXPECT_EQ(114, settings.outputWidth);
    EXPECT_EQ(64, settings.outputHeight);
    EXPECT_EQ(SettingsResizer::METHOD_LETTERBOX, settings.resizeMethod);
    EXPECT_EQ(SettingsResizer::KIND_SCALE, settings.resizeKind);
    EXPECT_EQ(SettingsResizer::QUALITY_STILL, settings.qualityHint);
    EXPECT_EQ(1, settings.aspectNum);
    EXPECT_EQ(1, settings.aspectDen);
    EXPECT_EQ(1u, world.video.previewed.count(&world.range));

    EXPECT_FALSE(world.audio.generatePreview(world.audioSlave, world.audioEngine.get()));
    EXPECT_EQ(0, sounds.previews);
}

// Only a success is noted in previewed. If a refused request were noted as well, a range whose
// source was late would stay without a picture, because the next call would stop at that note.
TEST(RangePreviews, WithoutAPictureTheRangeIsTriedAgainLater)
{
    Preparation world;
    RecordingSources sources;
    sources.answerPreviews = false;
    EXPECT_FALSE(world.video.generatePreview(world.videoSlave, world.videoEngine.get()));
    EXPECT_TRUE(world.video.previewed.empty());
    sources.answerPreviews = true;
    EXPECT_TRUE(world.video.generatePreview(world.videoSlave, world.videoEngine.get()));
}

// The pictures the ranges' picture relation passes on, as a timeline clip takes them: the pixels' identity per range.
class ShownPictures : public Connection::View<Composition::Range, Types::Image>
{
public:
    explicit ShownPictures(const std::vector<const Composition::Range*>& ranges)
        : Message::Details::Agent("ShownPictures", false)
    {
        auto declare = change();
        for (const Composition::Range* range : ranges)
            declare.value->src2tgt[range];
    }
    std::map<const Composition::Range*, qint64> pixels;

protected:
    // cacheKey is the same for images that share their pixel data, so equal keys mean one shared
    // picture and not merely two that look alike. A later picture for the same range overwrites
    // the earlier key.
    void connectionAdded(const Composition::Range* range, const Types::Image* picture) override
    {
        pixels[range] = picture->cacheKey();
    }
};

// Thousands of clips cut from few movies show few different pictures: one made for the same decoded thumbnail (one
// file at one source time), turn and size serves every range that shows it. Two ranges show the same clip of the
// fixture's movie; a third differs by one thing.
TEST(RangePreviews, RangesShowingTheSamePictureShareOneThumbnail)
{
    using StreamPtr = boost::intrusive_ptr<Korrin::Proc::IStreamVideo>;
    // The path is kept because it is decoded twice: red and redAgain come from one file but are
    // two streams. The row with redAgain expects a second picture, so sharing goes by the stream
    // and not by the file's name.
    const std::string redPath = colourClip("red", 1);
    const StreamPtr red = CompositionTestSupport::DecodedVideo(redPath);
    const StreamPtr blue = CompositionTestSupport::DecodedVideo(colourClip("blue", 1));
    const StreamPtr redAgain = CompositionTestSupport::DecodedVideo(redPath);
    Effect::Object effect;
    const struct
    {
        const char* what;
        StreamPtr preview;
        int angle;
        bool withEffect;
        // Pictures made for all three ranges together. The first two share one, so the count is 1
        // when the third joins them and 2 when it needs its own.
        std::size_t made;
    } cases[] = {
        { "the same file at the same time", red, 0, false, 1 },
        { "another file or another source time", blue, 0, false, 2 },
        { "the file decoded again after it changed", redAgain, 0, false, 2 },
        { "another turn", red, 90, false, 2 },
        { "a clip with effects", red, 0, true, 2 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The world below is new for each row, so no kept picture or previewed note can lower the
        // count of the next one. The synchronizer is declared first and so outlives the provider
        // and the view.
        Connection::Synchronizer synchronizer;
        Preparation world;
        RecordingSources sources;
        Composition::Range ranges[3];
        Media::Source<Media::Video> materials[3];
        Stream::Object<Media::Video, Korrin::Proc::IStreamVideo> records[3];
        for (int i = 0; i < 3; ++i) {
            ranges[i].from = 1000 * i;
            ranges[i].to = 1000 * i + 500;
            ranges[i].parent = &world.composition;
            materials[i].source = &world.format;
            records[i].preview = red;
            world.video.sourceOf[&ranges[i]] = &materials[i];
        }
        records[2].preview = c.preview;
        materials[2].angle = c.angle;
        if (c.withEffect)
            materials[2].effects.push_back(&effect);
        ShownPictures shown({ &ranges[0], &ranges[1], &ranges[2] });
        for (int i = 0; i < 3; ++i) {
            const Composition::Slave<Media::Video, Korrin::Proc::IStreamVideo> slave { &records[i], &ranges[i] };
            // True is expected even for a range served from a picture already made: the result
            // says that the range got one, not that a source was asked.
            EXPECT_TRUE(world.video.generatePreview(slave, world.videoEngine.get())) << "range " << i;
        }
        EXPECT_EQ(c.made, sources.previews.size()) << "pictures made";
        // Checked before the lookups below, since indexing a map adds missing keys with the value
        // 0, and two missing pictures would then compare as shared.
        ASSERT_EQ(3u, shown.pixels.size()) << "every range shows a picture";
        EXPECT_EQ(shown.pixels[&ranges[0]], shown.pixels[&ranges[1]]) << "the same picture shares its pixels";
        EXPECT_EQ(c.made == 1, shown.pixels[&ranges[2]] == shown.pixels[&ranges[0]]);
    }
}

// The kept pictures stay bounded however many distinct ones a timeline shows: past the capacity the oldest is
// forgotten, the others stay shared; a picture kept again for its key replaces the old one.
TEST(ThumbnailCache, KeepsAtMostItsCapacityForgettingTheOldest)
{
    const Composition::ThumbnailCache::StreamPtr red = CompositionTestSupport::DecodedVideo(colourClip("red", 1));
    const SettingsResizer& size = Preparation().video.previewResizeSettings();
    Composition::ThumbnailCache cache(2);
    const Types::Image upright(8, 8), quarter(8, 8), half(8, 8), halfAgain(8, 8);
    cache.keep(red, 0, size, upright);
    cache.keep(red, 90, size, quarter);
    cache.keep(red, 180, size, half);
    EXPECT_EQ(2u, cache.size());
    EXPECT_EQ(nullptr, cache.find(red, 0, size)) << "the oldest is forgotten";
    ASSERT_NE(nullptr, cache.find(red, 90, size));
    EXPECT_EQ(quarter.cacheKey(), cache.find(red, 90, size)->cacheKey()) << "kept pictures share their pixels";
    EXPECT_EQ(halfAgain.cacheKey(), cache.keep(red, 180, size, halfAgain)->cacheKey());
    EXPECT_EQ(2u, cache.size());
    SettingsResizer larger = size;
    larger.outputWidth *= 2;
    EXPECT_EQ(nullptr, cache.find(red, 90, larger)) << "another size is another picture";
    // Without a stream there is nothing to keep the picture under. The pointer returned is the
    // address of the caller's own picture, so it is valid only as long as the picture passed in.
    EXPECT_EQ(&upright, cache.keep(nullptr, 0, size, upright)) << "a range without a thumbnail stream keeps nothing";
    EXPECT_EQ(nullptr, cache.find(nullptr, 0, size));
    EXPECT_EQ(2u, cache.size());
}

// A kept picture goes with the last range that shows it, its thumbnail stream with it: the stock previews' ranges keep
// their sources while the program runs, so a closed project's pictures went with nothing and stayed. A range that
// shows another picture leaves the first; a picture forgotten for the capacity takes its ranges' notes with it, so a
// later picture of the same key counts only its own ranges.
TEST(ThumbnailCache, APictureGoesWithTheLastRangeThatShowsIt)
{
    const Composition::ThumbnailCache::StreamPtr red = CompositionTestSupport::DecodedVideo(colourClip("red", 1));
    const SettingsResizer& size = Preparation().video.previewResizeSettings();
    Composition::ThumbnailCache cache(2);
    const Types::Image upright(8, 8), quarter(8, 8), half(8, 8);
    const int first = 0, second = 0, third = 0; // the ranges: addresses only
    cache.keep(red, 0, size, upright);
    cache.show(&first, red, 0, size);
    cache.show(&second, red, 0, size);
    cache.show(&second, red, 0, size); // again: still one note
    cache.keep(red, 90, size, quarter);
    cache.hide(&first);
    ASSERT_NE(nullptr, cache.find(red, 0, size)) << "the second range still shows it";
    // Moving the second range to the 90 degree picture takes back its note on the upright one. The
    // first range has already left, so the upright picture goes at once and one entry remains.
    cache.show(&second, red, 90, size);
    EXPECT_EQ(nullptr, cache.find(red, 0, size)) << "no range shows the upright picture any more";
    EXPECT_EQ(1u, cache.size());
    // Read while the cache still keeps the 90 degree picture, so it includes the cache's reference
    // to the stream; hiding the last range must drop exactly that one.
    const long before = red->GetRefCount();
    cache.hide(&second);
    EXPECT_EQ(0u, cache.size());
    EXPECT_EQ(before - 1, red->GetRefCount()) << "the thumbnail stream is let go with its last picture";
    cache.hide(&second); // nothing shown: nothing happens

    // Forgotten for the capacity while shown, then kept again: the old note does not count for the new picture.
    cache.keep(red, 0, size, upright);
    cache.show(&first, red, 0, size);
    // With capacity 2, angles 0 and 90 fill the cache and 180 then pushes out angle 0, although
    // the first range still shows it.
    cache.keep(red, 90, size, quarter);
    cache.keep(red, 180, size, half);
    ASSERT_EQ(nullptr, cache.find(red, 0, size));
    cache.keep(red, 0, size, upright);
    cache.show(&third, red, 0, size);
    // The first range's note went with the forgotten picture, so this hide must not touch the new
    // one, which only the third range shows.
    cache.hide(&first);
    EXPECT_NE(nullptr, cache.find(red, 0, size)) << "the third range shows it";
    cache.hide(&third);
    EXPECT_EQ(nullptr, cache.find(red, 0, size));
}

// Both maps are made and given a stream before fillSettings runs, and each is then read: the rate
// of the chunk that comes out has to be the 22050 of the fixture's sound descriptor.
TEST(MapSettings, EveryAudioMapGetsTheCompositionsSamples)
{
    Preparation world;
    auto shared = world.audioEngine->level2map(5);
    auto own = world.audioEngine->level2map(2);
    ASSERT_NE(shared, own);
    const auto tone = CompositionTestSupport::DecodedAudio(toneClip(440, 1));
    const auto other = CompositionTestSupport::DecodedAudio(toneClip(880, 1));
    const auto a = shared->AddStream(tone);
    const auto b = own->AddStream(other);
    world.audio.fillSettings(world.audioEngine.get());
    for (const auto& map : { shared, own }) {
        const auto chunk = map->Read();
        ASSERT_TRUE(chunk);
        EXPECT_EQ(22050, chunk->GetSampleInfo().sampleRate);
    }
}

TEST(MapSettings, TheVideoMapTakesTheCompositionsFrame)
{
    Preparation world;
    const auto placed = world.videoEngine->map->AddStream(world.videoSlaveRecord.impl);
    world.video.fillSettings(world.videoEngine.get());
    const auto frame = world.videoEngine->map->Read();
    ASSERT_TRUE(frame);
    EXPECT_EQ(320u, frame->GetWidth());
    EXPECT_EQ(180u, frame->GetHeight());
    const auto next = world.videoEngine->map->Read();
    ASSERT_TRUE(next);
    // Times are in microseconds: 1000000 / 25 = 40000 for the second frame. The fixture sets no
    // frame rate, so the 25 is the one a Media::Video starts with.
    EXPECT_EQ(40000, next->GetTime()) << "25 frames a second, the composition's rate";
}

} // namespace
} // namespace CompositionTest
