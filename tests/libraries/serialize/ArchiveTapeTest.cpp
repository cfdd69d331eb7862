#include "TestRecords.h"
#include "TokenStream.h"

#include "serialize/ArchiveTape.h"
#include "serialize/Bundle.h"
#include "serialize/LocalContent.h"
#include "serialize/Predeclarator.h"
#include "serialize/Resolver.h"
#include "serialize/SerializerFake.h"
#include "serialize/XmlArchive.h"

#include <QColor>
#include <QPixmap>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <limits>
#include <memory>

using namespace SerializeTest;

namespace {

void recordInto(Serialize::ArchiveTape& tape, Serialize::ISerializable const* root)
{
    std::unique_ptr<Serialize::ISerializer> writer(Serialize::ISerializer::MakeSerializer(tape));
    (*writer) & root;
}

// The two ways a tape takes a root: as the formatter of a writer, and by its own walk of each object once.
struct Recording
{
    const char* what;
    void (*into)(Serialize::ArchiveTape& tape, Serialize::ISerializable const* root);
};
Recording const recordings[] = {
    { "through a writer", recordInto },
    { "walked once", [](Serialize::ArchiveTape& tape, Serialize::ISerializable const* root) { tape.Record(root); } },
};

std::vector<Token> replayedTokens(Serialize::ArchiveTape const& tape)
{
    TokenRecorder recorder;
    EXPECT_TRUE(tape.Replay(recorder));
    return recorder.tokens;
}

// A node with a value of every kind, a peer, shared children and more tokens than a block of the tape holds.
struct TapedGraph
{
    TapedGraph()
    {
        root.label = "root \xc3\xa9";
        root.count = std::numeric_limits<long long>::min();
        root.flag = true;
        root.small = 7;
        root.big = std::numeric_limits<unsigned long long>::max();
        root.title = &title;
        root.peer = &other;
        root.leaf.ratio = -2.25;
        other.peer = &root;
        other.title = nullptr;
        for (int i = 0; i < 1500; ++i) {
            Leaf leaf;
            leaf.number = -i;
            leaf.ratio = i / 3.0;
            root.leaves.push_back(leaf);
            root.children.push_back(i % 2 ? &other : &derived);
        }
        root.placements[&other].number = 5;
        derived.extra = 11;
        derived.label = "derived";
    }
    Types::String title { QStringLiteral("a title") };
    Node root, other;
    Derived derived;
};

} // namespace

// What the tape replays is what the writer gave it, token for token, whatever becomes of the graph afterwards; a tape
// cleared and used again holds only its new recording.
TEST(ArchiveTape, ReplaysTheStreamItRecordedAfterTheGraphChanged)
{
    auto graph = std::make_unique<TapedGraph>();
    Leaf single;
    single.number = 3;
    struct Case
    {
        const char* what;
        Serialize::ISerializable const* root;
    } const cases[] = {
        { "a graph of every kind of value", &graph->root },
        { "a derived object", &graph->derived },
        { "one leaf", &single },
        { "no root", nullptr },
    };
    for (Recording const& recording : recordings) {
        Serialize::ArchiveTape reused;
        for (Case const& c : cases) {
            std::string const expected = streamText(writeRoot(c.root));
            Serialize::ArchiveTape tape;
            recording.into(tape, c.root);
            reused.Clear();
            recording.into(reused, c.root);
            EXPECT_EQ(streamText(replayedTokens(tape)), expected) << c.what << ", " << recording.what;
            EXPECT_EQ(streamText(replayedTokens(reused)), expected)
                << c.what << ", into a tape used before, " << recording.what;
        }
    }

    for (Recording const& recording : recordings) {
        graph = std::make_unique<TapedGraph>();
        std::string const before = streamText(writeRoot(&graph->root));
        Serialize::ArchiveTape tape;
        recording.into(tape, &graph->root);
        graph->title = QStringLiteral("changed");
        graph->root.label = "changed";
        graph->root.leaves.clear();
        EXPECT_NE(streamText(writeRoot(&graph->root)), before);
        EXPECT_EQ(streamText(replayedTokens(tape)), before) << recording.what;
        graph.reset();
        EXPECT_EQ(streamText(replayedTokens(tape)), before) << "the graph is gone, " << recording.what;
    }
}

// Counts the walks of its body.
class Walked : public Serialize::ISerializable
{
public:
    static char const* NameInArchive() { return "Test::Walked"; }
    std::string GetNameInArchive() const override { return NameInArchive(); }
    void Serialize(Serialize::ISerializer& archive) const override
    {
        ++walks;
        body(archive, *this);
    }
    void Deserialize(Serialize::IDeserializer& archive) override { body(archive, *this); }
    void Logging(Serialize::ILogger& archive) const override { body(archive, *this); }
    template <class Archive> void InteractionWithArchive(Archive& archive)
    {
        field(archive, "next", next);
        field(archive, "node", node);
        field(archive, "held", held);
    }

