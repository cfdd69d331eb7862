// Typed relation views kept consistent by the synchronizer: merging known connections, carrying additions and
// removals to the other records of a source, and requests made from inside hooks.
#include "Connection/Synchronizer.h"
#include "Connection/View.h"

#include <gtest/gtest.h>

#include "../Message/Probe.h"

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

struct Src
{
};
struct Tgt
{
};
struct Other
{
};

// SyncObjects live in arrays, so their addresses ascend with their index.
struct SyncObjects
{
    std::array<Src, 4> sources;
    std::array<Tgt, 4> targets;
    std::map<const void*, std::string> names;
    SyncObjects()
    {
        for (int i = 0; i < 4; ++i) {
            names[&sources[i]] = "s" + std::to_string(i);
            names[&targets[i]] = "t" + std::to_string(i);
        }
    }
    const Src* s(int i) const { return &sources[i]; }
    const Tgt* t(int i) const { return &targets[i]; }
    std::string operator()(const void* p) const
    {
        const auto found = names.find(p);
        return found == names.end() ? "?" : found->second;
    }
};

struct Journal
{
    Lines lines;
    Lines take() { return std::exchange(lines, {}); }
};

template <class B> class Linker : public Connection::View<Src, B>
{
public:
    Linker(Journal& journal, const SyncObjects& objects, std::string name)
        : Message::Details::Agent(std::move(name), false)
        , journal(journal)
        , objects(objects)
    { }

    std::function<void(const Src*, const B*)> onConnectionAdded;

    // The cache equals the typed image of the record.
    bool consistent() const
    {
        Connection::Object<Src, B> image;
        for (const auto& [source, targets] : this->record.src2tgt) {
            const Src* s = static_cast<const Src*>(source);
            image.sources.insert(s);
            for (const void* target : targets) {
                const B* t = static_cast<const B*>(target);
                image.targets.insert(t);
                image.src2tgt[s].insert(t);
                image.tgt2src[t].insert(s);
            }
        }
        return image == this->relation();
    }
    const Connection::RawObject& rawRecord() const { return this->record; }

protected:
    void sourceAdded(const Src* s) override { note("sourceAdded " + objects(s)); }
    void targetAdded(const B* t) override { note("targetAdded " + objects(t)); }
    void connectionAdded(const Src* s, const B* t) override
    {
        note("connectionAdded " + objects(s) + " " + objects(t));
        if (onConnectionAdded)
            onConnectionAdded(s, t);
    }
    void connectionRemoved(const Src* s, const B* t) override
    {
        note("connectionRemoved " + objects(s) + " " + objects(t));
    }
    void sourceRemoved(const Src* s) override { note("sourceRemoved " + objects(s)); }
    void targetRemoved(const B* t) override { note("targetRemoved " + objects(t)); }
    void connectionChanged() override { note("connectionChanged"); }

private:
    void note(const std::string& text) { journal.lines.push_back(this->agentName() + ": " + text); }

    Journal& journal;
    const SyncObjects& objects;
};

using TgtLinker = Linker<Tgt>;

// Views live in one array, so their records' addresses ascend with their index.
struct SyncStage
{
    Connection::Synchronizer synchronizer;
    Journal journal;
    SyncObjects objects;
    std::array<std::optional<TgtLinker>, 4> views;

    SyncStage()
    {
        for (std::size_t i = 0; i < views.size(); ++i)
            views[i].emplace(journal, objects, std::string(1, "XYZW"[i]));
    }
    TgtLinker& operator[](std::size_t i) { return *views[i]; }
    void list(std::size_t view, int source) { (*this)[view].change().value->src2tgt[objects.s(source)]; }
    std::set<const Tgt*> targetsOf(std::size_t view, int source) { return (*this)[view].connection(objects.s(source)); }
    void expectConsistent()
    {
        for (std::size_t i = 0; i < views.size(); ++i) {
            if (views[i]) {
                EXPECT_TRUE(views[i]->consistent()) << "view " << i;
            }
        }
    }
};

TEST(Synchronizer, ViewThatNeverChangesReceivesNothing)
{
    SyncStage s;
    s[0].addConnection(s.objects.s(0), s.objects.t(0));
    s.journal.take();
    s[1].addConnection(s.objects.s(0), s.objects.t(1));
    for (const std::string& line : s.journal.take())
        EXPECT_NE(line.rfind("Z:", 0), 0u) << line;
    EXPECT_TRUE(s[2].relation().sources.empty());
}

