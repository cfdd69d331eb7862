// Previews of transitions and titles on sample pictures, with the program's controllers: the media controller opens
// generated PNGs, the composition controller composes the preview composition, and a provider hands over its record
// and picks targets as the main window's preview providers and the collection scenes do.
#include "logic/Preview/Controller.h"

#include "ComposeWorld.h"
#include "Probe.h"

#include "PreviewControllers.h"

#include "logic/Timeline/Relation.h"
#include "logic/Transition/Kinds.h"

#include "Types/String.h"

#include <QColor>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using CompositionTest::runUntil;
using PreviewTest::Provider;

// Watches compositions, ranges and files as they go, and owns a playback position marker that it can put into a
// composition, as the player does.
class Watcher : protected Composition::CompositionView,
                protected Composition::RangeView,
                protected Composition::MarkerView,
                protected Media::View<Media::File>
{
public:
    Watcher()
        : Message::Details::Agent("Watcher")
    {
        // Just objects added after this point are seen, so the watcher has to exist before a
        // provider hands over its record.
        Message::View<Composition::Object>::observeAllNewObjects(true);
        Message::View<Composition::Range>::observeAllNewObjects(true);
        Message::View<Media::File>::observeAllNewObjects(true);
        Message::View<Composition::Marker>::doAdd(&marker, true);
    }
    // The marker is a member, so it is withdrawn from the other agents before its memory goes.
    ~Watcher() override { Message::View<Composition::Marker>::doRemove(&marker); }

    // The marker is entered both in the composition's set of markers and as its current one, which
    // is the one a new target rewinds.
    void playIn(const Composition::Object* composition)
    {
        auto chain = Message::View<Composition::Object>::change(composition);
        chain.value->markers.insert(&marker);
        chain.value->marker = &marker;
    }
    void seek(long long position)
    {
        auto chain = Message::View<Composition::Marker>::change(&marker);
        chain.value->position = position;
        // Marks the move as the user's, so that a later rewind by the controller shows in this
        // flag as well as in the position.
        chain.value->user = true;
    }

    // Journals from now on what happens to the composition, its ranges and the files.
    template <class T> void watch(const Composition::Object* composition, const Preview::Object<T>& record)
    {
        // The set is a snapshot of the ranges and files known now. Call this once the samples have
        // their ranges, or those added later go unnoticed.
        journal.clear();
        watched = { composition };
        watched.insert(composition->ranges.begin(), composition->ranges.end());
        watched.insert(record.files.begin(), record.files.end());
    }

    Composition::Marker marker;
    // Entries stand in the order the messages arrived, which is what the teardown test compares.
    std::vector<std::string> journal;

protected:
    void changed(
        const Composition::Object* composition, const Composition::Object* old, const Composition::Object* now) override
    {
        // Needs ranges before and none after, so a further change of an already empty composition
        // adds no second entry.
        if (watched.count(composition) && now == composition && now->ranges.empty() && !old->ranges.empty())
            journal.push_back("composition emptied");
    }
    void removed(const Composition::Object* composition) override { note(composition, "composition removed"); }
    void removed(const Composition::Range* range) override { note(range, "range removed"); }
    void removed(const Media::File* file) override { note(file, "file removed"); }
    using Composition::CompositionView::changed;
    using Composition::CompositionView::removed;
    using Composition::RangeView::removed;
    using Media::View<Media::File>::removed;

private:
    void note(const void* object, const char* what)
    {
        // The address serves just as a key, and objects of other previews or of the sources are
        // passed over.
        if (watched.count(object))
            journal.push_back(what);
    }

    // Untyped addresses let compositions, ranges and files share one set.
    std::set<const void*> watched;
};

// What the range relations hold for the ranges of a composition.
struct Bindings
{
    Bindings()
        : transitions("Bindings")
        , titles("Bindings")
    { }
    template <class T> std::set<const T*> of(const Composition::Range* range);

