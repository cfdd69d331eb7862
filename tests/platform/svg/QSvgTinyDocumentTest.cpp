/*
 * Loads small SVG documents from text, draws them at chosen animation times and checks single
 * pixels of the result. A body is wrapped into a complete document, loaded, given a time and drawn
 * into a transparent image, where one document unit falls on one pixel, so coordinates in the
 * markup and probe points compare directly. For durations and for the running clock, Qt's own
 * QSvgRenderer gets the same text and serves as the reference. For the other animations, the
 * expected colours and positions follow from begin, length and keys.
 */
#include "Korrin/Svg/QSvgTinyDocument.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QThread>

#include <cstdlib>
#include <limits>

using Korrin::Svg::QSvgTinyDocument;

namespace {

// A 100 x 100 document around one shape.
QByteArray svg(const QString& body)
{
    // Only the marker in this frame is replaced: a %1 left in the body would stay in the markup as
    // text, so callers fill theirs first. The xlink prefix is bound here because the image tests
    // use xlink:href, which a namespace-aware XML parser refuses when the prefix is undeclared.
    return QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
                          "width=\"100\" height=\"100\" viewBox=\"0 0 100 100\">%1</svg>")
        .arg(body)
        .toUtf8();
}

// Sets the time anew on each call, so a test may ask for times in any order and reuse one
// document. The target rectangle has the size of the view box, which keeps the scale at 1.
QImage drawAt(QSvgTinyDocument& document, qint64 t)
{
    QImage image(100, 100, QImage::Format_ARGB32_Premultiplied);
    // With a transparent start, alpha 0 in the result means that nothing was painted at that
    // point; several tests rely on this.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    document.setCurrentTime(t);
    document.draw(&painter, QRectF(0, 0, 100, 100));
    return image;
}

::testing::AssertionResult colorNear(QRgb actual, QColor expected, int tolerance = 2)
{
    // fromRgba() keeps the alpha of the pixel. QColor's constructor from a QRgb would make it
    // opaque, and an unpainted pixel would then pass for black.
    const QColor a = QColor::fromRgba(actual);
    if (std::abs(a.red() - expected.red()) <= tolerance && std::abs(a.green() - expected.green()) <= tolerance
        && std::abs(a.blue() - expected.blue()) <= tolerance && std::abs(a.alpha() - expected.alpha()) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel " << qPrintable(a.name(QColor::HexArgb)) << " expected "
                                         << qPrintable(expected.name(QColor::HexArgb));
}

// The element is blue while the ramp runs from black to red, so a pixel tells "not begun yet" from
// "at the start". The marker takes further attributes of the animation, or an empty string; it has
// to be filled even when there are none.
const char* const colorRamp = "<rect width=\"100\" height=\"100\" fill=\"#0000ff\">"
                              "<animateColor attributeName=\"fill\" begin=\"1s\" dur=\"2s\" from=\"#000000\" "
                              "to=\"#ff0000\" %1/></rect>";

TEST(QSvgTinyDocument, TextThatDoesNotLoadGivesNull)
{
    for (const QByteArray& text : { QByteArray(), QByteArray("<svg"), QByteArray("not xml at all"),
             QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"-5\" height=\"10\"/>") })
        EXPECT_EQ(QSvgTinyDocument::load(text), nullptr) << text.constData();
    // The counterpart to the refusals above: without it, a loader that gives null for everything
    // would pass.
    EXPECT_NE(QSvgTinyDocument::load(svg("<rect width=\"10\" height=\"10\"/>")), nullptr);
}

