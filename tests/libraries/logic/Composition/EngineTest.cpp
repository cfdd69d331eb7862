/*
 * Drives the video and audio composition engines through their own members, without a project or
 * media files, and checks how they lay streams on maps. The fixtures build a record, a whole range
 * and a composition on the test's side and hand the engine pointers to them, so the data has to
 * outlive the engine. Ranges count in milliseconds while streams, positions and durations count in
 * microseconds, so a factor of 1000 sits between the two. The tests go from the search for holes
 * and collisions, through the choice of maps and the filling done by fixup(), to reading composed
 * streams to their end. Where a rebuild is imitated, the engine is locked before its maps change
 * and unlocked afterwards.
 */
#include "logic/Composition/EngineAudio.h"
#include "logic/Composition/EngineVideo.h"

#include "CaseName.h"

#include "Korrin/Conf/Codes.h"
#include "Korrin/Proc/IData.h"
#include "Korrin/Proc/IFilter.h"
#include "Korrin/Proc/StreamOneFrameVideo.h"
#include "Korrin/RefCountedObject.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>

extern "C" {
#include <libavutil/frame.h>
}

namespace CompositionTest {
namespace {

using VideoRecord = Stream::Object<Media::Video, Korrin::Proc::IStreamVideo>;
using AudioRecord = Stream::Object<Media::Audio, Korrin::Proc::IStreamAudio>;

struct Span
{
    long long from;
    long long to;
    int level;
    long long placedUs = -1; // the placed source's length in µs; -1: as long as the range
};

// A video engine of a composition whose slaves are placed on the map as a rebuild places them: each source at its
// range's start, as long as its prepared stream.
struct PlacedVideo
{
    // Builds the state that findHoles(), findCollisions() and fixup() work on, without running a
    // rebuild. Both the slaves with their ranges and the mapped streams are filled in, because a
    // source can be placed shorter or longer than its range.
    PlacedVideo(long long length, const std::vector<Span>& spans)
    {
        format.width = 32;
        format.height = 24;
        // From here on the engine's data points into this object's own members, so a PlacedVideo
        // has to stay where it was constructed.
        record.source = &format;
        whole.from = 0;
        whole.to = length;
        composition.range = &whole;
        engine = std::make_unique<Composition::EngineVideo>(&record);
        engine->composition = &composition;
        engine->lock();
        for (const Span& span : spans) {
            // A deque keeps its elements where they are when it grows at the end. The engine
            // stores the addresses of ranges and sources, which a growing vector would leave
            // dangling.
            ranges.emplace_back();
            Composition::Range& range = ranges.back();
            range.from = span.from;
            range.to = span.to;
            range.level = span.level;
            sources.emplace_back();
            VideoRecord* source = &sources.back();
            // The key is the range's start in ms. The pointer stored here is the one a collision
            // is expected to hand back.
            engine->slaves.insert(range.from, { source, &range });
            // An explicit length is taken as it stands, 0 included; otherwise the range decides: {
            // 7000, 9000 } gives 2000 ms, so 2000000 µs. This length hides the constructor's
            // parameter, which is in ms.
            const long long length = span.placedUs >= 0 ? span.placedUs : (span.to - span.from) * 1000;
            const auto handle = engine->level2map(span.level)->AddStream(engine->createEmptyStream(length));
            handle->SetPosition(range.from * 1000);
            // The entry keeps the stream's handle along with the range's length in ms, not the
            // placed length. The two differ when placedUs is given.
            engine->mapped.insert(source, { handle, nullptr, span.to - span.from, span.level });
        }
        engine->unlock();
    }
    // Lets go of the handles and the added streams under the engine's lock, as any change to its
    // maps is made, while the engine still exists.
    ~PlacedVideo()
    {
        engine->lock();
        engine->mapped.clear();
        engine->fillers.clear();
        engine->effects.clear();
        engine->unlock();
    }

