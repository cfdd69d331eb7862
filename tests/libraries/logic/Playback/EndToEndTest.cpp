// A project played from end to end in the preview, as the program wires its controllers at start-up: two 720p clips
// made with the ffmpeg command (each picture carries its frame number as 12 black or white blocks, the second clip's
// numbers start at 500), put on the timeline with a crossfade, composed, and played through the player core into the
// device controller's window. What the screen shows is read back: the first clip's numbers, the blend, the second
// clip's numbers; the marker follows; a stop keeps the picture; steps show the neighbouring pictures.
#include "../Composition/ComposeWorld.h"
#include "LaterReads.h"
#include "MediaFixtures.h"
#include "PlayerTestSupport.h"
#include "PreviewRig.h"

#include "logic/Device/VideoImpl.h"
#include "logic/Playback/Engine.h"
#include "logic/Transition/Kinds.h"

#include <QApplication>
#include <QDir>
#include <QScreen>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace {

using PreviewRig::State;

constexpr int kBits = 12;
constexpr int kSecondClipFirstNumber = 500;

// The lavfi graph of `seconds` of `width` x `height` at `rate` frames per second whose frame n carries the number
// n + `offset`. The blocks are drawn one pixel each and scaled up, which keeps making a long clip cheap.
QString numberedPictures(int offset, int seconds, int rate, int width, int height)
{
    return QString("color=c=gray:s=%3x2:r=%4:d=%1,format=yuv420p,"
                   "geq=lum='if(mod(floor((N+%2)/pow(2\\,X))\\,2)\\,235\\,16)':cb=128:cr=128,"
                   "scale=%5:%6:flags=neighbor,setsar=1")
        .arg(seconds)
        .arg(offset)
        .arg(kBits)
        .arg(rate)
        .arg(width)
        .arg(height);
}

