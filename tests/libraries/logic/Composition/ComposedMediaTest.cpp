// Holes and transitions over real decoded clips, real smart maps and blank media: the composed pictures and sound
// are read back and checked by value.
#include "CompositionWorld.h"

#include "CompositionTestSupport.h"
#include "Probe.h"

#include "logic/Transition/Kinds.h"
#include "logic/Transition/SettingsFactory.h"

#include "Korrin/Proc/SettingsComposition.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>

namespace CompositionTest {
namespace {

using namespace CompositionTestSupport;

// The engines of a rebuild, counting the transition effects asked for and holding the sound's to the crossfade.
class VideoEngine : public Composition::EngineVideo
{
public:
    using EngineVideo::EngineVideo;
    // The count rises before the base class is asked, so a request that yields no effect is
    // counted too. Nothing resets it, so it sums over repeated runs of one engine.
    boost::intrusive_ptr<Korrin::Proc::IEffect> createTransitionEffect(const std::string& classId) override
    {
        ++effectsAsked;
        return EngineVideo::createTransitionEffect(classId);
    }
    int effectsAsked = 0;
};

class ComposedAudioEngine : public Composition::EngineAudio
{
public:
    using EngineAudio::EngineAudio;
    boost::intrusive_ptr<Korrin::Proc::IEffect> createTransitionEffect(const std::string& classId) override
    {
        // ASSERT macros need a function returning void, so the check is an EXPECT: a wrong id
        // fails the test, but the effect is still created.
        EXPECT_EQ(Korrin::Proc::SettingsEffectAudioCrossfade::CLASS_ID, classId);
        return EngineAudio::createTransitionEffect(classId);
    }
};

// The file name carries the frequency but not the length, so one frequency has to keep one length:
// 440 goes with 4 s and 880 with 6 s throughout.
std::string tone(int frequency, int seconds)
{
    return MediaFixtures::Generate("composition-tone-" + std::to_string(frequency) + ".wav",
        { "-f", "lavfi", "-i", QString("sine=frequency=%1:sample_rate=48000:duration=%2").arg(frequency).arg(seconds),
            "-ac", "2", "-c:a", "pcm_s16le" });
}

// 160 x 120 of one colour at 25 fps, named apart from the other tests' clips.
std::string colour(const std::string& name, int seconds)
{
    // Colour and length are both in the file name, so clips of one colour with different lengths
    // stay apart.
    return MediaFixtures::Generate("composition-" + name + "-" + std::to_string(seconds) + "s.mp4",
        { "-f", "lavfi", "-i", QString("color=c=%1:s=160x120:r=25:d=%2").arg(QString::fromStdString(name)).arg(seconds),
            "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p" });
}

struct Clip
{
    // Start and end are milliseconds on the composition's time line, not positions inside the
    // media file.
    long long from;
    long long to;
    // Chooses the map that the clip is added to; clips of the same level share one.
    int level;
    std::string path;
};

// A provider with a composition of clips, and an engine rebuilt as the provider's rebuild does: under the lock the
// sources are placed at their ranges' starts, then holes, transitions and the engine's own completion.
template <class Provider, class Engine, class M, class I> struct Rebuild
{
    Rebuild(long long length, const std::vector<Clip>& clips)
        : provider(named)
    {
        whole = builder.range(0, length, 0);
        std::vector<Composition::Range*> members;
        for (const Clip& clip : clips)
            members.push_back(builder.range(clip.from, clip.to, clip.level));
        // Both formats are null, so the composition brings no descriptor of its own. Tests whose
        // provider must know it enter `format` in providedMedia themselves.
        composition = builder.composition(length, nullptr, nullptr, members);
        // Only the address is stored here. The tests fill in size or sample rate after
        // construction, and must do so before run().
        record.source = &format;
        engine = std::make_unique<Engine>(&record);
        engine->composition = composition;
        for (size_t n = 0; n < clips.size(); ++n) {
            records.emplace_back();
            records.back().impl = decode(clips[n].path);
            // The key is the clip's start in milliseconds, so a test that moves a clip has to take
            // the entry out and insert it under the new start.
            engine->slaves.insert(clips[n].from, { &records.back(), members[n] });
        }
        // The parameter hides the member of the same name, hence `this->`. The order is that of
        // the list given, so clips[0] is the first clip.
        this->clips = members;
    }
    // The body runs before any member is destroyed, so the handles, fillers and effects are
    // dropped while the engine, the provider and the decoded records still exist.
    ~Rebuild()
    {
        engine->lock();
        engine->mapped.clear();
        engine->fillers.clear();
        engine->effects.clear();
        engine->unlock();
    }

    // The condition depends on the template parameter, so only the branch for this media type is
    // instantiated and the other's result never has to convert to I.
    static boost::intrusive_ptr<I> decode(const std::string& path)
    {
        if constexpr (std::is_same_v<M, Media::Video>)
            return DecodedVideo(path);
        else
            return DecodedAudio(path);
    }

    // Can be called again after an edit: the slaves persist and are placed anew from their ranges'
    // current values. Fillers and effects are not cleared here, so a stale one from the previous
    // pass would show up in the tests' counts.
    void run()
    {
        engine->lock();
        engine->mapped.clear();
        for (const auto& slave : engine->slaves) {
            const auto handle = engine->level2map(slave.range->level)->AddStream(slave.stream->impl);
            // Ranges count in milliseconds and streams in microseconds: a clip starting at 3000 is
            // placed at 3000000.
            handle->SetPosition(slave.range->from * 1000);
            // The length comes from the range, not from the media, and stays in milliseconds: 3000
            // to 9000 gives 6000.
            engine->mapped.insert(
                slave.stream, { handle, slave.stream->impl, slave.range->to - slave.range->from, slave.range->level });
        }
        provider.fillHoles(engine.get());
        provider.fillTransitions(engine.get());
        engine->fixup();
        engine->unlock();
    }
    Connection::Synchronizer synchronizer;
    Builder builder;
    ClipRelations relations;
    // Stands in for the controller as the agent the provider is built on. Members are initialised
    // in declaration order, so it has to come before `provider`.
    struct Named : Message::Details::Agent
    {
        Named()
            : Agent("Composition::Controller", false)
        { }
    } named;
    Provider provider;
    M format;
    Composition::Range* whole = nullptr;
    Composition::Object* composition = nullptr;
    std::vector<Composition::Range*> clips;
    // A deque, because the slaves and the mapped entries hold pointers to these records and
    // emplace_back on a deque leaves existing elements where they are.
    std::deque<Stream::Object<M, I>> records;
    Stream::Object<M, I> record;
    // Declared last and so destroyed first, while the record, the source records and the
    // composition it points to are still there.
    std::unique_ptr<Engine> engine;
};

using VideoRebuild
    = Rebuild<Composition::Controller::VideoStreamProvider, VideoEngine, Media::Video, Korrin::Proc::IStreamVideo>;
using AudioRebuild = Rebuild<Composition::Controller::AudioStreamProvider, ComposedAudioEngine, Media::Audio,
    Korrin::Proc::IStreamAudio>;

// The B, G and R of the composed picture's centre at a time.
std::array<int, 3> colourAt(Korrin::Proc::IStreamVideo& stream, long long ms)
{
    const auto frame = FrameAt(stream, ms * 1000);
    // A function that returns a value cannot use ASSERT, so the failure is recorded here and the
    // test below keeps a null frame from being read.
    EXPECT_TRUE(frame);
    if (!frame)
        return { -1, -1, -1 };
    // Rows are stepped by line size, which may exceed width times 4, and pixels by 4 bytes. At 160
    // x 120 this is row 60, byte 320.
    const uint8_t* pixel
        = frame->GetData(0) + frame->GetHeight() / 2 * frame->GetLineSize(0) + frame->GetWidth() / 2 * 4;
    return { pixel[0], pixel[1], pixel[2] };
}

void expectColour(std::array<int, 3> expected, std::array<int, 3> actual, int tolerance = 4)
{
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(expected[c], actual[c], tolerance) << "channel " << c;
}

// Channels are in B, G, R order, so red has its value last and blue first.
const std::array<int, 3> red { 0, 0, 254 };
const std::array<int, 3> blue { 254, 0, 0 };
const std::array<int, 3> black { 0, 0, 0 };

// Red runs from 0 to 4000 and blue from 3000 to 9000 on the same level. So 1000 shows red alone,
// 3500 is the middle of the overlap and 6000 shows blue alone.
class ComposedVideo : public ::testing::Test
{
protected:
    ComposedVideo()
        : rebuild(9000, { { 0, 4000, 1, colour("red", 4) }, { 3000, 9000, 1, colour("blue", 6) } })
    {
        rebuild.format.width = 160;
        rebuild.format.height = 120;
        rebuild.relations.bind(rebuild.clips[0], &first);
        rebuild.relations.bind(rebuild.clips[1], &second);
    }
    // Called after the transition is attached and before run(). The key is the same format address
    // that the engine's record has as its source.
    void registerRanges()
    {
        rebuild.provider.providedMedia[&rebuild.format] = rebuild.composition;
        rebuild.provider.syncProvidedStreams(rebuild.composition);
    }

