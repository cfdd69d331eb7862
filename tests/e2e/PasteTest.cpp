// A paste as a user makes it on the real program: a clip selected with a click and copied, the playhead put inside
// another clip by a click on the ruler, and pasted. The clip under the playhead is cut there, the copy goes between its
// halves, and the line stays packed: no gap and no overlap, the later clips moved by the copy's length. The placements
// are read from the program's autosave.
#include "Layout.h"
#include "Media.h"
#include "Steps.h"

#include "Timeline/TrackType.h"

#include <QFile>

#include <gtest/gtest.h>

#include <iostream>

namespace EndToEnd {
namespace {

TEST(Paste, AClipPastedInsideAnotherGoesBetweenItsHalvesAndTheLineStaysPacked)
{
    Session session;
    const QString one = session.path("work/one.mp4");
    const QString two = session.path("work/two.mp4");
    ASSERT_TRUE(QFile::copy(movie("e2e-trim-one.mp4", "testsrc", 6), one));
    ASSERT_TRUE(QFile::copy(movie("e2e-trim-two.mp4", "smptebars", 6), two));
    const QString autosave = session.projectsFolder() + "/autosave.zvrj";
    session.start();
    const QString window = session.waitForWindow(kMainWindow + "New Project");
    ASSERT_FALSE(window.isEmpty()) << session.log().toStdString();
    ASSERT_TRUE(addFiles(session, window, { one, two }));
    waitForProject(autosave, [&](const ProjectRecord& p) { return p.count(Timeline::VideoTrack, two) == 1; });

    // The second movie, copied; the playhead at 3 s, inside the first; pasted.
    session.click(Layout::x(9), Layout::videoTrack);
    session.keys(window, { "ctrl+c" });
    session.click(Layout::x(3), Layout::ruler);
    session.keys(window, { "ctrl+v" });
    const ProjectRecord pasted = waitForProject(
        autosave, [&](const ProjectRecord& p) { return p.count(Timeline::VideoTrack, two) == 2; }, 60000);
    session.screenshot("paste-inside-a-clip");
    std::vector<ClipRecord> line;
    for (const ClipRecord& clip : pasted.clips) {
        if (clip.track == Timeline::VideoTrack)
            line.push_back(clip);
    }
    ASSERT_EQ(line.size(), 4u) << pasted;
    long long end = 0;
    for (const ClipRecord& clip : line) {
        std::cout << clip.file.toStdString() << " from " << clip.start << " ms for " << clip.duration << " ms"
                  << std::endl;
        EXPECT_EQ(clip.start, end) << "a gap or an overlap\n" << pasted;
        end = clip.start + clip.duration - clip.transitionDuration;
    }
    EXPECT_EQ(line[0].file, one);
    EXPECT_EQ(line[1].file, two) << "the copy between the halves";
    EXPECT_NEAR(double(line[1].start), 3000.0, 100.0) << "where the playhead was put";
    EXPECT_EQ(line[2].file, one);
    EXPECT_EQ(line[3].file, two);
    EXPECT_EQ(line[0].duration + line[2].duration, 6000) << pasted;
    EXPECT_EQ(end, 18000) << "the line grows by the copy's length";
    session.kill();
}

} // namespace
} // namespace EndToEnd
