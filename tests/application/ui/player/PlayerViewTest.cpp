// The preview area's pages, its full-screen handling and the scene view's fitting, against stand-in owners of the
// playback record.
#include "PlayerView.h"
#include "PanelWorld.h"
#include "PlayerSceneView.h"

#include "KQt/Scene/SceneHelper.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGraphicsObject>
#include <QGraphicsScene>
#include <QKeyEvent>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace PlayerTest;

// Plays the part of the player control panel: adds a playback record for the playback owner.
class PlaybackMaker : public Message::View<Playback::Object>
{
public:
    // Agent is a virtual base, so this most derived class has to construct it itself and give it
    // its name.
    PlaybackMaker()
        : Message::Details::Agent("Test::PlayerControlPanel", false)
    {
        // The constructor body runs after the members are built, so the record exists before it is
        // announced.
        doAdd(&playback, false);
    }
    // PageTable takes the record out itself, so it is removed here only while it is still
    // observed. The body runs before the member is destroyed, so the record is still alive when it
    // is withdrawn.
    ~PlaybackMaker() override
    {
        if (isObserved(&playback))
            doRemove(&playback);
    }
    void set(const Media::Video* video, const Media::Audio* audio)
    {
        // Both media pointers go through one change. The tests read the page straight after this
        // returns, so the change has to reach the view by the time the chain goes out of scope.
        auto chain = change(&playback);
        chain.value->video = video;
        chain.value->audio = audio;
    }
    Playback::Object playback;
};

// An edit item that records the view scale the scene wrapper hands it.
class ScaleProbe : public QGraphicsObject
{
    Q_OBJECT
public:
    QRectF boundingRect() const override { return QRectF(0, 0, 10, 10); }
    void paint(QPainter*, const QStyleOptionGraphicsItem*, QWidget*) override { }
    // Stays 0 until the slot is called, so a value near 2 proves that the wrapper reached the
    // item.
    qreal scale = 0;
public slots:
    // This is a slot and not an override. The wrapper does not know this class and can reach it
    // only through the meta object, hence Q_OBJECT and the moc include at the end.
    void setViewScale(qreal s) { scale = s; }
};

// The member order matters. Members are destroyed in reverse, so the view goes before the record
// and media it points to, and the maker withdraws its record while the playback owner still
// exists.
struct ViewStage
{
    ViewStage()
    {
        view.resize(640, 480);
        view.show();
    }
    PlaybackOwner playbacks;
    PlaybackMaker maker;
    Media::Video video;
    Media::Audio audio;
    PlayerView view;
};

// Walks one view through its pages by changing only the record: no record, no media, audio only,
// video, waiting, and record removed.
TEST(PlayerView, PageTable)
{
    ViewStage stage;
    EXPECT_EQ(stage.view.currentPage(), PlayerView::EmptyPage) << "no record";
    EXPECT_FALSE(stage.view.findChild<QLabel*>("playerEmptyLabel")->pixmap()->isNull()) << "the logo";
    stage.view.setPlayback(&stage.maker.playback);
    EXPECT_EQ(stage.view.videoOutput()->playback, &stage.maker.playback);
    EXPECT_EQ(stage.view.currentPage(), PlayerView::EmptyPage) << "a record with no media";
    stage.maker.set(nullptr, &stage.audio);
    EXPECT_EQ(stage.view.currentPage(), PlayerView::NoVideoPage) << "audio only";
    stage.maker.set(&stage.video, &stage.audio);
    EXPECT_EQ(stage.view.currentPage(), PlayerView::VideoPage);

    // A wait shows the loading page only after 1000 ms, and the next update after the wait replaces it.
    QElapsedTimer clock;
    // Started before the wait begins, so the elapsed time can't come out shorter than the view's
    // own delay.
    clock.start();
    stage.playbacks.setWaiting(&stage.maker.playback, true);
    EXPECT_EQ(stage.view.currentPage(), PlayerView::VideoPage);
    // Polls every 20 ms for at most 10 s. The check inside makes sure the video page stays up
    // until the loading page replaces it, with no other page between.
    while (stage.view.currentPage() != PlayerView::LoadingPage && clock.elapsed() < 10000) {
        EXPECT_TRUE(stage.view.currentPage() == PlayerView::VideoPage);
        QTest::qWait(20);
    }
    EXPECT_EQ(stage.view.currentPage(), PlayerView::LoadingPage);
    EXPECT_GE(clock.elapsed(), 1000);
    stage.playbacks.setWaiting(&stage.maker.playback, false);
    EXPECT_EQ(stage.view.currentPage(), PlayerView::VideoPage);

    // A short wait never shows it.
    stage.playbacks.setWaiting(&stage.maker.playback, true);
    // 300 ms of waiting and 1000 ms after it add up to 1300 ms, past the moment when the loading
    // page would have come had the wait not ended.
    QTest::qWait(300);
    stage.playbacks.setWaiting(&stage.maker.playback, false);
    QTest::qWait(1000);
    EXPECT_EQ(stage.view.currentPage(), PlayerView::VideoPage);

    // The record goes: the logo.
    stage.maker.Message::View<Playback::Object>::doRemove(&stage.maker.playback);
    EXPECT_EQ(stage.view.currentPage(), PlayerView::EmptyPage);
}

