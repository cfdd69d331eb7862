// A rebuild after an edit keeps the placements of the clips the edit left as they were, moving them where their ranges
// now start, and prepares again only those whose stream changed. What it composes must read as a composition built
// afresh from the edited ranges: frame by frame and sample by sample, after the edit, its undo and its redo.
#include "CaseName.h"
#include "ComposeWorld.h"

#include "logic/Media/SourceMessages.h"
#include "logic/Transition/Kinds.h"
#include "logic/Transition/SettingsFactory.h"

#include "Message/Subscriber.h"

#include "Korrin/Conf/SampleInfo.h"
#include "Korrin/Proc/SettingsResizer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace CompositionTest {
namespace {

using VideoRecord = Stream::Object<Media::Video, Korrin::Proc::IStreamVideo>;
using AudioRecord = Stream::Object<Media::Audio, Korrin::Proc::IStreamAudio>;
using VideoBuild
    = Media::Details::StreamBuildRequest<Media::Video, Korrin::Proc::IStreamVideo, Korrin::Proc::SettingsResizer>;
using AudioBuild
    = Media::Details::StreamBuildRequest<Media::Audio, Korrin::Proc::IStreamAudio, Korrin::Conf::SampleInfo>;

// Counts the source streams built, by source, as every engine asks for them: a clip placed again has its source's
// stream built again. The counts outlive the placements, whose freed addresses a new placement may take.
class BuildCounter : public Message::Subscriber<VideoBuild, AudioBuild>
{
public:
    BuildCounter()
        : Message::Details::Agent("BuildCounter", false)
    {
        subscribe(static_cast<const Media::Source<Media::Video>*>(nullptr));
        subscribe(static_cast<const Media::Source<Media::Audio>*>(nullptr));
    }
    void notify(const VideoBuild& request) override { ++builds[request.source]; }
    void notify(const AudioBuild& request) override { ++builds[request.source]; }

    std::map<const void*, int> builds;
};

// Where a clip is placed now, and how often its source's stream has been built so far.
struct Placement
{
    const void* handle = nullptr;
    int builds = 0;
};

// A clip of the case: its span, its layer (1 picture, 2 sound) and what it plays, and whether a crossfade is
// attached to it.
struct PlannedClip
{
    long long from;
    long long to;
    int level;
    std::string colourOrTone; // a colour name on level 1, a frequency on level 2
    bool crossfade = false;
};

// A clip's new span; with `sourceTo` set its source window ends there too, as a trim of the clip's end makes it.
struct SpanEdit
{
    int clip;
    long long from;
    long long to;
    long long sourceTo = -1;
};

struct ReuseCase
{
    std::string name;
    std::vector<PlannedClip> clips;
    long long length;
    std::vector<SpanEdit> edit;
    long long editedLength;
    std::set<int> prepared; // the clips whose stream the edit, and its undo, have prepared again
};

// The clips composed, their picture and sound published to a consumer each.
class Composed
{
public:
    Composed(const std::vector<PlannedClip>& clips, long long length)
        : clips(clips)
    {
        for (const PlannedClip& planned : clips) {
            const std::string path = planned.level == 1 ? colourClip(planned.colourOrTone, 5)
                                                        : toneClip(std::stoi(planned.colourOrTone), 5);
            world.clip(planned.from, planned.to, planned.level, path);
        }
        world.compose(length);
        for (size_t n = 0; n < clips.size(); ++n) {
            if (clips[n].crossfade)
                world.relations.attach(world.clips[n].range, &crossfade);
        }
        video = world.consumer.add(world.video);
        sound = world.listener.add(world.audio);
    }

    bool published() const
    {
        return runUntil([this] { return video->isAvailable && sound->isAvailable; });
    }

