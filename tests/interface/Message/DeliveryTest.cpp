// Delivery order and re-entrant use of subscriptions while a message is being delivered.
#include "HandlerErrors.h"
#include "Probe.h"

#include "CaseName.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <new>
#include <optional>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using Probe::Journal;
using Probe::Ping;
using Probe::Pong;
using Probe::Record;

class Listener : public Message::Subscriber<Ping>
{
public:
    Listener(Journal& journal, std::string name)
        : Message::Details::Agent(std::move(name), false)
        , journal(journal)
    { }
    void notify(const Ping&) override
    {
        journal(agentName());
        if (onPing)
            onPing();
    }
    std::function<void()> onPing;

private:
    Journal& journal;
};

class Sender : public Message::Publisher<Ping, Pong>
{
public:
    Sender()
        : Message::Details::Agent("sender", false)
    { }
};

// Listeners live in one array, so their addresses ascend with their index.
struct Stage
{
    Journal journal;
    Record first;
    Record second;
    Sender sender;
    std::array<std::optional<Listener>, 4> slots;

    Stage()
    {
        for (std::size_t i = 0; i < slots.size(); ++i)
            slots[i].emplace(journal, "a" + std::to_string(i));
    }
    Listener& at(std::size_t i) { return *slots[i]; }
    void ping(const Record* object)
    {
        Ping message;
        message.object = object;
        sender.publish(message);
    }
};

struct DeliveryCase
{
    const char* name;
    std::function<void(Stage&)> arrange;
    std::vector<const char*> publishAbout; // "first", "second" or "null", sent in order
    std::vector<std::string> expected;
};

const Record* objectNamed(Stage& stage, const std::string& name)
{
    if (name == "first")
        return &stage.first;
    if (name == "second")
        return &stage.second;
    return nullptr;
}

class DeliveryOrder : public ::testing::TestWithParam<DeliveryCase>
{
};

TEST_P(DeliveryOrder, CallsTheAgentsThePartsPromise)
{
    Stage stage;
    GetParam().arrange(stage);
    for (const char* object : GetParam().publishAbout)
        stage.ping(objectNamed(stage, object));
    EXPECT_EQ(stage.journal.entries, GetParam().expected);
}

const DeliveryCase deliveryCases[] = {
    { "ObjectAgentsAscendingThenAnyObjectAscending",
        [](Stage& s) {
            s.at(2).subscribe(&s.first);
            s.at(0).subscribe(&s.first);
            s.at(3).subscribe(nullptr);
            s.at(1).subscribe(nullptr);
            s.at(1).subscribe(&s.second);
        },
        { "first" }, { "a0", "a2", "a1", "a3" } },
    { "AgentOnBothChannelsReceivesTwice",
        [](Stage& s) {
            s.at(0).subscribe(&s.first);
            s.at(0).subscribe(nullptr);
        },
        { "first" }, { "a0", "a0" } },
    { "MessageAboutNoObjectReachesTheAnyObjectChannelTwice",
        [](Stage& s) {
            s.at(0).subscribe(nullptr);
            s.at(1).subscribe(&s.first);
        },
        { "null" }, { "a0", "a0" } },
    { "NobodySubscribedReachesNobody", [](Stage& s) { s.at(0).subscribe(&s.second); }, { "first" }, {} },
    { "SubscribingTwiceIsOnce",
        [](Stage& s) {
            s.at(0).subscribe(&s.first);
            s.at(0).subscribe(&s.first);
        },
        { "first" }, { "a0" } },
    { "UnsubscribedAgentIsNotCalled",
        [](Stage& s) {
            s.at(0).subscribe(&s.first);
            s.at(1).subscribe(&s.first);
            s.at(0).unsubscribe(&s.first);
            s.at(1).unsubscribe(&s.second); // not subscribed there: changes nothing
        },
        { "first" }, { "a1" } },
    { "UnsubscribingANotYetReachedAgentSkipsIt",
        [](Stage& s) {
            s.at(0).subscribe(&s.first);
            s.at(1).subscribe(&s.first);
            s.at(2).subscribe(&s.first);
            s.at(0).onPing = [&s] { s.at(2).unsubscribe(&s.first); };
        },
        { "first" }, { "a0", "a1" } },
    { "UnsubscribingFromTheObjectKeepsTheAnyObjectDelivery",
        [](Stage& s) {
            s.at(0).subscribe(&s.first);
            s.at(1).subscribe(&s.first);
            s.at(1).subscribe(nullptr);
            s.at(0).onPing = [&s] { s.at(1).unsubscribe(&s.first); };
        },
        { "first" }, { "a0", "a1" } },
    { "AgentSubscribedDuringDeliveryGetsOnlyTheNextMessage",
        [](Stage& s) {
            s.at(1).subscribe(&s.first);
            s.at(1).onPing = [&s] { s.at(0).subscribe(&s.first), s.at(3).subscribe(&s.first); };
        },
        { "first", "first" }, { "a1", "a0", "a1", "a3" } },
    { "SubscriberDestroyedDuringDeliveryIsNotCalled",
        [](Stage& s) {
            s.at(0).subscribe(&s.first);
            s.at(1).subscribe(&s.first);
            s.at(0).onPing = [&s] { s.slots[1].reset(); };
        },
        { "first" }, { "a0" } },
    { "NestedMessageIsDeliveredDepthFirst",
        [](Stage& s) {
            s.at(0).subscribe(&s.first);
            s.at(2).subscribe(&s.first);
            s.at(1).subscribe(&s.second);
            s.at(0).onPing = [&s] { s.ping(&s.second); };
        },
        { "first" }, { "a0", "a1", "a2" } },
};

