// The whole main window on an X server: a generated project of two movies plays for a second in the player while the
// timeline shows its two clips. A picture of the window is kept in the artefacts.
#include "MainWindowStage.h"

#include "PlayerControlPanel.h"
#include "PlayerView.h"
#include "TimelineScene.h"
#include "TimelineWidget.h"
#include "VideoClipItem.h"

#include "Composition/Object.h"
#include "Composition/Range.h"
#include "Playback/Object.h"
#include "logic/Device/Controller.h"
#include "logic/Device/VideoImpl.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QWindow>

#include <set>

namespace MainWindowTest {
namespace {

// How many different colours a picture holds, counted up to `enough`.
int colours(const QImage& image, int enough = 16)
{
    // Every third pixel in both directions is looked at, so detail smaller than that can be
    // missed. The count stops at `enough`, so 16 means sixteen or more; a null image gives 0.
    std::set<QRgb> seen;
    for (int y = 0; y < image.height(); y += 3) {
        for (int x = 0; x < image.width(); x += 3) {
            seen.insert(image.pixel(x, y));
            if (int(seen.size()) >= enough)
                return enough;
        }
    }
    return int(seen.size());
}

TEST(MainWindowScreen, TwoClipProjectPlaysOneSecond)
{
    if (QGuiApplication::platformName() != "xcb")
        GTEST_SKIP() << "needs an X server";
    WindowStage stage;
    stage.window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(stage.window));
    QStringList files;
    for (const char* name : { "screen-one.mp4", "screen-two.mp4" }) {
        // The generated movie is copied into the stage's temporary folder, so the project works on
        // files that go away with the stage.
        files << stage.path(name);
        ASSERT_TRUE(QFile::copy(movie(name, 2), files.back()));
    }
    // Two movies make four clips, because each movie has a picture and a tone.
    ASSERT_TRUE(stage.addFiles(files, 4));
    const Composition::Object* composition = stage.timeline().composition;
    // Two movies of 2 s placed one after the other end near 4000 ms; 3900 leaves room for a
    // slightly short stream. The range may still be null on the first turns.
    ASSERT_TRUE(runUntil([&] { return composition->range && composition->range->to >= 3900; }));

    Ui_MainWindow& form = stage.form();
    PlayerControlPanel* panel = form.playerControlPanel;
    EXPECT_EQ(panel->composition(), composition);
    QWindow* video = nullptr;
    // `video` is set afresh on each turn, so once the wait succeeds it holds the window of the
    // renderer that is in use.
    ASSERT_TRUE(runUntil([&] {
        auto* renderer = stage.controllers.deviceController.video().windowOf(form.playerView->videoOutput());
        video = renderer ? renderer->window() : nullptr;
        return video && form.playerView->currentPage() == PlayerView::VideoPage;
    }));
    panel->start(true);
    ASSERT_TRUE(runUntil([&] { return panel->playback()->state == Playback::Object::State::Playing; }));
    ASSERT_TRUE(runUntil([&] { return panel->currentPosition() >= 1000; }, 30000)) << panel->currentPosition();

    // Grabbing the widget does not bring the picture of the native video window, so that one is
    // read from the screen and painted in at the container's place.
    QImage window = stage.window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage frame = video->screen()->grabWindow(video->winId()).toImage().convertToFormat(QImage::Format_RGB32);
    {
        // The block ends the painter before the image is saved.
        QPainter painter(&window);
        painter.drawImage(form.playerView->playerContainer()->mapTo(stage.window, QPoint(0, 0)), frame);
    }
    const QString artefacts = QStringLiteral(ARTEFACTS_DIR);
    QDir().mkpath(artefacts);
    window.save(artefacts + "/main-window-playing-" + QGuiApplication::platformName() + ".png");
    panel->stop();

    EXPECT_GE(colours(frame), 8) << "the player shows the test pattern, not a plain area";
    int clipItems = 0;
    // The scene holds items of several kinds; the cast counts video clips, so four clips on the
    // timeline give two here.
    for (QGraphicsItem* item : form.timeline->timelineScene()->items())
        clipItems += dynamic_cast<TimelineScene::VideoClipItem*>(item) ? 1 : 0;
    EXPECT_EQ(clipItems, 2);
    const QImage timeline = form.timeline->grab().toImage();
    EXPECT_GE(colours(timeline), 4);
}

} // namespace
} // namespace MainWindowTest