    // Applies the spans and the composition's length as one edit, the way the timeline hands them over: every range
    // changed before the event loop runs, a trimmed clip's source reconnected to tell its window changed.
    void apply(const std::vector<SpanEdit>& edits, long long length)
    {
        for (const SpanEdit& edit : edits) {
            ComposeWorld::Clip& clip = world.clips[size_t(edit.clip)];
            world.builder.edit(clip.range, [&edit](Composition::Range& range) {
                range.from = edit.from;
                range.to = edit.to;
            });
            if (edit.sourceTo < 0)
                continue;
            if (clip.source) {
                clip.source->to = edit.sourceTo;
                world.relations.videoSources.removeConnection(clip.range, clip.source);
                world.relations.videoSources.addConnection(clip.range, clip.source);
            } else {
                clip.audioSource->to = edit.sourceTo;
                world.relations.audioSources.removeConnection(clip.range, clip.audioSource);
                world.relations.audioSources.addConnection(clip.range, clip.audioSource);
            }
        }
        world.builder.edit(world.composition->range, [length](Composition::Range& range) { range.to = length; });
        republished();
    }

    // Waits for the rebuild of both streams that an edit has scheduled.
    void republished()
    {
        const long long videoVersion = video->version;
        const long long soundVersion = sound->version;
        ASSERT_TRUE(runUntil([&] {
            return video->version > videoVersion && sound->version > soundVersion && video->isAvailable
                && sound->isAvailable;
        }));
        // A second scheduling may follow the first publication; it must be over before the streams are read.
        settle(100);
        ASSERT_TRUE(runUntil([this] {
            return video->isAvailable && sound->isAvailable && !world.videoEngine(video)->dirty
                && !world.audioEngine(sound)->dirty;
        }));
    }

    // The edit that gives the opened spans and source windows back.
    std::vector<SpanEdit> undoOf(const std::vector<SpanEdit>& edits) const
    {
        std::vector<SpanEdit> undo;
        for (const SpanEdit& edit : edits) {
            const PlannedClip& was = clips[size_t(edit.clip)];
            undo.push_back({ edit.clip, was.from, was.to, edit.sourceTo < 0 ? -1 : was.to - was.from });
        }
        return undo;
    }

    // Every clip's placement as the engine of its layer holds it now.
    std::map<int, Placement> placements()
    {
        std::map<int, Placement> placed;
        for (size_t n = 0; n < world.clips.size(); ++n) {
            const Composition::Range* range = world.clips[n].range;
            if (world.clips[n].source) {
                placed[int(n)].builds = counter.builds[world.clips[n].source];
                const Composition::EngineVideo* engine = world.videoEngine(video);
                for (const auto& slave : engine->slaves) {
                    if (slave.range == range)
                        placed[int(n)].handle = engine->mapped.value(slave.stream).handle.get();
                }
            } else {
                placed[int(n)].builds = counter.builds[world.clips[n].audioSource];
                const Composition::EngineAudio* engine = world.audioEngine(sound);
                for (const auto& slave : engine->slaves) {
                    if (slave.range == range)
                        placed[int(n)].handle = engine->mapped.value(slave.stream).handle.get();
                }
            }
        }
        return placed;
    }

    // The clips outside `prepared` kept the placement they had in `before`, their streams not built again; with
    // `all`, each was placed again.
    void expectKept(
        const std::map<int, Placement>& before, const std::set<int>& prepared, const char* step, bool all = false)
    {
        const std::map<int, Placement> after = placements();
        for (size_t n = 0; n < world.clips.size(); ++n) {
            if (all) {
                EXPECT_GT(after.at(int(n)).builds, before.at(int(n)).builds)
                    << step << ": clip " << n << " kept its placement";
                continue;
            }
            if (prepared.count(int(n)) != 0)
                continue;
            ASSERT_EQ(1u, before.count(int(n))) << step << ", clip " << n;
            ASSERT_NE(nullptr, before.at(int(n)).handle) << step << ", clip " << n;
            EXPECT_EQ(before.at(int(n)).handle, after.at(int(n)).handle)
                << step << ": clip " << n << " was placed again";
            EXPECT_EQ(before.at(int(n)).builds, after.at(int(n)).builds)
                << step << ": clip " << n << " was prepared again";
        }
    }