    Timeline::Relation<Composition::Range, Transition::Object> transitions;
    Timeline::Relation<Composition::Range, Overlay::Preset> titles;
};
template <> std::set<const Transition::Object*> Bindings::of(const Composition::Range* range)
{
    // Naming the range in src2tgt gives it an entry if it has none, so a range without a
    // connection reads as an empty set. The titles below are read in the same way.
    transitions.change().value->src2tgt[range];
    return transitions.connection(range);
}
template <> std::set<const Overlay::Preset*> Bindings::of(const Composition::Range* range)
{
    titles.change().value->src2tgt[range];
    return titles.connection(range);
}

// The program's controllers, in their start-up order, with the media source controller, a watcher and the bindings.
struct Program : PreviewTest::Controllers
{
    template <class T>
    static const Composition::Object* builtFor(
        const Preview::Controller<T>& controller, const Preview::Object<T>& record)
    {
        // Null when the controller keeps no engine for the record. The engine's composition exists
        // before the record shows it, which lets tests watch the samples arrive.
        const auto engine = controller.engines().value(&record);
        return engine ? engine->composition() : nullptr;
    }
    // The ranges of a composition as [from, to) at their levels, sorted.
    static std::vector<std::array<long long, 3>> spans(const Composition::Object* composition)
    {
        std::vector<std::array<long long, 3>> result;
        for (const Composition::Range* range : composition->ranges)
            result.push_back({ range->from, range->to, range->level });
        // Orders by start, then end, then level, so the result can be compared with a literal list
        // whatever order the composition holds its ranges in. The composition's own range is among
        // them.
        std::sort(result.begin(), result.end());
        return result;
    }
    static const Composition::Range* sampleRange(const Composition::Object* composition, long long from, long long to)
    {
        for (const Composition::Range* range : composition->ranges) {
            // The composition's own range is left out by identity, because a sample may cover the
            // same span.
            if (range != composition->range && range->from == from && range->to == to)
                return range;
        }
        return nullptr;
    }

    // These are built after the controllers of the base class and destroyed before them, so the
    // watcher and the bindings always have running controllers around them.
    Media::SourceController sources;
    Watcher watcher;
    Bindings bindings;
};

using Spans = std::vector<std::array<long long, 3>>;

// Follows one preview through its life: its own range alone, a range for each opened sample, the
// composition published on a pick, a change of target, and no target.
TEST(Previews, ATransitionPlaysOnTwoOverlappingSamplesOnceBothHaveOpened)
{
    Program program;
    Transition::Crossfade x;
    Transition::Crossfade y;
    Provider<Transition::Object> provider({ program.red, program.blue }, 2000);
    ASSERT_TRUE(provider.isTaken());
    const Composition::Object* composition = Program::builtFor(program.transitionPreviews, provider.record);
    ASSERT_TRUE(composition);
    EXPECT_EQ(Program::spans(composition), Spans({ { 0, 2000, 0 } }));

    // Picked while the samples are still opening: nothing to show yet.
    provider.pick(&x);
    EXPECT_EQ(provider.record.composition, nullptr);
    // Three ranges are the composition's own and one for each of the two samples. Their arrival
    // alone does not publish the composition.
    ASSERT_TRUE(runUntil([&] { return composition->ranges.size() == 3; }, 20000));
    EXPECT_EQ(provider.record.composition, nullptr); // published only with the next change

    // Picking the same target again is enough of a change to publish the composition now that the
    // samples are open.
    provider.pick(&x);
    ASSERT_EQ(provider.record.composition, composition);
    // The first sample ends 40 before the end and the second starts 40 after the beginning. They
    // overlap from 40 to 1960, which leaves the transition 1920 and a short stretch of each sample
    // alone.
    EXPECT_EQ(Program::spans(composition), Spans({ { 0, 1960, 0 }, { 0, 2000, 0 }, { 40, 2000, 0 } }));
    const Composition::Range* first = Program::sampleRange(composition, 0, 1960);
    const Composition::Range* second = Program::sampleRange(composition, 40, 2000);
    ASSERT_TRUE(first && second);
    // The transition hangs on the earlier sample's range alone; neither the later one nor the
    // composition's own range carries it.
    EXPECT_EQ(program.bindings.of<Transition::Object>(first), std::set<const Transition::Object*>({ &x }));
    EXPECT_TRUE(program.bindings.of<Transition::Object>(second).empty());
    EXPECT_TRUE(program.bindings.of<Transition::Object>(composition->range).empty());

    // Another target moves the one connection and rewinds the player's marker.
    program.watcher.playIn(composition);
    // A position other than 0, set as the user's, makes the rewind visible in both the position
    // and the flag.
    program.watcher.seek(1500);
    provider.pick(&y);
    EXPECT_EQ(program.bindings.of<Transition::Object>(first), std::set<const Transition::Object*>({ &y }));
    EXPECT_EQ(program.watcher.marker.position, 0);
    EXPECT_FALSE(program.watcher.marker.user);
    EXPECT_EQ(provider.record.composition, composition);

    // No target: no composition, the last connection stays.
    provider.pick(nullptr);
    EXPECT_EQ(provider.record.composition, nullptr);
    EXPECT_EQ(program.bindings.of<Transition::Object>(first), std::set<const Transition::Object*>({ &y }));
    // The change from x to y adds no entry, since the record kept the same composition throughout;
    // only showing and hiding it count.
    EXPECT_EQ(provider.shown, std::vector<const Composition::Object*>({ composition, nullptr }));
}

