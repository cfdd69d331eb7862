// The editing scenario end to end on a shown panel over the real media, timeline and project state controllers, with
// media made by the ffmpeg command: files and a folder dropped, a clip dragged, one trimmed, a split at the playhead
// and a quarter turn from the edit panel, a transition and a title dropped, then Undo back to the empty timeline.
// After every step the model holds the expected placements, computed from the files' real lengths, and passes its
// audit.
#include "ResizeDecoration.h"
#include "ScenarioStage.h"
#include "TrackHeaderItem.h"

#include "Overlay/Preset.h"
#include "Transition/Object.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace TimelineViewTest;
using Lines = std::vector<std::string>;

// 25 fps test pattern with a sine tone, `seconds` long, H.264 and AAC.
std::string patternMovie(const char* name, int seconds)
{
    const QString d = QString::number(seconds);
    return MediaFixtures::Generate(name,
        { "-f", "lavfi", "-i", "testsrc=size=320x240:rate=25:duration=" + d, "-f", "lavfi", "-i",
            "sine=frequency=440:sample_rate=44100:duration=" + d, "-c:v", "libx264", "-preset", "ultrafast", "-c:a",
            "aac", "-shortest" });
}

// Where a clip is expected: its name, placement, source start, transition and turn.
struct Expected
{
    std::string name;
    TrackType track;
    long long start;
    long long duration;
    long long source = 0;
    long long transition = 0;
    int angle = 0;
    int level = 0;
};

std::string lineOf(const std::string& name, int track, int level, long long start, long long duration, long long source,
    long long transition, int angle)
{
    return name + " track " + std::to_string(track) + "/" + std::to_string(level) + " @" + std::to_string(start) + " +"
        + std::to_string(duration) + " from " + std::to_string(source) + " tr " + std::to_string(transition) + " angle "
        + std::to_string(angle);
}

