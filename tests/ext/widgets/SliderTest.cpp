#include "WidgetTesting.h"

#include "widget/MMagnet.h"
#include "widget/MMagnetSliderThumbPoint.h"
#include "widget/MSlider.h"
#include "widget/MSliderThumb.h"

#include <QSignalSpy>

namespace {

// A fixed point for magnet tests.
class Point : public MMagnetAbstractPoint
{
public:
    explicit Point(int position)
        : m_position(position)
    { }
    int position() const override { return m_position; }

private:
    int m_position;
};

MSliderThumb* thumbNamed(const MSlider& slider, const QString& name)
{
    for (MSliderThumb* thumb : slider.findChildren<MSliderThumb*>())
        if (thumb->styleTag() == name)
            return thumb;
    return nullptr;
}

// The point of a thumb that marks its value, in the slider's coordinates.
QPoint valuePoint(const MSliderThumb* thumb)
{
    return thumb->pos() + QPoint(thumb->pointOffset(), thumb->height() / 2);
}

// A horizontal slider 0 ... 1000, 212 pixels wide: with the groove offset 6 the scale is 200 pixels long, so one
// pixel is 5 values.
class SliderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        slider.setOrientation(Qt::Horizontal);
        slider.setRange(0, 1000);
        slider.resize(212, 20);
        WidgetTesting::showWindow(slider);
        defaultThumb = thumbNamed(slider, "default");
        ASSERT_TRUE(defaultThumb);
    }

    // Drags a thumb by its value point to x on the slider.
    static void drag(MSliderThumb* thumb, int toX, const QVector<int>& viaX = {})
    {
        const QPoint grip(thumb->pointOffset(), thumb->height() / 2);
        QTest::mousePress(thumb, Qt::LeftButton, {}, grip);
        for (int x : viaX)
            QTest::mouseMove(thumb, thumb->mapFromParent(QPoint(x, thumb->y() + grip.y())));
        QTest::mouseMove(thumb, thumb->mapFromParent(QPoint(toX, thumb->y() + grip.y())));
        QTest::mouseRelease(thumb, Qt::LeftButton, {}, thumb->mapFromParent(QPoint(toX, thumb->y() + grip.y())));
    }

    static void click(QWidget* widget, const QPoint& pos) { QTest::mouseClick(widget, Qt::LeftButton, {}, pos); }

    MSlider slider;
    MSliderThumb* defaultThumb = nullptr;
};

} // namespace

TEST_F(SliderTest, NewSliderHasOnlyTheDefaultThumbBoundToItsValue)
{
    MSlider fresh;
    EXPECT_EQ(fresh.orientation(), Qt::Vertical);
    EXPECT_EQ(fresh.grooveOffset(), 6);
    const QList<MSliderThumb*> thumbs = fresh.findChildren<MSliderThumb*>();
    ASSERT_EQ(thumbs.size(), 1);
    EXPECT_EQ(thumbs[0]->styleTag(), "default");
    EXPECT_EQ(thumbs[0]->size(), QSize(14, 14));
    EXPECT_EQ(thumbs[0]->focusPolicy(), Qt::ClickFocus);

    slider.setValue(300);
    EXPECT_EQ(defaultThumb->value(), 300);
}

TEST_F(SliderTest, ValuesMapToThumbPositions)
{
    struct Case
    {
        int value, left;
    };
    for (const Case& c : { Case { 500, 99 }, Case { 0, -1 }, Case { 1000, 199 }, Case { 250, 49 }, Case { 3, -1 } }) {
        slider.setValue(c.value);
        EXPECT_EQ(defaultThumb->x(), c.left) << c.value;
        EXPECT_EQ(defaultThumb->y(), 0) << c.value;
    }

    // A vertical slider has its minimum at the top; parentMargin sets the distance across the groove.
    slider.setOrientation(Qt::Vertical);
    slider.resize(20, 212);
    defaultThumb->setParentMargin(3);
    slider.setValue(250);
    EXPECT_EQ(defaultThumb->pos(), QPoint(3, 49));
}

TEST_F(SliderTest, PointsMapToValuesClampedAtTheEnds)
{
    struct Case
    {
        int x, value;
    };
    for (const Case& c : { Case { 106, 500 }, Case { 6, 0 }, Case { 206, 1000 }, Case { -50, 0 }, Case { 0, 0 },
             Case { 211, 1000 }, Case { 500, 1000 }, Case { 7, 5 }, Case { 8, 10 } })
        EXPECT_EQ(slider.pointToValue(QPoint(c.x, 10)), c.value) << c.x;
}

