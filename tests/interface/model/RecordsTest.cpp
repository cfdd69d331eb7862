/*
 * Pins down how the model's records are created, written, read, copied and logged. Records are
 * built by archive name through the object factory, edited and passed through a token list or the
 * XML archive, and the resulting bodies are compared as text. One table lists the default bodies;
 * another has an edit for each of these records, shared by both round-trip tests, with Pointees
 * supplying the objects the edits point at. The remaining tests cover ids, references of the wrong
 * class, fields that appear only in the log, and message levels.
 */
#include "TokenArchive.h"

#include "Composition/Object.h"
#include "Effect/AutoEnhance.h"
#include "Media/File.h"
#include "Media/Source.h"
#include "Message/Types.h"
#include "Overlay/Preset.h"
#include "Timeline/Object.h"
#include "Transition/Object.h"

#include "serialize/FormatterFake.h"
#include "serialize/LocalContent.h"
#include "serialize/ObjectFactory.h"
#include "serialize/ObjectStorage.h"
#include "serialize/XmlArchive.h"

#include "Types/Image.h"
#include "Types/String.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <typeinfo>
#include <vector>

namespace {

using ModelTest::logBody;
using ModelTest::TokenReader;
using ModelTest::TokenWriter;
using ModelTest::writeBody;

// The caller owns the record. A name that isn't registered ends in std::domain_error, not in a
// null pointer.
std::unique_ptr<Serialize::ISerializable> create(const char* name)
{
    return std::unique_ptr<Serialize::ISerializable>(Serialize::ObjectFactory().CreateObject(name));
}

// In these texts the letter before a colon marks the kind of value, and null is a pointer that
// isn't set. The constants are reused where a record has one of these as a base or embeds one.
const std::string kVideo = "Video{ width=i:1024 height=i:768 frameRateN=i:25 frameRateD=i:1 aspectX=i:1 aspectY=i:1 "
                           "resizeMode=i:0 }";
const std::string kAudio = "Audio{ channelLayout=i:2 sampleRate=i:44100 sampleFormat=i:1 }";
const std::string kTrack = "Track{ file=null index=i:0 length=l:0 codecId=s: bitrate=i:0 }";
const std::string kPen = "Types::Pen{ color=u:4278190080 width=i:0 }";
const std::string kTransform = "Types::Transform{ m11=d:1 m12=d:0 m13=d:0 m21=d:0 m22=d:1 m23=d:0 m31=d:0 m32=d:0 "
                               "m33=d:1 }";

// The log adds the run-time fields of video and audio formats and timelines to the archive's fields.
std::string withoutRunTimeFields(std::string log)
{
    // The second pattern includes the clips= that follows, because a File also has a composition
    // field, and that one belongs to the archive. The match takes clips= with it, so the
    // replacement puts it back, while forExport is simply cut out.
    for (const std::string field : { " forExport=b:false", " composition=null clips=" }) {
        // A timeline has forExport in both its video and its audio base, so the search goes on
        // until nothing matches. The replacement doesn't contain the pattern, so the loop ends.
        for (auto at = log.find(field); at != std::string::npos; at = log.find(field))
            log.replace(at, field.size(), field.back() == '=' ? " clips=" : "");
    }
    return log;
}

struct DefaultBody
{
    const char* name;
    std::string body;
};

// Every record the factory builds is the default record, and writes exactly this body.
TEST(Records, FactoryBuildsDefaultsWithTheirBodies)
{
    // Bases come before the record's own fields, each as a BaseOfObject body. A list starts with
    // its length, so [0 ] is an empty one.
    const DefaultBody cases[] = {
        { "Types::Pen", kPen },
        { "Types::Transform", kTransform },
        { "Effect::Object", "Effect::Object{ id=u:0 tag=s: }" },
        { "AutoEnhance",
            "AutoEnhance{ BaseOfObject=VideoEffect{ BaseOfObject=Effect::Object{ id=u:1 tag=s:effect_auto_enhance } } "
            "magicEnhance=b:false autoContrast=b:false autoSaturation=b:false autoWhiteBalance=b:false }" },
        { "Transition::Object", "Transition::Object{ id=u:0 tag=s: description=s: }" },
        { "Overlay::Item",
            "Overlay::Item{ type=i:0 text=s: transform=" + kTransform + " scriptRole=s: editTime=d:0 outline=" + kPen
                + " textWidth=d:0 }" },
        { "Overlay::Preset", "Overlay::Preset{ scriptId=s: scriptSpeed=d:1 items=[0 ] tag=s: description=s: }" },
        { "Video", kVideo },
        { "Audio", kAudio },
        { "File",
            "File{ path=S:null size=l:0 format=s: isOpening=b:false isOpened=b:false isFailed=b:false "
            "videoTracks=[0 ] audioTracks=[0 ] composition=null }" },
        { "Track", kTrack },
        { "VideoTrack", "VideoTrack{ BaseOfObject=" + kVideo + " BaseOfObject=" + kTrack + " isImage=b:false }" },
        { "AudioTrack", "AudioTrack{ BaseOfObject=" + kAudio + " BaseOfObject=" + kTrack + " }" },
        { "Timeline::Object",
            "Timeline::Object{ BaseOfObject=" + kVideo + " BaseOfObject=" + kAudio + " clips=[0 ] links=[0 ] }" },
        { "Timeline::Clip",
            "Timeline::Clip{ timeline=null type=i:0 name=S:null preview=I:null overlay=null file=null angle=i:0 "
            "volume=i:100 transition=null broken=b:false unlimitedDuration=b:false sourceDuration=l:0 effects=[0 ] }" },
        { "Timeline::ClipTiming",
            "Timeline::ClipTiming{ track=i:0 trackLevel=i:0 timestamp=l:0 sourceDuration=l:0 sourcePosition=l:0 "
            "duration=l:0 transitionDuration=l:0 }" },
        { "Timeline::Link", "Timeline::Link{ master=null offset=l:0 }" },
        { "Composition::Object",
            "Composition::Object{ marker=null markers=[0 ] range=null ranges=[0 ] video=null videos=[0 ] audio=null "
            "audios=[0 ] }" },
        { "Range", "Range{ parent=null from=l:0 to=l:0 level=i:0 }" },
        { "Marker", "Marker{ position=l:0 user=b:false }" },
    };
    for (const DefaultBody& c : cases) {
        const auto record = create(c.name);
        ASSERT_TRUE(record) << c.name;
        EXPECT_EQ(record->GetNameInArchive(), c.name);
        EXPECT_EQ(writeBody(*record).text(), c.body);
        EXPECT_EQ(withoutRunTimeFields(logBody(*record).text()), c.body) << "the log walks the archive's fields";
    }
}

// A record built on archived bases writes each base as a body with the record's own id; embedded records held by
// value carry their own ids.
TEST(Records, BasePartsShareTheRecordsIdAndEmbeddedBodiesHaveTheirOwn)
{
    // Each of these writes three bodies. The two tracks and the timeline have two bases side by
    // side, while AutoEnhance has VideoEffect, which in turn has Effect::Object.
    const Serialize::ISerializable* records[] = { new Media::File::Track::Video, new Media::File::Track::Audio,
        new Timeline::Object, new Effect::AutoEnhance };
    for (const Serialize::ISerializable* record : records) {
        const auto ids = writeBody(*record).bodyIds();
        ASSERT_EQ(ids.size(), 3u) << record->GetNameInArchive();
        for (const auto id : ids)
            EXPECT_EQ(id, record->GetObjectId().value()) << record->GetNameInArchive();
        delete record;
    }

    const Overlay::Item item;
    const auto ids = writeBody(item).bodyIds();
    const std::vector<unsigned long long> expected { item.GetObjectId().value(), item.transform.GetObjectId().value(),
        item.outline.GetObjectId().value() };
    EXPECT_EQ(ids, expected);
    EXPECT_NE(ids[1], ids[0]);
    EXPECT_NE(ids[2], ids[1]);
}

// The objects a round trip points at.
struct Pointees
{
    // The edited records only point at these members, so a Pointees has to outlive the writing and
    // reading of the records edited with it.
    Timeline::Object timeline;
    Timeline::Clip master;
    Media::File file;
    Media::File::Track::Video videoTrack;
    Media::File::Track::Audio audioTrack;
    Composition::Object composition;
    Composition::Marker marker;
    Composition::Range range;
    Media::Video video;
    Media::Audio audio;
    Overlay::Preset preset;
    Transition::Object transition;
    Effect::AutoEnhance effect;
    Effect::Object otherEffect;
    Types::String nameString { QString::fromUtf8("clip \xC3\xA9") };
    Types::Image pictureImage { QPixmap(4, 3) };
    const Types::String* name = &nameString;
    const Types::Image* picture = &pictureImage;
};

// Wraps an edit of one record type so that all edits fit in one table. T has to be given at the
// call, as it can't be deduced from a lambda. The cast is to a reference, so an entry whose name
// and T don't belong together throws std::bad_cast instead of editing the wrong type.
template <class T> std::function<void(Serialize::ISerializable&, Pointees&)> edit(std::function<void(T&, Pointees&)> f)
{
    return [f](Serialize::ISerializable& record, Pointees& p) { f(dynamic_cast<T&>(record), p); };
}

struct RoundTrip
{
    const char* name;
    std::function<void(Serialize::ISerializable&, Pointees&)> mutate;
};

// Every field of every record, set to a value other than its default.
std::vector<RoundTrip> roundTrips()
{
    return {
        { "Types::Pen", edit<Types::Pen>([](auto& r, auto&) { r.color = 0x80123456, r.width = 3; }) },
        { "Types::Transform", edit<Types::Transform>([](auto& r, auto&) {
             // Nine different elements, so two that changed places between writing and reading
             // would show.
             r = Types::Transform::fromQTransform(QTransform(0.5, 2, 0.001, 3, 4.25, -0.002, 5, 6, 1.5));
         }) },
        { "Effect::Object", edit<Effect::Object>([](auto& r, auto&) { r.id = 7, r.tag = "effect_x"; }) },
        { "AutoEnhance", edit<Effect::AutoEnhance>([](auto& r, auto&) {
             r.tag = "t", r.magicEnhance = true, r.autoSaturation = true, r.autoWhiteBalance = true;
         }) },
        { "Transition::Object", edit<Transition::Object>([](auto& r, auto&) {
             r.id = 0xFFFFFFFF, r.tag = "transition_fade", r.description = "fades";
         }) },
        { "Overlay::Item", edit<Overlay::Item>([](auto& r, auto&) {
             // Markup and a non-ASCII character together test both the escaping and the encoding
             // of the text.
             r.type = Overlay::Item::PICTURE, r.text = "<svg>\xC3\xA9</svg>", r.scriptRole = "title";
             r.editTime = 2.5, r.textWidth = 640.75, r.outline.width = 2, r.transform.m31 = 100;
         }) },
        { "Overlay::Preset", edit<Overlay::Preset>([](auto& r, auto&) {
             r.scriptId = "fly", r.scriptSpeed = 0.5, r.tag = "p", r.description = "d";
             r.items.resize(2);
             r.items[1].text = "second";
         }) },
        { "Video", edit<Media::Video>([](auto& r, auto&) {
             r.width = 1920, r.height = 1080, r.frameRateN = 30000, r.frameRateD = 1001, r.aspectX = 4, r.aspectY = 3;
             r.resizeMode = 2;
         }) },
        { "Audio",
            edit<Media::Audio>([](auto& r, auto&) { r.channelLayout = 4, r.sampleRate = 48000, r.sampleFormat = 3; }) },
        { "File", edit<Media::File>([](auto& r, auto& p) {
             // A size of 2 to the power of 40 needs more than 32 bits. The same track is listed
             // twice, because the list has to keep duplicates.
             r.path = p.name, r.size = 1LL << 40, r.format = "mov", r.isOpening = r.isOpened = true;
             r.videoTracks = { &p.videoTrack, &p.videoTrack }, r.audioTracks = { &p.audioTrack };
             r.composition = &p.composition;
         }) },
        { "Track", edit<Media::File::Track>([](auto& r, auto& p) {
             r.file = &p.file, r.index = 3, r.length = 1LL << 35, r.codecId = "h264", r.bitrate = 8000000;
         }) },
        { "VideoTrack", edit<Media::File::Track::Video>([](auto& r, auto& p) {
             // One field from each part: file from the Track base, width from the Video base and
             // isImage from the record itself.
             r.file = &p.file, r.width = 640, r.isImage = true;
         }) },
        { "AudioTrack",
            edit<Media::File::Track::Audio>([](auto& r, auto& p) { r.file = &p.file, r.sampleRate = 8000; }) },
        { "Timeline::Object", edit<Timeline::Object>([](auto& r, auto& p) {
             r.width = 1280, r.sampleRate = 22050;
             r.clips[&p.master].duration = 4000;
             r.clips[&p.master].track = Timeline::VideoTrack;
             r.addLink(&p.master, &p.master, -20);
         }) },
        { "Timeline::Clip", edit<Timeline::Clip>([](auto& r, auto& p) {
             r.timeline = &p.timeline, r.type = Timeline::TitleTrack, r.name = p.name, r.preview = p.picture;
             // A volume of 0 differs from the default of 100, so a reader that took zero for a
             // missing value would be found out.
             r.overlay = &p.preset, r.file = &p.file, r.angle = 270, r.volume = 0, r.transition = &p.transition;
             r.broken = r.unlimitedDuration = true, r.sourceDuration = 123456789012LL;
             r.effects = { &p.effect, &p.otherEffect, &p.effect };
         }) },
        { "Timeline::ClipTiming", edit<Timeline::ClipTiming>([](auto& r, auto&) {
             r.track = Timeline::FreeAudioTrack, r.trackLevel = 2, r.timestamp = -5, r.sourceDuration = 9;
             r.sourcePosition = 8, r.duration = 7, r.transitionDuration = 6;
         }) },
        { "Timeline::Link", edit<Timeline::Link>([](auto& r, auto& p) { r.master = &p.master, r.offset = -300; }) },
        { "Composition::Object", edit<Composition::Object>([](auto& r, auto& p) {
             r.marker = &p.marker, r.markers = { &p.marker }, r.range = &p.range, r.ranges = { &p.range };
             // videoTrack goes into videos through its Media::Video base, so the reference has to
             // lead back to an object of a derived class.
             r.video = &p.video, r.videos = { &p.video, &p.videoTrack }, r.audio = &p.audio, r.audios = { &p.audio };
         }) },
        { "Range", edit<Composition::Range>([](auto& r, auto& p) {
             r.parent = &p.composition, r.from = 10, r.to = 20, r.level = 4;
         }) },
        { "Marker", edit<Composition::Marker>([](auto& r, auto&) { r.position = 999, r.user = true; }) },
    };
}

// Every field of every record survives writing and reading: the record read back writes the same body.
TEST(Records, EveryFieldRoundTrips)
{
    Pointees p;
    for (const RoundTrip& c : roundTrips()) {
        SCOPED_TRACE(c.name);
        const auto original = create(c.name);
        c.mutate(*original, p);
        TokenWriter writer;
        // Passing the object, not a pointer to it, puts its body straight into the stream.
        writer&* original;
        // Without this check an edit that changes nothing would pass unnoticed, as two default
        // bodies are equal.
        ASSERT_NE(writer.tokens.text(), writeBody(*create(c.name)).text()) << "the edit shows in the body";

        // The stream has ids for the objects pointed at, and the reader looks them up here, so the
        // copy refers to the very objects the original does. The cast is needed because the writer
        // recorded const pointers and the map takes non-const ones.
        std::map<unsigned long long, Serialize::ISerializable*> objects;
        for (const auto& [id, object] : writer.written)
            objects[id] = const_cast<Serialize::ISerializable*>(object);
        TokenReader reader(writer.tokens.tokens, objects);
        const auto copy = create(c.name);
        reader&* copy;
        EXPECT_TRUE(reader.atEnd());
        EXPECT_EQ(writeBody(*copy).text(), writer.tokens.text());
        EXPECT_NE(copy->GetObjectId(), original->GetObjectId());
    }
}

// Deletes every record reachable from a root read from an archive.
void deleteGraph(Serialize::ISerializable* root)
{
    // Walks the graph by acting as a serializer: a record's own Serialize call leads on to
    // whatever it refers to, so no list of fields is needed here.
    class Collector : public Serialize::ISerializer
    {
    public:
        // Bases and embedded records are part of the record that holds them and go away with it,
        // so they are walked through but not collected.
        Collector& operator&(Serialize::ISerializable const& object) override
        {
            object.Serialize(*this);
            return *this;
        }
        // insert reports whether the object is new. Going on only for new ones ends the walk in a
        // cyclic graph, such as a range and its composition, and lets a shared object be deleted
        // just once.
        Collector& operator&(Serialize::ISerializable const* object) override
        {
            if (object && reached.insert(object).second)
                object->Serialize(*this);
            return *this;
        }
        // Records write their plain fields through a formatter, so one has to be there even though
        // only the references matter.
        Serialize::IFormatter& formatter() const override { return silent; }

        std::set<Serialize::ISerializable const*> reached;
        mutable Serialize::FormatterFake silent;
    } collector;
    (collector) & static_cast<const Serialize::ISerializable*>(root);
    // Deleting waits until the walk is over, because the walk still reads the objects it has
    // reached.
    for (Serialize::ISerializable const* object : collector.reached)
        delete object;
}

// The same through the XML archive, with the graph each record points into.
TEST(Records, EveryFieldRoundTripsThroughTheXmlArchive)
{
    Pointees p;
    for (const RoundTrip& c : roundTrips()) {
        SCOPED_TRACE(c.name);
        const auto original = create(c.name);
        c.mutate(*original, p);
        QMap<QString, QByteArray> pictures;
        QByteArray bytes;
        {
            Serialize::LocalContentReceiver receiver(pictures);
            const std::unique_ptr<Serialize::IFormatter> formatter(Serialize::MakeFormatter(bytes, receiver));
            const std::unique_ptr<Serialize::ISerializer> writer(Serialize::ISerializer::MakeSerializer(*formatter));
            (*writer) & static_cast<const Serialize::ISerializable*>(original.get());
        }
        Serialize::LocalContentExtractor extractor(pictures);
        Serialize::ObjectStorage storage;
        Serialize::ISerializable* copy
            = Serialize::ReadArchive(bytes, extractor, storage, [](Serialize::ISerializable const*) { return true; });
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->GetNameInArchive(), c.name);
        // The copy's references lead to newly read objects, but a reference appears in the text as
        // #, so the bodies can still be compared.
        EXPECT_EQ(writeBody(*copy).text(), writeBody(*original).text());
        // Reading made the whole graph, so all of it is deleted, whereas the objects the original
        // points at belong to p.
        deleteGraph(copy);
    }
}
// A reference to a record of another class ends the read with std::bad_cast; a null reference reads as null.
TEST(Records, ReferencesOfTheWrongClassAreRefused)
{
    Media::File file;
    Composition::Object composition;
    Media::File::Track track;
    track.file = &file;
    Media::File fileWithComposition;
    fileWithComposition.composition = &composition;
    Media::Video notAFile;
    Timeline::Object notAComposition;
    // The streams refer to the right objects; the reader resolves their ids to objects of another class.
    const std::pair<const char*, const Serialize::ISerializable*> cases[]
        = { { "Track", &track }, { "File", &fileWithComposition } };
    for (const auto& [name, record] : cases) {
        TokenWriter writer;
        writer&* record;
        // The id of file leads to a Media::Video and the id of composition to a Timeline::Object,
        // neither of which can be cast to the class the field needs.
        std::map<unsigned long long, Serialize::ISerializable*> objects { { file.GetObjectId().value(), &notAFile },
            { composition.GetObjectId().value(), &notAComposition } };
        TokenReader reader(writer.tokens.tokens, objects);
        const auto copy = create(name);
        EXPECT_THROW(reader & *copy, std::bad_cast) << name;
    }

    Media::File::Track withFile;
    // The field starts non-null, so the test sees a null overwrite it. The stream has no
    // references to resolve, so the reader gets no object map.
    withFile.file = &file;
    TokenWriter writer;
    (writer) & Media::File::Track();
    TokenReader reader(writer.tokens.tokens);
    (reader) & withFile;
    EXPECT_EQ(withFile.file, nullptr) << "a null reference reads as null";
}

