// Setter chains: one commit per chain, applied by the owner or sent to it, and handed over when copied.
#include "RecordingView.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <vector>

namespace {

using Probe::Journal;
using Probe::Record;
using Probe::RecordingView;
using Chain = Message::View<Record>::SetterChain;
using Lines = std::vector<std::string>;

struct ChainStage
{
    Journal journal;
    Probe::Names names;
    std::optional<RecordingView> owner;
    std::optional<RecordingView> watcher;
    std::array<Record, 2> records { Record(1), Record(2) }; // ascending addresses

    ChainStage()
    {
        owner.emplace(journal, names, "owner");
        watcher.emplace(journal, names, "watcher");
        names.names[&records[0]] = "r0";
        names.names[&records[1]] = "r1";
        for (Record& r : records) {
            owner->doAdd(&r, true);
            watcher->observe(&r);
        }
        journal.take();
    }
    ~ChainStage()
    {
        watcher.reset();
        owner.reset();
    }
};

TEST(SetterChain, SettersOnAnObservedObjectCommitOneChangeAtTheEnd)
{
    ChainStage s;
    Record& r = s.records[1];
    {
        Chain chain = s.watcher->change(&r);
        chain.value->value = 5;
        chain.value->value += 3;
        chain.value->value *= 2;
        EXPECT_EQ(r.value, 2) << "observers see the old content until the commit";
        EXPECT_TRUE(s.journal.entries.empty()) << "setters send nothing";
    }
    EXPECT_EQ(s.journal.take(),
        (Lines { "owner: changeRequested r1 2->16", "owner: changed r1 old=2", "owner: changed r1 2->16",
            "watcher: changed r1 old=2", "watcher: changed r1 2->16" }));
    EXPECT_EQ(r.value, 16);
}

TEST(SetterChain, OwnersChainAppliesAtOnceAndAChainWithoutEditsStillCommits)
{
    ChainStage s;
    {
        Chain chain = s.owner->change(&s.records[0]);
    }
    EXPECT_EQ(s.journal.take(),
        (Lines { "owner: changed r0 old=1", "owner: changed r0 1->1", "watcher: changed r0 old=1",
            "watcher: changed r0 1->1" }));
}

TEST(SetterChain, ChangeWithoutAnObjectEditsTheLowestAddress)
{
    ChainStage s;
    {
        Chain chain = s.watcher->change();
        chain.value->value = 9;
    }
    EXPECT_EQ(s.records[0].value, 9);
    EXPECT_EQ(s.records[1].value, 2);
}

TEST(SetterChain, CopiedChainCommitsOnceThroughTheCopy)
{
    ChainStage s;
    std::optional<Chain> taken;
    {
        Chain chain = s.watcher->change(&s.records[0]);
        chain.value->value = 5;
        taken.emplace(chain);
        chain.value->value = 6; // the source's own copy, which is no longer committed
    }
    EXPECT_TRUE(s.journal.entries.empty());
    EXPECT_EQ(taken->value->value, 5);
    taken->value->value += 1;
    taken.reset();
    EXPECT_EQ(s.journal.take(),
        (Lines { "owner: changeRequested r0 1->6", "owner: changed r0 old=1", "owner: changed r0 1->6",
            "watcher: changed r0 old=1", "watcher: changed r0 1->6" }));
}

TEST(SetterChain, AddChainHandsItsNewObjectToTheOwner)
{
    ChainStage s;
    s.owner->ownAllNewObjects(true);
    Record* created = nullptr;
    {
        Chain chain(&*s.watcher, nullptr, false);
        created = chain.value;
        s.names.names[created] = "new";
        chain.value->value = 3;
    }
    EXPECT_EQ(s.journal.take(),
        (Lines { "owner: addRequested new", "owner: added new", "owner: changed new 0->3", "watcher: added new",
            "watcher: changed new 0->3" }));
    EXPECT_EQ(s.owner->ownerPointer(created), created);
    s.owner->doRemove(created);
    delete created;
}

// A change chain on a view that knows nothing adds a new object carrying the edits, never the chain's own copy.
TEST(SetterChain, ChangeOnAnEmptyViewAddsAHeapObjectWithTheEdits)
{
    ChainStage s;
    s.owner->ownAllNewObjects(true);
    Journal journal;
    Probe::Names names;
    RecordingView empty(journal, names, "empty");
    {
        Chain chain = empty.change();
        chain.value->value = 8;
    }
    ASSERT_EQ(s.owner->requestPointers.size(), 1u);
    Record* added = s.owner->requestPointers[0];
    EXPECT_EQ(added->value, 8);
    EXPECT_TRUE(s.owner->isOwned(added));
    EXPECT_TRUE(empty.isObserved(added));
    added->value = 11; // still alive and writable: a heap object, not the chain's copy (AddressSanitizer checks)
    s.owner->doRemove(added);
    delete added;
}

TEST(SetterChain, ChainWhoseTargetWasRemovedMeanwhileChangesNothing)
{
    Probe::LogCapture log;
    ChainStage s;
    Record& r = s.records[0];
    {
        Chain chain = s.watcher->change(&r);
        chain.value->value = 5;
        s.owner->doRemove(&r);
        s.journal.take();
    }
    EXPECT_TRUE(s.journal.entries.empty());
    EXPECT_EQ(r.value, 1);
    EXPECT_EQ(log.texts("watcher:"), Lines { "watcher: change request reached no owner and was dropped" });
}

} // namespace