TEST_F(SliderTest, ThumbsFollowSizeRangeAndGrooveOffset)
{
    slider.setValue(500);
    slider.resize(412, 20);
    EXPECT_EQ(defaultThumb->x(), 199); // 200 + 6 - 7

    slider.setMaximum(2000);
    EXPECT_EQ(slider.value(), 500);
    EXPECT_EQ(defaultThumb->x(), 99); // a quarter of 400

    slider.setGrooveOffset(16);
    EXPECT_EQ(defaultThumb->x(), 104); // a quarter of 380, + 16 - 7

    defaultThumb->setPointOffset(0);
    EXPECT_EQ(defaultThumb->x(), 111);
}

TEST_F(SliderTest, DraggingTheDefaultThumbSetsTheValueAndAnnouncesItTwice)
{
    QSignalSpy values(&slider, &MSlider::valueChanged);
    QSignalSpy pressed(&slider, &MSlider::sliderPressed);
    QSignalSpy released(&slider, &MSlider::sliderReleased);
    QSignalSpy started(defaultThumb, &MSliderThumb::dragStarted);
    QSignalSpy finished(defaultThumb, &MSliderThumb::dragFinished);

    drag(defaultThumb, 106, { 40, 80 });
    EXPECT_EQ(slider.value(), 500);
    EXPECT_EQ(defaultThumb->value(), 500);
    EXPECT_EQ(defaultThumb->x(), 99);
    EXPECT_FALSE(defaultThumb->isChecked()) << "a drag never selects";
    EXPECT_EQ(started.count(), 1);
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(pressed.count(), 1);
    EXPECT_EQ(released.count(), 1);
    // Three moves that change the value, each announced twice.
    ASSERT_EQ(values.count(), 6);
    EXPECT_EQ(values.last()[0].toInt(), 500);
    EXPECT_EQ(values[values.count() - 2][0].toInt(), 500);
}

TEST_F(SliderTest, GrooveClicksMoveTheCurrentThumbOrElseTheDefaultOne)
{
    MSliderThumb* marker = slider.addThumb("marker");
    EXPECT_TRUE(marker->isVisible()) << "added to a slider on screen";
    marker->setValue(800);
    QSignalSpy pressed(&slider, &MSlider::sliderPressed);
    QSignalSpy released(&slider, &MSlider::sliderReleased);

    click(&slider, QPoint(56, 10));
    EXPECT_EQ(slider.value(), 250);
    EXPECT_EQ(marker->value(), 800);
    EXPECT_EQ(pressed.count(), 1);
    EXPECT_EQ(released.count(), 1);

    click(marker, valuePoint(marker) - marker->pos()); // select it
    ASSERT_TRUE(marker->isChecked());
    click(&slider, QPoint(186, 10));
    EXPECT_EQ(marker->value(), 900);
    EXPECT_EQ(slider.value(), 250);

    // A press held and moved keeps moving the same thumb.
    QTest::mousePress(&slider, Qt::LeftButton, {}, QPoint(150, 10));
    QTest::mouseMove(&slider, QPoint(160, 10));
    QTest::mouseRelease(&slider, Qt::LeftButton, {}, QPoint(160, 10));
    EXPECT_EQ(marker->value(), 770);
}

TEST_F(SliderTest, ClicksSelectOneThumbAtATime)
{
    MSliderThumb* a = slider.addThumb("a");
    MSliderThumb* b = slider.addThumb("b");
    a->setValue(200);
    b->setValue(700);
    const auto clickThumb = [&](MSliderThumb* thumb) { click(thumb, QPoint(7, 7)); };

    clickThumb(a);
    EXPECT_TRUE(a->isChecked());
    clickThumb(b);
    EXPECT_TRUE(b->isChecked());
    EXPECT_FALSE(a->isChecked());
    clickThumb(b);
    EXPECT_FALSE(b->isChecked());

    // Nothing selected: the default thumb is current again.
    click(&slider, QPoint(106, 10));
    EXPECT_EQ(slider.value(), 500);
    EXPECT_EQ(a->value(), 200);
    EXPECT_EQ(b->value(), 700);

    // A thumb that is not selectable never becomes checked.
    a->setSelectable(false);
    clickThumb(a);
    EXPECT_FALSE(a->isChecked());
}

