/*
 * Drives a video stream provider by hand, in place of the composition controller, and checks what
 * its tables hold after each step. A composition is entered in providedMedia first and
 * syncProvidedStreams is called next; a consumer's record for its video then gets an engine, while
 * a record for the file track goes to FileStreamOwner. The cases change ranges, connections,
 * records or descriptors and look at the engines and at the tables of ranges, sources, transitions
 * and slaves, which have to stay in step. The last test destroys a provider that still has an
 * engine and a slave.
 */
#include "CompositionWorld.h"

#include "CaseName.h"

#include <gtest/gtest.h>

namespace CompositionTest {
namespace {

struct Named : Message::Details::Agent
{
    Named()
        : Agent("Composition::Controller", false)
    { }
};

// Takes the records of file tracks, as the media controller's providers do.
class FileStreamOwner : public Stream::View<Media::Video, Korrin::Proc::IStreamVideo>
{
public:
    FileStreamOwner()
        : Message::Details::Agent("Media::Controller", false)
    {
        ownAllNewObjects(true);
    }
    // The base class takes ownership of the records that reach it, as ownAllNewObjects is on.
    // Forwarding only those of its own track leaves the others to the provider, and lets a test
    // tell who took a record.
    void addRequested(Stream::Object<Media::Video, Korrin::Proc::IStreamVideo>* record) override
    {
        if (record->source == &track)
            Message::View<Stream::Object<Media::Video, Korrin::Proc::IStreamVideo>>::addRequested(record);
    }
    bool owns(const Stream::Object<Media::Video, Korrin::Proc::IStreamVideo>* record) const
    {
        return streamIsOwned(record);
    }
    Media::Video track;
};

// A video provider on its own, fed as the controller feeds it, with a composition of three clips bound to sources.
struct ProviderWorld
{
    ProviderWorld()
        : provider(named)
        , consumer("consumer")
    {
        video = builder.video();
        first = builder.range(0, 4000, 1);
        second = builder.range(3000, 9000, 1);
        // The length is 5000 - 5000 = 0 here and 6000 - 7000 = -1000 for the next one: both stand
        // in the composition's set, but the provider must not register them.
        empty = builder.range(5000, 5000, 1);
        inverted = builder.range(7000, 6000, 1);
        composition = builder.composition(9000, nullptr, nullptr, { first, second, empty, inverted });
        composition->videos.insert(video);
        // Bound before the provider knows the composition, so it has to be given these existing
        // connections when it registers the ranges, and not only later changes.
        relations.bind(first, &firstSource);
        relations.bind(second, &secondSource);
        relations.attach(first, &crossfade);
        // The order counts: the descriptor is entered first, then the sync registers the
        // composition's ranges. Records are added only after that, because a request made before
        // its descriptor is provided is not taken up later.
        provider.providedMedia[video] = composition;
        provider.syncProvidedStreams(composition);
    }
    ~ProviderWorld()
    {
        // Consumers let go before the provider goes, as in the program.
        for (auto& record : consumer.records) {
            // A case may have removed a record already. The consumer's list still holds it, so
            // this check keeps it from being removed twice.
            if (consumer.streamIsObserved(record.get()))
                consumer.remove(record.get());
        }
    }
    // The source relation of the provider as the synchronizer completed it.
    std::set<const Composition::Range*> registered() const { return provider.SourceRelation::relation().sources; }

