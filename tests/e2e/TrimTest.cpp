// Trims with the mouse as a user makes them on the real program: the pointer rests on a clip's edge, the cursor there
// tells whether a press trims, and a drag from there shortens the clip by either end. Only the selected clip has trim
// handles, so only its edges show the resize cursor; an unselected clip's edge shows the arrow even where it touches
// the selected clip, and a click that selects the clip brings the resize cursor to its edges. A title is trimmed by
// either end alike. A start drawn past 0 s stops there and the clip keeps its end, a title's and a sound's alike. A
// trim holds when the timeline changes under it, as when a file added just before lands on the timeline in the middle
// of the drag. The lengths are read from the program's autosave.
#include "Layout.h"
#include "Media.h"
#include "MediaFixtures.h"
#include "Pointer.h"
#include "Steps.h"

#include "Timeline/TrackType.h"

#include <QFile>
#include <QImage>
#include <QRect>
#include <QThread>

#include <gtest/gtest.h>

namespace EndToEnd {
namespace {

// The clip of `file` on the video track; a record of no length when there is none.
ClipRecord videoOf(const ProjectRecord& project, const QString& file)
{
    const std::vector<ClipRecord> clips = project.of(Timeline::VideoTrack, file);
    return clips.empty() ? ClipRecord() : clips.front();
}

// Presses the left button at (x, y) and moves to (toX, y); the button stays held.
void pressAndMove(int x, int y, int toX)
{
    press(x, y);
    moveOn(x, y, toX);
}

// The program with two six-second movies on its video track: `one` from 0 s, `two` from 6 s.
struct TwoMovies
{
    TwoMovies()
    {
        EXPECT_TRUE(QFile::copy(movie("e2e-trim-one.mp4", "testsrc", 6), one));
        EXPECT_TRUE(QFile::copy(movie("e2e-trim-two.mp4", "smptebars", 6), two));
        session.start();
        window = session.waitForWindow(kMainWindow + "New Project");
        EXPECT_FALSE(window.isEmpty()) << session.log().toStdString();
        EXPECT_TRUE(addFiles(session, window, { one, two }));
        project = waitForProject(autosave, [&](const ProjectRecord& p) {
            return videoOf(p, one).duration == 6000 && videoOf(p, two).duration == 6000;
        });
    }