TEST(Records, RunTimeFieldsAppearOnlyInTheLog)
{
    Media::Video video;
    video.forExport = true;
    EXPECT_NE(logBody(video).text().find(" resizeMode=i:0 forExport=b:true }"), std::string::npos);
    TokenWriter writer;
    (writer) & video;
    Media::Video read;
    // Set beforehand to tell a flag that reading leaves alone from one that it resets. The fresh
    // record below shows that the written record's true isn't carried over either.
    read.forExport = true;
    TokenReader(writer.tokens.tokens) & read;
    EXPECT_TRUE(read.forExport) << "reading leaves the flag as it was";
    Media::Video fresh;
    TokenReader(writer.tokens.tokens) & fresh;
    EXPECT_FALSE(fresh.forExport);

    Media::Audio audio;
    audio.forExport = true;
    EXPECT_NE(logBody(audio).text().find(" sampleFormat=i:1 forExport=b:true }"), std::string::npos);
    EXPECT_EQ(writeBody(audio).text(), kAudio);

    Timeline::Object timeline;
    Composition::Object composition;
    timeline.composition = &composition;
    EXPECT_EQ(writeBody(timeline).text().find("composition"), std::string::npos);
    // The constants end in a space and a closing brace. substr drops the brace, so that forExport
    // goes in as the last field before a new one. A composition that is set shows as #.
    EXPECT_EQ(logBody(timeline).text(),
        "Timeline::Object{ BaseOfObject=" + kVideo.substr(0, kVideo.size() - 1) + "forExport=b:false } BaseOfObject="
            + kAudio.substr(0, kAudio.size() - 1) + "forExport=b:false } composition=# clips=[0 ] links=[0 ] }");

    Media::Source<Media::Video> videoSource;
    Media::Source<Media::Audio> audioSource;
    EXPECT_EQ(writeBody(videoSource).text(), "MediaSourceVideo{ }");
    EXPECT_EQ(writeBody(audioSource).text(), "MediaSourceAudio{ }");
    videoSource.source = &video;
    videoSource.effects = { nullptr };
    EXPECT_EQ(logBody(videoSource).text(),
        "MediaSourceVideo{ source=# from=l:0 to=l:0 angle=i:0 volume=i:100 effects=[1 (1 Data=null ) ] }");
}

