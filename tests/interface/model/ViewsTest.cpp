/*
 * Pins down which hooks the message views call, and in which order, when objects are added,
 * edited, removed or merely followed. Owners hold the objects and edit them through setter chains;
 * recorders and probes override the hooks and append a word to calls for each, which the tests
 * compare with a full expected list. A change takes effect when its chain ends, so chains are kept
 * in short scopes before anything is checked. Objects are declared ahead of the owners and views
 * that point to them in most tests, and lists are cleared once the set-up has been reported.
 */
#include "Composition/View.h"
#include "Connection/Synchronizer.h"
#include "Media/View.h"
#include "Timeline/View.h"
#include "Types/String.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using Calls = std::vector<std::string>;

// Owns what it is given and edits it through setter chains, as a controller does.
template <class T> class Owner : protected Message::View<T>
{
public:
    // Agent is a virtual base, so the most derived class constructs it. This name counts only when
    // Owner itself is the complete object, not when it is a base of CompositionOwner.
    Owner()
        : Message::Details::Agent("Owner", false)
    { }
    // Removing an object changes the map being walked, so begin() is fetched again in each round
    // instead of advancing an iterator. The objects are not deleted: they belong to the tests.
    ~Owner() override
    {
        while (!this->knownObjects().empty())
            this->doRemove(this->knownObjects().begin()->first);
    }
    // The second argument makes the view the owner of the object instead of a mere observer.
    void take(T* object) { this->doAdd(object, true); }
    // The chain lives until the method returns, so the callback can set several fields and they go
    // out as one change. By the time the caller goes on, the views have heard of it.
    void edit(const T* object, const std::function<void(T&)>& edit)
    {
        auto chain = this->change(object);
        edit(*chain.value);
    }
    void drop(const T* object) { this->doRemove(object); }
    // Makes this view the home of objects that other views create, such as those from
    // timelineChange() without an argument or from fileAdd().
    void takeAllNew() { this->ownAllNewObjects(true); }
    // The key is the pointer everybody may see, the value the one through which the object can be
    // written.
    const std::map<const T*, T*>& owned() const { return this->knownObjects(); }
};

// Every hook of the typed pattern, in the order the framework calls them.
class TimelineRecorder : public Timeline::Details::ObjectViewBase
{
public:
    TimelineRecorder()
        : Message::Details::Agent("TimelineRecorder", false)
    { }
    void take(Timeline::Object* timeline) { doAdd(timeline, true); }
    // The chain is a temporary here, so the change goes out at the end of the statement.
    void edit(const Timeline::Object* timeline) { timelineChange(timeline).value->width = 640; }
    void drop(const Timeline::Object* timeline) { doRemove(timeline); }

    Calls calls;

protected:
    void added() override { calls.push_back("added()"); }
    void removed() override { calls.push_back("removed()"); }
    void changed() override { calls.push_back("changed()"); }
    // Here and in the overrides below the entry is made before the base version runs, so whatever
    // the base calls in turn appears after it in the list.
    void timelineAdded(const Timeline::Object* t) override
    {
        calls.push_back("timelineAdded(t)");
        ObjectViewBase::timelineAdded(t);
    }
    void timelineRemoved(const Timeline::Object* t) override
    {
        calls.push_back("timelineRemoved(t)");
        ObjectViewBase::timelineRemoved(t);
    }
    void timelineChanged(const Timeline::Object* t) override
    {
        calls.push_back("timelineChanged(t)");
        ObjectViewBase::timelineChanged(t);
    }
    void timelineChanged(const Timeline::Object* t, const Timeline::Object* old) override
    {
        calls.push_back("timelineChanged(t, old)");
        ObjectViewBase::timelineChanged(t, old);
    }
    void timelineChanged(const Timeline::Object* t, const Timeline::Object* old, const Timeline::Object* now) override
    {
        calls.push_back("timelineChanged(t, old, now)");
        ObjectViewBase::timelineChanged(t, old, now);
    }
    void timelineAdded() override { calls.push_back("timelineAdded()"); }
    void timelineRemoved() override { calls.push_back("timelineRemoved()"); }
    void timelineChanged() override { calls.push_back("timelineChanged()"); }
};

TEST(TypedViews, RenameTheHooksOfAnAddAChangeAndARemove)
{
    Timeline::Object timeline;
    TimelineRecorder view;

    view.take(&timeline);
    // The three-argument timelineChanged comes with the add, the edit and the remove alike, the
    // two-argument one only with the edit. Code that has to follow a timeline from its arrival to
    // its departure therefore belongs in the three-argument form.
    EXPECT_EQ(view.calls,
        (Calls { "timelineAdded(t)", "timelineAdded()", "added()", "timelineChanged(t, old, now)", "timelineChanged(t)",
            "timelineChanged()" }));
    EXPECT_TRUE(view.timelineIsObserved(&timeline));
    EXPECT_TRUE(view.timelineIsOwned(&timeline));
    EXPECT_EQ(view.timelineOwnerPointer(&timeline), &timeline);

    view.calls.clear();
    view.edit(&timeline);
    EXPECT_EQ(timeline.width, 640);
    // One edit reaches timelineChanged(t) and timelineChanged() twice, once after each of the
    // longer forms, so work done in the short forms is done twice.
    EXPECT_EQ(view.calls,
        (Calls { "timelineChanged(t, old)", "timelineChanged(t)", "timelineChanged()", "changed()",
            "timelineChanged(t, old, now)", "timelineChanged(t)", "timelineChanged()" }));

    view.calls.clear();
    view.drop(&timeline);
    // The remove mirrors the add: the change is reported first, and the removed hooks come last.
    EXPECT_EQ(view.calls,
        (Calls { "timelineChanged(t, old, now)", "timelineChanged(t)", "timelineChanged()", "removed()",
            "timelineRemoved(t)", "timelineRemoved()" }));
    EXPECT_FALSE(view.timelineIsObserved(&timeline));
    EXPECT_EQ(view.timelineOwnerPointer(&timeline), &timeline) << "an unknown object is its own owner pointer";
}

