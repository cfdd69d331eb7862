/*
 * Drives copy, cut and paste of the project state through client requests and checks the timeline
 * that comes out. The cases follow one pattern: build() fills the timeline, settle() ends the
 * set-up, the picker selects clips, request() sends an operation, and the result is looked up by
 * clip name. After a paste several clips carry one name, so the checks tell them apart by start
 * time, through an index into all(). Where a case covers undo or redo, it compares describe()
 * texts or looks at the clips again.
 */
#include "StateFixture.h"

#include <tuple>

namespace StateTest {
namespace {

using Timeline::FreeAudioTrack;
using Timeline::LinkedAudioTrack;
using Timeline::TitleTrack;
using Timeline::VideoAudioTrack;
using Timeline::VideoTrack;

// GoogleTest makes a new fixture object for each test, so the picker starts anew in every case.
class Clipboard : public StateFixture
{
public:
    // v1 (0-4000, its own audio a1, a linked title t1 at +500, linked audio l1 at +1000), v2 (4000-7000), free audio
    // m1.
    void build()
    {
        // v1 and a1 share this file object, while l1, v2 and m1 get one each.
        Media::File* a = makeFile("/media/a.mp4");
        // The chain lives until build() returns, so settle() has to come after the call and not
        // inside it.
        auto chain = edit();
        Timeline::Object& content = *chain.value;
        Timeline::Clip* v1 = makeClip("v1", VideoTrack, a);
        Timeline::Clip* a1 = makeClip("a1", VideoAudioTrack, a);
        Timeline::Clip* t1 = makeClip("t1", TitleTrack);
        t1->overlay = new Overlay::Preset;
        t1->overlay->scriptId = "roll";
        Timeline::Clip* l1 = makeClip("l1", LinkedAudioTrack, makeFile("/media/voice.wav"));
        content.clips[v1] = at(VideoTrack, 0, 4000);
        content.clips[a1] = at(VideoAudioTrack, 0, 4000);
        content.clips[t1] = at(TitleTrack, 500, 1000);
        content.clips[l1] = at(LinkedAudioTrack, 1000, 2000);
        content.clips[makeClip("v2", VideoTrack, makeFile("/media/b.mp4"))] = at(VideoTrack, 4000, 3000);
        content.clips[makeClip("m1", FreeAudioTrack, makeFile("/media/m.wav"))] = at(FreeAudioTrack, 200, 1000);
        // An offset is the slave's start minus the master's: l1 starts at 1000 and v1 at 0, which
        // gives 1000. These numbers must be kept in step with the starts set above.
        content.addLink(v1, a1, 0).addLink(v1, t1, 500).addLink(v1, l1, 1000);
    }
    void request(int operation, long long position = 0) { client.copyPaste(timeline, operation, position); }
    // Every clip named so, by start.
    std::vector<std::pair<long long, const Timeline::Clip*>> all(const std::string& name) const
    {
        std::vector<std::pair<long long, const Timeline::Clip*>> found;
        for (const auto& [each, timing] : timeline->clips) {
            if (each->name && each->name->toStdString() == name)
                found.emplace_back(timing.timestamp, each);
        }
        // The map is keyed by clip address, not by time, hence the sort. Pairs compare by start
        // and then by address, so an index has a fixed meaning only while clips of one name start
        // at different times.
        std::sort(found.begin(), found.end());
        return found;
    }
    // Throws for a clip that is not on the timeline, null included, so a wrong lookup fails the
    // test instead of adding an entry.
    long long start(const Timeline::Clip* clip) const { return timeline->clips.at(clip).timestamp; }

