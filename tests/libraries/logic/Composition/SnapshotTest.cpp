// Snapshots of composed video through the request and notification messages, with titles drawn by the overlay.
#include "ComposeWorld.h"

#include "Probe.h"
#include "SnapshotRequester.h"

#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace CompositionTest {
namespace {

using VideoRecord = Stream::Object<Media::Video, Korrin::Proc::IStreamVideo>;

// The clip side of the title relation, as a title clip's engine keeps it.
struct Titles
{
    Titles()
        : relation("ClipEngine")
    { }
    // The preset remains the caller's property: the tests pass the addresses of their own members
    // and locals.
    void attach(const Composition::Range* range, const Overlay::Preset* preset)
    {
        relation.addConnection(range, preset);
    }
    Timeline::Relation<Composition::Range, Overlay::Preset> relation;
};

// The channels run blue, green, red: the title drawn with #ffff00 is looked for as { 0, 255, 255
// }.
const std::array<int, 3> red { 0, 0, 254 };
const std::array<int, 3> green { 0, 255, 0 };
const std::array<int, 3> yellow { 0, 255, 255 };
const std::array<int, 3> black { 0, 0, 0 };

// A red clip under two titles over [1000, 3000): green at the top left corner, yellow at the bottom right.
struct TitledWorld
{
    // The constructor only sets things up and does not wait for the stream. Tests that read the
    // record call published() first, while the test of a request during a rebuild needs the engine
    // still dirty here.
    TitledWorld()
        : greenTitle(squareTitle("#00ff00", 100, 0, 0))
        , yellowTitle(squareTitle("#ffff00", 100, 800, 400))
    {
        world.clip(0, 4000, 1, colourClip("red", 4));
        greenRange = world.builder.range(1000, 3000, 4);
        yellowRange = world.builder.range(1000, 3000, 4);
        // Ranges taken straight from the builder are listed in the world by hand, and before
        // compose(), as the ranges of ordinary clips are by then.
        world.clips.push_back({ greenRange });
        world.clips.push_back({ yellowRange });
        world.compose(4000);
        titles.attach(greenRange, &greenTitle);
        titles.attach(yellowRange, &yellowTitle);
        record = world.consumer.add(world.video);
    }
    bool published()
    {
        return runUntil([this] { return record->isAvailable; });
    }

