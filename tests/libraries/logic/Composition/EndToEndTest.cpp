// A project composed from end to end: clips made with the ffmpeg command, put into a project by the timeline
// controller with a crossfade and a title, opened and decoded by the media controller, and composed by the
// composition controller for a consumer, as the program wires them at start-up.
#include "Program.h"

#include "logic/Transition/Kinds.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>

namespace CompositionTest {
namespace {

// 4 s of one colour at 25 fps with a tone, H.264 and AAC.
std::string clipFile(const std::string& colour, int frequency)
{
    return MediaFixtures::Generate("compose-e2e-" + colour + ".mp4",
        { "-f", "lavfi", "-i", QString("color=c=%1:s=320x180:r=25:d=4").arg(QString::fromStdString(colour)), "-f",
            "lavfi", "-i", QString("sine=frequency=%1:sample_rate=44100:duration=4").arg(frequency), "-c:v", "libx264",
            "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "aac", "-ac", "2", "-shortest" });
}

// The strength of one frequency in the first channel over 40 ms from `ms` (Goertzel).
double strength(Korrin::Proc::IStreamAudio& stream, long long ms, double frequency, int rate)
{
    const size_t count = static_cast<size_t>(rate / 25);
    const std::vector<int> samples = CompositionTestSupport::SamplesFrom(stream, ms * 1000, count);
    EXPECT_EQ(count, samples.size());
    const double w = 2 * M_PI * frequency / rate;
    double s1 = 0;
    double s2 = 0;
    for (const int sample : samples) {
        const double s = sample + 2 * std::cos(w) * s1 - s2;
        s2 = s1;
        s1 = s;
    }
    return std::sqrt(s1 * s1 + s2 * s2 - 2 * std::cos(w) * s1 * s2) / samples.size();
}

TEST(EndToEnd, TwoClipsWithACrossfadeAndATitleComposeToPicturesAndSound)
{
    Program program;
    program.addFile(clipFile("red", 440), 0);
    ASSERT_TRUE(runUntil([&] { return program.timeline->clips.size() == 2; }, 20000));
    program.addFile(clipFile("blue", 880), -1);
    ASSERT_TRUE(runUntil([&] { return program.timeline->clips.size() == 4; }, 20000));
    const Timeline::Clip* first = program.clipAt(Timeline::VideoTrack, 0);
    ASSERT_TRUE(first);
    program.editor.send(Timeline::TransitionAddRequest(program.timeline, first, new Transition::Crossfade, 1000));
    program.editor.send(Timeline::TitleAddRequest(
        program.timeline, new Overlay::Preset(squareTitle("#00ff00", 100, 10, 10)), 1000, 1500));
    ASSERT_TRUE(runUntil([&] { return program.timeline->clips.size() == 5; }, 5000));

    // The second clip now starts 1 s before the first ends.
    const Timeline::Clip* second = nullptr;
    for (const auto& [clip, timing] : program.timeline->clips) {
        if (timing.track == Timeline::VideoTrack && clip != first)
            second = clip;
    }
    ASSERT_TRUE(second);
    const long long overlapStart = program.timeline->clips.at(second).timestamp;
    const long long overlapEnd
        = program.timeline->clips.at(first).timestamp + program.timeline->clips.at(first).duration;
    ASSERT_NEAR(1000, overlapEnd - overlapStart, 50);
    const long long middle = (overlapStart + overlapEnd) / 2;

    const Composition::Object* composition = program.timeline->composition;
    ASSERT_TRUE(composition);
    const auto* video = program.consumer.add(composition->video);
    const auto* audio = program.listener.add(composition->audio);
    ASSERT_TRUE(runUntil([&] { return video->isAvailable && audio->isAvailable; }, 30000));

    auto& pictures = *video->impl;
    const int width = composition->video->width;
    const int height = composition->video->height;
    const std::array<int, 3> red { 0, 0, 254 };
    const std::array<int, 3> blue { 254, 0, 0 };
    const std::array<int, 3> green { 0, 255, 0 };
    EXPECT_TRUE(near(red, pixelAt(pictures, 500, width / 2, height / 2), 10));
    EXPECT_TRUE(near({ 127, 0, 127 }, pixelAt(pictures, middle, width / 2, height / 2), 16));
    EXPECT_TRUE(near(blue, pixelAt(pictures, overlapEnd + 1500, width / 2, height / 2), 10));
    // The title only inside its range.
    EXPECT_GT(countOf(green, pictures, 1200), 100);
    EXPECT_GT(countOf(green, pictures, 2400), 100);
    EXPECT_EQ(0, countOf(green, pictures, 900));
    EXPECT_EQ(0, countOf(green, pictures, 2600));

    // 440 Hz fades out as 880 Hz fades in, both at half level half-way.
    auto& sound = *audio->impl;
    const int rate = composition->audio->sampleRate;
    const double low = strength(sound, 1000, 440, rate);
    const double high = strength(sound, overlapEnd + 1500, 880, rate);
    ASSERT_GT(low, 100);
    ASSERT_GT(high, 100);
    EXPECT_LT(strength(sound, 1000, 880, rate), low / 20);
    EXPECT_LT(strength(sound, overlapEnd + 1500, 440, rate), high / 20);
    EXPECT_NEAR(0.5, strength(sound, middle - 20, 440, rate) / low, 0.12);
    EXPECT_NEAR(0.5, strength(sound, middle - 20, 880, rate) / high, 0.12);
    EXPECT_GT(strength(sound, overlapStart + 100, 440, rate), strength(sound, overlapEnd - 140, 440, rate));
    EXPECT_LT(strength(sound, overlapStart + 100, 880, rate), strength(sound, overlapEnd - 140, 880, rate));
}

// Two titles over one another: the one on the higher row of the titles track is drawn on top, whichever of them was
// made first, and a change of their rows alone draws them the other way round.
TEST(EndToEnd, OverlappingTitlesAreDrawnInTheOrderOfTheirRows)
{
    Program program;
    program.addFile(colourClip("black", 4), 0);
    ASSERT_TRUE(runUntil([&] { return program.timeline->clips.size() == 1; }, 20000));
    const std::array<int, 3> green { 0, 255, 0 };
    const std::array<int, 3> magenta { 255, 0, 255 };
    // Each title added goes on the bottom row and pushes the one it overlaps up.
    program.editor.send(
        Timeline::TitleAddRequest(program.timeline, new Overlay::Preset(squareTitle("#00ff00", 400)), 500, 2500));
    ASSERT_TRUE(runUntil([&] { return program.timeline->clips.size() == 2; }, 5000));
    program.editor.send(
        Timeline::TitleAddRequest(program.timeline, new Overlay::Preset(squareTitle("#ff00ff", 400)), 1000, 2500));
    ASSERT_TRUE(runUntil([&] { return program.timeline->clips.size() == 3; }, 5000));
    std::map<int, const Timeline::Clip*> byRow;
    for (const auto& [clip, timing] : program.timeline->clips) {
        if (timing.track == Timeline::TitleTrack)
            byRow[timing.trackLevel] = clip;
    }
    ASSERT_EQ(byRow.size(), 2u);
    const Timeline::Clip* greenTitle = byRow.at(1);
    const Timeline::Clip* magentaTitle = byRow.at(0);
    ASSERT_EQ(program.timeline->clips.at(greenTitle).timestamp, 500);

    ASSERT_TRUE(runUntil([&] { return program.timeline->composition != nullptr; }, 5000));
    const auto* video = program.consumer.add(program.timeline->composition->video);
    ASSERT_TRUE(runUntil([&] { return video->isAvailable; }, 30000));
    // Both squares cover the same pixels: only the one on top shows.
    const auto onTop = [&](long long ms) {
        const int greens = countOf(green, *video->impl, ms);
        const int magentas = countOf(magenta, *video->impl, ms);
        return greens > 1000 && magentas == 0 ? "green" : magentas > 1000 && greens == 0 ? "magenta" : "neither";
    };
    EXPECT_STREQ(onTop(2000), "green") << "the green title stands on the upper row";
    EXPECT_STREQ(onTop(3200), "magenta") << "alone after the green one ends";

    // The rows change places, the times stay.
    program.editor.edit(program.timeline, [&](Timeline::Object& e) {
        e.clips.at(greenTitle).trackLevel = 0;
        e.clips.at(magentaTitle).trackLevel = 1;
    });
    ASSERT_EQ(program.timeline->clips.at(magentaTitle).trackLevel, 1);
    runUntil([] { return false; }, 200);
    ASSERT_TRUE(runUntil([&] { return video->isAvailable; }, 30000));
    EXPECT_STREQ(onTop(2000), "magenta") << "now the magenta title stands on the upper row";
    EXPECT_STREQ(onTop(700), "green") << "alone before the magenta one starts";
}

} // namespace
} // namespace CompositionTest
