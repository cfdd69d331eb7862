// Selections: selectables and selected objects of one type, shared between views through the default group.
#include "Connection/Synchronizer.h"
#include "Selection/View.h"

#include <gtest/gtest.h>

#include "../Message/Probe.h"

#include <algorithm>
#include <array>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// Empty on purpose of the tests: selection works on addresses here, and array elements have
// distinct addresses even when the type has no members.
struct Clip
{
};
// A second type, needed to get a second instantiation of Selection::View with its own default
// group.
struct Preset
{
};

// Supplies the objects to select and turns an address back into a journal name: the address of
// items[2] gives "c2".
struct Clips
{
    std::array<Clip, 4> items; // addresses ascend with the index
    const Clip* operator[](int i) const { return &items[i]; }
    std::string name(const void* p) const
    {
        for (int i = 0; i < 4; ++i)
            if (p == &items[i])
                return "c" + std::to_string(i);
        // Reached for addresses outside the array, such as the 64 clips of the traffic test, which
        // look their names up here without having any.
        return "?";
    }
};

struct Journal
{
    Lines lines;
    // Returns the lines and leaves the journal empty, so each expectation covers what happened
    // since the previous take().
    Lines take() { return std::exchange(lines, {}); }
};

// A view that journals its selection hooks. show() works out the difference from the list it
// showed last, while update() takes a difference from the caller; both end in the same hooks.
class Picker : public Selection::View<Clip>
{
public:
    Picker(Journal& journal, const Clips& clips, std::string name)
        : Message::Details::Agent(std::move(name), false)
        , journal(journal)
        , clips(clips)
    { }
    // Lists exactly these clips.
    void show(std::vector<const Clip*> now)
    {
        // The new and the old list are both passed, so shown may be replaced only after the call.
        // Going from c0, c3 to c0, c2 adds c2, withdraws c3 and leaves c0 unreported.
        observeChanges(now.begin(), now.end(), shown.begin(), shown.end());
        shown = std::move(now);
    }

    // Lists `joined` and withdraws `left`, a difference the caller knows.
    void update(const std::vector<const Clip*>& joined, const std::vector<const Clip*>& left)
    {
        // shown is not touched here, so a later show() would compare against the list from before
        // the update. The tests therefore use one or the other, or show() first and update() after
        // it.
        updateSelectables(joined, left);
    }

    // Every selected report, in order.
    std::vector<std::pair<const Clip*, bool>> toggled;

protected:
    void selectableAdded(const Clip* c) override { note("selectableAdded " + clips.name(c)); }
    void selected(const Clip* c, bool on) override
    {
        note("selected " + clips.name(c) + (on ? " true" : " false"));
        // Kept as pointers besides the journal text, so that a test can replay the reports and
        // compare the result with the view's selection.
        toggled.emplace_back(c, on);
    }
    void selectableRemoved(const Clip* c) override { note("selectableRemoved " + clips.name(c)); }
    void selectionChanged() override { note("selectionChanged"); }

private:
    void note(const std::string& text) { journal.lines.push_back(agentName() + ": " + text); }

    Journal& journal;
    const Clips& clips;
    std::vector<const Clip*> shown;
};

// Three views on the same clips, one name per slot. Members are destroyed in reverse order, so the
// views go before the clips, the journal and the synchronizer they work with.
struct Stage
{
    Connection::Synchronizer synchronizer;
    Journal journal;
    Clips clips;
    std::array<std::optional<Picker>, 3> views; // their records' addresses ascend with the index

    Stage()
    {
        const char* names[] = { "scene", "inspector", "panel" };
        // Built in place in index order; the expected lines rely on scene being notified before
        // inspector, and inspector before panel.
        for (std::size_t i = 0; i < views.size(); ++i)
            views[i].emplace(journal, clips, names[i]);
    }
    Picker& operator[](std::size_t i) { return *views[i]; }
};

TEST(Selection, SelectingReachesEveryViewThatListsTheObject)
{
    Stage s;
    s[0].show({ s.clips[0], s.clips[1] });
    s[1].show({ s.clips[1] });
    s[2].show({ s.clips[2] });
    EXPECT_EQ(s.journal.take(),
        (Lines { "scene: selectableAdded c0", "scene: selectableAdded c1", "scene: selectionChanged",
            "inspector: selectableAdded c1", "inspector: selectionChanged", "panel: selectableAdded c2",
            "panel: selectionChanged" }));

    // The chain is a temporary and commits when it is destroyed at the end of this statement. The
    // panel does not list c1, so no line of its own is expected.
    s[0].change().select(s.clips[1]);

    EXPECT_EQ(s.journal.take(),
        (Lines { "scene: selected c1 true", "scene: selectionChanged", "inspector: selected c1 true",
            "inspector: selectionChanged" }));
    EXPECT_EQ(s[1].selection().selected, std::set<const Clip*> { s.clips[1] });
    EXPECT_TRUE(s[1].selection().unselected.empty());
    EXPECT_EQ(s[0].selection().unselected, std::set<const Clip*> { s.clips[0] });
}