TEST_F(SliderTest, WheelAndArrowKeysOnlyAnnounceSteps)
{
    MSliderThumb* a = slider.addThumb("a");
    a->setValue(400);
    slider.setValue(100);
    QSignalSpy steps(a, &MSliderThumb::stepped);

    struct Case
    {
        int key, factor;
    };
    const Case keys[] = { { Qt::Key_Up, 120 }, { Qt::Key_Right, 120 }, { Qt::Key_Left, -120 }, { Qt::Key_Down, -120 } };
    for (const Case& c : keys)
        QTest::keyClick(a, Qt::Key(c.key));
    WidgetTesting::wheel(a, QPoint(7, 7), 240);
    WidgetTesting::wheel(a, QPoint(7, 7), -120);
    ASSERT_EQ(steps.count(), 6);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(steps[i][0].toInt(), keys[i].factor) << i;
    EXPECT_EQ(steps[4][0].toInt(), 240);
    EXPECT_EQ(steps[5][0].toInt(), -120);

    // The slider forwards them to the current thumb, and does nothing while there is none.
    steps.clear();
    QTest::keyClick(&slider, Qt::Key_Up);
    EXPECT_FALSE(WidgetTesting::wheel(&slider, QPoint(50, 10), 120));
    EXPECT_EQ(steps.count(), 0);
    click(a, QPoint(7, 7));
    QTest::keyClick(&slider, Qt::Key_Down);
    EXPECT_TRUE(WidgetTesting::wheel(&slider, QPoint(50, 10), 120));
    ASSERT_EQ(steps.count(), 2);
    EXPECT_EQ(steps[0][0].toInt(), -120);
    EXPECT_EQ(steps[1][0].toInt(), 120);

    EXPECT_EQ(a->value(), 400);
    EXPECT_EQ(slider.value(), 100);
}

TEST(MMagnet, CapturesWithinTheDistanceOfTheDirection)
{
    // Point at 60; approaching it takes 5 from below and 3 from above, leaving it takes 2 either way.
    const MMagnet::Magnetism magnetism { 5, 2, 3, 2 };
    struct Case
    {
        int from, to, expected;
    };
    for (const Case& c : {
             Case { 50, 56, 60 }, // approaching upwards within 5
             Case { 50, 55, 60 }, // exactly at the distance
             Case { 50, 54, 54 }, // too far
             Case { 50, 65, 60 }, // overshooting by 5 still captures
             Case { 70, 63, 60 }, // approaching downwards within 3
             Case { 70, 64, 64 }, Case { 60, 61, 60 }, // leaving upwards within 2 stays
             Case { 60, 63, 63 }, // leaving upwards beyond 2
             Case { 60, 58, 60 }, // leaving downwards within 2 stays
             Case { 60, 57, 57 }, Case { 54, 54, 54 }, // no motion never captures
         }) {
        MMagnet magnet(c.from);
        Point point(60);
        magnet.attachPoint(&point, magnetism);
        EXPECT_EQ(magnet.moveTo(c.to), c.expected) << c.from << " -> " << c.to;
        EXPECT_EQ(magnet.position(), c.expected);
    }
}

TEST(MMagnet, FirstCapturingPointWinsAndDetachedPointsAreFree)
{
    MMagnet magnet(0);
    Point near(10), far(12);
    magnet.attachPoint(&near, { 5, 0, 0, 0 });
    magnet.attachPoint(&far, { 5, 0, 0, 0 });
    const int first = magnet.moveTo(11);
    EXPECT_TRUE(first == 10 || first == 12);

    magnet.detachPoint(&near);
    magnet.detachPoint(&far);
    EXPECT_EQ(magnet.moveTo(11), 11);

    magnet.attachPoint(&near, { 1, 0, 0, 0 });
    magnet.attachPoint(&near, { 0, 0, 0, 0 }); // replaces the distances
    EXPECT_EQ(magnet.moveTo(20), 20);
}

// A dragged thumb snaps onto another thumb within the magnet's distance and passes freely outside it.
TEST_F(SliderTest, DraggedThumbSnapsToAMagnetPoint)
{
    MSliderThumb* anchor = slider.addThumb("anchor");
    anchor->setValue(500);
    MSliderThumb* moving = slider.addThumb("moving");
    MMagnetSliderThumbPoint anchorPoint(anchor);
    moving->magnet()->attachPoint(&anchorPoint, { 25, 10, 15, 10 });

    struct Case
    {
        int x, value;
    };
    // Drags in sequence: the magnet remembers where the last one ended, which decides approaching or leaving.
    for (const Case& c : {
             Case { 60, 270 }, // far away
             Case { 102, 500 }, // 480 approaches from below within 25
             Case { 107, 500 }, // 505 leaves upwards within 10
             Case { 109, 515 }, // 515 leaves beyond 10
             Case { 104, 500 }, // 490 approaches from above within 15
             Case { 103, 485 }, // 485 leaves downwards beyond 10
             Case { 108, 500 }, // 510 approaches from below within 25
         }) {
        drag(moving, c.x);
        EXPECT_EQ(moving->value(), c.value) << c.x;
    }
}

