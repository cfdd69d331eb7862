// The run-time records: their defaults and field order as the log shows them, their empty archive bodies, which
// changes are significant and at which level the message log writes them, and the stream references they hold.
#include "Capture/Audio.h"
#include "Capture/CountDown.h"
#include "Device/Output.h"
#include "Playback/Object.h"
#include "Preview/Object.h"
#include "State/ExportState.h"
#include "State/LoadState.h"
#include "State/Object.h"
#include "Stream/Object.h"
#include "Task/Object.h"
#include "Timeline/Object.h"
#include "Types/String.h"

#include "FakeStream.h"

#include "Korrin/Proc/IStream.h"
#include "serialize/Cloner.h"
#include "serialize/FormatterLog.h"
#include "serialize/Serializer.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <sstream>

namespace {

using Timeline::Object;
using State_ = State::Object<Timeline::Object>;
using LoadState = State::LoadState<Timeline::Object>;
using ExportState = State::ExportState<Timeline::Object>;
using VideoStream = Stream::Object<Media::Video, Korrin::Proc::IStreamVideo>;
// The record never calls its streams, so a stream that only counts its references stands in for a real one.
using FakeStreamRecord = Stream::Object<Media::Video, Fake::Stream>;
using AudioStream = Stream::Object<Media::Audio, Korrin::Proc::IStreamAudio>;

// The text the dump logger prints for a record: its body under its archive name and id, then its reference.
std::string expectedDump(const Serialize::ISerializable& record, const std::string& fields)
{
    // For a record named "Task" with id 7 the result is " { <Task oid=7>", the fields, " /<Task> }
    // #" and the hash of 7. The fields must bring their own leading space, as nothing is put
    // between them and the tag.
    const unsigned long long id = record.GetObjectId().value();
    const std::string name = record.GetNameInArchive();
    return " { <" + name + " oid=" + std::to_string(id) + ">" + fields + " /<" + name + "> } #"
        + Serialize::FormatterLog::hash(id);
}

// The text goes to a local stream, but what the logger has already met outlasts the call. An
// object dumped once can therefore appear as a mere reference in a later dump.
std::string fullDump(const Serialize::ISerializable& record)
{
    std::ostringstream text;
    Serialize::ILogger::fullDump(text, &record);
    return text.str();
}

// One row of the table shared by the dump and the round-trip tests. It holds a factory instead of
// a record, so each use gets a new object with its own id, and the expected text leaves the id
// out.
struct RecordCase
{
    const char* archiveName;
    std::function<std::unique_ptr<Serialize::ISerializable>()> make;
    std::string loggedFields;
};

// Returns the record through its base, so that the instantiations for different record types all
// fit the `make` field of the table.
template <class Record> std::unique_ptr<Serialize::ISerializable> make()
{
    return std::make_unique<Record>();
}

// The load state holds pointers to its paths, so these strings live at namespace scope, where
// their addresses stay valid for records made by the factories at any time.
const Types::String missingA(QStringLiteral("/old/a.mov"));
const Types::String missingB(QStringLiteral("/old/b.mov"));
const Types::String foundA(QStringLiteral("/new/a.mov"));

std::string loadStateMapText()
{
    // The map is ordered by the key pointer, so the text follows the addresses of the two keys.
    const bool aFirst = &missingA < &missingB;
    const std::string a = " Key: /old/a.mov Value: /new/a.mov, ";
    const std::string b = " Key: /old/b.mov Value: <NULL>, ";
    // With `missingA` first, the text is " [(2) Key: /old/a.mov Value: /new/a.mov,  Key:
    // /old/b.mov Value: <NULL>,  ]". Each entry ends in a comma and a space, the last one too,
    // which gives the double spaces.
    return " [(2)" + (aFirst ? a + b : b + a) + " ]";
}

// The table is built on the first call and shared afterwards. For a name that occurs twice, the
// default record must stand before the filled one, because the round-trip test takes the first row
// of each name as the default.
const std::vector<RecordCase>& recordCases()
{
    static const std::vector<RecordCase> cases {
        { "State", make<State_>,
            " target: #NULL savePath: <NULL> autoSavePath: <NULL> canUndo: N canRedo: N canPaste: N isSaved: N"
            " isAutoSaved: N saveFailure: <NULL> autoSaveFailurePath: <NULL> autoSaveFailure: <NULL>" },
        { "LoadState", make<LoadState>,
            " target: #NULL path: <NULL> isStarted: N isFinished: N isAborted: N isFailed: N isObsolete: N"
            " isNewer: N invalidPath2updatedPath: [(0) ]" },
        { "LoadState",
            [] {
                auto state = std::make_unique<LoadState>();
                state->path = &missingA;
                state->isFinished = true;
                // One path has a replacement and the other maps to null, which covers both ways in
                // which a value is printed.
                state->invalidPath2updatedPath = { { &missingA, &foundA }, { &missingB, nullptr } };
                return std::unique_ptr<Serialize::ISerializable>(std::move(state));
            },
            " target: #NULL path: /old/a.mov isStarted: N isFinished: Y isAborted: N isFailed: N isObsolete: N"
            " isNewer: N invalidPath2updatedPath:"
                + loadStateMapText() },
        { "ExportState", make<ExportState>,
            " target: #NULL isStarted: N isFinished: N isAborted: N isFailed: N presetId:  formatId:  videoCodecId: "
            " audioCodecId:  errorMessage:  progress: 0 width: 0 height: 0 estimatedSize: 0 elapsedTime: 0" },
        { "ExportState",
            [] {
                // Two of the four flags are set, so the expected text contains both Y and N and
                // would reveal swapped fields among them.
                auto state = std::make_unique<ExportState>();
                state->isStarted = state->isFailed = true;
                state->presetId = "hd";
                state->formatId = "mp4";
                state->videoCodecId = "h264";
                state->audioCodecId = "aac";
                state->errorMessage = "disk full";
                // 0.25 has an exact binary form, so the printed text does not depend on rounding.
                state->progress = 0.25;
                state->width = 1280;
                state->height = 720;
                state->estimatedSize = 1000000;
                state->elapsedTime = 12;
                return std::unique_ptr<Serialize::ISerializable>(std::move(state));
            },
            " target: #NULL isStarted: Y isFinished: N isAborted: N isFailed: Y presetId: hd formatId: mp4"
            " videoCodecId: h264 audioCodecId: aac errorMessage: disk full progress: 0.25 width: 1280 height: 720"
            " estimatedSize: 1000000 elapsedTime: 12" },
        { "StreamObjectVideo", make<VideoStream>,
            " source: #NULL impl: ?NULL preview: ?NULL previewTime: 0 isAvailable: N isUsing: N version: 0" },
        { "StreamObjectAudio", make<AudioStream>,
            " source: #NULL impl: ?NULL preview: ?NULL previewTime: 0 isAvailable: N isUsing: N version: 0" },
        { "TransitionPreview", make<Preview::Object<Transition::Object>>,
            " files: [(0) ] duration: 0 target: #NULL composition: #NULL" },
        { "OverlayPreview", make<Preview::Object<Overlay::Preset>>,
            " files: [(0) ] duration: 0 target: #NULL composition: #NULL" },
        { "Capture::Audio", make<Capture::Audio>,
            " state: 0 deviceId:  filePath: <NULL> errorString: <NULL> duration: 0 quality: 5 volume: 100 peakValue: "
            "0" },
        { "Capture::CountDown", make<Capture::CountDown>, " value: 0" },
        { "VideoOutput", make<Device::Output<Media::Video>>,
            " width: 0 height: 0 paddingColor: 0 fullScreen: N playback: #NULL" },
        { "AudioOutput", make<Device::Output<Media::Audio>>, " volume: 0 playback: #NULL" },
        { "Playback", make<Playback::Object>,
            " video: #NULL audio: #NULL position: #NULL state: 0 isBusy: N isWaiting: N" },
        { "Task", make<Task::Object>,
            " type: 2 executor: ?NULL progress: 0 isStarted: N isCancelled: N isFinished: N" },
    };
    return cases;
}

TEST(RuntimeRecords, LogDumpShowsEveryFieldInOrderWhileArchivesHoldAnEmptyBody)
{
    for (const RecordCase& c : recordCases()) {
        SCOPED_TRACE(c.archiveName);
        const auto record = c.make();
        // The same record is written twice in this loop, once through the dump logger with its
        // fields and once through the plain serializer without them.
        EXPECT_EQ(record->GetNameInArchive(), c.archiveName);
        EXPECT_EQ(fullDump(*record), expectedDump(*record, c.loggedFields));

        std::ostringstream archived;
        Serialize::FormatterLog formatter(&archived);
        Serialize::Serializer<Serialize::ISerializer> writer(formatter);
        record->Serialize(writer);
        const std::string id = std::to_string(record->GetObjectId().value());
        // For a record named "Task" with id 7 this is " { <Task oid=7> /<Task> }": no field stands
        // between the tags, and unlike the dump there is no reference after the closing brace.
        EXPECT_EQ(archived.str(), " { <" + std::string(c.archiveName) + " oid=" + id + "> /<" + c.archiveName + "> }");
    }
}

TEST(RuntimeRecords, AnArchiveRoundTripGivesADefaultRecord)
{
    // The first case of each name in the table is its default record.
    std::map<std::string, std::string> defaultFields;
    // `emplace` leaves an existing key alone, so the filled LoadState and ExportState rows do not
    // overwrite the defaults stored before them.
    for (const RecordCase& c : recordCases())
        defaultFields.emplace(c.archiveName, c.loggedFields);
    for (const RecordCase& c : recordCases()) {
        if (std::string(c.archiveName) == "Capture::CountDown")
            continue; // never rebuilt from an archive
        SCOPED_TRACE(c.archiveName);
        const auto record = c.make();
        Serialize::Cloner cloner;
        // The cloner hands over a raw pointer that the test owns from here on.
        const std::unique_ptr<Serialize::ISerializable> copy(cloner.cloneImpl(record.get()));
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->GetNameInArchive(), c.archiveName);
        EXPECT_NE(copy->GetObjectId(), record->GetObjectId());
        // The copy is measured against the default fields, not those of its own row. The filled
        // LoadState, for example, goes in with a path and `isFinished` set and must come back with
        // " path: <NULL>" and " isFinished: N". The expected id is that of the copy.
        EXPECT_EQ(fullDump(*copy), expectedDump(*copy, defaultFields.at(c.archiveName)));
    }
}