// Checks the pixels as well as the records: the stream is composed by the program's own
// controllers and read at three times.
TEST(Previews, TheComposedFrameHalfWayMixesBothSamples)
{
    Program program;
    Transition::Crossfade crossfade;
    Provider<Transition::Object> provider({ program.red, program.blue }, 2000);
    const Composition::Object* composition = Program::builtFor(program.transitionPreviews, provider.record);
    ASSERT_TRUE(composition);
    // Waiting for the samples first means that a single pick publishes the composition.
    ASSERT_TRUE(runUntil([&] { return composition->ranges.size() == 3; }, 20000));
    provider.pick(&crossfade);
    ASSERT_EQ(provider.record.composition, composition);
    EXPECT_EQ(composition->video->width, 800);
    EXPECT_EQ(composition->video->height, 450);

    CompositionTest::VideoConsumer consumer("preview");
    const auto* stream = consumer.add(composition->video);
    ASSERT_TRUE(runUntil([&] { return stream->isAvailable; }, 30000));
    // Colours are compared as blue, green, red. Time 20 lies before the second sample starts at
    // 40, so the frame is pure red.
    EXPECT_TRUE(CompositionTest::near({ 0, 0, 254 }, CompositionTest::pixelAt(*stream->impl, 20), 12));
    // The overlap runs from 40 to 1960, so its middle is 1000 and each sample gives about half of
    // 254. The tolerance is wider here because the value is a mix.
    EXPECT_TRUE(CompositionTest::near({ 127, 0, 127 }, CompositionTest::pixelAt(*stream->impl, 1000), 16));
    // Time 1980 lies after the first sample's end at 1960, so just the blue one is left.
    EXPECT_TRUE(CompositionTest::near({ 254, 0, 0 }, CompositionTest::pixelAt(*stream->impl, 1980), 12));
    consumer.remove(stream);
}

