#include "ControllerFixture.h"

namespace TimelineTest {
namespace {

// Hears the controller's notification that the media side accepted a file.
class AddingListener : public Message::Subscriber<FileAddingNotification>
{
public:
    explicit AddingListener(const Object* timeline) : Message::Details::Agent("FileOpenHandler", false)
    {
        subscribe(timeline);
    }
    void notify(const FileAddingNotification& notification) override { files.push_back(notification.file); }
    std::vector<const Media::File*> files;
};

class FileAddTest : public ControllerFixture
{
protected:
    const Media::File* request(const QString& path, long long position)
    {
        const Types::String text(path); // the sender's string dies with this call
        editor.send(FileAddRequest(timeline, &text, position));
        return media.fileNamed(path);
    }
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
        std::sort(clips.begin(), clips.end(), [this](const Clip* a, const Clip* b) {
            return timeline->clips.at(a).track < timeline->clips.at(b).track;
        });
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
    EXPECT_EQ(listener.files, (std::vector<const Media::File*>{first, second}));
    media.open(first, 5000, 5000);
    settle();
    EXPECT_TRUE(timeline->clips.empty()) << "waits until every pending file is open";
    const int changes = editor.clipCountChanges;
    media.open(second, 3000, 3200);
    settle();
    EXPECT_EQ(editor.clipCountChanges, changes + 1) << "all four clips in one change";
    const auto one = clipsOf(first);
    const auto two = clipsOf(second);
    ASSERT_EQ(one.size(), 2u);
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(at(one[0]).timestamp, 0);
    EXPECT_EQ(at(two[0]).timestamp, 5000);
    for (const auto& pair : {one, two}) {
        EXPECT_EQ(at(pair[1]).track, VideoAudioTrack);
        EXPECT_EQ(at(pair[1]).timestamp, at(pair[0]).timestamp);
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
        k = clipIn(e, {VideoTrack, 0, 4000});
        k1 = clipIn(e, {VideoTrack, 4000, 1000});
    });
    const Media::File* image = request("/media/still.png", 1500); // inside k: lands after it
    const Media::File* song = request("/media/song.mp3", 2500);
    const Media::File* last = request("/media/last.mp4", -1);
    media.open(image, 0, 0, true);
    media.open(song, 0, 7000);
    media.open(last, 1000, 0);
    settle();
    const auto still = clipsOf(image);
    ASSERT_EQ(still.size(), 1u) << "no sound, no audio clip";
    EXPECT_TRUE(still[0]->unlimitedDuration);
    EXPECT_EQ(at(still[0]).duration, 4000);
    EXPECT_EQ(at(still[0]).timestamp, 4000);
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

TEST_F(FileAddTest, AFailedFileAddsNothingAndDoesNotHoldUpTheOthers)
{
    const Media::File* a = request("/media/a.mp4", -1);
    const Media::File* broken = request("/media/broken.mp4", -1);
    const Media::File* c = request("/media/c.mp4", -1);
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

TEST_F(FileAddTest, CancelDropsEveryPendingFile)
{
    const Media::File* a = request("/media/a.mp4", -1);
    request("/media/b.mp4", -1);
    media.open(a, 1000, 0);
    editor.send(FileAddCancelRequest(timeline));
    settle();
    EXPECT_TRUE(timeline->clips.empty());
    EXPECT_EQ(media.removed, 2);
    const Media::File* fresh = request("/media/c.mp4", -1);
    media.open(fresh, 1500, 0);
    settle();
    EXPECT_EQ(timeline->clips.size(), 1u);
}

TEST_F(FileAddTest, AVoiceOverLandsExactlyAndJoinsTheSelection)
{
    Clip* video = nullptr;
    editor.edit(timeline, [&](Object& e) { video = clipIn(e, {VideoTrack, 0, 9000}); });
    editor.select(video);
    const Media::File* take = prepared("/rec/take1.wav", FreeAudioTrack, 1, 1234, true);
    media.open(take, 0, 2000);
    settle();
    const auto clips = clipsOf(take);
    ASSERT_EQ(clips.size(), 1u);
    EXPECT_EQ(at(clips[0]).track, FreeAudioTrack);
    EXPECT_EQ(at(clips[0]).trackLevel, 1);
    EXPECT_EQ(at(clips[0]).timestamp, 1234);
    EXPECT_EQ(editor.selected(), (std::set<const Clip*>{video, clips[0]}));
    expectSound();
}

TEST_F(FileAddTest, RemovingTheTimelineDropsItsPendingAdds)
{
    const Media::File* a = request("/media/a.mp4", -1);
    request("/media/b.mp4", -1);
    media.open(a, 1000, 0);
    editor.remove(timeline);
    timeline = nullptr;
    settle(); // a posted clip-add pass finds nothing to do
    EXPECT_TRUE(compositions.compositions().empty());
    EXPECT_TRUE(media.files().empty());
}

} // namespace
} // namespace TimelineTest