TEST(TypedViews, ObservedObjectsHaveNoOwnerPointer)
{
    Timeline::Object timeline;
    Owner<Timeline::Object> owner;
    owner.take(&timeline);
    TimelineRecorder view;
    view.timelineObserve(&timeline);
    EXPECT_TRUE(view.timelineIsObserved(&timeline));
    EXPECT_FALSE(view.timelineIsOwned(&timeline));
    // Null means that the view knows the timeline but somebody else owns it. A timeline the view
    // does not know gives its own address instead, as the test above shows.
    EXPECT_EQ(view.timelineOwnerPointer(&timeline), nullptr);
    view.timelineForget(&timeline);
    EXPECT_FALSE(view.timelineIsObserved(&timeline));
}

TEST(TypedViews, ChangingNoTimelineAddsANewOne)
{
    Owner<Timeline::Object> owner;
    // The owner has to be ready for new timelines before one is asked for, since the new object is
    // expected in its map.
    owner.takeAllNew();
    TimelineRecorder view;
    {
        // Without a timeline to name, the chain describes a new one. It must end with this scope,
        // as the owner is checked right after it.
        auto chain = view.timelineChange();
        chain.value->height = 480;
    }
    // The next line dereferences begin(), so an empty map has to stop the test here.
    ASSERT_EQ(owner.owned().size(), 1u);
    const Timeline::Object* added = owner.owned().begin()->first;
    EXPECT_EQ(added->height, 480);
    EXPECT_EQ(added->width, 1024);
    EXPECT_TRUE(view.timelineIsObserved(added)) << "the requester observes what it added";
    // Takes over deleting the new timeline. As the last local it is destroyed first, so the owner
    // must drop the timeline before the test ends, or the owner and the view would still point to
    // a deleted object.
    const std::unique_ptr<const Timeline::Object> release(added);
    owner.drop(added);
}

// Reports the open, close and failure transitions of the files it knows.
class FileRecorder : public Media::View<Media::File>
{
public:
    FileRecorder()
        : Message::Details::Agent("FileRecorder", false)
    { }
    // Observes new files without owning them, so a file reaches this view as soon as some owner
    // adds it.
    void followNew() { observeAllNewObjects(true); }

    Calls calls;

protected:
    void fileAdded(const Media::File*) override { calls.push_back("added"); }
    void fileRemoved(const Media::File*) override { calls.push_back("removed"); }
    void fileChanged(const Media::File*, const Media::File*) override { calls.push_back("changed"); }
    void fileOpened(const Media::File*) override { calls.push_back("opened"); }
    void fileClosed(const Media::File*) override { calls.push_back("closed"); }
    void fileFailed(const Media::File*) override { calls.push_back("failed"); }
};

struct FileState
{
    bool opened, failed;
};

// isOpening is true in every state, so the cases differ only in the two flags that are being
// tested.
void setState(Media::File& file, FileState state)
{
    file.isOpening = true;
    file.isOpened = state.opened;
    file.isFailed = state.failed;
}

TEST(FileView, ReportsOpeningClosingAndFailing)
{
    const FileState plain { false, false }, opened { true, false }, failed { false, true }, both { true, true };
    enum Action { Observe, Forget, Change, OwnerRemoves, OwnerAdds };
    // A file that is open or failed when it becomes known is reported as if it had just become so,
    // after "added". An open file that leaves is reported as "closed" before "removed". Failure
    // has no such counterpart: going from failed to plain gives "changed" alone. The state in "to"
    // is read only by the Change action.
    struct
    {
        const char* what;
        FileState from;
        Action action;
        FileState to;
        Calls calls;
    } const cases[] = {
        { "observing an open file", opened, Observe, {}, { "added", "opened" } },
        { "observing a failed file", failed, Observe, {}, { "added", "failed" } },
        { "observing a new file", plain, Observe, {}, { "added" } },
        { "forgetting an open file", opened, Forget, {}, { "closed", "removed" } },
        { "forgetting a file that is not open", failed, Forget, {}, { "removed" } },
        { "opening", plain, Change, opened, { "changed", "opened" } },
        { "opened and failed at once", plain, Change, both, { "changed", "opened", "failed" } },
        { "closing", opened, Change, plain, { "changed", "closed" } },
        { "failed to not failed", failed, Change, plain, { "changed" } },
        { "the owner removes an open file", opened, OwnerRemoves, {}, { "closed", "removed" } },
        { "an open file is added", opened, OwnerAdds, {}, { "added", "opened" } },
    };
    for (const auto& c : cases) {
        // Everything is built anew for each case, the file first, so that it outlives the owner
        // and the view that point to it.
        Media::File file;
        setState(file, c.from);
        Owner<Media::File> owner;
        FileRecorder view;
        // The view has to listen before the owner takes the file, since the add itself is what is
        // tested. In the other actions the file is already owned when the view starts to observe
        // it.
        if (c.action == OwnerAdds) {
            view.followNew();
            owner.take(&file);
        } else {
            owner.take(&file);
            view.fileObserve(&file);
            // Observing fills the list as well; those entries are dropped unless they are the
            // result being tested.
            if (c.action != Observe)
                view.calls.clear();
        }
        if (c.action == Forget)
            view.fileForget(&file);
        if (c.action == Change)
            owner.edit(&file, [&c](Media::File& value) { setState(value, c.to); });
        if (c.action == OwnerRemoves)
            owner.drop(&file);
        EXPECT_EQ(view.calls, c.calls) << c.what;
    }
}

