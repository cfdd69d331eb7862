/*
 * Checks how the timeline ruler turns mouse input into marker positions, scrolling and cursor
 * changes. A pointer x becomes a time as (leftOffset + x) times the milliseconds per pixel,
 * limited to the composition, and the result goes to the marker. The ruler's own position follows
 * that marker, also when something else moves it. Most tests set up a composition and a scale on
 * the panel first, because both decide which time a pixel stands for.
 */
#include "PanelStage.h"

#include <QMouseEvent>
#include <QScrollBar>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace TimelineViewTest;

// Sends the event straight to the widget, so x may lie outside it, as it does in a real drag while
// the mouse is grabbed. The height is fixed at 10.
void mouse(QWidget* widget, QEvent::Type type, int x, Qt::MouseButtons buttons)
{
    // Qt reports no causing button for a move; the buttons held during a drag are in the separate
    // set.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, QPointF(x, 10), widget->mapToGlobal(QPoint(x, 10)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

TEST(TimelineRuler, ClickPastTheEndPutsTheMarkerAtTheEnd)
{
    PanelStage stage;
    stage.withComposition(60000);
    stage.panel.setScale(0); // everything fits: no scroll range
    TimelineRuler* ruler = stage.ruler();
    // Read after the setup, which may itself have changed the timeline.
    const int changes = stage.world.editor.timelineChanges;
    mouse(ruler, QEvent::MouseButtonPress, 500, Qt::LeftButton);
    mouse(ruler, QEvent::MouseButtonRelease, 500, Qt::NoButton);
    EXPECT_EQ(stage.markers.marker.position, 60000);
    EXPECT_TRUE(stage.markers.marker.user);
    EXPECT_EQ(ruler->position(), 60000);
    EXPECT_EQ(stage.world.editor.timelineChanges, changes) << "only the marker changes";
}

TEST(TimelineRuler, ClickMovesTheMarkerToTheTimeUnderThePointer)
{
    PanelStage stage;
    stage.withComposition(600000);
    stage.panel.setScale(0);
    TimelineRuler* ruler = stage.ruler();
    // The expected time below uses this offset, so the test stops if it differs.
    ASSERT_EQ(ruler->leftOffset(), -10) << "no scroll range: the lead-in";
    mouse(ruler, QEvent::MouseButtonPress, 14, Qt::LeftButton);
    // The marker moves on the press, before any release. Pixel 14 is 4 pixels behind the lead-in
    // of 10, so at 36000 ms per pixel the time is 144000, well inside the composition.
    EXPECT_EQ(stage.markers.marker.position, (14 - 10) * 36000);
    // The marker's owner changes the position (playback): the ruler's picker follows.
    stage.markers.moveTo(72000);
    EXPECT_EQ(ruler->position(), 72000);
    mouse(ruler, QEvent::MouseButtonRelease, 14, Qt::NoButton);
}

TEST(TimelineRuler, DragsNearTheEdgesScrollAndClamp)
{
    PanelStage stage;
    stage.withComposition(600000);
    stage.widen(600000);
    stage.panel.setScale(17); // 50 ms per pixel: 12000 pixels of timeline
    TimelineRuler* ruler = stage.ruler();
    QScrollBar* bar = stage.view()->horizontalScrollBar();
    ASSERT_GT(bar->maximum(), 1000);
    // Starting from the middle leaves room for scroll steps both ways, so the range itself does
    // not limit them.
    bar->setValue(bar->maximum() / 2);
    const int middle = bar->value();

    mouse(ruler, QEvent::MouseButtonPress, 400, Qt::LeftButton);
    mouse(ruler, QEvent::MouseMove, 3, Qt::LeftButton);
    // A move close to the left edge scrolls by one step of 30. The time is then taken with the
    // offset after that step, so the marker stays under the pointer.
    EXPECT_EQ(bar->value(), middle - 30);
    EXPECT_EQ(stage.markers.marker.position, qint64((ruler->leftOffset() + 3) * 50.0));
    mouse(ruler, QEvent::MouseMove, -4, Qt::LeftButton);
    EXPECT_EQ(bar->value(), middle - 60);
    EXPECT_EQ(stage.markers.marker.position, qint64(ruler->leftOffset() * 50.0)) << "x clamped to 0";
    // Far beyond the right edge the bar goes one step back, from -60 to -30, and x is held at the
    // width minus 10.
    mouse(ruler, QEvent::MouseMove, ruler->width() + 50, Qt::LeftButton);
    EXPECT_EQ(bar->value(), middle - 30);
    EXPECT_EQ(stage.markers.marker.position, qint64((ruler->leftOffset() + ruler->width() - 10) * 50.0));
    mouse(ruler, QEvent::MouseButtonRelease, 200, Qt::NoButton);

    // At the start of the timeline the position stays at the composition's start.
    bar->setValue(bar->minimum());
    mouse(ruler, QEvent::MouseButtonPress, 2, Qt::LeftButton);
    mouse(ruler, QEvent::MouseButtonRelease, 2, Qt::NoButton);
    EXPECT_EQ(stage.markers.marker.position, 0);
}

// Qt keeps override cursors on a stack shared by the whole application. The ruler may remove just
// the one it pushed itself; one pop too many would take away a busy cursor set elsewhere, and one
// too few would leave the resize cursor behind.
TEST(TimelineRuler, CursorPushedBeforeSurvivesHoverPressDragAndLeave)
{
    PanelStage stage;
    stage.withComposition(60000);
    stage.panel.setScale(0);
    TimelineRuler* ruler = stage.ruler();
    // The picker needs a picture to have an area that the pointer can hit.
    QPixmap picker(9, 20);
    picker.fill(Qt::red);
    ruler->setMarkerIndicator(picker);
    QApplication::setOverrideCursor(Qt::BusyCursor);

    const int onPicker = ruler->pickerRect().center().x();
    mouse(ruler, QEvent::MouseMove, onPicker, Qt::NoButton); // hover: the resize cursor
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::SizeHorCursor);
    // A second move over the picker must not push a second resize cursor, since the later clean-up
    // would then leave one on the stack.
    mouse(ruler, QEvent::MouseMove, onPicker, Qt::NoButton);
    mouse(ruler, QEvent::MouseButtonPress, onPicker, Qt::LeftButton);
    mouse(ruler, QEvent::MouseMove, 300, Qt::LeftButton);
    mouse(ruler, QEvent::MouseMove, 600, Qt::LeftButton);
    mouse(ruler, QEvent::MouseButtonRelease, 600, Qt::NoButton);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::BusyCursor);
    mouse(ruler, QEvent::MouseMove, 100, Qt::NoButton); // away from the picker
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(ruler, &leave);
    // The second leave finds no cursor of the ruler's own, and must leave the busy cursor alone.
    QApplication::sendEvent(ruler, &leave);
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::BusyCursor);
    // Takes off the cursor pushed by the test. Anything still there afterwards would have been
    // left by the ruler.
    QApplication::restoreOverrideCursor();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the stack is balanced";
}