TEST(PlayerView, EditModeStopsPlayingAndShowsTheScene)
{
    ViewStage stage;
    SceneHelper helper(new QGraphicsScene(), nullptr);
    stage.view.sceneView()->setSceneHelper(&helper);
    stage.view.sceneView()->setVideo(&stage.video);
    stage.view.setPlayback(&stage.maker.playback);
    stage.maker.set(&stage.video, &stage.audio);
    stage.playbacks.setState(&stage.maker.playback, State::Playing);
    // Made after the set-up, so it counts only the signals that entering and leaving edit mode
    // send.
    QSignalSpy enabled(&stage.view, &PlayerView::playbackEnabled);

    auto* item = new ScaleProbe;
    // An item in the scene is what switches edit mode on; no separate call is made. Taking the
    // item out again switches it off and brings the video page back.
    helper.addItem(item);
    EXPECT_TRUE(stage.view.sceneView()->editMode());
    EXPECT_EQ(stage.maker.playback.state, State::Stopped) << "stopped first";
    EXPECT_EQ(stage.view.currentPage(), PlayerView::ScenePage);
    ASSERT_EQ(enabled.count(), 1);
    // Taking the signal out empties the spy, so the count of 1 further down stands for the second
    // signal alone.
    EXPECT_FALSE(enabled.takeFirst().at(0).toBool());

    helper.removeItem(item);
    delete item;
    EXPECT_FALSE(stage.view.sceneView()->editMode());
    EXPECT_EQ(stage.view.currentPage(), PlayerView::VideoPage);
    ASSERT_EQ(enabled.count(), 1);
    EXPECT_TRUE(enabled.takeFirst().at(0).toBool());
}