TEST(Synchronizer, FirstChangeMergesTheKnownConnectionsOfItsSources)
{
    SyncStage s;
    s[0].addConnection(s.objects.s(0), s.objects.t(0));
    EXPECT_EQ(s.journal.take(),
        (Lines { "X: sourceAdded s0", "X: targetAdded t0", "X: connectionAdded s0 t0", "X: connectionChanged" }));
    {
        auto chain = s[1].change();
        chain.value->src2tgt[s.objects.s(0)];
        chain.value->src2tgt[s.objects.s(1)].insert(s.objects.t(1));
    }
    EXPECT_EQ(s.journal.take(),
        (Lines { "Y: sourceAdded s0", "Y: sourceAdded s1", "Y: targetAdded t0", "Y: targetAdded t1",
            "Y: connectionAdded s0 t0", "Y: connectionAdded s1 t1", "Y: connectionChanged" }))
        << "the other view is not notified: nothing changed for s0";
    s.expectConsistent();
}

TEST(Synchronizer, AdditionReachesEveryOtherRecordOfTheSourceOnceInRecordOrder)
{
    SyncStage s;
    s.list(3, 0);
    s.list(1, 0);
    s.list(0, 0);
    s.list(2, 1); // does not list s0
    s.journal.take();

    s[1].addConnection(s.objects.s(0), s.objects.t(2));

    EXPECT_EQ(s.journal.take(),
        (Lines { "Y: targetAdded t2", "Y: connectionAdded s0 t2", "Y: connectionChanged", "X: targetAdded t2",
            "X: connectionAdded s0 t2", "X: connectionChanged", "W: targetAdded t2", "W: connectionAdded s0 t2",
            "W: connectionChanged" }));
    EXPECT_TRUE(s.targetsOf(2, 0).empty());
    s.expectConsistent();
}

TEST(Synchronizer, RemovalWhileListedReachesTheOthersAndLeavesTheStore)
{
    SyncStage s;
    s[0].addConnection(s.objects.s(0), s.objects.t(0));
    s.list(1, 0);
    ASSERT_EQ(s.targetsOf(1, 0), std::set<const Tgt*> { s.objects.t(0) });
    s.journal.take();

    s[0].removeConnection(s.objects.s(0), s.objects.t(0));

    EXPECT_EQ(s.journal.take(),
        (Lines { "X: connectionRemoved s0 t0", "X: targetRemoved t0", "X: connectionChanged",
            "Y: connectionRemoved s0 t0", "Y: targetRemoved t0", "Y: connectionChanged" }));
    EXPECT_TRUE(s.synchronizer.storedConnections(s.objects.s(0)).empty());
    s.list(2, 0);
    EXPECT_TRUE(s.targetsOf(2, 0).empty());
    s.expectConsistent();
}

TEST(Synchronizer, RemovingTheSourceWithdrawsOnlyThisRecord)
{
    SyncStage s;
    s[0].addConnection(s.objects.s(0), s.objects.t(0));
    s.list(1, 0);
    s.journal.take();

    s[0].removeSource(s.objects.s(0));

    EXPECT_EQ(s.journal.take(),
        (Lines { "X: connectionRemoved s0 t0", "X: sourceRemoved s0", "X: targetRemoved t0", "X: connectionChanged" }));
    EXPECT_EQ(s.targetsOf(1, 0), std::set<const Tgt*> { s.objects.t(0) });
    s.list(2, 0);
    EXPECT_EQ(s.targetsOf(2, 0), std::set<const Tgt*> { s.objects.t(0) }) << "a later view still finds it";
    s.list(0, 0);
    EXPECT_EQ(s.targetsOf(0, 0), std::set<const Tgt*> { s.objects.t(0) }) << "and so does the view that withdrew";
    s.expectConsistent();
}

