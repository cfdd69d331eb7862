// The media controller among the real task runner and executors, on generated files.
#include "MediaWorld.h"

#include "logic/Core/FileOpenerImpl.h"

#include <QFile>

#include <algorithm>

#include <gtest/gtest.h>

namespace {

using MediaTest::MediaWorld;
using TaskTest::LogCapture;

using Events = std::vector<std::string>;

TEST(MediaController, OpensAFileAndAnnouncesFormatsRangeCompositionThenTheFile)
{
    MediaWorld world;
    const Media::File* file = world.watcher.add(GeneratedMedia::twoVideosOneAudio());
    EXPECT_TRUE(world.mediaSignals.empty()) << "an added file alone does not signal busy";
    ASSERT_TRUE(world.settle(file));
    // The order is part of the contract checked here: the tracks come first, then the range and
    // the composition that refer to them, and "opened" only when the file is complete.
    EXPECT_EQ(world.watcher.events, Events({ "video", "video", "audio", "range", "composition", "opened" }));
    EXPECT_EQ(world.mediaSignals, Events({ "busy" }));

    ASSERT_TRUE(file->path);
    EXPECT_EQ(*file->path, QString::fromStdString(GeneratedMedia::twoVideosOneAudio())) << "the provider's own copy";
    EXPECT_TRUE(file->isOpened);
    EXPECT_FALSE(file->isFailed || file->isOpening);
    EXPECT_EQ(file->format, "matroska");
    EXPECT_GT(file->size, 0);
    ASSERT_EQ(file->videoTracks.size(), 2u);
    ASSERT_EQ(file->audioTracks.size(), 1u);
    EXPECT_EQ(file->videoTracks[0]->file, file);
    // The index counts through the file over both kinds of track, while the two lists are split by
    // kind: the audio track has 1, so the second video track has 2.
    EXPECT_EQ(file->videoTracks[1]->index, 2);
    EXPECT_EQ(file->audioTracks[0]->index, 1);
    ASSERT_TRUE(file->composition);
    const Composition::Object& composition = *file->composition;
    // The composition selects the first track of each kind, while its set of videos holds both
    // video tracks.
    EXPECT_EQ(composition.video, static_cast<const Media::Video*>(file->videoTracks[0]));
    EXPECT_EQ(composition.audio, static_cast<const Media::Audio*>(file->audioTracks[0]));
    EXPECT_EQ(composition.videos.size(), 2u);
    ASSERT_TRUE(composition.range);
    EXPECT_EQ(composition.range->parent, &composition);
    EXPECT_EQ(composition.range->from, 0);
    // The range starts at 0 and ends with the selected video track.
    EXPECT_EQ(composition.range->to, file->videoTracks[0]->length);

    // Removal: closed, the composition and its range, the formats (video first), then the file itself.
    ASSERT_TRUE(world.drain());
    world.watcher.events.clear();
    world.watcher.remove(file);
    EXPECT_EQ(
        world.watcher.events, Events({ "closed", "-composition", "-range", "-video", "-video", "-audio", "removed" }));
    // Idle follows the removal of the last file, not the end of the opening work.
    EXPECT_EQ(world.mediaSignals, Events({ "busy", "idle" }));
}

TEST(MediaController, ReopeningOneTrackKeepsTheFileOpenedUnlessItChanged)
{
    MediaWorld world;
    const std::string path = MediaFixtures::TempFolder() + "/clip.mp4";
    // Works on a copy in the temporary folder, because the test replaces the file later and the
    // generated one is used by other tests.
    ASSERT_TRUE(QFile::copy(QString::fromStdString(GeneratedMedia::mp4()), QString::fromStdString(path)));
    const Media::File* file = world.watcher.add(path);
    ASSERT_TRUE(world.settle(file));
    ASSERT_TRUE(file->isOpened);
    ASSERT_TRUE(world.drain());

    // Each track opened again on its own passes the length check, and changes nothing of the file: a large project
    // opens a track again for each of its clips, and every observer of files heard each of them.
    world.watcher.events.clear();
    // Counted apart from the events, so that a change notice without an event of its own is
    // noticed too.
    world.watcher.fileChanges = 0;
    world.media.requestRawStream(static_cast<const Media::Video*>(file->videoTracks[0]));
    world.media.requestRawStream(static_cast<const Media::Audio*>(file->audioTracks[0]));
    ASSERT_TRUE(world.drain());
    EXPECT_TRUE(file->isOpened);
    EXPECT_FALSE(file->isFailed);
    EXPECT_TRUE(world.watcher.events.empty());
    EXPECT_EQ(world.watcher.fileChanges, 0);

    // The file on disk is replaced by a shorter one: the next re-opening fails the file.
    ASSERT_TRUE(QFile::remove(QString::fromStdString(path)));
    // QFile::copy does not overwrite, so the old file had to be removed first. The path stays the
    // same and only the content differs.
    ASSERT_TRUE(QFile::copy(QString::fromStdString(GeneratedMedia::audioFirstMkv()), QString::fromStdString(path)));
    LogCapture log;
    // Only the video track is asked for, yet a wrong length there fails the whole file.
    world.media.requestRawStream(static_cast<const Media::Video*>(file->videoTracks[0]));
    ASSERT_TRUE(world.drain());
    // The file was open, so observers hear that it closed before they hear that it failed.
    EXPECT_EQ(world.watcher.events, Events({ "closed", "failed" }));
    EXPECT_TRUE(file->isFailed);
    EXPECT_EQ(file->videoTracks.size(), 1u) << "a failed re-opening keeps the tracks until the file goes";
    EXPECT_EQ(log.lines().size(), 1u);
}

// An opener that waits for its latch before the real work, so a test can act while a file is opening.
class HeldOpeners : public Media::ICreatorFileOpener
{
public:
    // Does the normal opening work, but only after it has taken one permit from the latch.
    class Held : public Core::FileOpenerImpl
    {
    public:
        Held(const Types::String& path, int track, QSemaphore& latch)
            : FileOpenerImpl(path, track)
            , latch(latch)
        { }
        void execute() override
        {
            // Blocks the thread that runs the opener until the test releases the latch. A
            // cancelled opener waits here as well.
            latch.acquire();
            FileOpenerImpl::execute();
        }

