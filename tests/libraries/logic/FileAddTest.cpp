/*
 * Drives the timeline controller through requests to add files and checks the clips, links and
 * selection that result. A test sends its requests through the editor, finds the file objects on
 * the media side by path, reports each one as opened with its lengths or as failed, and calls
 * settle() to let the posted work run. No clip appears while a requested file is still pending, so
 * the order of request, open or fail, and settle() decides which files are placed in one pass.
 * Lengths and positions are in milliseconds, and a position of -1 asks for the end of the track.
 */
#include "ControllerFixture.h"

#include <random>

namespace TimelineTest {
namespace {

// Hears the controller's notification that the media side accepted a file.
class AddingListener : public Message::Subscriber<FileAddingNotification>
{
public:
    // Agent is not a direct base, so it can be named here only as a virtual base, which the most
    // derived class has to construct itself.
    explicit AddingListener(const Object* timeline)
        : Message::Details::Agent("FileOpenHandler", false)
    {
        subscribe(timeline);
    }
    // Files are kept in order of arrival, repeats included, so a test can check both the order and
    // the number of notifications.
    void notify(const FileAddingNotification& notification) override { files.push_back(notification.file); }
    std::vector<const Media::File*> files;
};

class FileAddTest : public ControllerFixture
{
protected:
    // The lookup follows without settle(), so it relies on the request reaching the media side
    // within send(). Files are told apart by path, so each one in a test needs a path of its own.
    const Media::File* request(const QString& path, long long position)
    {
        const Types::String text(path); // the sender's string dies with this call
        editor.send(FileAddRequest(timeline, &text, position));
        return media.fileNamed(path);
    }
    // Unlike request(), this names the track, the level and whether the new clip is selected, as
    // for a recorded take.
    const Media::File* prepared(const QString& path, TrackType track, int level, long long position, bool select)
    {
        const Types::String text(path);
        editor.send(ClipAddRequest(timeline, &text, track, level, position, select));
        return media.fileNamed(path);
    }
    // The clips made from a file, video first.
    std::vector<const Clip*> clipsOf(const Media::File* file) const
    {
        std::vector<const Clip*> clips;
        for (const auto& [clip, timing] : timeline->clips) {
            if (clip->file == file)
                clips.push_back(clip);
        }
        // The clips are keyed by pointer, so their order in the container says nothing about
        // tracks. Sorting by track puts video first only as long as VideoTrack has a lower value
        // than the audio tracks.
        std::sort(clips.begin(), clips.end(),
            [this](const Clip* a, const Clip* b) { return timeline->clips.at(a).track < timeline->clips.at(b).track; });
        return clips;
    }
};

TEST_F(FileAddTest, FilesDroppedTogetherBecomeLinkedClipsInOneChange)
{
    AddingListener listener(timeline);
    const Media::File* first = request("/media/one.mp4", 0);
    const Media::File* second = request("/media/two.mp4", 0);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(listener.files, (std::vector<const Media::File*> { first, second }));
    media.open(first, 5000, 5000);
    settle();
    EXPECT_TRUE(timeline->clips.empty()) << "waits until every pending file is open";
    // The count is taken just before the last file opens, so the change counted below is the one
    // that places both files.
    const int changes = editor.clipCountChanges;
    media.open(second, 3000, 3200);
    settle();
    EXPECT_EQ(editor.clipCountChanges, changes + 1) << "all four clips in one change";
    const auto one = clipsOf(first);
    const auto two = clipsOf(second);
    ASSERT_EQ(one.size(), 2u);
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(at(one[0]).timestamp, 0);
    // Both files asked for position 0. The first takes 0 to 5000, and the second follows it at
    // 5000.
    EXPECT_EQ(at(two[0]).timestamp, 5000);
    for (const auto& pair : { one, two }) {
        EXPECT_EQ(at(pair[1]).track, VideoAudioTrack);
        EXPECT_EQ(at(pair[1]).timestamp, at(pair[0]).timestamp);
        // The audio clip is the dependent side of the link and the video clip its master. The
        // offset is 0 because both start together.
        EXPECT_EQ(timeline->links.at(pair[1]).master, pair[0]);
        EXPECT_EQ(timeline->links.at(pair[1]).offset, 0);
    }
    EXPECT_EQ(*one[0]->name, QString("one.mp4"));
    EXPECT_TRUE(editor.selected().empty()) << "dropped files are not selected";
    expectSound();
}

TEST_F(FileAddTest, KindsOfFilesAndWhereTheyLand)
{
    Clip* k = nullptr;
    Clip* k1 = nullptr;
    editor.edit(timeline, [&](Object& e) {
        k = clipIn(e, { VideoTrack, 0, 4000 });
        k1 = clipIn(e, { VideoTrack, 4000, 1000 });
    });
    const Media::File* image = request("/media/still.png", 1500); // inside k: lands after it
    const Media::File* song = request("/media/song.mp3", 2500);
    const Media::File* last = request("/media/last.mp4", -1);
    // A picture is opened without any length of its own. The clip still gets 4000, as checked
    // below, and is marked as having no limit to its duration.
    media.open(image, 0, 0, true);
    media.open(song, 0, 7000);
    media.open(last, 1000, 0);
    settle();
    const auto still = clipsOf(image);
    ASSERT_EQ(still.size(), 1u) << "no sound, no audio clip";
    EXPECT_TRUE(still[0]->unlimitedDuration);
    EXPECT_EQ(at(still[0]).duration, 4000);
    EXPECT_EQ(at(still[0]).timestamp, 4000);
    // The picture takes 4000 to 8000 and pushes k1 from 4000 to 8000. k1 then ends at 9000, which
    // is where the file for the end of the track lands.
    EXPECT_EQ(at(k1).timestamp, 8000);
    const auto sound = clipsOf(song);
    ASSERT_EQ(sound.size(), 1u);
    EXPECT_EQ(at(sound[0]).track, FreeAudioTrack);
    EXPECT_EQ(at(sound[0]).timestamp, 2500) << "audio is not moved to a clip boundary";
    EXPECT_EQ(timeline->links.count(sound[0]), 0u);
    const auto end = clipsOf(last);
    ASSERT_EQ(end.size(), 1u);
    EXPECT_EQ(at(end[0]).timestamp, 9000) << "position -1: the end of the track";
    expectSound();
}

// Each file of a pass is placed against the layout that the files before it left.
TEST_F(FileAddTest, FilesOfOnePassArePlacedOneAfterAnother)
{
    struct Lengths
    {
        // A length of 0 means that the file has no such stream, so a file with audio 0 makes one
        // clip instead of two.
        long long video;
        long long audio;
    };
    struct Case
    {
        const char* what;
        std::vector<Placement> existing;
        std::vector<Lengths> files;
        long long position;
        // These starts follow the order of existing, and fileStarts follows the order of files.
        // Neither is sorted by time.
        std::vector<long long> existingStarts;
        std::vector<long long> fileStarts;
        long long firstTransition;
    };
    // In the first case the 700 file takes 4000 to 4700 and moves the second clip to 4700; the 800
    // file takes 5700 to 6500 and moves the third to 6500. In the second, the 100 file cuts the
    // transition from 1000 to 90 and starts at 3000 - 90 = 2910. The 5000 file then takes 2910,
    // which moves the short one to 7910 and the old second clip to 8010.
    const std::vector<Case> cases = {
        { "two files dropped inside a clip land after it and after the next one",
            { { VideoTrack, 0, 4000 }, { VideoTrack, 4000, 1000 }, { VideoTrack, 5000, 1000 } },
            { { 700, 700 }, { 800, 0 } }, 1500, { 0, 4700, 6500 }, { 4000, 5700 }, 0 },
        { "a short file cuts the transition before it, and the next file lands in front of it",
            { { VideoTrack, 0, 3000, 1000 }, { VideoTrack, 2000, 2000 } }, { { 100, 100 }, { 5000, 0 } }, 1500,
            { 0, 8010 }, { 7910, 2910 }, 90 },
        { "files at the end follow one another", { { VideoTrack, 0, 1000 } },
            { { 300, 300 }, { 400, 400 }, { 500, 0 } }, -1, { 0 }, { 1000, 1300, 1700 }, 0 },
    };
    for (const Case& c : cases) {
        std::vector<Clip*> existing;
        // The cases share one timeline, so clips and links of the previous case are cleared first.
        // The loop reads timeline while it removes from e, so it relies on the two being separate
        // during the edit.
        editor.edit(timeline, [&](Object& e) {
            for (const auto& [clip, t] : timeline->clips)
                e.removeClip(clip);
            e.links.clear();
            for (const Placement& p : c.existing)
                existing.push_back(clipIn(e, p));
        });
        std::vector<const Media::File*> files;
        // Every file is requested before the first is opened. Otherwise a file that opened while
        // no other was pending could be placed in a pass of its own.
        for (std::size_t i = 0; i < c.files.size(); ++i)
            files.push_back(request(QString("/media/%1-%2.mp4").arg(c.what).arg(i), c.position));
        for (std::size_t i = 0; i < files.size(); ++i)
            media.open(files[i], c.files[i].video, c.files[i].audio);
        settle();
        for (std::size_t i = 0; i < existing.size(); ++i)
            EXPECT_EQ(at(existing[i]).timestamp, c.existingStarts[i]) << c.what << " existing " << i;
        // Only the first existing clip has its transition checked. It is 0 in the cases that set
        // none.
        EXPECT_EQ(at(existing[0]).transitionDuration, c.firstTransition) << c.what;
        for (std::size_t i = 0; i < files.size(); ++i) {
            const auto clips = clipsOf(files[i]);
            ASSERT_EQ(clips.size(), c.files[i].audio ? 2u : 1u) << c.what << " file " << i;
            EXPECT_EQ(at(clips[0]).timestamp, c.fileStarts[i]) << c.what << " file " << i;
            if (clips.size() == 2) {
                EXPECT_EQ(at(clips[1]).timestamp, c.fileStarts[i]) << c.what << " own audio of file " << i;
            }
        }
        expectSound();
    }
}

TEST_F(FileAddTest, PreparedLinkedAudioIsClampedToTheVideoEndAndSpreadOverLevels)
{
    Clip* video = nullptr;
    editor.edit(timeline, [&](Object& e) { video = clipIn(e, { VideoTrack, 0, 3000 }); });
    const Media::File* first = prepared("/rec/first.wav", LinkedAudioTrack, 0, 2900, false);
    const Media::File* second = prepared("/rec/second.wav", LinkedAudioTrack, 0, 2950, false);
    // The first take runs from 2900 to 3900, so following it would put the second at 3900, past
    // the video's end at 3000. The clamp brings it back to 3000 - 10 = 2990, where the two overlap
    // and need separate levels.
    media.open(first, 0, 1000);
    media.open(second, 0, 1000);
    settle();
    const auto one = clipsOf(first);
    const auto two = clipsOf(second);
    ASSERT_EQ(one.size(), 1u);
    ASSERT_EQ(two.size(), 1u);
    EXPECT_EQ(at(one[0]).timestamp, 2900);
    EXPECT_EQ(at(two[0]).timestamp, 2990) << "follows the first file, then clamped 10 ms before the video end";
    EXPECT_EQ(timeline->links.at(two[0]).master, video);
    EXPECT_EQ(timeline->links.at(two[0]).offset, 2990);
    EXPECT_EQ(at(two[0]).trackLevel, 0) << "the clip placed last keeps its level";
    EXPECT_EQ(at(one[0]).trackLevel, 1);
    expectSound();
}

TEST_F(FileAddTest, SeededPassesOfManyFilesLeaveASoundTimeline)
{
    // The fixed seed repeats the same numbers on each run with the same standard library, so a
    // failing pass can be reproduced. The distribution may give other values with another library.
    std::mt19937 random(20261212);
    const auto pick = [&random](long long from, long long to) {
        return std::uniform_int_distribution<long long>(from, to)(random);
    };
    // The number runs on through all passes. The timeline is not emptied between them, so a reused
    // path would let clipsOf() find clips of an earlier pass.
    int name = 0;
    for (int pass = 0; pass < 25; ++pass) {
        editor.edit(timeline, [&](Object& e) {
            // Some clips with transitions, so that new neighbours have transitions to cut.
            for (int i = pick(0, 2); i > 0; --i)
                clipIn(e, { VideoTrack, pick(0, 20000), pick(100, 4000), pick(0, 1500) });
        });
        std::vector<const Media::File*> files;
        // One request in four, on average, asks for the end of the track, and the others for a
        // position up to 30000.
        for (int i = pick(1, 6); i > 0; --i)
            files.push_back(request(QString("/media/f%1.mp4").arg(++name), pick(0, 3) ? pick(0, 30000) : -1));
        for (const Media::File* file : files) {
            // Half of the draws, 2 and 3, fall to the default: a video with or without sound. Each
            // kind has a picture, video or sound, which is why every file must end up with at
            // least one clip.
            switch (pick(0, 3)) {
            case 0:
                media.open(file, 0, pick(10, 5000));
                break; // sound only
            case 1:
                media.open(file, 0, pick(0, 1) ? pick(10, 3000) : 0, true);
                break; // a picture
            default:
                media.open(file, pick(10, 6000), pick(0, 1) ? pick(10, 6000) : 0);
                break;
            }
        }
        settle();
        for (const Media::File* file : files)
            EXPECT_FALSE(clipsOf(file).empty()) << "pass " << pass;
        expectSound();
        // Later passes build on the same timeline, so going on after a failure would only report
        // its consequences again.
        if (HasFailure())
            return;
    }
}

TEST_F(FileAddTest, AFailedFileAddsNothingAndDoesNotHoldUpTheOthers)
{
    const Media::File* a = request("/media/a.mp4", -1);
    const Media::File* broken = request("/media/broken.mp4", -1);
    const Media::File* c = request("/media/c.mp4", -1);
    // Two of the three files are open, but the one between them is still pending, so nothing is
    // placed yet. Its failure ends the wait, and the two others make one clip each because they
    // have no sound.
    media.open(a, 1000, 0);
    media.open(c, 2000, 0);
    settle();
    EXPECT_TRUE(timeline->clips.empty());
    media.fail(broken);
    settle();
    EXPECT_EQ(timeline->clips.size(), 2u);
    EXPECT_TRUE(clipsOf(broken).empty());
    expectSound();
}

// The media side counts every file it holds as work until the file is handed back: a file that failed, and so made
// no clip, goes back with its timeline like the others, or the program's quit would wait for it for ever.
TEST_F(FileAddTest, RemovingTheTimelineHandsBackTheFilesThatFailedToo)
{
    const Media::File* good = request("/media/good.mp4", -1);
    const Media::File* broken = request("/media/broken.mp4", -1);
    media.open(good, 1000, 1000);
    media.fail(broken);
    settle();
    ASSERT_EQ(clipsOf(good).size(), 2u);
    EXPECT_EQ(media.files().size(), 2u) << "the failed file stays with the media side while its timeline lives";
    editor.remove(timeline);
    // The timeline is gone after the removal, so the pointer must not be used again.
    timeline = nullptr;
    settle();
    EXPECT_TRUE(media.files().empty());
    EXPECT_EQ(media.removed, 2);
}

TEST_F(FileAddTest, CancelDropsEveryPendingFile)
{
    const Media::File* a = request("/media/a.mp4", -1);
    request("/media/b.mp4", -1);
    media.open(a, 1000, 0);
    editor.send(FileAddCancelRequest(timeline));
    settle();
    EXPECT_TRUE(timeline->clips.empty());
    // Both files are handed back, the opened one as well as the one still pending.
    EXPECT_EQ(media.removed, 2);
    // A new request shows that the cancel left nothing waiting. If b.mp4 still counted as pending,
    // this file would never be placed.
    const Media::File* fresh = request("/media/c.mp4", -1);
    media.open(fresh, 1500, 0);
    settle();
    EXPECT_EQ(timeline->clips.size(), 1u);
}

TEST_F(FileAddTest, AVoiceOverLandsExactlyAndJoinsTheSelection)
{
    Clip* video = nullptr;
    editor.edit(timeline, [&](Object& e) { video = clipIn(e, { VideoTrack, 0, 9000 }); });
    editor.select(video);
    // The take asks for level 1 and time 1234 in the middle of the movie. Both are kept as given,
    // with no move to a clip boundary.
    const Media::File* take = prepared("/rec/take1.wav", FreeAudioTrack, 1, 1234, true);
    media.open(take, 0, 2000);
    settle();
    const auto clips = clipsOf(take);
    ASSERT_EQ(clips.size(), 1u);
    EXPECT_EQ(at(clips[0]).track, FreeAudioTrack);
    EXPECT_EQ(at(clips[0]).trackLevel, 1);
    EXPECT_EQ(at(clips[0]).timestamp, 1234);
    // The new clip is added to the selection and does not replace the video that was selected
    // before.
    EXPECT_EQ(editor.selected(), (std::set<const Clip*> { video, clips[0] }));
    expectSound();
}

// A take is heard at the speed it was spoken at, however long it is beside the movie it was spoken over: a take longer
// than the movie time that played while it was recorded (a preview slower than real time) keeps its own length too,
// and runs on past the movie's end.
TEST_F(FileAddTest, ATakeKeepsItsOwnLengthBesideAnyMovie)
{
    editor.edit(timeline, [&](Object& e) { clipIn(e, { VideoTrack, 0, 10000 }); });
    struct Case
    {
        const char* path;
        TrackType track;
        long long start, length;
    };
    // The first take ends at 1000 + 15500 = 16500, well past the movie's end at 10000. The second
    // ends at 1000 + 8200 = 9200, exactly where the third starts, so the two share a level of the
    // free audio track without overlapping.
    const std::vector<Case> cases = {
        { "/rec/longer.wav", LinkedAudioTrack, 1000, 15500 }, // past the movie's end
        { "/rec/a-little-longer.wav", FreeAudioTrack, 1000, 8200 },
        { "/rec/shorter.wav", FreeAudioTrack, 9200, 6000 }, // shorter than the movie, after the one before
    };
    std::vector<const Media::File*> takes;
    for (const Case& c : cases)
        takes.push_back(prepared(c.path, c.track, 0, c.start, false));
    for (std::size_t i = 0; i < cases.size(); ++i)
        media.open(takes[i], 0, cases[i].length);
    settle();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const auto clips = clipsOf(takes[i]);
        ASSERT_EQ(clips.size(), 1u) << cases[i].path;
        EXPECT_EQ(at(clips[0]).track, cases[i].track) << cases[i].path;
        EXPECT_EQ(at(clips[0]).timestamp, cases[i].start) << cases[i].path;
        EXPECT_EQ(at(clips[0]).duration, cases[i].length) << cases[i].path;
        // Speed follows from the two lengths of the timing: an equal duration and source duration
        // mean that nothing is stretched or cut. The clip's own source length is checked
        // separately below.
        EXPECT_EQ(at(clips[0]).sourceDuration, cases[i].length) << cases[i].path << ": played at its own speed";
        EXPECT_EQ(clips[0]->sourceDuration, cases[i].length) << cases[i].path;
    }
    expectSound();
}

TEST_F(FileAddTest, RemovingTheTimelineDropsItsPendingAdds)
{
    const Media::File* a = request("/media/a.mp4", -1);
    request("/media/b.mp4", -1);
    media.open(a, 1000, 0);
    // There is no settle() between the opening and the removal, so work posted for the opened file
    // is still waiting when its timeline goes. The other file has not been opened at all, and both
    // must be handed back.
    editor.remove(timeline);
    timeline = nullptr;
    settle(); // a posted clip-add pass finds nothing to do
    EXPECT_TRUE(compositions.compositions().empty());
    EXPECT_TRUE(media.files().empty());
}

} // namespace
} // namespace TimelineTest