    Session session;
    const QString one = session.path("work/one.mp4");
    const QString two = session.path("work/two.mp4");
    const QString autosave = session.projectsFolder() + "/autosave.zvrj";
    QString window;
    ProjectRecord project;
};

TEST(Trim, EachEndOfAClipWhereTheResizeCursorShows)
{
    TwoMovies desk;
    ASSERT_EQ(videoOf(desk.project, desk.two).start, 6000) << desk.project;
    const int y = Layout::videoTrack;
    // The arrow: the pointer over a clip's middle.
    restPointerAt(Layout::x(3), y);
    QThread::msleep(1000);
    const PointerShape arrow = pointerShape();
    ASSERT_GT(arrow.width, 0) << "the X server tells no pointer shape";

    // two selected: its end shows the resize cursor, which is the cursor of the trim itself.
    desk.session.click(Layout::x(9), y);
    restPointerAt(Layout::x(12) - 2, y);
    ASSERT_TRUE(waitFor([&] { return pointerShape() != arrow; }, 15000)) << "no resize cursor on two's end";
    const PointerShape resize = pointerShape();
    pressAndMove(Layout::x(12) - 2, y, Layout::x(11) - 2);
    EXPECT_EQ(pointerShape(), resize) << "the trim shows the cursor that its handle showed";
    letGo();
    ProjectRecord project
        = waitForProject(desk.autosave, [&](const ProjectRecord& p) { return videoOf(p, desk.two).duration < 5500; });
    EXPECT_NEAR(videoOf(project, desk.two).duration, 5000, 150) << project;

    // one's end touches two's start: there the arrow shows over one, which is not selected, and the resize cursor
    // over two.
    restPointerAt(Layout::x(6) - 3, y);
    EXPECT_TRUE(pointerShows(arrow)) << "the resize cursor on the end of a clip that is not selected";
    restPointerAt(Layout::x(0) + 2, y);
    EXPECT_TRUE(pointerShows(arrow)) << "the resize cursor on the start of a clip that is not selected";
    restPointerAt(Layout::x(6) + 2, y);
    EXPECT_TRUE(pointerShows(resize)) << "no resize cursor on two's start";
    // two's start, a second later: two keeps its place after one and loses its first second.
    desk.session.drag(Layout::x(6) + 2, y, Layout::x(7) + 2, y);
    project
        = waitForProject(desk.autosave, [&](const ProjectRecord& p) { return videoOf(p, desk.two).duration < 4500; });
    EXPECT_NEAR(videoOf(project, desk.two).duration, 4000, 150) << project;
    EXPECT_EQ(videoOf(project, desk.two).start, 6000) << project;
    EXPECT_EQ(videoOf(project, desk.one).duration, 6000) << project;

    // one, selected by a click: now its edges show the resize cursor, and it is trimmed by its end, then its start.
    desk.session.click(Layout::x(3), y);
    restPointerAt(Layout::x(6) - 2, y);
    EXPECT_TRUE(pointerShows(resize)) << "no resize cursor on the end of the selected clip";
    desk.session.drag(Layout::x(6) - 2, y, Layout::x(5) - 2, y);
    project
        = waitForProject(desk.autosave, [&](const ProjectRecord& p) { return videoOf(p, desk.one).duration < 5500; });
    EXPECT_NEAR(videoOf(project, desk.one).duration, 5000, 150) << project;
    restPointerAt(Layout::x(0) + 2, y);
    EXPECT_TRUE(pointerShows(resize)) << "no resize cursor on the start of the selected clip";
    desk.session.drag(Layout::x(0) + 2, y, Layout::x(1) + 2, y);
    project
        = waitForProject(desk.autosave, [&](const ProjectRecord& p) { return videoOf(p, desk.one).duration < 4500; });
    EXPECT_NEAR(videoOf(project, desk.one).duration, 4000, 150) << project;
    EXPECT_EQ(videoOf(project, desk.one).start, 0) << project;
    EXPECT_NEAR(videoOf(project, desk.two).start, 4000, 150) << "two follows one on the video track" << project;
}

TEST(Trim, ATitleByEachEnd)
{
    TwoMovies desk;
    // A title from the title collection dropped over the first movie lands on the titles track, ten seconds long.
    desk.session.click(Layout::titlesPage[0], Layout::titlesPage[1]);
    desk.session.drag(Layout::firstItem[0], Layout::firstItem[1], Layout::x(3.0), Layout::videoTrack);
    ProjectRecord project = waitForProject(desk.autosave, [](const ProjectRecord& p) { return p.firstTitle(); });
    ASSERT_TRUE(project.firstTitle()) << project;
    desk.session.drag(Layout::scrollBar[0], Layout::scrollBar[1], 0, Layout::scrollBar[1]);
    const ClipRecord title = *project.firstTitle();
    const double start = title.start / 1000.0;
    const double end = (title.start + title.duration) / 1000.0;

    // Its end, two seconds earlier.
    desk.session.click(Layout::x(end - 0.5), Layout::titleTrack);
    desk.session.drag(Layout::x(end) - 2, Layout::titleTrack, Layout::x(end - 2.0) - 2, Layout::titleTrack);
    project = waitForProject(
        desk.autosave, [&](const ProjectRecord& p) { return p.firstTitle()->duration < title.duration - 1000; });
    EXPECT_NEAR(project.firstTitle()->duration, title.duration - 2000, 150) << project;
    EXPECT_EQ(project.firstTitle()->start, title.start) << project;

    // Its start, a second later.
    desk.session.drag(Layout::x(start) + 2, Layout::titleTrack, Layout::x(start + 1.0) + 2, Layout::titleTrack);
    project = waitForProject(
        desk.autosave, [&](const ProjectRecord& p) { return p.firstTitle()->start > title.start + 500; });
    EXPECT_NEAR(project.firstTitle()->start, title.start + 1000, 150) << project;
    EXPECT_NEAR(project.firstTitle()->start + project.firstTitle()->duration, title.start + title.duration - 2000, 150)
        << "the end stays" << project;

    // Its start, drawn a second past 0 s: it stops at 0 s, and the end still stays.
    const ClipRecord trimmed = *project.firstTitle();
    ASSERT_GT(trimmed.start, 1000) << project;
    desk.session.drag(Layout::x(trimmed.start / 1000.0) + 2, Layout::titleTrack, Layout::x(-1.0), Layout::titleTrack);
    project = waitForProject(
        desk.autosave, [&](const ProjectRecord& p) { return p.firstTitle()->start < trimmed.start - 500; });
    EXPECT_EQ(project.firstTitle()->start, 0) << project;
    EXPECT_EQ(project.firstTitle()->start + project.firstTitle()->duration, trimmed.start + trimmed.duration)
        << "the end stays" << project;
}

TEST(Trim, HoldsWhenAFileAddedJustBeforeLandsInTheMiddleOfTheDrag)
{
    // A large grainy scan kept as JPEG 2000 without loss: the program reads it for seconds, however quiet the machine,
    // before it becomes a clip at the end of the video track. A trim started as soon as the scan was added is still
    // held when it lands.
    // 6000x4500: at 4000x3000 the scan could land before the program had painted what the file dialog covered, on 2
    // cores shared with another test.
    const QString fixture = QString::fromStdString(MediaFixtures::Generate("e2e-grainy-scan-6000.jp2",
        { "-f", "lavfi", "-i", "nullsrc=size=6000x4500,geq=lum='random(1)*255':cb=128:cr=128,format=gray", "-frames:v",
            "1", "-c:v", "jpeg2000", "-pred", "1", "-tile_width", "6000", "-tile_height", "4500" }));
    TwoMovies desk;
    const QString scan = desk.session.path("work/scan.jp2");
    ASSERT_TRUE(QFile::copy(fixture, scan));
    const int y = Layout::videoTrack;
    // Where the scan shows once it is on the timeline, from 12 s on, wherever the trim has put two's end.
    const QRect spot(Layout::x(14), y - 5, 20, 10);
    desk.session.click(Layout::x(9), y);
    restPointerAt(Layout::x(12) - 2, y);
    const QImage empty = desk.session.grab().copy(spot);
    ASSERT_FALSE(empty.isNull()) << "no picture of the screen";
    // The spot as the screen shows it now; null when no picture could be taken.
    const auto seen = [&] { return desk.session.grab().copy(spot); };
    const auto landed = [&] {
        const QImage now = seen();
        return !now.isNull() && now != empty;
    };
    ASSERT_TRUE(addFiles(desk.session, desk.window, { scan }));

    // two's end, pressed at once and drawn half a second earlier while the scan is read; a second earlier in all once
    // the scan has landed.
    press(Layout::x(12) - 2, y);
    xdotool({ "mousemove", QString::number(Layout::x(11.9) - 2), QString::number(y) });
    // The track shows empty there again once the program has painted what the file dialog covered. On a busy machine
    // that paint can take seconds (5 s were too few on 2 cores shared with another test); the scan, read at the same
    // time, takes longer still.
    ASSERT_TRUE(waitFor([&] { return seen() == empty; }, 30000)) << "the scan landed before the trim began";
    moveOn(Layout::x(11.9) - 2, y, Layout::x(11.5) - 2);
    // Alone the whole test takes under a minute; in the whole suite on eight busy cores the scan once took over 90 s
    // to land.
    const bool arrived = waitFor(landed, 180000);
    desk.session.screenshot("trim-across-a-late-file");
    moveOn(Layout::x(11.5) - 2, y, Layout::x(11) - 2);
    letGo();
    ASSERT_TRUE(arrived) << "the scan never landed";
    const ProjectRecord project = waitForProject(desk.autosave,
        [&](const ProjectRecord& p) { return videoOf(p, scan).duration > 0 && videoOf(p, desk.two).duration < 5500; });
    EXPECT_NEAR(videoOf(project, desk.two).duration, 5000, 150) << "the trim sprang back" << project;
    EXPECT_EQ(videoOf(project, desk.two).start, 6000) << project;
    EXPECT_EQ(videoOf(project, desk.one).duration, 6000) << project;
    EXPECT_NEAR(videoOf(project, scan).start, 11000, 150) << "the scan follows two" << project;
}

// A sound on the free audio track, trimmed by its start, moved, then drawn by its start past 0 s: the start stops at
// 0 s, the end stays, and the source keeps its place on the timeline, so the same sound plays at every time it did.
TEST(Trim, ASoundsStartDrawnPastZeroStopsThereAndTheSoundKeepsItsTimes)
{
    TwoMovies desk;
    const QString sound = desk.session.path("work/pulses.wav");
    ASSERT_TRUE(QFile::copy(
        QString::fromStdString(MediaFixtures::Generate("e2e-trim-pulses.wav",
            { "-f", "lavfi", "-i", "aevalsrc=if(lt(mod(t\\,1)\\,0.1)\\,0.5*sin(2*PI*880*t)\\,0):s=44100:d=8", "-c:a",
                "pcm_s16le" })),
        sound));
    ASSERT_TRUE(addFiles(desk.session, desk.window, { sound }));
    const auto soundOf = [&](const ProjectRecord& p) {
        const std::vector<ClipRecord> clips = p.of(Timeline::FreeAudioTrack, sound);
        return clips.empty() ? ClipRecord() : clips.front();
    };
    ProjectRecord project
        = waitForProject(desk.autosave, [&](const ProjectRecord& p) { return soundOf(p).duration == 8000; });
    ASSERT_EQ(soundOf(project).start, 0) << project;
    const int y = Layout::freeAudioTrack;

    // Its start, a second and a half later; then the sound, a second earlier: its source now begins before 0 s.
    desk.session.click(Layout::x(4), y);
    desk.session.drag(Layout::x(0) + 2, y, Layout::x(1.5) + 2, y);
    project = waitForProject(desk.autosave, [&](const ProjectRecord& p) { return soundOf(p).start > 1000; });
    ASSERT_NEAR(soundOf(project).start, 1500, 150) << project;
    desk.session.drag(Layout::x(4), y, Layout::x(3), y);
    project = waitForProject(desk.autosave, [&](const ProjectRecord& p) { return soundOf(p).start < 1000; });
    const ClipRecord moved = soundOf(project);
    ASSERT_NEAR(moved.start, 500, 150) << project;
    ASSERT_GT(moved.source, moved.start) << project;

    // Its start, drawn a second past 0 s.
    desk.session.drag(Layout::x(moved.start / 1000.0) + 2, y, Layout::x(-1.0), y);
    project = waitForProject(desk.autosave, [&](const ProjectRecord& p) { return soundOf(p).start < moved.start; });
    const ClipRecord trimmed = soundOf(project);
    EXPECT_EQ(trimmed.start, 0) << project;
    EXPECT_EQ(trimmed.start + trimmed.duration, moved.start + moved.duration) << "the end stays" << project;
    EXPECT_EQ(trimmed.source - trimmed.start, moved.source - moved.start)
        << "the same moment of the sound plays at each time" << project;
}

} // namespace
} // namespace EndToEnd