    mutable int walks = 0;
    Walked const* next = nullptr;
    Node const* node = nullptr;
    Node held;
};

// The writer's dry run follows pointers, not ids, and lists an object where it first meets it, by pointer or held by
// value: a tape that walks each object once gives the list and the bodies in the writer's order all the same.
TEST(ArchiveTape, RecordsARootAsTheWriterWritesItWalkingEachObjectOnce)
{
    TapedGraph graph;
    // Pointed at before its holder's body holds it, and after.
    graph.root.leafPointer = &graph.other.leaf;
    graph.other.leafPointer = &graph.root.leaves[3];
    graph.other.anything = &graph.root.placements[&graph.other];
    graph.derived.anything = &graph.root.leaf;
    graph.derived.peer = &graph.derived;
    // Ids that name objects of no body: the writer's own list of a graph, as a root.
    Node named;
    Serialize::Predeclarator list;
    {
        Serialize::Resolver resolver;
        Serialize::SerializerFake<Serialize::ISerializer> dryRun(resolver, list);
        (dryRun) & static_cast<Serialize::ISerializable const*>(&named);
    }
    Walked ring[3];
    for (int i = 0; i < 3; ++i) {
        ring[i].next = &ring[(i + 1) % 3];
        ring[i].node = i == 0 ? &ring[2].held : &graph.root;
        ring[i].held.peer = &ring[(i + 2) % 3].held;
    }
    struct Case
    {
        const char* what;
        Serialize::ISerializable const* root;
    } const cases[] = {
        { "pointers to objects held by value", &graph.root },
        { "an object that points at itself", &graph.derived },
        { "a list of ids", &list },
        { "a ring", &ring[0] },
    };
    for (Case const& c : cases) {
        std::string const expected = streamText(writeRoot(c.root));
        for (Walked const& each : ring)
            each.walks = 0;
        Serialize::ArchiveTape tape;
        tape.Record(c.root);
        EXPECT_EQ(streamText(replayedTokens(tape)), expected) << c.what;
    }
    for (Walked const& each : ring)
        EXPECT_EQ(each.walks, 1) << "a recording walks each object once";

    // The snapshot of a project is taken that way.
    for (Walked const& each : ring)
        each.walks = 0;
    std::unique_ptr<Serialize::ArchiveTape> snapshot = State::SnapshotBundle(&ring[1]);
    for (Walked const& each : ring)
        EXPECT_EQ(each.walks, 1) << "a snapshot walks each object once";
    EXPECT_EQ(streamText(replayedTokens(*snapshot)), streamText(writeRoot(&ring[1])));
}

// Two roots written through one writer share what the first declared and wrote: the tape keeps each root's list in
// its place and replays both as the writer gave them to a formatter of its own.
TEST(ArchiveTape, ReplaysTheListOfEachRootInItsPlace)
{
    TapedGraph graph;
    Node second;
    second.peer = &graph.root;
    second.label = "second";
    const auto writeBoth = [&](Serialize::IFormatter& formatter) {
        std::unique_ptr<Serialize::ISerializer> writer(Serialize::ISerializer::MakeSerializer(formatter));
        (*writer) & static_cast<Serialize::ISerializable const*>(&graph.root);
        (*writer) & static_cast<Serialize::ISerializable const*>(&second);
    };
    TokenRecorder direct;
    writeBoth(direct);
    Serialize::ArchiveTape tape;
    writeBoth(tape);
    std::string const expected = streamText(direct.tokens);
    std::string const list = "{Predeclarator#?";
    auto const first = expected.find(list);
    ASSERT_NE(first, std::string::npos);
    ASSERT_NE(expected.find(list, first + 1), std::string::npos) << "each root has a list";
    EXPECT_EQ(streamText(replayedTokens(tape)), expected);
    EXPECT_EQ(streamText(replayedTokens(tape)), expected) << "a second replay";
}

// Names its fields in one buffer that each name overwrites.
class NamedOnTheFly : public Serialize::ISerializable
{
public:
    static char const* NameInArchive() { return "Test::NamedOnTheFly"; }
    std::string GetNameInArchive() const override { return NameInArchive(); }
    void Serialize(Serialize::ISerializer& archive) const override { body(archive, *this); }
    void Deserialize(Serialize::IDeserializer& archive) override { body(archive, *this); }
    void Logging(Serialize::ILogger& archive) const override { body(archive, *this); }
    template <class Archive> void InteractionWithArchive(Archive& archive)
    {
        for (int i = 0; i < 3; ++i) {
            std::snprintf(name, sizeof name, "field%d", i);
            field(archive, name, values[i]);
        }
    }

    char name[16] = {};
    int values[3] = { 4, 5, 6 };
};

