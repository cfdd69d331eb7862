#include "TestRecords.h"
#include "TokenStream.h"

#include "serialize/Deserializer.h"

#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <memory>
#include <random>
#include <vector>

using namespace SerializeTest;
using Serialize::ObjectId;

namespace {

// Reads one root from the tokens; the objects read belong to the caller, their strings to `storage`.
Serialize::ISerializable* readRoot(std::vector<Token> tokens, Serialize::ObjectStorage& storage)
{
    TokenPlayer player(tokens, storage);
    std::unique_ptr<Serialize::IDeserializer> reader(Serialize::IDeserializer::MakeDeserializer(player));
    Serialize::ISerializable* root = nullptr;
    (*reader) & root;
    return root;
}

// Every id in the stream text replaced by "#", so two streams of the same shape compare equal.
std::string shape(std::vector<Token> const& tokens)
{
    std::string const text = streamText(tokens);
    std::string result;
    for (std::size_t i = 0; i < text.size(); ++i) {
        result += text[i];
        if (text[i] == '#' || text[i] == '@') {
            result += '#';
            while (i + 1 < text.size() && std::isdigit(static_cast<unsigned char>(text[i + 1])))
                ++i;
        }
    }
    return result;
}

// Deletes the objects read from a graph of nodes: the root, everything it points at, and what that points at.
void deleteGraph(std::set<Serialize::ISerializable const*> objects)
{
    for (auto const* object : objects)
        delete object;
}

std::set<Serialize::ISerializable const*> reachable(Node const* root)
{
    std::set<Serialize::ISerializable const*> seen;
    std::vector<Node const*> open { root };
    while (!open.empty()) {
        Node const* node = open.back();
        open.pop_back();
        if (!node || !seen.insert(node).second)
            continue;
        open.push_back(node->peer);
        for (auto const* child : node->children)
            open.push_back(child);
        for (auto const& entry : node->placements)
            open.push_back(entry.first);
        if (node->leafPointer && node->leafPointer != &node->leaf)
            seen.insert(node->leafPointer);
    }
    return seen;
}

struct Graph
{
    Node a, b, c;
    Leaf free;
    Types::String title { QStringLiteral("Titel mit Ümlaut") };

    Graph()
    {
        a.label = "root";
        a.count = -1234567890123LL;
        a.flag = true;
        a.small = 4000000000u;
        a.big = 18000000000000000000ull;
        a.title = &title;
        a.peer = &b; // b's body comes after a's: a forward reference
        b.peer = &a; // and back: a cycle
        c.peer = &c;
        a.children = { &b, &c, &b };
        a.leaf.number = 11;
        a.leaf.ratio = 0.1234567;
        a.leafPointer = &a.leaf; // a pointer to a member held by value
        b.leafPointer = &free;
        free.number = 77;
        a.leaves.resize(2);
        a.leaves[1].number = 2;
        a.placements[&c].number = 3;
        a.anything = &free;
    }
};

} // namespace

TEST(GraphReader, RoundTripKeepsValuesSharingCyclesAndMembers)
{
    Graph graph;
    auto const tokens = writeRoot(&graph.a);
    Serialize::ObjectStorage storage;
    int const liveBefore = Counted::live;
    auto* root = dynamic_cast<Node*>(readRoot(tokens, storage));
    ASSERT_TRUE(root);

    EXPECT_EQ(root->label, "root");
    EXPECT_EQ(root->count, -1234567890123LL);
    EXPECT_TRUE(root->flag);
    EXPECT_EQ(root->small, 4000000000u);
    EXPECT_EQ(root->big, 18000000000000000000ull);
    ASSERT_TRUE(root->title);
    EXPECT_EQ(*root->title, graph.title);
    EXPECT_EQ(storage.StringCount(), 1);
    EXPECT_EQ(root->leaf.number, 11);
    EXPECT_EQ(root->leaf.ratio, 0.1234567);

    Node const* b = root->peer;
    ASSERT_TRUE(b);
    EXPECT_EQ(b->peer, root);
    ASSERT_EQ(root->children.size(), 3u);
    EXPECT_EQ(root->children[0], b);
    EXPECT_EQ(root->children[2], b);
    Node const* c = root->children[1];
    EXPECT_EQ(c->peer, c);
    EXPECT_EQ(root->leafPointer, &root->leaf);
    ASSERT_TRUE(b->leafPointer);
    EXPECT_EQ(b->leafPointer->number, 77);
    EXPECT_EQ(root->anything, b->leafPointer);
    ASSERT_EQ(root->leaves.size(), 2u);
    EXPECT_EQ(root->leaves[1].number, 2);
    ASSERT_EQ(root->placements.count(c), 1u);
    EXPECT_EQ(root->placements.at(c).number, 3);

    // New objects with new ids; the graph has exactly the written shape.
    EXPECT_NE(root->GetObjectId(), graph.a.GetObjectId());
    // Three nodes with a leaf each, the free leaf, and the root's two sequence leaves and one map leaf.
    EXPECT_EQ(Counted::live - liveBefore, 10);
    EXPECT_EQ(shape(writeRoot(root)), shape(tokens));

    auto objects = reachable(root);
    deleteGraph(objects);
    EXPECT_EQ(Counted::live, liveBefore);
}

