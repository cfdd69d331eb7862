// A project of many clips closed as New Project and quitting close it, with the program's controllers: every clip
// leaves the timeline at once. The close costs one pass over the clips (the relation records of the composed streams
// are rewritten once, not once for every clip that goes) and leaves nothing of the clips behind in the composition,
// its stream providers or the relations.
#include "Program.h"

#include "Connection/RawView.h"

#include <gtest/gtest.h>

#include <vector>

namespace CompositionTest {
namespace {

// 2 s of a pattern with a tone, H.264 and AAC.
std::string closedMovie()
{
    return MediaFixtures::Generate("compose-closed.mp4",
        { "-f", "lavfi", "-i", "testsrc=s=160x120:r=25:d=2", "-f", "lavfi", "-i",
            "sine=frequency=440:sample_rate=44100:duration=2", "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt",
            "yuv420p", "-c:a", "aac", "-ac", "2", "-shortest" });
}

// Counts the changes of every relation record announced from its making on, and the entries (sources) the record
// held before and after each: a change costs a copy and a comparison of the whole record, whatever it changed.
class RelationTraffic : public Message::View<Connection::RawObject>
{
public:
    RelationTraffic()
        : Message::Details::Agent("RelationTraffic", false)
    {
        observeAllNewObjects(true);
    }

    long long entries = 0;

protected:
    void changed(const Connection::RawObject* record, const Connection::RawObject* old) override
    {
        entries += static_cast<long long>(record->src2tgt.size() + old->src2tgt.size());
    }
};

struct ClosingProgram : ::testing::Test
{
    // The file's picture and sound clips copied until the timeline holds `pairs` of them, each a second long, end to
    // end; played by a consumer of the composed picture. False when the composition did not take them all.
    bool fill(int pairs)
    {
        program.addFile(closedMovie(), 0);
        if (!runUntil([&] { return program.timeline->clips.size() == 2; }, 30000))
            return false;
        const Timeline::Clip* video = program.clipAt(Timeline::VideoTrack, 0);
        const Timeline::Clip* sound = program.clipAt(Timeline::VideoAudioTrack, 0);
        if (!video || !sound)
            return false;
        program.editor.edit(program.timeline, [&](Timeline::Object& edit) {
            const Timeline::Link link = edit.links.at(sound);
            for (int i = 0; i < pairs; ++i) {
                Timeline::Clip* master = i == 0 ? const_cast<Timeline::Clip*>(video) : new Timeline::Clip(*video);
                Timeline::Clip* linked = i == 0 ? const_cast<Timeline::Clip*>(sound) : new Timeline::Clip(*sound);
                Timeline::ClipTiming placed = edit.clips.at(video);
                placed.timestamp = i * 1000LL;
                placed.duration = 1000;
                edit.clips[master] = placed;
                placed = edit.clips.at(sound);
                placed.timestamp = i * 1000LL + link.offset;
                placed.duration = 1000;
                edit.clips[linked] = placed;
                Timeline::Link tie;
                tie.master = master;
                tie.offset = link.offset;
                edit.links[linked] = tie;
            }
        });
        // The timeline names its composition a moment later.
        runUntil([&] { return program.timeline->composition != nullptr; });
        composition = program.timeline->composition;
        if (program.timeline->clips.size() != std::size_t(2 * pairs) || !composition)
            return false;
        for (const Composition::Range* range : composition->ranges) {
            if (range != composition->range)
                ranges.push_back(range);
        }
        program.consumer.add(composition->video);
        auto& provider = program.compositions.video();
        return runUntil(
            [&] {
                return provider.rangesOf[composition].size() == std::size_t(2 * pairs) && provider.engines.size() == 1
                    && provider.engines.begin()->second->slaves.size() == pairs;
            },
            60000);
    }

    // Every clip out in one change, as New Project empties the timeline it keeps.
    void close()
    {
        program.editor.edit(program.timeline, [](Timeline::Object& edit) {
            edit.clips.clear();
            edit.links.clear();
        });
    }

    // Nothing of the clips is left: no range in the composition, its providers or the relations.
    void expectNothingLeft()
    {
        EXPECT_TRUE(program.timeline->clips.empty());
        EXPECT_EQ(Types::SortedBlock<const Composition::Range*> { composition->range }, composition->ranges);
        auto& video = program.compositions.video();
        auto& audio = program.compositions.audio();
        EXPECT_TRUE(video.rangesOf[composition].empty());
        EXPECT_TRUE(audio.rangesOf[composition].empty());
        EXPECT_TRUE(video.sourceOf.empty());
        EXPECT_TRUE(audio.sourceOf.empty());
        using VideoSources = Connection::View<Composition::Range, Media::Source<Media::Video>>;
        using AudioSources = Connection::View<Composition::Range, Media::Source<Media::Audio>>;
        EXPECT_TRUE(static_cast<VideoSources&>(video).relation().sources.empty());
        EXPECT_TRUE(static_cast<AudioSources&>(audio).relation().sources.empty());
        for (const Composition::Range* range : ranges)
            EXPECT_TRUE(program.synchronizer.storedConnections(range).empty());
        settle();
        ASSERT_EQ(1u, video.engines.size());
        EXPECT_EQ(0, video.engines.begin()->second->slaves.size());
    }

    Program program;
    RelationTraffic traffic;
    const Composition::Object* composition = nullptr;
    std::vector<const Composition::Range*> ranges; // the clips' ranges before the close; addresses only
};

TEST_F(ClosingProgram, RewritesEachRelationRecordOnceWhateverTheClips)
{
    const int pairs = 150;
    ASSERT_TRUE(fill(pairs));
    traffic.entries = 0;
    close();
    // The picture's provider lists every range in three records and the sound's in one, rewritten once each as the
    // ranges go (8 entries a clip in all); each clip's own records are rewritten a few times with one entry. Rewritten
    // for every clip that went, the providers' lists came to 600 entries a clip here, and to the square of the clips in
    // all.
    EXPECT_LE(traffic.entries, 20LL * 2 * pairs);
    expectNothingLeft();
}

TEST_F(ClosingProgram, QuittingRemovesTheTimelineInOnePassToo)
{
    const int pairs = 150;
    ASSERT_TRUE(fill(pairs));
    traffic.entries = 0;
    // As quitting ends it: the timeline goes with its clips.
    program.editor.remove(program.timeline);
    program.timeline = nullptr;
    EXPECT_LE(traffic.entries, 20LL * 2 * pairs);
    EXPECT_TRUE(program.compositions.video().sourceOf.empty());
    EXPECT_TRUE(program.compositions.audio().sourceOf.empty());
    for (const Composition::Range* range : ranges)
        EXPECT_TRUE(program.synchronizer.storedConnections(range).empty());
}

} // namespace
} // namespace CompositionTest