TEST(Records, CopiesTakeNewIdsAndAssignmentKeepsIt)
{
    Timeline::Clip clip;
    Timeline::Object timeline;
    timeline.clips[&clip].duration = 100;
    timeline.links[&clip].offset = 5;
    // The copy is shallow: its maps have the same clip addresses as keys, and the timeline itself
    // gets a new id.
    const Timeline::Object copy(timeline);
    EXPECT_NE(copy.GetObjectId(), timeline.GetObjectId());
    EXPECT_EQ(copy.clips.begin()->first, &clip);
    EXPECT_EQ(copy.links.begin()->first, &clip);

    Timeline::Object target;
    const Serialize::ObjectId targetId = target.GetObjectId();
    // The id belongs to the object, not to its contents, so target takes over the clips and keeps
    // targetId.
    target = timeline;
    EXPECT_EQ(target.GetObjectId(), targetId);
    EXPECT_EQ(target.clips.at(&clip).duration, 100);

    Composition::Object composition, other;
    Composition::Range range;
    composition.ranges = { &range };
    composition.range = &range;
    // Move assignment acts as a copy here, so both compositions list the same range afterwards.
    other = std::move(composition);
    EXPECT_EQ(composition.ranges.size(), 1u) << "moving leaves the source intact";
    EXPECT_EQ(other.range, &range);
    EXPECT_NE(Composition::Object(other).GetObjectId(), other.GetObjectId());

    Media::File file;
    Media::File::Track::Video track;
    file.videoTracks = { &track };
    // Any non-null address will do, since the test compares the pointer and doesn't read through
    // it.
    file.path = reinterpret_cast<const Types::String*>(&track);
    const Media::File fileCopy(file);
    EXPECT_NE(fileCopy.GetObjectId(), file.GetObjectId());
    EXPECT_EQ(fileCopy.videoTracks, file.videoTracks);
    EXPECT_EQ(fileCopy.path, file.path);
    file.toDefaults();
    EXPECT_TRUE(file.videoTracks.empty());
    EXPECT_EQ(file.path, nullptr);

    Overlay::Preset preset;
    preset.items.resize(1);
    const Overlay::Preset presetCopy(preset);
    // Items are held by value, so copying the preset copies them too, and each copied item and the
    // pen inside it take new ids.
    EXPECT_NE(presetCopy.items[0].GetObjectId(), preset.items[0].GetObjectId());
    EXPECT_NE(presetCopy.items[0].outline.GetObjectId(), preset.items[0].outline.GetObjectId());
}