// As a clip's range goes: each view ends its connections while it lists the source, then lets go of the source.
TEST(Synchronizer, SourcesLetGoOfLeaveNothingBehind)
{
    SyncStage s;
    for (int i = 0; i < 4; ++i) {
        s[0].addConnection(s.objects.s(i), s.objects.t(i));
        s.list(1, i);
    }
    ASSERT_EQ(4u, s.synchronizer.trackedSources());
    for (int i = 0; i < 4; ++i) {
        s[0].removeConnection(s.objects.s(i));
        s[0].removeSource(s.objects.s(i));
        s[1].removeSource(s.objects.s(i));
    }
    EXPECT_EQ(0u, s.synchronizer.trackedSources());
    s.expectConsistent();
}

TEST(Synchronizer, DestroyedViewLeavesItsConnectionsKnownAndNotifiesNobody)
{
    SyncStage s;
    s[0].addConnection(s.objects.s(0), s.objects.t(0));
    s.list(1, 0);
    const auto* record = &s[0].rawRecord();
    ASSERT_TRUE(s.synchronizer.isOwned(record));
    s.journal.take();

    s.views[0].reset();

    EXPECT_TRUE(s.journal.take().empty());
    EXPECT_FALSE(s.synchronizer.isOwned(record));
    EXPECT_EQ(s.synchronizer.storedConnections(s.objects.s(0)).size(), 1u);
    s[1].addConnection(s.objects.s(0), s.objects.t(1)); // the withdrawn record is no longer visited
    EXPECT_EQ(s.targetsOf(1, 0), (std::set<const Tgt*> { s.objects.t(0), s.objects.t(1) }));
}

TEST(Synchronizer, OnlyAnnouncedViewsSendARemoveRequest)
{
    SyncStage s;
    s.list(0, 0);
    EXPECT_EQ(s.synchronizer.knownObjects().size(), 1u);
    s.views[1].reset(); // never announced
    EXPECT_EQ(s.synchronizer.knownObjects().size(), 1u);
    s.views[0].reset();
    EXPECT_TRUE(s.synchronizer.knownObjects().empty());
}

TEST(Synchronizer, RecordsOfAnotherTargetTypeAreNeverTouched)
{
    SyncStage s;
    Linker<Other> other(s.journal, s.objects, "other");
    other.change().value->src2tgt[s.objects.s(0)];
    s.journal.take();

    s[0].addConnection(s.objects.s(0), s.objects.t(0));
    s[0].removeConnection(s.objects.s(0), s.objects.t(0));

    for (const std::string& line : s.journal.take())
        EXPECT_NE(line.rfind("other:", 0), 0u) << line;
    EXPECT_TRUE(other.connection(s.objects.s(0)).empty());
}

TEST(Synchronizer, EditsThatChangeNothingStillNotifyTheRequesterOnly)
{
    SyncStage s;
    s[0].addConnection(s.objects.s(0), s.objects.t(0));
    s.list(1, 0);
    s.journal.take();

    {
        auto unchanged = s[0].change();
    }
    s[0].addConnection(s.objects.s(0), s.objects.t(0));

    EXPECT_EQ(s.journal.take(), (Lines { "X: connectionChanged", "X: connectionChanged" }));
}

TEST(Synchronizer, TypedHooksOfSourceEdits)
{
    SyncStage s;
    s.list(1, 0);
    {
        auto chain = s[0].addConnection(s.objects.s(0), s.objects.t(0));
        chain.value->src2tgt[s.objects.s(0)].insert({ s.objects.t(1), s.objects.t(2) });
        chain.value->src2tgt[s.objects.s(1)];
    }
    EXPECT_TRUE(s[0].relation().sources.count(s.objects.s(1)));
    EXPECT_FALSE(s[0].relation().src2tgt.count(s.objects.s(1))) << "a source without targets has no src2tgt entry";
    s.journal.take();

    s[0].removeConnection(s.objects.s(0));
    EXPECT_EQ(s.journal.take(),
        (Lines { "X: connectionRemoved s0 t0", "X: connectionRemoved s0 t1", "X: connectionRemoved s0 t2",
            "X: targetRemoved t0", "X: targetRemoved t1", "X: targetRemoved t2", "X: connectionChanged",
            "Y: connectionRemoved s0 t0", "Y: connectionRemoved s0 t1", "Y: connectionRemoved s0 t2",
            "Y: targetRemoved t0", "Y: targetRemoved t1", "Y: targetRemoved t2", "Y: connectionChanged" }))
        << "the source stays listed; the three removals reach the other view in one notification";
    EXPECT_TRUE(s[0].relation().sources.count(s.objects.s(0)));
    s.expectConsistent();
}

