// The file analysis progress of the main window: the count of the files still opening, the report of the files that
// failed, Keep and Remove of the clips that use them, and Cancel of the files still waiting. Real media through the
// program's controllers where the outcome does not depend on timing; files of a test's own where it does.
#include "MainWindowStage.h"

#include "Media/File.h"
#include "Media/View.h"
#include "Timeline/View.h"

#include <QLabel>
#include <QProgressBar>

#include <algorithm>
#include <set>

namespace MainWindowTest {
namespace {

// Media file records of the test's own, opened and failed at will.
class FileOwner : public Media::View<Media::File>
{
public:
    FileOwner()
        : Message::Details::Agent("Test::Files", false)
    { }
    ~FileOwner() override
    {
        for (const Media::File* file : files)
            doRemove(file);
    }
    const Media::File* add(const QString& name)
    {
        paths.push_back(std::make_unique<Types::String>(name));
        auto* file = new Media::File();
        file->path = paths.back().get();
        file->isOpening = true;
        doAdd(file, true);
        files.push_back(file);
        return file;
    }
    void finish(const Media::File* file, bool failed = false)
    {
        auto chain = fileChange(file);
        chain.value->isOpening = false;
        chain.value->isOpened = !failed;
        chain.value->isFailed = failed;
    }
    std::vector<const Media::File*> files;

private:
    std::vector<std::unique_ptr<Types::String>> paths;
};

// Counts the changes of the project timeline.
class TimelineWatch : public Timeline::View
{
public:
    explicit TimelineWatch(const Timeline::Object* timeline)
        : Message::Details::Agent("Test::TimelineWatch", false)
    {
        timelineObserve(timeline);
    }
    int changes = 0;
    int clipChanges = 0;

protected:
    void timelineChanged(const Timeline::Object* t, const Timeline::Object* old, const Timeline::Object* now) override
    {
        Timeline::View::timelineChanged(t, old, now);
        if (old->clips.size() || now->clips.size())
            ++changes;
    }
    void clipChanged(const Timeline::Clip*, const Timeline::Clip*) override { ++clipChanges; }
    using Timeline::View::clipChanged;
    using Timeline::View::timelineChanged;
};

// A changing file that the media side cannot read.
QString corrupt(const WindowStage& stage)
{
    QFile file(stage.path("corrupt.mp4"));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(4096, 'x'));
    return file.fileName();
}

TEST(FileOpenHandler, CountsThePendingFilesAndHidesWhenNoneIsOpening)
{
    WindowStage stage;
    stage.window->show();
    FileOpenHandler* handler = stage.project().fileOpenHandler;
    QProgressDialog* dialog = handler->progressDialog();
    EXPECT_EQ(dialog->windowTitle(), "Analysing files");
    EXPECT_FALSE(dialog->isVisible());
    for (QProgressBar* bar : dialog->findChildren<QProgressBar*>())
        EXPECT_FALSE(bar->isTextVisible());

    FileOwner owner;
    for (const char* name : { "/media/a.mp4", "/media/b.mp4", "/media/c.mp4" })
        handler->notify(Timeline::FileAddingNotification(stage.project().timeline, owner.add(name)));
    QCoreApplication::processEvents();
    EXPECT_FALSE(dialog->isVisible()) << "following a file shows nothing by itself";

    owner.finish(owner.files[0]);
    ASSERT_TRUE(runUntil([&] { return dialog->isVisible(); }, 2000));
    EXPECT_EQ(dialog->minimum(), 0);
    EXPECT_EQ(dialog->maximum(), 3);
    EXPECT_EQ(dialog->value(), 1);
    EXPECT_EQ(dialog->labelText(), "Analysing file 1 of 3. Please Wait.");
    owner.finish(owner.files[1]);
    ASSERT_TRUE(runUntil([&] { return dialog->value() == 2; }, 2000));
    EXPECT_EQ(dialog->labelText().toStdString(), "Analysing file 2 of 3. Please Wait.");
    owner.finish(owner.files[2]);
    ASSERT_TRUE(runUntil([&] { return !dialog->isVisible(); }, 2000));
    QTest::qWait(50);
    EXPECT_EQ(handler->followedFiles().size(), 3u) << "usable files stay followed";
}

TEST(FileOpenHandler, ACorruptFileAmongGoodOnesGivesANoticeWithOnlyOk)
{
    WindowStage stage;
    stage.window->show();
    QStringList files;
    for (const char* name : { "analysis-a.mp4", "analysis-b.mp4", "analysis-c.mp4" }) {
        files << stage.path(name);
        ASSERT_TRUE(QFile::copy(movie(name, 1), files.back()));
    }
    files << corrupt(stage);
    BoxScript boxes;
    boxes.click("OK");
    stage.form().timeline->addFiles(files);
    ASSERT_TRUE(runUntil([&] { return boxes.done() && stage.timeline().clips.size() == 6; }));
    ASSERT_EQ(boxes.seen.size(), 1u);
    EXPECT_EQ(boxes.seen[0].title, "Can't open files");
    EXPECT_EQ(boxes.seen[0].text, "Some of the files can't be opened.\n\ncorrupt.mp4: it is not a media file")
        << "the file named, with why";
    EXPECT_EQ(boxes.seen[0].buttons, QStringList({ "OK" }));
    QProgressDialog* dialog = stage.project().fileOpenHandler->progressDialog();
    ASSERT_TRUE(runUntil([&] { return !dialog->isVisible(); }, 5000));
    QTest::qWait(200);
    EXPECT_EQ(boxes.seen.size(), 1u) << "a failed file is reported once";
}

// A movie in the project, its two clips then played from a file of the test's own, which fails.
struct FailedMovie
{
    explicit FailedMovie(WindowStage& stage)
        : watch(stage.project().timeline)
        , editor(stage.project().timeline)
    {
        const QString path = stage.path("fails.mp4");
        EXPECT_TRUE(QFile::copy(movie("analysis-fails.mp4", 1), path));
        EXPECT_TRUE(stage.addFiles({ path }, 2));
        QTest::qWait(100); // the report that the file opened well
        file = owner.add(path);
        stage.project().fileOpenHandler->notify(Timeline::FileAddingNotification(stage.project().timeline, file));
        for (const auto& entry : stage.timeline().clips) {
            clips.insert(entry.first);
            editor.playFrom(entry.first, file);
        }
        watch.changes = 0;
        watch.clipChanges = 0;
    }
    // Clips still playing the test's file leave before the file goes.
    ~FailedMovie() { editor.removeClipsOf(file); }
    void fail() { owner.finish(file, true); }

