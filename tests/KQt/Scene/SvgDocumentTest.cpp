/*
 * Runs SVG text through SvgDocument and checks the results as rewritten text, as reported values
 * or as painted pixels. Attribute checks go through attributeOf, which parses the document's
 * current text, so they see what the document wrote there. Drawing checks paint into a transparent
 * image, where alpha 0 means that nothing was drawn. The tests share no state.
 */
#include "KQt/Scene/SvgDocument.h"

#include "SvgTestSupport.h"

#include <QDomDocument>

using namespace SvgTest;

namespace {

TEST(SvgDocument, ColorNormalisation)
{
    struct Case
    {
        QByteArray in;
        QByteArray out;
    };
    // Alpha only separates zero from the rest: 0.01 still gives the solid #010203, while 0 and 0.0
    // give "transparent". Components become two hex digits, so 16 turns into 10. The three-part
    // rgba(1,2,3) stays as it is and so does the valid colour after it, which means conversion
    // ends at that point. Colours in single quotes or inside a style value are left alone.
    const Case cases[] = {
        { "fill=\"rgba(255, 0, 16, 0.5)\"", "fill=\"#ff0010\"" },
        { "fill=\"rgba(0,0,0,0)\"", "fill=\"transparent\"" },
        { "fill=\"rgba(255,255,255,0.0)\" stroke=\"rgba(1,2,3,0.01)\"", "fill=\"transparent\" stroke=\"#010203\"" },
        { "fill=\"rgba(10,20,30,0.5)\" stroke=\"rgba(1,2,3,1)\"", "fill=\"#0a141e\" stroke=\"#010203\"" },
        { "a=\"rgba(1,2,3,1)\" b=\"rgba(1,2,3)\" c=\"rgba(4,5,6,1)\"",
            "a=\"#010203\" b=\"rgba(1,2,3)\" c=\"rgba(4,5,6,1)\"" },
        { "fill=\"rgba(300,0,0,1)\"", "fill=\"#12c0000\"" },
        { "style=\"fill:rgba(1,2,3,1)\"", "style=\"fill:rgba(1,2,3,1)\"" },
        { "fill='rgba(1,2,3,1)'", "fill='rgba(1,2,3,1)'" },
        { "fill=\"rgba(x,-1,2,1)\"", "fill=\"#000002\"" },
    };
    for (const Case& c : cases) {
        // fixColors edits its argument in place, so it gets a copy and the constant input stays
        // available for the failure message.
        QByteArray text = c.in;
        SvgDocument::fixColors(text);
        EXPECT_EQ(text, c.out) << c.in.constData();
    }
}

TEST(SvgDocument, FullyTransparentColourDrawsNothing)
{
    // The second rectangle covers only x 50 to 100, so the pixel at x 25 shows the transparent
    // fill alone and the one at x 75 must be blue.
    SvgDocument document(svg("<rect width=\"100\" height=\"100\" fill=\"rgba(255,0,0,0)\"/>"
                             "<rect x=\"50\" width=\"50\" height=\"100\" fill=\"rgba(0,0,255,1)\"/>"));
    const QImage image = render([&](QPainter& p) { document.paint(&p, 0); });
    EXPECT_EQ(qAlpha(image.pixel(25, 50)), 0);
    EXPECT_TRUE(colorNear(image.pixel(75, 50), Qt::blue));
}

TEST(SvgDocument, DrawingRectangleFromTheViewBox)
{
    struct Case
    {
        QString viewBox;
        QRectF expected;
    };
    // Only the size is taken, so the origin 10 20 becomes 0 0. Each size is read as a whole
    // number: 1280.5 counts as 0, while the 720 beside it is kept. Three numbers instead of four
    // give a null rectangle.
    const Case cases[] = {
        { "10 20 640 360", QRectF(0, 0, 640, 360) },
        { "0,0,1280,720", QRectF(0, 0, 1280, 720) },
        { "0 0 1280.5 720", QRectF(0, 0, 0, 720) },
        { "0 0 640", QRectF() },
    };
    for (const Case& c : cases)
        EXPECT_EQ(SvgDocument(svg("<rect width=\"5\" height=\"5\"/>", c.viewBox)).bounds(), c.expected)
            << qPrintable(c.viewBox);
    // Without a view box the width and height attributes do not stand in for it.
    EXPECT_EQ(SvgDocument("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"5\" height=\"5\"/>").bounds(), QRectF());
}

TEST(SvgDocument, TextThatDoesNotLoadLeavesAnEmptyDocument)
{
    // The unclosed tags make the XML malformed. The text does hold an animation and a clipPath, so
    // the zero duration and the missing clipping below show that rejected text is not searched.
    SvgDocument document("<svg viewBox=\"0 0 10 10\"><animate attributeName=\"x\" dur=\"5s\"/><clipPath>");
    EXPECT_EQ(document.bounds(), QRectF());
    EXPECT_EQ(document.animationDurationTotal(), 0);
    EXPECT_FALSE(document.hasClipping());
    EXPECT_EQ(document.makeClippingDocument(), nullptr);
    const QImage image = render([&](QPainter& p) { document.paint(&p, 0); });
    EXPECT_EQ(qAlpha(image.pixel(5, 5)), 0);
}

TEST(SvgDocument, UseElementsFollowTheVisibilityOfTheirDefinition)
{
    struct Case
    {
        QString visibility;
        QString expected;
    };
    // A use with no visibility set above it takes over that of its definition, with "collapse"
    // written as "hidden". The definition itself keeps its original value.
    for (const Case& c :
        { Case { "hidden", "hidden" }, Case { "visible", "visible" }, Case { "collapse", "hidden" } }) {
        SvgDocument document(
            svg("<defs><rect id=\"a\" width=\"50\" height=\"50\" fill=\"red\" visibility=\"" + c.visibility
                + "\"/></defs><use xlink:href=\"#a\"/><g visibility=\"visible\"><use xlink:href=\"#a\"/></g>"));
        EXPECT_EQ(attributeOf(document, "use", 0, "visibility"), c.expected);
        EXPECT_TRUE(attributeOf(document, "use", 1, "visibility").isNull()); // its group decides
        EXPECT_EQ(attributeOf(document, "rect", 0, "visibility"), c.visibility);
    }
}

TEST(SvgDocument, AdjustableColoursSkipPaintsThatAreNotColours)
{
    SvgDocument document(svg("<rect fill=\"#ff0000\" width=\"9\" height=\"9\"><animate attributeName=\"x\" dur=\"1s\" "
                             "from=\"0\" to=\"1\" fill=\"freeze\"/></rect><rect fill=\"none\" stroke=\"currentColor\"/>"
                             "<rect fill=\"url(#g)\" stroke=\"#00ff00\"/><set fill=\"freeze\"/>"));
    document.prepareAdjustedAttibutes({ "fill", "stroke", "fill" });
    // Taken after the preparation, so the comparison covers the adjustment alone.
    const QByteArray before = document.text();
    document.adjustAttribute("opacity", "0.5");
    EXPECT_EQ(document.text(), before); // a name that was not prepared changes nothing

    document.adjustAttribute("fill", "#123456");
    document.adjustAttribute("stroke", "#654321");
    EXPECT_EQ(attributeOf(document, "rect", 0, "fill"), "#123456");
    // On an animation element fill is a timing attribute, and a colour there would break the
    // animation.
    EXPECT_EQ(attributeOf(document, "animate", 0, "fill"), "freeze");
    EXPECT_EQ(attributeOf(document, "rect", 1, "fill"), "none");
    EXPECT_EQ(attributeOf(document, "rect", 1, "stroke"), "currentColor");
    EXPECT_EQ(attributeOf(document, "rect", 2, "fill"), "url(#g)");
    EXPECT_EQ(attributeOf(document, "rect", 2, "stroke"), "#654321");
}

TEST(SvgDocument, DetectionOfAnimationAndClippingIsOnTheText)
{
    struct Case
    {
        QString body;
        bool clipping;
        int duration;
    };
    // Durations are begin plus dur in milliseconds: 1s and 2s give 3000. The commented-out animate
    // does not disturb the 7000 of the real one, but a clipPath inside a comment is enough to
    // report clipping.
    const Case cases[] = {
        { "<rect width=\"9\" height=\"9\"><animateColor attributeName=\"fill\" begin=\"1s\" dur=\"2s\" from=\"red\" "
          "to=\"blue\"/></rect>",
            false, 3000 },
        { "<!-- <animate attributeName=\"x\"/> --><rect width=\"9\" height=\"9\"><animate attributeName=\"x\" "
          "begin=\"2s\" dur=\"5s\" from=\"0\" to=\"5\"/></rect>",
            false, 7000 },
        { "<!-- <clipPath> --><rect width=\"9\" height=\"9\"/>", true, 0 },
    };
    for (const Case& c : cases) {
        SvgDocument document(svg(c.body));
        EXPECT_EQ(document.hasClipping(), c.clipping) << qPrintable(c.body);
        EXPECT_EQ(document.animationDurationTotal(), c.duration) << qPrintable(c.body);
    }
}

TEST(SvgDocument, ExternalImagesAreNeverRead)
{
    // Reading /dev/zero would never reach an end. The red rectangle shows that the rest of the
    // title is still drawn beside such an image.
    SvgDocument document(svg("<image width=\"50\" height=\"50\" xlink:href=\"/dev/zero\"/>"
                             "<rect x=\"50\" width=\"50\" height=\"50\" fill=\"#ff0000\"/>"));
    const QImage image = render([&](QPainter& p) { document.paint(&p, 0); });
    EXPECT_TRUE(colorNear(image.pixel(75, 25), Qt::red));
}

} // namespace