// `seconds` of 1280 x 720 at 25 fps whose frame n carries the number n + `offset`, with a tone, H.264 and AAC.
std::string numberedClip(const std::string& name, int offset, int seconds, int frequency)
{
    return MediaFixtures::Generate("playback-e2e-" + name + ".mp4",
        { "-f", "lavfi", "-i", numberedPictures(offset, seconds, 25, 1280, 720), "-f", "lavfi", "-i",
            QString("sine=frequency=%1:sample_rate=48000:duration=%2").arg(frequency).arg(seconds), "-c:v", "libx264",
            "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "aac", "-ac", "2", "-shortest" });
}

// A movie as a camera makes it: 6 s of 1920 x 1080 at 30 fps, H.264 with B-frames (x264's own settings) and AAC.
// Frame n carries the number 1024 + n, so that frame 0 is told from a black picture.
constexpr int kMovieFirstNumber = 1024;
std::string fullHdMovie()
{
    return MediaFixtures::Generate("playback-e2e-1080p30.mp4",
        { "-f", "lavfi", "-i", numberedPictures(kMovieFirstNumber, 6, 30, 1920, 1080), "-f", "lavfi", "-i", "sine",
            "-t", "6", "-c:v", "libx264", "-pix_fmt", "yuv420p", "-c:a", "aac" });
}

bool runUntil(const std::function<bool()>& done, int ms = 60000)
{
    return PreviewRig::runUntil(done, ms);
}

// What the screen shows of the window once it has painted the last picture it was given. The window asks Qt for a
// paint, which comes at the screen's next refresh, while the marker moves as soon as its report is handled: a grab
// taken between the two, as a loaded machine's event loop often does after a wait, would set an older picture beside
// a newer marker. The paint is done here first.
QImage grab(QWindow* window)
{
    QApplication::processEvents();
    QEvent paint(QEvent::UpdateRequest);
    QCoreApplication::sendEvent(window, &paint);
    return window->screen()->grabWindow(window->winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

// Where the clip's picture lies in the window: the composition's frame fitted into the window, and the 16:9 clip
// fitted into the composition's frame, each centred with bars around it.
QRectF clipArea(const QSize& window, const Media::Video& composition)
{
    const auto fit = [](const QRectF& outer, double width, double height) {
        const double scale = std::min(outer.width() / width, outer.height() / height);
        const QSizeF size(width * scale, height * scale);
        return QRectF(outer.center() - QPointF(size.width() / 2, size.height() / 2), size);
    };
    const QRectF frame = fit(QRectF(QPointF(0, 0), QSizeF(window)), composition.width, composition.height);
    return fit(frame, 16, 9);
}

// The number the clip's picture on screen carries: -1 when the blocks are neither black nor white (a blend of two
// pictures), -2 when there is no picture.
int numberOnScreen(const QImage& image, const Media::Video& composition)
{
    if (image.isNull() || image.width() < kBits)
        return -2;
    const QRectF area = clipArea(image.size(), composition);
    const int y = int(area.center().y());
    int number = 0;
    for (int bit = 0; bit < kBits; ++bit) {
        const int x = int(area.left() + (2 * bit + 1) * area.width() / (2 * kBits));
        const int grey = qGray(image.pixel(x, y));
        if (grey > 72 && grey < 184)
            return -1;
        if (grey >= 184)
            number |= 1 << bit;
    }
    return number;
}

// Kept for a person to look at, named after the window system that drew it.
void saveArtefact(const QImage& image, const QString& name)
{
    const QString folder = QStringLiteral(ARTEFACTS_DIR);
    QDir().mkpath(folder);
    image.save(folder + "/playback-e2e-" + name + "-" + QGuiApplication::platformName() + ".png");
}

// The player's window, shown before anything plays.
struct Player : PreviewRig::Player
{
    Player()
        : Message::Details::Agent("Player", false)
        , PreviewRig::Player(QSize(640, 360))
    {
        QTest::qWaitForWindowExposed(&form);
    }
};

// The window the video device made for the player's output; null when none came within a minute.
QWindow* windowOf(PreviewRig::Program& program, Player& player)
{
    QWindow* window = nullptr;
    runUntil([&] {
        Korrin::Player::VideoPlaybackOpenglWindow* renderer = program.devices.video().windowOf(&player.video);
        window = renderer ? renderer->window() : nullptr;
        return window != nullptr;
    });
    return window;
}

struct Sight
{
    long long marker;
    int number;
};

TEST(PlaybackEndToEnd, TwoClipsWithACrossfadePlayStopAndStepOnTheScreen)
{
    PreviewRig::Program program;
    program.addFile(numberedClip("first", 0, 4, 440), 0);
    ASSERT_TRUE(runUntil([&] { return program.timeline->clips.size() == 2; }));
    // The second clip runs on for 12 s past where the play is stopped, so that a screen check that a loaded machine
    // stretches to seconds still stops it before the end of the movie.
    program.addFile(numberedClip("second", kSecondClipFirstNumber, 16, 880), -1);
    ASSERT_TRUE(runUntil([&] { return program.timeline->clips.size() == 4; }));
    const Timeline::Clip* first = program.videoClip(true);
    ASSERT_TRUE(first);
    program.editor.send(Timeline::TransitionAddRequest(program.timeline, first, new Transition::Crossfade, 2000));
    const Timeline::Clip* second = nullptr;
    ASSERT_TRUE(runUntil([&] {
        second = program.videoClip(false);
        return second && program.timeline->clips.at(second).timestamp < 2500;
    }));
    const long long overlapStart = program.timeline->clips.at(second).timestamp;
    const long long overlapEnd = program.timeline->clips.at(first).duration;
    ASSERT_NEAR(2000, overlapEnd - overlapStart, 50);
    const Composition::Object* composition = program.timeline->composition;
    ASSERT_TRUE(composition && composition->video && composition->audio && composition->range);

    Player player;
    player.open(composition);
    QWindow* const window = windowOf(program, player);
    ASSERT_TRUE(window);
    int shown = -2;
    ASSERT_TRUE(runUntil([&] { return (shown = numberOnScreen(grab(window), *composition->video)) == 0; }))
        << "the first picture shows before anything plays; the screen shows " << shown;
    ASSERT_TRUE(runUntil([&] { return !player.playback.isBusy; }));

    // Play until well into the second clip, watching the screen and the marker.
    player.setState(State::Playing);
    std::vector<Sight> sights;
    QImage blend;
    // A loaded machine may play slower than real time (every picture comes late and is shown as it comes): the play
    // fails only when the marker stands still for 20 s.
    long long lastPosition = -1;
    int secondSights = 0;
    QElapsedTimer standing;
    standing.start();
    const bool reached
        = runUntil(
              [&] {
                  const QImage image = grab(window);
                  const int number = numberOnScreen(image, *composition->video);
                  sights.push_back({ player.marker.position, number });
                  if (number == -1 && blend.isNull())
                      blend = image;
                  if (player.marker.position != lastPosition) {
                      lastPosition = player.marker.position;
                      standing.restart();
                  }
                  if (number >= kSecondClipFirstNumber)
                      ++secondSights;
                  // A machine too loaded for the screen checks to keep up with playing sees the second
                  // clip a few times more before the play is stopped.
                  return (player.marker.position > overlapEnd + 1600 && secondSights > 5) || standing.elapsed() > 20000;
              },
              240000)
        && player.marker.position > overlapEnd + 1600 && secondSights > 5;
    std::string seen;
    for (const Sight& sight : sights)
        seen += std::to_string(sight.marker) + ":" + std::to_string(sight.number) + " ";
    ASSERT_TRUE(reached) << "the marker stayed at " << player.marker.position << "; seen " << seen;
    EXPECT_EQ(State::Playing, player.playback.state);
    // The first clip's numbers, then the blend, then the second clip's; a rebuilt stream may make the player start
    // over from the marker, so the numbers of one clip need not rise all the way.
    // The picture belongs to the marker's time: the screen lags behind the marker by a few pictures at most, and the
    // marker waits while the controller runs a task, which a loaded machine can stretch to a second.
    const auto expectAtMarker = [](long long markerFrame, long long number, long long marker) {
        EXPECT_GE(number, markerFrame - 8) << "at " << marker << " ms";
        EXPECT_LE(number, markerFrame + 25) << "at " << marker << " ms";
    };
    int firstSeen = 0;
    int blends = 0;
    int secondSeen = 0;
    bool ordered = true;
    long long lastFirstPicture = -1;
    long long firstSecondPicture = -1;
    for (const Sight& sight : sights) {
        if (sight.number >= 0 && sight.number < kSecondClipFirstNumber) {
            ++firstSeen;
            lastFirstPicture = std::max<long long>(lastFirstPicture, sight.number * 40);
            ordered = ordered && secondSeen == 0;
            expectAtMarker(sight.marker / 40, sight.number, sight.marker);
        } else if (sight.number == -1) {
            ++blends;
            ordered = ordered && secondSeen == 0 && firstSeen > 0;
            EXPECT_GE(sight.marker, overlapStart - 320);
            EXPECT_LE(sight.marker, overlapEnd + 320);
        } else if (sight.number >= kSecondClipFirstNumber) {
            ++secondSeen;
            const long long picture = overlapStart + (sight.number - kSecondClipFirstNumber) * 40;
            firstSecondPicture = firstSecondPicture < 0 ? picture : std::min(firstSecondPicture, picture);
            expectAtMarker((sight.marker - overlapStart) / 40, sight.number - kSecondClipFirstNumber, sight.marker);
        }
    }
    EXPECT_GT(firstSeen, 5);
    // The player keeps to the clock and drops the pictures that come too late: on a loaded machine the screen may go
    // from the first clip's last picture to the second's first over more than half of the crossfade (seen: 1.1 and
    // 1.9 s of its 2), with no blend on screen to see. The still picture of the crossfade's middle below is checked
    // either way.
    const bool droppedTheCrossfade = firstSecondPicture - lastFirstPicture > (overlapEnd - overlapStart) / 2;
    if (!droppedTheCrossfade)
        EXPECT_GT(blends, 0) << "the crossfade shows both clips at once; seen " << seen;
    EXPECT_GT(secondSeen, 5);
    EXPECT_TRUE(ordered) << "first clip, blend, second clip, in this order: " << seen;
    if (!blend.isNull())
        saveArtefact(blend, "blend");

    // A stop keeps the picture and the marker.
    player.setState(State::Stopped);
    runUntil([&] { return player.playback.isBusy; }, 2000); // the release starts on the next pass
    ASSERT_TRUE(runUntil([&] { return !player.playback.isBusy && player.playback.state == State::Stopped; }));
    runUntil([] { return false; }, 300);
    const QImage stoppedImage = grab(window);
    const int still = numberOnScreen(stoppedImage, *composition->video);
    const long long stoppedAt = player.marker.position;
    EXPECT_GE(still, kSecondClipFirstNumber);
    runUntil([] { return false; }, 300);
    EXPECT_EQ(still, numberOnScreen(grab(window), *composition->video));
    EXPECT_EQ(stoppedAt, player.marker.position);
    saveArtefact(stoppedImage, "stopped");

    // Steps show the neighbouring pictures.
    player.setState(State::StepForward);
    ASSERT_TRUE(runUntil([&] { return !player.playback.isBusy && player.playback.state == State::Stopped; }));
    EXPECT_TRUE(runUntil([&] { return numberOnScreen(grab(window), *composition->video) == still + 1; }))
        << "one step forward shows " << numberOnScreen(grab(window), *composition->video) << " after " << still;
    EXPECT_EQ(stoppedAt + 40, player.marker.position);
    player.setState(State::StepBack);
    ASSERT_TRUE(runUntil([&] { return !player.playback.isBusy && player.playback.state == State::Stopped; }));
    EXPECT_TRUE(runUntil([&] { return numberOnScreen(grab(window), *composition->video) == still; }))
        << "one step back shows " << numberOnScreen(grab(window), *composition->video);
    EXPECT_EQ(stoppedAt, player.marker.position);

    // The crossfade's middle, moved to while stopped, shows both clips at once.
    player.seek((overlapStart + overlapEnd) / 2);
    QImage middle;
    EXPECT_TRUE(runUntil([&] { return numberOnScreen(middle = grab(window), *composition->video) == -1; }))
        << "the crossfade's middle shows " << numberOnScreen(middle, *composition->video);
    saveArtefact(middle, "blend-still");

    player.close();
    EXPECT_TRUE(runUntil([&] { return program.playback.liveEngineCount() == 0; }));
}

// The stopped preview shows exactly the frame at the marker: the first picture after the movie is opened, and the
// pictures after seeks elsewhere and back to the start. The decoded stream stands where the thumbnails left it when
// the preview gets it, and the preview's down-scaling over it counts from 0 until first sought: the first picture was
// the frame after the thumbnail's (1/30 s), or further on where an earlier composition had read on.
TEST(PlaybackEndToEnd, AStoppedPreviewShowsTheFrameAtTheMarker)
{
    PreviewRig::Program program;
    program.addFile(fullHdMovie(), 0);
    ASSERT_TRUE(runUntil([&] { return program.timeline->clips.size() == 2; }));
    const Composition::Object* composition = nullptr;
    ASSERT_TRUE(runUntil([&] {
        composition = program.timeline->composition;
        return composition && composition->video && composition->audio && composition->range
            && composition->range->to > 5000;
    }));

    Player player;
    player.open(composition);
    QWindow* const window = windowOf(program, player);
    ASSERT_TRUE(window);
    const auto shown = [&] { return numberOnScreen(grab(window), *composition->video); };
    // The marker's times fall on the frames of both 25 and 30 fps, so the frame is the same at either project rate.
    for (const long long marker : { 0LL, 40LL, 1000LL, 0LL, 2000LL, 200LL, 0LL }) {
        SCOPED_TRACE("the marker moved from " + std::to_string(player.marker.position) + " to " + std::to_string(marker)
            + " ms");
        if (marker != player.marker.position) {
            player.seek(marker);
            runUntil([&] { return player.playback.isBusy; }, 2000); // the update starts on the next pass
        }
        // At rest with a picture of the movie on show; a loaded machine takes many seconds for the first one. Once
        // seen it counts: the wait looks once more when it ends, by when the player may have begun the update that
        // the frame's check below waits out.
        bool atRest = false;
        runUntil([&] {
            atRest = atRest || (!player.playback.isBusy && !player.playback.isWaiting && shown() >= kMovieFirstNumber);
            return atRest;
        });
        ASSERT_TRUE(atRest) << "the screen shows " << shown();
        const int frame = kMovieFirstNumber + int(marker * 30 / 1000);
        EXPECT_TRUE(runUntil([&] { return shown() == frame; }))
            << "the screen shows " << shown() << " for the frame " << frame;
        runUntil([] { return false; }, 300);
        EXPECT_EQ(frame, shown()) << "the picture stays";
        EXPECT_EQ(marker, player.marker.position);
        if (marker == 0)
            saveArtefact(grab(window), "stopped-at-0");
    }
    player.close();
    EXPECT_TRUE(runUntil([&] { return program.playback.liveEngineCount() == 0; }));
}

// Play pressed long after the marker was placed in the middle of a movie whose only key frame is its first (ffmpeg's
// default of one every 10 s), under a title, while other decoders were read after the player's: the player's decoder
// was no longer among the few read last that stay open, and let go of its codec meanwhile, so the first new picture
// is decoded from the start of the movie again, which a loaded machine takes seconds for. The clock starts with that
// picture: the first new picture the player shows is the one after the marker's, where a clock that ran while it was
// decoded would have the player pass over the pictures of that time. The screen and the marker follow the pictures
// shown, as far as the GUI thread gets to run: a loaded machine may keep it waiting for its processor for a second, by
// when the window paints, and the marker takes, a later picture. (Later pictures may be dropped: a sanitized build
// reads this movie slower than it plays.)
TEST(PlaybackEndToEnd, PlayLongAfterASeekStartsWithThePictureAfterTheMarkers)
{
    PreviewRig::Program program;
    program.addFile(numberedClip("one-key-frame", 0, 10, 440), 0);
    ASSERT_TRUE(runUntil([&] { return program.timeline->clips.size() == 2; }));
    program.editor.send(Timeline::TitleAddRequest(
        program.timeline, new Overlay::Preset(CompositionTest::squareTitle("#00ff00", 100, 10, 10)), 4000, 6000));
    const Composition::Object* composition = nullptr;
    ASSERT_TRUE(runUntil([&] {
        composition = program.timeline->composition;
        return program.timeline->clips.size() == 3 && composition && composition->video && composition->audio
            && composition->range && composition->range->to >= 10000;
    }));

    Player player;
    player.open(composition);
    QWindow* const window = windowOf(program, player);
    ASSERT_TRUE(window);
    const auto shown = [&] { return numberOnScreen(grab(window), *composition->video); };
    const long long start = 8000;
    const int startFrame = int(start / 40);
    player.seek(start);
    runUntil([&] { return player.playback.isBusy; }, 2000); // the update starts on the next pass
    ASSERT_TRUE(runUntil([&] { return !player.playback.isBusy && shown() == startFrame; }))
        << "the screen shows " << shown();
    // Decoders unread for 10 s let go of their codecs, but for the few read last: the first read after this wait
    // decodes from the key frame.
    const LaterReads later;
    runUntil([] { return false; }, 12000);
    ASSERT_EQ(startFrame, shown());

    Playback::Controller::Engine* const engine = program.playback.engineOf(&player.playback);
    ASSERT_TRUE(engine && engine->player);
    const boost::intrusive_ptr<Korrin::Player::PlayerCoreImpl> core = engine->player;
    // Every picture the core hands the window, heard on its threads, where the window paints and the marker follows
    // only the latest one the GUI thread finds when it gets to run.
    PlayerTestSupport::EventLog reports;
    core->GetEventSender()->RegisterObserver(&reports);
    player.setState(State::Playing);
    std::vector<Sight> sights;
    const bool moved = runUntil(
        [&] {
            sights.push_back({ player.marker.position, shown() });
            return player.marker.position > start + 400;
        },
        60000);
    player.setState(State::Stopped);
    runUntil([&] { return player.playback.isBusy; }, 2000); // the release starts on the next pass
    ASSERT_TRUE(runUntil([&] { return !player.playback.isBusy && player.playback.state == State::Stopped; }));
    core->GetEventSender()->UnregisterObserver(&reports);
    std::string seen;
    for (const Sight& sight : sights)
        seen += std::to_string(sight.marker) + ":" + std::to_string(sight.number) + " ";
    std::vector<long long> heard;
    {
        const std::lock_guard<std::mutex> lock(reports.mutex);
        heard = reports.positions;
    }
    std::string pictures;
    for (const long long us : heard)
        pictures += std::to_string(us / 1000) + " ";
    seen += "; the player showed " + pictures;
    ASSERT_TRUE(moved) << "the marker stayed at " << player.marker.position << "; seen " << seen;
    // The first new picture the player shows is the next frame's: positioned at the marker again, it goes on at once
    // with the frame after it.
    const auto firstShown = std::find_if(heard.begin(), heard.end(), [&](long long us) { return us / 1000 > start; });
    ASSERT_NE(firstShown, heard.end()) << seen;
    EXPECT_EQ((start + 40) * 1000, *firstShown) << seen;
    // The screen's first new picture, and the marker's first move, are of a picture the player showed, or the end of
    // the movie where a machine too loaded to look in time let the player play up to it.
    const long long end = composition->range->to;
    const auto showed = [&](long long ms) {
        return ms == end || std::any_of(firstShown, heard.end(), [&](long long us) { return us / 1000 == ms; });
    };
    const auto firstMove
        = std::find_if(sights.begin(), sights.end(), [&](const Sight& sight) { return sight.marker != start; });
    ASSERT_NE(firstMove, sights.end());
    EXPECT_TRUE(showed(firstMove->marker)) << "the marker moved to " << firstMove->marker << "; seen " << seen;
    const auto firstPicture
        = std::find_if(sights.begin(), sights.end(), [&](const Sight& sight) { return sight.number != startFrame; });
    ASSERT_NE(firstPicture, sights.end());
    EXPECT_GT(firstPicture->number, startFrame) << seen;
    EXPECT_TRUE(showed(firstPicture->number * 40LL)) << "the screen showed " << firstPicture->number << "; " << seen;
    // Stopped, the marker stands at the picture on show: it moved by as much as the pictures did; at the end of the
    // movie, the end with its last picture. The screen is read first: its grab handles what is pending, which may
    // still move the marker.
    const auto stillAt = [&](long long marker) { return int(std::min(marker, end - 40) / 40); };
    int still = -2;
    runUntil(
        [&] {
            still = shown();
            return stillAt(player.marker.position) == still;
        },
        5000);
    EXPECT_EQ(stillAt(player.marker.position), still)
        << "the marker stands at " << player.marker.position << "; seen " << seen;
    player.close();
    EXPECT_TRUE(runUntil([&] { return program.playback.liveEngineCount() == 0; }));
}

} // namespace
