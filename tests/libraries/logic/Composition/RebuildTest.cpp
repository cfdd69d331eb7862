// The rebuild of composed streams through the real controller: slaves and their source records, publication, the
// consumer's hold, thumbnails pass by pass, and failures that must leave the stream readable.
#include "ComposeWorld.h"

#include "Probe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <future>
#include <map>
#include <memory>
#include <set>
#include <thread>
#include <vector>

namespace CompositionTest {
namespace {

using VideoRecord = Stream::Object<Media::Video, Korrin::Proc::IStreamVideo>;
using AudioRecord = Stream::Object<Media::Audio, Korrin::Proc::IStreamAudio>;

bool published(const VideoRecord* record, long long version)
{
    return runUntil([&] { return record->isAvailable && record->version == version; });
}

const std::array<int, 3> red { 0, 0, 254 };
const std::array<int, 3> blue { 254, 0, 0 };
const std::array<int, 3> black { 0, 0, 0 };

TEST(Rebuild, PublishesOnceEverySourceIsInWithVersionOne)
{
    ComposeWorld world;
    world.videoOwner.immediate = false;
    world.clip(0, 2000, 1, colourClip("red", 2));
    world.clip(2000, 4000, 1, colourClip("blue", 2));
    world.compose(4000);
    const VideoRecord* record = world.consumer.add(world.video);
    settle(100);
    ASSERT_EQ(2u, world.videoOwner.requests.size());
    EXPECT_EQ(0, record->version);
    EXPECT_FALSE(record->isAvailable);
    // One source in: still nothing.
    world.videoOwner.supply(world.videoOwner.waiting.front());
    settle(100);
    EXPECT_EQ(0, record->version);
    EXPECT_FALSE(record->isAvailable);
    world.videoOwner.waiting.erase(world.videoOwner.waiting.begin());
    world.videoOwner.supplyWaiting();
    ASSERT_TRUE(published(record, 1));
    EXPECT_FALSE(world.videoEngine(record)->dirty);
    ASSERT_TRUE(record->impl);
    EXPECT_EQ(4000000, record->impl->GetDuration());
    EXPECT_TRUE(near(red, pixelAt(*record->impl, 500)));
    EXPECT_TRUE(near(blue, pixelAt(*record->impl, 3000)));
    const auto frame = CompositionTestSupport::FrameAt(*record->impl, 1000000);
    ASSERT_TRUE(frame);
    EXPECT_EQ(160u, frame->GetWidth());
    EXPECT_EQ(120u, frame->GetHeight());
}

// A rebuild held back for missing sources waits for the last of them, which way ever each stops missing: its stream
// comes, or its record loses its track (its file went), which leaves black where its range plays. Retried at each
// arrival, the rebuild went through every slave of a composition of 10,000 clips 20,000 times while they came.
TEST(Rebuild, AHeldBackRebuildWaitsForTheLastMissingSource)
{
    ComposeWorld world;
    world.videoOwner.immediate = false;
    world.clip(0, 1000, 1, colourClip("red", 1));
    world.clip(1000, 2000, 1, colourClip("blue", 1)); // its file goes
    world.clip(2000, 3000, 1, colourClip("red", 1));
    world.compose(3000);
    const VideoRecord* record = world.consumer.add(world.video);
    settle(100);
    Composition::EngineVideo* engine = world.videoEngine(record);
    ASSERT_NE(nullptr, engine);
    ASSERT_EQ(3u, world.videoOwner.waiting.size());
    EXPECT_EQ(3u, engine->sourcesAwaited.size());
    std::map<long long, const VideoRecord*> byStart;
    for (const auto& slave : engine->slaves)
        byStart[slave.range->from] = slave.stream;
    world.videoOwner.supply(byStart.at(0));
    settle(100);
    EXPECT_EQ(2u, engine->sourcesAwaited.size());
    world.videoOwner.supply(byStart.at(2000));
    settle(100);
    EXPECT_EQ(std::set<const VideoRecord*> { byStart.at(1000) }, engine->sourcesAwaited);
    EXPECT_FALSE(record->isAvailable);
    world.videoOwner.orphan(byStart.at(1000));
    ASSERT_TRUE(published(record, 1));
    EXPECT_TRUE(engine->sourcesAwaited.empty());
    EXPECT_EQ(3000000, record->impl->GetDuration());
    EXPECT_TRUE(near(red, pixelAt(*record->impl, 500)));
    EXPECT_TRUE(near(black, pixelAt(*record->impl, 1500)));
    EXPECT_TRUE(near(red, pixelAt(*record->impl, 2500)));
}

TEST(Rebuild, ACompositionOfNoLengthNeverPublishes)
{
    ComposeWorld world;
    world.compose(0);
    const VideoRecord* record = world.consumer.add(world.video);
    const AudioRecord* sound = world.listener.add(world.audio);
    settle(150);
    EXPECT_EQ(0, record->version);
    EXPECT_FALSE(record->isAvailable);
    EXPECT_EQ(0, sound->version);
    EXPECT_FALSE(sound->isAvailable);
    EXPECT_TRUE(world.videoEngine(record)->dirty);
}

// Slaves follow their ranges: kept when only the start moves, replaced when the source is, one each for equal starts.
TEST(Rebuild, SlavesFollowTheirRanges)
{
    ComposeWorld world;
    auto& first = world.clip(0, 2000, 1, colourClip("red", 2));
    auto& twin = world.clip(0, 2000, 1, colourClip("blue", 2));
    world.compose(3000);
    const VideoRecord* record = world.consumer.add(world.video);
    ASSERT_TRUE(published(record, 1));
    Composition::EngineVideo* engine = world.videoEngine(record);
    ASSERT_EQ(2, engine->slaves.size());
    EXPECT_EQ(2, engine->mapped.size()) << "equal starts: both placed";
    EXPECT_EQ(2u, world.videoOwner.requests.size());

    // The twin moves: same slave, same source record, new key, no new request.
    const VideoRecord* twinRecord = nullptr;
    for (const auto& slave : engine->slaves) {
        if (slave.range == twin.range)
            twinRecord = slave.stream;
    }
    world.builder.edit(twin.range, [](Composition::Range& range) {
        range.from = 1000;
        range.to = 3000;
    });
    ASSERT_TRUE(published(record, 2));
    EXPECT_EQ(2u, world.videoOwner.requests.size());
    ASSERT_EQ(1, engine->slaves.count(1000));
    EXPECT_EQ(twinRecord, engine->slaves.value(1000).stream);
    EXPECT_TRUE(near(red, pixelAt(*record->impl, 500)));
    EXPECT_TRUE(near(blue, pixelAt(*record->impl, 2500)));

    // The first range gets another source: its old record goes back to its owner and a new one is asked for.
    Media::Source<Media::Video> replacement = *first.source;
    {
        auto chain = world.relations.videoSources.removeConnection(first.range);
        chain.value->src2tgt[first.range].insert(&replacement);
    }
    ASSERT_TRUE(published(record, 3));
    EXPECT_EQ(3u, world.videoOwner.requests.size());
    EXPECT_EQ(1, world.videoOwner.removals);
    ASSERT_EQ(2, engine->slaves.size());
    EXPECT_EQ(world.videoOwner.requests.back(), engine->slaves.value(0).stream);
}

// A trim of the first of a row of clips and its undo: the later ranges all move the same way, the first one gets
// another source window. Each later slave keeps its source record, and after every edit the table lists each slave
// once under its range's start, in the order of the starts (by address among equal ones, the order the edit built),
// as a rebuild from nothing would; the picture follows. Edits that change the order or make starts equal go as well.
TEST(Rebuild, SlavesOfMovedRangesMatchAFreshTableAfterEveryEdit)
{
    const std::array<const char*, 4> colours { "red", "blue", "lime", "white" };
    const std::array<std::array<int, 3>, 4> pixels { red, blue, std::array<int, 3> { 0, 255, 0 },
        std::array<int, 3> { 254, 254, 254 } };
    ComposeWorld world;
    std::vector<ComposeWorld::Clip*> clips;
    for (int i = 0; i < 4; ++i)
        clips.push_back(&world.clip(i * 1000, (i + 1) * 1000, 1, colourClip(colours[i], 2)));
    world.compose(4000);
    const VideoRecord* record = world.consumer.add(world.video);
    ASSERT_TRUE(published(record, 1));
    Composition::EngineVideo* engine = world.videoEngine(record);
    std::map<const Composition::Range*, const VideoRecord*> recordOf;
    for (const auto& slave : engine->slaves)
        recordOf[slave.range] = slave.stream;
    ASSERT_EQ(4u, recordOf.size());

    struct Edit
    {
        const char* what;
        std::array<long long, 4> starts;
        long long firstLength;
        bool newWindow; // the first clip gets another source window
    };
    const Edit edits[] = {
        { "trim of the first clip", { 0, 500, 1500, 2500 }, 500, true },
        { "its undo", { 0, 1000, 2000, 3000 }, 1000, true },
        { "two clips change places", { 0, 2000, 1000, 3000 }, 1000, false },
        { "two clips start together", { 0, 1000, 1000, 3000 }, 1000, false },
        { "back in a row", { 0, 1000, 2000, 3000 }, 1000, false },
    };
    std::vector<std::unique_ptr<Media::Source<Media::Video>>> windows;
    for (const Edit& edit : edits) {
        SCOPED_TRACE(edit.what);
        const long long version = record->version;
        for (int i = 0; i < 4; ++i) {
            world.builder.edit(clips[i]->range, [&](Composition::Range& range) {
                range.from = edit.starts[i];
                range.to = edit.starts[i] + (i == 0 ? edit.firstLength : 1000);
            });
        }
        if (edit.newWindow) {
            windows.push_back(std::make_unique<Media::Source<Media::Video>>(*clips[0]->source));
            windows.back()->to = edit.firstLength;
            auto chain = world.relations.videoSources.removeConnection(clips[0]->range);
            chain.value->src2tgt[clips[0]->range].insert(windows.back().get());
        }
        // The edit's changes may come in one rebuild or two.
        ASSERT_TRUE(runUntil([&] { return record->version > version && record->isAvailable; }));
        settle(100);
        ASSERT_TRUE(runUntil([&] { return record->isAvailable && !engine->dirty; }));

        // The table as a rebuild from nothing makes it: every range once, under its start, in the order of starts.
        ASSERT_EQ(4, engine->slaves.size());
        std::set<const Composition::Range*> listed;
        long long previous = -1;
        for (auto it = engine->slaves.cbegin(); it != engine->slaves.cend(); ++it) {
            ASSERT_TRUE(it.value().range);
            EXPECT_EQ(it.value().range->from, it.key());
            EXPECT_LE(previous, it.key());
            previous = it.key();
            listed.insert(it.value().range);
            if (it.value().range != clips[0]->range)
                EXPECT_EQ(recordOf.at(it.value().range), it.value().stream) << "a moved slave keeps its record";
        }
        EXPECT_EQ(4u, listed.size());
        EXPECT_EQ(4, engine->mapped.size());
        // What plays: each clip in its place, the later of two equal starts over the other.
        for (int i = 0; i < 4; ++i) {
            const long long at = edit.starts[i] + 250;
            const bool covered = std::any_of(clips.begin(), clips.end(), [&](const ComposeWorld::Clip* other) {
                return other != clips[i] && other->range->from == edit.starts[i];
            });
            if (!covered)
                EXPECT_TRUE(near(pixels[i], pixelAt(*record->impl, at))) << "clip " << i << " at " << at;
        }
    }
}

// A range that loses its source while the consumer holds the stream may be deleted before the next rebuild, which
// takes its slave off without reading it; a range that gets another source window meanwhile gets a new slave.
TEST(Rebuild, ARangeThatLostItsSourceMayGoBeforeTheNextRebuild)
{
    ComposeWorld world;
    world.clip(0, 1000, 1, colourClip("red", 2));
    const Composition::Range* gone = world.clip(1000, 2000, 1, colourClip("blue", 2)).range;
    const ComposeWorld::Clip& last = world.clip(2000, 3000, 1, colourClip("white", 2));
    world.compose(3000);
    const VideoRecord* record = world.consumer.add(world.video);
    ASSERT_TRUE(published(record, 1));
    Composition::EngineVideo* engine = world.videoEngine(record);
    ASSERT_EQ(3, engine->slaves.size());

    world.consumer.edit(record, [](VideoRecord& r) { r.isUsing = true; });
    world.relations.videoSources.removeConnection(gone);
    world.builder.edit(world.composition, [&](Composition::Object& c) { c.ranges.erase(gone); });
    world.builder.destroy(gone);
    Media::Source<Media::Video> window = *last.source;
    window.from = 500;
    {
        auto chain = world.relations.videoSources.removeConnection(last.range);
        chain.value->src2tgt[last.range].insert(&window);
    }
    ASSERT_TRUE(runUntil([&] { return !record->isAvailable; }));
    settle(100);
    EXPECT_EQ(1, record->version);
    world.consumer.edit(record, [](VideoRecord& r) { r.isUsing = false; });
    ASSERT_TRUE(published(record, 2));
    ASSERT_EQ(2, engine->slaves.size());
    EXPECT_EQ(0, engine->slaves.firstKey());
    EXPECT_EQ(2000, engine->slaves.lastKey());
    EXPECT_EQ(last.range, engine->slaves.last().range);
    EXPECT_EQ(4u, world.videoOwner.requests.size()) << "one more source record, for the new window";
    EXPECT_TRUE(near(red, pixelAt(*record->impl, 500)));
    EXPECT_TRUE(near(black, pixelAt(*record->impl, 1500)));
    EXPECT_TRUE(near({ 254, 254, 254 }, pixelAt(*record->impl, 2500)));
}

// After the first build a rebuild looks for ranges without a slave only among those that gained a source since: a
// listed range whose source comes late, while another moves, and a range that joins the composition with its source
// each get a slave and play.
TEST(Rebuild, ARangeThatGainsASourceOrJoinsLaterGetsItsSlave)
{
    ComposeWorld world;
    const Composition::Range* moved = world.clip(0, 1000, 1, colourClip("red", 2)).range;
    world.compose(3000);
    const ComposeWorld::Clip late = world.clip(1000, 2000, 1, colourClip("blue", 2));
    world.builder.edit(world.composition, [&](Composition::Object& c) { c.ranges.insert(late.range); });
    const VideoRecord* record = world.consumer.add(world.video);
    ASSERT_TRUE(published(record, 1));
    Composition::EngineVideo* engine = world.videoEngine(record);
    EXPECT_EQ(1, engine->slaves.size()) << "a listed range without a source has no slave";
    EXPECT_TRUE(near(black, pixelAt(*record->impl, 1500)));
    // The edit's changes may come in one rebuild or two.
    const auto rebuilt = [&](long long after) {
        return runUntil([&] { return record->version > after && record->isAvailable; })
            && (settle(100), runUntil([&] { return record->isAvailable && !engine->dirty; }));
    };

    world.builder.edit(moved, [](Composition::Range& range) {
        range.from = 2000;
        range.to = 3000;
    });
    world.relations.bind(late.range, late.source);
    ASSERT_TRUE(rebuilt(1));
    EXPECT_EQ(2, engine->slaves.size());
    EXPECT_TRUE(near(blue, pixelAt(*record->impl, 1500)));
    EXPECT_TRUE(near(red, pixelAt(*record->impl, 2500)));

    const ComposeWorld::Clip joined = world.clip(0, 1000, 1, colourClip("red", 1));
    world.builder.edit(world.composition, [&](Composition::Object& c) { c.ranges.insert(joined.range); });
    world.relations.bind(joined.range, joined.source);
    ASSERT_TRUE(rebuilt(record->version));
    EXPECT_EQ(3, engine->slaves.size());
    EXPECT_TRUE(near(red, pixelAt(*record->impl, 500)));
    EXPECT_TRUE(near(blue, pixelAt(*record->impl, 1500)));
}

TEST(Rebuild, AConsumerThatUsesTheStreamGetsTheRebuildOnlyAfterItLetsGo)
{
    ComposeWorld world;
    auto& clip = world.clip(0, 2000, 1, colourClip("red", 2));
    world.compose(3000);
    const VideoRecord* record = world.consumer.add(world.video);
    ASSERT_TRUE(published(record, 1));
    world.consumer.edit(record, [](VideoRecord& r) { r.isUsing = true; });
    world.builder.edit(clip.range, [](Composition::Range& range) {
        range.from = 1000;
        range.to = 3000;
    });
    ASSERT_TRUE(runUntil([&] { return !record->isAvailable; }));
    settle(100);
    EXPECT_EQ(1, record->version);
    EXPECT_FALSE(record->isAvailable);
    world.consumer.edit(record, [](VideoRecord& r) { r.isUsing = false; });
    ASSERT_TRUE(published(record, 2));
    EXPECT_TRUE(near(black, pixelAt(*record->impl, 500)));
}

TEST(Rebuild, ASourceAvailableAgainWithTheSameStreamIsTakenUp)
{
    ComposeWorld world;
    auto& clip = world.clip(0, 2000, 1, colourClip("red", 2));
    world.compose(2000);
    const VideoRecord* record = world.consumer.add(world.video);
    ASSERT_TRUE(published(record, 1));
    const VideoRecord* source = world.videoOwner.requests.front();
    world.videoOwner.setAvailable(source, false);
    world.builder.edit(clip.range, [](Composition::Range& range) { range.to = 1500; });
    settle(100);
    EXPECT_FALSE(record->isAvailable) << "waits for its source";
    world.videoOwner.setAvailable(source, true);
    ASSERT_TRUE(published(record, 2));
    EXPECT_EQ(2000000, record->impl->GetDuration());
}

// A source that cannot be built leaves a hole of black and silence; the rest is published as long as before.
TEST(Rebuild, ASourceThatCannotBeBuiltLeavesBlackAndSilence)
{
    ComposeWorld world;
    world.clip(0, 1000, 1, colourClip("red", 1));
    auto& middle = world.clip(1000, 2000, 1, colourClip("blue", 1));
    world.clip(2000, 3000, 1, colourClip("red", 1));
    world.clip(0, 1000, 2, toneClip(440, 1));
    auto& silent = world.clip(1000, 2000, 2, toneClip(880, 1));
    world.clip(2000, 3000, 2, toneClip(440, 1));
    world.compose(3000);
    world.videoOwner.tracks[middle.track] = [] { return boost::intrusive_ptr<Korrin::Proc::IStreamVideo>(); };
    world.audioOwner.tracks[silent.sound] = [] { return boost::intrusive_ptr<Korrin::Proc::IStreamAudio>(); };
    const VideoRecord* record = world.consumer.add(world.video);
    const AudioRecord* sound = world.listener.add(world.audio);
    ASSERT_TRUE(published(record, 1));
    ASSERT_TRUE(runUntil([&] { return sound->isAvailable; }));
    EXPECT_EQ(3000000, record->impl->GetDuration());
    EXPECT_EQ(3000000, sound->impl->GetDuration());
    EXPECT_EQ(2, world.videoEngine(record)->mapped.size());
    EXPECT_TRUE(near(red, pixelAt(*record->impl, 500)));
    EXPECT_TRUE(near(black, pixelAt(*record->impl, 1500)));
    EXPECT_TRUE(near(red, pixelAt(*record->impl, 2500)));
    for (const int sample : CompositionTestSupport::SamplesFrom(*sound->impl, 1400000, 480))
        ASSERT_EQ(0, sample);
    int loudest = 0;
    for (const int sample : CompositionTestSupport::SamplesFrom(*sound->impl, 2400000, 480))
        loudest = std::max(loudest, std::abs(sample));
    EXPECT_GT(loudest, 1000);
}

// Thumbnails as the ranges' picture relation hands them out, each taken back at once: their ranges in the order they
// came, their sizes and the colour of their middles.
class Thumbnails : public Timeline::Relation<Composition::Range, Types::Image>
{
public:
    Thumbnails()
        : Message::Details::Agent("ClipEngine", false)
        , Relation("ClipEngine")
    { }
    void follow(const Composition::Range* range) { change().value->src2tgt[range]; }
    std::vector<const Composition::Range*> ranges;
    std::vector<QSize> sizes;
    std::map<const Composition::Range*, std::array<int, 3>> middles;
    int removed = 0;

protected:
    void connectionAdded(const Composition::Range* range, const Types::Image* image) override
    {
        ranges.push_back(range);
        sizes.push_back(image->size());
        const QImage picture = image->toImage();
        middles[range] = rgbAt(picture, picture.width() / 2, picture.height() / 2);
    }
    void connectionRemoved(const Composition::Range*, const Types::Image*) override { ++removed; }
};

// Composes the world's clips over `length` ms with their thumbnails followed, and waits for the first publication of
// the composed picture; its record, or null when nothing was published.
const VideoRecord* publishFollowed(ComposeWorld& world, long long length, Thumbnails& thumbnails)
{
    world.compose(length);
    for (const auto& clip : world.clips)
        thumbnails.follow(clip.range);
    const VideoRecord* record = world.consumer.add(world.video);
    return published(record, 1) ? record : nullptr;
}

// `count` red clips 400 ms apart with their thumbnails followed, the composed video published and every clip's
// preview handed over together; the thumbnail passes are left to the test, to run one by one without the event loop.
struct PreviewStage
{
    explicit PreviewStage(int count)
    {
        for (int n = 0; n < count; ++n)
            world.clip(n * 400, (n + 1) * 400, 1, colourClip("red", 1));
        record = publishFollowed(world, count * 400LL, thumbnails);
        if (!record)
            return;
        engine = world.videoEngine(record);
        for (const VideoRecord* source : world.videoOwner.requests)
            world.videoOwner.givePreview(source);
    }
    ComposeWorld world;
    Thumbnails thumbnails;
    const VideoRecord* record = nullptr;
    Composition::EngineVideo* engine = nullptr; // null when the composed video was not published
};

// A pass serves the ranges waiting in its queue, earliest first; with no time to spare, one range a pass. The queue
// holds only the ranges still waiting: a range served leaves it, and a range with its thumbnail is never served again.
TEST(Rebuild, ThumbnailsGoToTheWaitingRangesEarliestFirst)
{
    ComposeWorld world;
    for (int n = 0; n < 10; ++n)
        world.clip(n * 400, (n + 1) * 400, 1, colourClip("red", 1));
    Thumbnails thumbnails;
    const VideoRecord* record = publishFollowed(world, 4000, thumbnails);
    ASSERT_NE(nullptr, record);
    Composition::EngineVideo* engine = world.videoEngine(record);
    auto& provider = world.controller.video();
    provider.previewPassMs = 0;
    std::map<const Composition::Range*, const VideoRecord*> recordOf;
    for (const auto& slave : engine->slaves)
        recordOf[slave.range] = slave.stream;
    // The passes are run here, one by one, without the event loop: the previews of every other clip come first.
    for (std::size_t n = 0; n < 10; n += 2)
        world.videoOwner.givePreview(recordOf.at(world.clips[n].range));
    EXPECT_EQ(5u, engine->previewQueue.size());
    provider.updatePreviews();
    ASSERT_EQ(1u, thumbnails.ranges.size());
    EXPECT_EQ(4u, engine->previewQueue.size());
    for (std::size_t n = 1; n < 10; n += 2)
        world.videoOwner.givePreview(recordOf.at(world.clips[n].range));
    EXPECT_EQ(9u, engine->previewQueue.size());
    for (std::size_t pass = 2; pass <= 10; ++pass) {
        provider.updatePreviews();
        ASSERT_EQ(pass, thumbnails.ranges.size()) << "pass " << pass;
        EXPECT_EQ(10 - pass, engine->previewQueue.size()) << "pass " << pass;
    }
    for (std::size_t n = 0; n < 10; ++n)
        EXPECT_EQ(world.clips[n].range, thumbnails.ranges[n]) << "thumbnail " << n;
    EXPECT_EQ(10, thumbnails.removed) << "each connection is taken back at once";
    for (const QSize& size : thumbnails.sizes)
        EXPECT_EQ(QSize(114, 64), size);
    EXPECT_EQ(10u, provider.previewed.size());

    // A new preview of a range that has its thumbnail (its file decoded again) is queued, and passed over.
    world.videoOwner.givePreview(recordOf.at(world.clips[3].range));
    EXPECT_EQ(1u, engine->previewQueue.size());
    provider.updatePreviews();
    EXPECT_TRUE(engine->previewQueue.empty());
    EXPECT_EQ(10u, thumbnails.ranges.size());
    EXPECT_FALSE(provider.generatePreview(engine->slaves.first(), engine));
    EXPECT_EQ(10u, thumbnails.ranges.size());
}

// Thousands of clips cut from few movies wait for few pictures: the pass that makes one hands it to every range that
// waits for it, where one range a pass, a pass each 10 ms, kept 10,000 clips without thumbnails for minutes.
TEST(Rebuild, RangesWaitingForAPictureMadeBeforeGetItInTheSamePass)
{
    ComposeWorld world;
    const std::string movie = colourClip("red", 1);
    for (int n = 0; n < 40; ++n)
        world.clip(n * 100, (n + 1) * 100, 1, movie);
    Thumbnails thumbnails;
    const VideoRecord* record = publishFollowed(world, 4000, thumbnails);
    ASSERT_NE(nullptr, record);
    auto& provider = world.controller.video();
    provider.previewPassMs = 60000;
    // One thumbnail stream of the movie at its start, as the media controller hands out for every such clip.
    const boost::intrusive_ptr<Korrin::Proc::IStreamVideo> preview = CompositionTestSupport::DecodedVideo(movie);
    for (const VideoRecord* source : world.videoOwner.requests)
        world.videoOwner.givePreview(source, preview);
    provider.updatePreviews();
    EXPECT_EQ(40u, thumbnails.ranges.size());
    EXPECT_EQ(40u, provider.previewed.size());
    EXPECT_TRUE(world.videoEngine(record)->previewQueue.empty());
    for (const auto& [range, middle] : thumbnails.middles)
        EXPECT_TRUE(near(red, middle)) << "a red thumbnail";
}

// The media controller hands a thumbnail stream it has made before to a new record within its answer, announcing no
// change of it (a clip pasted where another shows the same picture): its range gets its thumbnail all the same.
TEST(Rebuild, ARangeWhoseSourceComesWithItsPreviewGetsItsThumbnail)
{
    ComposeWorld world;
    world.videoOwner.previewsInPlace = true;
    world.clip(0, 400, 1, colourClip("red", 1));
    world.clip(400, 800, 1, colourClip("blue", 1));
    Thumbnails thumbnails;
    ASSERT_NE(nullptr, publishFollowed(world, 800, thumbnails));
    EXPECT_TRUE(runUntil([&] { return thumbnails.middles.size() == 2; }, 2000));
    ASSERT_EQ(2u, thumbnails.middles.size());
    EXPECT_TRUE(near(red, thumbnails.middles[world.clips[0].range]));
    EXPECT_TRUE(near(blue, thumbnails.middles[world.clips[1].range]));
}

// Each thumbnail kept for sharing stays while a range shows it and goes with the last one, as when a project closes:
// the next project starts without the pictures of the one before.
TEST(Rebuild, TheKeptThumbnailsGoWithTheLastRangeThatShowsThem)
{
    PreviewStage stage(3);
    ASSERT_TRUE(stage.engine);
    ComposeWorld& world = stage.world;
    Thumbnails& thumbnails = stage.thumbnails;
    auto& provider = world.controller.video();
    for (int pass = 0; pass < 4; ++pass)
        provider.updatePreviews();
    ASSERT_EQ(3u, thumbnails.sizes.size());
    ASSERT_EQ(3u, provider.thumbnails.size()) << "a picture for each range";

    world.relations.videoSources.removeConnection(world.clips[0].range);
    world.relations.videoSources.removeConnection(world.clips[1].range);
    EXPECT_EQ(1u, provider.thumbnails.size()) << "the third range still shows its picture";
    world.relations.videoSources.removeConnection(world.clips[2].range);
    EXPECT_EQ(0u, provider.thumbnails.size());
}

// A rebuild that throws inside the lock: the maps are unlocked again, the engine stays dirty, the next one publishes.
class ThrowingAudioProvider : public Composition::Controller::AudioStreamProvider
{
public:
    using AudioStreamProvider::AudioStreamProvider;
    void fillHoles(Composition::EngineAudio* engine) override
    {
        if (throws-- > 0)
            throw std::runtime_error("the sound could not be placed");
        AudioStreamProvider::fillHoles(engine);
    }
    int throws = 1;
};

TEST(Rebuild, AFailedRebuildLeavesReadsFreeAndTheNextOnePublishes)
{
    Connection::Synchronizer synchronizer;
    Builder builder;
    ClipRelations relations;
    Media::SourceController sources;
    AudioSourceOwner owner;
    struct Named : Message::Details::Agent
    {
        Named()
            : Agent("Composition::Controller", false)
        { }
    } named;
    ThrowingAudioProvider provider(named);
    AudioConsumer consumer("audio");
    Media::Audio* format = builder.audio();
    format->sampleRate = 48000;
    Composition::Range* range = builder.range(0, 1000, 2);
    Composition::Object* composition = builder.composition(1000, nullptr, format, { range });
    Media::Audio track;
    Media::Source<Media::Audio> source;
    source.source = &track;
    source.to = 1000;
    const std::string path = toneClip(440, 1);
    owner.tracks[&track] = [path] { return CompositionTestSupport::DecodedAudio(path); };
    relations.bind(range, &source);
    provider.providedMedia[format] = composition;
    provider.syncProvidedStreams(composition);
    const AudioRecord* record = consumer.add(format);
    Composition::EngineAudio* engine = provider.engines.at(record);

    Probe::LogCapture capture;
    provider.updateEngine(engine);
    const auto errors = capture.texts("Error while composing a stream. Details:");
    ASSERT_EQ(1u, errors.size());
    EXPECT_NE(std::string::npos, errors[0].find("the sound could not be placed"));
    EXPECT_TRUE(engine->dirty);
    EXPECT_FALSE(record->isAvailable);
    ASSERT_FALSE(engine->maps.isEmpty());
    const boost::intrusive_ptr<Korrin::Proc::ISmartMapAudio> map = engine->maps.first();
    auto read = std::async(std::launch::async, [map] {
        map->RequestSeek(0, nullptr);
        map->DoSeek();
        return map->GetDuration();
    });
    EXPECT_EQ(std::future_status::ready, read.wait_for(std::chrono::seconds(1))) << "the map is still locked";

    provider.updateEngine(engine);
    EXPECT_FALSE(engine->dirty);
    EXPECT_TRUE(record->isAvailable);
    EXPECT_EQ(1, record->version);
    EXPECT_EQ(1000000, record->impl->GetDuration());
    read.wait();
    consumer.remove(record);
}

} // namespace
} // namespace CompositionTest
