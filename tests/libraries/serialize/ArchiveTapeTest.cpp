#include "TestRecords.h"
#include "TokenStream.h"

#include "serialize/ArchiveTape.h"
#include "serialize/LocalContent.h"
#include "serialize/XmlArchive.h"

#include <QColor>
#include <QPixmap>

#include <gtest/gtest.h>

#include <atomic>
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
    Serialize::ArchiveTape reused;
    for (Case const& c : cases) {
        std::string const expected = streamText(writeRoot(c.root));
        Serialize::ArchiveTape tape;
        recordInto(tape, c.root);
        reused.Clear();
        recordInto(reused, c.root);
        EXPECT_EQ(streamText(replayedTokens(tape)), expected) << c.what;
        EXPECT_EQ(streamText(replayedTokens(reused)), expected) << c.what << ", into a tape used before";
    }

    std::string const before = streamText(writeRoot(&graph->root));
    Serialize::ArchiveTape tape;
    recordInto(tape, &graph->root);
    graph->title = QStringLiteral("changed");
    graph->root.label = "changed";
    graph->root.leaves.clear();
    EXPECT_NE(streamText(writeRoot(&graph->root)), before);
    EXPECT_EQ(streamText(replayedTokens(tape)), before);
    graph.reset();
    EXPECT_EQ(streamText(replayedTokens(tape)), before) << "the graph is gone";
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
    Serialize::ArchiveTape tape;
    recordInto(tape, &both);
    QPixmap blue(4, 3);
    blue.fill(Qt::blue);
    shown = blue;

    QByteArray xml;
    QMap<QString, QByteArray> images;
    Serialize::Pictures pictures;
    Serialize::LocalContentReceiver receiver(images, &pictures);
    {
        std::unique_ptr<Serialize::IFormatter> formatter(Serialize::MakeFormatter(xml, receiver));
        EXPECT_TRUE(tape.Replay(*formatter));
    }
    ASSERT_EQ(pictures.size(), 1);
    EXPECT_EQ(pictures.first().size(), QSize(4, 3));
    EXPECT_EQ(pictures.first().toImage().pixelColor(1, 1), QColor(Qt::red));
    EXPECT_EQ(xml.count(pictures.firstKey().toUtf8()), 2) << "both fields name the one picture";
}

TEST(ArchiveTape, AReplayStopsWhenAsked)
{
    TapedGraph graph;
    Serialize::ArchiveTape tape;
    recordInto(tape, &graph.root);
    std::atomic<bool> stop { true };
    TokenRecorder recorder;
    EXPECT_FALSE(tape.Replay(recorder, &stop));
    EXPECT_LT(recorder.tokens.size(), 4096u);
    stop = false;
    TokenRecorder whole;
    EXPECT_TRUE(tape.Replay(whole, &stop));
    EXPECT_EQ(streamText(whole.tokens), streamText(writeRoot(&graph.root)));
}