    Media::Video format;
    VideoRecord record;
    Composition::Range whole;
    Composition::Object composition;
    std::deque<Composition::Range> ranges;
    std::deque<VideoRecord> sources;
    // Declared last and therefore destroyed first: the record, composition, ranges and sources it
    // points to are still there when it goes.
    std::unique_ptr<Composition::EngineVideo> engine;
};

// Turns ranges into tuples, which compare by value and print readably on a failure. On the way it
// checks that a range found by a search has no parent.
std::vector<std::tuple<long long, long long, int>> spansOf(const QList<Composition::Range>& ranges)
{
    std::vector<std::tuple<long long, long long, int>> spans;
    for (const Composition::Range& range : ranges) {
        EXPECT_EQ(nullptr, range.parent);
        spans.emplace_back(range.from, range.to, range.level);
    }
    return spans;
}

struct SearchCase
{
    std::string name;
    // In ms, like the spans, the holes and the collisions.
    long long length;
    std::vector<Span> spans;
    int level;
    std::vector<std::tuple<long long, long long, int>> holes;
    // Each collision's span and the index (in `spans`) of its earlier range.
    std::vector<std::pair<std::tuple<long long, long long, int>, int>> collisions;
};

class Searches : public ::testing::TestWithParam<SearchCase>
{
};

// Both searches run on the same placed state, so a case describes a level completely: a hole or a
// collision that is not listed fails it.
TEST_P(Searches, HolesAndCollisions)
{
    const SearchCase& c = GetParam();
    PlacedVideo placed(c.length, c.spans);
    EXPECT_EQ(c.holes, spansOf(placed.engine->findHoles(c.level)));
    const auto collisions = placed.engine->findCollisions(c.level);
    // Stops the test on a different count, since the loop below uses the engine's count to index
    // the expected list.
    ASSERT_EQ(c.collisions.size(), size_t(collisions.size()));
    for (int n = 0; n < collisions.size(); ++n) {
        EXPECT_EQ(c.collisions[n].first, spansOf({ collisions[n].first }).front());
        // Compares addresses: the collision has to name the very range the slave was inserted
        // with, not an equal copy.
        EXPECT_EQ(&placed.ranges[c.collisions[n].second], collisions[n].second);
    }
}

// A collision starts where the later range starts and ends where the earlier placed source ends,
// in whole ms: 5000400 µs from 0 ends at 5000, and 3500000 µs ends at 3500 although its range runs
// to 4000. In the nested case the first pair gives 2000 to 10000, past the second range's own end
// at 4000. The range at 6000 is compared with its neighbour, which ended at 4000, and so adds no
// collision although the first range still covers it.
const SearchCase searchCases[] = {
    { "two apart leave two holes", 12000, { { 0, 5000, 1 }, { 7000, 9000, 1 } }, 1,
        { { 5000, 7000, 1 }, { 9000, 12000, 1 } }, {} },
    { "an overlap ends where the earlier placed source ends", 9000, { { 0, 5000, 1, 5000400 }, { 4000, 9000, 1 } }, 1,
        {}, { { { 4000, 5000, 1 }, 0 } } },
    { "a source shorter than its range ends the overlap early", 9000, { { 0, 4000, 1, 3500000 }, { 3000, 9000, 1 } }, 1,
        {}, { { { 3000, 3500, 1 }, 0 } } },
    { "nested ranges: only start-order neighbours collide", 10000,
        { { 0, 10000, 1 }, { 2000, 4000, 1 }, { 6000, 8000, 1 } }, 1, {}, { { { 2000, 10000, 1 }, 0 } } },
    { "meeting ranges leave neither hole nor collision", 9000, { { 0, 5000, 1 }, { 5000, 9000, 1 } }, 1, {}, {} },
    { "a level without slaves is one hole", 6000, { { 0, 5000, 1 } }, 2, { { 0, 6000, 2 } }, {} },
    { "a composition of no length has no hole", 0, {}, 1, {}, {} },
    { "holes begin at 0 and other levels do not count", 8000, { { 2000, 3000, 1 }, { 0, 8000, 4 } }, 1,
        { { 0, 2000, 1 }, { 3000, 8000, 1 } }, {} },
    { "a slave past the end leaves no hole at the end", 5000, { { 1000, 7000, 1 } }, 1, { { 0, 1000, 1 } }, {} },
};

INSTANTIATE_TEST_SUITE_P(Engine, Searches, ::testing::ValuesIn(searchCases), TestSupport::CaseName());

// The two engines differ in forExport alone, so any difference in their chains comes from that
// flag.
TEST(EngineVideo, ThePreviewChainHasAnUploaderTheExportChainNone)
{
    Media::Video preview;
    VideoRecord previewRecord;
    previewRecord.source = &preview;
    Media::Video exported;
    exported.forExport = true;
    VideoRecord exportRecord;
    exportRecord.source = &exported;

    Composition::EngineVideo forPreview(&previewRecord);
    Composition::EngineVideo forExport(&exportRecord);
    EXPECT_TRUE(forPreview.uploader);
    EXPECT_FALSE(forExport.uploader);
    for (Composition::EngineVideo* engine : { &forPreview, &forExport }) {
        // One map for every level, and one composed stream for the engine's life.
        EXPECT_EQ(engine->map, engine->level2map(1));
        EXPECT_EQ(engine->map, engine->level2map(4));
        EXPECT_TRUE(engine->impl());
        EXPECT_EQ(engine->impl(), engine->impl());
        // The stream handed out is also the object the engine locks, so holding the engine's lock
        // holds the stream that readers use.
        EXPECT_EQ(engine->lockable, engine->impl());
    }

    // A frame that needs no composing reaches the export's encoder as it was decoded; the preview gets BGRA.
    const auto decoded = Korrin::Proc::DataVideoFF::Create(Korrin::Conf::PIXEL_FORMAT_YUV420P, 32, 24, 1, 1);
    decoded->Fill(24, 0, 0, 0, Korrin::Proc::ColorRGB { 200, 100, 50 });
    // One second in µs, so the read at the start of the map finds the picture.
    decoded->SetLength(1000000);
    for (Composition::EngineVideo* engine : { &forPreview, &forExport }) {
        const auto placed = engine->map->AddStream(Korrin::Proc::StreamOneFrameVideo::Create(decoded));
        const auto frame = engine->impl()->Read();
        // Ends the test here, because the next line dereferences the frame.
        ASSERT_TRUE(frame);
        EXPECT_EQ(engine == &forExport ? Korrin::Conf::PIXEL_FORMAT_YUV420P : Korrin::Conf::PIXEL_FORMAT_BGRA,
            frame->GetPixelFormat());
    }
}

// With nothing placed the map would have no length and no picture to give. The filler supplies
// both: 3000 ms of composition become 3000000 µs of black.
TEST(EngineVideo, FixupFillsAnEmptyMapWithBlackForTheWholeComposition)
{
    PlacedVideo empty(3000, {});
    empty.engine->lock();
    empty.engine->fixup();
    empty.engine->unlock();
    ASSERT_EQ(1, empty.engine->fillers.size());
    EXPECT_EQ(3000000, empty.engine->impl()->GetDuration());
    const auto frame = empty.engine->impl()->Read();
    ASSERT_TRUE(frame);
    const uint8_t* pixel = frame->GetData(0);
    // The bytes are unsigned, so their sum is 0 only if blue, green and red are all 0. The alpha
    // byte is left out.
    EXPECT_EQ(0, pixel[0] + pixel[1] + pixel[2]);

    // Something placed, or no length: nothing added.
    PlacedVideo placed(3000, { { 0, 1000, 1 } });
    placed.engine->lock();
    placed.engine->fixup();
    placed.engine->unlock();
    EXPECT_TRUE(placed.engine->fillers.isEmpty());
    PlacedVideo none(0, {});
    none.engine->fixup();
    EXPECT_TRUE(none.engine->fillers.isEmpty());
    EXPECT_EQ(0, none.engine->impl()->GetDuration());
}

// The audio counterpart of PlacedVideo, with nothing placed. It has no destructor that clears the
// engine, so a test that runs fixup() clears the fillers and effects itself. It holds pointers to
// its own members and must not be moved.
struct AudioEngine
{
    explicit AudioEngine(long long length)
    {
        // A low rate keeps the reading short and the expected counts simple: 1500 ms are 12000
        // samples.
        format.sampleRate = 8000;
        record.source = &format;
        whole.to = length;
        composition.range = &whole;
        engine = std::make_unique<Composition::EngineAudio>(&record);
        engine->composition = &composition;
    }