    // Members go in reverse order, so the requester, the presets and the title relation are gone
    // before the world with its engines. Moving a declaration changes the teardown that the last
    // test watches.
    ComposeWorld world;
    Titles titles;
    Overlay::Preset greenTitle;
    Overlay::Preset yellowTitle;
    Composition::Range* greenRange = nullptr;
    Composition::Range* yellowRange = nullptr;
    const VideoRecord* record = nullptr;
    SnapshotRequester requester;
};

TEST(Snapshot, LeavesOutTheNamedTitleOnlyAndRestoresTheStream)
{
    TitledWorld titled;
    ASSERT_TRUE(titled.published());

    auto& composed = *titled.record->impl;
    // The titles as every reader sees them, only inside their range.
    EXPECT_GT(countOf(green, composed, 2000), 50);
    EXPECT_GT(countOf(yellow, composed, 2000), 50);
    // One title is probed before the shared start at 1000 and the other after the end at 3000, so
    // both edges of the range are covered.
    EXPECT_EQ(0, countOf(green, composed, 500));
    EXPECT_EQ(0, countOf(yellow, composed, 3500));

    // Stream positions are in microseconds, request times in milliseconds. Parking the reader at
    // 600 ms, away from the 2000 ms asked for, lets the position check below tell a restored
    // stream from one left at the snapshot.
    DecoderTestSupport::Seek(composed, 600000);
    Probe::LogCapture capture;
    const auto picture = titled.requester.ask(titled.world.video, 2000, &titled.greenTitle);
    ASSERT_TRUE(picture);
    EXPECT_EQ(QSize(160, 120), picture->size());
    const QImage image = picture->toImage();
    EXPECT_EQ(0, countOf(green, image)) << "the edited title is left out";
    EXPECT_GT(countOf(yellow, image), 50) << "the other title stays";
    // The centre of the 160 by 120 picture lies clear of both corner titles, so the clip shows
    // there.
    EXPECT_TRUE(near(red, rgbAt(image, 80, 60)));
    EXPECT_EQ(600000, composed.GetPosition()) << "the stream is back where its reader left it";
    // The text has to match the logged message letter for letter, odd spelling included. With
    // another spelling the list would be empty whatever was logged, and this check would prove
    // nothing.
    EXPECT_TRUE(capture.texts("Erorr while getting snapshot: ").empty());

    // Every title is back for the stream's readers, and a request naming none shows both.
    EXPECT_GT(countOf(green, composed, 2000), 50);
    const auto full = titled.requester.ask(titled.world.video, 2000, nullptr);
    ASSERT_TRUE(full);
    EXPECT_GT(countOf(green, full.get()), 50);
    EXPECT_GT(countOf(yellow, full.get()), 50);
}

TEST(Snapshot, ARequestWhileTheEngineRebuildsIsAnsweredWithTheRebuiltStream)
{
    TitledWorld titled;
    // This precondition gives the test its meaning: the rebuild is still pending, so the picture
    // can only come if the request sees it through.
    EXPECT_TRUE(titled.world.videoEngine(titled.record)->dirty);
    const auto picture = titled.requester.ask(titled.world.video, 500, nullptr);
    ASSERT_TRUE(picture);
    // Nothing waits between the request and this check, so the stream became available before
    // ask() returned.
    EXPECT_TRUE(titled.record->isAvailable);
    EXPECT_TRUE(near(red, rgbAt(picture->toImage(), 80, 60)));
}

TEST(Snapshot, WithoutAnEngineTheAnswerHasNoPictureAndNothingIsLogged)
{
    ComposeWorld world;
    // No consumer is added for the video, and that is what leaves the composition without an
    // engine.
    world.compose(1000);
    SnapshotRequester requester;
    Probe::LogCapture capture;
    EXPECT_FALSE(requester.ask(world.video, 0, nullptr));
    for (const auto& line : capture.lines())
        EXPECT_NE(google::GLOG_ERROR, line.severity) << line.text;
}

TEST(Snapshot, AnEngineThatWillNotPublishGivesNoPicture)
{
    // Empty: the rebuild has nothing to publish and ends the wait at once.
    {
        ComposeWorld world;
        world.compose(0);
        world.consumer.add(world.video);
        SnapshotRequester requester;
        Probe::LogCapture capture;
        QElapsedTimer clock;
        clock.start();
        EXPECT_FALSE(requester.ask(world.video, 0, nullptr));
        // The limit in milliseconds separates a wait that ends at once from one that runs on until
        // it gives up.
        EXPECT_LT(clock.elapsed(), 5000);
        EXPECT_EQ(1u, capture.texts("Erorr while getting snapshot: ").size());
    }
    // The engine goes while the request waits for a source that never comes.
    {
        ComposeWorld world;
        // The source's stream is held back, so the rebuild cannot finish and the request has to
        // wait.
        world.videoOwner.immediate = false;
        world.clip(0, 1000, 1, colourClip("red", 1));
        world.compose(1000);
        const VideoRecord* record = world.consumer.add(world.video);
        // The timer can fire only because the request runs the event loop while it waits. It has
        // to fire inside ask(), since it uses this block's locals by reference.
        QTimer::singleShot(100, [&] { world.consumer.remove(record); });
        SnapshotRequester requester;
        Probe::LogCapture capture;
        EXPECT_FALSE(requester.ask(world.video, 0, nullptr));
        EXPECT_TRUE(world.controller.video().engines.empty());
        EXPECT_EQ(1u, capture.texts("Erorr while getting snapshot: ").size());
    }
}

TEST(Snapshot, TitlesFollowTheCompositionTimeBeyondThe32BitTimeLine)
{
    ComposeWorld world;
    Overlay::Preset title = squareTitle("#00ff00", 100);
    // At 2502000 ms the stream position is 2502000000 microseconds, above the signed 32-bit limit
    // of 2147483647; cut to 32 bits it would turn negative and miss the title.
    Composition::Range* range = world.builder.range(2500000, 2505000, 4);
    world.clips.push_back({ range });
    world.compose(3000000);
    Titles titles;
    titles.attach(range, &title);
    const VideoRecord* record = world.consumer.add(world.video);
    ASSERT_TRUE(runUntil([&] { return record->isAvailable; }));
    SnapshotRequester requester;
    const auto inside = requester.ask(world.video, 2502000, nullptr);
    ASSERT_TRUE(inside);
    EXPECT_GT(countOf(green, inside.get()), 50);
    const auto before = requester.ask(world.video, 2499000, nullptr);
    // No clip lies under this title, yet a picture must still come outside its range; without it
    // the count of zero would say nothing.
    ASSERT_TRUE(before);
    EXPECT_EQ(0, countOf(green, before.get()));
}

TEST(Snapshot, ATitleWithMalformedSvgDrawsNothing)
{
    ComposeWorld world;
    world.clip(0, 2000, 1, colourClip("red", 2));
    Overlay::Preset broken = squareTitle("#00ff00", 100);
    // The markup breaks off inside the rectangle's tag, so it is not well-formed XML.
    broken.items.front().text = "<svg xmlns=\"http://www.w3.org/2000/svg\"><rect width=\"100\" height=";
    Composition::Range* range = world.builder.range(0, 2000, 4);
    world.clips.push_back({ range });
    world.compose(2000);
    Titles titles;
    titles.attach(range, &broken);
    const VideoRecord* record = world.consumer.add(world.video);
    ASSERT_TRUE(runUntil([&] { return record->isAvailable; }));
    EXPECT_EQ(0, countOf(green, *record->impl, 1000));
    // At least nine tenths of the 160 by 120 frame, more than 17280 of 19200 pixels, must be the
    // clip's red, so a broken title may not blank or tint the video either.
    EXPECT_GT(countOf(red, *record->impl, 1000), 160 * 120 * 9 / 10);
}

TEST(Snapshot, AClipShapeCutsAHoleInTheTitleAndTheVideoShowsThrough)
{
    ComposeWorld world;
    world.clip(0, 2000, 1, colourClip("red", 2));
    // A green square, five times its own size, whose clip circle takes out its middle.
    Overlay::Preset holed = squareTitle("#00ff00");
    Overlay::Item& square = holed.items.front();
    square.text = QString::fromStdString(square.text)
                      .replace("<rect", "<clipPath><circle cx=\"50\" cy=\"50\" r=\"25\"/></clipPath><rect")
                      .toStdString();
    // Scaled by 5, the circle of radius 25 around (50, 50) becomes one of radius 125 around (250,
    // 250), in the title's coordinates.
    square.transform = Types::Transform::fromQTransform(QTransform::fromScale(5, 5));
    Composition::Range* range = world.builder.range(0, 2000, 4);
    world.clips.push_back({ range });
    world.compose(2000);
    Titles titles;
    titles.attach(range, &holed);
    const VideoRecord* record = world.consumer.add(world.video);
    ASSERT_TRUE(runUntil([&] { return record->isAvailable; }));
    SnapshotRequester requester;
    const auto picture = requester.ask(world.video, 1000, nullptr);
    ASSERT_TRUE(picture);
    const QImage image = picture->toImage();
    // Grows into the bounding box of the green pixels; uniting with the initial null rectangle
    // just gives the other one. Pixels in the hole are not green but still lie inside the box, so
    // its centre falls in the hole.
    QRect title;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (near(green, rgbAt(image, x, y)))
                title |= QRect(x, y, 1, 1);
    // The probes below step two pixels in from the box's edges and need a box large enough to keep
    // them apart from the hole.
    ASSERT_GE(title.width(), 20) << "the title is drawn";
    ASSERT_GE(title.height(), 20);
    const QPoint middle = title.center();
    EXPECT_TRUE(near(red, rgbAt(image, middle.x(), middle.y()))) << "the video frame shows through the hole";
    EXPECT_TRUE(near(green, rgbAt(image, title.left() + 2, title.top() + 2))) << "the title outside its clip circle";
    // Green at the height of the hole's centre shows that the hole stops short of the title's
    // side.
    EXPECT_TRUE(near(green, rgbAt(image, title.right() - 2, middle.y())));
    EXPECT_TRUE(near(red, rgbAt(image, image.width() - 2, image.height() - 2))) << "and beside the title";
}

// Qt's warnings while the controllers with a titled engine go, as at the end of the program.
QStringList g_qtWarnings;
// Qt takes a plain function pointer as its handler, so the texts are gathered in a global.
// Messages of every type are kept, not warnings alone.
void noteWarning(QtMsgType, const QMessageLogContext&, const QString& text)
{
    g_qtWarnings.append(text);
}

TEST(Snapshot, ControllersWithATitledEngineEndCleanly)
{
    g_qtWarnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(noteWarning);
    {
        // The inner block destroys the whole world while the handler is still installed, so what
        // Qt says during the teardown is recorded.
        TitledWorld titled;
        ASSERT_TRUE(titled.published());
        const auto picture = titled.requester.ask(titled.world.video, 2000, nullptr);
        EXPECT_TRUE(picture);
    }
    qInstallMessageHandler(previous);
    // Qt names the class in its complaints about threads, for example when a QThread is destroyed
    // while still running.
    for (const QString& warning : g_qtWarnings)
        EXPECT_FALSE(warning.contains("QThread")) << warning.toStdString();
}

} // namespace
} // namespace CompositionTest