    private:
        // Only a reference: the HeldOpeners object owns the semaphore and has to outlive the
        // openers it creates.
        QSemaphore& latch;
    };
    Media::FileOpener* CreateFileOpener(const Types::String& path, int track) override
    {
        return new Held(path, track, latch);
    }
    // Starts with no permits, so an opener is held until the first release.
    QSemaphore latch;
};

TEST(MediaController, RemovingAnOpeningFileCancelsItsOpener)
{
    // Declared first and therefore destroyed last, so the latch outlives the controllers declared
    // below.
    HeldOpeners openers;
    Core::ExecutorFactory factory;
    Task::Controller tasks;
    bool idle = false;
    QObject::connect(&tasks, &Task::Controller::isIdle, [&] { idle = true; });
    Media::Controller media(&openers, &factory, &factory);
    MediaTest::Watcher watcher;
    const Media::File* file = watcher.add(GeneratedMedia::mp4());
    // The opener can not have finished, as the latch is still closed; the removal below surely
    // meets a file that is opening.
    ASSERT_TRUE(file->isOpening);
    watcher.remove(file);
    // There is no "closed", because the file was never announced as opened.
    EXPECT_EQ(watcher.events, Events({ "removed" }));
    // Needed for the test to end: without the permit the opener would wait forever and the task
    // controller would not become idle.
    openers.latch.release(); // the cancelled run goes on to its end
    ASSERT_TRUE(TaskTest::waitUntil([&] { return idle; }));
    // The condition is never true, so this waits out its whole limit and gives late notifications
    // time to arrive. The result is ignored on purpose.
    TaskTest::waitUntil([] { return false; }, 50);
    EXPECT_EQ(watcher.events, Events({ "removed" })) << "the late end reaches nothing";
}

// Files that can not be opened: each fails with one log line, and nothing is left behind.
struct BadFile
{
    const char* name;
    // Prepares the input in the given folder and returns the path to open. A plain function
    // pointer is enough, because the lambdas below capture nothing.
    std::string (*make)(const std::string& folder);
};

class MediaControllerOnBadInput : public testing::TestWithParam<BadFile>
{
};

// Returns the path it was given, so that a maker can write the file and name it in one expression.
// Empty bytes still create the file, with a size of 0.
std::string writeFile(const std::string& path, const QByteArray& bytes)
{
    QFile file(QString::fromStdString(path));
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return path;
}

TEST_P(MediaControllerOnBadInput, FileFailsWithOneLogLine)
{
    const std::string path = GetParam().make(MediaFixtures::TempFolder());
    MediaWorld world;
    LogCapture log;
    const Media::File* file = world.watcher.add(path);
    ASSERT_TRUE(world.settle(file));
    // A file that can not be opened is announced as failed and nothing else: no tracks, no
    // composition and no "closed".
    EXPECT_EQ(world.watcher.events, Events({ "failed" }));
    EXPECT_TRUE(file->isFailed);
    EXPECT_FALSE(file->isOpened);
    EXPECT_TRUE(file->videoTracks.empty() && file->audioTracks.empty() && !file->composition);
    // The platform may add what FFmpeg said about the file; the media side says it once.
    std::vector<std::string> lines;
    // Lines that carry the FFmpeg prefix are left out, as their number depends on the platform;
    // the rest must be a single line.
    for (const std::string& line : log.lines()) {
        if (line.find("FFmpeg: ") == std::string::npos)
            lines.push_back(line);
    }
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("Media::Controller: can not open"), std::string::npos) << lines[0];
    ASSERT_TRUE(world.drain());
    world.watcher.remove(file);
    // A failed file counts as present until it is removed, so idle comes only now.
    EXPECT_EQ(world.mediaSignals, Events({ "busy", "idle" }));
}