TEST(Records, RunTimeSourcesAreNotRegistered)
{
    for (const char* name : { "MediaSourceVideo", "MediaSourceAudio", "VideoEffect" }) {
        try {
            // create has to throw, so the next line runs only when a name turns out to be
            // registered. Catching by hand gives access to the message, which is compared with its
            // exact spelling.
            create(name);
            ADD_FAILURE() << name;
        } catch (const std::domain_error& e) {
            EXPECT_EQ(std::string(e.what()), std::string("Unregistred object type detected: ") + name);
        }
    }
}

TEST(Records, TransitionsAndTitlesNameTheirDragAndDropTypes)
{
    // Equal addresses show that the classes refer to the StaticData strings rather than holding
    // copies of them.
    EXPECT_EQ(&Transition::Object::mimeType, &StaticData::transitionMimeType);
    EXPECT_EQ(&Overlay::Preset::mimeType, &StaticData::overlayMimeType);
    EXPECT_EQ(Transition::Object::mimeType, QString("x-application/TransitionObject-serialized"));
    EXPECT_EQ(Overlay::Preset::mimeType, QString("x-application/OverlayPreset-serialized"));
}

TEST(Records, AMarkerKeepsItsCompositionOutOfArchives)
{
    Composition::Object composition;
    Composition::Marker marker;
    // parent is not among the written fields, so the marker read back has none even though it is
    // set here.
    marker.parent = &composition;
    marker.position = 42;
    TokenWriter writer;
    (writer) & marker;
    EXPECT_EQ(writer.tokens.text(), "Marker{ position=l:42 user=b:false }");
    Composition::Marker read;
    TokenReader(writer.tokens.tokens) & read;
    EXPECT_EQ(read.parent, nullptr);
    EXPECT_EQ(read.position, 42);
}