TEST(PlayerView, FullScreenShowsTheLogoAndEscOrCloseLeaveIt)
{
    ViewStage stage;
    stage.view.setPlayback(&stage.maker.playback);
    stage.maker.set(&stage.video, &stage.audio);
    QSignalSpy fullScreen(&stage.view, &PlayerView::fullscreenChanged);
    PlayerControlPanel panel;
    panel.setVideoDevice(stage.view.videoOutput());

    panel.toggleFullScreen();
    EXPECT_TRUE(stage.view.videoOutput()->fullScreen);
    EXPECT_EQ(stage.view.currentPage(), PlayerView::EmptyPage);
    ASSERT_EQ(fullScreen.count(), 1);
    EXPECT_TRUE(fullScreen.takeFirst().at(0).toBool());

    // Other keys pass untouched; Esc leaves full screen once, a little later.
    QFrame* container = stage.view.playerContainer();
    QKeyEvent other(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
    QApplication::sendEvent(container, &other);
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // The filter is called directly here because its return value is what counts: false lets the
    // key travel on to the container.
    EXPECT_FALSE(stage.view.eventFilter(container, &esc)) << "never consumed";
    EXPECT_TRUE(stage.view.videoOutput()->fullScreen) << "deferred";
    // Leaving full screen waits for the event loop, which runs during this wait.
    QTest::qWait(20);
    EXPECT_FALSE(stage.view.videoOutput()->fullScreen);
    EXPECT_EQ(stage.view.currentPage(), PlayerView::VideoPage);
    ASSERT_EQ(fullScreen.count(), 1);
    EXPECT_FALSE(fullScreen.takeFirst().at(0).toBool());
    QApplication::sendEvent(container, &esc);
    QTest::qWait(20);
    EXPECT_FALSE(stage.view.videoOutput()->fullScreen) << "Esc outside full screen does nothing";

    // Closing the full-screen window toggles once.
    panel.toggleFullScreen();
    // A second toggle would switch full screen back on and bring the count to 3. The 2 signals
    // expected are one for entering and one for leaving.
    QCloseEvent close;
    EXPECT_FALSE(stage.view.eventFilter(container, &close));
    QTest::qWait(20);
    EXPECT_FALSE(stage.view.videoOutput()->fullScreen);
    EXPECT_EQ(fullScreen.count(), 2);

    stage.view.setPaddingColor(QColor(10, 20, 30, 40));
    EXPECT_EQ(stage.view.videoOutput()->paddingColor, QColor(10, 20, 30, 40).rgba());
    // The output keeps the alpha of 40, while the getter gives back the opaque colour.
    EXPECT_EQ(stage.view.paddingColor(), QColor(10, 20, 30));
}

TEST(PlayerSceneView, FitsTheFrameAndTellsTheViewScale)
{
    SceneHelper helper(new QGraphicsScene(), nullptr);
    PlayerSceneView view;
    // Without a frame the viewport has the full 960 x 540, which makes the scale exactly 1920 /
    // 960 = 2.
    view.setFrameShape(QFrame::NoFrame);
    view.resize(960, 540);
    view.show();
    Media::Video frame;
    frame.width = 1920;
    frame.height = 1080;
    auto* probe = new ScaleProbe;
    helper.addItem(probe);
    view.setSceneHelper(&helper); // no video yet: nothing fitted
    EXPECT_TRUE(view.isEditInProgress());
    view.setVideo(&frame);
    // Resizing to the present size raises no resize event, so the view goes one pixel wider and
    // back.
    view.resize(961, 540);
    view.resize(960, 540);
    QApplication::processEvents();
    EXPECT_EQ(helper.scene()->sceneRect(), QRectF(0, 0, 1920, 1080));
    EXPECT_NEAR(probe->scale, 2.0, 0.01) << "shown at half size";

    // A background of another size is rescaled to the frame, keeping its aspect.
    QPixmap picture(640, 360);
    picture.fill(Qt::red);
    helper.setSceneBackground(picture);
    EXPECT_EQ(view.background().size(), QSize(1920, 1080));

    // Pens from the style sheet's colours.
    view.setDecoratorPenColor(QColor(1, 2, 3));
    EXPECT_EQ(view.decoratorPen().style(), Qt::DashLine);
    EXPECT_EQ(view.decoratorPen().width(), 2);
    EXPECT_TRUE(view.decoratorPen().isCosmetic());
    EXPECT_EQ(view.decoratorPenColor(), QColor(1, 2, 3));
    // A pen made from a style alone is 1 wide, so the width of 2 expected below comes from the
    // view.
    QPen dotted(Qt::DotLine);
    view.setStrokePen(dotted);
    view.setStrokeColor(QColor(4, 5, 6));
    EXPECT_EQ(view.strokePen().style(), Qt::DotLine) << "the stroke keeps its style";
    EXPECT_EQ(view.strokePen().width(), 2);
    helper.removeItem(probe);
    delete probe;
    EXPECT_FALSE(view.editMode());
}

TEST(PlayerSceneView, WithoutHelperOrVideoNothingHappens)
{
    PlayerSceneView view;
    view.resize(300, 200);
    view.show();
    Media::Video frame;
    view.setVideo(&frame);
    view.setVideo(nullptr);
    view.setSceneHelper(nullptr);
    EXPECT_FALSE(view.isEditInProgress());
    EXPECT_FALSE(view.editMode());
}

} // namespace

#include "PlayerViewTest.moc"