    // The composed picture and sound read as those of a consumer that comes now, whose engine builds from nothing.
    void expectAsBuiltAfresh(long long length, const char* step)
    {
        const VideoRecord* freshVideo = world.consumer.add(world.video);
        const AudioRecord* freshSound = world.listener.add(world.audio);
        ASSERT_TRUE(runUntil([&] { return freshVideo->isAvailable && freshSound->isAvailable; }));
        EXPECT_EQ(freshVideo->impl->GetDuration(), video->impl->GetDuration()) << step;
        EXPECT_EQ(freshSound->impl->GetDuration(), sound->impl->GetDuration()) << step;
        for (long long ms = 0; ms < length; ms += 100) {
            const std::vector<uint8_t> expected = frameBytes(*freshVideo->impl, ms);
            ASSERT_FALSE(expected.empty()) << step << ", " << ms << " ms";
            EXPECT_TRUE(expected == frameBytes(*video->impl, ms)) << step << ": the frame at " << ms << " ms differs";
        }
        for (long long ms = 0; ms < length; ms += 250) {
            const std::vector<int> expected = CompositionTestSupport::SamplesFrom(*freshSound->impl, ms * 1000, 480);
            EXPECT_EQ(expected, CompositionTestSupport::SamplesFrom(*sound->impl, ms * 1000, 480))
                << step << ": the sound at " << ms << " ms differs";
        }
        world.consumer.remove(freshVideo);
        world.listener.remove(freshSound);
    }

    // The frame's bytes, row by row; empty when no frame comes.
    static std::vector<uint8_t> frameBytes(Korrin::Proc::IStreamVideo& stream, long long ms)
    {
        const auto frame = CompositionTestSupport::FrameAt(stream, ms * 1000);
        if (!frame)
            return {};
        std::vector<uint8_t> bytes;
        for (uint32_t y = 0; y < frame->GetHeight(); ++y) {
            const uint8_t* row = frame->GetData(0) + y * frame->GetLineSize(0);
            bytes.insert(bytes.end(), row, row + frame->GetWidth() * 4);
        }
        return bytes;
    }