TEST(FileView, FileAddHandsANewFileToItsOwner)
{
    Owner<Media::File> owner;
    owner.takeAllNew();
    FileRecorder view;
    // The file keeps only a pointer to this string, so the string is declared before everything
    // that holds the file.
    Types::String path("/tmp/picture.png");
    {
        auto chain = view.fileAdd();
        chain.value->path = &path;
        chain.value->isOpening = true;
    }
    ASSERT_EQ(owner.owned().size(), 1u);
    const std::unique_ptr<const Media::File> file(owner.owned().begin()->first);
    EXPECT_EQ(file->path, &path);
    // A file that is merely opening is neither open nor failed, so no further entry follows.
    EXPECT_EQ(view.calls, Calls { "added" });
    // The owner lets go first, because the unique_ptr deletes the file at the end of the test,
    // before the view and the owner are destroyed.
    owner.drop(file.get());
}

using CompositionsOwner = Owner<Composition::Object>;
using MarkersOwner = Owner<Composition::Marker>;
using RangesOwner = Owner<Composition::Range>;

// Owns compositions with their markers and ranges.
class CompositionOwner : public CompositionsOwner, public MarkersOwner, public RangesOwner
{
public:
    // The three bases share one Agent, which is constructed here under this name. The using
    // declarations below merge the take() and edit() overloads: without them the same name found
    // in several bases would be ambiguous, even though the parameter types differ.
    CompositionOwner()
        : Message::Details::Agent("CompositionOwner", false)
    { }
    using CompositionsOwner::edit;
    using CompositionsOwner::take;
    using MarkersOwner::edit;
    using MarkersOwner::take;
    using RangesOwner::edit;
    using RangesOwner::take;
};

class CompositionRecorder : public Composition::View
{
public:
    using View::Ranges;

    // With Ranges::All the view observes each range the composition lists, with Ranges::Principal
    // only the one that composition.range points to.
    explicit CompositionRecorder(Ranges followed = Ranges::All)
        : Message::Details::Agent("CompositionRecorder", false)
        , View(followed)
    { }
    void follow(const Composition::Object* composition) { compositionObserve(composition); }
    // Makes the recorder itself the owner of a range, which keeps the range known even when it
    // leaves the composition. The base is named because the view deals with several types of
    // object.
    void own(Composition::Range* range) { Message::View<Composition::Range>::doAdd(range, true); }
    void watch(const Composition::Marker* marker) { markerObserve(marker); }
    bool knows(const Composition::Range* range) const { return rangeIsObserved(range); }
    bool owns(const Composition::Range* range) const { return rangeIsOwned(range); }

    Calls calls;

protected:
    void rangeAdded(const Composition::Range*) override { calls.push_back("rangeAdded"); }
    void rangeRemoved(const Composition::Range*) override { calls.push_back("rangeRemoved"); }
    // Recorded before the base version runs, so markerChanged() stands after markerChanged(c) in
    // the expected lists; rangeChanged(c) below does the same.
    void markerChanged(const Composition::Object* c) override
    {
        calls.push_back("markerChanged(c)");
        View::markerChanged(c);
    }
    void rangeChanged(const Composition::Object* c) override
    {
        calls.push_back("rangeChanged(c)");
        View::rangeChanged(c);
    }
    void markerChanged() override { calls.push_back("markerChanged()"); }
    void rangeChanged() override { calls.push_back("rangeChanged()"); }
};

struct CompositionFixture : testing::Test
{
    // Builds a composition with two listed ranges, the first principal, and two markers, then
    // gives everything to the owner and lets the view follow. The range third has the composition
    // as its parent but is not listed, so that a test can let it join. Following reports the
    // members, so the calls are cleared at the end and each test starts from an empty list.
    CompositionFixture()
    {
        for (Composition::Range* range : { &first, &second, &third })
            range->parent = &composition;
        for (Composition::Marker* marker : { &principal, &other })
            marker->parent = &composition;
        composition.ranges = { &first, &second };
        composition.range = &first;
        composition.markers = { &principal, &other };
        composition.marker = &principal;
        for (Composition::Range* range : { &first, &second, &third })
            owner.take(range);
        owner.take(&principal);
        owner.take(&other);
        owner.take(&composition);
        view.follow(&composition);
        view.calls.clear();
    }

    // The objects come before the owner and the view, so they are destroyed after both.
    Composition::Object composition;
    // Keep this order: the expected lists rely on first, second and third lying at ascending
    // addresses.
    Composition::Range first, second, third;
    // The fixture gives lone neither a parent nor an owner.
    Composition::Marker principal, other, lone;
    CompositionOwner owner;
    CompositionRecorder view;
};