// Two thumbs that bound each other, as a range selection does: dragging one past the other stops on it.
TEST_F(SliderTest, BoundedThumbsNeverCross)
{
    MSliderThumb* in = slider.addThumb("in");
    MSliderThumb* out = slider.addThumb("out");
    in->setValue(200);
    out->setValue(600);
    // A thumb announces every set value, changed or not, so each bound is only passed on when it moves.
    QObject::connect(in, &MSliderThumb::valueChanged, out, [out](int value) {
        if (out->minimum() != value)
            out->setMinimum(value);
    });
    QObject::connect(out, &MSliderThumb::valueChanged, in, [in](int value) {
        if (in->maximum() != value)
            in->setMaximum(value);
    });
    out->setMinimum(in->value());
    in->setMaximum(out->value());

    drag(out, 20, { 60 });
    EXPECT_EQ(out->value(), 200);
    drag(out, 150);
    EXPECT_EQ(out->value(), 720);
    drag(in, 200, { 140, 180 });
    EXPECT_EQ(in->value(), 720);
    EXPECT_LE(in->x(), out->x());
}

TEST_F(SliderTest, HigherZOrderLiesOnTop)
{
    MSliderThumb* a = slider.addThumb("a");
    MSliderThumb* b = slider.addThumb("b");
    for (MSliderThumb* thumb : { defaultThumb, a, b })
        thumb->setValue(500);
    const QPoint overlap(106, 7);

    a->setZOrder(2);
    EXPECT_EQ(slider.childAt(overlap), a);
    a->setZOrder(-1);
    EXPECT_EQ(slider.childAt(overlap), defaultThumb) << "equal zOrders: the later name on top";
    b->setZOrder(1);
    EXPECT_EQ(slider.childAt(overlap), b);
}

TEST_F(SliderTest, RemovingTheCurrentAndTheDefaultThumbIsSafe)
{
    MSliderThumb* a = slider.addThumb("a");
    a->setValue(300);
    click(a, QPoint(7, 7));
    ASSERT_TRUE(a->isChecked());
    slider.removeThumb("a");
    EXPECT_FALSE(thumbNamed(slider, "a"));

    // No current thumb: wheel does nothing, and a groove click moves the default thumb.
    EXPECT_FALSE(WidgetTesting::wheel(&slider, QPoint(50, 10), 120));
    click(&slider, QPoint(56, 10));
    EXPECT_EQ(defaultThumb->value(), 250);

    slider.removeThumb("default");
    EXPECT_TRUE(slider.findChildren<MSliderThumb*>().isEmpty());
    QSignalSpy values(&slider, &MSlider::valueChanged);
    slider.setValue(5);
    EXPECT_EQ(values.count(), 1);
    click(&slider, QPoint(100, 10));
    EXPECT_EQ(slider.value(), 5);

    // Adding "default" again binds the new thumb.
    MSliderThumb* fresh = slider.addThumb("default");
    slider.setValue(700);
    EXPECT_EQ(fresh->value(), 700);
    EXPECT_EQ(values.count(), 2);
}

// The plain slider that renders the groove lives beside the slider, under the same parent, and goes with it.
TEST(MSlider, GrooveHelperGoesWithTheSlider)
{
    QWidget parent;
    auto* slider = new MSlider(&parent);
    EXPECT_EQ(parent.findChildren<QSlider*>().size(), 2);
    delete slider;
    EXPECT_TRUE(parent.findChildren<QSlider*>().isEmpty());
}

TEST_F(SliderTest, AddingANameAgainReplacesTheThumb)
{
    slider.addThumb("a");
    MSliderThumb* second = slider.addThumb("a");
    const QList<MSliderThumb*> thumbs = slider.findChildren<MSliderThumb*>();
    EXPECT_EQ(thumbs.size(), 2);
    EXPECT_TRUE(thumbs.contains(second));
}

// The groove is painted from the theme's fragment, exactly as long as the value scale.
TEST_F(SliderTest, GrooveIsPaintedFromTheEmptyStyleAlongTheScale)
{
    const QImage plain = WidgetTesting::renderImage(slider);
    defaultThumb->hide();
    slider.setGrooveEmptyStyle("background: rgb(255, 0, 0); height: 4px;");
    const QImage image = WidgetTesting::renderImage(slider);
    const int y = slider.height() / 2;
    EXPECT_EQ(image.pixel(106, y), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(7, y), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(204, y), qRgb(255, 0, 0));
    EXPECT_NE(image.pixel(3, y), qRgb(255, 0, 0));
    EXPECT_NE(image.pixel(209, y), qRgb(255, 0, 0));
    EXPECT_NE(plain.pixel(106, y), qRgb(255, 0, 0));

    slider.setGrooveNormalStyle("background: rgb(0, 255, 0);");
    EXPECT_EQ(WidgetTesting::renderImage(slider).pixel(106, y), qRgb(255, 0, 0)) << "kept for the theme only";
}