TEST(QSvgTinyDocument, DurationAgreesWithQtsOwnParser)
{
    // No durations are written down, since Qt's answer is the expected value. Besides plain begin
    // and length pairs in s, ms and without a unit, the bodies hold a begin that refers to another
    // element, an unknown transform type, a zero length and an animate element, where the two
    // parsers could easily part ways.
    const QString cases[] = {
        QString(colorRamp).arg(QString()),
        "<rect width=\"9\" height=\"9\"><animateColor attributeName=\"fill\" begin=\"500ms\" dur=\"2s\" "
        "from=\"red\" to=\"blue\"/></rect>",
        "<rect width=\"9\" height=\"9\"><animateTransform attributeName=\"transform\" type=\"rotate\" begin=\"2\" "
        "dur=\"1.5s\" from=\"0 5 5\" to=\"90 5 5\"/></rect>",
        "<g><rect width=\"9\" height=\"9\"><animateTransform attributeName=\"transform\" type=\"translate\" "
        "dur=\"4s\" from=\"0 0\" to=\"5 5\"/><animateTransform attributeName=\"transform\" type=\"scale\" "
        "begin=\"a.end\" dur=\"9s\" from=\"1\" to=\"2\"/></rect></g>",
        "<rect width=\"9\" height=\"9\"><animateTransform attributeName=\"transform\" type=\"spin\" dur=\"7s\" "
        "from=\"0\" to=\"1\"/><animateColor attributeName=\"fill\" dur=\"0s\" from=\"red\" to=\"blue\"/></rect>",
        "<rect width=\"9\" height=\"9\"><animate attributeName=\"x\" dur=\"5s\" from=\"0\" to=\"9\"/></rect>",
    };
    for (const QString& body : cases) {
        const QByteArray text = svg(body);
        QSvgRenderer renderer;
        ASSERT_TRUE(renderer.load(text));
        auto document = QSvgTinyDocument::load(text);
        ASSERT_NE(document, nullptr);
        EXPECT_EQ(document->animationDuration(), renderer.animationDuration()) << qPrintable(body);
    }
}

TEST(QSvgTinyDocument, ColorAnimationAtChosenTimes)
{
    struct Case
    {
        // Fills the marker in colorRamp.
        QString extra;
        qint64 t;
        QColor expected;
    };
    // The ramp starts at 1000 ms and lasts 2000 ms. At 2500 ms it has run for 1500, so red is 0.75
    // * 255 = 191.25, given as 191. With endless repeats, 3500 ms is 2500 ms into the animation,
    // or 500 ms into the second round: 0.25 * 255 = 63.75, given as 63.
    const Case cases[] = {
        { "", 0, QColor(0, 0, 255) }, // before the begin: the element's own fill
        { "", 999, QColor(0, 0, 255) },
        { "", 1000, QColor(0, 0, 0) },
        { "", 2000, QColor(127, 0, 0) },
        { "", 2500, QColor(191, 0, 0) },
        { "fill=\"freeze\"", 3000, QColor(255, 0, 0) },
        { "fill=\"freeze\"", 9000, QColor(255, 0, 0) },
        { "", 9000, QColor(255, 0, 0) }, // the renderer holds the last colour even without freeze
        { "repeatCount=\"indefinite\"", 3500, QColor(63, 0, 0) },
    };
    for (const Case& c : cases) {
        auto document = QSvgTinyDocument::load(svg(QString(colorRamp).arg(c.extra)));
        ASSERT_NE(document, nullptr);
        EXPECT_TRUE(colorNear(drawAt(*document, c.t).pixel(50, 50), c.expected))
            << "t=" << c.t << " " << qPrintable(c.extra);
    }
}

TEST(QSvgTinyDocument, ColorKeysFromValues)
{
    // Three values spread evenly over 2 s put the keys at 0, 1000 and 2000 ms. Colours are mixed
    // by the progress within their own pair: 1500 ms is half way from green to blue, hence 127 in
    // both channels. The transforms with three keys further down follow another rule.
    auto document = QSvgTinyDocument::load(svg("<rect width=\"100\" height=\"100\"><animateColor "
                                               "attributeName=\"fill\" dur=\"2s\" values=\"#000000;#00ff00;#0000ff\" "
                                               "fill=\"freeze\"/></rect>"));
    ASSERT_NE(document, nullptr);
    EXPECT_TRUE(colorNear(drawAt(*document, 500).pixel(50, 50), QColor(0, 127, 0)));
    EXPECT_TRUE(colorNear(drawAt(*document, 1500).pixel(50, 50), QColor(0, 127, 127)));
    EXPECT_TRUE(colorNear(drawAt(*document, 2000).pixel(50, 50), QColor(0, 0, 255)));
}

TEST(QSvgTinyDocument, ColorLeavesNoPaintAlone)
{
    // The rectangle inherits fill="none" from the group. Both ends of the animation are red, so if
    // it did set a paint, the pixel would be opaque at any moment of the run.
    auto document = QSvgTinyDocument::load(svg("<g fill=\"none\"><rect width=\"100\" height=\"100\">"
                                               "<animateColor attributeName=\"fill\" dur=\"1s\" from=\"red\" "
                                               "to=\"red\"/></rect></g>"));
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(qAlpha(drawAt(*document, 500).pixel(50, 50)), 0);
}

