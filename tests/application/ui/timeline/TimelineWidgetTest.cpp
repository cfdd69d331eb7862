/*
 * Drives a timeline panel through its public calls and through synthetic wheel, key and mouse
 * events, then checks what it emits and how its parts agree. A zoom step set on the panel has to
 * reach the ruler, the scene and the view's transform alike, and is announced by two overloads of
 * one signal, one with the index and one with the text. Each test builds its own stage, so zoom
 * and focus do not leak between tests. Signal spies count from their creation, so where a spy is
 * placed decides which steps are counted.
 */
#include "PanelStage.h"

#include <QScrollBar>
#include <QShortcut>
#include <QSignalSpy>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace TimelineViewTest;

// In each row the interval spans 100 pixels, so msPerPixel is interval / 100: 5000 ms gives 50,
// and 40 ms gives 0.4.
struct ZoomCase
{
    std::string what;
    int asked;
    int index;
    qint64 interval;
    double msPerPixel;
    QString text;
};

TEST(TimelineWidget, ZoomStepsClampAndAlwaysEmitBothSignals)
{
    const std::vector<ZoomCase> cases = {
        { "below the first step", -5, 0, 3600000, 36000, "1h" },
        { "beyond the last step", 99, 27, 40, 0.4, "40ms" },
        { "the default step", 17, 17, 5000, 50, "5s" },
        { "seconds and milliseconds", 21, 21, 1500, 15, "1s 500ms" },
        { "minutes and seconds", 10, 10, 90000, 900, "1m 30s" },
        { "the same step again", 10, 10, 90000, 900, "1m 30s" },
        { "a tenth of a second", 26, 26, 100, 1, "100ms" },
    };
    PanelStage stage;
    EXPECT_EQ(stage.panel.scalesCount(), 28);
    EXPECT_EQ(stage.panel.defaultScale(), 17);
    EXPECT_EQ(stage.panel.currentScale(), qMakePair(qint64(5000), 50.0)) << "step 17 is applied when built";
    // The cases share one panel and run in order: "the same step again" needs the row before it to
    // have left the panel at step 10. The spies are new for each case, so a count of 1 belongs to
    // that call alone.
    for (const ZoomCase& c : cases) {
        SCOPED_TRACE(c.what);
        QSignalSpy index(&stage.panel, qOverload<int>(&TimelineWidget::scaleChanged));
        QSignalSpy text(&stage.panel, qOverload<QString>(&TimelineWidget::scaleChanged));
        stage.panel.setScale(c.asked);
        ASSERT_EQ(index.count(), 1);
        ASSERT_EQ(text.count(), 1);
        EXPECT_EQ(index.front().front().toInt(), c.index);
        EXPECT_EQ(text.front().front().toString(), c.text);
        EXPECT_EQ(stage.panel.currentScale(), qMakePair(c.interval, c.msPerPixel));
        EXPECT_DOUBLE_EQ(stage.ruler()->scaleFactor(), c.msPerPixel);
        EXPECT_EQ(stage.ruler()->bigIntervalTime(), c.interval);
        EXPECT_DOUBLE_EQ(stage.panel.timelineScene()->scaleFactor(), c.msPerPixel);
        // The view scales scene milliseconds to pixels, the inverse of msPerPixel: at 50 ms per
        // pixel the factor is 0.02.
        EXPECT_DOUBLE_EQ(stage.view()->transform().m11(), 1 / c.msPerPixel);
    }
}

TEST(TimelineWidget, ZoomInAndOutStopAtTheEnds)
{
    PanelStage stage;
    stage.panel.setScale(27);
    // Created after setScale(27), so the four emissions are zoomIn held at 27, setScale(0),
    // zoomOut held at 0, and zoomIn to 1.
    QSignalSpy index(&stage.panel, qOverload<int>(&TimelineWidget::scaleChanged));
    QSignalSpy text(&stage.panel, qOverload<QString>(&TimelineWidget::scaleChanged));
    stage.panel.zoomIn();
    stage.panel.setScale(0);
    stage.panel.zoomOut();
    stage.panel.zoomIn();
    ASSERT_EQ(index.count(), 4);
    EXPECT_EQ(index[0].front().toInt(), 27);
    EXPECT_EQ(index[2].front().toInt(), 0);
    EXPECT_EQ(index[3].front().toInt(), 1);
    EXPECT_EQ(text.count(), 4);
}

struct WheelZoomCase
{
    std::string what;
    int delta;
    int index; // from step 17
    int emitted;
};

TEST(TimelineWidget, OneStepPerControlWheelEvent)
{
    const std::vector<WheelZoomCase> cases = {
        { "a full notch away zooms in one step", 120, 18, 1 },
        { "a tiny turn zooms in one step", 1, 18, 1 },
        { "two notches back zoom out one step", -240, 16, 1 },
        { "delta 0 does nothing", 0, 17, 0 },
    };
    for (const WheelZoomCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh panel for each case brings the zoom back to step 17, from which the expected
        // index is counted.
        PanelStage stage;
        QSignalSpy index(&stage.panel, qOverload<int>(&TimelineWidget::scaleChanged));
        QWidget* viewport = stage.view()->viewport();
        const QPoint at(100, 50);
        // The turn is passed as the vertical angle delta; the pixel delta before it stays null.
        QWheelEvent event(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, c.delta), Qt::NoButton,
            Qt::ControlModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &event);
        EXPECT_EQ(index.count(), c.emitted);
        // With no emission the spy is empty and front() would be invalid, so the index is read
        // only when a signal was expected.
        if (c.emitted) {
            EXPECT_EQ(index.front().front().toInt(), c.index);
        }
    }
}

