/*
 * Exercises undo and redo on a timeline by comparing text snapshots: describe() is taken before
 * and after an edit, and every undo or redo must reproduce one of them exactly. Edits go through
 * handles from edit() or editClip(); settle() then lets the pending changes become one step on the
 * undo stack, and requests are sent through client. The client's record is checked alongside for
 * the saved, undo and redo flags. A table of single edits runs through one parameterized test,
 * while separate tests cover long timelines, transactions, clearing, several clients, timeline
 * removal and a random walk.
 */
#include "CaseName.h"
#include "StateFixture.h"

#include "../RandomWalk.h"

#include <functional>
#include <random>
#include <string>
#include <vector>

namespace StateTest {
namespace {

using Timeline::FreeAudioTrack;
using Timeline::LinkedAudioTrack;
using Timeline::TitleTrack;
using Timeline::VideoAudioTrack;
using Timeline::VideoTrack;

// Shared fixture of the tests here. build() is not run automatically: a test that wants the
// standard content calls it, while others start from the empty timeline.
class Undo : public StateFixture
{
public:
    // Two video clips with their own audio, a linked title and a free audio clip, recorded as one step.
    void build()
    {
        Media::File* a = makeFile("/media/a.mp4");
        Media::File* b = makeFile("/media/b.mp4");
        {
            // The inner block ends the life of the edit handle before settle() runs, so the whole
            // content is handed over as one finished edit.
            auto chain = edit();
            Timeline::Object& content = *chain.value;
            Timeline::Clip* v1 = makeClip("v1", VideoTrack, a);
            v1->transition = new Transition::Object;
            v1->transition->id = 2;
            v1->transition->tag = "dissolve";
            Timeline::Clip* a1 = makeClip("a1", VideoAudioTrack, a);
            Timeline::Clip* v2 = makeClip("v2", VideoTrack, b);
            Timeline::Clip* t1 = makeClip("t1", TitleTrack);
            t1->overlay = new Overlay::Preset;
            t1->overlay->scriptId = "fade-in";
            // m1 is the only clip that uses m.wav, so removing m1 also removes the last user of
            // that file. Two of the removal checks depend on this.
            Timeline::Clip* m1 = makeClip("m1", FreeAudioTrack, makeFile("/media/m.wav"));
            // The last argument, 500, matches the overlap with the next clip: v1 covers 0 to 4000
            // and v2 starts at 3500, so 4000 - 3500 = 500.
            content.clips[v1] = at(VideoTrack, 0, 4000, 500);
            content.clips[a1] = at(VideoAudioTrack, 0, 4000, 500);
            content.clips[v2] = at(VideoTrack, 3500, 3000);
            content.clips[t1] = at(TitleTrack, 1000, 2000);
            content.clips[m1] = at(FreeAudioTrack, 500, 6000);
            // The number in a link is the linked clip's start minus its master's start. a1 and v1
            // both start at 0, giving 0; t1 starts at 1000, giving 1000. Edits that move a linked
            // clip have to keep this in step.
            content.addLink(v1, a1, 0).addLink(v1, t1, 1000);
        }
        settle();
    }
};

// One row of the edit table. The function gets the fixture as an argument because the rows are
// built outside any test and have no fixture object of their own.
struct EditCase
{
    const char* name;
    std::function<void(Undo&)> apply;
};

class UndoEdits : public Undo, public ::testing::WithParamInterface<EditCase>
{
};

// Expects the stack to hold exactly one step from build() and one from the edit, then walks back
// and forth between the two snapshots, and finally down to the empty timeline and up again.
TEST_P(UndoEdits, UndoRestoresTheContentBeforeAndRedoTheContentAfter)
{
    build();
    ASSERT_EQ(undoCount(), 1);
    const std::string before = describe();
    GetParam().apply(*this);
    settle();
    const std::string after = describe();
    // Guards the comparisons below: if an edit left no trace in describe(), before and after would
    // be equal and every later check would pass without proving anything.
    ASSERT_NE(before, after);
    ASSERT_EQ(undoCount(), 2);
    EXPECT_TRUE(client.record->canUndo);
    EXPECT_FALSE(client.record->canRedo);

    // The second round starts from content that a redo produced, not from the original edit, so it
    // shows that a redone step can itself be undone again.
    for (int round = 0; round < 2; ++round) {
        client.undoRedo(timeline, State::UndoRedo<Timeline::Object>::Undo);
        EXPECT_EQ(describe(), before) << "after undo, round " << round;
        EXPECT_TRUE(client.record->canRedo);
        client.undoRedo(timeline, State::UndoRedo<Timeline::Object>::Redo);
        EXPECT_EQ(describe(), after) << "after redo, round " << round;
        EXPECT_FALSE(client.record->canRedo);
        // build() is never saved in this test, and going back and forth through the steps must not
        // make the project look saved.
        EXPECT_FALSE(client.record->isSaved);
    }
    settle();
    EXPECT_EQ(undoCount(), 2) << "undo and redo record nothing new";
    // The first step goes too: the timeline is empty, and comes back whole.
    client.undoRedo(timeline, State::UndoRedo<Timeline::Object>::Undo);
    client.undoRedo(timeline, State::UndoRedo<Timeline::Object>::Undo);
    EXPECT_TRUE(timeline->clips.empty());
    EXPECT_FALSE(client.record->canUndo);
    client.undoRedo(timeline, State::UndoRedo<Timeline::Object>::Redo);
    client.undoRedo(timeline, State::UndoRedo<Timeline::Object>::Redo);
    EXPECT_EQ(describe(), after);
}

// Each edit starts from the content of build() and finds clips by the names given there. A new row
// must change what describe() prints and must end up as exactly one step after settle(), since the
// test asserts both.
const EditCase editCases[] = {
    { "add",
        [](Undo& t) {
            auto chain = t.edit();
            // 6500 is where v2 ends (3500 + 3000), so the new clip follows it without a gap or an
            // overlap.
            chain.value->clips[t.makeClip("v3", VideoTrack, t.makeFile("/media/c.mp4"))]
                = Undo::at(VideoTrack, 6500, 2000);
        } },
    { "move", [](Undo& t) { t.edit().value->clips[t.clip("m1")].timestamp = 2500; } },
    { "trim",
        [](Undo& t) {
            auto chain = t.edit();
            Timeline::ClipTiming& timing = chain.value->clips[t.clip("v2")];
            // Shortens v2 from 3000 to 2000 and moves its start in the source to 500, while its
            // place on the timeline stays at 3500. Both values must come back from a single undo.
            timing.duration = 2000;
            timing.sourcePosition = 500;
        } },
    { "speed", [](Undo& t) { t.edit().value->setClipSpeed(t.clip("v2"), 2.0); } },
    { "split",
        [](Undo& t) {
            auto chain = t.edit();
            const Timeline::Clip* v2 = t.clip("v2");
            // Cuts v2, which covers 3500 to 6500, in the middle. The first half keeps 1500 and
            // ends at 5000; the second starts there with length 1500 and source position 1500, so
            // together they cover the same range and play on without a jump.
            chain.value->clips[v2].duration = 1500;
            Timeline::ClipTiming second = Undo::at(VideoTrack, 5000, 1500);
            second.sourcePosition = 1500;
            chain.value->clips[t.makeClip("v2b", VideoTrack, v2->file)] = second;
        } },
    { "remove the last clip of a file", [](Undo& t) { t.edit().value->clips.erase(t.clip("m1")); } },
    { "remove linked clips",
        [](Undo& t) {
            auto chain = t.edit();
            // Takes out the master v1 together with both clips linked to it. The links are not
            // erased by hand, yet undo has to bring them back as far as describe() shows them.
            for (const char* name : { "v1", "a1", "t1" })
                chain.value->clips.erase(t.clip(name));
        } },
    { "transition",
        [](Undo& t) {
            auto chain = t.editClip(t.clip("v2"));
            chain.value->transition = new Transition::Object;
            chain.value->transition->id = 7;
            chain.value->transition->tag = "wipe";
        } },
    { "transition removed", [](Undo& t) { t.editClip(t.clip("v1")).value->transition = nullptr; } },
    { "title",
        [](Undo& t) {
            auto chain = t.edit();
            Timeline::Clip* title = t.makeClip("t2", TitleTrack);
            title->overlay = new Overlay::Preset;
            title->overlay->scriptId = "roll";
            chain.value->clips[title] = Undo::at(TitleTrack, 4000, 1500);
            // The title starts at 4000 and its master v2 at 3500, hence the offset 500.
            chain.value->addLink(t.clip("v2"), title, 500);
        } },
    { "title preset changed",
        [](Undo& t) {
            auto chain = t.editClip(t.clip("t1"));
            chain.value->overlay = new Overlay::Preset;
            chain.value->overlay->scriptId = "typewriter";
        } },
    { "volume and effects",
        [](Undo& t) {
            auto chain = t.editClip(t.clip("a1"));
            chain.value->volume = 40;
            // Adds two effects in the same edit as the volume change, so undo has to take back a
            // value and a list together, and redo has to restore both.
            for (unsigned id : { 3u, 9u }) {
                auto* effect = new Effect::Object;
                effect->id = id;
                chain.value->effects.push_back(effect);
            }
        } },
    { "angle", [](Undo& t) { t.editClip(t.clip("v2")).value->angle = 90; } },
    { "linked clips added",
        [](Undo& t) {
            auto chain = t.edit();
            Media::File* file = t.makeFile("/media/d.mp4");
            Timeline::Clip* video = t.makeClip("v3", VideoTrack, file);
            Timeline::Clip* audio = t.makeClip("a3", VideoAudioTrack, file);
            chain.value->clips[video] = Undo::at(VideoTrack, 6500, 1000);
            chain.value->clips[audio] = Undo::at(VideoAudioTrack, 6500, 1000);
            chain.value->addLink(video, audio, 0);
        } },
    { "move with its link",
        [](Undo& t) {
            auto chain = t.edit();
            chain.value->clips[t.clip("t1")].timestamp = 1500;
            // Moves the clip and its link together: t1 now starts at 1500 and v1 still at 0, so
            // the offset becomes 1500. Unlike a change of the offset alone, this is recorded as a
            // step.
            chain.value->links[t.clip("t1")].offset = 1500;
        } },
    { "move that links a free clip",
        [](Undo& t) {
            auto chain = t.edit();
            chain.value->clips[t.clip("m1")].timestamp = 3700;
            // m1 was free until now. Starting at 3700 against v2 at 3500 gives the offset 200, and
            // undo must remove the link as well as restore the position 500.
            chain.value->addLink(t.clip("v2"), t.clip("m1"), 200);
        } },
    { "move that unlinks a clip",
        [](Undo& t) {
            auto chain = t.edit();
            // v1 ends at 4000, so at 4500 the title lies beyond its former master, and its link is
            // dropped in the same edit.
            chain.value->clips[t.clip("t1")].timestamp = 4500;
            chain.value->links.erase(t.clip("t1"));
        } },
    { "move to another master",
        [](Undo& t) {
            auto chain = t.edit();
            chain.value->clips[t.clip("t1")].timestamp = 4000;
            // t1 is already linked to v1; this gives it v2 as its master instead. The offset is
            // 4000 - 3500 = 500, and undo has to return to v1 with 1000.
            chain.value->addLink(t.clip("v2"), t.clip("t1"), 500);
        } },
};

INSTANTIATE_TEST_SUITE_P(Edits, UndoEdits, ::testing::ValuesIn(editCases), TestSupport::CaseName());

// On a long timeline an undo puts back a few placements one by one and many in one walk along the content; both
// give back the content before the step, also where the clips that come back lie between the ones that stay.
TEST_F(Undo, StepsOfFewAndOfManyClipsOfALongTimelineUndoExactly)
{
    Media::File* file = makeFile("/media/long.mp4");
    {
        auto chain = edit();
        // Lays 40 video clips end to end, each 1000 long, and under each one an audio clip of 500.
        // The gap of 500 after every audio clip leaves room for the small moves below.
        for (int i = 0; i < 40; ++i) {
            chain.value->clips[makeClip("v" + std::to_string(i), VideoTrack, file)] = at(VideoTrack, i * 1000, 1000);
            chain.value->clips[makeClip("m" + std::to_string(i), FreeAudioTrack, file)]
                = at(FreeAudioTrack, i * 1000, 500);
        }
    }
    settle();
    struct Step
    {
        const char* what;
        std::function<void()> apply;
    };
    // The steps build on each other: each round ends with a redo, so the next step starts from the
    // content the previous one left. Their order therefore matters.
    const std::vector<Step> steps = {
        { "move one clip", [this] { edit().value->clips[clip("m7")].timestamp = 7300; } },
        { "trim one clip and move another",
            [this] {
                auto chain = edit();
                chain.value->clips[clip("v39")].duration = 600;
                chain.value->clips[clip("m2")].timestamp = 2100;
            } },
        { "remove clips near the start and close up every later video clip",
            [this] {
                auto chain = edit();
                chain.value->clips.erase(clip("v1"));
                chain.value->clips.erase(clip("m1"));
                // Goes upwards from v2, so each clip moves into the place just vacated: v2 goes
                // from 2000 to 1000, where v1 was, then v3 to 2000. This one step touches 38
                // placements besides the two removals.
                for (int i = 2; i < 40; ++i)
                    chain.value->clips[clip("v" + std::to_string(i))].timestamp -= 1000;
            } },
        { "remove every other clip",
            [this] {
                auto chain = edit();
                // Only even numbers are removed, 20 clips in all. m1 went in the step before, but
                // it is odd, so every name looked up here still exists.
                for (int i = 0; i < 40; i += 2)
                    chain.value->clips.erase(clip("m" + std::to_string(i)));
            } },
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        const std::string before = describe();
        step.apply();
        settle();
        const std::string after = describe();
        ASSERT_NE(before, after);
        client.undoRedo(timeline, State::UndoRedo<Timeline::Object>::Undo);
        EXPECT_EQ(describe(), before);
        client.undoRedo(timeline, State::UndoRedo<Timeline::Object>::Redo);
        EXPECT_EQ(describe(), after);
    }
}

// Four separate edits with no settle() between them must merge into one step, including two volume
// changes of the same clip.
TEST_F(Undo, ChangesOfOnePassAreOneStepAndUndoFirstPushesThePendingStep)
{
    build();
    const std::string before = describe();
    edit().value->clips[clip("m1")].timestamp = 900;
    edit().value->clips[clip("v2")].duration = 2500;
    editClip(clip("v2")).value->volume = 10;
    editClip(clip("v2")).value->volume = 20;
    // Unsaved at once; undoable only once the step is pushed.
    EXPECT_FALSE(client.record->isSaved);
    EXPECT_FALSE(client.record->isAutoSaved);
    EXPECT_EQ(undoCount(), 1);
    // The count goes from 1 to 2 because the pending changes are pushed first and then undone. An
    // undone step still counts, since it stays on the stack for redo.
    client.undoRedo(timeline, State::UndoRedo<Timeline::Object>::Undo);
    EXPECT_EQ(undoCount(), 2);
    EXPECT_EQ(describe(), before);
    EXPECT_TRUE(client.record->canRedo);
    settle();
    EXPECT_EQ(undoCount(), 2);
}

TEST_F(Undo, RemovedClipsComeBackSelectedWithTheirFileAndIds)
{
    Types::Image picture(40, 22);
    picture.fill(QColor(30, 160, 90));
    build();
    const Timeline::Clip* m1 = clip("m1");
    editClip(m1).value->preview = &picture; // a preview is no undoable change
    settle();
    // Taken before the removal, because m1 is not used again after its clip is erased. From there
    // on the clip is looked up by name, and this old file pointer is only compared, not read
    // through.
    const Media::File* file = m1->file;
    edit().value->clips.erase(m1);
    settle();
    client.undoRedo(timeline, State::UndoRedo<Timeline::Object>::Undo);
    const Timeline::Clip* back = clip("m1");
    ASSERT_NE(back, nullptr);
    EXPECT_NE(back->file, file) << "the file left with its last clip and is read back";
    ASSERT_NE(back->file, nullptr);
    EXPECT_EQ(*back->file->path, "/media/m.wav");
    EXPECT_EQ(back->timeline, timeline);
    ASSERT_NE(back->preview, nullptr);
    EXPECT_EQ(back->preview->toImage(), picture.toImage()) << "the clip's picture comes back with it";

    struct Watcher : Selection::View<Timeline::Clip>
    {
        // Agent is not a direct base, so it can be named here only because it is a virtual base.
        // C++ requires the most derived class to construct such a base itself.
        Watcher()
            : Message::Details::Agent("Test::Watcher", false)
        { }
    } watcher;
    std::vector<const Timeline::Clip*> all;
    for (const auto& entry : timeline->clips)
        all.push_back(entry.first);
    std::vector<const Timeline::Clip*> none;
    // Observes every clip on the timeline, not just the returned one, so that any other selected
    // clip would show up in the comparison below.
    watcher.observeChanges(all.begin(), all.end(), none.begin(), none.end());
    EXPECT_EQ(watcher.selection().selected, std::set<const Timeline::Clip*> { back });

    // Redo removes it again and undo brings it back once more: the remembered id survives both.
    client.undoRedo(timeline, State::UndoRedo<Timeline::Object>::Redo);
    EXPECT_EQ(clip("m1"), nullptr);
    client.undoRedo(timeline, State::UndoRedo<Timeline::Object>::Undo);
    ASSERT_NE(clip("m1"), nullptr);
    ASSERT_NE(clip("m1")->preview, nullptr);
    EXPECT_EQ(clip("m1")->preview->toImage(), picture.toImage());
}

TEST_F(Undo, LinkOnlyChangesAndRenamesAreNotUndoable)
{
    build();
    // build() leaves the project unsaved. Saving first gives a known starting point from which a
    // change of isSaved can be seen.
    client.saveLoad(timeline, State::SaveLoad<Timeline::Object>::Save, folder.path() + "/p.zvrj");
    ASSERT_TRUE(client.record->isSaved);

    {
        auto rename = editClip(clip("v1"));
        rename.value->name = &strings.emplace_back("renamed");
        // Sets the broken flag along with the name, so the check covers both fields.
        rename.value->broken = true;
    }
    settle();
    EXPECT_TRUE(client.record->isSaved) << "a rename marks nothing";

    // t1 itself stays at 1000 and only the offset changes. With no clip changed there is nothing
    // to record as a step, though the project still differs from what was saved.
    edit().value->links[clip("t1")].offset = 1200;
    EXPECT_FALSE(client.record->isSaved) << "a link change makes the project unsaved";
    settle();
    EXPECT_EQ(undoCount(), 1) << "but records no step";
}

TEST_F(Undo, FormatChangesMarkUnsavedButAreNotUndone)
{
    build();
    client.saveLoad(timeline, State::SaveLoad<Timeline::Object>::Save, folder.path() + "/p.zvrj");
    struct FormatEditor : Message::View<Media::Video>
    {
        FormatEditor()
            : Message::Details::Agent("Test::FormatEditor", false)
        { }
    } formats;
    formats.change(timeline).value->frameRateN = 30;
    EXPECT_FALSE(client.record->isSaved);
    settle();
    EXPECT_EQ(undoCount(), 1);
    // This undo takes back the step of build(), as the format change added none. The frame rate
    // must survive it.
    client.undoRedo(timeline, State::UndoRedo<Timeline::Object>::Undo);
    EXPECT_EQ(timeline->frameRateN, 30);
}

TEST_F(Undo, TransactionsCommitOneStepAndRollBackToTheStart)
{
    build();
    client.saveLoad(timeline, State::SaveLoad<Timeline::Object>::Save, folder.path() + "/p.zvrj");
    const std::string start = describe();

    client.transaction(timeline, State::Transaction<Timeline::Object>::Start);
    edit().value->clips[clip("m1")].timestamp = 100;
    // Outside a transaction this settle() would push a step. Here it runs after each edit to show
    // that the open transaction holds both back until the commit.
    settle();
    editClip(clip("v1")).value->angle = 180;
    settle();
    EXPECT_EQ(undoCount(), 1) << "nothing is pushed while the transaction is open";
    EXPECT_TRUE(client.record->isSaved) << "the transaction marks the project at its commit";
    client.transaction(timeline, State::Transaction<Timeline::Object>::Commit);
    EXPECT_EQ(undoCount(), 2);
    EXPECT_FALSE(client.record->isSaved);
    client.undoRedo(timeline, State::UndoRedo<Timeline::Object>::Undo);
    EXPECT_EQ(describe(), start);

    client.saveLoad(timeline, State::SaveLoad<Timeline::Object>::Save, folder.path() + "/p.zvrj");
    client.transaction(timeline, State::Transaction<Timeline::Object>::Start);
    edit().value->clips.erase(clip("m1"));
    editClip(clip("a1")).value->volume = 5;
    settle();
    client.transaction(timeline, State::Transaction<Timeline::Object>::Rollback);
    // The removal and the volume change were never pushed, so rollback itself has to restore them.
    // The content then matches the save made just before the transaction started.
    EXPECT_EQ(describe(), start);
    EXPECT_TRUE(client.record->isSaved);
    settle();
    EXPECT_EQ(undoCount(), 2) << "a rolled back transaction leaves no step";
    // The step undone before this transaction is still there to redo: rolling back must not cut
    // off the steps ahead, as a new edit would.
    EXPECT_TRUE(client.record->canRedo);

    // A second start forgets the changes before it: the commit finds nothing dirty.
    client.transaction(timeline, State::Transaction<Timeline::Object>::Start);
    edit().value->clips[clip("m1")].timestamp = 700;
    client.transaction(timeline, State::Transaction<Timeline::Object>::Start);
    client.transaction(timeline, State::Transaction<Timeline::Object>::Commit);
    EXPECT_TRUE(client.record->isSaved);
    EXPECT_EQ(undoCount(), 2);
}

TEST_F(Undo, ClearingKeepsTheRecordsOfClipsStillOnTheTimeline)
{
    build();
    edit().value->clips[clip("m1")].timestamp = 3000;
    settle();
    client.saveLoad(timeline, State::SaveLoad<Timeline::Object>::Save, folder.path() + "/p.zvrj");
    // Empties the stack, so the count at the end of the test is 1: only the step made after
    // clearing.
    client.undoRedo(timeline, State::UndoRedo<Timeline::Object>::Clear);
    EXPECT_FALSE(client.record->canUndo);
    EXPECT_FALSE(client.record->canRedo);
    EXPECT_TRUE(client.record->isSaved) << "clearing changes no content";

    // Every clip is still known: the next edits, a removal among them, undo exactly.
    const std::string kept = describe();
    // v2 and v1 were first recorded by the step of build(), which is now gone. Undoing these edits
    // works only if what was remembered about the clips outlived that step.
    edit().value->clips.erase(clip("v2"));
    editClip(clip("v1")).value->volume = 70;
    settle();
    client.undoRedo(timeline, State::UndoRedo<Timeline::Object>::Undo);
    EXPECT_EQ(describe(), kept);
    EXPECT_EQ(undoCount(), 1);
}

TEST_F(Undo, RecordsCarryTheMasterValuesAndIgnoreRequests)
{
    build();
    StateClient second("Test::SecondClient");
    // Attaches only after build(), so this client has to receive the current state on joining, not
    // just later changes.
    second.attach(timeline);
    EXPECT_FALSE(second.record->canPaste) << "the requester's values are overwritten";
    EXPECT_TRUE(second.record->canUndo);
    EXPECT_EQ(second.record->target, timeline);

    const int changes = second.changes;
    second.tamper();
    EXPECT_TRUE(second.record->isSaved == client.record->isSaved);
    second.saveLoad(timeline, 7);
    second.undoRedo(timeline, 3);
    second.copyPaste(timeline, 9);
    second.transaction(timeline, -1);
    EXPECT_EQ(second.changes, changes) << "unknown codes and change requests publish nothing";

    edit().value->clips[clip("m1")].timestamp = 10;
    settle();
    // Both clients must see the same values, whichever of them made the edit. The save path is
    // null because nothing in this test saves the project.
    for (auto* record : { client.record, second.record }) {
        EXPECT_TRUE(record->canUndo);
        EXPECT_FALSE(record->isSaved);
        EXPECT_EQ(record->savePath, nullptr);
    }
    const int quiet = second.changes;
    client.undoRedo(timeline, State::UndoRedo<Timeline::Object>::Clear);
    client.undoRedo(timeline, State::UndoRedo<Timeline::Object>::Clear);
    // The first clear turns canUndo from true to false and notifies once. The second finds the
    // record already equal, so the counter rises by 1, not by 2.
    EXPECT_EQ(second.changes, quiet + 1) << "a record equal to the master gets no notification";
}

TEST_F(Undo, RemovingTheTimelineNullsItsRecordsAndTheControllerOutlivesNothing)
{
    build();
    edit().value->clips.erase(clip("m1"));
    // The removal has not settled yet, so this undo pushes it and takes it back. That leaves a
    // step to redo, which makes the redo request after the timeline's removal a meaningful one.
    client.undoRedo(timeline, State::UndoRedo<Timeline::Object>::Undo);
    const auto* record = client.record;
    owner.removeTimeline(timeline);
    EXPECT_EQ(record->target, nullptr);
    EXPECT_EQ(controller.undoStack(timeline), nullptr);
    // A request about the removed timeline reaches nothing.
    client.undoRedo(timeline, State::UndoRedo<Timeline::Object>::Redo);
    client.detach();
    timeline = nullptr;
    // The dying engine is deleted with the controller, before the event loop runs again.
}

// A seeded walk over edits of free audio clips mixed with undo and redo: every undo and redo must give back exactly
// the content recorded for that point, and undoing everything gives the empty timeline.
TEST_F(Undo, RandomWalkReplaysItsHistory)
{
    const unsigned seed = TimelineTest::walkSeed();
    SCOPED_TRACE("seed " + std::to_string(seed) + " (replay with SPLICERLY_WALK_SEED)");
    std::mt19937 random(seed);
    // history[position] is the content at the current point; entries after it can be redone. The
    // list holds one entry more than there are steps, because the first is the empty timeline.
    std::vector<std::string> history { describe() };
    std::size_t position = 0;
    int made = 0;
    for (int step = 0; step < 1500; ++step) {
        const int choice = std::uniform_int_distribution<int>(0, 9)(random);
        // A clip is picked by its index in this list, so the list must come out in the same order
        // on every run for a seed to replay the same walk. It is read afresh each time because the
        // step before may have added or removed clips.
        const std::vector<const Timeline::Clip*> clips = TimelineTest::clipsInPlacementOrder(*timeline);
        const Timeline::Clip* some
            = clips.empty() ? nullptr : clips[std::uniform_int_distribution<std::size_t>(0, clips.size() - 1)(random)];
        // Of ten values, 0 and 1 undo and 2 redoes. When there is nothing to undo, 0 and 1 try a
        // redo instead, and if that is impossible too, the draw falls through to adding a clip.
        if (choice < 2 && position > 0) {
            client.undoRedo(timeline, State::UndoRedo<Timeline::Object>::Undo);
            --position;
        } else if (choice < 3 && position + 1 < history.size()) {
            client.undoRedo(timeline, State::UndoRedo<Timeline::Object>::Redo);
            ++position;
        } else {
            if (choice < 5 || !some) {
                auto chain = edit();
                const long long start = std::uniform_int_distribution<long long>(0, 100000)(random);
                const int number = made++;
                chain.value->clips[makeClip(
                    "c" + std::to_string(number), FreeAudioTrack, makeFile("/media/" + QString::number(made % 7)))]
                    = at(FreeAudioTrack, start, 1000);
            } else if (choice < 7) {
                edit().value->clips[some].timestamp += 10;
            } else if (choice < 8) {
                edit().value->clips.erase(some);
            } else {
                // Adds at least 1, so the volume always differs from before. Each edit has to
                // change the content, or no step would be pushed and position would drift away
                // from the undo stack.
                editClip(some).value->volume = some->volume + std::uniform_int_distribution<int>(1, 50)(random);
            }
            settle();
            // A new edit discards whatever could be redone. With 5 entries and position 2, the
            // list is cut to 3, the new content becomes the fourth entry and position moves to 3.
            history.resize(position + 1);
            history.push_back(describe());
            ++position;
        }
        // Stops at the first mismatch, because every later step would start from content that
        // history no longer describes.
        ASSERT_EQ(describe(), history[position]) << "step " << step;
        ASSERT_EQ(client.record->canUndo, position > 0);
        ASSERT_EQ(client.record->canRedo, position + 1 < history.size());
    }
    // Undoes whatever is left, wherever the walk stopped, so the last check always reaches the
    // start of the history.
    while (client.record->canUndo)
        client.undoRedo(timeline, State::UndoRedo<Timeline::Object>::Undo);
    EXPECT_TRUE(timeline->clips.empty());
}

} // namespace
} // namespace StateTest