TEST(RuntimeRecords, LogDumpRefersToTheModelObjectsARecordPointsAt)
{
    Playback::Object playback;
    Device::Output<Media::Audio> output;
    output.playback = &playback;
    output.volume = 0.5;
    fullDump(playback); // the logger now knows the playback and refers to it by its id

    EXPECT_EQ(fullDump(output),
        expectedDump(
            output, " volume: 0.5 playback: #" + Serialize::FormatterLog::hash(playback.GetObjectId().value())));
}

// A load names the timeline it loads into by reference even when the log has not met it yet: a dump of the whole
// timeline at each message of the load cost a walk of every clip of a large project.
TEST(RuntimeRecords, LogDumpOfALoadNamesItsTimelineWithoutWalkingIt)
{
    // This timeline has not been dumped before, so the logger cannot know it yet. Dumping it first
    // would defeat the test.
    Timeline::Object timeline;
    LoadState load;
    load.target = &timeline;
    const std::string dump = fullDump(load);
    // The search text runs on into " path:", the next field, so it matches only if nothing was
    // written between the reference and that field.
    EXPECT_NE(dump.find(" target: #" + Serialize::FormatterLog::hash(timeline.GetObjectId().value()) + " path:"),
        std::string::npos)
        << dump;
    // An expanded timeline would open with its tag, so the absence of that tag shows that its body
    // was not written.
    EXPECT_EQ(dump.find("<Timeline"), std::string::npos) << dump;
}