TEST(Records, MarkerChangesLogAtTheQuietLevel)
{
    Composition::Marker marker, old;
    // A marker logs at 35 both as Changed and as Change. The other two checks show that neither
    // the marker nor the change is enough by itself: an added marker and a changed range stay at
    // 25.
    EXPECT_EQ(Message::Types::levelOf(Message::Types::Changed<Composition::Marker>(&marker, &old)), 35);
    EXPECT_EQ(Message::Types::levelOf(Message::Types::Change<Composition::Marker>(&marker, &old)), 35);
    EXPECT_EQ(Message::Types::levelOf(Message::Types::Added<Composition::Marker>(&marker)), 25);
    Composition::Range range, oldRange;
    EXPECT_EQ(Message::Types::levelOf(Message::Types::Changed<Composition::Range>(&range, &oldRange)), 25);
}

TEST(Records, EffectKinds)
{
    // A new AutoEnhance already has its id and tag, unlike a plain Effect::Object, which starts
    // with id 0 and an empty tag. Both report VIDEO_EFFECT.
    const Effect::AutoEnhance enhance;
    EXPECT_EQ(enhance.id, 1u);
    EXPECT_EQ(enhance.tag, "effect_auto_enhance");
    EXPECT_FALSE(enhance.magicEnhance || enhance.autoContrast || enhance.autoSaturation || enhance.autoWhiteBalance);
    EXPECT_EQ(enhance.type(), Effect::Object::VIDEO_EFFECT);
    EXPECT_EQ(Effect::Object().type(), Effect::Object::VIDEO_EFFECT);
}

} // namespace