TEST(QSvgTinyDocument, TransformAnimationsAtChosenTimes)
{
    // A 10 x 10 square; the probe points tell where it is.
    struct Case
    {
        QString animations;
        QString ownTransform;
        qint64 t;
        // A pixel that must be green, paired with one that must stay transparent. The second
        // catches a square that is drawn too large or that has not left its old place.
        QPoint inside;
        QPoint outside;
    };
    const QString slide = "<animateTransform attributeName=\"transform\" type=\"translate\" begin=\"0s\" dur=\"1s\" "
                          "from=\"0 0\" to=\"80 0\" %1/>";
    // Half way through the slide the square starts at x = 40 and covers 40 to 49, hence the probe
    // at 45. With three keys, 3000 of 4000 ms is a progress of 0.75 and lies between the keys 10
    // and 90; the same 0.75 mixes them, so x = 10 + 0.75 * 80 = 70. Progress within the pair would
    // give 50 and miss the probe at 75. The rotation by 180 degrees turns the square about its own
    // corner at (50, 50), so it ends up covering 40 to 49 on both axes.
    const Case cases[] = {
        { slide.arg(""), "", 0, { 5, 5 }, { 45, 5 } },
        { slide.arg(""), "", 500, { 45, 5 }, { 5, 5 } },
        { slide.arg("fill=\"freeze\""), "", 5000, { 85, 5 }, { 5, 5 } },
        { slide.arg(""), "", 5000, { 5, 5 }, { 85, 5 } }, // ended without freeze: back home
        { slide.arg(""), "translate(0 50)", 500, { 45, 5 }, { 45, 55 } }, // replace drops the own transform
        { slide.arg("additive=\"sum\""), "translate(0 50)", 500, { 45, 55 }, { 45, 5 } },
        { "<animateTransform attributeName=\"transform\" type=\"rotate\" dur=\"1s\" from=\"0 0 0\" to=\"180 0 0\" "
          "fill=\"freeze\" additive=\"sum\"/>",
            "translate(50 50)", 1000, { 45, 45 }, { 55, 55 } },
        // Three keys: the renderer mixes the pair around the position by the progress of the whole run.
        { "<animateTransform attributeName=\"transform\" type=\"translate\" dur=\"4s\" values=\"0 0;10 0;90 0\"/>", "",
            2000, { 10, 5 }, { 25, 5 } },
        { "<animateTransform attributeName=\"transform\" type=\"translate\" dur=\"4s\" values=\"0 0;10 0;90 0\"/>", "",
            3000, { 75, 5 }, { 65, 5 } },
        { "<animateTransform attributeName=\"transform\" type=\"scale\" dur=\"2s\" from=\"1\" to=\"5\" "
          "fill=\"freeze\"/>",
            "", 2000, { 45, 45 }, { 55, 55 } },
    };
    for (const Case& c : cases) {
        // Without an own transform the attribute is left out altogether, rather than written with
        // an empty value.
        const QString transform = c.ownTransform.isEmpty() ? QString() : " transform=\"" + c.ownTransform + "\"";
        auto document = QSvgTinyDocument::load(
            svg("<rect width=\"10\" height=\"10\" fill=\"#00ff00\"" + transform + ">" + c.animations + "</rect>"));
        ASSERT_NE(document, nullptr);
        const QImage image = drawAt(*document, c.t);
        EXPECT_TRUE(colorNear(image.pixel(c.inside), Qt::green)) << qPrintable(c.animations) << " t=" << c.t;
        EXPECT_EQ(qAlpha(image.pixel(c.outside)), 0) << qPrintable(c.animations) << " t=" << c.t;
    }
}

TEST(QSvgTinyDocument, DrawingIsRepeatableAndWorksOnAnyThread)
{
    auto document = QSvgTinyDocument::load(
        svg(QString(colorRamp).arg("") + "<circle cx=\"50\" cy=\"50\" r=\"20\" fill=\"yellow\">"
            + "<animateTransform attributeName=\"transform\" type=\"translate\" dur=\"3s\" from=\"-30 0\" "
              "to=\"30 0\"/></circle>"));
    ASSERT_NE(document, nullptr);
    // Both animations are under way at 1700 ms, so the comparisons cover a mixed colour and a
    // moved shape, not just a resting state.
    const QImage first = drawAt(*document, 1700);
    EXPECT_EQ(drawAt(*document, 1700), first);
    QImage onWorker;
    std::unique_ptr<QThread> worker(QThread::create([&] { onWorker = drawAt(*document, 1700); }));
    worker->start();
    // wait() returns once the drawing is done, so the document is never used by two threads at
    // once and onWorker can be read without a lock.
    worker->wait();
    EXPECT_EQ(onWorker, first);
    // Shows that the time does reach the picture; equal images above would prove little if every
    // time gave the same one.
    EXPECT_NE(drawAt(*document, 1800), first);
}

