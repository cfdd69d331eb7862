/*
 * Loads small SVG texts and checks how animations are timed, applied and drawn, and how clip
 * shapes become a document of their own. Begin times that refer to other animations are already
 * resolved in the text after loading. applyAnimation() writes the values for one time into the
 * document, and paint() draws the document at a given time; the checks read the outcome from
 * text(), from attributes or from pixels. The everyKind title combines several animations and
 * serves the tests on timing, repeatability and threads.
 */
#include "KQt/Scene/SvgDocument.h"

#include "SvgTestSupport.h"

#include <QDomDocument>
#include <QThread>

#include <memory>

using namespace SvgTest;

namespace {

// The begin of the element with the given id, as the document holds it after loading.
QString beginOf(const SvgDocument& document, const QString& id)
{
    // Parses the document's text again, so the value is what was really written there and not some
    // internal state.
    QDomDocument dom;
    dom.setContent(document.text());
    for (const char* name : { "animate", "animateColor", "animateTransform" }) {
        const QDomNodeList list = dom.elementsByTagName(name);
        for (int i = 0; i < list.size(); ++i)
            if (list.at(i).toElement().attribute("id") == id)
                return list.at(i).toElement().attribute("begin");
    }
    // Without a match the result is a null string, which differs from each begin expected in the
    // tests.
    return QString();
}

// Builds an animation of x from 0 to 1. Only id and timing matter to its callers, and the duration
// is one second unless given.
QString animate(const QString& id, const QString& begin, const QString& dur = "1s")
{
    return QStringLiteral("<animate id=\"%1\" attributeName=\"x\" begin=\"%2\" dur=\"%3\" from=\"0\" to=\"1\"/>")
        .arg(id, begin, dur);
}

TEST(SvgDocumentAnimation, TimeValues)
{
    const SvgDocument document(svg(""));
    // A number without a unit counts as seconds, and fractions of a millisecond are cut off, not
    // rounded: 1.9999ms gives 1. Text that is no plain time, such as 00:01 or a capital S as the
    // unit, gives 0, and a value too large for an int stops at the maximum.
    const std::pair<QString, int> cases[] = { { "1.5s", 1500 }, { "250ms", 250 }, { "2", 2000 }, { " 3s ", 3000 },
        { "0.0005s", 0 }, { "-1s", -1000 }, { "1.9999ms", 1 }, { "indefinite", 0 }, { "", 0 }, { "00:01", 0 },
        { "1.5S", 0 }, { "1e300s", std::numeric_limits<int>::max() } };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(document.stringToTime(text), expected) << qPrintable(text);
}

TEST(SvgDocumentAnimation, BeginTimesThatReferToOtherAnimations)
{
    struct Case
    {
        QString body;
        QString id;
        QString expected;
    };
    // Begins at 1 s and lasts 2 s, so a.end is 3 s: a.end+0.5s gives 3500 ms and a.end-1s gives
    // 2000 ms.
    const QString a = animate("a", "1s", "2s");
    const QString color = "<animateColor id=\"c\" attributeName=\"fill\" begin=\"%1\" dur=\"1s\" from=\"red\" "
                          "to=\"blue\"/>";
    // In the chains a runs from 2 s to 3 s, so b begins at 3000 ms and C one second after that, at
    // 4000 ms. The same chain stands in both orders, because an element may refer to one that
    // follows it.
    const Case cases[] = {
        { a + color.arg("a.end+0.5s"), "c", "3500ms" },
        { a + color.arg("a.begin"), "c", "1000ms" },
        { a + color.arg("a.end-1s"), "c", "2000ms" },
        { animate("x1", "x.end+2s"), "x1", "2000ms" }, // no animation has the id x
        { animate("n", "-1ms") + animate("m", "n.begin"), "n", "-1ms" }, // an absolute -1 ms is not a reference
        { animate("n", "-1ms") + animate("m", "n.begin"), "m", "-1ms" },
        // A chain resolves whichever element comes first in the document.
        { animate("C", "b.begin+1s") + animate("b", "a.end") + animate("a", "2s"), "C", "4000ms" },
        { animate("C", "b.begin+1s") + animate("b", "a.end") + animate("a", "2s"), "b", "3000ms" },
        { animate("a", "2s") + animate("b", "a.end") + animate("C", "b.begin+1s"), "C", "4000ms" },
        // Cycles end; every element on them begins at 0.
        { animate("a", "b.end") + animate("b", "a.end"), "a", "0ms" },
        { animate("a", "b.end") + animate("b", "a.end"), "b", "0ms" },
        { animate("a", "a.begin+1s"), "a", "0ms" },
        { animate("a", "b.end") + animate("b", "c.end") + animate("c", "b.end"), "b", "0ms" },
        { animate("a", "b.end") + animate("b", "c.end") + animate("c", "b.end"), "c", "0ms" },
    };
    for (const Case& c : cases) {
        // A new document for each case, since the references are resolved while loading.
        const SvgDocument document(svg("<rect width=\"9\" height=\"9\">" + c.body + "</rect>"));
        EXPECT_EQ(beginOf(document, c.id), c.expected) << qPrintable(c.body);
    }
}

// The conclusion reaches from the begin of the animation with the id CONCLUSION to the end of the
// whole title, not to the end of that animation: with a total of 6000 and a begin at 4000 it is
// 2000, although the animation lasts only 1000. A begin at 0 counts as no conclusion.
TEST(SvgDocumentAnimation, ConclusionAndTotalDuration)
{
    struct Case
    {
        QString body;
        int total;
        int conclusion;
    };
    const Case cases[] = {
        { animate("a", "0s", "6s") + animate("CONCLUSION", "4s", "1s"), 6000, 2000 },
        { animate("a", "0s", "6s") + animate("CONCLUSION", "0s", "1s"), 6000, 0 },
        // Repeats do not lengthen an animation.
        { "<animate attributeName=\"x\" dur=\"1s\" from=\"0\" to=\"1\" repeatCount=\"indefinite\"/>", 1000, 0 },
        // The renderer's duration is read before references are resolved: a colour animation that begins
        // after another one does not lengthen the title.
        { animate("a", "1s", "2s")
                + "<animateColor id=\"CONCLUSION\" attributeName=\"fill\" begin=\"a.end\" "
                  "dur=\"2s\" from=\"red\" to=\"blue\"/>",
            3000, 0 },
        { animate("a", "1s", "2s")
                + "<animateColor id=\"CONCLUSION\" attributeName=\"fill\" begin=\"2s\" "
                  "dur=\"2s\" from=\"red\" to=\"blue\"/>",
            4000, 2000 },
    };
    for (const Case& c : cases) {
        const SvgDocument document(svg("<rect width=\"9\" height=\"9\">" + c.body + "</rect>"));
        EXPECT_EQ(document.animationDurationTotal(), c.total) << qPrintable(c.body);
        EXPECT_EQ(document.animationConclusionDuration(), c.conclusion) << qPrintable(c.body);
    }
}

TEST(SvgDocumentAnimation, WinningAnimationPerAttribute)
{
    // Two animations of one attribute: while both run the later in the document wins; when both are frozen the one
    // that ended last does, the earlier on equal ends; with none running or frozen the loaded value is back.
    struct Case
    {
        QString first;
        QString second;
        int t;
        QString expected;
    };
    // Start and end value are the same, so the attribute tells which animation won, whatever its
    // progress.
    const QString run = "<animate attributeName=\"x\" begin=\"%1\" dur=\"%2\" from=\"%3\" to=\"%3\" %4/>";
    // A running animation also beats a frozen one: at 1500 the first has been frozen since 1000
    // and the second still runs, so 2 wins. Animated numbers are written with three decimals,
    // whereas the loaded value returns as it was, as 7.
    const Case cases[] = {
        { run.arg("0s", "4s", "1", ""), run.arg("1s", "2s", "2", ""), 1500, "2.000" },
        { run.arg("0s", "4s", "1", ""), run.arg("1s", "2s", "2", ""), 3500, "1.000" },
        { run.arg("0s", "3s", "1", "fill=\"freeze\""), run.arg("1s", "1s", "2", "fill=\"freeze\""), 5000, "1.000" },
        { run.arg("0s", "2s", "1", "fill=\"freeze\""), run.arg("1s", "1s", "2", "fill=\"freeze\""), 5000, "1.000" },
        { run.arg("0s", "1s", "1", "fill=\"freeze\""), run.arg("1s", "1s", "2", "fill=\"freeze\""), 1500, "2.000" },
        { run.arg("1s", "1s", "1", ""), run.arg("2s", "1s", "2", ""), 500, "7" },
        { run.arg("1s", "1s", "1", ""), run.arg("2s", "1s", "2", ""), 3000, "7" },
    };
    for (const Case& c : cases) {
        // The rect's own x of 7 is the loaded value that has to return when no animation applies.
        SvgDocument document(svg("<rect x=\"7\" width=\"9\" height=\"9\">" + c.first + c.second + "</rect>"));
        document.applyAnimation(c.t);
        EXPECT_EQ(attributeOf(document, "rect", 0, "x"), c.expected) << "t=" << c.t << qPrintable(c.first + c.second);
    }
    // Here the rect has no x of its own, so there is no value to go back to after the animation.
    SvgDocument noDefault(svg("<rect width=\"9\" height=\"9\">" + run.arg("1s", "1s", "1", "") + "</rect>"));
    noDefault.applyAnimation(1500);
    EXPECT_EQ(attributeOf(noDefault, "rect", 0, "x"), "1.000");
    noDefault.applyAnimation(3000);
    EXPECT_TRUE(attributeOf(noDefault, "rect", 0, "x").isNull()); // removed: it had no value when loaded
}

TEST(SvgDocumentAnimation, ElementsWhosePathTextsCollideAnimateIndependently)
{
    // Paths (1, 12) and (11, 2) share the path text "112".
    QString groups;
    // Twelve groups of thirteen rects are just enough for the group index 11 and the rect index 12
    // to exist.
    for (int g = 0; g < 12; ++g) {
        groups += "<g>";
        for (int r = 0; r < 13; ++r) {
            // Only these two rects are animated. If they shared one entry, one of them would keep
            // its black fill.
            const bool target = (g == 1 && r == 12) || (g == 11 && r == 2);
            groups += target ? QStringLiteral("<rect fill=\"#000000\"><animate attributeName=\"fill\" dur=\"2s\" "
                                              "from=\"#ff0000\" to=\"#ff0000\"/></rect>")
                             : QStringLiteral("<rect/>");
        }
        groups += "</g>";
    }
    SvgDocument document(svg("<desc/>" + groups));
    document.applyAnimation(1000);
    QDomDocument dom;
    dom.setContent(document.text());
    const QDomElement root = dom.documentElement();
    // The desc element is the root's first child, so group g stands at index g + 1: groups 1 and
    // 11 are read at 2 and 12.
    EXPECT_EQ(root.childNodes().at(2).childNodes().at(12).toElement().attribute("fill"), "#ff0000");
    EXPECT_EQ(root.childNodes().at(12).childNodes().at(2).toElement().attribute("fill"), "#ff0000");
}

TEST(SvgDocumentAnimation, AnimatedVisibilityOfADefinitionMovesToItsUses)
{
    // The definition is hidden from 1 s to 2 s. It is drawn only through the use element, so the
    // visibility has to appear there and must not remain on the rect.
    SvgDocument document(svg("<defs><rect id=\"d\" width=\"100\" height=\"100\" fill=\"#ff0000\">"
                             "<animate attributeName=\"visibility\" begin=\"1s\" dur=\"1s\" values=\"hidden\"/>"
                             "</rect></defs><use xlink:href=\"#d\"/>"));
    struct Case
    {
        int t;
        QString use;
        int alpha;
    };
    // One time before the animation, one during it and one after it.
    for (const Case& c : { Case { 500, "visible", 255 }, Case { 1500, "hidden", 0 }, Case { 2500, "visible", 255 } }) {
        // Painting comes before the attribute checks, because it brings the document to the time
        // that they then read.
        const QImage image = render([&](QPainter& p) { document.paint(&p, c.t); });
        EXPECT_EQ(attributeOf(document, "use", 0, "visibility"), c.use) << "t=" << c.t;
        EXPECT_TRUE(attributeOf(document, "rect", 0, "visibility").isNull()) << "t=" << c.t;
        EXPECT_EQ(qAlpha(image.pixel(50, 50)), c.alpha) << "t=" << c.t;
    }
}

// One title with every kind of animation; its pixels at chosen times.
const QString everyKind = svg(
    "<rect id=\"bg\" width=\"100\" height=\"50\" fill=\"#0000ff\">"
    "<animate id=\"a\" attributeName=\"fill\" begin=\"0s\" dur=\"2s\" from=\"#000000\" to=\"#ff0000\" fill=\"freeze\"/>"
    "</rect>"
    "<rect y=\"50\" width=\"100\" height=\"50\" fill=\"#000000\">"
    "<animateColor attributeName=\"fill\" begin=\"a.end+1s\" dur=\"1s\" from=\"#000000\" to=\"#00ff00\" "
    "fill=\"freeze\"/></rect>"
    "<rect x=\"0\" y=\"60\" width=\"10\" height=\"10\" fill=\"#ffffff\">"
    "<animate attributeName=\"x\" begin=\"1s\" dur=\"2s\" from=\"0\" to=\"80\" fill=\"freeze\"/>"
    "<animateTransform attributeName=\"transform\" type=\"translate\" begin=\"a.begin\" dur=\"4s\" from=\"0 0\" "
    "to=\"0 20\" fill=\"freeze\"/></rect>"
    "<set attributeName=\"fill\" to=\"#ffff00\" fill=\"freeze\"/>");

TEST(SvgDocumentAnimation, PixelsAtChosenTimes)
{
    struct Case
    {
        int t;
        QColor top;
        QColor bottom;
        QPoint square;
    };
    // At 1000 the top is halfway from black to red. The bottom turns green from 3 s, one second
    // after a.end, to 4 s, so it is half green at 3500. The square moves right by 80 between 1 s
    // and 3 s and down by 20 over 4 s: at 2000 its corner is at (40, 70) and its centre at (45,
    // 75).
    const Case cases[] = {
        { 0, QColor(0, 0, 0), QColor(0, 0, 0), { 5, 65 } },
        { 1000, QColor(127, 0, 0), QColor(0, 0, 0), { 5, 70 } },
        { 2000, QColor(255, 0, 0), QColor(0, 0, 0), { 45, 75 } },
        { 3500, QColor(255, 0, 0), QColor(0, 127, 0), { 85, 82 } },
        { 9000, QColor(255, 0, 0), QColor(0, 255, 0), { 85, 85 } },
    };
    SvgDocument document(everyKind);
    // 3000 is the end of the square's x animation, 1 s + 2 s. The downward movement runs until 4 s
    // but refers to a.begin.
    EXPECT_EQ(document.animationDurationTotal(), 3000); // the renderer counts no referring begins
    for (const Case& c : cases) {
        const QImage image = render([&](QPainter& p) { document.paint(&p, c.t); });
        // Both sampled points lie above y = 60, where the square starts, so it cannot cover them
        // at any of the times.
        EXPECT_TRUE(colorNear(image.pixel(50, 20), c.top)) << "t=" << c.t;
        EXPECT_TRUE(colorNear(image.pixel(95, 55), c.bottom)) << "t=" << c.t;
        EXPECT_TRUE(colorNear(image.pixel(c.square), Qt::white)) << "t=" << c.t;
    }
}

TEST(SvgDocumentAnimation, SameTimeSamePixelsOnAnyThread)
{
    SvgDocument document(everyKind);
    const QImage first = render([&](QPainter& p) { document.paint(&p, 2700); });
    // Draws another time in between, so that values left over from it would show in the repeated
    // picture.
    render([&](QPainter& p) { document.paint(&p, 1200); });
    EXPECT_EQ(render([&](QPainter& p) { document.paint(&p, 2700); }), first);

    QImage fromWorker;
    // The worker builds its own document and shares only fromWorker with the test. That image is
    // read after wait() has returned, so it needs no lock.
    std::unique_ptr<QThread> worker(QThread::create([&] {
        SvgDocument own(everyKind); // a title built and drawn on the render thread
        fromWorker = render([&](QPainter& p) { own.paint(&p, 2700); });
    }));
    worker->start();
    worker->wait();
    EXPECT_EQ(fromWorker, first);
}

// Drawing must not take animation elements out of the document for good. A changed number of
// children would shift the positions by which elements are found.
TEST(SvgDocumentAnimation, DrawingKeepsTheElementPaths)
{
    SvgDocument document(everyKind);
    QDomDocument before;
    before.setContent(document.text());
    render([&](QPainter& p) { document.paint(&p, 3500); });
    QDomDocument after;
    after.setContent(document.text());
    EXPECT_EQ(after.elementsByTagName("animateColor").size(), 1);
    EXPECT_EQ(after.elementsByTagName("animateTransform").size(), 1);
    EXPECT_EQ(after.documentElement().childNodes().size(), before.documentElement().childNodes().size());
}

TEST(SvgDocumentAnimation, AdjustedColoursReachTheDrawing)
{
    SvgDocument document(svg("<rect width=\"100\" height=\"100\" fill=\"#0000ff\"/>"));
    // The attribute names are given before any value is adjusted; stroke is among them although
    // the rect has none.
    document.prepareAdjustedAttibutes({ "fill", "stroke" });
    document.adjustAttribute("fill", "#00ff00");
    EXPECT_TRUE(document.text().contains("#00ff00")); // in the text before any drawing
    const QImage image = render([&](QPainter& p) { document.paint(&p, 0); });
    EXPECT_TRUE(colorNear(image.pixel(50, 50), Qt::green));
    // A change after a drawing reaches the next one: the renderer kept from the last drawing is not used for it.
    document.adjustAttribute("fill", "#ff0000");
    const QImage again = render([&](QPainter& p) { document.paint(&p, 0); });
    EXPECT_TRUE(colorNear(again.pixel(50, 50), Qt::red));
}

TEST(SvgDocumentClipping, ClipShapesBecomeADocumentOfTheirOwn)
{
    SvgDocument plain(svg("<rect width=\"9\" height=\"9\"/>"));
    EXPECT_FALSE(plain.hasClipping());
    // Without clip shapes the result is a null pointer, so callers have to check it or ask
    // hasClipping() first.
    EXPECT_EQ(plain.makeClippingDocument(), nullptr);

    // The root carries an id, an offset and a style on purpose: none of them may pass to the
    // clipping document, where only the size, the view box and the namespaces are expected.
    SvgDocument document("<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
                         "id=\"root\" x=\"1\" y=\"2\" width=\"100\" height=\"100\" viewBox=\"0 0 100 100\" "
                         "style=\"opacity:0.5\"><clipPath><rect id=\"s1\"/><circle id=\"s2\"/></clipPath>"
                         "<clipPath><rect id=\"s3\"/><clipPath><rect id=\"s4\"/></clipPath></clipPath></svg>");
    ASSERT_TRUE(document.hasClipping());
    const auto clipping = document.makeClippingDocument();
    ASSERT_NE(clipping, nullptr);
    QDomDocument dom;
    dom.setContent(clipping->text());
    const QDomElement root = dom.documentElement();
    QStringList attributes;
    for (int i = 0; i < root.attributes().size(); ++i)
        attributes << root.attributes().item(i).nodeName();
    // The order of attributes in a QDomNamedNodeMap is not fixed, so the names are sorted before
    // the comparison.
    attributes.sort();
    EXPECT_EQ(attributes, (QStringList { "height", "viewBox", "width", "xmlns", "xmlns:xlink" }));
    QStringList shapes;
    for (QDomElement e = root.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        shapes << e.tagName() + "#" + e.attribute("id");
    // The nested clip path's shape shows twice: inside its copied parent and directly under the root.
    EXPECT_EQ(shapes, (QStringList { "rect#s1", "circle#s2", "rect#s3", "clipPath#", "rect#s4" }));
    // The bounds begin at (0, 0), since the root's x of 1 and y of 2 were left behind.
    EXPECT_EQ(clipping->bounds(), QRectF(0, 0, 100, 100));
}

TEST(SvgDocumentClipping, AnimatedClipShapeFollowsTheTime)
{
    // The clip shape is 10 wide and moves from x = 0 to 90 within a second. At 500 it covers 45 to
    // 55, so the pixel at 50 is opaque and the one at 5, covered at the start, is empty again.
    SvgDocument document(
        svg("<clipPath><rect width=\"10\" height=\"100\" fill=\"#000000\"><animate "
            "attributeName=\"x\" dur=\"1s\" from=\"0\" to=\"90\" fill=\"freeze\"/></rect></clipPath>"));
    const auto clipping = document.makeClippingDocument();
    ASSERT_NE(clipping, nullptr);
    // The animation is copied along with its shape, so the clipping document has a duration of its
    // own.
    EXPECT_EQ(clipping->animationDurationTotal(), 1000);
    const QImage image = render([&](QPainter& p) { clipping->paint(&p, 500); });
    EXPECT_GT(qAlpha(image.pixel(50, 50)), 200);
    EXPECT_EQ(qAlpha(image.pixel(5, 50)), 0);
}

} // namespace