TEST_F(CompositionFixture, FollowingACompositionObservesItsMembers)
{
    CompositionRecorder fresh;
    fresh.follow(&composition);
    // The principal pointers appear, then each member is observed in address order (members of the fixture lie in
    // declaration order); observing the principal marker and range reports them once more.
    EXPECT_EQ(fresh.calls,
        (Calls { "markerChanged(c)", "markerChanged()", "rangeChanged(c)", "rangeChanged()", "markerChanged(c)",
            "markerChanged()", "rangeAdded", "rangeChanged(c)", "rangeChanged()", "rangeAdded" }));
    EXPECT_TRUE(fresh.knows(&first) && fresh.knows(&second));
    // Its parent is the composition, but only being listed in ranges makes a range a member to
    // observe.
    EXPECT_FALSE(fresh.knows(&third));
}

TEST_F(CompositionFixture, ReplacingThePrincipalRangeReportsItOnce)
{
    // Both ranges are listed and already observed, so only the principal pointer moves and no
    // range is added or removed.
    owner.edit(&composition, [this](Composition::Object& c) { c.range = &second; });
    EXPECT_EQ(view.calls, (Calls { "rangeChanged(c)", "rangeChanged()" }));
}

TEST_F(CompositionFixture, RangesAreObservedWhileTheyBelongToTheComposition)
{
    owner.edit(&composition, [this](Composition::Object& c) { c.ranges = { &first, &third }; });
    EXPECT_EQ(view.calls, (Calls { "rangeRemoved", "rangeAdded" })); // address order: second lies before third
    EXPECT_TRUE(view.knows(&third));
    EXPECT_FALSE(view.knows(&second));

    Composition::Range mine;
    view.own(&mine);
    owner.edit(&composition, [&mine](Composition::Object& c) { c.ranges.insert(&mine); });
    owner.edit(&composition, [&mine](Composition::Object& c) { c.ranges.erase(&mine); });
    EXPECT_TRUE(view.owns(&mine)) << "a member the view owns stays known when it leaves";
}

TEST_F(CompositionFixture, AViewOfThePrincipalRangeHearsOfNoOtherRange)
{
    CompositionRecorder principal(CompositionRecorder::Ranges::Principal);
    principal.follow(&composition);
    EXPECT_TRUE(principal.knows(&first));
    EXPECT_FALSE(principal.knows(&second)) << "a range that is not the principal one is not observed";

    principal.calls.clear();
    // Neither an edit of a range that is not principal nor a new member may reach this view, so
    // both are made before the list is checked.
    owner.edit(&second, [](Composition::Range& r) { r.to = 5000; });
    owner.edit(&composition, [this](Composition::Object& c) { c.ranges.insert(&third); });
    EXPECT_TRUE(principal.calls.empty());
    EXPECT_FALSE(principal.knows(&third));

    // The observation goes over to the new principal range, which is reported as it is taken up.
    owner.edit(&composition, [this](Composition::Object& c) { c.range = &second; });
    // The view of all ranges reports the same edit with two entries, since it already observes
    // second. This one has to let go of first and take up second, and taking up a principal range
    // reports it once more.
    EXPECT_EQ(principal.calls,
        (Calls {
            "rangeChanged(c)", "rangeChanged()", "rangeRemoved", "rangeAdded", "rangeChanged(c)", "rangeChanged()" }));
    EXPECT_TRUE(principal.knows(&second));
    EXPECT_FALSE(principal.knows(&first));
    principal.calls.clear();
    owner.edit(&first, [](Composition::Range& r) { r.to = 7000; });
    EXPECT_TRUE(principal.calls.empty());
    owner.edit(&second, [](Composition::Range& r) { r.to = 6000; });
    // The first entry is for the range as such, the other two are for the composition whose
    // principal range it is.
    EXPECT_EQ(principal.calls, (Calls { "rangeChanged()", "rangeChanged(c)", "rangeChanged()" }));

    // A principal range the composition does not list is not followed, as a member it does not list.
    principal.calls.clear();
    // The range pointer still leads to second; only the listing is gone, and that alone ends the
    // observation.
    owner.edit(&composition, [this](Composition::Object& c) { c.ranges.erase(&second); });
    EXPECT_EQ(principal.calls, (Calls { "rangeChanged(c)", "rangeChanged()", "rangeRemoved" }));
    EXPECT_FALSE(principal.knows(&second));
}

TEST_F(CompositionFixture, OnlyThePrincipalMarkersChangesReachTheComposition)
{
    owner.edit(&other, [](Composition::Marker& m) { m.position = 100; });
    // A listed marker that is not the principal one is reported without its composition.
    EXPECT_EQ(view.calls, Calls { "markerChanged()" });

    view.calls.clear();
    owner.edit(&principal, [](Composition::Marker& m) { m.position = 200; });
    // The principal marker is reported first as any marker is, then through its composition, which
    // brings the short form a second time.
    EXPECT_EQ(view.calls, (Calls { "markerChanged()", "markerChanged(c)", "markerChanged()" }));

    // A marker the view has never seen in a composition reports no composition hook.
    Owner<Composition::Marker> loneOwner;
    // An owner of its own, as the fixture's owner does not hold this marker; the view then
    // observes it directly and not through a composition.
    loneOwner.take(&lone);
    view.watch(&lone);
    view.calls.clear();
    loneOwner.edit(&lone, [](Composition::Marker& m) { m.user = true; });
    EXPECT_EQ(view.calls, Calls { "markerChanged()" });
}