    const std::vector<PlannedClip> clips;
    BuildCounter counter;
    Transition::SettingsFactory factory;
    Transition::Crossfade crossfade;
    ComposeWorld world;
    const VideoRecord* video = nullptr;
    const AudioRecord* sound = nullptr;
};

class Reuse : public ::testing::TestWithParam<ReuseCase>
{
};

TEST_P(Reuse, TheEditItsUndoAndItsRedoReadAsAFreshBuild)
{
    const ReuseCase& c = GetParam();
    Composed composed(c.clips, c.length);
    ASSERT_TRUE(composed.published());
    const std::map<int, Placement> opened = composed.placements();
    ASSERT_NO_FATAL_FAILURE(composed.apply(c.edit, c.editedLength));
    composed.expectKept(opened, c.prepared, "after the edit");
    composed.expectAsBuiltAfresh(c.editedLength, "after the edit");

    const std::map<int, Placement> edited = composed.placements();
    ASSERT_NO_FATAL_FAILURE(composed.apply(composed.undoOf(c.edit), c.length));
    composed.expectKept(edited, c.prepared, "after the undo");
    composed.expectAsBuiltAfresh(c.length, "after the undo");

    const std::map<int, Placement> undone = composed.placements();
    ASSERT_NO_FATAL_FAILURE(composed.apply(c.edit, c.editedLength));
    composed.expectKept(undone, c.prepared, "after the redo");
    composed.expectAsBuiltAfresh(c.editedLength, "after the redo");
}

const ReuseCase reuseCases[] = {
    // The second clip dragged past the two after it, its sound with it; the two close up behind it.
    { "a clip moved past the two after it",
        { { 0, 1000, 1, "red" }, { 1000, 2000, 1, "blue" }, { 2000, 3000, 1, "green" }, { 3000, 4000, 1, "yellow" },
            { 0, 1000, 2, "440" }, { 1000, 2000, 2, "660" }, { 2000, 3000, 2, "880" } },
        4000, { { 1, 3000, 4000 }, { 2, 1000, 2000 }, { 3, 2000, 3000 }, { 5, 3000, 4000 }, { 6, 1000, 2000 } }, 4000,
        {} },
    // The clip after the crossfade goes before the clips it joins, which move on by its length; their overlap, and
    // the crossfade over it, move with them.
    { "a clip moved across a transition",
        { { 0, 2000, 1, "red", true }, { 1500, 3500, 1, "blue" }, { 3500, 4500, 1, "green" }, { 0, 2000, 2, "440" },
            { 1500, 3500, 2, "660" } },
        4500, { { 2, 0, 1000 }, { 0, 1000, 3000 }, { 1, 2500, 4500 }, { 3, 1000, 3000 }, { 4, 2500, 4500 } }, 4500,
        {} },
    // The last clip and its sound lose their last 400 ms: only they are prepared again, and the composition ends
    // with them.
    { "the last clip trimmed shorter",
        { { 0, 1000, 1, "red" }, { 1000, 2000, 1, "blue" }, { 2000, 3000, 1, "green" }, { 0, 1000, 2, "440" },
            { 1000, 2000, 2, "660" }, { 2000, 3000, 2, "880" } },
        3000, { { 2, 2000, 2600, 600 }, { 5, 2000, 2600, 600 } }, 2600, { 2, 5 } },
    // The first clip and its sound lose 400 ms at their end and everything after closes up, across the crossfade:
    // only the trimmed pair is prepared again, the others move.
    { "the first clip trimmed, the rest closing up over a transition",
        { { 0, 1000, 1, "red" }, { 1000, 3000, 1, "blue", true }, { 2500, 4000, 1, "green" },
            { 4000, 5000, 1, "yellow" }, { 0, 1000, 2, "440" }, { 1000, 3000, 2, "660" }, { 3000, 4000, 2, "880" } },
        5000,
        { { 0, 0, 600, 600 }, { 1, 600, 2600 }, { 2, 2100, 3600 }, { 3, 3600, 4600 }, { 4, 0, 600, 600 },
            { 5, 600, 2600 }, { 6, 2600, 3600 } },
        4600, { 0, 4 } },
    // Two neighbours trade places: each takes the start the other had.
    { "two clips trading places",
        { { 0, 1000, 1, "red" }, { 1000, 2000, 1, "blue" }, { 2000, 3000, 1, "green" }, { 0, 1000, 2, "440" },
            { 1000, 2000, 2, "660" } },
        3000, { { 0, 1000, 2000 }, { 1, 0, 1000 }, { 3, 1000, 2000 }, { 4, 0, 1000 } }, 3000, {} },
};

INSTANTIATE_TEST_SUITE_P(Rebuild, Reuse, ::testing::ValuesIn(reuseCases), TestSupport::CaseName());

// Every source stream is prepared at the output format: a new frame size and sample rate prepare each again.
TEST(Rebuild, ANewOutputFormatPreparesEverySourceAgain)
{
    Composed composed(
        { { 0, 1000, 1, "red" }, { 1000, 2000, 1, "blue" }, { 0, 1000, 2, "440" }, { 1000, 2000, 2, "660" } }, 2000);
    ASSERT_TRUE(composed.published());
    const std::map<int, Placement> opened = composed.placements();
    composed.world.builder.edit(composed.world.video, [](Media::Video& video) {
        video.width = 96;
        video.height = 64;
    });
    composed.world.builder.edit(composed.world.audio, [](Media::Audio& audio) { audio.sampleRate = 44100; });
    ASSERT_NO_FATAL_FAILURE(composed.republished());
    const auto frame = CompositionTestSupport::FrameAt(*composed.video->impl, 500000);
    ASSERT_TRUE(frame);
    EXPECT_EQ(96u, frame->GetWidth());
    composed.expectKept(opened, {}, "after the new format", true); // before a fresh build builds every source
    composed.expectAsBuiltAfresh(2000, "after the new format");
}

} // namespace
} // namespace CompositionTest