TEST(Previews, ATitleIsBoundToTheOneSampleOverTheWholePreview)
{
    Program program;
    const Overlay::Preset title = CompositionTest::squareTitle("#00ff00", 100);
    Provider<Overlay::Preset> provider({ program.red }, 10000);
    const Composition::Object* composition = Program::builtFor(program.titlePreviews, provider.record);
    ASSERT_TRUE(composition);
    // One sample gives two ranges, the composition's own and the sample's.
    ASSERT_TRUE(runUntil([&] { return composition->ranges.size() == 2; }, 20000));
    provider.pick(&title);
    ASSERT_EQ(provider.record.composition, composition);
    // With a single sample nothing has to overlap, so it takes the full length without the 40 that
    // a transition's samples leave out.
    EXPECT_EQ(Program::spans(composition), Spans({ { 0, 10000, 0 }, { 0, 10000, 0 } }));
    const Composition::Range* sample = nullptr;
    for (const Composition::Range* range : composition->ranges) {
        // Both ranges run from 0 to 10000, so only the pointer tells them apart.
        if (range != composition->range)
            sample = range;
    }
    ASSERT_TRUE(sample);
    EXPECT_EQ(program.bindings.of<Overlay::Preset>(sample), std::set<const Overlay::Preset*>({ &title }));
}

TEST(Previews, AMissingSampleIsLoggedOnceAndThePreviewNeverShows)
{
    Program program;
    Transition::Crossfade x;
    const QString missing = program.folder.filePath("missing.png");
    // The capture starts before the provider hands over the record, so that an error logged while
    // the files open is not missed.
    Probe::LogCapture log;
    Provider<Transition::Object> provider({ program.red, missing }, 2000);
    ASSERT_TRUE(runUntil([&] { return provider.record.files[1]->isFailed; }, 20000));
    // The good sample is awaited too, so the missing composition below is down to the failed file
    // and not to one that is still opening.
    ASSERT_TRUE(runUntil([&] { return provider.record.files[0]->isOpened; }, 20000));
    provider.pick(&x);
    // In a preview with good samples a pick after opening publishes the composition. Here the
    // second one must neither do so nor log the error again.
    provider.pick(&x);
    EXPECT_EQ(provider.record.composition, nullptr);
    std::vector<std::string> errors;
    for (const Probe::LogCapture::Line& line : log.lines()) {
        // Keeps errors that begin with this text, so other messages of the program do not disturb
        // the count.
        if (line.severity == google::GLOG_ERROR && line.text.find("Preview image loading failed.") == 0)
            errors.push_back(line.text);
    }
    EXPECT_EQ(errors, std::vector<std::string>({ "Preview image loading failed. Path: " + missing.toStdString() }));
}

// The order matters to whoever observes these objects: the composition lets go of its ranges
// before they are removed, and the files go last, when no range of the preview is left.
TEST(Previews, TeardownEmptiesTheCompositionBeforeRemovingItAndThenTheFiles)
{
    Program program;
    Transition::Crossfade x;
    // Held by pointer so that the provider can be destroyed while the program is still running.
    auto provider
        = std::make_unique<Provider<Transition::Object>>(std::vector<QString> { program.red, program.blue }, 2000);
    const Composition::Object* composition = Program::builtFor(program.transitionPreviews, provider->record);
    ASSERT_TRUE(composition);
    ASSERT_TRUE(runUntil([&] { return composition->ranges.size() == 3; }, 20000));
    provider->pick(&x);
    // Started after the samples' ranges exist, so the snapshot holds the composition, its three
    // ranges and both files.
    program.watcher.watch(composition, provider->record);

    provider->remove();
    EXPECT_EQ(provider->removals, 1);
    EXPECT_TRUE(program.transitionPreviews.engines().isEmpty());
    // Read straight after remove(), without turning the event loop, so the whole teardown has to
    // happen within that call.
    EXPECT_EQ(program.watcher.journal,
        std::vector<std::string>({ "composition emptied", "range removed", "range removed", "range removed",
            "composition removed", "file removed", "file removed" }));
    provider.reset();
    // Events still queued by the teardown get a chance to run while the controllers exist and the
    // provider is already gone.
    runUntil([] { return false; }, 50);
}

// With an empty list of samples the controller leaves the record with its provider, so there is no
// composition to build or take down.
TEST(Previews, APreviewWithoutSamplesGetsNoEngine)
{
    Program program;
    Provider<Overlay::Preset> provider({}, 10000);
    EXPECT_FALSE(provider.isTaken());
    EXPECT_TRUE(program.titlePreviews.engines().isEmpty());
}

} // namespace
