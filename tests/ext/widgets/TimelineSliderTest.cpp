/*
 * Checks how a slider turns times in milliseconds into positions from 0 to 1000 and back, when it
 * announces a new time, and which tooltip it shows under the pointer. Each test gets a fresh
 * slider already on screen, sets a time range where it needs one, then drives the slider by calls,
 * clicks, drags or hovering. Signal spies are created after that setup, so the signals it causes
 * are not counted.
 */
#include "WidgetTesting.h"

#include "widget/MSliderThumb.h"
#include "widget/MTimelineSlider.h"

#include <QSignalSpy>
#include <QToolTip>

namespace {

// 212 pixels wide with the groove offset 6: the scale is 200 pixels, one pixel is 5 positions.
class TimelineSliderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        slider.setOrientation(Qt::Horizontal);
        slider.resize(212, 20);
        WidgetTesting::showWindow(slider);
        // Asked for without a name, this takes whichever thumb is found, which is enough while the
        // slider has just one.
        thumb = slider.findChild<MSliderThumb*>();
        ASSERT_TRUE(thumb);
    }

    // Gives a marker text when no tooltip is up, so a failed comparison says so instead of showing
    // an empty string.
    QString hoverAt(int x)
    {
        // A move to where the pointer already is does not arrive, so come from one pixel aside.
        QTest::mouseMove(&slider, QPoint(x > 0 ? x - 1 : x + 1, 3));
        QTest::mouseMove(&slider, QPoint(x, 3));
        return QToolTip::isVisible() ? QToolTip::text() : QString("(no tooltip)");
    }

    MTimelineSlider slider;
    MSliderThumb* thumb = nullptr;
};

} // namespace

TEST_F(TimelineSliderTest, NewSliderCoversPositionsZeroToAThousandAtTimeZero)
{
    MTimelineSlider fresh;
    EXPECT_EQ(fresh.minimum(), 0);
    EXPECT_EQ(fresh.maximum(), 1000);
    EXPECT_EQ(fresh.startTime(), 0);
    EXPECT_EQ(fresh.endTime(), 0);
    EXPECT_EQ(fresh.time(), 0);
    EXPECT_TRUE(fresh.displayFormatList().isEmpty());
    EXPECT_TRUE(fresh.hasMouseTracking());

    // This hovers over the fixture's slider, which is the one on screen. Its time range is still
    // empty, so the middle of the groove also stands for time 0, and without a format list the
    // text has hours, minutes and seconds.
    EXPECT_EQ(hoverAt(106), "00:00:00");
}

TEST_F(TimelineSliderTest, TimesMapToPositionsAndBack)
{
    struct Case
    {
        qint64 start, end, time;
        int position;
    };
    for (const Case& c : {
             Case { 0, 60000, 30000, 500 },
             Case { 10000, 20000, 15000, 500 },
             Case { 10000, 20000, 20000, 1000 },
             Case { 10000, 20000, 5000, 0 }, // outside the range: the nearest end
             Case { 10000, 20000, 25000, 1000 },
             Case { 0, 60000, 30040, 501 }, // 500.67 rounds up
             Case { 0, 60000, 30020, 500 }, // 500.33 rounds down
             Case { 5000, 5000, 5000, 0 }, // an empty range
             Case { 0, 7200000, 3600000, 500 },
         }) {
        // The slider is reused for all rows, so the range must be set before anything is
        // converted. For 10000 to 20000, time 15000 is 5000 of 10000 ms, half the scale, hence
        // position 500.
        slider.setTimeRange(c.start, c.end);
        EXPECT_EQ(slider.time2position(c.time), c.position) << c.start << ".." << c.end << " " << c.time;
        slider.setTime(c.time);
        EXPECT_EQ(slider.value(), c.position) << c.time;
    }

    struct Back
    {
        qint64 start, end;
        int position;
        qint64 time;
    };
    // A position is a share of the range added to its start: 500 of 1000 over 0 to 60000 gives
    // 30000. With an empty range the share is 0 ms, so 700 gives the start, 5000.
    for (const Back& c : {
             Back { 10000, 20000, 1000, 20000 },
             Back { 10000, 20000, 0, 10000 },
             Back { 0, 60000, 500, 30000 },
             Back { 0, 1, 500, 1 }, // 0.5 ms rounds up
             Back { 0, 60000, 2000, 60000 }, // clamped to the range of positions
             Back { 0, 60000, -5, 0 },
             Back { 5000, 5000, 700, 5000 },
         }) {
        slider.setTimeRange(c.start, c.end);
        EXPECT_EQ(slider.position2time(c.position), c.time) << c.start << ".." << c.end << " " << c.position;
    }
}

TEST_F(TimelineSliderTest, ClickingTheGrooveAnnouncesTheTimeOnce)
{
    slider.setTimeRange(0, 60000);
    QSignalSpy times(&slider, &MTimelineSlider::timeChanged);
    // Pixel 106 is 100 pixels into the scale, so position 500 and half of 60000 ms. The thumb's
    // left edge is then 106 - 7 = 99.
    QTest::mouseClick(&slider, Qt::LeftButton, {}, QPoint(106, 10));
    ASSERT_EQ(times.count(), 1);
    EXPECT_EQ(times[0][0].toLongLong(), 30000);
    EXPECT_EQ(slider.time(), 30000);
    EXPECT_EQ(thumb->x(), 99);
}

