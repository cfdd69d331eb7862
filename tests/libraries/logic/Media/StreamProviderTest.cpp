// The decoded stream providers of the media controller, with the real task runner and executors on generated files:
// what a consumer of a track's decoded stream sees, and how many re-openings and decodings it costs.
#include "MediaWorld.h"

#include "logic/Core/VideoDecoderImpl.h"
#include "logic/StreamViews.h"

#include <gtest/gtest.h>

namespace {

using MediaTest::MediaWorld;
using TaskTest::LogCapture;
using TaskTest::waitUntil;

// Counts the tasks that the media side starts, by type.
class TaskCounter : public Task::View
{
public:
    TaskCounter()
        : Message::Details::Agent("MediaTest::TaskCounter", false)
    {
        Message::View<Task::Object>::observeAllNewObjects(true);
    }
    int opening = 0;
    int decoding = 0;

protected:
    void taskAdded(const Task::Object* task) override
    {
        opening += task->type == Task::Object::Opening;
        decoding += task->type == Task::Object::Decoding;
    }
};

// A consumer of decoded streams: adds, changes and removes stream records the way the composition does, and writes
// down every change it hears of: "impl", "preview", "available", "unavailable", "source" for each field that moved.
template <class M, class I> class Consumer : public Stream::View<M, I>
{
public:
    using Record = Stream::Object<M, I>;

    Consumer()
        : Message::Details::Agent("MediaTest::Consumer", false)
    { }
    ~Consumer() override
    {
        for (Record* record : records) {
            this->doRemove(record);
            delete record;
        }
    }

    Record* add(const M* source, bool using_, long long previewTime = 0)
    {
        auto* record = new Record();
        record->source = source;
        record->isUsing = using_;
        record->previewTime = previewTime;
        records.insert(record);
        this->doAdd(record, false);
        return record;
    }
    void use(const Record* record, bool on)
    {
        auto chain = this->streamChange(record);
        chain.value->isUsing = on;
    }
    void remove(Record* record)
    {
        this->doRemove(record);
        records.erase(record);
        delete record;
    }

    std::map<const Record*, std::vector<std::string>> changes;

protected:
    void streamChanged(const Record* record, const Record* old) override
    {
        std::vector<std::string>& list = changes[record];
        if (old->impl != record->impl)
            list.push_back("impl");
        if (old->preview != record->preview)
            list.push_back("preview");
        if (old->isAvailable != record->isAvailable)
            list.push_back(record->isAvailable ? "available" : "unavailable");
        if (old->source != record->source)
            list.push_back("source");
    }

private:
    std::set<Record*> records;
};

using VideoConsumer = Consumer<Media::Video, Korrin::Proc::IStreamVideo>;
using AudioConsumer = Consumer<Media::Audio, Korrin::Proc::IStreamAudio>;
using Events = std::vector<std::string>;

struct OpenedFile
{
    explicit OpenedFile(MediaWorld& world, const std::string& path = GeneratedMedia::mp4())
        : world(world)
        , file(world.watcher.add(path))
    {
        ok = world.settle(file) && file->isOpened && world.drain();
    }
    const Media::Video* video() const { return file->videoTracks.at(0); }
    const Media::Audio* audio() const { return file->audioTracks.at(0); }

