// Play starts at once, however long the player sat stopped: Space, two seconds, Space moves the playhead by about two
// seconds. The movie is 1280 x 720 with one key frame, at its start, and the playhead stands far into it, where a
// decoder that had let go of its codec while the player sat would decode every picture from the start again before
// the first new one, and the clock would wait for it. The playhead is read where the user sees it, on the timeline.
#include "Layout.h"
#include "Steps.h"

#include "MediaFixtures.h"

#include "Timeline/TrackType.h"

#include <QFile>
#include <QImage>
#include <QThread>

#include <gtest/gtest.h>

#include <vector>

namespace EndToEnd {
namespace {

// 40 s of a 1280 x 720 test pattern whose only key frame is its first, with a 440 Hz tone.
QString movieOfOneKeyFrame()
{
    return QString::fromStdString(MediaFixtures::Generate("e2e-one-key-frame-720p.mp4",
        { "-f", "lavfi", "-i", "testsrc=size=1280x720:rate=25:duration=40", "-f", "lavfi", "-i",
            "sine=frequency=440:sample_rate=44100:duration=40", "-c:v", "libx264", "-preset", "ultrafast", "-g", "2000",
            "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest" }));
}

// The x of the playhead's line on `screen`, across the free audio track, which nothing covers here; -1 when no
// single line of its red shows there.
int playheadX(const QImage& screen)
{
    std::vector<int> found;
    for (int x = Layout::x(0) - 2; x < screen.width() && x < Layout::x(60); ++x) {
        const QColor c = screen.pixelColor(x, Layout::freeAudioTrack);
        if (c.red() > 150 && c.green() < 100 && c.blue() < 100)
            found.push_back(x);
    }
    return found.size() == 1 ? found.front() : -1;
}

// The playhead's x once it has stood still for a second; -1 when it does not.
int playheadAtRest(const Session& session)
{
    int last = -2;
    int still = 0;
    waitFor([&] {
        const int x = playheadX(session.grab());
        still = x == last && x >= 0 ? still + 1 : 0;
        last = x;
        return still >= 3;
    });
    return still >= 3 ? last : -1;
}

TEST(PlayStart, SpaceTwoSecondsSpaceMovesThePlayheadTwoSecondsAfterTheStoppedPlayerSatForLong)
{
    Session session;
    const QString clip = session.path("work/one-key-frame.mp4");
    ASSERT_TRUE(QFile::copy(movieOfOneKeyFrame(), clip));
    session.start({ "input_file", clip });
    const QString window = session.waitForWindow(kMainWindow);
    ASSERT_FALSE(window.isEmpty()) << session.log().toStdString();
    const ProjectRecord project = waitForProject(session.projectsFolder() + "/autosave.zvrj",
        [&](const ProjectRecord& p) { return p.count(Timeline::VideoTrack, clip) == 1; });
    ASSERT_EQ(project.count(Timeline::VideoTrack, clip), 1) << project;

    // The playhead placed 37 s into the movie by a click on the ruler.
    const double placed = 37;
    session.click(Layout::x(placed), Layout::ruler);
    const int start = playheadAtRest(session);
    session.screenshot("e2e-play-start-placed");
    ASSERT_NEAR(start, Layout::x(placed), 1) << session.log().toStdString();

    // Longer than a decoder unread lets go of its codec.
    QThread::msleep(12000);
    session.keys(window, {});
    xdotool({ "key", "--clearmodifiers", "space", "sleep", "2.02", "key", "--clearmodifiers", "space" });
    const int end = playheadAtRest(session);
    session.screenshot("e2e-play-start-played");
    ASSERT_GE(end, 0);
    // A loaded machine starts the sanitized program up to a second late still (1.15-1.85 s here under a load of 20 on
    // 8 cores); the clock waiting for the pictures from the key frame again moved it 0-0.75 s.
    const double moved = (end - start) / double(Layout::x(1) - Layout::x(0));
    EXPECT_GE(moved, 1.0) << "the playhead moved from x " << start << " to " << end;
    EXPECT_LE(moved, 2.2) << "the playhead moved from x " << start << " to " << end;
}

} // namespace
} // namespace EndToEnd
