// A voice-over recorded over a preview that its sound output holds back: the output plays as one that a busy machine
// feeds late, which falls behind real time by half, and every processor is kept busy meanwhile, too busy for composing
// to keep up. The preview keeps real time all the same, so the take, stopped where the movie ends, spans the
// movie it was spoken over; it lands where its recording started, as long as the recorded file, and the exported movie
// carries the voice at the pitch it was spoken at.
#include "BusyThreads.h"
#include "Layout.h"
#include "Media.h"
#include "Sound.h"
#include "Steps.h"

#include "MediaFixtures.h"
#include "PulseNullSink.h"

#include "Timeline/TrackType.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace EndToEnd {
namespace {

constexpr double kVoiceHz = 700;

// The test input: a steady 700 Hz tone, as 16-bit WAV.
QString voiceTone(int seconds)
{
    return QString::fromStdString(MediaFixtures::Generate("e2e-voice-tone-700.wav",
        { "-f", "lavfi", "-i", QString("sine=frequency=700:sample_rate=44100:duration=%1").arg(seconds), "-c:a",
            "pcm_s16le" }));
}

const ClipRecord* takeOf(const ProjectRecord& project)
{
    const auto take = std::find_if(project.clips.begin(), project.clips.end(),
        [](const ClipRecord& c) { return c.file.contains("/Recorded Audio/") && QFile::exists(c.file); });
    return take == project.clips.end() ? nullptr : &*take;
}

// The strength of the tone of `hz` over the second of `sound` from `at` (s): its amplitude, as a fraction of full
// scale (Goertzel). A second tells tones a hertz apart.
double strengthAt(const ExportTest::Sound& sound, double at, double hz)
{
    const std::size_t first = std::size_t(std::max(0.0, at) * sound.rate);
    const std::size_t last = std::min(sound.samples.size(), first + std::size_t(sound.rate));
    if (last <= first)
        return 0;
    const double coefficient = 2 * std::cos(2 * M_PI * hz / sound.rate);
    double s1 = 0;
    double s2 = 0;
    for (std::size_t i = first; i < last; ++i) {
        const double s = sound.samples[i] + coefficient * s1 - s2;
        s2 = s1;
        s1 = s;
    }
    return 2 * std::sqrt(std::max(0.0, s1 * s1 + s2 * s2 - coefficient * s1 * s2)) / double(last - first);
}

// The strongest tone between 500 and 1200 Hz in the second from `at` (s), to the hertz: the movie's own 440 Hz tone
// lies below.
double pitchAt(const ExportTest::Sound& sound, double at)
{
    double pitch = 0;
    double strongest = 0;
    for (double hz = 500; hz <= 1200; hz += 1) {
        const double strength = strengthAt(sound, at, hz);
        if (strength > strongest) {
            strongest = strength;
            pitch = hz;
        }
    }
    return pitch;
}

TEST(VoiceOver, ATakeSpokenOverASlowedPreviewKeepsItsLengthAndPitchFromWhereRecordingStarted)
{
    Session session;
    session.setVariable("SPLICERLY_AUDIO_INPUT", voiceTone(60));
    session.setVariable("SPLICERLY_AUDIO_OUTPUT", "null-starved");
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
    const ExportTest::Sound recorded = ExportTest::decodedSound(take->file);
    const double recordedMs = recorded.seconds() * 1000;
    ASSERT_GT(recordedMs, 1000) << take->file.toStdString();

    // The take lies where its recording started, at the playhead as the movie played on from its start: as soon as
    // the program saw the movie play, which a busy machine may take a few seconds for. It is as long as its file.
    // The preview kept real time while it was spoken, so it ends where the movie did, give or take the moments a busy
    // machine takes to stop the recording there; a preview that followed the output would have played the movie at
    // half speed, and the take would have run on to twice the movie time left at its start (past 9 s).
    EXPECT_GE(take->start, 0) << project;
    EXPECT_LE(take->start, 3000) << project;
    EXPECT_NEAR(double(take->duration), recordedMs, 5) << "the take plays at its own speed; " << project;
    EXPECT_GE(take->start + take->duration, movieLength - 100) << project;
    EXPECT_LE(take->start + take->duration, movieLength + 2500)
        << "the take spans the movie it was spoken over; " << project;

    // The export carries the voice at its own pitch over the whole take.
    const QString folder = session.path("Movies");
    ASSERT_NO_FATAL_FAILURE(exportThroughDialog(
        session, window, "MP4 (H.264, AAC), project size", folder, "voice-over", "e2e-voice-over-export"));
    const ExportTest::Sound exported = ExportTest::decodedSound(folder + "/voice-over.mp4");
    ASSERT_GT(exported.seconds(), 1.0);
    EXPECT_NEAR(pitchAt(recorded, recorded.seconds() / 2 - 0.5), kVoiceHz, 2) << "the recording itself";
    const double takeStart = take->start / 1000.0;
    const double takeEnd = (take->start + take->duration) / 1000.0;
    for (double at = takeStart + 0.2; at + 1.2 <= takeEnd; at += 1.0) {
        EXPECT_NEAR(pitchAt(exported, at), kVoiceHz, 2) << "at " << at << " s; " << project;
        EXPECT_GT(strengthAt(exported, at, kVoiceHz), 0.02) << "at " << at << " s";
    }
}

// Starts the program, adds a movie of 20 s made as `name` and opens the voice-over page.
void openVoiceOverOverAMovie(Session& session, const char* name)
{
    const QString clip = session.path("work/clip.mp4");
    ASSERT_TRUE(QFile::copy(movie(name, "testsrc", 20), clip));
    session.start();
    const QString window = session.waitForWindow(kMainWindow + "New Project");
    ASSERT_FALSE(window.isEmpty()) << session.log().toStdString();
    ASSERT_TRUE(addFiles(session, window, { clip }));
    const ProjectRecord project = waitForProject(session.projectsFolder() + "/autosave.zvrj",
        [&](const ProjectRecord& p) { return p.count(Timeline::VideoTrack, clip) == 1; });
    ASSERT_EQ(project.count(Timeline::VideoTrack, clip), 1) << project;
    session.click(Layout::mediaPage[0], Layout::mediaPage[1]);
    session.click(Layout::recordAudio[0], Layout::recordAudio[1]);
}

// The voice-over page's start button and what is around it.
QImage startButtonArea(const QImage& screen)
{
    return screen.copy(Layout::startRecording[0] - 60, Layout::startRecording[1] - 12, 120, 24);
}

// Waits until the page shows the start button as `shown` does; the time it took (ms), or -1.
long long untilStartButtonShows(const Session& session, const QImage& shown, int ms)
{
    QElapsedTimer timer;
    timer.start();
    const bool back = waitFor([&] { return startButtonArea(session.grab()) == shown; }, ms);
    return back ? timer.elapsed() : -1;
}

// A sound input that gives no sound, as a sound server's pipe source with nothing written into it: the server holds
// the start of its recording until sound comes. The take ends by itself a few seconds after it started, saying the
// input gives no sound, and a take stopped by hand answers at once; the window answers all along.
TEST(VoiceOver, AnInputWithoutSoundEndsTheTakeAndTheWindowAnswers)
{
    const AudioTestSupport::PulseNullSink server(true); // the program's sound server, through PULSE_SERVER
    if (!server.running())
        GTEST_SKIP() << "no sound server of our own: " << server.why();
    Session session;
    const QString autosave = session.projectsFolder() + "/autosave.zvrj";
    ASSERT_NO_FATAL_FAILURE(openVoiceOverOverAMovie(session, "e2e-voice-over-silent-input.mp4"));
    const auto awayFromTheButtons = [] { xdotool({ "mousemove", "1500", "950" }); };
    awayFromTheButtons();
    QImage idle;
    ASSERT_TRUE(waitFor([&] {
        idle = startButtonArea(session.grab());
        QThread::msleep(300);
        return !idle.isNull() && startButtonArea(session.grab()) == idle;
    })) << "the voice-over page settles";

    // Left alone, the take ends by itself: three seconds of count-down, the bound of the input's silence after the
    // recording started, and the moments a loaded machine takes.
    session.click(Layout::startRecording[0], Layout::startRecording[1]);
    awayFromTheButtons();
    const long long ended = untilStartButtonShows(session, idle, 30000);
    session.screenshot("e2e-voice-over-silent-input");
    std::printf("a take of an input without sound ended by itself %lld ms after the start click\n", ended);
    EXPECT_GE(ended, 3000);
    EXPECT_LT(ended, 15000) << session.log().toStdString();
    EXPECT_TRUE(session.log().contains("gives no sound")) << session.log().toStdString();

    // Stopped by hand while recording: the window answers at once.
    session.click(Layout::startRecording[0], Layout::startRecording[1]);
    awayFromTheButtons();
    QThread::msleep(4500); // the count-down, then a second of recording
    session.click(Layout::stopRecording[0], Layout::stopRecording[1]);
    awayFromTheButtons();
    const long long stopped = untilStartButtonShows(session, idle, 30000);
    std::printf("a take of an input without sound answered its Stop click in %lld ms\n", stopped);
    EXPECT_GE(stopped, 0);
    EXPECT_LT(stopped, 3000) << session.log().toStdString();
    EXPECT_TRUE(session.running());
    const ProjectRecord project = waitForProject(
        autosave, [](const ProjectRecord&) { return true; }, 1000);
    EXPECT_EQ(takeOf(project), nullptr) << "no clip of no sound; " << project;
}

// A voice-over from an input that hands its sound over in two-second blocks, a tenth of a second after each ends, as a
// sound server's pipe source fed so: the take starts with the sound of the moment its recording started, after the
// three seconds of count-down, and holds the sound of its whole time without a gap.
TEST(VoiceOver, ATakeFromALateInputStartsWithTheSoundOfWhereItLands)
{
    const AudioTestSupport::PulseNullSink server(true); // the program's sound server, through PULSE_SERVER
    if (!server.running())
        GTEST_SKIP() << "no sound server of our own: " << server.why();
    const AudioTestSupport::LatePipeWriter writer(server.pipePath(), 2000, 100);
    const Korrin::Util::SteadyTime begun = writer.begun();
    const auto msSinceBegun = [&] { return (Korrin::Util::SteadyTime::Now() - begun).Microseconds() / 1000.0; };
    Session session;
    const QString autosave = session.projectsFolder() + "/autosave.zvrj";
    ASSERT_NO_FATAL_FAILURE(openVoiceOverOverAMovie(session, "e2e-voice-over-late-input.mp4"));
    QThread::msleep(1000);
    session.click(Layout::startRecording[0], Layout::startRecording[1]);
    const double clickedMs = msSinceBegun();
    QThread::msleep(9000); // the count-down, then some six seconds of recording
    session.click(Layout::stopRecording[0], Layout::stopRecording[1]);
    const double stoppedMs = msSinceBegun();
    const ProjectRecord project = waitForProject(autosave, [](const ProjectRecord& p) { return takeOf(p) != nullptr; });
    const ClipRecord* take = takeOf(project);
    ASSERT_TRUE(take) << project << session.log().toStdString();
    const ExportTest::Sound recorded = ExportTest::decodedSound(take->file);
    ASSERT_GT(recorded.seconds(), 1.0);

    // The sample tells its millisecond of the writer's sound. The count-down takes three seconds; the recording starts
    // once the movie is seen to play, which a loaded machine may take a while for.
    const auto msOf = [&](double sample, double nearMs) {
        return double(AudioTestSupport::LatePipeWriter::msOf(int16_t(std::lround(sample * 32768)), (long long)nearMs));
    };
    const double firstMs = msOf(recorded.samples[4], clickedMs + 3000); // past the resampler's first steps
    const double lastMs = msOf(recorded.samples[recorded.samples.size() - 5], stoppedMs);
    const double firstAfterClick = firstMs - clickedMs;
    std::printf("late input: the take's first sound is from %.0f ms after the start click (3000 of count-down), "
                "placed at %lld ms of the movie; its last is from %.0f ms after the stop click; it holds %.0f ms of "
                "sound for %.0f ms between its first and last sound\n",
        firstAfterClick, take->start, lastMs - stoppedMs, recorded.seconds() * 1000, lastMs - firstMs);
    EXPECT_GE(firstAfterClick, 3000 - 250) << "not before the count-down ended; " << project;
    EXPECT_NEAR(recorded.seconds() * 1000, lastMs - firstMs, 10) << "the sound of its whole time, without a gap";
}

} // namespace
} // namespace EndToEnd