TEST(GraphReader, NullRootAndDanglingReferencesReadAsNull)
{
    Serialize::ObjectStorage storage;
    EXPECT_EQ(readRoot(writeRoot(nullptr), storage), nullptr);

    // A reference to an id that no record declares reads as null and does not stop the read.
    Node a, b;
    a.peer = &b;
    a.label = "kept";
    auto tokens = writeRoot(&a);
    for (std::size_t i = 1; i < tokens.size(); ++i)
        if (tokens[i].kind == Token::Ref && tokens[i - 1].text == "peer" && tokens[i].number != 0)
            tokens[i].number = 999999999;
    TokenPlayer player(tokens, storage);
    Serialize::Deserializer reader(player);
    Serialize::ISerializable* root = nullptr;
    (reader) & root;
    auto* node = dynamic_cast<Node*>(root);
    ASSERT_TRUE(node);
    EXPECT_EQ(node->label, "kept");
    EXPECT_EQ(node->peer, nullptr);
    EXPECT_EQ(reader.CreatedObjects().size(), 2u); // b was still created: it is declared, only no longer referenced
    for (auto* object : reader.CreatedObjects())
        delete object;
}

TEST(GraphReader, FailedReadsRaiseAndLeaveNothingBehind)
{
    Node a, b;
    Unregistered stranger;
    a.peer = &b;
    a.anything = &stranger;
    auto const unregisteredStream = writeRoot(&a);

    // The reference to a Leaf pointer now names a node: the cast in the reading class fails.
    Leaf leaf;
    Node holder;
    holder.leafPointer = &leaf;
    holder.peer = &b;
    auto wrongClassStream = writeRoot(&holder);
    for (Token& token : wrongClassStream)
        if (token.kind == Token::Ref && token.number == leaf.GetObjectId().value())
            token.number = b.GetObjectId().value();

    Serialize::ObjectStorage storage;
    int const liveBefore = Counted::live;
    try {
        readRoot(unregisteredStream, storage);
        FAIL() << "no exception";
    } catch (std::domain_error const& error) {
        EXPECT_STREQ(error.what(), "Unregistred object type detected: Test::Unregistered");
    }
    EXPECT_EQ(Counted::live, liveBefore);
    EXPECT_THROW(readRoot(wrongClassStream, storage), std::bad_cast);
    EXPECT_EQ(Counted::live, liveBefore);
}

TEST(GraphReader, EveryTruncationOfAStreamFailsWithoutLeaks)
{
    Graph graph;
    auto const tokens = writeRoot(&graph.a);
    int const liveBefore = Counted::live;
    for (std::size_t length = 0; length < tokens.size(); ++length) {
        Serialize::ObjectStorage storage;
        std::vector<Token> const cut(tokens.begin(), tokens.begin() + length);
        EXPECT_THROW(readRoot(cut, storage), std::runtime_error) << "cut after " << length << " tokens";
        EXPECT_EQ(Counted::live, liveBefore) << "cut after " << length << " tokens";
    }
}

TEST(GraphReader, HostileCountsAllocateNoMoreThanTheStreamHolds)
{
    Node a;
    a.children = { &a };
    auto tokens = writeRoot(&a);
    for (std::size_t i = 1; i < tokens.size(); ++i)
        if (tokens[i].kind == Token::ArrayStart && tokens[i - 1].text == "children")
            tokens[i].number = 0x7fffffff;
    Serialize::ObjectStorage storage;
    int const liveBefore = Counted::live;
    EXPECT_THROW(readRoot(tokens, storage), std::runtime_error);
    EXPECT_EQ(Counted::live, liveBefore);
}