INSTANTIATE_TEST_SUITE_P(Cases, DeliveryOrder, ::testing::ValuesIn(deliveryCases), TestSupport::CaseName());

TEST(Delivery, AgentBuiltAtTheAddressOfADestroyedOneInheritsNoSubscription)
{
    Stage stage;
    stage.at(0).subscribe(&stage.first);
    stage.at(0).subscribe(nullptr);
    Listener* before = &stage.at(0);
    stage.slots[0].reset();
    stage.slots[0].emplace(stage.journal, "newcomer");
    ASSERT_EQ(before, &stage.at(0));

    stage.ping(&stage.first);
    stage.ping(nullptr);
    EXPECT_TRUE(stage.journal.entries.empty());
}

// The subscription table holds an entry for an object only while an agent is subscribed to it: it kept one for every
// object ever subscribed to or published about, so it grew by a node for each clip, range and stream a project ever
// had, long after they were gone. An entry a handler empties stays while the delivery walks it, and goes after.
TEST(Delivery, TheSubscriptionTableHoldsOnlyObjectsWithSubscribers)
{
    using Table = Message::Details::Subscriber<Record>;
    Stage stage;
    const std::size_t before = Table::subscribedObjects();
    std::vector<Record> subscribed(100);
    std::vector<Record> unknown(100);
    for (const Record& record : subscribed) {
        stage.at(0).subscribe(&record);
        stage.at(1).subscribe(&record);
    }
    for (std::size_t i = 0; i < subscribed.size(); ++i) {
        stage.ping(&subscribed[i]);
        stage.ping(&unknown[i]);
    }
    EXPECT_EQ(stage.journal.entries.size(), 200u);
    EXPECT_EQ(Table::subscribedObjects(), before + 100);
    for (const Record& record : subscribed) {
        stage.at(0).unsubscribe(&record);
        stage.at(1).unsubscribe(&record);
    }
    EXPECT_EQ(Table::subscribedObjects(), before);

    // The first agent's handler unsubscribes both from the object on the way.
    stage.journal.entries.clear();
    stage.at(0).subscribe(&stage.first);
    stage.at(1).subscribe(&stage.first);
    const std::size_t walked = Table::subscribedObjects();
    stage.at(0).onPing = [&stage, walked] {
        stage.at(0).unsubscribe(&stage.first);
        stage.at(1).unsubscribe(&stage.first);
        EXPECT_EQ(Table::subscribedObjects(), walked) << "the entry walked stays";
    };
    stage.ping(&stage.first);
    EXPECT_EQ(stage.journal.entries, std::vector<std::string>({ "a0" }));
    EXPECT_EQ(Table::subscribedObjects(), walked - 1);
}