    Media::Audio format;
    AudioRecord record;
    Composition::Range whole;
    Composition::Object composition;
    std::unique_ptr<Composition::EngineAudio> engine;
};

TEST(EngineAudio, TheCrossfadingLevelHasItsOwnMapEveryOtherLevelShares)
{
    AudioEngine audio(1000);
    EXPECT_EQ(QList<int> { 2 }, audio.engine->crossfadingLevels());
    const auto linked = audio.engine->level2map(3);
    EXPECT_EQ(linked, audio.engine->level2map(5));
    // The shared map is stored under the key -1, which is not a level; a level with a map of its
    // own uses its number.
    EXPECT_EQ(linked, audio.engine->maps.value(-1));
    const auto own = audio.engine->level2map(2);
    EXPECT_NE(linked, own);
    EXPECT_EQ(own, audio.engine->level2map(2));
    // Levels 3, 5 and 2 were asked for, yet two maps exist: the shared one and that of level 2.
    EXPECT_EQ(2, audio.engine->maps.size());
}

// A rebuild may ask for a level's map for the first time while the engine is locked. That map has
// to be locked on creation, or the unlock() that covers all maps would meet one this thread does
// not hold.
TEST(EngineAudio, AMapMadeInsideARebuildIsLockedWithTheOthers)
{
    AudioEngine audio(1000);
    audio.engine->level2map(2);
    audio.engine->lock();
    const auto late = audio.engine->level2map(5);
    // Unlocking a map that this thread does not hold throws: unlock() must find every map locked.
    EXPECT_NO_THROW(audio.engine->unlock());
    // The second unlock throws, which shows that unlock() did release the late map and did not
    // merely pass over it.
    EXPECT_THROW(late->Unlock(), std::logic_error);
}

// Runs once before any map exists and once with both kinds of map present but empty. The mixer has
// to give the full length of silence either way.
TEST(EngineAudio, AnEngineWithNothingPlacedGivesSilenceAsLongAsTheComposition)
{
    for (const bool withMaps : { false, true }) {
        AudioEngine audio(1500);
        if (withMaps) {
            audio.engine->level2map(2);
            audio.engine->level2map(3);
        }
        const auto composed = audio.engine->impl();
        ASSERT_TRUE(composed);
        EXPECT_EQ(composed, audio.engine->mixer);
        EXPECT_EQ(1500000, composed->GetDuration());
        long long samples = 0;
        // A null chunk marks the end of the stream.
        while (const auto chunk = composed->Read()) {
            const auto* data = reinterpret_cast<const int16_t*>(chunk->GetRawFrame()->extended_data[0]);
            // The sample count is per channel and the 16-bit stereo samples are interleaved in one
            // plane, hence twice as many values.
            for (int n = 0; n < chunk->GetSampleCount() * 2; ++n)
                ASSERT_EQ(0, data[n]);
            samples += chunk->GetSampleCount();
        }
        // 1.5 s at 8000 samples a second.
        EXPECT_EQ(12000, samples);
        // Every call builds a new stream.
        EXPECT_NE(composed, audio.engine->impl());
    }
}

TEST(EngineAudio, FixupGivesTheSharedMapSilenceAndMixingOverTheWholeComposition)
{
    AudioEngine audio(2000);
    audio.engine->lock();
    audio.engine->fixup(); // no shared map: nothing
    EXPECT_TRUE(audio.engine->fillers.isEmpty());
    // Half a second of sound placed at 1 s ends at 1.5 s, short of the 2 s composition. The
    // duration checked below can reach 2000000 µs only through the filler.
    const auto handle = audio.engine->level2map(5)->AddStream(audio.engine->createEmptyStream(500000));
    handle->SetPosition(1000000);
    audio.engine->fixup();
    audio.engine->unlock();
    EXPECT_EQ(1, audio.engine->fillers.size());
    EXPECT_EQ(1, audio.engine->effects.size());
    EXPECT_EQ(2000000, audio.engine->maps.value(-1)->GetDuration());
    // The handles go under the lock and before the engine does, as PlacedVideo's destructor does
    // for video.
    audio.engine->lock();
    audio.engine->fillers.clear();
    audio.engine->effects.clear();
    audio.engine->unlock();
}

// A placed stream that counts the times it was told to let go of what it holds.
template <class IStream> class ReleaseCounted final : public Korrin::RefCountedObject<IStream>
{
public:
    explicit ReleaseCounted(boost::intrusive_ptr<IStream> input)
        : m_input(std::move(input))
    { }
    void Initialize(const Korrin::Core::Property& settings) override { m_input->Initialize(settings); }
    Korrin::Core::Property GetSettings() const override { return m_input->GetSettings(); }
    Korrin::avTime GetDuration() const override { return m_input->GetDuration(); }
    Korrin::avTime GetPosition() override { return m_input->GetPosition(); }
    // Goes through Read(), so both ways of reading take the same path to the wrapped stream.
    boost::intrusive_ptr<Korrin::Proc::IData> ReadStream() override { return Read(); }
    void RequestSeek(Korrin::avTime time, boost::intrusive_ptr<Korrin::Proc::IStream> reference) override
    {
        m_input->RequestSeek(time, reference);
    }
    void DoSeek() override { m_input->DoSeek(); }
    bool GetSeekResult() override { return m_input->GetSeekResult(); }
    Korrin::Core::Statistic GetStatistic() const override { return m_input->GetStatistic(); }
    void Terminate() override { m_input->Terminate(); }
    bool IsTerminated() const override { return m_input->IsTerminated(); }
    // Counts first and then passes the call on, so the wrapped stream still behaves as it would
    // without the wrapper.
    void ReleaseInternalData() override
    {
        ++releases;
        m_input->ReleaseInternalData();
    }
    // The return type is taken from the interface, which lets one template stand in for video and
    // audio streams alike.
    auto Read() -> decltype(std::declval<IStream&>().Read()) override { return m_input->Read(); }
    auto GetFormatCodec() const -> decltype(std::declval<const IStream&>().GetFormatCodec()) override
    {
        return m_input->GetFormatCodec();
    }

    int releases = 0;

private:
    const boost::intrusive_ptr<IStream> m_input;
};

// Twelve one-second clips end to end on the engine's map, read from end to end: how many of them were told to let go
// of what they hold, each once at most.
template <class IStream, class Engine, class Map> int ClipsLetGo(Engine& engine, const Map& map)
{
    // Our own references keep the wrappers alive, so their counters can be read after the map has
    // finished with them.
    std::vector<boost::intrusive_ptr<ReleaseCounted<IStream>>> clips;
    std::vector<decltype(map->AddStream(nullptr))> handles;
    for (int n = 0; n < 12; ++n) {
        clips.emplace_back(new ReleaseCounted<IStream>(engine.createEmptyStream(1000000)));
        handles.push_back(map->AddStream(clips.back()));
        // Clip n covers the second from n to n + 1, so the clips meet without a gap and the last
        // one ends at 12 s.
        handles.back()->SetPosition(n * 1000000LL);
    }
    // The frames are dropped; reading is what moves the map past the clips.
    while (map->Read()) { }
    int letGo = 0;
    for (const auto& clip : clips) {
        EXPECT_LE(clip->releases, 1);
        letGo += clip->releases;
    }
    return letGo;
}

// An export reads on and never goes back: its maps let a clip's stream go once the reading has passed it (the last
// frame read is 11.96 s, the last sound 11.9 s: eleven clips are behind). A preview's keep it ten seconds, so that
// going back a few seconds finds the clips open: only the first clip is that far behind.
TEST(Engines, AnExportsMapsLetThePassedClipsGoAtOnceAPreviewsKeepThemTenSeconds)
{
    for (const bool forExport : { false, true }) {
        SCOPED_TRACE(forExport ? "export" : "preview");
        // Counted from 11.96 s, the first clip ended 10.96 s ago and the second, which ended at 2
        // s, 9.96 s ago. So ten seconds of keeping lets go of one clip. The twelfth is still being
        // read at the end, which leaves eleven for an export.
        const int expected = forExport ? 11 : 1;

        Media::Video video;
        video.width = 32;
        video.height = 24;
        video.forExport = forExport;
        VideoRecord videoRecord;
        videoRecord.source = &video;
        Composition::EngineVideo videoEngine(&videoRecord);
        // Fixes the frame step at 40 ms: 300 frames in 12 s, the last at 299 * 40 ms = 11.96 s.
        videoEngine.map->SetOutputFrameRate(25, 1);
        EXPECT_EQ(expected, ClipsLetGo<Korrin::Proc::IStreamVideo>(videoEngine, videoEngine.map));

        AudioEngine audio(12000);
        // Set after the engine is built but before the first level2map() below. The engine sees it
        // through the record, which points at this format.
        audio.format.forExport = forExport;
        // Level 2 has its own map and level 3 uses the shared one, so both kinds are covered.
        for (const int level : { 2, 3 })
            EXPECT_EQ(expected, ClipsLetGo<Korrin::Proc::IStreamAudio>(*audio.engine, audio.engine->level2map(level)))
                << "level " << level;
    }
}

} // namespace
} // namespace CompositionTest