TEST(GraphReader, ShortMemberListLeavesMembersUnbound)
{
    // The stream lists no by-value member of the root (as if its class once had none): the member stays unbound,
    // so the pointer to it reads as null, and nothing reads past the end of a list.
    Node a;
    a.leafPointer = &a.leaf;
    auto tokens = writeRoot(&a);
    std::vector<Token> edited;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        bool const rootRefs = tokens[i].kind == Token::Name && tokens[i].text == "refs" && tokens[i + 1].number == 1;
        edited.push_back(tokens[i]);
        if (rootRefs) {
            edited.push_back(Token(Token::ArrayStart, {}, 0));
            edited.push_back(Token(Token::ArrayEnd));
            i += 6; // the array start, its one item of four tokens, and its end
        }
    }
    ASSERT_EQ(edited.size() + 4, tokens.size());
    Serialize::ObjectStorage storage;
    std::unique_ptr<Serialize::ISerializable> root(readRoot(edited, storage));
    auto* node = dynamic_cast<Node*>(root.get());
    ASSERT_TRUE(node);
    EXPECT_EQ(node->leafPointer, nullptr);
}

// Graphs around and well beyond the sizes at which the engine's indexes change form (a list indexes itself from 16
// records on, tables grow, the writer forgets thousands of transient ids while it records objects): every pointer,
// including pointers to members held by value inside other objects, must come back bound to the matching new object.
TEST(GraphReader, LargeGraphsKeepEveryBinding)
{
    for (int const count : { 1, 15, 16, 17, 3000 }) {
        SCOPED_TRACE(count);
        std::mt19937 random(static_cast<unsigned>(count));
        std::vector<std::unique_ptr<Node>> nodes;
        for (int i = 0; i < count; ++i)
            nodes.push_back(std::make_unique<Node>());
        Node root;
        std::vector<int> peerOf(count), leafOf(count);
        for (int i = 0; i < count; ++i) {
            Node& node = *nodes[i];
            node.count = i;
            node.leaf.number = i;
            peerOf[i] = static_cast<int>(random() % count);
            leafOf[i] = static_cast<int>(random() % count);
            node.peer = nodes[peerOf[i]].get();
            node.leafPointer = &nodes[leafOf[i]]->leaf;
            if (i % 7 == 0)
                root.placements[nodes[(i * 31) % count].get()].number = i;
            root.children.push_back(&node);
        }

        auto const tokens = writeRoot(&root);
        Serialize::ObjectStorage storage;
        std::unique_ptr<Node> read(dynamic_cast<Node*>(readRoot(tokens, storage)));
        ASSERT_TRUE(read);
        std::vector<std::unique_ptr<Node const>> owned;
        for (Node const* child : read->children)
            owned.emplace_back(child);
        ASSERT_EQ(read->children.size(), static_cast<std::size_t>(count));

        std::map<Node const*, int> indexOf;
        for (int i = 0; i < count; ++i)
            indexOf[read->children[i]] = i;
        ASSERT_EQ(indexOf.size(), static_cast<std::size_t>(count)); // one new object per written object
        for (int i = 0; i < count; ++i) {
            Node const* node = read->children[i];
            ASSERT_EQ(node->count, i);
            ASSERT_EQ(node->peer, read->children[peerOf[i]]) << "node " << i;
            ASSERT_EQ(node->leafPointer, &read->children[leafOf[i]]->leaf) << "node " << i;
        }
        ASSERT_EQ(read->placements.size(), root.placements.size());
        for (auto const& [key, leaf] : read->placements)
            EXPECT_EQ(leaf.number, root.placements.at(nodes[indexOf.at(key)].get()).number);
    }
}

TEST(ContainerWalks, ReadingAppendsToSequencesAndReplacesMapValues)
{
    TokenRecorder recorder;
    std::unique_ptr<Serialize::ISerializer> writer(Serialize::ISerializer::MakeSerializer(recorder));
    std::deque<ObjectId> const written { ObjectId(5), ObjectId(7) };
    std::map<std::string, std::deque<ObjectId>> const writtenMap { { "b", { ObjectId(2) } } };
    (*writer) & written;
    (*writer) & writtenMap;

    Serialize::ObjectStorage storage;
    TokenPlayer player(recorder.tokens, storage);
    Serialize::Deserializer reader(player);
    std::deque<ObjectId> sequence { ObjectId(1) };
    std::map<std::string, std::deque<ObjectId>> map { { "a", { ObjectId(1) } }, { "b", { ObjectId(8), ObjectId(9) } } };
    (reader) & sequence;
    (reader) & map;
    EXPECT_TRUE(player.atEnd());
    EXPECT_EQ(sequence, (std::deque<ObjectId> { ObjectId(1), ObjectId(5), ObjectId(7) }));
    EXPECT_EQ(map.at("a"), std::deque<ObjectId> { ObjectId(1) });
    EXPECT_EQ(map.at("b"), std::deque<ObjectId> { ObjectId(2) });
}