TEST(QSvgTinyDocument, ExternalImagesAreNotRead)
{
    // Reading /dev/zero never comes to an end, so the time limit below covers loading and drawing
    // together. The red rectangle beside the image shows that the rest of the document is still
    // drawn.
    QElapsedTimer timer;
    timer.start();
    auto document
        = QSvgTinyDocument::load(svg("<image x=\"0\" y=\"0\" width=\"50\" height=\"50\" xlink:href=\"/dev/zero\"/>"
                                     "<rect x=\"50\" width=\"50\" height=\"50\" fill=\"red\"/>"));
    ASSERT_NE(document, nullptr);
    EXPECT_TRUE(colorNear(drawAt(*document, 0).pixel(75, 25), Qt::red));
    EXPECT_LT(timer.elapsed(), 5000);
}

TEST(QSvgTinyDocument, OnlyEmbeddedPicturesAreDrawn)
{
    // A readable picture file: drawn, it would show green where the image lies.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // The same green picture serves as the file and as the embedded data, so the cases differ in
    // how the picture is addressed and not in what it would show.
    QImage green(10, 10, QImage::Format_ARGB32);
    green.fill(Qt::green);
    const QString file = folder.filePath("green.png");
    ASSERT_TRUE(green.save(file));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    green.save(&buffer, "PNG");
    const QString embedded = "data:image/png;base64," + QString::fromLatin1(png.toBase64());

    struct Case
    {
        QString image;
        bool shown;
    };
    // The refused spellings vary what a plain text search could miss: a space before the path, a
    // namespace prefix on the element, and nesting in a group. The embedded picture is the
    // control: it proves that a drawn image would be seen at the probed pixel.
    const Case cases[] = {
        { "<image width=\"50\" height=\"50\" xlink:href=\"%1\"/>", false },
        { "<image width=\"50\" height=\"50\" xlink:href=\" %1\"/>", false },
        { "<s:image xmlns:s=\"http://www.w3.org/2000/svg\" width=\"50\" height=\"50\" xlink:href=\"%1\"/>", false },
        { "<g><svg:image xmlns:svg=\"http://www.w3.org/2000/svg\" width=\"50\" height=\"50\" xlink:href=\"%1\"/></g>",
            false },
        { "<image width=\"50\" height=\"50\" xlink:href=\"%2\"/>", true },
    };
    for (const Case& c : cases) {
        // replace() and not arg(): arg() fills the lowest marker present, so in the body that has
        // only %2 it would insert the file path instead of the embedded data.
        const QString body = QString(c.image).replace("%1", file).replace("%2", embedded);
        auto document = QSvgTinyDocument::load(svg(body));
        ASSERT_NE(document, nullptr) << qPrintable(body);
        const QImage image = drawAt(*document, 0);
        if (c.shown)
            EXPECT_TRUE(colorNear(image.pixel(25, 25), Qt::green)) << qPrintable(c.image);
        else
            EXPECT_EQ(qAlpha(image.pixel(25, 25)), 0) << qPrintable(c.image);
    }
}

// The replacement below depends on the exact wording of colorRamp. If that changes, the short ramp
// stays in place and the expected duration no longer matches.
TEST(QSvgTinyDocument, AnimationsEndingBeyondTheRangeOfIntEndAtItsTop)
{
    // Title text comes from project files; a begin and a length of 2,000,000 s each end past 2^31 ms.
    auto document
        = QSvgTinyDocument::load(svg(QString(colorRamp)
                                         .replace("begin=\"1s\" dur=\"2s\"", "begin=\"2000000s\" dur=\"2000000s\"")
                                         .arg("repeatCount=\"indefinite\"")));
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(document->animationDuration(), std::numeric_limits<int>::max());
    EXPECT_TRUE(colorNear(drawAt(*document, 0).pixel(50, 50), Qt::blue)); // before the begin
    // This is the very moment of the begin, still within the range of int, so the first key shows.
    EXPECT_TRUE(colorNear(drawAt(*document, 2000000000).pixel(50, 50), Qt::black));
    // Past the range of int only opacity is checked: something must still be painted, while its
    // colour is left open.
    for (qint64 t : { qint64(3000000000), std::numeric_limits<qint64>::max() / 2 })
        EXPECT_EQ(qAlpha(drawAt(*document, t).pixel(50, 50)), 255) << t;
}