// Follows one composition by subscription alone, as the players and the export do.
class CompositionFollower
    : public Message::Subscriber<Message::Types::Changed<Composition::Object>,
          Message::Types::Changed<Composition::Range>, Message::Types::Changed<Composition::Marker>>
{
public:
    explicit CompositionFollower(const Composition::Object* composition)
        : Message::Details::Agent("CompositionFollower", false)
    {
        // The composition is the only object subscribed to. Messages about its ranges and markers
        // arrive through it, without the follower knowing any of them.
        subscribe(composition);
    }
    void notify(const Message::Types::Changed<Composition::Object>&) override { calls.push_back("composition"); }
    void notify(const Message::Types::Changed<Composition::Range>& m) override
    {
        // Reads the parent from the object in the message, so a range reported without a parent
        // would show up under a different word.
        calls.push_back(m.object->parent ? "range" : "orphan range");
    }
    void notify(const Message::Types::Changed<Composition::Marker>&) override { calls.push_back("marker"); }

    Calls calls;
};

TEST_F(CompositionFixture, ChangesOfRangesAndMarkersReachTheFollowersOfTheirCompositionOnly)
{
    // A second composition with its own follower shows that messages go to one composition only,
    // not to everybody who asked for that type.
    Composition::Object elsewhere;
    CompositionFollower follower(&composition), stranger(&elsewhere);
    owner.edit(&second, [](Composition::Range& r) { r.to = 5000; });
    owner.edit(&principal, [](Composition::Marker& m) { m.position = 40; });
    owner.edit(&composition, [](Composition::Object& c) { c.marker = nullptr; });
    EXPECT_EQ(follower.calls, (Calls { "range", "marker", "composition" }));
    EXPECT_TRUE(stranger.calls.empty());

    // The parent is read from the record as it is after the change: a range moved to another composition is followed
    // there from the move on.
    follower.calls.clear();
    owner.edit(&third, [&elsewhere](Composition::Range& r) { r.parent = &elsewhere; });
    owner.edit(&third, [](Composition::Range& r) { r.level = 4; });
    // The move counts as the first of the two changes and is heard only at the new composition.
    // The follower of the old one is not told that the range has left.
    EXPECT_EQ(stranger.calls, (Calls { "range", "range" }));
    EXPECT_TRUE(follower.calls.empty());
}

// Follows timelines and their clips, as the user-interface views do.
class TimelineProbe : public Timeline::View
{
public:
    TimelineProbe()
        : Message::Details::Agent("TimelineProbe", false)
    { }
    void follow(const Timeline::Object* timeline) { timelineObserve(timeline); }
    void unfollow(const Timeline::Object* timeline) { timelineForget(timeline); }
    // Gives the probe a clip of its own, which it goes on knowing after the clip has left the
    // timeline.
    void own(Timeline::Clip* clip) { Message::View<Timeline::Clip>::doAdd(clip, true); }
    bool knows(const Timeline::Clip* clip) const { return clipIsObserved(clip); }
    const std::set<const Timeline::Clip*>& selectables() const { return selection().selectables; }
    const std::set<const Timeline::Clip*>& selected() const { return selection().selected; }
    // The selection change is a temporary too and takes effect at the end of the statement.
    void select(const Timeline::Clip* clip) { selectionChange().select(clip); }
    using Timeline::View::splitClips;

    Calls calls;
    const Composition::Object* previous = nullptr;

protected:
    void clipAdded(const Timeline::Clip*) override { calls.push_back("clipAdded"); }
    void clipRemoved(const Timeline::Clip*) override { calls.push_back("clipRemoved"); }
    void selectableAdded(const Timeline::Clip*) override { calls.push_back("selectableAdded"); }
    void selectableRemoved(const Timeline::Clip*) override { calls.push_back("selectableRemoved"); }
    // The second argument is the composition from before the change, not the present one, hence
    // the name of the field it is kept in.
    void compositionChanged(const Timeline::Object*, const Composition::Object* composition) override
    {
        calls.push_back("compositionChanged");
        previous = composition;
    }
};

struct TimelineFixture : testing::Test
{
    TimelineFixture()
    {
        for (Timeline::Clip* clip : { &a, &b, &c }) {
            clips.take(clip);
            // Asking for the entry creates it, so setting a duration is what puts the clip into
            // the timeline. The tests add clips in the same way.
            timeline.clips[clip].duration = 1000;
        }
        timeline.composition = &composition;
        timelines.take(&timeline);
    }

    // Declared first, so it is there before any owner of the fixture and goes after all of them.
    // The views live in the test bodies and end earlier still.
    Connection::Synchronizer synchronizer; // keeps the selections
    // The fixture lists a, b and c in the timeline and leaves d without an owner, for tests in
    // which a clip joins.
    Timeline::Clip a, b, c, d;
    Timeline::Object timeline;
    Composition::Object composition, other;
    Owner<Timeline::Clip> clips;
    Owner<Timeline::Object> timelines;
};