    Picker picker;
};

using Op = State::CopyPaste<Timeline::Object>;

TEST_F(Clipboard, CopyTakesLinkedClipsAlongAndPasteRecreatesTheirLinks)
{
    build();
    settle();
    EXPECT_FALSE(client.record->canPaste);
    picker.pick(timeline, { clip("v1") });
    request(Op::Copy);
    EXPECT_TRUE(client.record->canPaste);
    const std::string before = describe();

    request(Op::Paste, 7000); // at the end of the video track: nothing moves
    ASSERT_EQ(all("v1").size(), 2u);
    // The original starts at 0 and the copy at 7000, so index 1 is the copy. The same holds for
    // the slaves below.
    const Timeline::Clip* pasted = all("v1")[1].second;
    EXPECT_EQ(start(pasted), 7000);
    for (const char* name : { "a1", "t1", "l1" }) {
        ASSERT_EQ(all(name).size(), 2u) << name;
        const Timeline::Clip* slave = all(name)[1].second;
        ASSERT_TRUE(timeline->links.count(slave)) << name;
        EXPECT_EQ(timeline->links.at(slave).master, pasted) << name;
        // The pasted master starts at 7000, so what remains of a slave's start is its offset: t1
        // lands at 7500, which leaves 500.
        EXPECT_EQ(start(slave) - 7000, timeline->links.at(slave).offset) << name;
    }
    EXPECT_EQ(all("t1")[1].second->overlay->scriptId, "roll");
    // The copy needs a preset of its own: FakeOwner deletes a clip's preset together with the
    // clip, so a shared one would be deleted twice.
    EXPECT_NE(all("t1")[1].second->overlay, all("t1")[0].second->overlay);
    EXPECT_EQ(pasted->file, all("v1")[0].second->file) << "the live clip's file is shared";
    EXPECT_EQ(start(clip("v2")), 4000);
    // Exactly the pasted clips are selected.
    std::set<const Timeline::Clip*> fresh;
    // v2 and m1 were neither selected nor linked to v1, so they have no copy to add here.
    for (const char* name : { "v1", "a1", "t1", "l1" })
        fresh.insert(all(name)[1].second);
    picker.show(timeline);
    EXPECT_EQ(picker.selection().selected, fresh);

    // The paste is one undo step; the clipboard stays for another paste.
    client.undoRedo(timeline, State::UndoRedo<Timeline::Object>::Undo);
    EXPECT_EQ(describe(), before);
    request(Op::Paste, 7000);
    // The paste before this one fills 7000 to 11000, so 15000 lies 4000 behind the video's end.
    // Only the number of copies is checked, not their places.
    request(Op::Paste, 7000 + 4000 + 4000);
    EXPECT_EQ(all("v1").size(), 3u);
}

// Several masters copied at once: each pasted slave follows the pasted copy of its own master, at its offset.
TEST_F(Clipboard, EachPastedSlaveFollowsThePastedCopyOfItsOwnMaster)
{
    build();
    {
        auto chain = edit();
        Timeline::Clip* t2 = makeClip("t2", TitleTrack);
        Timeline::Clip* l2 = makeClip("l2", LinkedAudioTrack, makeFile("/media/voice2.wav"));
        chain.value->clips[t2] = at(TitleTrack, 4200, 800);
        chain.value->clips[l2] = at(LinkedAudioTrack, 5000, 1000);
        // The offsets follow from the starts: 4200 - 4000 = 200 for t2 and 5000 - 4000 = 1000 for
        // l2.
        chain.value->addLink(clip("v2"), t2, 200).addLink(clip("v2"), l2, 1000);
    }
    settle();
    picker.pick(timeline, { clip("v1"), clip("v2") });
    request(Op::Copy);
    request(Op::Paste, 7000);
    ASSERT_EQ(all("v1").size(), 2u);
    ASSERT_EQ(all("v2").size(), 2u);
    const Timeline::Clip* v1 = all("v1")[1].second;
    const Timeline::Clip* v2 = all("v2")[1].second;
    EXPECT_EQ(start(v1), 7000);
    // Both masters move by the same 7000, so v2 goes from 4000 to 11000 and stays directly behind
    // v1's copy.
    EXPECT_EQ(start(v2), 11000);
    // l1 and l2 have the same offset, so only the comparison of masters can show that one was tied
    // to the wrong copy.
    const std::vector<std::tuple<const char*, const Timeline::Clip*, long long>> slaves { { "a1", v1, 0 },
        { "t1", v1, 500 }, { "l1", v1, 1000 }, { "t2", v2, 200 }, { "l2", v2, 1000 } };
    for (const auto& [name, master, offset] : slaves) {
        ASSERT_EQ(all(name).size(), 2u) << name;
        const Timeline::Clip* slave = all(name)[1].second;
        ASSERT_TRUE(timeline->links.count(slave)) << name;
        EXPECT_EQ(timeline->links.at(slave).master, master) << name;
        EXPECT_EQ(timeline->links.at(slave).offset, offset) << name;
        EXPECT_EQ(start(slave), start(master) + offset) << name;
    }
}

TEST_F(Clipboard, PasteInsideAVideoClipMovesTheLaterClipsBehindTheBlock)
{
    build();
    settle();
    picker.pick(timeline, { clip("v2") });
    request(Op::Copy);
    request(Op::Paste, 0); // a clip starting exactly at the position moves behind the block
    ASSERT_EQ(all("v2").size(), 2u);
    // Here the copy lands before the original, so index 0 is the pasted clip. The block is 3000
    // long: v1 moves from 0 to 3000 and the old v2 from 4000 to 7000.
    EXPECT_EQ(all("v2")[0].first, 0);
    EXPECT_EQ(start(all("v1")[0].second), 3000);
    EXPECT_EQ(all("v2")[1].first, 7000);
}

TEST_F(Clipboard, PasteSplitsTheVideoClipUnderThePositionAndOneUndoJoinsIt)
{
    build();
    settle();
    const std::string before = describe();
    picker.pick(timeline, { clip("v2") });
    request(Op::Copy);
    request(Op::Paste, 2000);
    // Both halves keep the name v1, so the lookup by name finds the two of them.
    const auto halves = all("v1");
    ASSERT_EQ(halves.size(), 2u);
    EXPECT_EQ(halves[0].first, 0);
    EXPECT_EQ(timeline->clips.at(halves[0].second).duration, 2000);
    EXPECT_EQ(timeline->clips.at(halves[1].second).sourcePosition, 2000);
    // The block covers 2000 to 5000, so 5000 is the earliest start for the second half. The check
    // is a lower bound because later clips may move further than the block's length.
    EXPECT_GE(halves[1].first, 5000) << "the second half goes behind the pasted block";
    ASSERT_EQ(all("v2").size(), 2u);
    EXPECT_EQ(all("v2")[0].first, 2000);
    EXPECT_GE(all("v2")[1].first, 5000);

    client.undoRedo(timeline, State::UndoRedo<Timeline::Object>::Undo);
    EXPECT_EQ(describe(), before) << "the split and the paste are one step";
}

TEST_F(Clipboard, PasteInATransitionGoesToTheLaterClipWithoutASplit)
{
    build();
    edit().value->clips[clip("v1")].transitionDuration = 1000;
    // v1 still ends at 4000, so v2 now overlaps its last 1000, the length of the transition. The
    // paste position 3500 lies inside that overlap.
    edit().value->clips[clip("v2")].timestamp = 3000;
    settle();
    picker.pick(timeline, { clip("m1") });
    request(Op::Copy);
    picker.pick(timeline, { clip("v2") });
    // The second copy follows one of m1, and the paste has to bring v2.
    request(Op::Copy);
    request(Op::Paste, 3500);
    EXPECT_EQ(all("v1").size(), 1u) << "no split inside a transition";
    ASSERT_EQ(all("v2").size(), 2u);
    // The pasted block covers 3000 to 6000. The old v2 moves by 6000, not by the block's length of
    // 3000, so it is expected at 9000 and leaves a gap from 6000.
    EXPECT_EQ(all("v2")[0].first, 3000) << "the paste goes to the later clip's start";
    // Later clips move by the block's end time; the timeline controller's layout then closes the gap.
    EXPECT_EQ(all("v2")[1].first, 3000 + 6000);
}

// A video clip's own audio is copied along with its video clip, as the first case shows, but does
// not count as a selection by itself. Cut must then remove nothing, and the paste has nothing to
// insert.
TEST_F(Clipboard, OnlyOwnAudioSelectedCopiesNothing)
{
    build();
    settle();
    picker.pick(timeline, { clip("a1") });
    request(Op::Copy);
    EXPECT_FALSE(client.record->canPaste);
    const std::string before = describe();
    request(Op::Cut);
    request(Op::Paste, 100);
    EXPECT_EQ(describe(), before);
}

TEST_F(Clipboard, CutAndPasteBringsBackClipsWhoseFileLeftTheProject)
{
    build();
    // Only s1 and s2 use this file, so cutting both leaves no clip on the timeline that refers to
    // it.
    Media::File* shared = makeFile("/media/shared.wav");
    {
        auto chain = edit();
        chain.value->clips[makeClip("s1", FreeAudioTrack, shared)] = at(FreeAudioTrack, 10000, 500);
        chain.value->clips[makeClip("s2", FreeAudioTrack, shared)] = at(FreeAudioTrack, 11000, 500);
    }
    settle();
    picker.pick(timeline, { clip("s1"), clip("s2") });
    request(Op::Cut);
    EXPECT_EQ(clip("s1"), nullptr);
    EXPECT_EQ(clip("s2"), nullptr);
    // The clips are gone from the timeline, so the clipboard must hold their content itself.
    EXPECT_TRUE(client.record->canPaste);
    settle();

    request(Op::Paste, 20000);
    ASSERT_NE(clip("s1"), nullptr);
    ASSERT_NE(clip("s2"), nullptr);
    EXPECT_EQ(start(clip("s1")), 20000);
    // The block keeps its inner distance: s2 was 1000 behind s1, so it lands at 21000.
    EXPECT_EQ(start(clip("s2")), 21000);
    ASSERT_NE(clip("s1")->file, nullptr);
    ASSERT_NE(clip("s2")->file, nullptr);
    EXPECT_NE(clip("s1")->file, clip("s2")->file) << "each pasted clip reads its own copy of the remembered file";
    EXPECT_EQ(*clip("s1")->file->path, "/media/shared.wav");

    // Undo of the paste, then of the cut, gives the clips back where they were.
    settle();
    client.undoRedo(timeline, State::UndoRedo<Timeline::Object>::Undo);
    EXPECT_EQ(clip("s1"), nullptr);
    client.undoRedo(timeline, State::UndoRedo<Timeline::Object>::Undo);
    EXPECT_EQ(start(clip("s1")), 10000);
    EXPECT_EQ(start(clip("s2")), 11000);
}

// A pasted clip shows the copied clip's picture with the copied clip's own pixels: pasting a large selection many times
// holds no new picture per pasted clip. Copy and cut alike; the undo and redo of a paste give the same timeline.
TEST_F(Clipboard, PastedClipsShareTheCopiedClipsPictures)
{
    for (const int operation : { Op::Copy, Op::Cut }) {
        SCOPED_TRACE(operation == Op::Copy ? "copy" : "cut");
        build();
        // The clips' previews point into this container. A list keeps its elements in place when
        // another is added, so the first pointer stays valid.
        std::list<Types::Image> pictures;
        QImage pattern(114, 64, QImage::Format_RGB32);
        for (int y = 0; y < pattern.height(); ++y) {
            // The pattern gives each pixel its own colour, so a shifted or scaled picture would
            // differ. The largest values are 2 * 113 = 226 and 4 * 63 = 252, which still fit a
            // colour channel.
            for (int x = 0; x < pattern.width(); ++x)
                pattern.setPixel(x, y, qRgb(2 * x, 4 * y, 90));
        }
        pictures.emplace_back(QPixmap::fromImage(pattern));
        pictures.emplace_back(16, 16).fill(QColor(200, 40, 90));
        {
            auto chain = editClip(clip("v1"));
            chain.value->preview = &pictures.front();
        }
        {
            auto chain = editClip(clip("t1"));
            chain.value->preview = &pictures.back();
        }
        settle();
        // Comparing two QImages also compares their formats, so both sides are brought to one
        // format first.
        const auto pixels
            = [](const Types::Image& picture) { return picture.toImage().convertToFormat(QImage::Format_ARGB32); };
        const std::map<std::string, QImage> shown { { "v1", pixels(*clip("v1")->preview) },
            { "t1", pixels(*clip("t1")->preview) } };
        // In Qt, copies of a pixmap that share their pixels have the same cache key, while a newly
        // made pixmap gets another. The keys therefore show sharing, which equal pixels alone
        // could not.
        const std::set<qint64> copied { clip("v1")->preview->cacheKey(), clip("t1")->preview->cacheKey() };
        picker.pick(timeline, { clip("v1") });
        request(operation);
        settle();
        for (int paste = 0; paste < 3; ++paste) {
            // The positions are 7000, 11000 and 15000, one v1 length apart.
            request(Op::Paste, 7000 + paste * 4000);
            settle();
        }

        // Every v1 and t1 on the timeline shows its picture, and they all hold the two copied pictures' pixels.
        std::set<qint64> held;
        for (const auto& [name, picture] : shown) {
            // Three pastes add three clips to the original after a copy, but a cut took the
            // original away, so 4 or 3 remain.
            ASSERT_EQ(all(name).size(), operation == Op::Copy ? 4u : 3u) << name;
            for (const auto& [at, each] : all(name)) {
                ASSERT_NE(each->preview, nullptr) << name << " at " << at;
                EXPECT_EQ(pixels(*each->preview), picture) << name << " at " << at;
                held.insert(each->preview->cacheKey());
            }
        }
        EXPECT_EQ(held, copied) << "pictures held by " << 2 * all("v1").size() << " clips";

        const std::string pasted = describe();
        client.undoRedo(timeline, State::UndoRedo<Timeline::Object>::Undo);
        // One undo takes back just the last of the three pastes.
        EXPECT_EQ(all("v1").size(), operation == Op::Copy ? 3u : 2u);
        client.undoRedo(timeline, State::UndoRedo<Timeline::Object>::Redo);
        EXPECT_EQ(describe(), pasted);
        for (const auto& [name, picture] : shown) {
            for (const auto& [at, each] : all(name)) {
                ASSERT_NE(each->preview, nullptr) << name << " at " << at;
                EXPECT_EQ(pixels(*each->preview), picture) << name << " at " << at << " after the redo";
            }
        }
        // The next case starts from an empty timeline and history.
        edit().value->clips.clear();
        settle();
    }
}

TEST_F(Clipboard, TiedClipsKeepTheirDistanceAndLateLinkedAudioBecomesFree)
{
    build();
    settle();
    picker.pick(timeline, { clip("t1"), clip("l1"), clip("m1") });
    request(Op::Copy);
    request(Op::Paste, 20000); // beyond the video end
    ASSERT_EQ(all("t1").size(), 2u);
    // The reference is t1 at 500, so everything moves by 19500: l1 goes from 1000 to 20500 and m1
    // from 200 to 19700. m1 starts earlier than t1, but it is free audio and does not set the
    // reference, so it lands before the paste position.
    EXPECT_EQ(all("t1")[1].first, 20000) << "the earliest tied clip lands at the position";
    EXPECT_EQ(all("l1")[1].first, 20500);
    EXPECT_EQ(timeline->clips.at(all("l1")[1].second).track, FreeAudioTrack);
    EXPECT_EQ(timeline->clips.at(all("t1")[1].second).track, TitleTrack);
    EXPECT_EQ(all("m1")[1].first, 19700) << "free audio keeps its distance to the reference too";
    // The video ends at 7000, so there is no clip at 20500 for l1's copy to follow. It changes to
    // the free track and must not keep a link, while the title stays on its own track.
    EXPECT_FALSE(timeline->links.count(all("l1")[1].second));
}

} // namespace
} // namespace StateTest