TEST(RuntimeRecords, ExportStateSignificanceIgnoresProgressAndElapsedTimeOnly)
{
    // Each row changes a single field of a copy, which ties the result to that field. The first
    // row changes nothing and shows that an untouched copy does not count as a change.
    const struct
    {
        const char* field;
        std::function<void(ExportState&)> change;
        bool significant;
    } cases[] = {
        { "nothing", [](ExportState&) {}, false },
        { "progress", [](ExportState& s) { s.progress = 0.5; }, false },
        { "elapsedTime", [](ExportState& s) { s.elapsedTime = 3; }, false },
        { "target", [](ExportState& s) { s.target = reinterpret_cast<const Timeline::Object*>(&s); }, true },
        { "isStarted", [](ExportState& s) { s.isStarted = true; }, true },
        { "isFinished", [](ExportState& s) { s.isFinished = true; }, true },
        { "isAborted", [](ExportState& s) { s.isAborted = true; }, true },
        { "isFailed", [](ExportState& s) { s.isFailed = true; }, true },
        { "presetId", [](ExportState& s) { s.presetId = "p"; }, true },
        { "formatId", [](ExportState& s) { s.formatId = "f"; }, true },
        { "videoCodecId", [](ExportState& s) { s.videoCodecId = "v"; }, true },
        { "audioCodecId", [](ExportState& s) { s.audioCodecId = "a"; }, true },
        { "errorMessage", [](ExportState& s) { s.errorMessage = "e"; }, true },
        { "width", [](ExportState& s) { s.width = 640; }, true },
        { "height", [](ExportState& s) { s.height = 480; }, true },
        { "estimatedSize", [](ExportState& s) { s.estimatedSize = 1; }, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        // A new pair is made for each row, so a change from one row cannot carry over into the
        // next.
        const ExportState old;
        ExportState now(old);
        c.change(now);
        // Mind the argument order: `isSignificantChange` takes the old record first, while the
        // `Changed` message below takes the new one first.
        EXPECT_EQ(ExportState::isSignificantChange(&old, &now), c.significant);
        // The message log writes a significant change at 10 (INFO) and a routine one at 20 (verbose 2).
        EXPECT_EQ(Message::Types::levelOf(Message::Types::Changed<ExportState>(&now, &old)), c.significant ? 10 : 20);
    }
}

TEST(RuntimeRecords, StreamSignificanceIgnoresTheHandOverFlagsOnly)
{
    // One counted stream serves both the `impl` and the `preview` row, since each row starts from
    // a record where both are null.
    const auto stream = Fake::makeStream();
    const Media::Video source;
    const struct
    {
        const char* field;
        std::function<void(FakeStreamRecord&)> change;
        bool significant;
    } cases[] = {
        { "isAvailable", [](FakeStreamRecord& s) { s.isAvailable = false; }, false },
        { "isUsing", [](FakeStreamRecord& s) { s.isUsing = true; }, false },
        { "source", [&](FakeStreamRecord& s) { s.source = &source; }, true },
        { "impl", [&](FakeStreamRecord& s) { s.impl = stream; }, true },
        { "preview", [&](FakeStreamRecord& s) { s.preview = stream; }, true },
        { "previewTime", [](FakeStreamRecord& s) { s.previewTime = 40; }, true },
        { "version", [](FakeStreamRecord& s) { s.version = 2; }, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        FakeStreamRecord old;
        // These start values make the rows real changes: `isAvailable` goes from true to false and
        // `version` from 1 to 2. With the default of false, the `isAvailable` row would change
        // nothing.
        old.isAvailable = true;
        old.version = 1;
        FakeStreamRecord now(old);
        c.change(now);
        EXPECT_EQ(FakeStreamRecord::isSignificantChange(&old, &now), c.significant);
        EXPECT_EQ(
            Message::Types::levelOf(Message::Types::Changed<FakeStreamRecord>(&now, &old)), c.significant ? 25 : 35);
        // `Change` takes the old record first and `Changed` the new one. Both must give the same
        // level for the same pair, 25 if it is significant and 35 if not.
        EXPECT_EQ(
            Message::Types::levelOf(Message::Types::Change<FakeStreamRecord>(&old, &now)), c.significant ? 25 : 35);
    }
}

TEST(RuntimeRecords, LoadAndExportTrafficIsInformationalAndTheRestVerbose)
{
    using namespace Message::Types;
    LoadState load;
    LoadState loadChanged(load);
    // Starting the load makes the two records differ, so the `Changed` message below describes a
    // real change.
    loadChanged.isStarted = true;
    ExportState exports;
    State_ state;
    EXPECT_EQ(levelOf(Add<LoadState>(&load)), 10);
    EXPECT_EQ(levelOf(Changed<LoadState>(&loadChanged, &load)), 10);
    EXPECT_EQ(levelOf(Removed<LoadState>(&load)), 10);
    EXPECT_EQ(levelOf(Added<ExportState>(&exports)), 10);
    EXPECT_EQ(levelOf(Remove<ExportState>(&exports)), 10);
    EXPECT_EQ(levelOf(Added<State_>(&state)), 25);
    // The same record stands on both sides, so nothing differs, and the level is still 25.
    EXPECT_EQ(levelOf(Changed<State_>(&state, &state)), 25);
    // A null record is passed, so the level has to follow from the message type without reading
    // the record.
    EXPECT_EQ(levelOf(Added<Task::Object>(nullptr)), 25);
}

TEST(RuntimeRecords, StreamRecordsHoldOneReferencePerStreamAndPointer)
{
    const auto video = Fake::makeStream();
    const auto preview = Fake::makeStream();
    // The local pointer holds the one reference. The counts below are this one plus one for each
    // record field that points to the stream.
    ASSERT_EQ(video->GetRefCount(), 1);
    {
        FakeStreamRecord record;
        record.impl = video;
        record.preview = preview;
        EXPECT_EQ(video->GetRefCount(), 2);
        {
            // Copying a record shares its streams and adds a reference to each: the local pointer,
            // `record` and `copy` make 3. The copy still gets an id of its own.
            const FakeStreamRecord copy(record);
            EXPECT_EQ(video->GetRefCount(), 3);
            EXPECT_EQ(preview->GetRefCount(), 3);
            EXPECT_NE(copy.GetObjectId(), record.GetObjectId());
        }
        EXPECT_EQ(video->GetRefCount(), 2);

        FakeStreamRecord other;
        other.impl = preview;
        other.preview = preview;
        // Four holders: the local pointer, `record.preview`, and both `impl` and `preview` of
        // `other`. Two fields of one record that share a stream count separately.
        EXPECT_EQ(preview->GetRefCount(), 4);
        other = record; // its impl lets go of `preview` and takes `video`
        // Now `video` is held by the local pointer and the `impl` of both records. `preview` drops
        // from 4 to 3, because `other` keeps it in one field instead of two.
        EXPECT_EQ(video->GetRefCount(), 3);
        EXPECT_EQ(preview->GetRefCount(), 3);
        // The swap goes through a temporary record, whose references must be gone again
        // afterwards, so the count is still 3.
        std::swap(other, record);
        EXPECT_EQ(video->GetRefCount(), 3);
    }
    // Both records have been destroyed, and only the local pointers are left. A higher count would
    // mean that a record leaked a reference.
    EXPECT_EQ(video->GetRefCount(), 1);
    EXPECT_EQ(preview->GetRefCount(), 1);
}

} // namespace