    Transition::SettingsFactory factory;
    VideoRebuild rebuild;
    Media::Source<Media::Video> first;
    Media::Source<Media::Video> second;
};

TEST_F(ComposedVideo, ACrossfadeOnTheFirstClipMixesTheOverlap)
{
    Transition::Crossfade crossfade;
    rebuild.relations.attach(rebuild.clips[0], &crossfade);
    registerRanges();
    rebuild.run();
    ASSERT_EQ(1, rebuild.engine->effects.size());
    EXPECT_TRUE(rebuild.engine->fillers.isEmpty());
    auto& composed = *rebuild.engine->impl();
    EXPECT_EQ(9000000, composed.GetDuration());
    expectColour(red, colourAt(composed, 1000));
    // At 3500 the 1000 ms overlap is half over, so each colour gives 254 / 2 = 127. The tolerance
    // is wider than for the plain colours.
    expectColour({ 127, 0, 127 }, colourAt(composed, 3500), 6);
    expectColour(blue, colourAt(composed, 6000));
}

// The crossfade hangs on the clip that begins in the overlap instead of the one that ends in it,
// and so does not cover it.
TEST_F(ComposedVideo, WithoutATransitionTheLaterClipShowsAndTheErrorComesOncePerPass)
{
    Transition::Crossfade onTheLater;
    rebuild.relations.attach(rebuild.clips[1], &onTheLater);
    registerRanges();
    Probe::LogCapture capture;
    rebuild.run();
    EXPECT_EQ(1u, capture.texts("Ranges collition is not covered by transition").size());
    rebuild.run();
    // The capture keeps the texts of both runs, so one message per pass makes two here.
    EXPECT_EQ(2u, capture.texts("Ranges collition is not covered by transition").size());
    EXPECT_TRUE(rebuild.engine->effects.isEmpty());
    // Zero after two runs: the engine was not even asked for an effect, rather than asked and
    // refusing.
    EXPECT_EQ(0, rebuild.engine->effectsAsked);
    auto& composed = *rebuild.engine->impl();
    expectColour(red, colourAt(composed, 1000));
    expectColour(blue, colourAt(composed, 3500));
}

TEST_F(ComposedVideo, ATransitionWithoutARecordLeavesTheOverlapUncovered)
{
    // A hand-edited archive: a crossfade that says it is a Ken Burns, and an id that names no kind.
    Transition::Crossfade misnamed;
    misnamed.id = Transition::KenBurns().id;
    Transition::Object bare;
    bare.id = 27;
    for (const Transition::Object* transition :
        { static_cast<const Transition::Object*>(&misnamed), static_cast<const Transition::Object*>(&bare) }) {
        // Attaching first removes the range's previous connection, so the second round sees only
        // the bare transition.
        rebuild.relations.attach(rebuild.clips[0], transition);
        registerRanges();
        // A new capture in each round starts counting from nothing, so one message is expected
        // both times.
        Probe::LogCapture capture;
        rebuild.run();
        EXPECT_EQ(1u, capture.texts("Ranges collition is not covered by transition").size());
        EXPECT_TRUE(rebuild.engine->effects.isEmpty());
        expectColour(blue, colourAt(*rebuild.engine->impl(), 3500));
    }
}

TEST_F(ComposedVideo, AnEditThatEndsTheOverlapLeavesNoEffectBehind)
{
    Transition::Crossfade crossfade;
    rebuild.relations.attach(rebuild.clips[0], &crossfade);
    registerRanges();
    rebuild.run();
    // Makes sure there is an effect to lose; otherwise the empty list after the second run would
    // prove nothing.
    ASSERT_EQ(1, rebuild.engine->effects.size());
    // The second clip now starts where the first ends.
    const auto slave = rebuild.engine->slaves.take(3000);
    rebuild.clips[1]->from = 4000;
    // Key and range have to change together: the key orders the slaves, while run() places the
    // clip by its range's start.
    rebuild.engine->slaves.insert(4000, slave);
    rebuild.run();
    EXPECT_TRUE(rebuild.engine->effects.isEmpty());
    expectColour(red, colourAt(*rebuild.engine->impl(), 3500));
}

TEST(ComposedVideoHoles, GapsReadBlack)
{
    VideoRebuild rebuild(14000, { { 0, 4000, 1, colour("red", 4) }, { 6000, 12000, 1, colour("blue", 6) } });
    rebuild.format.width = 160;
    rebuild.format.height = 120;
    rebuild.run();
    // One filler for the gap from 4000 to 6000 and one for the tail from 12000 to 14000.
    EXPECT_EQ(2, rebuild.engine->fillers.size());
    EXPECT_TRUE(rebuild.engine->effects.isEmpty());
    auto& composed = *rebuild.engine->impl();
    EXPECT_EQ(14000000, composed.GetDuration());
    expectColour(red, colourAt(composed, 1000));
    expectColour(black, colourAt(composed, 5000));
    expectColour(blue, colourAt(composed, 9000));
    expectColour(black, colourAt(composed, 13000));
}

// The first-channel samples of the composed sound from `ms` on.
std::vector<int> soundAt(Korrin::Proc::IStreamAudio& stream, long long ms, size_t count = 480)
{
    return SamplesFrom(stream, ms * 1000, count);
}

// Unlike the pictures, the sound needs no attached transition and no registered ranges here: the
// overlap on level 2 is enough.
TEST(ComposedAudio, TheVideoClipsOwnSoundCrossfades)
{
    const std::string a = tone(440, 4);
    const std::string b = tone(880, 6);
    AudioRebuild rebuild(9000, { { 0, 4000, 2, a }, { 3000, 9000, 2, b } });
    // Equal to the rate of the generated tones, so composed and source samples can be compared one
    // to one.
    rebuild.format.sampleRate = 48000;
    rebuild.run();
    ASSERT_EQ(1, rebuild.engine->effects.size());
    EXPECT_TRUE(rebuild.engine->fillers.isEmpty()); // level 2 is covered from 0 to the end
    const auto composed = rebuild.engine->impl();
    EXPECT_EQ(9000000, composed->GetDuration());

    const auto first = DecodedAudio(a);
    const auto second = DecodedAudio(b);
    const std::vector<int> atOne = soundAt(*composed, 1000);
    const std::vector<int> firstAtOne = soundAt(*first, 1000);
    ASSERT_EQ(480u, atOne.size());
    for (size_t n = 0; n < atOne.size(); ++n)
        ASSERT_NEAR(firstAtOne[n], atOne[n], 1) << n;

    const std::vector<int> atSix = soundAt(*composed, 6000);
    // The second clip starts at 3000, so 6000 in the composition is 3000 in its own time.
    const std::vector<int> secondAtThree = soundAt(*second, 3000);
    for (size_t n = 0; n < atSix.size(); ++n)
        ASSERT_NEAR(secondAtThree[n], atSix[n], 1) << n;

    // Halfway through the overlap both are heard at half level.
    const std::vector<int> mid = soundAt(*composed, 3500, 48);
    // The 48 samples last 1 ms, in which a 1000 ms fade moves by only a thousandth, so one fixed
    // half fits them all. The first clip is read at 3500, the second at 3500 - 3000 = 500.
    const std::vector<int> firstMid = soundAt(*first, 3500, 48);
    const std::vector<int> secondMid = soundAt(*second, 500, 48);
    for (size_t n = 0; n < mid.size(); ++n)
        ASSERT_NEAR((firstMid[n] + secondMid[n]) / 2.0, mid[n], 8) << n;
}

// The same two tones and times as in the crossfade test, with level 5 in place of 2, so any
// difference in the result comes from the level.
TEST(ComposedAudio, OtherLevelsGetNoCrossfadeAndNoHoleFilling)
{
    const std::string a = tone(440, 4);
    const std::string b = tone(880, 6);
    AudioRebuild rebuild(9000, { { 0, 4000, 5, a }, { 3000, 9000, 5, b } });
    rebuild.format.sampleRate = 48000;
    rebuild.run();
    // Only the engine's own completion of the shared map: silence and mixing over the whole composition.
    ASSERT_EQ(1, rebuild.engine->effects.size());
    // Level 2 has no clip: one silent stream over the whole composition on its map, the other from the engine.
    ASSERT_EQ(2, rebuild.engine->fillers.size());
    // With no clip on level 2, it is the silent filler that gives this map its full length of 9000
    // ms.
    EXPECT_EQ(9000000, rebuild.engine->maps.value(2)->GetDuration());
    const auto composed = rebuild.engine->impl();
    EXPECT_EQ(9000000, composed->GetDuration());
    // The overlap is the sum of both, not a crossfade.
    const std::vector<int> mid = soundAt(*composed, 3500, 48);
    const std::vector<int> firstMid = soundAt(*DecodedAudio(a), 3500, 48);
    const std::vector<int> secondMid = soundAt(*DecodedAudio(b), 500, 48);
    // The samples are added without halving, which is what tells plain mixing from a crossfade at
    // this point.
    for (size_t n = 0; n < mid.size(); ++n)
        ASSERT_NEAR(firstMid[n] + secondMid[n], mid[n], 2) << n;
}

TEST(ComposedAudio, ACompositionWithoutTheCrossfadingLevelIsSilentOnIt)
{
    AudioRebuild rebuild(9000, {});
    rebuild.format.sampleRate = 48000;
    rebuild.run();
    // With no clips at all, the hole on level 2 is the whole composition, 0 to 9000, and takes a
    // single filler.
    ASSERT_EQ(1, rebuild.engine->fillers.size());
    EXPECT_TRUE(rebuild.engine->effects.isEmpty());
    const auto composed = rebuild.engine->impl();
    EXPECT_EQ(9000000, composed->GetDuration());
    // Compared exactly, without tolerance, since filler silence has no decoding error to allow
    // for.
    for (const int sample : soundAt(*composed, 4000))
        ASSERT_EQ(0, sample);
}

} // namespace
} // namespace CompositionTest