// The table against a plain map of sets, through many joins and leaves in a shuffled order: it grows several times,
// entries leave from anywhere in runs of neighbouring slots, objects come back, and the any-object channel (null) is
// an object like the others. Every object's agents are found as the map has them, in address order, more agents than
// a set holds in place included; an object without agents is not found.
TEST(Delivery, TheSubscriptionTableFindsWhatAMapOfSetsHoldsThroughGrowthAndLeaves)
{
    using Message::Details::Agent;
    Message::Details::SubscriptionTable table;
    std::vector<char> objects(3000);
    std::vector<char> agentSpace(6); // addresses only: the table never reads an agent
    std::vector<const void*> keys { nullptr };
    for (const char& object : objects)
        keys.push_back(&object);
    std::map<const void*, std::set<Agent*>> model;
    std::mt19937 random(86);
    const auto check = [&] {
        ASSERT_EQ(model.size(), table.size());
        for (const void* key : keys) {
            const auto* found = table.find(key);
            const auto expected = model.find(key);
            if (expected == model.end()) {
                ASSERT_EQ(nullptr, found) << key;
                continue;
            }
            ASSERT_NE(nullptr, found) << key;
            ASSERT_EQ(std::vector<Agent*>(expected->second.begin(), expected->second.end()),
                std::vector<Agent*>(found->begin(), found->end()));
            for (char& space : agentSpace) {
                auto* agent = reinterpret_cast<Agent*>(&space);
                ASSERT_EQ(expected->second.count(agent), found->count(agent));
            }
        }
    };
    for (int round = 0; round < 3; ++round) {
        // Joins: every object gets one to six agents (a table of a few thousand objects, grown from nothing).
        for (const void* key : keys) {
            const std::size_t count = 1 + random() % agentSpace.size();
            for (std::size_t i = 0; i < count; ++i) {
                auto* agent = reinterpret_cast<Agent*>(&agentSpace[random() % agentSpace.size()]);
                EXPECT_EQ(model[key].insert(agent).second, table.byObject(key).insert(agent));
            }
        }
        check();
        // Leaves in a shuffled order, some of agents never joined; most objects lose all their agents.
        std::vector<std::pair<const void*, Agent*>> leaves;
        for (const void* key : keys) {
            for (char& space : agentSpace)
                leaves.emplace_back(key, reinterpret_cast<Agent*>(&space));
        }
        std::shuffle(leaves.begin(), leaves.end(), random);
        leaves.resize(leaves.size() * (round + 2) / 4);
        for (std::size_t i = 0; i < leaves.size(); ++i) {
            const auto [key, agent] = leaves[i];
            table.leave(key, agent);
            const auto found = model.find(key);
            if (found != model.end() && found->second.erase(agent) && found->second.empty())
                model.erase(found);
            if (i % 2000 == 0)
                check();
        }
        check();
    }
}

// The cells of the table follow its objects down as well as up: a closed project's clips, ranges and streams by the
// ten thousand left a table of their size behind, never used again. Between growing and shrinking lies a factor of
// four, so objects coming and going around one size do not make it change size back and forth.
TEST(Delivery, TheSubscriptionTableShrinksWhenItsObjectsGo)
{
    using Message::Details::Agent;
    Message::Details::SubscriptionTable table;
    std::vector<char> objects(20000);
    char agentSpace = 0; // an address only: the table never reads an agent
    auto* agent = reinterpret_cast<Agent*>(&agentSpace);
    for (const char& object : objects)
        table.byObject(&object).insert(agent);
    const std::size_t full = table.cellCount();
    EXPECT_GE(full, 2 * objects.size());
    // Half go: the cells stay, and half come back without growing them.
    for (std::size_t i = 0; i < objects.size(); i += 2)
        table.leave(&objects[i], agent);
    EXPECT_EQ(full, table.cellCount());
    for (std::size_t i = 0; i < objects.size(); i += 2)
        table.byObject(&objects[i]).insert(agent);
    EXPECT_EQ(full, table.cellCount());
    // All but three go: the cells shrink with them, and the three are still found.
    for (std::size_t i = 3; i < objects.size(); ++i)
        table.leave(&objects[i], agent);
    EXPECT_EQ(3u, table.size());
    EXPECT_LE(table.cellCount(), 32u);
    for (std::size_t i = 0; i < objects.size(); ++i)
        ASSERT_EQ(i < 3, table.find(&objects[i]) != nullptr) << i;
    for (std::size_t i = 0; i < 3; ++i)
        table.leave(&objects[i], agent);
    EXPECT_EQ(0u, table.size());
    EXPECT_EQ(16u, table.cellCount());
}

// Each agent lists its receivers itself, one per message type: a message reaches the receiver of its own type among
// several, whatever order they were built in, and a receiver goes with its participant while other agents stay.
TEST(Delivery, EachMessageTypeReachesTheReceiverOfItsTypeAmongAnAgentsSeveral)
{
    class Both : public Message::Subscriber<Ping, Pong>
    {
    public:
        Both(Journal& journal, std::string name)
            : Message::Details::Agent(std::move(name), false)
            , journal(journal)
        { }
        void notify(const Ping&) override { journal(agentName() + " ping"); }
        void notify(const Pong&) override { journal(agentName() + " pong"); }

    private:
        Journal& journal;
    };

    Stage stage;
    std::optional<Both> both;
    both.emplace(stage.journal, "both");
    both->subscribe(&stage.first);
    stage.at(0).subscribe(&stage.first);
    Pong pong;
    pong.object = &stage.first;

    stage.ping(&stage.first);
    EXPECT_EQ(stage.sender.publish(pong), 1u);
    const bool bothFirst = static_cast<const void*>(&*both) < static_cast<const void*>(&stage.at(0));
    EXPECT_EQ(stage.journal.take(),
        bothFirst ? std::vector<std::string>({ "both ping", "a0", "both pong" })
                  : std::vector<std::string>({ "a0", "both ping", "both pong" }));

    both.reset();
    stage.ping(&stage.first);
    EXPECT_EQ(stage.sender.publish(pong), 0u);
    EXPECT_EQ(stage.journal.take(), std::vector<std::string>({ "a0" }));
}

