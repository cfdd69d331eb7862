// Owners and observers: the exact hooks and notifications of add, change and remove, seen from every side.
#include "RecordingView.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>

namespace {

using Probe::Journal;
using Probe::Record;
using Probe::RecordingView;
using Lines = std::vector<std::string>;

// Views live in one array, so observers are called in the order of their index.
struct ViewStage
{
    // Journal and names are declared before the views, so they are destroyed after them; each view
    // keeps references to both.
    Journal journal;
    Probe::Names names;
    std::array<std::optional<RecordingView>, 4> views;

    RecordingView& make(std::size_t i, const std::string& name, bool deletesRemoved = false)
    {
        // The view is built in place in its slot, which fixes its address and so its turn among
        // the observers. Filling a used slot destroys the earlier view first.
        return views[i].emplace(journal, names, name, deletesRemoved);
    }
    RecordingView& operator[](std::size_t i) { return *views[i]; }
    Record* record(const std::string& name, int value)
    {
        // The stage does not delete the record. Either the test does, or an owner made with
        // deletesRemoved does when it serves a remove request.
        Record* r = new Record(value);
        names.names[r] = name;
        return r;
    }
};

TEST(View, OwnAddRunsTheOwnersHooksBeforeObserversSeeAdded)
{
    ViewStage s;
    RecordingView& owner = s.make(0, "owner", true);
    RecordingView& watcher = s.make(1, "watcher");
    watcher.observeAllNewObjects(true);
    Record* r = s.record("r", 5);

    // With true the view takes r itself, so no addRequested line appears. The added hook is
    // followed by a changed hook that starts from a default record, hence 0->5.
    owner.doAdd(r, true);

    EXPECT_EQ(s.journal.take(),
        (Lines { "owner: added r", "owner: changed r 0->5", "watcher: added r", "watcher: changed r 0->5" }));
    EXPECT_TRUE(owner.isOwned(r));
    EXPECT_EQ(owner.ownerPointer(r), r);
    EXPECT_TRUE(watcher.isObserved(r));
    EXPECT_FALSE(watcher.isOwned(r));
    EXPECT_EQ(watcher.ownerPointer(r), nullptr);
    // An owner's own doRemove does not pass through removeRequested, so deletesRemoved has no
    // effect here and the test deletes r itself.
    owner.doRemove(r);
    delete r;
}

TEST(View, AddRequestIsTakenByTheOwnerOfNewObjectsAndAnnouncedToTheRequester)
{
    ViewStage s;
    RecordingView& owner = s.make(0, "owner", true);
    RecordingView& requester = s.make(1, "requester");
    owner.ownAllNewObjects(true);
    Record* r = s.record("r", 7);

    // With false the add is a request. It lands at the owner because of ownAllNewObjects, and the
    // requester ends up observing r without having called observe.
    requester.doAdd(r, false);
    EXPECT_EQ(s.journal.take(),
        (Lines { "owner: addRequested r", "owner: added r", "owner: changed r 0->7", "requester: added r",
            "requester: changed r 0->7" }));
    EXPECT_TRUE(owner.isOwned(r));
    EXPECT_TRUE(requester.isObserved(r));

    // A second add of an owned object is handled once, by the owner rather than its adder, and runs the add again.
    requester.doAdd(r, false);
    EXPECT_EQ(s.journal.take(),
        (Lines { "owner: addRequested r", "owner: added r", "owner: changed r 0->7", "requester: added r",
            "requester: changed r 0->7" }));
    s.views[0].reset(); // the owner still holds r: it forgets it silently
    delete r;
}

// Common start for the tests below: view 0 owns r with value 1 and deletes it on a remove request,
// while views 1 and 2 observe it. A test must not delete r after a remove request, but must do so
// after the owner's own remove if it wants r freed.
struct Owned : ViewStage
{
    Record* r;
    Owned()
    {
        make(0, "owner", true);
        make(1, "first");
        make(2, "second");
        r = record("r", 1);
        (*this)[0].doAdd(r, true);
        (*this)[1].observe(r);
        (*this)[2].observe(r);
        // Drops the lines of the set-up, so that a test's first take() holds just what the test
        // itself caused.
        journal.take();
    }
};

TEST(View, ChangeRequestIsAppliedByTheOwnerFromACopyAndSeenByEveryObserver)
{
    Owned s;
    Record proposed(9);

    // The request comes from the last view, yet "first" is still notified before "second": the
    // order follows the views' position, not who asked.
    s[2].doChange(s.r, &proposed);

    EXPECT_EQ(s.journal.take(),
        (Lines { "owner: changeRequested r 1->9", "owner: changed r old=1", "owner: changed r 1->9",
            "first: changed r old=1", "first: changed r 1->9", "second: changed r old=1", "second: changed r 1->9" }));
    EXPECT_EQ(s.r->value, 9);
    EXPECT_EQ(proposed.value, 9) << "the requester's value is never modified";
    // The hook received the owned record itself and not a copy of it.
    EXPECT_EQ(s[0].requestPointers, std::vector<Record*> { s.r });
}

TEST(View, OwnerChangeAppliesAtOnceAndLeavesTheValueDefault)
{
    Owned s;
    Record value(4);

    // Unlike a request, the owner's own change uses up the value passed in: r goes from 1 to 4 and
    // the local record is left at 0. Code that needs the value afterwards must keep a copy.
    s[0].doChange(s.r, &value);

    EXPECT_EQ(s.journal.take(),
        (Lines { "owner: changed r old=1", "owner: changed r 1->4", "first: changed r old=1", "first: changed r 1->4",
            "second: changed r old=1", "second: changed r 1->4" }));
    EXPECT_EQ(s.r->value, 4);
    EXPECT_EQ(value.value, 0);
    EXPECT_TRUE(s[0].requestPointers.empty()) << "the owner's own change does not go through changeRequested";
}

TEST(View, RemoveRequestLetsEveryObserverDropTheObjectBeforeTheOwnersHooks)
{
    Owned s;

    // The observers' hooks run inside the base removeRequested, before the delete, so they can
    // still read the value 1. Afterwards s.r dangles and serves below merely as an address to look
    // up.
    s[1].doRemove(s.r); // the owner deletes r in its removeRequested

    EXPECT_EQ(s.journal.take(),
        (Lines { "owner: removeRequested r", "first: changed r 1->0", "first: removed r", "second: changed r 1->0",
            "second: removed r", "owner: changed r 1->0", "owner: removed r" }));
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_FALSE(s[i].isObserved(s.r));
}

TEST(View, OwnerRemoveAnnouncesFirstAndDeletesNothing)
{
    Owned s;
    Record* r = s.r;

    // No removeRequested line is expected, and so no delete. The 1->0 in the journal compares r
    // with a default record; r itself keeps its value 1, as checked below.
    s[0].doRemove(r);

    EXPECT_EQ(s.journal.take(),
        (Lines { "first: changed r 1->0", "first: removed r", "second: changed r 1->0", "second: removed r",
            "owner: changed r 1->0", "owner: removed r" }));
    EXPECT_FALSE(s[0].isObserved(r));
    EXPECT_EQ(r->value, 1);
    delete r;
}

TEST(View, ObserveAndForgetRunTheAddAndRemoveHooksOnly)
{
    Owned s;
    RecordingView& late = s.make(3, "late");

    // Observing replays the present content as a change from the default, 0->1, and forgetting
    // reports the reverse, 1->0. The other views, which keep following r, get no line from either
    // call.
    late.observe(s.r);
    late.forget(s.r);
    EXPECT_EQ(s.journal.take(),
        (Lines { "late: added r", "late: changed r 0->1", "late: changed r 1->0", "late: removed r" }));

    Record value(3);
    s[0].doChange(s.r, &value);
    // rfind with position 0 can match just at the start of the line, so this is a prefix test:
    // npos means the line does not come from "late".
    for (const std::string& line : s.journal.take())
        EXPECT_EQ(line.rfind("late:", 0), std::string::npos) << "a forgotten object is not followed: " << line;
}

TEST(View, ObserverAdderFollowsNewObjectsOnceEach)
{
    ViewStage s;
    RecordingView& owner = s.make(0, "owner", true);
    RecordingView& watcher = s.make(1, "watcher");
    owner.ownAllNewObjects(true);
    watcher.observeAllNewObjects(true);
    Record* r = s.record("r", 2);
    Record* q = s.record("q", 3);

    watcher.doAdd(r, false); // the watcher's observer is subscribed to r already: its adder leaves it alone
    EXPECT_EQ(s.journal.take(),
        (Lines { "owner: addRequested r", "owner: added r", "owner: changed r 0->2", "watcher: added r",
            "watcher: changed r 0->2" }));

    // The owner adds q by itself, so the watcher learns of it through observeAllNewObjects alone,
    // without a request of its own.
    owner.doAdd(q, true); // observed before the add returns
    EXPECT_TRUE(watcher.isObserved(q));
    s.journal.take();

    Record value(5);
    owner.doChange(q, &value);
    EXPECT_EQ(s.journal.take(),
        (Lines { "owner: changed q old=3", "owner: changed q 3->5", "watcher: changed q old=3",
            "watcher: changed q 3->5" }));
    // These are the owner's own removes, which delete nothing, so both records are freed by the
    // test even though the owner was made with deletesRemoved.
    owner.doRemove(r);
    owner.doRemove(q);
    delete r;
    delete q;
}

TEST(View, DestroyedViewCallsNoDerivedHookAndSendsNothing)
{
    Owned s;
    Record* r = s.r;

    // An observer goes first, then the owner, leaving "second" as the one view that still follows
    // r. Neither destructor may reach the journalling overrides, so the journal has to stay empty.
    s.views[1].reset();
    s.views[0].reset();

    EXPECT_TRUE(s.journal.take().empty());
    EXPECT_TRUE(s[2].isObserved(r)) << "observers are not told when an owner view is destroyed";
    Record value(8);
    s[2].doChange(r, &value); // nobody owns r any more
    EXPECT_TRUE(s.journal.take().empty());
    // Destroying the owner view did not delete r; deletesRemoved acts in removeRequested alone.
    delete r;
}

TEST(View, RequestsWithoutAnOwnerAreDroppedWithAWarning)
{
    // Created before the stage, so that it is in place for whatever the views log.
    Probe::LogCapture log;
    ViewStage s;
    RecordingView& lonely = s.make(0, "lonely");
    Record* r = s.record("r", 1);

    // No view called ownAllNewObjects, so the request finds no taker. The requester does not start
    // observing r either, which leaves r unowned and to be deleted by the test.
    lonely.doAdd(r, false);
    Record value(2);
    lonely.doChange(r, &value);
    lonely.doRemove(r);

    EXPECT_TRUE(s.journal.take().empty());
    EXPECT_FALSE(lonely.isObserved(r));
    EXPECT_EQ(r->value, 1);
    EXPECT_EQ(value.value, 2);
    EXPECT_EQ(log.texts("lonely:"),
        (Lines { "lonely: add request reached no owner and was dropped",
            "lonely: change request reached no owner and was dropped",
            "lonely: remove request reached no owner and was dropped" }));
    delete r;
}

// A view that takes every new object and also observes every new object keeps its owned pointer, so its request hooks
// get the object itself. The add and remove hooks run once for each side.
TEST(View, ViewWithBothAddersKeepsItsOwnedPointer)
{
    ViewStage s;
    RecordingView& both = s.make(0, "both", true);
    RecordingView& requester = s.make(1, "requester");
    both.ownAllNewObjects(true);
    both.observeAllNewObjects(true);
    Record* r = s.record("r", 1);

    // The journal shows the two roles of "both" apart: its lines as owner come first, then the
    // requester's, then its second pair as observer of new objects.
    requester.doAdd(r, false);
    EXPECT_EQ(s.journal.take(),
        (Lines { "both: addRequested r", "both: added r", "both: changed r 0->1", "requester: added r",
            "requester: changed r 0->1", "both: added r", "both: changed r 0->1" }));
    EXPECT_TRUE(both.isOwned(r));

    Record value(6);
    requester.doChange(r, &value);
    requester.doRemove(r);

    // One entry each for the add, the change and the remove request. The last one made "both"
    // delete r, so from here on r is compared by address and must not be read or deleted again.
    EXPECT_EQ(both.requestPointers, (std::vector<Record*> { r, r, r }));
    EXPECT_FALSE(both.isObserved(r));
    EXPECT_FALSE(requester.isObserved(r));
}

// Observing an object the view owns runs the add hooks again but keeps the owned pointer: requests still reach the
// owner's hooks with the object itself, never with null.
TEST(View, ObservingAnOwnedObjectKeepsItOwned)
{
    Owned s;
    // The extra observe repeats the add lines with the current value, 0->1, and must not replace
    // the owning link by a plain observing one.
    s[0].observe(s.r);
    EXPECT_EQ(s.journal.take(), (Lines { "owner: added r", "owner: changed r 0->1" }));
    EXPECT_TRUE(s[0].isOwned(s.r));

    Record value(3);
    s[1].doChange(s.r, &value);
    // The owner deletes r while serving this, so the expectation below compares addresses without
    // reading the record.
    s[1].doRemove(s.r);
    EXPECT_EQ(s[0].requestPointers, (std::vector<Record*> { s.r, s.r }));
}

TEST(View, DefaultHooksForwardToTheShorterForms)
{
    struct Shorthand : Message::View<Record>
    {
        Shorthand()
            : Message::Details::Agent("shorthand", false)
        { }
        Lines seen;
        void added() override { seen.push_back("added()"); }
        void removed() override { seen.push_back("removed()"); }
        void changed(const Record* object) override
        {
            seen.push_back("changed(" + std::to_string(object->value) + ")");
            // The base version is what calls changed() without arguments; without this line
            // "changed()" would be missing from the expected list.
            Message::View<Record>::changed(object);
        }
        void changed() override { seen.push_back("changed()"); }
    } view;
    Record r(1);
    Record value(2);

    // view is declared before r and so outlives it, which is why r has to be removed again before
    // the test ends.
    view.doAdd(&r, true);
    view.doChange(&r, &value);
    view.doRemove(&r);

    // The add yields "added()" but no one-argument changed, although the longer form runs on an
    // add, as the 0->5 lines of other tests show. "changed(2)" reads the object after the new
    // value was applied.
    EXPECT_EQ(view.seen, (Lines { "added()", "changed(2)", "changed()", "removed()" }));
}

} // namespace