TEST_F(TimelineFixture, FollowingATimelineFollowsItsClipsAsSelectables)
{
    TimelineProbe view;
    view.follow(&timeline);
    // The clips come in three rounds: all are added, then all become selectable, and the
    // composition is reported last. Unfollowing keeps the same order with the removing hooks.
    EXPECT_EQ(view.calls,
        (Calls { "clipAdded", "clipAdded", "clipAdded", "selectableAdded", "selectableAdded", "selectableAdded",
            "compositionChanged" }));
    EXPECT_EQ(view.previous, nullptr) << "from a default timeline";
    EXPECT_EQ(view.selectables(), (std::set<const Timeline::Clip*> { &a, &b, &c }));

    view.calls.clear();
    view.unfollow(&timeline);
    EXPECT_EQ(view.calls,
        (Calls { "clipRemoved", "clipRemoved", "clipRemoved", "selectableRemoved", "selectableRemoved",
            "selectableRemoved", "compositionChanged" }));
    EXPECT_FALSE(view.knows(&a) || view.knows(&b) || view.knows(&c));
    EXPECT_TRUE(view.selectables().empty());
}

TEST_F(TimelineFixture, ClipsTheViewOwnsStayWhenTheyLeave)
{
    TimelineProbe view;
    // Owned before the timeline is followed, so the view knows d on its own account and not only
    // as a member.
    view.own(&d);
    timelines.edit(&timeline, [this](Timeline::Object& t) { t.clips[&d].duration = 10; });
    view.follow(&timeline);
    timelines.edit(&timeline, [this](Timeline::Object& t) { t.removeClip(&d).removeClip(&a); });
    EXPECT_TRUE(view.knows(&d));
    EXPECT_FALSE(view.knows(&a));
    // Owning a clip keeps it known but not selectable: d leaves the selectables together with a.
    EXPECT_EQ(view.selectables(), (std::set<const Timeline::Clip*> { &b, &c }));
}

TEST_F(TimelineFixture, ACompositionChangeAloneTouchesNoClip)
{
    TimelineProbe view;
    view.follow(&timeline);
    view.calls.clear();
    timelines.edit(&timeline, [this](Timeline::Object& t) { t.composition = &other; });
    EXPECT_EQ(view.calls, Calls { "compositionChanged" });
    // The composition that was replaced, not the one just set.
    EXPECT_EQ(view.previous, &composition);
}

TEST_F(TimelineFixture, ChangesThatKeepTheClipsKeepTheSelectionAndTouchNoClip)
{
    TimelineProbe view;
    view.follow(&timeline);
    view.select(&b);
    view.calls.clear();
    // Only the values stored for a and b change. Membership goes by the keys, which stay the same,
    // so no clip hook may run.
    timelines.edit(&timeline, [this](Timeline::Object& t) {
        t.clips[&a].timestamp = 5000;
        t.clips[&b].duration = 10;
    });
    EXPECT_TRUE(view.calls.empty());
    EXPECT_EQ(view.selectables(), (std::set<const Timeline::Clip*> { &a, &b, &c }));
    EXPECT_EQ(view.selected(), std::set<const Timeline::Clip*> { &b });

    // The clip gets its owner before it joins the timeline, as the clips of the fixture did.
    clips.take(&d);
    timelines.edit(&timeline, [this](Timeline::Object& t) {
        t.removeClip(&c);
        t.clips[&d].timestamp = 100;
    });
    EXPECT_EQ(view.selected(), std::set<const Timeline::Clip*> { &b }) << "kept through a change of members";
    EXPECT_EQ(view.selectables(), (std::set<const Timeline::Clip*> { &a, &b, &d }));
}

TEST_F(TimelineFixture, ClipsJoiningAndLeavingAreFollowed)
{
    TimelineProbe view;
    view.follow(&timeline);
    view.calls.clear();
    clips.take(&d);
    timelines.edit(&timeline, [this](Timeline::Object& t) {
        t.removeClip(&b);
        t.clips[&d].duration = 500;
    });
    // The view itself takes the changes in address order, so b leaves before d is added. The
    // selection goes the other way round and admits the joining clip before it lets the leaving
    // one go.
    EXPECT_EQ(view.calls, (Calls { "clipRemoved", "clipAdded", "selectableAdded", "selectableRemoved" }));
    EXPECT_TRUE(view.knows(&d));
    EXPECT_FALSE(view.knows(&b));
}

// A view that stays out of the selection follows the clips all the same, but none is selectable in it; the selection
// made in the other views goes on without it.
class SelectionOutsider : public TimelineProbe
{
public:
    using TimelineProbe::selected;

protected:
    bool followsSelection() const override { return false; }
    // This hook has the same name as the probe's selected() accessor and would hide it, which is
    // why the accessor is brought back by the using declaration above.
    void selected(const Timeline::Clip*, bool) override { calls.push_back("selected"); }
};