TEST(Selection, UnselectionsAreReportedBeforeSelectionsWhateverTheAddresses)
{
    Stage s;
    s[0].show({ s.clips[0], s.clips[3] });
    s[0].change().select(s.clips[3]);
    s.journal.take();

    // c0 has the lower address, so plain address order would report it first. The expected lines
    // put the unselection of c3 ahead, and one selectionChanged closes both.
    s[0].selectionChange().unselect(s.clips[3]).select(s.clips[0]);

    EXPECT_EQ(
        s.journal.take(), (Lines { "scene: selected c3 false", "scene: selected c0 true", "scene: selectionChanged" }));
}

TEST(Selection, NewContentAddsAndWithdrawsSelectablesInOneRequest)
{
    Stage s;
    s[0].show({ s.clips[0], s.clips[3] });
    s[0].change().select(s.clips[3]);
    s.journal.take();

    // Expected order within one request: additions, then the unselection of what leaves, then its
    // removal. A view thus never sees a removed clip that it still counts as selected.
    s[0].show({ s.clips[0], s.clips[2] }); // adds c2, drops the selected c3

    EXPECT_EQ(s.journal.take(),
        (Lines { "scene: selectableAdded c2", "scene: selected c3 false", "scene: selectableRemoved c3",
            "scene: selectionChanged" }));
    EXPECT_EQ(s[0].selection().selectables, (std::set<const Clip*> { s.clips[0], s.clips[2] }));

    s[0].show({ s.clips[0], s.clips[2] }); // unchanged content: still one request
    EXPECT_EQ(s.journal.take(), Lines { "scene: selectionChanged" });
}

TEST(Selection, AKnownDifferenceActsAsOneRequestAndNoDifferenceSendsNone)
{
    Stage s;
    s[1].show({ s.clips[3] });
    // Made while the scene lists nothing, so the scene has to pick the selection up when it lists
    // c3 below.
    s[1].change().select(s.clips[3]);
    s.journal.take();

    s[0].update({ s.clips[0], s.clips[3] }, {});
    EXPECT_EQ(s.journal.take(),
        (Lines { "scene: selectableAdded c0", "scene: selectableAdded c3", "scene: selected c3 true",
            "scene: selectionChanged" }))
        << "one request, which finds the selection made elsewhere";
    // Withdrawing c3 reports it as unselected in the scene, but that is local to the scene: the
    // inspector goes on listing it as selected.
    s[0].update({ s.clips[2] }, { s.clips[3] });
    EXPECT_EQ(s.journal.take(),
        (Lines { "scene: selectableAdded c2", "scene: selected c3 false", "scene: selectableRemoved c3",
            "scene: selectionChanged" }));
    EXPECT_EQ(s[0].selection().selectables, (std::set<const Clip*> { s.clips[0], s.clips[2] }));
    EXPECT_EQ(s[1].selection().selected, std::set<const Clip*> { s.clips[3] }) << "still selected elsewhere";

    // Raised only now, so that the log shows the traffic of the one call below; an empty log then
    // means that no request was sent.
    Probe::Verbosity verbosity(2);
    Probe::LogCapture log;
    // Two empty lists still run selectionChanged once, so a caller can count on the hook after
    // each update.
    s[0].update({}, {});
    EXPECT_EQ(s.journal.take(), Lines { "scene: selectionChanged" }) << "what an unchanged request reports";
    EXPECT_TRUE(log.texts("scene: ").empty()) << "and nothing is sent";
    EXPECT_EQ(s[0].selection().selectables, (std::set<const Clip*> { s.clips[0], s.clips[2] }));
}

TEST(Selection, LateViewFindsEarlierSelectionsAndWithdrawingKeepsThemElsewhere)
{
    Stage s;
    s[0].show({ s.clips[1] });
    s[0].change().select(s.clips[1]);
    s.journal.take();

    s[2].show({ s.clips[0], s.clips[1] });
    EXPECT_EQ(s.journal.take(),
        (Lines { "panel: selectableAdded c0", "panel: selectableAdded c1", "panel: selected c1 true",
            "panel: selectionChanged" }));

    // The scene's last selectable goes. The selection of c1 survives because the panel still lists
    // it, and that is what the scene finds when it lists c1 again.
    s[0].show({});
    EXPECT_EQ(s.journal.take(),
        (Lines { "scene: selected c1 false", "scene: selectableRemoved c1", "scene: selectionChanged" }));
    EXPECT_EQ(s[2].selection().selected, std::set<const Clip*> { s.clips[1] }) << "still selected in the panel";

    s[0].show({ s.clips[1] });
    EXPECT_EQ(
        s.journal.take(), (Lines { "scene: selectableAdded c1", "scene: selected c1 true", "scene: selectionChanged" }))
        << "a withdrawn object comes back selected";
}

