/*
 * Builds title items from small SVG texts, changes their time, pen, size or styling, and checks
 * getters, signal counts or rendered pixels. The timing tests share one document split into a 4000
 * ms main part and a 1000 ms conclusion, from which their expected times follow. The drawing tests
 * call paint() directly, with null for the option and the widget. An item keeps its state from
 * step to step, so the order of calls within a test matters.
 */
#include "KQt/Scene/TitleSvgItem.h"

#include "SvgTestSupport.h"

#include <QPen>
#include <QSignalSpy>
#include <QStyleOptionGraphicsItem>

#include <climits>

using namespace SvgTest;

namespace {

// Total 5000 ms, the last 1000 ms of which are the conclusion.
const QString concluded = svg("<rect width=\"100\" height=\"100\" fill=\"#0000ff\">"
                              "<animate attributeName=\"x\" dur=\"5s\" from=\"0\" to=\"0\"/>"
                              "<animate id=\"CONCLUSION\" attributeName=\"y\" begin=\"4s\" dur=\"1s\" from=\"0\" "
                              "to=\"0\"/></rect>");

// Speed divides the time both moving parts take, and the held state fills the rest of the clip. At
// speed 2 in a 10000 ms clip the main part takes 4000 / 2 = 2000 ms and the conclusion 1000 / 2 =
// 500 ms, so it starts at 9500. Item time 9750 is then 250 ms into it, which gives 4000 + 250 * 2
// = 4500.
TEST(TitleSvgItem, StretchesItsTimeAroundTheHeldState)
{
    struct Case
    {
        double speed;
        int duration;
        int itemTime;
        int documentTime;
    };
    const Case cases[] = {
        { 1.0, 10000, 0, 0 },
        { 1.0, 10000, 3999, 3999 },
        { 1.0, 10000, 4000, 4000 },
        { 1.0, 10000, 9000, 4000 }, // held
        { 1.0, 10000, 9500, 4500 }, // conclusion
        { 1.0, 10000, 10000, 5000 },
        { 1.0, 5500, 5000, 4000 }, // held at least 1000 ms: the conclusion starts at 5000...
        { 1.0, 5500, 5500, 4500 }, // ...so only half of it plays
        { 2.0, 10000, 1000, 2000 },
        { 2.0, 10000, 2000, 4000 }, // main part ends at 2000
        { 2.0, 10000, 9500, 4000 }, // conclusion starts at 9500
        { 2.0, 10000, 9750, 4500 },
    };
    TitleSvgItem item(concluded);
    EXPECT_EQ(item.documentDuration(), 5000);
    EXPECT_EQ(item.documentFullViewTime(), 4000);
    // One item runs through the whole table, so a value left over from the previous row would show
    // up as a wrong document time.
    for (const Case& c : cases) {
        item.setAnimationSpeed(c.speed);
        item.setDuration(c.duration);
        item.setCurrentTime(c.itemTime);
        EXPECT_EQ(item.documentTime(), c.documentTime)
            << "speed " << c.speed << " duration " << c.duration << " t " << c.itemTime;
    }

    // With no element marked as conclusion there is nothing to play at the end of the clip: from
    // 3000 ms on the last state is held up to and including 10000.
    TitleSvgItem withoutConclusion(svg("<rect width=\"9\" height=\"9\"><animate attributeName=\"x\" dur=\"3s\" "
                                       "from=\"0\" to=\"9\"/></rect>"));
    withoutConclusion.setDuration(10000);
    for (int t : { 3000, 6000, 10000 }) {
        withoutConclusion.setCurrentTime(t);
        EXPECT_EQ(withoutConclusion.documentTime(), 3000) << t;
    }
    // The last row left this item at 9750; moving the other item must not have changed it.
    EXPECT_EQ(item.property("currentTime").toInt(), 9750);
    EXPECT_EQ(item.type(), QGraphicsItem::UserType + 1);
}

// At speed 0 the main part never ends, since its length would be 4000 / 0, so neither the clip's
// length nor the item time may move the document off 0. The second half checks that products and
// sums beyond the int range stop at its limits instead of wrapping round.
TEST(TitleSvgItem, SpeedZeroHoldsTheStartAndExtremeTimesStayInRange)
{
    // The title editor's speed control goes down to 0.
    TitleSvgItem item(concluded);
    item.setAnimationSpeed(0.0);
    for (int duration : { 0, 5500, 10000 }) {
        item.setDuration(duration);
        for (int t : { 0, 4000, 9500, 10000 }) {
            item.setCurrentTime(t);
            EXPECT_EQ(item.documentTime(), 0) << "duration " << duration << " t " << t;
        }
    }

    struct Case
    {
        double speed;
        int duration;
        int itemTime;
        int documentTime;
    };
    // In the second row the conclusion starts at 9000, so the result is 4000 + (INT_MAX - 9000) =
    // INT_MAX - 5000. At speed 4 the product no longer fits an int and is held at INT_MAX or
    // INT_MIN. In the last row 1000 * 0.01 gives 10.
    const Case cases[] = {
        { 1.0, INT_MAX, INT_MAX, 5000 },
        { 1.0, 10000, INT_MAX, INT_MAX - 5000 }, // past the clip the conclusion runs on
        { 1.0, 10000, INT_MIN, INT_MIN },
        { 4.0, 10000, INT_MAX, INT_MAX },
        { 4.0, 10000, INT_MIN, INT_MIN },
        { 0.01, INT_MAX, 1000, 10 },
    };
    for (const Case& c : cases) {
        item.setAnimationSpeed(c.speed);
        item.setDuration(c.duration);
        item.setCurrentTime(c.itemTime);
        EXPECT_EQ(item.documentTime(), c.documentTime)
            << "speed " << c.speed << " duration " << c.duration << " t " << c.itemTime;
    }
}

// A new pen is compared with the current one: an equal pen emits nothing, while a change of width
// or colour emits documentChanged once. Only the colour shows in the rendered title.
TEST(TitleSvgItem, LineParamsRecolourTheTitle)
{
    TitleSvgItem item(svg("<rect width=\"100\" height=\"100\" fill=\"#0000ff\" stroke=\"#0000ff\"/>"));
    QSignalSpy changed(&item, &TitleSvgItem::documentChanged);
    // Renders afresh on each call, so a pixel read after setLineParams() shows the pen set last.
    auto draw = [&] { return render([&](QPainter& p) { item.paint(&p, nullptr, nullptr); }); };

    item.setLineParams(item.lineParams());
    EXPECT_EQ(changed.count(), 0);

    QPen wider = item.lineParams();
    wider.setWidth(7);
    item.setLineParams(wider);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(item.lineParams().width(), 7);
    EXPECT_TRUE(colorNear(draw().pixel(50, 50), Qt::blue)); // width does not reach the drawing

    QPen green = wider;
    green.setColor(Qt::green);
    item.setLineParams(green);
    EXPECT_EQ(changed.count(), 2);
    EXPECT_TRUE(colorNear(draw().pixel(50, 50), Qt::green));
    EXPECT_FALSE(item.toSvgText().contains("#00ff00")); // the given text never changes
}

// The requested size is divided by the untransformed size and multiplied into the existing scale,
// so repeated calls accumulate. For the 100 x 50 view box, 200 x 100 gives factor 2, then 100 x 50
// gives factor 1, then 200 x 100 gives factor 2 again: 2, 2, 4.
TEST(TitleSvgItem, SetSizeScalesTheCurrentTransform)
{
    TitleSvgItem item(svg("<rect width=\"9\" height=\"9\"/>", "0 0 100 50"));
    QSignalSpy geometry(&item, &TitleSvgItem::geometryChanged);
    item.setSize(QSizeF(200, 100));
    EXPECT_DOUBLE_EQ(item.transform().m11(), 2);
    EXPECT_DOUBLE_EQ(item.transform().m22(), 2);
    item.setSize(QSizeF(100, 50)); // the same size in the item's scaled coordinates keeps it
    EXPECT_DOUBLE_EQ(item.transform().m11(), 2);
    item.setSize(QSizeF(200, 100));
    EXPECT_DOUBLE_EQ(item.transform().m11(), 4);
    // The second call counts too, although it left the scale as it was.
    EXPECT_EQ(geometry.count(), 3);
    // The bounding rectangle is in the item's own coordinates, so scaling leaves it at the view
    // box.
    EXPECT_EQ(item.boundingRect(), QRectF(0, 0, 100, 50));
}

TEST(TitleSvgItem, ClipShapesEraseTheTitle)
{
    // A red title with a clip square over its top-left quarter, drawn over a blue background.
    const QString text = svg("<clipPath><rect width=\"50\" height=\"50\"/></clipPath>"
                             "<rect width=\"100\" height=\"100\" fill=\"#ff0000\"/>");
    for (bool onImage : { false, true }) {
        TitleSvgItem item(text);
        item.setPaintOnImage(onImage);
        const QImage image = render([&](QPainter& p) {
            p.fillRect(QRect(0, 0, 100, 100), Qt::blue);
            item.paint(&p, nullptr, nullptr);
        });
        EXPECT_TRUE(colorNear(image.pixel(75, 75), Qt::red)) << onImage;
        // Through its own picture the hole shows what lies beneath; drawn directly it erases that too.
        EXPECT_TRUE(colorNear(image.pixel(25, 25), onImage ? QColor(Qt::blue) : QColor(0, 0, 0, 0))) << onImage;
    }
}

TEST(TitleSvgItem, EditFrameUsesTheStylingPens)
{
    // Declared before the item, so it is destroyed after it and the pointer given to
    // setStylingObject() stays valid for the item's whole life.
    QObject styling;
    styling.setProperty("decoratorPen", QPen(Qt::green, 1));
    styling.setProperty("strokePen", QPen(Qt::black, 3));
    styling.setProperty("decoratorSelectedPen", QPen(Qt::yellow, 1));
    styling.setProperty("strokeSelectedPen", QPen(Qt::black, 3));
    // An empty document draws nothing itself, so the pixels read below come from the frame alone.
    TitleSvgItem item(svg(""));
    auto frameAt
        = [&](QPoint point) { return render([&](QPainter& p) { item.paint(&p, nullptr, nullptr); }).pixel(point); };
    EXPECT_EQ(qAlpha(frameAt({ 1, 50 })), 0); // no styling object, no frame
    item.setStylingObject(&styling);
    EXPECT_TRUE(colorNear(frameAt({ 1, 50 }), Qt::green));
    EXPECT_TRUE(colorNear(frameAt({ 2, 50 }), Qt::black)); // the wider stroke pen lies under it
    item.setHighlight(true);
    EXPECT_TRUE(colorNear(frameAt({ 1, 50 }), Qt::yellow));
    // The frame is an outline only: the centre stays transparent even when highlighted.
    EXPECT_EQ(qAlpha(frameAt({ 50, 50 })), 0);
}

} // namespace