TEST_F(TimelineFixture, AViewOutOfTheSelectionFollowsClipsButNoSelection)
{
    TimelineProbe chooser;
    SelectionOutsider outsider;
    chooser.follow(&timeline);
    outsider.follow(&timeline);
    // The same list as for an ordinary probe, without the selectable entries.
    EXPECT_EQ(outsider.calls, (Calls { "clipAdded", "clipAdded", "clipAdded", "compositionChanged" }));
    EXPECT_TRUE(outsider.knows(&a) && outsider.knows(&b) && outsider.knows(&c));
    EXPECT_TRUE(outsider.selectables().empty());

    outsider.calls.clear();
    chooser.select(&b);
    EXPECT_EQ(chooser.selected(), std::set<const Timeline::Clip*> { &b });
    EXPECT_TRUE(outsider.selected().empty());
    EXPECT_TRUE(outsider.calls.empty()) << "nothing of the selection reaches it";

    clips.take(&d);
    timelines.edit(&timeline, [this](Timeline::Object& t) {
        t.removeClip(&b);
        t.clips[&d].duration = 500;
    });
    // Clips that join and leave are still followed; only the half of the change that concerns the
    // selection is missing, while the chooser's selectables below keep up with it.
    EXPECT_EQ(outsider.calls, (Calls { "clipRemoved", "clipAdded" }));
    EXPECT_TRUE(outsider.selectables().empty());
    EXPECT_EQ(chooser.selectables(), (std::set<const Timeline::Clip*> { &a, &c, &d }));
}

// A view that hears nothing of the clips themselves enters none of them, yet their selection goes on in it and it edits
// them through their owner.
class ClipBystander : public TimelineProbe
{
public:
    using TimelineProbe::selected;
    // Asks for the change by the clip's address alone. The view does not observe the clip, yet the
    // request finds its way to the owner.
    void setVolume(const Timeline::Clip* clip, int volume) { clipChange(clip).value->volume = volume; }

protected:
    bool followsClips() const override { return false; }
    void selected(const Timeline::Clip*, bool on) override { calls.push_back(on ? "selected" : "unselected"); }
};

TEST_F(TimelineFixture, AViewOutOfTheClipsKnowsNoneButSelectsAndEditsThem)
{
    TimelineProbe chooser;
    ClipBystander bystander;
    chooser.follow(&timeline);
    bystander.follow(&timeline);
    // The mirror image of the view without a selection: the selectable entries are there and the
    // clip entries are missing.
    EXPECT_EQ(
        bystander.calls, (Calls { "selectableAdded", "selectableAdded", "selectableAdded", "compositionChanged" }));
    EXPECT_FALSE(bystander.knows(&a) || bystander.knows(&b) || bystander.knows(&c));
    EXPECT_EQ(bystander.selectables(), (std::set<const Timeline::Clip*> { &a, &b, &c }));

    bystander.calls.clear();
    chooser.select(&b);
    EXPECT_EQ(bystander.selected(), std::set<const Timeline::Clip*> { &b });
    bystander.setVolume(&b, 40);
    EXPECT_EQ(b.volume, 40) << "the change reached the clip's owner";
    EXPECT_TRUE(chooser.knows(&b));

    clips.take(&d);
    timelines.edit(&timeline, [this](Timeline::Object& t) {
        t.removeClip(&b);
        t.clips[&d].duration = 500;
    });
    // The first entry comes from the chooser's select(), after the list was cleared; the volume
    // change adds none. Then d becomes selectable, and b is unselected before it stops being
    // selectable, so a listener sees the selection end before the clip goes.
    EXPECT_EQ(bystander.calls, (Calls { "selected", "selectableAdded", "unselected", "selectableRemoved" }));
    EXPECT_FALSE(bystander.knows(&d));
    EXPECT_EQ(bystander.selectables(), (std::set<const Timeline::Clip*> { &a, &c, &d }));

    bystander.calls.clear();
    bystander.unfollow(&timeline);
    EXPECT_EQ(bystander.calls,
        (Calls { "selectableRemoved", "selectableRemoved", "selectableRemoved", "compositionChanged" }));
}

// Owns timelines and announces each change it is asked for, as the timeline controller does, so that the views hearing
// of it share one walk of the clips that joined and left.
class AnnouncingOwner : public Timeline::View
{
public:
    AnnouncingOwner()
        : Message::Details::Agent("AnnouncingOwner", false)
    { }
    // Drains the map from the front as Owner does. The base is named in full because the view also
    // knows clips, and the plain names would be ambiguous.
    ~AnnouncingOwner() override
    {
        while (!Message::View<Timeline::Object>::knownObjects().empty())
            Message::View<Timeline::Object>::doRemove(Message::View<Timeline::Object>::knownObjects().begin()->first);
    }
    void take(Timeline::Object* timeline) { Message::View<Timeline::Object>::doAdd(timeline, true); }
    // A change of the owner's own, which it does not announce.
    void edit(const Timeline::Object* timeline, const std::function<void(Timeline::Object&)>& edit)
    {
        auto chain = Message::View<Timeline::Object>::change(timeline);
        edit(*chain.value);
    }

    // Whether the owner tells the views which clips join and leave, as it knows before it applies the change.
    bool tells = false;

protected:
    // The membership object must be a named local that lives across the forwarded call, because
    // the views are reached during that call and share what it holds. That is why each branch
    // forwards the request itself: the object ends with its branch.
    void changeRequested(Timeline::Object* owned, Timeline::Object* value) override
    {
        if (tells) {
            // Compared before the call that applies the change, while owned still has the old
            // clips. Afterwards both sides would hold the same clips and the list would be empty.
            const SharedMembership membership(owned, value, Types::membershipChanges(owned->clips, value->clips));
            Message::View<Timeline::Object>::changeRequested(owned, value);
        } else {
            const SharedMembership membership(owned, value);
            Message::View<Timeline::Object>::changeRequested(owned, value);
        }
    }
};