// The names become part of the test names, so they must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Files, MediaControllerOnBadInput,
    testing::Values(BadFile { "Missing", [](const std::string& folder) { return folder + "/none.mp4"; } },
        BadFile { "ZeroBytes", [](const std::string& folder) { return writeFile(folder + "/empty.mp4", {}); } },
        BadFile { "TextRenamed",
            [](const std::string& folder) { return writeFile(folder + "/notes.mp4", "just some words\n"); } },
        BadFile { "TruncatedMp4",
            [](const std::string& folder) {
                // Keeps only the first third of a valid file, so the name and the beginning are
                // right but the rest is gone.
                QFile source(QString::fromStdString(GeneratedMedia::mp4()));
                source.open(QIODevice::ReadOnly);
                return writeFile(folder + "/cut.mp4", source.read(source.size() / 3));
            } },
        BadFile { "Vp6fOnly", GeneratedMedia::vp6fOnly }),
    [](const testing::TestParamInfo<BadFile>& info) { return std::string(info.param.name); });

// A file that a project brings back arrives opened and opening, with its tracks and its one-range composition: its
// opener only checks the stored length, and the file is never filled in a second time.
struct RestoredCase
{
    const char* name;
    long long lengthChange; // added to the real length to make the stored one
    bool withRange; // a damaged project lost the composition's range
    // The expected outcome. It decides the flags, the number of log lines and the events the test
    // looks for.
    bool fails;
};

class MediaControllerRestoredFile : public testing::TestWithParam<RestoredCase>
{
};

// Opens the file normally to learn its real length, then adds a second record of the same file,
// built by hand as a loaded project would bring it, with a stored length that may differ.
TEST_P(MediaControllerRestoredFile, IsCheckedAgainstItsStoredLength)
{
    MediaWorld world;
    const Media::File* original = world.watcher.add(GeneratedMedia::mp4());
    ASSERT_TRUE(world.settle(original));
    ASSERT_TRUE(original->isOpened && original->composition && original->composition->range);
    // The end of the range made by the normal opening is the length the restored file is measured
    // against.
    const long long length = original->composition->range->to;

    // The records a project load makes: copies of the tracks, a composition whose range ends at the stored length.
    auto* file = new Media::File();
    const Types::String path = QString::fromStdString(GeneratedMedia::mp4());
    // Points at a local variable for now. On adding, the provider has to replace it with a copy of
    // its own, which is checked below by equal text at a different address.
    file->path = &path;
    // Both flags are set together: the file already counts as opened, with its records in place,
    // while its check is still to come.
    file->isOpening = true;
    file->isOpened = true;
    file->format = original->format;
    file->size = original->size;
    auto* video = new Media::File::Track::Video(*original->videoTracks[0]);
    auto* audio = new Media::File::Track::Audio(*original->audioTracks[0]);
    // The copied tracks still point at the file of the original. Clearing that shows later that
    // adding the file is what sets the new owner.
    video->file = nullptr;
    audio->file = nullptr;
    file->videoTracks.push_back(video);
    file->audioTracks.push_back(audio);
    auto* composition = new Composition::Object();
    composition->videos.insert(video);
    composition->video = video;
    composition->audios.insert(audio);
    composition->audio = audio;
    if (GetParam().withRange) {
        auto* range = new Composition::Range();
        range->parent = composition;
        // A change of 1 moves the stored end a single unit from the real one, which is already
        // enough to fail the file.
        range->to = length + GetParam().lengthChange;
        composition->ranges.insert(range);
        composition->range = range;
    }
    file->composition = composition;

    // Drops the events of the original, so that what follows belongs to the restored file.
    world.watcher.events.clear();
    LogCapture log;
    {
        // The chain is destroyed at the end of this block, before anything below looks at the
        // file.
        auto chain = world.watcher.fileAdd(file);
    }
    EXPECT_EQ(*file->path, path) << "the provider's own copy";
    EXPECT_NE(file->path, &path);
    ASSERT_TRUE(world.settle(file));
    ASSERT_TRUE(world.drain());

    EXPECT_FALSE(file->isOpening);
    EXPECT_EQ(file->isFailed, GetParam().fails);
    EXPECT_EQ(file->isOpened, !GetParam().fails);
    EXPECT_EQ(log.lines().size(), GetParam().fails ? 1u : 0u);
    if (GetParam().fails) {
        ASSERT_GE(world.watcher.events.size(), 2u);
        // Only the last two events are fixed, as adding the file may announce its records before
        // them. The size check above keeps end() - 2 within the list.
        EXPECT_EQ(Events(world.watcher.events.end() - 2, world.watcher.events.end()), Events({ "closed", "failed" }));
    } else {
        EXPECT_EQ(std::count(world.watcher.events.begin(), world.watcher.events.end(), "failed"), 0);
    }
    // The records it came with are the ones it keeps.
    ASSERT_EQ(file->videoTracks.size(), 1u);
    ASSERT_EQ(file->audioTracks.size(), 1u);
    // Compares addresses, not contents: other objects may already point at these tracks, so the
    // check must not put new ones in their place.
    EXPECT_EQ(file->videoTracks[0], video);
    EXPECT_EQ(file->audioTracks[0], audio);
    EXPECT_EQ(video->file, file);
    EXPECT_EQ(file->composition, composition);

    world.watcher.remove(file);
    world.watcher.remove(original);
    // Both files together give one busy and one idle, and idle needs both of them gone.
    EXPECT_EQ(world.mediaSignals, Events({ "busy", "idle" }));
}