TEST_F(TimelineSliderTest, DraggingTheThumbAnnouncesEachNewTimeOnce)
{
    slider.setTimeRange(0, 200000); // 1000 ms per pixel
    QSignalSpy times(&slider, &MTimelineSlider::timeChanged);
    QTest::mousePress(thumb, Qt::LeftButton, {}, QPoint(7, 7));
    // Pixel 16 is 10 pixels into the scale, so 10000 ms; 26 gives 20000 and 56 gives 50000. The
    // repeated 26 brings no new time, so four moves make three signals, although a plain slider
    // announces each dragged value twice.
    for (int x : { 16, 26, 26, 56 })
        QTest::mouseMove(thumb, thumb->mapFromParent(QPoint(x, 7)));
    QTest::mouseRelease(thumb, Qt::LeftButton, {}, thumb->mapFromParent(QPoint(56, 7)));
    ASSERT_EQ(times.count(), 3);
    EXPECT_EQ(times[0][0].toLongLong(), 10000);
    EXPECT_EQ(times[1][0].toLongLong(), 20000);
    EXPECT_EQ(times[2][0].toLongLong(), 50000);
}

TEST_F(TimelineSliderTest, SetTimeAnnouncesOnlyANewTime)
{
    slider.setTimeRange(0, 60000);
    QSignalSpy times(&slider, &MTimelineSlider::timeChanged);
    slider.setTime(30000);
    slider.setTime(30000);
    ASSERT_EQ(times.count(), 1);
    // Reading by name also checks that the time is a registered property; an unknown name would
    // convert to 0.
    EXPECT_EQ(slider.property("time").toLongLong(), 30000);
}

TEST_F(TimelineSliderTest, ChangingTheRangeKeepsTheThumbAtItsTime)
{
    slider.setTimeRange(0, 60000);
    slider.setTime(30000);
    QSignalSpy times(&slider, &MTimelineSlider::timeChanged);

    // 30000 is now a quarter of the range, so the thumb moves to 50 + 6 - 7 = 49 while the time
    // stays.
    slider.setEndTime(120000);
    EXPECT_EQ(slider.value(), 250);
    EXPECT_EQ(thumb->x(), 49);
    // 10000 of the remaining 100000 ms is a tenth, position 100. The position has changed twice by
    // now, yet no time is announced because the time itself has not.
    slider.setStartTime(20000);
    EXPECT_EQ(slider.value(), 100);
    EXPECT_EQ(slider.time(), 30000);
    EXPECT_EQ(times.count(), 0);

    // A time the new range no longer holds moves to the nearest end.
    slider.setStartTime(40000);
    EXPECT_EQ(slider.value(), 0);
    EXPECT_EQ(slider.time(), 40000);
    // This is the first real change of time, from 30000 to 40000, so it is announced.
    EXPECT_EQ(times.count(), 1);
}

TEST_F(TimelineSliderTest, ResetReturnsToZeroSilently)
{
    slider.setTimeRange(0, 60000);
    slider.setTime(30000);
    QSignalSpy times(&slider, &MTimelineSlider::timeChanged);
    QSignalSpy values(&slider, &MTimelineSlider::valueChanged);
    slider.reset();
    EXPECT_EQ(slider.value(), 0);
    EXPECT_EQ(slider.time(), 0);
    // Since no valueChanged goes out, the thumb is checked separately to make sure that it follows
    // a silent change.
    EXPECT_EQ(thumb->value(), 0);
    EXPECT_EQ(thumb->x(), -1) << "the thumb shows the reset position";
    EXPECT_EQ(times.count(), 0);
    EXPECT_EQ(values.count(), 0);
}

// With 6 000 000 ms over 200 pixels every pixel is 30 s.
TEST_F(TimelineSliderTest, HoverShowsTheTimeInTheMostExactFormat)
{
    slider.setTimeRange(0, 6000000);
    struct Case
    {
        QStringList formats;
        int x;
        QString text;
    };
    const QStringList minutesFirst = { "mm:ss", "hh:mm:ss" };
    // Pixel 17 is 11 pixels into the scale: 11 * 30 s = 330 s, or 05:30. Pixel 137 is 131 pixels
    // in: 3930 s, or 01:05:30.
    for (const Case& c : {
             Case { {}, 17, "00:05:30" }, Case { minutesFirst, 17, "05:30" }, // both exact: the first wins
             Case { minutesFirst, 137, "01:05:30" }, // minutes alone would lose the hour
             Case { minutesFirst, 0, "00:00" }, // before the groove: the start
             Case { minutesFirst, 211, "01:40:00" }, // beyond it: the end
             Case { { "hh:mm", "h:mm:ss" }, 17, "0:05:30" }, // the seconds count
             Case { { "not a time", "mm:ss" }, 17, "05:30" }, // a format that cannot be read back never wins
         }) {
        slider.setDisplayFormatList(c.formats);
        EXPECT_EQ(hoverAt(c.x), c.text) << c.formats.join(",").toStdString() << " at " << c.x;
    }
}

TEST_F(TimelineSliderTest, HoverTimeWrapsAfterADay)
{
    slider.setTimeRange(0, 25 * 3600 * 1000LL);
    // The end is 25 hours, and the text shows a time of day, so 24 hours drop out and one remains.
    EXPECT_EQ(hoverAt(211), "01:00:00");
    EXPECT_EQ(hoverAt(6), "00:00:00");
}