TEST(Delivery, ParticipantIsPassedOverForAMessageTypeItDoesNotTake)
{
    Stage stage;
    stage.at(0).subscribe(&stage.first);
    Pong pong;
    pong.object = &stage.first;
    EXPECT_EQ(stage.sender.publish(pong), 0u);
    EXPECT_TRUE(stage.journal.entries.empty());
}

TEST(Delivery, HandlerThatThrowsIsLoggedAndTheOthersAreStillCalled)
{
    TestSupport::ExpectHandlerErrors expected;
    Probe::LogCapture log;
    Stage stage;
    stage.at(0).subscribe(&stage.first);
    stage.at(1).subscribe(&stage.first);
    stage.at(2).subscribe(nullptr);
    stage.at(0).onPing = [] { throw std::runtime_error("boom"); };
    stage.at(1).onPing = [] { throw 42; };

    stage.ping(&stage.first);

    EXPECT_EQ(stage.journal.entries, (std::vector<std::string> { "a0", "a1", "a2" }));
    std::vector<std::string> errors;
    for (const auto& line : log.lines())
        if (line.severity == google::GLOG_ERROR)
            errors.push_back(line.text);
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0], "a0: handler of Probe::Ping threw: boom");
    EXPECT_EQ(errors[1], "a1: handler of Probe::Ping threw: unknown exception");
}

// A child's messages reach the child's agents, then the child type's any-object channel, then the agents of its
// parent at that moment, and never the parent type's any-object channel.
class ChildWatcher : public Message::Subscriber<Message::Types::Changed<Probe::Child>>
{
public:
    ChildWatcher(Journal& journal, std::string name)
        : Message::Details::Agent(std::move(name), false)
        , journal(journal)
    { }
    void notify(const Message::Types::Changed<Probe::Child>& m) override
    {
        journal(agentName() + " old=" + std::to_string(m.old->value));
    }

private:
    Journal& journal;
};

class ParentWatcher
    : public Message::Subscriber<Message::Types::Added<Probe::Parent>, Message::Types::Changed<Probe::Child>>
{
public:
    ParentWatcher(Journal& journal, std::string name)
        : Message::Details::Agent(std::move(name), false)
        , journal(journal)
    { }
    void notify(const Message::Types::Added<Probe::Parent>&) override { }
    void notify(const Message::Types::Changed<Probe::Child>&) override { journal(agentName()); }

private:
    Journal& journal;
};

class ChildSender : public Message::Publisher<Message::Types::Changed<Probe::Child>>
{
public:
    ChildSender()
        : Message::Details::Agent("child sender", false)
    { }
};

TEST(Delivery, ChildMessagesAreForwardedToTheParentsAgentsOnly)
{
    Journal journal;
    Probe::Parent parent;
    Probe::Parent otherParent;
    Probe::Child child;
    child.parent = &parent;
    Probe::Child old;
    old.value = 3;

    ChildWatcher onChild(journal, "child");
    ChildWatcher onAnyChild(journal, "any child");
    ParentWatcher onParent(journal, "parent");
    ParentWatcher onOtherParent(journal, "other parent");
    ParentWatcher onAnyParent(journal, "any parent");
    onChild.subscribe(&child);
    onAnyChild.subscribe(nullptr);
    onParent.subscribe(&parent);
    onOtherParent.subscribe(&otherParent);
    onAnyParent.subscribe(static_cast<const Probe::Parent*>(nullptr));

    ChildSender sender;
    sender.publish(Message::Types::Changed<Probe::Child>(&child, &old));
    EXPECT_EQ(journal.take(), (std::vector<std::string> { "child old=3", "any child old=3", "parent" }));

    child.parent = &otherParent; // the parent is read at each delivery
    sender.publish(Message::Types::Changed<Probe::Child>(&child, &old));
    EXPECT_EQ(journal.take(), (std::vector<std::string> { "child old=3", "any child old=3", "other parent" }));

    child.parent = nullptr; // an orphan reaches no parent, not even the any-parent channel
    sender.publish(Message::Types::Changed<Probe::Child>(&child, &old));
    EXPECT_EQ(journal.take(), (std::vector<std::string> { "child old=3", "any child old=3" }));
}

} // namespace

namespace {

// Work that arrives on another thread is handed to the GUI thread first; debug builds stop at the first misuse.
TEST(DeliveryDeathTest, PublishingOffTheGuiThreadStopsADebugBuild)
{
#ifdef NDEBUG
    GTEST_SKIP() << "checked in debug builds only";
#endif
    Sender sender;
    Record record;
    Ping ping;
    ping.object = &record;
    EXPECT_DEATH(
        {
            std::thread foreign([&] { sender.publish(ping); });
            foreign.join();
        },
        "off the GUI thread");
}

} // namespace