// Asking for focus does not depend on having something to move: one click gives one request, both
// in an empty panel and on a ruler with neither scroll bar nor marker.
TEST(TimelineRuler, WithoutAMarkerClicksChangeNothingButStillAskForFocus)
{
    PanelStage stage;
    stage.panel.setScale(0);
    TimelineRuler* ruler = stage.ruler();
    QSignalSpy focus(ruler, &TimelineRuler::focusRequested);
    mouse(ruler, QEvent::MouseButtonPress, 300, Qt::LeftButton);
    mouse(ruler, QEvent::MouseButtonRelease, 300, Qt::NoButton);
    EXPECT_EQ(ruler->position(), 0);
    EXPECT_EQ(focus.count(), 1);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    TimelineRuler unbound;
    unbound.resize(400, 20);
    unbound.setTicksCount(0); // no tick interval: painting draws nothing and divides by nothing
    unbound.setBigIntervalTime(3);
    (void)unbound.grab();
    unbound.setTicksCount(5);
    (void)unbound.grab();
    QSignalSpy unboundFocus(&unbound, &TimelineRuler::focusRequested);
    // Pixel 3 is close enough to the edge to scroll during a drag, and here there is no scroll bar
    // to move.
    mouse(&unbound, QEvent::MouseButtonPress, 3, Qt::LeftButton);
    mouse(&unbound, QEvent::MouseButtonRelease, 3, Qt::NoButton);
    EXPECT_EQ(unboundFocus.count(), 1);
}

// The offset is the bar's value plus the left margin, so 500 + 76 gives 576. Without a range, or
// when the sum is 0, the begin padding is returned as a negative lead-in instead. The padding is
// not subtracted elsewhere, or the last case would give 566.
TEST(TimelineRuler, LeftOffset)
{
    TimelineRuler ruler;
    EXPECT_EQ(ruler.leftOffset(), 0) << "no scroll bar";
    QScrollBar bar(Qt::Horizontal);
    ruler.setScrollBar(&bar);
    ruler.setBeginPadding(10);
    ruler.setLeftMargin(76);
    bar.setRange(0, 0);
    EXPECT_EQ(ruler.leftOffset(), -10) << "no range";
    bar.setRange(-100, 1000);
    bar.setValue(-76);
    EXPECT_EQ(ruler.leftOffset(), -10) << "value + margin is 0";
    bar.setValue(500);
    EXPECT_EQ(ruler.leftOffset(), 576);
}

} // namespace