// A name is kept by its letters, not by where it was: one address that holds a new name each time gives each.
TEST(ArchiveTape, KeepsEachNameThatOneAddressHeld)
{
    NamedOnTheFly named;
    std::string const expected = streamText(writeRoot(&named));
    ASSERT_NE(expected.find("field2"), std::string::npos);
    for (Recording const& recording : recordings) {
        Serialize::ArchiveTape tape;
        recording.into(tape, &named);
        recording.into(tape, &named);
        tape.Clear();
        recording.into(tape, &named);
        EXPECT_EQ(streamText(replayedTokens(tape)), expected) << recording.what;
    }
}

// Names given with no value after them: two in a row, one before the end of a body, one after it.
class LooseNames : public Serialize::ISerializable
{
public:
    static char const* NameInArchive() { return "Test::LooseNames"; }
    std::string GetNameInArchive() const override { return NameInArchive(); }
    void Serialize(Serialize::ISerializer& archive) const override
    {
        body(archive, *this);
        archive.formatter().write(Serialize::Name { "after", nullptr });
    }
    void Deserialize(Serialize::IDeserializer&) override { }
    void Logging(Serialize::ILogger&) const override { }
    template <class Archive> void InteractionWithArchive(Archive& archive)
    {
        archive.formatter().write(Serialize::Name { "first", nullptr });
        field(archive, "value", value);
        field(archive, "held", held);
        field(archive, "peer", peer);
        archive.formatter().write(Serialize::Name { "last", nullptr });
    }

    int value = 9;
    Leaf held;
    LooseNames const* peer = nullptr;
};

// The tape keeps a field's name with its value: a name that has none is replayed all the same, in its place.
TEST(ArchiveTape, ReplaysNamesThatHaveNoValue)
{
    LooseNames root, peer;
    root.peer = &peer;
    std::string const expected = streamText(writeRoot(&root));
    ASSERT_NE(expected.find("after"), std::string::npos);
    for (Recording const& recording : recordings) {
        Serialize::ArchiveTape tape;
        recording.into(tape, &root);
        EXPECT_EQ(streamText(replayedTokens(tape)), expected) << recording.what;
    }

    TokenRecorder direct;
    Serialize::ArchiveTape tape;
    for (Serialize::IFormatter* formatter :
        { static_cast<Serialize::IFormatter*>(&direct), static_cast<Serialize::IFormatter*>(&tape) }) {
        formatter->write(Serialize::Name { "alone", nullptr });
        formatter->write(Serialize::Name { "number", nullptr });
        formatter->write(3);
        formatter->write(Serialize::Name { "end", nullptr });
    }
    EXPECT_EQ(streamText(replayedTokens(tape)), streamText(direct.tokens));
}

// A picture met twice is one picture of the replay, with the pixels it had when it was recorded.
TEST(ArchiveTape, KeepsEachPictureOnceAsItWas)
{
    QPixmap red(4, 3);
    red.fill(Qt::red);
    Types::Image shown(red);
    Picture both;
    both.first = &shown;
    both.second = &shown;
    Picture one;
    one.first = &shown;
    for (Recording const& recording : recordings) {
        shown = red;
        Serialize::ArchiveTape tape;
        recording.into(tape, &both);
        QPixmap blue(4, 3);
        blue.fill(Qt::blue);
        shown = blue;

        QByteArray xml;
        QMap<QString, QByteArray> images;
        Serialize::Pictures pictures;
        Serialize::LocalContentReceiver receiver(images, &pictures);
        {
            std::unique_ptr<Serialize::IFormatter> formatter(Serialize::MakeFormatter(xml, receiver));
            EXPECT_TRUE(tape.Replay(*formatter)) << recording.what;
        }
        ASSERT_EQ(pictures.size(), 1) << recording.what;
        EXPECT_EQ(pictures.first().size(), QSize(4, 3)) << recording.what;
        EXPECT_EQ(pictures.first().toImage().pixelColor(1, 1), QColor(Qt::red)) << recording.what;
        EXPECT_EQ(xml.count(pictures.firstKey().toUtf8()), 2) << "both fields name the one picture, " << recording.what;
    }
}

TEST(ArchiveTape, AReplayStopsWhenAsked)
{
    TapedGraph graph;
    for (Recording const& recording : recordings) {
        Serialize::ArchiveTape tape;
        recording.into(tape, &graph.root);
        std::atomic<bool> stop { true };
        TokenRecorder recorder;
        EXPECT_FALSE(tape.Replay(recorder, &stop)) << recording.what;
        EXPECT_LT(recorder.tokens.size(), 4096u) << recording.what;
        stop = false;
        TokenRecorder whole;
        EXPECT_TRUE(tape.Replay(whole, &stop)) << recording.what;
        EXPECT_EQ(streamText(whole.tokens), streamText(writeRoot(&graph.root))) << recording.what;
    }
}