// The owner deletes what it removes. A chain whose target was removed meanwhile, and a second remove of it, must not
// touch the dead object, not even to dump it into the log of full traffic: nobody owns it, so nothing is sent.
TEST(SetterChain, ChainWhoseTargetWasDeletedMeanwhileTouchesNothing)
{
    Probe::Verbosity verbosity(2);
    Probe::LogCapture log;
    Journal journal;
    Probe::Names names;
    RecordingView owner(journal, names, "owner", true);
    RecordingView watcher(journal, names, "watcher");
    owner.ownAllNewObjects(true);
    auto* record = new Record(1);
    watcher.doAdd(record, false);
    ASSERT_TRUE(owner.isOwned(record));
    {
        Chain chain = watcher.change(record);
        chain.value->value = 5;
        watcher.doRemove(record);
        ASSERT_FALSE(owner.isObserved(record));
        journal.take();
    }
    watcher.doRemove(record);
    EXPECT_TRUE(journal.entries.empty());
    EXPECT_EQ(log.texts("watcher: change"), Lines { "watcher: change request reached no owner and was dropped" });
    EXPECT_EQ(
        log.texts("watcher: remove request"), (Lines { "watcher: remove request reached no owner and was dropped" }));
}

namespace {

// A record whose content lives on the heap, so a hand-over is told from a copy by where the content lives.
struct Bulky : Probe::Value<3>
{
    std::vector<int> items;
};

// Owns what it is given and notes where the content of each change request lives.
class BulkyOwner : public Message::View<Bulky>
{
public:
    BulkyOwner()
        : Message::Details::Agent("owner", false)
    { }
    std::vector<const int*> requested;

protected:
    void changeRequested(Bulky* owned, Bulky* value) override
    {
        requested.push_back(value->items.data());
        Message::View<Bulky>::changeRequested(owned, value);
    }
};

class BulkyWatcher : public Message::View<Bulky>
{
public:
    BulkyWatcher()
        : Message::Details::Agent("watcher", false)
    { }
};

} // namespace

TEST(SetterChain, AChainsRequestHandsItsCopyOverWhileAPlainRequestLeavesTheValue)
{
    BulkyOwner owner;
    BulkyWatcher watcher;
    Bulky record;
    owner.doAdd(&record, true);
    watcher.observe(&record);

    const int* chainContent = nullptr;
    {
        auto chain = watcher.change(&record);
        chain.value->items.assign(1000, 7);
        chainContent = chain.value->items.data();
    }
    ASSERT_EQ(owner.requested.size(), 1u);
    EXPECT_EQ(owner.requested.back(), chainContent) << "the chain's copy is taken over, not copied";
    EXPECT_EQ(record.items, std::vector<int>(1000, 7));

    Bulky value;
    value.items.assign(10, 3);
    watcher.doChange(&record, &value);
    ASSERT_EQ(owner.requested.size(), 2u);
    EXPECT_NE(owner.requested.back(), value.items.data()) << "a plain request's value is copied";
    EXPECT_EQ(value.items, std::vector<int>(10, 3)) << "and stays the requester's";
    EXPECT_EQ(record.items, std::vector<int>(10, 3));
    watcher.forget(&record);
    owner.doRemove(&record);
}