TEST(QSvgTinyDocument, EmptyBoundsDrawNothing)
{
    auto document = QSvgTinyDocument::load(svg("<rect width=\"100\" height=\"100\" fill=\"red\"/>"));
    ASSERT_NE(document, nullptr);
    QImage image(10, 10, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    document->draw(&painter, QRectF(0, 0, 0, 10));
    painter.end();
    EXPECT_EQ(qAlpha(image.pixel(5, 5)), 0);
}

// Qt's renderer, left to run its own clock, draws what we draw at the elapsed time. Its clock starts with its first
// drawing; the wall-clock time of each drawing is bracketed, and our drawings at both ends bracket its pixel. A
// drawing may come late on a busy machine, even after the animation ended, so the bracket can be wide.
TEST(QSvgTinyDocument, MatchesQtsOwnClock)
{
    // The background ramp keeps green at 0, so the green channel finds the square alone. The
    // square moves on rows 50 to 59, which leaves the pixel at (50, 20) free for reading the ramp.
    const QByteArray text
        = svg("<rect width=\"100\" height=\"100\" fill=\"#000000\"><animateColor attributeName=\"fill\" begin=\"0s\" "
              "dur=\"1200ms\" from=\"#000000\" to=\"#ff00ff\" fill=\"freeze\"/></rect>"
              "<rect width=\"10\" height=\"10\" fill=\"#00ff00\"><animateTransform attributeName=\"transform\" "
              "type=\"translate\" dur=\"1200ms\" from=\"0 50\" to=\"90 50\" fill=\"freeze\"/></rect>");
    auto document = QSvgTinyDocument::load(text);
    ASSERT_NE(document, nullptr);
    QSvgRenderer renderer;
    renderer.setFramesPerSecond(0);
    ASSERT_TRUE(renderer.load(text));
    QImage qtImage(100, 100, QImage::Format_ARGB32_Premultiplied);
    QElapsedTimer clock;
    clock.start();
    auto qtDraw = [&] {
        qtImage.fill(Qt::transparent);
        QPainter painter(&qtImage);
        renderer.render(&painter, QRectF(0, 0, 100, 100));
    };
    // The left edge of the green square on its row; -1 when it is not there.
    auto squareX = [](const QImage& image) {
        // A partly covered edge pixel can fall below the threshold and shift the result by one
        // column, which the comparisons further down allow for.
        for (int x = 0; x < 100; ++x)
            if (qGreen(image.pixel(x, 55)) > 200)
                return x;
        return -1;
    };
    // This drawing starts Qt's clock at some moment between 0 and started on ours. The age of a
    // later drawing therefore lies between before - started and after.
    qtDraw();
    const qint64 started = clock.elapsed();
    for (qint64 target : { 0, 600, 1200 }) {
        while (clock.elapsed() < target)
            QThread::msleep(1);
        const qint64 before = clock.elapsed();
        qtDraw();
        const qint64 after = clock.elapsed();
        // Both clocks count whole milliseconds, Qt's truncating its start and its reading: 2 ms either side.
        const qint64 earliest = std::max<qint64>(0, before - started - 2);
        // Nothing is subtracted for the start, as Qt's clock may have begun right at 0. With
        // started 5, before 605 and after 612, the bracket is 598 to 614 ms and red must lie
        // between about 127 and 130, plus or minus 1.
        const qint64 latest = after + 2;
        const QImage low = drawAt(*document, earliest);
        const QImage high = drawAt(*document, latest);
        const int qtRed = qRed(qtImage.pixel(50, 20));
        EXPECT_GE(qtRed, qRed(low.pixel(50, 20)) - 1) << "t≈" << target;
        EXPECT_LE(qtRed, qRed(high.pixel(50, 20)) + 1) << "t≈" << target;
        // The square lies on its path between the two bracketing positions, and the path ends at x = 90.
        const int qtX = squareX(qtImage);
        // For 598 ms this gives 598 * 90 / 1200 = 44, less 1. The cap at 1200 keeps a late drawing
        // at the frozen end of the path.
        EXPECT_GE(qtX, int(std::min<qint64>(earliest, 1200) * 90 / 1200) - 1) << "t≈" << target;
        EXPECT_LE(qtX, int(std::min<qint64>(latest, 1200) * 90 / 1200) + 1) << "t≈" << target;
        EXPECT_GE(qtX, squareX(low) - 1) << "t≈" << target;
        EXPECT_LE(qtX, squareX(high) + 1) << "t≈" << target;
    }
}

} // namespace