// One request that adds or removes several targets of one source reaches every other record whole.
TEST(Synchronizer, SeveralTargetsOfOneSourceInOneRequestReachTheOthersWhole)
{
    SyncStage s;
    s.list(1, 0);
    {
        auto chain = s[0].change();
        chain.value->src2tgt[s.objects.s(0)] = { s.objects.t(0), s.objects.t(1), s.objects.t(2) };
    }
    EXPECT_EQ(s.targetsOf(1, 0), (std::set<const Tgt*> { s.objects.t(0), s.objects.t(1), s.objects.t(2) }));
    {
        auto chain = s[0].change();
        chain.value->src2tgt[s.objects.s(0)] = { s.objects.t(1) };
    }
    EXPECT_EQ(s.targetsOf(1, 0), std::set<const Tgt*> { s.objects.t(1) });
    s.expectConsistent();
}

// A hook that sends a request of its own while the synchronizer publishes: the rest of the outer pass still works
// with the outer request's record (its target type and sources).
TEST(Synchronizer, RequestNestedInPublishingLeavesTheOuterPassIntact)
{
    SyncStage s;
    Linker<Other> trigger(s.journal, s.objects, "trigger");
    Linker<Other> otherWatcher(s.journal, s.objects, "otherWatcher");
    static Other target;
    trigger.change().value->src2tgt[s.objects.s(3)];
    otherWatcher.change().value->src2tgt[s.objects.s(3)];
    s.list(1, 0);
    s.list(2, 0);
    s[1].onConnectionAdded = [&](const Src*, const Tgt*) { trigger.addConnection(s.objects.s(3), &target); };

    s[0].addConnection(s.objects.s(0), s.objects.t(0));

    EXPECT_EQ(s.targetsOf(2, 0), std::set<const Tgt*> { s.objects.t(0) });
    EXPECT_EQ(otherWatcher.connection(s.objects.s(3)), std::set<const Other*> { &target });
    Linker<Other> late(s.journal, s.objects, "late");
    late.change().value->src2tgt[s.objects.s(0)];
    EXPECT_TRUE(late.connection(s.objects.s(0)).empty()) << "no connection was stored under the wrong target type";
    s.expectConsistent();
    EXPECT_TRUE(late.consistent());
}

// A typed hook changes another relation whose propagation comes back to the same view during its replay.
TEST(Synchronizer, NotificationDuringAReplayKeepsTheCacheEqualToTheRecord)
{
    SyncStage s;
    s.list(0, 1);
    s.list(1, 1);
    bool once = true;
    s[0].onConnectionAdded = [&](const Src*, const Tgt*) {
        if (std::exchange(once, false))
            s[1].addConnection(s.objects.s(1), s.objects.t(1));
    };
    {
        auto chain = s[0].addConnection(s.objects.s(0), s.objects.t(0));
        chain.value->src2tgt[s.objects.s(2)].insert(s.objects.t(2));
    }
    EXPECT_EQ(s.targetsOf(0, 1), std::set<const Tgt*> { s.objects.t(1) });
    EXPECT_EQ(s.targetsOf(0, 2), std::set<const Tgt*> { s.objects.t(2) });
    s.expectConsistent();
}

// Connections of an object that left every record stay known; when its address is listed again, debug builds say so,
// since a destroyed object whose connections were not removed would pass them on to its successor.
TEST(Synchronizer, SourceListedAgainWithStoredConnectionsIsReportedInDebugBuilds)
{
#ifdef NDEBUG
    GTEST_SKIP() << "checked in debug builds only";
#endif
    SyncStage s;
    s[0].addConnection(s.objects.s(0), s.objects.t(0));
    s[0].removeSource(s.objects.s(0));
    s.list(1, 1); // never connected: nothing to report
    Probe::LogCapture log;

    s.list(1, 0);

    const Lines warnings = log.texts("Connection::Synchronizer: source ");
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("listed again with 1 stored connection(s)"), std::string::npos) << warnings[0];
    EXPECT_EQ(s.synchronizer.storedConnections(s.objects.t(0)),
        (std::vector<std::pair<const void*, const void*>> { { s.objects.s(0), s.objects.t(0) } }));
}

} // namespace