TEST(Selection, SelectAllOverTheSelectables)
{
    Stage s;
    s[0].show({ s.clips[0], s.clips[1], s.clips[2] });
    s[1].show({ s.clips[2], s.clips[3] });
    s.journal.take();
    {
        // The inner block ends the chain, and so commits it, before the expectations read the
        // views. Three selects make one change: a single selectionChanged per view.
        auto chain = s[0].change();
        for (const Clip* c : s[0].selection().selectables)
            chain.select(c);
    }
    EXPECT_EQ(s[0].selection().selected, s[0].selection().selectables);
    EXPECT_EQ(s[1].selection().selected, std::set<const Clip*> { s.clips[2] });
    // c3 is listed by the inspector alone, so selecting everything in the scene does not reach it.
    EXPECT_EQ(s[1].selection().unselected, std::set<const Clip*> { s.clips[3] });
    EXPECT_EQ(s.journal.take(),
        (Lines { "scene: selected c0 true", "scene: selected c1 true", "scene: selected c2 true",
            "scene: selectionChanged", "inspector: selected c2 true", "inspector: selectionChanged" }));
}

// How many sources each change notification of a relation record names: a whole record names every source it held.
class RecordTraffic : public Message::View<Connection::RawObject>
{
public:
    RecordTraffic()
        : Message::Details::Agent("traffic", false)
    {
        // Follows records that appear from now on, so this view has to be constructed before the
        // pickers whose records it measures.
        observeAllNewObjects(true);
    }
    std::vector<std::size_t> take() { return std::exchange(named, {}); }

protected:
    void changed(const Connection::RawObject* record, const Connection::RawObject* old) override
    {
        // When the old content is a part, its own entries are what the notification names, both
        // src2tgt and unlisted. Otherwise the record counts in full. Selecting one of 64 clips
        // must therefore give 1 and not 64.
        named.push_back(old->isPart() ? old->src2tgt.size() + old->unlisted.size() : record->src2tgt.size());
    }

private:
    std::vector<std::size_t> named;
};