TEST(TimelineWidget, ShortcutsActOnlyWhileThePanelHasTheFocus)
{
    PanelStage stage;
    const QList<QShortcut*> shortcuts = stage.panel.findChildren<QShortcut*>();
    ASSERT_EQ(shortcuts.size(), 4);
    QList<QKeySequence> keys;
    int activated = 0;
    for (QShortcut* shortcut : shortcuts) {
        // With this context a shortcut answers only while its own parent widget has the focus;
        // focus in a child of that widget is not enough.
        EXPECT_EQ(shortcut->context(), Qt::WidgetShortcut);
        keys << shortcut->key();
        QObject::connect(shortcut, &QShortcut::activated, [&activated] { ++activated; });
    }
    EXPECT_TRUE(keys.contains(QKeySequence(Qt::Key_Backspace)));
    EXPECT_TRUE(keys.contains(QKeySequence(Qt::CTRL + Qt::Key_Backspace)));
    EXPECT_TRUE(keys.contains(QKeySequence(QKeySequence::SelectAll)));
    EXPECT_TRUE(keys.contains(QKeySequence(QKeySequence::Delete)));

    stage.panel.setFocusPolicy(Qt::StrongFocus);
    stage.panel.setFocus();
    ASSERT_TRUE(stage.panel.hasFocus());
    QTest::keyClick(&stage.panel, Qt::Key_Backspace);
    QTest::keyClick(&stage.panel, Qt::Key_Backspace, Qt::ControlModifier);
    QTest::keyClick(&stage.panel, Qt::Key_A, Qt::ControlModifier);
    // One activation for each of the three key presses. The Delete sequence is checked above as a
    // key but is not pressed here.
    EXPECT_EQ(activated, 3);

    stage.view()->setFocus();
    ASSERT_FALSE(stage.panel.hasFocus());
    QTest::keyClick(stage.view(), Qt::Key_Backspace);
    QTest::keyClick(stage.view(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(activated, 3) << "no shortcut fires while a child has the focus";
}

TEST(TimelineWidget, FocusRequestsAndLanguageChange)
{
    PanelStage stage;
    QSignalSpy focus(&stage.panel, &TimelineWidget::focusRequested);
    QTest::mouseRelease(stage.view()->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(200, 100));
    EXPECT_GE(focus.count(), 1);
    // The click on the view may raise more than one request, so the ruler's click is measured
    // against this count and must add exactly one.
    const int afterView = focus.count();
    QTest::mouseRelease(stage.ruler(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 10));
    EXPECT_EQ(focus.count(), afterView + 1) << "the ruler keeps its click to itself";

    // The step is set before the spy exists, so the single text counted below comes from the
    // language change, which must repeat the current step's label.
    stage.panel.setScale(21);
    QSignalSpy text(&stage.panel, qOverload<QString>(&TimelineWidget::scaleChanged));
    QEvent change(QEvent::LanguageChange);
    QApplication::sendEvent(&stage.panel, &change);
    ASSERT_EQ(text.count(), 1);
    EXPECT_EQ(text.front().front().toString(), "1s 500ms");
}

TEST(TimelineWidget, LeftSpacingFollowsTheRuler)
{
    PanelStage stage;
    EXPECT_EQ(stage.ruler()->pos().x(), 76);
    EXPECT_EQ(stage.panel.timelineScene()->leftHeaderSpace(), 76);
    EXPECT_EQ(stage.ruler()->height(), 20);
    // The ruler gets what the 963 pixel panel leaves beside the 76 pixel header column, 887; the
    // view gets the height below the ruler, 402 - 20 = 382.
    EXPECT_EQ(stage.ruler()->width(), 963 - 76);
    EXPECT_EQ(stage.view()->height(), 402 - 20);
}

// A look at the panel as the user sees it: lanes, headers, delimiters and the ruler over a timeline with one clip.
TEST(TimelineWidget, ShownPanelScreenshot)
{
    PanelStage stage;
    stage.withComposition(60000);
    stage.widen(60000);
    stage.markers.moveTo(20000);
    stage.panel.setScale(15);
    // Lets pending layout and paint events run, so the grab shows the new scale and playhead
    // position.
    QApplication::processEvents();
    const QImage shot = stage.panel.grab().toImage();
    ASSERT_EQ(shot.size(), QSize(963, 402));
    ASSERT_TRUE(shot.save(artefactPath("timeline-panel.png")));
    // The header column shows the scene background; the ruler its own.
    EXPECT_EQ(QColor(shot.pixel(30, 200)), QColor("#30343c"));
    // This point lies in the corner left of the ruler and above the view; full opacity shows that
    // it is painted too.
    EXPECT_EQ(QColor(shot.pixel(5, 5)).alpha(), 255);
}

} // namespace