    // Declared first, so it is constructed before the agents that follow and destroyed after them.
    Connection::Synchronizer relations_;
    Builder builder;
    ClipRelations relations;
    Named named;
    Composition::Controller::VideoStreamProvider provider;
    FileStreamOwner files;
    VideoConsumer consumer;
    Media::Video* video = nullptr;
    Composition::Range* first = nullptr;
    Composition::Range* second = nullptr;
    Composition::Range* empty = nullptr;
    Composition::Range* inverted = nullptr;
    Composition::Object* composition = nullptr;
    Media::Source<Media::Video> firstSource;
    Media::Source<Media::Video> secondSource;
    Transition::Object crossfade;
};

struct ProviderCase
{
    std::string name;
    std::function<void(ProviderWorld&)> run;
};

class ProviderCases : public ::testing::TestWithParam<ProviderCase>
{
};

TEST_P(ProviderCases, Run)
{
    // Built anew for each case, so the tables start from one registered composition, with no
    // engine and no record.
    ProviderWorld world;
    GetParam().run(world);
}

const ProviderCase providerCases[] = {
    { "unprovided source is left to its owner",
        [](ProviderWorld& w) {
            auto* record = w.consumer.add(&w.files.track);
            EXPECT_TRUE(w.files.owns(record));
            EXPECT_TRUE(w.provider.engines.empty());
            // A descriptor provided after the request does not take it up later.
            auto* early = w.consumer.add(w.builder.video());
            EXPECT_FALSE(w.consumer.isTaken(early));
            EXPECT_TRUE(w.provider.engines.empty());
        } },
    { "two consumers get two engines",
        [](ProviderWorld& w) {
            VideoConsumer other("other");
            auto* a = w.consumer.add(w.video);
            auto* b = other.add(w.video);
            ASSERT_EQ(2u, w.provider.engines.size());
            EXPECT_NE(w.provider.engines.at(a), w.provider.engines.at(b));
            for (auto* record : { a, b }) {
                const auto* engine = w.provider.engines.at(record);
                EXPECT_EQ(w.composition, engine->composition);
                EXPECT_EQ(record, engine->stream);
                // Nothing is built yet at this point: a new engine waits dirty, and its record is
                // unavailable and has no stream.
                EXPECT_TRUE(engine->dirty);
                EXPECT_FALSE(record->isAvailable);
                EXPECT_FALSE(record->impl);
            }
            // The world's destructor lets go only of its own consumer's records, so this one is
            // removed here.
            other.remove(b);
            EXPECT_EQ(1u, w.provider.engines.size());
        } },
    { "scheduling an unavailable stream sends no change",
        [](ProviderWorld& w) {
            auto* record = w.consumer.add(w.video);
            const int before = w.consumer.changes;
            w.provider.scheduleEngine(w.provider.engines.at(record));
            EXPECT_EQ(before, w.consumer.changes);
            // An available one is marked unavailable, once.
            w.consumer.edit(record, [](auto& r) { r.isAvailable = true; });
            w.provider.scheduleEngine(w.provider.engines.at(record));
            // The record is unavailable by now, so the second call is silent and the consumer
            // counts 1.
            w.provider.scheduleEngine(w.provider.engines.at(record));
            EXPECT_FALSE(record->isAvailable);
            EXPECT_EQ(1, w.consumer.unavailable);
        } },
    { "own, empty and inverted ranges are never registered",
        [](ProviderWorld& w) {
            const std::unordered_set<const Composition::Range*> expected { w.first, w.second };
            EXPECT_EQ(expected, w.provider.rangesOf.at(w.composition));
            EXPECT_EQ((std::set<const Composition::Range*> { w.first, w.second }), w.registered());
            // The synchronizer brought the connections the clips already had.
            EXPECT_EQ(&w.firstSource, w.provider.sourceOf.at(w.first));
            EXPECT_EQ(&w.secondSource, w.provider.sourceOf.at(w.second));
            EXPECT_EQ(&w.crossfade, w.provider.transitionOf.at(w.first));
            EXPECT_EQ(2u, w.provider.sourceOf.size());
        } },
    { "an edit during use marks unavailable and keeps the engine dirty",
        [](ProviderWorld& w) {
            auto* record = w.consumer.add(w.video);
            auto* engine = w.provider.engines.at(record);
            w.consumer.edit(record, [](auto& r) {
                r.isAvailable = true;
                r.isUsing = true;
            });
            engine->dirty = false; // as after a publication
            w.builder.edit(w.second, [](Composition::Range& r) { r.to = 8000; });
            // The edit alone changes the range; this call makes the provider take it in. The
            // record turns unavailable at once, but nothing is rebuilt while the consumer is using
            // the stream.
            w.provider.syncProvidedStreams(w.composition);
            EXPECT_FALSE(record->isAvailable);
            EXPECT_TRUE(engine->dirty);
            settle(); // a pass while in use rebuilds nothing
            EXPECT_TRUE(engine->dirty);
            // Letting go of a dirty engine schedules it again.
            w.consumer.edit(record, [](auto& r) { r.isUsing = false; });
            EXPECT_TRUE(engine->dirty);
            EXPECT_FALSE(record->isAvailable);
        } },
    { "a descriptor removed in use detaches, removing the record destroys",
        [](ProviderWorld& w) {
            auto* record = w.consumer.add(w.video);
            w.consumer.edit(record, [](auto& r) {
                r.isAvailable = true;
                r.isUsing = true;
            });
            // While the record is in use its engine must not be destroyed, so it stays and loses
            // its composition, and the record its source. The engine goes when the consumer
            // removes the record at the end of the case.
            w.provider.stopProvidingStreams(w.video, w.composition);
            ASSERT_EQ(1u, w.provider.engines.size());
            EXPECT_EQ(nullptr, w.provider.engines.at(record)->composition);
            EXPECT_EQ(nullptr, record->source);
            EXPECT_FALSE(record->isAvailable);
            // The last descriptor went: the ranges are unregistered, their tables emptied.
            EXPECT_TRUE(w.provider.rangesOf.empty());
            EXPECT_TRUE(w.provider.sourceOf.empty());
            EXPECT_TRUE(w.provider.transitionOf.empty());
            EXPECT_TRUE(w.registered().empty());
            w.consumer.remove(record);
            EXPECT_TRUE(w.provider.engines.empty());
            EXPECT_FALSE(record->isUsing);
        } },
    { "a descriptor removed while not in use destroys its engine",
        [](ProviderWorld& w) {
            auto* record = w.consumer.add(w.video);
            // The same call as in the case before, but nobody uses the stream, so the engine goes
            // at once instead of staying without a composition.
            w.provider.stopProvidingStreams(w.video, w.composition);
            EXPECT_TRUE(w.provider.engines.empty());
            EXPECT_EQ(nullptr, record->source);
            // Provided again, every qualifying range registers anew.
            w.provider.providedMedia[w.video] = w.composition;
            w.provider.syncProvidedStreams(w.composition);
            EXPECT_EQ((std::set<const Composition::Range*> { w.first, w.second }), w.registered());
            // The crossfade was never detached from the clip, so it returns with the registration
            // without a new attach.
            EXPECT_EQ(&w.crossfade, w.provider.transitionOf.at(w.first));
        } },
    { "removing the record destroys the engine",
        [](ProviderWorld& w) {
            auto* record = w.consumer.add(w.video);
            w.consumer.edit(record, [](auto& r) { r.isUsing = true; });
            w.consumer.remove(record);
            EXPECT_TRUE(w.provider.engines.empty());
            EXPECT_FALSE(record->isUsing);
        } },
    { "a range removed from the composition leaves every table",
        [](ProviderWorld& w) {
            auto* record = w.consumer.add(w.video);
            w.composition->ranges.erase(w.first); // nobody owns this composition: its builder edits it directly
            w.provider.syncProvidedStreams(w.composition);
            EXPECT_EQ(0u, w.provider.rangesOf.at(w.composition).count(w.first));
            EXPECT_EQ(0u, w.provider.sourceOf.count(w.first));
            EXPECT_EQ(0u, w.provider.transitionOf.count(w.first));
            EXPECT_EQ((std::set<const Composition::Range*> { w.second }), w.registered());
            EXPECT_TRUE(w.provider.engines.at(record)->dirty);
        } },
    { "a replaced transition is the one kept",
        [](ProviderWorld& w) {
            Transition::Object other;
            w.relations.attach(w.first, &other);
            EXPECT_EQ(&other, w.provider.transitionOf.at(w.first));
            // Detached while other still exists, as it is local to the case and the relation
            // should not be left with its address.
            w.relations.attach(w.first, nullptr);
            EXPECT_EQ(0u, w.provider.transitionOf.count(w.first));
        } },
    { "a lost source clears the slaves that refer to its range",
        [](ProviderWorld& w) {
            auto* record = w.consumer.add(w.video);
            auto* engine = w.provider.engines.at(record);
            // A slave of the range, as a rebuild registers it.
            auto* slave = new Stream::Object<Media::Video, Korrin::Proc::IStreamVideo>();
            // A slave stands in three places: slaveStreams by record, slavesOfRange by range and
            // the engine's own table by start time. All are filled here, because the loss of a
            // source is known by its range and has to reach the slave's record and engine from
            // there.
            w.provider.slaveStreams[slave] = { engine, { slave, w.first } };
            w.provider.slavesOfRange[w.first].push_back(slave);
            engine->slaves.insert(w.first->from, { slave, w.first });
            engine->dirty = false;
            // The loss is handled in two steps: this clears the slave's range and marks the engine
            // dirty at once, while the entry in slaveStreams stays until syncSlaves runs.
            w.relations.videoSources.removeConnection(w.first);
            EXPECT_EQ(nullptr, w.provider.slaveStreams.at(slave).slave.range) << "its record lets go at once";
            EXPECT_EQ(0u, w.provider.slavesOfRange.count(w.first));
            EXPECT_TRUE(engine->dirty);
            EXPECT_EQ(0u, w.provider.sourceOf.count(w.first));
            // The rebuild takes the slave off its table and deletes its record. A record made later may take the
            // freed address, so the record is known by its id, which no other object takes.
            const auto id = slave->GetObjectId();
            // The slave pointer must not be followed from here on, as this call deletes the
            // record.
            w.provider.syncSlaves(engine);
            for (const auto& entry : w.provider.slaveStreams)
                EXPECT_NE(id.value(), entry.first->GetObjectId().value());
            for (const auto& placed : engine->slaves)
                EXPECT_NE(w.first, placed.range);
        } },
};

INSTANTIATE_TEST_SUITE_P(Provider, ProviderCases, ::testing::ValuesIn(providerCases), TestSupport::CaseName());

} // namespace
} // namespace CompositionTest