// The timeline by content, sorted: clips removed and brought back by Undo are new objects.
Lines contentOf(const Object& timeline)
{
    Lines lines;
    for (const auto& [clip, t] : timeline.clips) {
        const std::string name = clip->name && !clip->name->isEmpty() ? clip->name->toStdString() : "title";
        lines.push_back(lineOf(
            name, t.track, t.trackLevel, t.timestamp, t.duration, t.sourcePosition, t.transitionDuration, clip->angle));
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}

Lines linesOf(const std::vector<Expected>& clips)
{
    Lines lines;
    for (const Expected& e : clips)
        lines.push_back(lineOf(e.name, e.track, e.level, e.start, e.duration, e.source, e.transition, e.angle));
    std::sort(lines.begin(), lines.end());
    return lines;
}

Expected& named(std::vector<Expected>& clips, const std::string& name, TrackType track, long long start = -1)
{
    for (Expected& e : clips) {
        if (e.name == name && e.track == track && (start < 0 || e.start == start))
            return e;
    }
    ADD_FAILURE() << "no expected clip " << name << " on track " << track;
    return clips.front();
}

struct Scenario : ScenarioStage
{
    Scenario()
    {
        QDir(folder.path()).mkpath("media/sounds");
        const QString media = folder.path() + "/media/";
        one = media + "one.mp4";
        two = media + "two.mp4";
        still = media + "still.png";
        sounds = media + "sounds";
        const auto copy = [](const std::string& from, const QString& to) {
            ASSERT_TRUE(QFile::copy(QString::fromStdString(from), to)) << to.toStdString();
        };
        copy(patternMovie("scenario-one.mp4", 5), one);
        copy(patternMovie("scenario-two.mp4", 3), two);
        copy(MediaFixtures::Generate(
                 "scenario-still.png", { "-f", "lavfi", "-i", "testsrc=size=320x240", "-frames:v", "1" }),
            still);
        copy(MediaFixtures::Generate("scenario-tone.wav", MediaFixtures::Tone(44100, 2, 2.5)), sounds + "/tone.wav");
    }

    // The clip made from a file on a track, the first by start.
    const Clip* clipOf(const std::string& name, TrackType track) const
    {
        const Clip* found = nullptr;
        long long start = 0;
        for (const auto& [clip, t] : model().clips) {
            if (clip->name && clip->name->toStdString() == name && t.track == track
                && (!found || t.timestamp < start)) {
                found = clip;
                start = t.timestamp;
            }
        }
        return found;
    }
    static long long videoLength(const Clip* clip) { return clip->file->videoTracks.front()->length; }
    static long long audioLength(const Clip* clip) { return clip->file->audioTracks.front()->length; }

    // The model holds `expected` and passes its audit; the content is kept for the way back.
    void check(const std::vector<Expected>& expected, const char* step)
    {
        SCOPED_TRACE(step);
        EXPECT_EQ(contentOf(model()), linesOf(expected));
        for (const auto& line : Timeline::Audit::check(model()))
            ADD_FAILURE() << line;
        history.push_back(contentOf(model()));
    }

    QString one, two, still, sounds;
    std::vector<Lines> history;
};

TEST(TimelineScenario, FilesAFolderGesturesEditsTransitionAndTitleThenUndoToEmpty)
{
    Scenario stage;
    stage.history.push_back(contentOf(stage.model()));
    ASSERT_TRUE(stage.model().clips.empty());
    std::vector<Expected> expected;

    // Two files and a folder dropped at x 12345.9: one request each at 12345 in URL order, the folder's file in it.
    {
        QMimeData drop;
        drop.setUrls(
            { QUrl::fromLocalFile(stage.one), QUrl::fromLocalFile(stage.still), QUrl::fromLocalFile(stage.sounds) });
        ASSERT_TRUE(dragAndDrop(stage.scene(), &drop, { { 500, 30 }, { 12345.9, 30 } }, nullptr));
        EXPECT_EQ(stage.log->lines,
            (Lines { "file " + stage.one.toStdString() + " @12345", "file " + stage.still.toStdString() + " @12345",
                "file " + stage.sounds.toStdString() + "/tone.wav @12345" }));
        ASSERT_TRUE(stage.waitForClips(4));
        const Clip* one = stage.clipOf("one.mp4", VideoTrack);
        const Clip* still = stage.clipOf("still.png", VideoTrack);
        const Clip* tone = stage.clipOf("tone.wav", FreeAudioTrack);
        ASSERT_TRUE(one && still && tone);
        EXPECT_NEAR(double(stage.videoLength(one)), 5000.0, 100.0);
        EXPECT_NEAR(double(stage.audioLength(tone)), 2500.0, 50.0);
        EXPECT_TRUE(still->file->videoTracks.front()->isImage);
        // The video lane has no clip after 12345: the movie goes to its end, the picture after it for 4 s; the
        // sound of the folder, on the free audio lane, where it was dropped.
        const long long lengthOne = stage.videoLength(one);
        expected = {
            { "one.mp4", VideoTrack, 0, lengthOne },
            { "one.mp4", VideoAudioTrack, 0, stage.audioLength(one) },
            { "still.png", VideoTrack, lengthOne, 4000 },
            { "tone.wav", FreeAudioTrack, 12345, stage.audioLength(tone) },
        };
        stage.check(expected, "drop");
    }
    ASSERT_TRUE(stage.attachPlayhead());

    // The main window's add-files command: the second movie at the end of its tracks.
    {
        stage.log->lines.clear();
        stage.panel.addFiles({ stage.two });
        ASSERT_TRUE(stage.waitForClips(6));
        const Clip* two = stage.clipOf("two.mp4", VideoTrack);
        ASSERT_TRUE(two);
        EXPECT_NEAR(double(stage.videoLength(two)), 3000.0, 100.0);
        const long long end = named(expected, "still.png", VideoTrack).start + 4000;
        expected.push_back({ "two.mp4", VideoTrack, end, stage.videoLength(two) });
        expected.push_back({ "two.mp4", VideoAudioTrack, end, stage.audioLength(two) });
        stage.check(expected, "add");
    }

    // Drag the sound 50 pixels (1000 ms) right on its lane.
    {
        const Clip* tone = stage.clipOf("tone.wav", FreeAudioTrack);
        const QPoint from = stage.at(stage.on(tone));
        stage.drag(from, from + QPoint(50, 0));
        named(expected, "tone.wav", FreeAudioTrack).start = 13345;
        stage.check(expected, "drag");
    }

    // Trim the picture's end 50 pixels (1000 ms) longer: the second movie and its sound make room.
    {
        const Clip* still = stage.clipOf("still.png", VideoTrack);
        stage.click(stage.at(stage.on(still)));
        TimelineScene::ResizeDecoration* trims = stage.scene()->resizeDecoration();
        ASSERT_EQ(trims->clipItem(), stage.item(still));
        const QPoint from = stage.handleAt(trims->rightHandle());
        stage.drag(from, from + QPoint(50, 0));
        named(expected, "still.png", VideoTrack).duration = 5000;
        named(expected, "two.mp4", VideoTrack).start += 1000;
        named(expected, "two.mp4", VideoAudioTrack).start += 1000;
        stage.check(expected, "trim");
    }

    // Split the first movie at the playhead, 2000 ms in, from the edit panel: its sound goes with it.
    {
        stage.select({ stage.clipOf("one.mp4", VideoTrack) });
        stage.markers.moveTo(2000);
        ControllerWorld::settle();
        stage.log->lines.clear();
        stage.button("splitButton")->click();
        ControllerWorld::settle();
        ASSERT_EQ(stage.log->lines.size(), 1u);
        EXPECT_EQ(stage.log->lines[0].rfind("split", 0), 0u);
        for (TrackType track : { VideoTrack, VideoAudioTrack }) {
            Expected& whole = named(expected, "one.mp4", track);
            Expected rest = whole;
            rest.start = 2000;
            rest.duration = whole.duration - 2000;
            rest.source = 2000;
            whole.duration = 2000;
            expected.push_back(rest);
        }
        stage.check(expected, "split");
    }

    // Turn the picture and the second movie a quarter from the edit panel: the movie's sound turns with it.
    {
        stage.select({ stage.clipOf("still.png", VideoTrack), stage.clipOf("two.mp4", VideoTrack) });
        stage.button("rotateButton")->click();
        ControllerWorld::settle();
        named(expected, "still.png", VideoTrack).angle = 90;
        named(expected, "two.mp4", VideoTrack).angle = 90;
        named(expected, "two.mp4", VideoAudioTrack).angle = 90;
        stage.check(expected, "rotate");
    }

    // A transition dropped at the joint of the first movie's second piece and the picture.
    {
        const Clip* still = stage.clipOf("still.png", VideoTrack);
        const double y = stage.on(still).y();
        const long long joint = named(expected, "still.png", VideoTrack).start;
        Transition::Object fade;
        fade.description = "Fade";
        const auto drag = recordDrag(fade);
        stage.log->lines.clear();
        ASSERT_TRUE(dragAndDrop(stage.scene(), drag.get(), { { 500, y }, { double(joint) - 40, y } }, stage.view()));
        ControllerWorld::settle();
        ASSERT_EQ(stage.log->lines.size(), 1u);
        EXPECT_EQ(stage.log->lines[0].rfind("transition", 0), 0u);
        // 2000 ms asked for, at most half the piece before the joint; its sound has it too, and the clips after
        // the joint move left under it.
        Expected& piece = named(expected, "one.mp4", VideoTrack, 2000);
        const long long overlap = std::min<long long>(2000, piece.duration / 2);
        EXPECT_EQ(overlap, 1500);
        piece.transition = overlap;
        named(expected, "one.mp4", VideoAudioTrack, 2000).transition = overlap;
        for (const char* name : { "still.png", "two.mp4" }) {
            for (TrackType track : { VideoTrack, VideoAudioTrack }) {
                if (name == std::string("two.mp4") || track == VideoTrack)
                    named(expected, name, track).start -= overlap;
            }
        }
        stage.check(expected, "transition");
    }

    // A title dropped on the titles lane, which shows over video while a title is dragged.
    {
        Overlay::Preset preset;
        Overlay::Item text;
        text.type = 1;
        text.text = "<p>The end</p>";
        preset.items.push_back(text);
        const auto drag = recordDrag(preset);
        const QPointF start(1000.5, stage.on(stage.clipOf("still.png", VideoTrack)).y());
        sendDrag(stage.scene(), QEvent::GraphicsSceneDragEnter, drag.get(), start, stage.view());
        const double titlesY = stage.scene()->trackInfo(TitleTrack).header->sceneBoundingRect().center().y();
        stage.log->lines.clear();
        sendDrag(stage.scene(), QEvent::GraphicsSceneDragMove, drag.get(), { 1000.5, titlesY }, stage.view());
        ASSERT_TRUE(sendDrag(stage.scene(), QEvent::GraphicsSceneDrop, drag.get(), { 1000.5, titlesY }, stage.view()));
        ControllerWorld::settle();
        EXPECT_EQ(stage.log->lines, (Lines { "title 1000 10000 track 4 preset" }));
        expected.push_back({ "title", TitleTrack, 1000, 10000 });
        stage.check(expected, "title");
    }

    // Undo, step by step, back to the empty timeline.
    ASSERT_EQ(stage.history.size(), 9u);
    stage.history.pop_back();
    while (!stage.history.empty()) {
        SCOPED_TRACE("undo to step " + std::to_string(stage.history.size() - 1));
        stage.undo();
        EXPECT_EQ(contentOf(stage.model()), stage.history.back());
        for (const auto& line : Timeline::Audit::check(stage.model()))
            ADD_FAILURE() << line;
        stage.history.pop_back();
    }
    EXPECT_TRUE(stage.model().clips.empty());
    EXPECT_EQ(stage.undoSteps(), 8) << "every step was one undo step";
}

} // namespace
