// A voice-over recorded over a preview on a machine too busy for composing to keep up with real time: the take on the
// timeline covers the movie time that was played while it was spoken.
#include "BusyThreads.h"
#include "Layout.h"
#include "Media.h"
#include "Steps.h"

#include "MediaFixtures.h"

#include "Timeline/TrackType.h"

#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>

namespace EndToEnd {
namespace {

// The test input: a 880 Hz tone pulse of 100 ms at the start of each second, as 16-bit WAV.
QString pulses(int seconds)
{
    return QString::fromStdString(MediaFixtures::Generate("e2e-pulses.wav",
        { "-f", "lavfi", "-i",
            QString("aevalsrc=if(lt(mod(t\\,1)\\,0.1)\\,0.5*sin(2*PI*880*t)\\,0):s=44100:d=%1").arg(seconds), "-c:a",
            "pcm_s16le" }));
}

const ClipRecord* takeOf(const ProjectRecord& project)
{
    const auto take = std::find_if(project.clips.begin(), project.clips.end(),
        [](const ClipRecord& c) { return c.file.contains("/Recorded Audio/") && QFile::exists(c.file); });
    return take == project.clips.end() ? nullptr : &*take;
}

TEST(VoiceOver, ATakeSpokenOverASlowedPreviewCoversTheMovieTimePlayed)
{
    Session session;
    session.setVariable("SPLICERLY_AUDIO_INPUT", pulses(60));
    const QString clip = session.path("work/clip.mp4");
    ASSERT_TRUE(QFile::copy(movie("e2e-voice-over-movie.mp4", "testsrc", 6), clip));
    const QString autosave = session.projectsFolder() + "/autosave.zvrj";

    session.start();
    const QString window = session.waitForWindow(kMainWindow + "New Project");
    ASSERT_FALSE(window.isEmpty()) << session.log().toStdString();
    ASSERT_TRUE(addFiles(session, window, { clip }));
    ProjectRecord project
        = waitForProject(autosave, [&](const ProjectRecord& p) { return p.count(Timeline::VideoTrack, clip) == 1; });
    ASSERT_EQ(project.count(Timeline::VideoTrack, clip), 1) << project;
    const long long movieLength = project.of(Timeline::VideoTrack, clip).front().duration;

    // The take runs from the playhead at the movie's start to the movie's end, where the preview stops and the
    // recording with it; every processor is kept busy meanwhile.
    {
        const BusyThreads busy;
        session.click(Layout::mediaPage[0], Layout::mediaPage[1]);
        session.click(Layout::recordAudio[0], Layout::recordAudio[1]);
        session.click(Layout::startRecording[0], Layout::startRecording[1]);
        project = waitForProject(
            autosave, [](const ProjectRecord& p) { return takeOf(p) != nullptr; }, 4 * kReachMs);
    }
    session.screenshot("e2e-voice-over-slowed");
    const ClipRecord* take = takeOf(project);
    ASSERT_TRUE(take) << project << session.log().toStdString();
    EXPECT_NEAR(take->start, 0, 200) << project;
    EXPECT_NEAR(take->start + take->duration, movieLength, 200) << "the take ends where the movie did; " << project;
}

} // namespace
} // namespace EndToEnd