namespace CompositionTest {
namespace {

// A provider that requests a source record the way its rebuild does.
struct RequestingProvider : Composition::Controller::VideoStreamProvider
{
    // The agent is a virtual base and has to be initialised here; it gets the name of the agent
    // passed in.
    explicit RequestingProvider(const Message::Details::Agent& agent)
        : Message::Details::Agent(agent.agentName(), false)
        , VideoStreamProvider(agent)
    { }
    void request(StreamObject* record) { StreamBase::doAdd(record, false); }
};

TEST(ProviderEnd, DestroysTheEnginesStillRegisteredWithTheirSlavesRecords)
{
    Connection::Synchronizer synchronizer;
    Builder builder;
    FileStreamOwner files;
    VideoConsumer consumer("consumer");
    Named named;
    // Held by pointer so that the test can end the provider while the file owner and the consumer
    // still exist.
    auto provider = std::make_unique<RequestingProvider>(named);
    Media::Video* video = builder.video();
    Composition::Range* clip = builder.range(0, 1000, 1);
    Composition::Object* composition = builder.composition(1000, nullptr, nullptr, { clip });
    composition->videos.insert(video);
    provider->providedMedia[video] = composition;
    provider->syncProvidedStreams(composition);
    auto* record = consumer.add(video);
    auto* engine = provider->engines.at(record);

    // A slave whose source record the file side owns, as a rebuild leaves it.
    auto* source = new Stream::Object<Media::Video, Korrin::Proc::IStreamVideo>();
    // Set before the request, since FileStreamOwner looks at the source when the record is
    // requested and ignores one that does not point to its track.
    source->source = &files.track;
    provider->request(source);
    // Without this check the last expectation would also hold if the record had never been owned.
    ASSERT_TRUE(files.owns(source));
    engine->slaves.insert(0, { source, clip });
    provider->slaveStreams[source] = { engine, { source, clip } };

    // The consumer has not removed its record, so the engine and its slave are still registered
    // when the destructor runs.
    provider.reset();
    EXPECT_FALSE(files.owns(source)); // removed from its owner, and deleted by the provider (ASan watches)
}

} // namespace
} // namespace CompositionTest