    MediaWorld& world;
    const Media::File* file;
    bool ok = false;
};

int thumbnailNumber(const boost::intrusive_ptr<Korrin::Proc::IStreamVideo>& preview)
{
    preview->RequestSeek(0, nullptr);
    preview->DoSeek();
    boost::intrusive_ptr<Korrin::Proc::IDataVideo> frame = preview->Read();
    return frame ? GeneratedMedia::frameNumberOf(*frame) : -2;
}

// How many different streams the records hold.
std::size_t streamsHeld(const std::vector<VideoConsumer::Record*>& records)
{
    std::set<Korrin::Proc::IStreamVideo*> streams;
    for (auto* record : records)
        streams.insert(record->impl.get());
    return streams.size();
}

TEST(StreamProvider, FirstUserCostsOneReopeningAndOneDecodingThenGetsItsStreamAndThumbnail)
{
    MediaWorld world;
    OpenedFile opened(world);
    ASSERT_TRUE(opened.ok);
    TaskCounter tasks;
    VideoConsumer consumer;
    VideoConsumer::Record* record = consumer.add(opened.video(), true, 2000);
    EXPECT_FALSE(record->impl) << "nothing decoded yet";
    ASSERT_TRUE(waitUntil([&] { return record->preview && record->isAvailable; }));
    ASSERT_TRUE(world.drain());

    EXPECT_EQ(tasks.opening, 1);
    EXPECT_EQ(tasks.decoding, 1);
    EXPECT_EQ(consumer.changes[record], Events({ "impl", "available", "preview" }));
    ASSERT_TRUE(record->impl);
    EXPECT_EQ(record->impl->GetDuration() / 1000, opened.file->videoTracks.at(0)->length);
    EXPECT_EQ(thumbnailNumber(record->preview), 20) << "the frame at 2000 ms of 10 fps";
    EXPECT_FALSE(opened.file->isFailed);

    consumer.remove(record);
    world.watcher.remove(opened.file);
}

TEST(StreamProvider, EveryUserGetsAStreamOfItsOwnAndASpareOneIsReused)
{
    MediaWorld world;
    OpenedFile opened(world);
    ASSERT_TRUE(opened.ok);
    TaskCounter tasks;
    VideoConsumer consumer;
    VideoConsumer::Record* first = consumer.add(opened.video(), true);
    VideoConsumer::Record* second = consumer.add(opened.video(), true);
    ASSERT_TRUE(waitUntil([&] { return first->isAvailable && second->isAvailable; }));
    ASSERT_TRUE(world.drain());
    EXPECT_EQ(tasks.opening, 2);
    EXPECT_EQ(tasks.decoding, 2);
    ASSERT_TRUE(first->impl && second->impl);
    EXPECT_NE(first->impl, second->impl);

    // The first gives its stream back; a new user with a thumbnail position already held takes it at once.
    const auto given = first->impl;
    consumer.use(first, false);
    EXPECT_EQ(first->impl, given) << "a released record keeps its stream";
    VideoConsumer::Record* third = consumer.add(opened.video(), true);
    EXPECT_TRUE(third->isAvailable);
    EXPECT_EQ(third->impl, given);
    EXPECT_EQ(tasks.opening, 2);
    EXPECT_EQ(tasks.decoding, 2);

    // Given back again, and wanted with a new thumbnail position: a thumbnail-only decoding, no re-opening.
    consumer.use(third, false);
    VideoConsumer::Record* fourth = consumer.add(opened.video(), true, 3000);
    ASSERT_TRUE(waitUntil([&] { return fourth->isAvailable && fourth->preview; }));
    EXPECT_EQ(fourth->impl, given);
    EXPECT_EQ(tasks.opening, 2);
    EXPECT_EQ(tasks.decoding, 3);
    EXPECT_EQ(thumbnailNumber(fourth->preview), 30);

    for (auto* record : { first, second, third, fourth })
        consumer.remove(record);
    world.watcher.remove(opened.file);
}

TEST(StreamProvider, AThirdWaitingUserAsksForOneMoreDecoding)
{
    MediaWorld world;
    OpenedFile opened(world);
    ASSERT_TRUE(opened.ok);
    TaskCounter tasks;
    VideoConsumer consumer;
    std::vector<VideoConsumer::Record*> records;
    for (int i = 0; i < 3; ++i)
        records.push_back(consumer.add(opened.video(), true));
    // The re-openings go to the file side on later passes of the event loop, not inside the adds: a large project
    // adds thousands of users at once.
    EXPECT_EQ(tasks.opening, 0);
    ASSERT_TRUE(waitUntil(
        [&] { return std::all_of(records.begin(), records.end(), [](auto* record) { return record->isAvailable; }); }));
    ASSERT_TRUE(world.drain());
    EXPECT_EQ(tasks.opening, 3);
    EXPECT_EQ(tasks.decoding, 3);
    EXPECT_EQ(streamsHeld(records), 3u);
    for (auto* record : records)
        consumer.remove(record);
    world.watcher.remove(opened.file);
}

TEST(StreamProvider, RecordsToldOfOneStreamAreNeverGivenItBoth)
{
    MediaWorld world;
    OpenedFile opened(world);
    ASSERT_TRUE(opened.ok);
    VideoConsumer consumer;
    VideoConsumer::Record* first = consumer.add(opened.video(), false);
    VideoConsumer::Record* second = consumer.add(opened.video(), false);
    ASSERT_TRUE(waitUntil([&] { return first->isAvailable && second->isAvailable; }));
    ASSERT_TRUE(world.drain());
    ASSERT_EQ(first->impl, second->impl) << "a declared stream is shared while nobody reads it";

    consumer.use(first, true);
    EXPECT_TRUE(first->isAvailable);
    EXPECT_FALSE(second->isAvailable) << "outbid";
    EXPECT_EQ(second->impl, first->impl) << "it keeps the stream it was told of";

    consumer.use(second, true);
    ASSERT_TRUE(waitUntil([&] { return second->isAvailable; }));
    EXPECT_TRUE(second->impl);
    EXPECT_NE(second->impl, first->impl) << "a user gets a stream of its own";
    consumer.remove(first);
    consumer.remove(second);
    world.watcher.remove(opened.file);
}

// The clips of a long timeline coming back at once (an undo of their deletion) each add a record that only wants to be
// told of a stream: while the one re-opening asked for is on its way, the others wait for it instead of asking for one
// each. One user among them still gets a stream of its own.
TEST(StreamProvider, ManyRecordsAddedAtOnceWaitForTheOneStreamOnItsWay)
{
    MediaWorld world;
    OpenedFile opened(world);
    ASSERT_TRUE(opened.ok);
    TaskCounter tasks;
    VideoConsumer consumer;
    std::vector<VideoConsumer::Record*> records;
    for (int i = 0; i < 40; ++i)
        records.push_back(consumer.add(opened.video(), false, 1000));
    ASSERT_TRUE(waitUntil(
        [&] { return std::all_of(records.begin(), records.end(), [](auto* record) { return record->isAvailable; }); }));
    ASSERT_TRUE(world.drain());
    EXPECT_EQ(tasks.opening, 1);
    EXPECT_EQ(tasks.decoding, 1);
    for (auto* record : records) {
        EXPECT_EQ(record->impl, records.front()->impl);
        EXPECT_TRUE(record->preview);
    }

    consumer.use(records[7], true);
    EXPECT_TRUE(records[7]->isAvailable) << "the stream told of is free: the user takes it";
    VideoConsumer::Record* user = consumer.add(opened.video(), true, 1000);
    ASSERT_TRUE(waitUntil([&] { return user->isAvailable; }));
    ASSERT_TRUE(world.drain());
    EXPECT_NE(user->impl, records[7]->impl) << "a user gets a stream of its own";
    EXPECT_EQ(tasks.opening, 2);
    EXPECT_EQ(tasks.decoding, 2);

    consumer.remove(user);
    for (auto* record : records)
        consumer.remove(record);
    world.watcher.remove(opened.file);
}

// Many records of one track, at several thumbnail positions: records told of the one stream decoded, then users
// added at once. Each user reads a stream of its own, every record told of a stream a user took hears that it is no
// longer available, and every record shows the thumbnail of its own position. The told records then start to read
// one by one and get streams of their own.
TEST(StreamProvider, ManyRecordsOfOneTrackNeverShareAStreamInUse)
{
    MediaWorld world;
    OpenedFile opened(world);
    ASSERT_TRUE(opened.ok);
    VideoConsumer consumer;
    std::vector<VideoConsumer::Record*> all;
    const auto servedAll = [&] {
        return std::all_of(all.begin(), all.end(),
            [](auto* record) { return record->impl && record->preview && (record->isAvailable || !record->isUsing); });
    };
    // What a record may rely on: a stream read by one record is neither read by another nor available to one.
    const auto sharedInUse = [&] {
        std::map<Korrin::Proc::IStreamVideo*, int> readers;
        for (auto* record : all)
            readers[record->impl.get()] += record->isUsing && record->isAvailable;
        for (auto* record : all) {
            const int others = readers[record->impl.get()] - (record->isUsing && record->isAvailable);
            if (record->impl && record->isAvailable && others > 0)
                return true;
        }
        return false;
    };
    for (int i = 0; i < 8; ++i)
        all.push_back(consumer.add(opened.video(), false, 1000 * (i % 4)));
    ASSERT_TRUE(waitUntil(servedAll));
    ASSERT_TRUE(world.drain());
    for (int i = 0; i < 16; ++i)
        all.push_back(consumer.add(opened.video(), true, 1000 * (i % 4)));
    EXPECT_FALSE(sharedInUse()) << "the first user took the stream the others were told of";
    ASSERT_TRUE(waitUntil(servedAll));
    ASSERT_TRUE(world.drain());
    EXPECT_FALSE(sharedInUse());
    for (auto* record : all)
        EXPECT_EQ(thumbnailNumber(record->preview), record->previewTime / 100);

    for (auto* record : all) {
        if (record->isUsing)
            continue;
        consumer.use(record, true);
        ASSERT_TRUE(waitUntil([&] { return record->isAvailable; }));
        EXPECT_FALSE(sharedInUse());
    }
    ASSERT_TRUE(world.drain());
    EXPECT_EQ(streamsHeld(all), all.size()) << "each reads a stream of its own";

    for (auto* record : all)
        consumer.remove(record);
    world.watcher.remove(opened.file);
}

// A record that wants nothing more of the track than a thumbnail at a new position gets it from the next decoding,
// which another record's wait starts.
TEST(StreamProvider, AThumbnailAloneIsHandedOutWithTheNextDecoding)
{
    MediaWorld world;
    OpenedFile opened(world);
    ASSERT_TRUE(opened.ok);
    TaskCounter tasks;
    VideoConsumer consumer;
    VideoConsumer::Record* first = consumer.add(opened.video(), false, 0);
    ASSERT_TRUE(waitUntil([&] { return first->isAvailable && first->preview; }));
    ASSERT_TRUE(world.drain());
    VideoConsumer::Record* told = consumer.add(opened.video(), false, 4000);
    EXPECT_TRUE(told->isAvailable) << "told of the stream on hand";
    VideoConsumer::Record* user = consumer.add(opened.video(), true, 0);
    EXPECT_TRUE(user->isAvailable) << "takes the stream on hand";
    EXPECT_FALSE(told->isAvailable);
    EXPECT_FALSE(told->preview);

    VideoConsumer::Record* waiting = consumer.add(opened.video(), true, 0);
    ASSERT_TRUE(waitUntil([&] { return waiting->isAvailable; }));
    ASSERT_TRUE(world.drain());
    EXPECT_EQ(tasks.decoding, 2) << "the first record's and the waiting user's";
    ASSERT_TRUE(told->preview);
    EXPECT_EQ(thumbnailNumber(told->preview), 40);
    EXPECT_FALSE(told->isAvailable) << "its stream is still read by another";

    for (auto* record : { first, told, user, waiting })
        consumer.remove(record);
    world.watcher.remove(opened.file);
}

TEST(StreamProvider, AudioRecordsGetStreamsAndNeverAThumbnail)
{
    MediaWorld world;
    OpenedFile opened(world);
    ASSERT_TRUE(opened.ok);
    AudioConsumer consumer;
    AudioConsumer::Record* record = consumer.add(opened.audio(), true, 1000);
    ASSERT_TRUE(waitUntil([&] { return record->isAvailable; }));
    ASSERT_TRUE(world.drain());
    EXPECT_TRUE(record->impl);
    EXPECT_FALSE(record->preview);
    EXPECT_EQ(consumer.changes[record], Events({ "impl", "available" }));
    consumer.remove(record);
    world.watcher.remove(opened.file);
}

// Once the last orphan goes, the engine lets go of the streams it kept: on the event loop's next passes, or when the
// provider goes before them.
TEST(StreamProvider, RemovingTheFileOrphansItsRecordsAndCancelsTheDecoding)
{
    for (const bool endsFirst : { false, true }) {
        SCOPED_TRACE(endsFirst ? "the provider ends first" : "the event loop runs");
        boost::intrusive_ptr<Korrin::Proc::IStreamVideo> stream;
        {
            MediaWorld world;
            OpenedFile opened(world);
            ASSERT_TRUE(opened.ok);
            VideoConsumer consumer;
            VideoConsumer::Record* served = consumer.add(opened.video(), true);
            ASSERT_TRUE(waitUntil([&] { return served->isAvailable; }));
            VideoConsumer::Record* waiting = consumer.add(opened.video(), true);
            consumer.changes.clear();
            stream = served->impl;

            world.watcher.remove(opened.file);
            EXPECT_EQ(consumer.changes[served], Events({ "unavailable", "source" }));
            EXPECT_EQ(consumer.changes[waiting], Events({ "source" }));
            EXPECT_TRUE(served->impl) << "an orphan keeps its stream";
            EXPECT_FALSE(served->source);
            ASSERT_TRUE(world.drain());
            EXPECT_FALSE(waiting->impl) << "the cancelled work never reaches it";
            EXPECT_EQ(world.mediaSignals.back(), "busy") << "the orphans still hold the engine";
            consumer.remove(served);
            consumer.remove(waiting);
            EXPECT_EQ(world.mediaSignals.back(), "idle");
            if (!endsFirst)
                EXPECT_TRUE(waitUntil([&] { return stream->GetRefCount() == 1; }));
        }
        EXPECT_EQ(stream->GetRefCount(), 1);
    }
}

TEST(StreamProvider, RecordsOfOtherDescriptorsAreLeftToOtherOwners)
{
    MediaWorld world;
    Media::Video blank;
    VideoConsumer consumer;
    LogCapture log;
    VideoConsumer::Record* record = consumer.add(&blank, true);
    EXPECT_FALSE(record->impl || record->isAvailable);
    EXPECT_TRUE(world.mediaSignals.empty());
    consumer.remove(record);
}

// Decoders that give no stream, in each way one can: the file fails, and no record is ever told of a null stream.
class SilentDecoder : public Core::VideoDecoderImpl
{
public:
    SilentDecoder(boost::intrusive_ptr<Korrin::Proc::IStreamRaw> raw, bool throws)
        : VideoDecoderImpl(std::move(raw), nullptr, {})
        , throws(throws)
    { }
    void execute() override
    {
        if (throws)
            throw std::runtime_error("the decoder broke");
    }

private:
    bool throws;
};

class BrokenDecoders : public Media::ICreatorVideoDecoder
{
public:
    enum Kind { Nothing, Throws, NoDecoder };
    explicit BrokenDecoders(Kind kind)
        : kind(kind)
    { }
    Media::VideoDecoder* CreateVideoDecoder(boost::intrusive_ptr<Korrin::Proc::IStreamRaw> raw,
        boost::intrusive_ptr<Korrin::Proc::IStreamVideo>, std::set<long long>) override
    {
        return kind == NoDecoder ? nullptr : new SilentDecoder(std::move(raw), kind == Throws);
    }

private:
    Kind kind;
};

std::string brokenName(BrokenDecoders::Kind kind)
{
    return kind == BrokenDecoders::Nothing ? "GivesNothing" : kind == BrokenDecoders::Throws ? "Throws" : "NoDecoder";
}

class StreamProviderWithBrokenDecoder : public testing::TestWithParam<BrokenDecoders::Kind>
{
};

TEST_P(StreamProviderWithBrokenDecoder, FailsTheFileAndPublishesNoEmptyStream)
{
    GeneratedMedia::initialiseCore();
    BrokenDecoders decoders(GetParam());
    Core::ExecutorFactory factory;
    Task::Controller tasks;
    bool idle = true;
    QObject::connect(&tasks, &Task::Controller::isIdle, [&] { idle = true; });
    QObject::connect(&tasks, &Task::Controller::isBusy, [&] { idle = false; });
    Media::Controller media(&factory, &decoders, &factory);
    MediaTest::Watcher watcher;
    const Media::File* file = watcher.add(GeneratedMedia::mp4());
    ASSERT_TRUE(waitUntil([&] { return !file->isOpening; }));
    ASSERT_TRUE(file->isOpened);

    LogCapture log(google::GLOG_WARNING);
    VideoConsumer consumer;
    VideoConsumer::Record* used = consumer.add(file->videoTracks.at(0), true);
    VideoConsumer::Record* declared = consumer.add(file->videoTracks.at(0), false);
    ASSERT_TRUE(waitUntil([&] { return file->isFailed; }));
    ASSERT_TRUE(waitUntil([&] { return idle; }));
    waitUntil([] { return false; }, 30);
    EXPECT_FALSE(file->isOpened);
    for (auto* record : { used, declared }) {
        EXPECT_FALSE(record->isAvailable);
        EXPECT_FALSE(record->impl);
    }
    std::size_t failures = 0;
    for (const std::string& line : log.lines())
        failures += line.find("can not decode") != std::string::npos;
    EXPECT_EQ(failures, 1u) << "the file fails once";
    consumer.remove(used);
    consumer.remove(declared);
    watcher.remove(file);
}

INSTANTIATE_TEST_SUITE_P(Decoders, StreamProviderWithBrokenDecoder,
    testing::Values(BrokenDecoders::Nothing, BrokenDecoders::Throws, BrokenDecoders::NoDecoder),
    [](const testing::TestParamInfo<BrokenDecoders::Kind>& info) { return brokenName(info.param); });

} // namespace