// A view that asks for changes, and answers a clip joining by asking for its removal, or by having the owner remove it.
class Refuser : public TimelineProbe
{
public:
    // Goes through timelineChange(), so the request reaches the owner from outside and is
    // announced, unlike the owner's own edit().
    void edit(const Timeline::Object* timeline, const std::function<void(Timeline::Object&)>& edit)
    {
        auto chain = timelineChange(timeline);
        edit(*chain.value);
    }

    // Null refuses nothing, which lets the test make a first change undisturbed.
    const Timeline::Clip* refused = nullptr;
    // When set, the removal is made by the owner itself and not announced; when null, this view
    // asks for it.
    AnnouncingOwner* owner = nullptr;

protected:
    void timelineChanged(const Timeline::Object* t, const Timeline::Object* old, const Timeline::Object* now) override
    {
        // The base version runs first, so the probe has entered the joining clip before its
        // removal is asked for.
        TimelineProbe::timelineChanged(t, old, now);
        // The removal brings another call of this method while the first is still running. By then
        // the clip is no longer in the timeline, and the last condition ends the recursion.
        if (!refused || now != t || !now->clips.count(refused))
            return;
        const auto refuse = [this](Timeline::Object& e) { e.removeClip(refused); };
        if (owner)
            owner->edit(t, refuse);
        else
            edit(t, refuse);
    }
};

TEST_F(TimelineFixture, AnnouncedChangesReachEveryViewWithTheClipsThatJoinedAndLeft)
{
    // Both ways of sharing the changes must lead to the same result, so the whole scenario runs
    // once for each.
    for (const bool tells : { false, true }) {
        SCOPED_TRACE(tells ? "the owner tells the changes" : "the owner walks");
        Timeline::Object announced;
        AnnouncingOwner owner;
        owner.tells = tells;
        for (const Timeline::Clip* clip : { &a, &b })
            announced.clips[clip].duration = 1000;
        owner.take(&announced);
        // The owner of the clips outlives both rounds while the rest is rebuilt, so d is taken in
        // the first round only.
        if (!clips.owned().count(&d))
            clips.take(&d);
        Refuser editor;
        TimelineProbe first, second;
        for (TimelineProbe* view : std::initializer_list<TimelineProbe*> { &editor, &first, &second })
            view->follow(&announced);

        // One change with a clip leaving and two joining: a and b become b, c and d.
        editor.edit(&announced, [this](Timeline::Object& e) {
            e.removeClip(&a);
            e.clips[&c].duration = 10;
            e.clips[&d].duration = 10;
        });
        for (const TimelineProbe* view : { &first, &second }) {
            EXPECT_EQ(view->selectables(), (std::set<const Timeline::Clip*> { &b, &c, &d }));
            EXPECT_FALSE(view->knows(&a));
            EXPECT_TRUE(view->knows(&c) && view->knows(&d));
        }

        // A change made while another is announced, announced itself or not: the views after it in the announced
        // change's delivery find the timeline without the refused clip, not as the owner saw it.
        editor.refused = &a;
        // The cast gives both elements of the list the same type, without which the loop could not
        // deduce one.
        for (AnnouncingOwner* refusing : { static_cast<AnnouncingOwner*>(nullptr), &owner }) {
            editor.owner = refusing;
            // Puts a back, which the editor refuses while this change is still being delivered.
            // Each view has to end with b, c and d, whether it heard of the addition before the
            // removal or not.
            editor.edit(&announced, [this](Timeline::Object& e) { e.clips[&a].duration = 10; });
            EXPECT_FALSE(announced.clips.count(&a));
            for (const TimelineProbe* view : std::initializer_list<const TimelineProbe*> { &editor, &first, &second }) {
                EXPECT_EQ(view->selectables(), (std::set<const Timeline::Clip*> { &b, &c, &d })) << refusing;
                EXPECT_FALSE(view->knows(&a)) << refusing;
            }
        }
    }
}

// Receives split requests for one timeline, as the timeline controller does.
class SplitHandler : public Message::Subscriber<Timeline::SplitRequest>
{
public:
    explicit SplitHandler(const Timeline::Object* timeline)
        : Message::Details::Agent("SplitHandler", false)
    {
        // Requests are addressed by timeline, so a handler hears only of the one it was given.
        subscribe(timeline);
    }
    // Keeps a copy, so the test can look at the request after the delivery is over.
    void notify(const Timeline::SplitRequest& request) override { requests.push_back(request); }

    std::vector<Timeline::SplitRequest> requests;
};

TEST_F(TimelineFixture, SplitClipsAsksTheTimelinesHandler)
{
    TimelineProbe view;
    Timeline::Object another;
    // A second handler on another timeline shows that the request is not sent to every handler.
    SplitHandler handler(&timeline), elsewhere(&another);
    const std::map<const Timeline::Clip*, long long> splits { { &a, 400 }, { &c, 20 } };
    view.splitClips(&timeline, splits);
    // The lines below index the first request, so a missing one has to stop the test here.
    ASSERT_EQ(handler.requests.size(), 1u);
    EXPECT_EQ(handler.requests[0].timeline, &timeline);
    EXPECT_EQ(handler.requests[0].object, &timeline);
    EXPECT_EQ(handler.requests[0].offsets, splits);
    EXPECT_TRUE(elsewhere.requests.empty());
}

} // namespace