// A stored length that is off by one fails in either direction, and a lost range fails although
// the file itself is unchanged, because there is no stored length to compare.
INSTANTIATE_TEST_SUITE_P(Projects, MediaControllerRestoredFile,
    testing::Values(RestoredCase { "SameLength", 0, true, false }, RestoredCase { "LongerStored", 1, true, true },
        RestoredCase { "ShorterStored", -1, true, true }, RestoredCase { "NoRange", 0, false, true }),
    [](const testing::TestParamInfo<RestoredCase>& info) { return std::string(info.param.name); });

// The record has neither a path nor the opening flag. It stays in the list untouched, but it
// counts as a file when the controller decides about idle.
TEST(MediaController, FileWithoutPathOrOpeningIsKeptButNeverOpened)
{
    MediaWorld world;
    auto* file = new Media::File();
    {
        auto chain = world.watcher.fileAdd(file);
    }
    const Media::File* opening = world.watcher.add(GeneratedMedia::wav());
    ASSERT_TRUE(world.settle(opening));
    // Another file has been opened completely by now, and still this one has neither opened nor
    // failed.
    EXPECT_FALSE(file->isOpened || file->isFailed);
    EXPECT_EQ(world.mediaSignals, Events({ "busy" }));
    ASSERT_TRUE(world.drain());
    world.watcher.remove(opening);
    EXPECT_EQ(world.mediaSignals, Events({ "busy" })) << "the file without a path still counts";
    world.watcher.remove(file);
    EXPECT_EQ(world.mediaSignals, Events({ "busy", "idle" }));
}

TEST(MediaController, StillPictureAndAudioOnlyFiles)
{
    MediaWorld world;
    const Media::File* picture = world.watcher.add(GeneratedMedia::png());
    const Media::File* sound = world.watcher.add(GeneratedMedia::wav());
    ASSERT_TRUE(world.settle(picture));
    ASSERT_TRUE(world.settle(sound));
    ASSERT_TRUE(picture->isOpened);
    ASSERT_EQ(picture->videoTracks.size(), 1u);
    EXPECT_TRUE(picture->videoTracks[0]->isImage);
    // A still has no length of its own, so 0 is the regular value here and not a sign of a failed
    // opening.
    EXPECT_EQ(picture->videoTracks[0]->length, 0);
    ASSERT_TRUE(sound->isOpened);
    EXPECT_TRUE(sound->videoTracks.empty());
    ASSERT_EQ(sound->audioTracks.size(), 1u);
    EXPECT_EQ(sound->composition->video, nullptr);
    // Without a video track the composition still gets a range; its end may lie between 2950 and
    // 3050.
    EXPECT_NEAR(double(sound->composition->range->to), 3000.0, 50.0);
    ASSERT_TRUE(world.drain());
    // The picture goes through the same check with its length of 0, which must not be taken for a
    // file that has changed.
    world.media.requestRawStream(static_cast<const Media::Video*>(picture->videoTracks[0]));
    world.media.requestRawStream(static_cast<const Media::Audio*>(sound->audioTracks[0]));
    ASSERT_TRUE(world.drain());
    EXPECT_FALSE(picture->isFailed || sound->isFailed) << "re-openings of a still and of audio pass the length check";
}

} // namespace