    struct Editor : Timeline::View
    {
        explicit Editor(const Timeline::Object* timeline)
            : Message::Details::Agent("Test::Editor", false)
        {
            timelineObserve(timeline);
        }
        void playFrom(const Timeline::Clip* clip, const Media::File* file)
        {
            auto chain = clipChange(clip);
            chain.value->file = file;
        }
        void removeClipsOf(const Media::File* file)
        {
            auto chain = timelineChange();
            for (auto it = chain.value->clips.begin(); it != chain.value->clips.end();)
                it = it->first->file == file ? chain.value->clips.erase(it) : std::next(it);
        }
    };
    TimelineWatch watch;
    Editor editor;
    FileOwner owner;
    std::set<const Timeline::Clip*> clips;
    const Media::File* file = nullptr;
};

TEST(FileOpenHandler, KeepMarksTheClipsBrokenAndRemoveTakesThemOutInOneChange)
{
    for (const bool remove : { false, true }) {
        SCOPED_TRACE(remove ? "Remove" : "Keep");
        WindowStage stage;
        stage.window->show();
        FailedMovie movie(stage);
        ASSERT_EQ(movie.clips.size(), 2u);
        for (const auto& entry : stage.timeline().clips)
            ASSERT_EQ(entry.first->file, movie.file);
        BoxScript boxes;
        boxes.click(remove ? "Remove" : "Keep");
        movie.fail();
        ASSERT_TRUE(runUntil([&] { return boxes.done(); }, 5000));
        QTest::qWait(50);
        ASSERT_EQ(boxes.seen.size(), 1u);
        QStringList buttons = boxes.seen[0].buttons;
        buttons.sort();
        EXPECT_EQ(buttons, QStringList({ "Keep", "Remove" }));
        if (remove) {
            EXPECT_TRUE(stage.timeline().clips.empty()) << "the video and its own audio leave";
            EXPECT_EQ(movie.watch.changes, 1);
        } else {
            ASSERT_EQ(stage.timeline().clips.size(), 2u);
            for (const auto& entry : stage.timeline().clips)
                EXPECT_TRUE(entry.first->broken);
            EXPECT_GE(movie.watch.clipChanges, 2) << "one change of each clip";
        }
        const auto followed = stage.project().fileOpenHandler->followedFiles();
        EXPECT_EQ(std::count(followed.begin(), followed.end(), movie.file), 0) << "a reported file is forgotten";
    }
}

// The files that clips use are not counted as pending: the count follows a clip that comes to play from a file and a
// change of the timeline that takes such clips out, for which the handler reads the clips again (it keeps what it read
// between them, as every change of a file asks).
TEST(FileOpenHandler, TheCountFollowsTheClipsThatUseTheFiles)
{
    WindowStage stage;
    stage.window->show();
    FailedMovie movie(stage); // the movie's two clips now play from the test's file, still opening
    FileOpenHandler* handler = stage.project().fileOpenHandler;
    QProgressDialog* dialog = handler->progressDialog();
    FileOwner owner;
    for (const char* name : { "/media/a.mp4", "/media/b.mp4" })
        handler->notify(Timeline::FileAddingNotification(stage.project().timeline, owner.add(name)));
    // Pending: the movie's own file (opened), a and b; the test's file is used.
    owner.finish(owner.files[0]);
    ASSERT_TRUE(runUntil([&] { return dialog->isVisible(); }, 2000));
    EXPECT_EQ(dialog->labelText().toStdString(), "Analysing file 2 of 3. Please Wait.");

    // The clips play from b instead: b is not counted, the test's file is, and it is still opening.
    for (const Timeline::Clip* clip : movie.clips)
        movie.editor.playFrom(clip, owner.files[1]);
    owner.finish(owner.files[1]);
    QTest::qWait(200);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->labelText().toStdString(), "Analysing file 2 of 3. Please Wait.");

    // The clips leave: every file counts.
    movie.editor.removeClipsOf(owner.files[1]);
    owner.finish(owner.files[0]);
    ASSERT_TRUE(runUntil([&] { return dialog->labelText() == "Analysing file 3 of 4. Please Wait."; }, 2000))
        << dialog->labelText().toStdString();
}

TEST(FileOpenHandler, CancelDropsTheFilesStillWaiting)
{
    WindowStage stage;
    stage.window->show();
    QStringList files;
    for (const char* name : { "cancel-a.mp4", "cancel-b.mp4", "cancel-c.mp4" }) {
        files << stage.path(name);
        ASSERT_TRUE(QFile::copy(movie(name, 1), files.back()));
    }
    stage.form().timeline->addFiles(files);
    FileOpenHandler* handler = stage.project().fileOpenHandler;
    handler->stopFileAddingProcess();
    QTest::qWait(1500);
    EXPECT_TRUE(stage.timeline().clips.empty());
    EXPECT_FALSE(handler->progressDialog()->isVisible());
    EXPECT_TRUE(handler->followedFiles().empty()) << "the dropped files are removed by their owner";
}

} // namespace
} // namespace MainWindowTest