// A selection change costs what it changes: each notification of each record names only the objects whose selection
// changed, and every view reports what a comparison of its whole state before and after would.
TEST(Selection, AChangeNamesOnlyTheObjectsItChanges)
{
    constexpr int count = 64;
    // The same access as Clips, but large enough that a notification naming the whole record
    // stands out from one naming just the changed clips.
    struct Many
    {
        std::array<Clip, count> items;
        const Clip* operator[](int i) const { return &items[std::size_t(i)]; }
    };
    // One scenario: before is selected as set-up, act is what gets measured, and named holds the
    // expected count for each notification in the order sent. A selection change sends two, one
    // for each picker.
    struct Case
    {
        const char* name;
        std::vector<int> before; // selected first
        std::function<void(Picker& scene, Picker& inspector, const Many& clips)> act;
        std::vector<std::size_t> named; // by each notification, in order
    };
    // The chain commits when the lambda returns, so a caller sees the full selection right after
    // the call.
    const auto selectAll = [](Picker& view) {
        auto chain = view.change();
        for (const Clip* c : view.selection().selectables)
            chain.select(c);
    };
    const std::vector<Case> cases {
        { "select one", {}, [](Picker& scene, Picker&, const Many& c) { scene.change().select(c[5]); }, { 1, 1 } },
        { "unselect one", { 5 }, [](Picker& scene, Picker&, const Many& c) { scene.change().unselect(c[5]); },
            { 1, 1 } },
        { "replace the whole selection", { 1, 2, 3 },
            [](Picker& scene, Picker&, const Many& c) {
                // Three unselects and one select are gathered in one chain, so each picker's
                // record gets a single notification naming 3 + 1 = 4 clips.
                auto chain = scene.change();
                for (const Clip* selected : scene.selection().selected)
                    chain.unselect(selected);
                chain.select(c[9]);
            },
            { 4, 4 } },
        { "select all, then one", {},
            [&](Picker& scene, Picker&, const Many& c) {
                selectAll(scene);
                // selected now holds all 64 clips. The chain unselects every one and then selects
                // c[7] again, which leaves c[7] as it was: 63 clips change, hence count - 1.
                auto chain = scene.change();
                for (const Clip* selected : scene.selection().selected)
                    chain.unselect(selected);
                chain.select(c[7]);
            },
            { count, count, count - 1, count - 1 } },
        { "an undo brings withdrawn objects back selected", { 0 },
            [](Picker& scene, Picker& inspector, const Many& c) {
                // Each of the four updates concerns one picker and gives one notification of 2
                // clips. The closing select reaches both pickers and gives two more, which makes
                // the six entries below.
                scene.update({}, { c[60], c[61] });
                inspector.update({}, { c[60], c[61] });
                scene.update({ c[60], c[61] }, {});
                inspector.update({ c[60], c[61] }, {});
                inspector.change().select(c[60]).select(c[61]);
            },
            { 2, 2, 2, 2, 2, 2 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Everything is created afresh for each case, in this order: the synchronizer first, and
        // the traffic view before the pickers.
        Connection::Synchronizer synchronizer;
        RecordTraffic traffic;
        Journal journal;
        Clips names; // the pickers name these; the many clips stay unnamed
        Many clips;
        Picker scene(journal, names, "scene");
        Picker inspector(journal, names, "inspector");
        std::vector<const Clip*> all;
        for (int i = 0; i < count; ++i)
            all.push_back(clips[i]);
        scene.show(all);
        inspector.show(all);
        {
            // Without set-up selections this chain still commits, with no edits. Whatever it sends
            // is dropped by the take() that follows.
            auto chain = scene.change();
            for (int i : c.before)
                chain.select(clips[i]);
        }
        traffic.take();
        // A copy, since the view's own set will have moved on by the time the reports are
        // replayed.
        const std::set<const Clip*> before = scene.selection().selected;
        scene.toggled.clear();
        inspector.toggled.clear();

        c.act(scene, inspector, clips);

        EXPECT_EQ(traffic.take(), c.named);
        EXPECT_EQ(inspector.selection().selected, scene.selection().selected);
        // Every case must end with all 64 clips listed, including the one that withdraws two and
        // brings them back.
        EXPECT_EQ(scene.selection().selectables.size(), std::size_t(count));
        for (Picker* view : { &scene, &inspector }) {
            SCOPED_TRACE(view == &scene ? "scene" : "inspector");
            // Each report flips one object, and together they lead from the selection before to the one after.
            std::set<const Clip*> replayed = before;
            // insert tells whether the clip was new and erase how many it removed, so a report
            // that repeats the present state fails. In the replace case 1, 2 and 3 go out and 9
            // comes in, which turns {1, 2, 3} into {9}.
            for (const auto& [clip, on] : view->toggled)
                EXPECT_TRUE(on ? replayed.insert(clip).second : replayed.erase(clip) == 1);
            EXPECT_EQ(replayed, view->selection().selected);
        }
    }
}

TEST(Selection, EachTypeSelectsIntoItsOwnDefaultGroup)
{
    Stage s;
    EXPECT_EQ(Selection::View<Clip>::defaultGroup(), Selection::View<Clip>::defaultGroup());
    // Cast to const void* so that the groups of two different view types can be compared by
    // address.
    EXPECT_NE(static_cast<const void*>(Selection::View<Clip>::defaultGroup()),
        static_cast<const void*>(Selection::View<Preset>::defaultGroup()));

    // A preset view that lists the same address: records of one target type, so only the groups keep them apart.
    struct PresetPicker : Selection::View<Preset>
    {
        PresetPicker()
            : Message::Details::Agent("presets", false)
        { }
        int changes = 0;
        void selected(const Preset*, bool) override { ++changes; }
    } presets;
    // Used purely as an address: the test does not read through it, as there is no Preset at that
    // place.
    const Preset* alias = reinterpret_cast<const Preset*>(s.clips[0]);
    std::vector<const Preset*> listed { alias };
    // The old range is empty, from end to end, so the one listed address counts as newly added.
    presets.observeChanges(listed.begin(), listed.end(), listed.end(), listed.end());
    s[0].show({ s.clips[0] });

    s[0].change().select(s.clips[0]);

    // The clip at this very address was just selected, yet the preset view must neither get a
    // report nor move its entry out of unselected.
    EXPECT_EQ(presets.changes, 0);
    EXPECT_TRUE(presets.selection().selected.empty());
    EXPECT_EQ(presets.selection().unselected, std::set<const Preset*> { alias });
}

TEST(Selection, RelationViewLogsUnderTheSelectionViewsName)
{
    // Both are declared outside the inner block, so they are still active when the stage is
    // destroyed and its last lines are logged.
    Probe::Verbosity verbosity(2);
    Probe::LogCapture log;
    {
        Stage s;
        s[0].show({ s.clips[0] });
    }
    const Lines lines = log.texts("scene: ");
    // Guards front() and back() against an empty list, and makes sure that the first and the last
    // line are two different ones. What is logged between them is left open.
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines.front(), "scene: created");
    EXPECT_EQ(lines.back(), "scene: destroyed");
}

} // namespace
