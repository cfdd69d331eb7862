// The builders of the built-in titles: the paragraph and document templates, the item placement and the stock SVG
// text.
#include "StockFolder.h"

#include "logic/Overlay/TitleBuilders.h"

#include "Probe.h"

#include <gtest/gtest.h>

#include <QTextDocument>

#include <cmath>

namespace {

const QString paragraphPrefix = QStringLiteral("<p align=\"");

// The pieces are joined with + and not with QString::arg, so a text such as "50%2 %1 off" stays as
// it is. The results are compared for equality, so each space and semicolon here counts, including
// the space after the opening quote of each style.
QString paragraph(const QString& align, const QString& family, const QString& size, const QString& colour,
    const QString& background, const QString& text)
{
    return QStringLiteral("<p align=\"") + align
        + QStringLiteral("\" style=\" margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; "
                         "-qt-block-indent:0; text-indent:0px;\"><span style=\" font-family:'")
        + family + QStringLiteral("'; font-size:") + size + QStringLiteral("pt; color:") + colour
        + QStringLiteral("; background-color:") + background + QStringLiteral("; \">") + text
        + QStringLiteral("</span></p>");
}

TEST(TitleBuilders, TemplatesAreQtsOwnRichText)
{
    // The exact sizes pin both templates: an edit that adds or drops a single character fails
    // here, even where Qt would read the HTML the same way.
    EXPECT_EQ(Overlay::s_defaultHtmlTemplateOneLine6.size(), 224);
    EXPECT_EQ(Overlay::s_defaultHtmlTemplateMultiline.size(), 328);
    EXPECT_TRUE(Overlay::s_defaultHtmlTemplateMultiline.startsWith(
        "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0//EN\" \"http://www.w3.org/TR/REC-html40/strict.dtd\">"
        "<html><head><meta name=\"qrichtext\" content=\"1\" />"));
    EXPECT_EQ(Overlay::defaultFont(), "Lucida Grande");

    // The document is what Qt writes for one paragraph: read back and written again, its header and footer stay.
    QTextDocument document;
    document.setHtml(
        QString::fromStdString(Overlay::createTitleText("Title text here", "Lucida Grande", 100, 0xFFFFFFFF, 0, 1)));
    EXPECT_EQ(document.toPlainText(), "Title text here");
    const QString written = document.toHtml();
    // The part compared is what stands before the html tag, which is the document type line. The
    // head and body that Qt writes may differ from the template without failing the test.
    const QString header = Overlay::s_defaultHtmlTemplateMultiline.left(
        Overlay::s_defaultHtmlTemplateMultiline.indexOf(QStringLiteral("<html>")));
    EXPECT_TRUE(written.startsWith(header)) << written.toStdString();
}

// One call of createTitleLine and the paragraph it must give. Both colours are 0xAARRGGBB, with
// alpha in the top byte. The name becomes part of the test name, so it may hold only letters,
// digits and underscores.
struct LineCase
{
    const char* name;
    QString text;
    int size;
    unsigned int colour;
    unsigned int background;
    int align;
    QString expected;
};

class TitleLine : public ::testing::TestWithParam<LineCase>
{
};

TEST_P(TitleLine, FillsTheParagraphTemplate)
{
    const LineCase& c = GetParam();
    const QString line = Overlay::createTitleLine(c.text, "Lucida Grande", c.size, c.colour, c.background, c.align);
    EXPECT_EQ(line, c.expected);
    // The whole document is the line put into the template's placeholder. QString::arg looks for
    // markers in the template and does not scan the text it inserts, so a "%1" inside the line
    // survives this step too.
    EXPECT_EQ(Overlay::createTitleText(c.text, "Lucida Grande", c.size, c.colour, c.background, c.align),
        Overlay::s_defaultHtmlTemplateMultiline.arg(c.expected).toStdString());
}

const QString white = QStringLiteral("rgba(255,255,255,1)");
const QString clear = QStringLiteral("rgba(0,0,0,0)");

// The alpha byte is written as a fraction of 255: 0x80 is 128 / 255 = 0.501961, so 0x80FF0000
// gives rgba(255,0,0,0.501961). Alignments 0, 2 and 3 give left, right and justify, while 1 and 7
// both centre. The text goes in as it stands: "%2" is not taken for a placeholder, and markup is
// not escaped, so a caller may pass tags.
INSTANTIATE_TEST_SUITE_P(Cases, TitleLine,
    ::testing::Values(LineCase { "FilledTemplate", "Title text here", 100, 0xFFFFFFFF, 0, 1,
                          paragraph("center", "Lucida Grande", "100", white, clear, "Title text here") },
        LineCase { "AlignmentSevenCentres", "x", 80, 0xFFFFFFFF, 0, 7,
            paragraph("center", "Lucida Grande", "80", white, clear, "x") },
        LineCase { "AlignmentZeroLeft", "x", 80, 0xFFFFFFFF, 0, 0,
            paragraph("left", "Lucida Grande", "80", white, clear, "x") },
        LineCase { "AlignmentTwoRight", "x", 80, 0xFFFFFFFF, 0, 2,
            paragraph("right", "Lucida Grande", "80", white, clear, "x") },
        LineCase { "AlignmentThreeJustify", "x", 80, 0xFFFFFFFF, 0, 3,
            paragraph("justify", "Lucida Grande", "80", white, clear, "x") },
        LineCase { "AlphaHalf", "x", 50, 0x80FF0000, 0xFF0000FF, 1,
            paragraph("center", "Lucida Grande", "50", "rgba(255,0,0,0.501961)", "rgba(0,0,255,1)", "x") },
        LineCase { "PercentSequencesKept", "50%2 %1 off", 100, 0xFFFFFF00, 0, 1,
            paragraph("center", "Lucida Grande", "100", "rgba(255,255,0,1)", clear, "50%2 %1 off") },
        LineCase { "MarkupUnescaped", "<b>A&B</b>", 42, 0xFF000000, 0, 1,
            paragraph("center", "Lucida Grande", "42", "rgba(0,0,0,1)", clear, "<b>A&B</b>") }),
    [](const ::testing::TestParamInfo<LineCase>& info) { return std::string(info.param.name); });

TEST(TitleBuilders, MultilineTextIsBareParagraphs)
{
    // An empty list gives an empty string, not an empty paragraph or document.
    EXPECT_EQ(Overlay::createTitleMultilineText({}), "");
    const QString a = Overlay::createTitleLine("ALWAYS LOVE", Overlay::defaultFont(), 50, 0xFFFFFFFF, 0, 1);
    const QString b = Overlay::createTitleLine("YOU", Overlay::defaultFont(), 50, 0xFFFFFFFF, 0, 1);
    const std::string joined = Overlay::createTitleMultilineText({ a, b });
    // The lines follow one another in list order with nothing between them, because each is
    // already a complete paragraph.
    EXPECT_EQ(joined, (a + b).toStdString());
    EXPECT_EQ(joined.find("<!DOCTYPE"), std::string::npos);
    // Non-ASCII text comes out as UTF-8.
    EXPECT_EQ(Overlay::createTitleMultilineText({ QString::fromUtf8("Grüße") }), "Grüße");
}

// The one scale serves both axes, and the angle is in degrees. The m fields hold the expected
// upper left part of the matrix: m11 and m22 are scale * cos, m12 is scale * sin and m21 is its
// negative.
struct TransformCase
{
    const char* name;
    double x, y, scale, angle;
    double m11, m12, m21, m22;
};

class ItemTransform : public ::testing::TestWithParam<TransformCase>
{
};

TEST_P(ItemTransform, RotatesThenScalesThenMoves)
{
    const TransformCase& c = GetParam();
    const Types::Transform t = Overlay::createItemTransform(c.x, c.y, c.scale, c.scale, c.angle);
    // The expected values are rounded to six decimals, which can put them off by up to 5e-7.
    EXPECT_NEAR(t.m11, c.m11, 5e-7);
    EXPECT_NEAR(t.m12, c.m12, 5e-7);
    EXPECT_NEAR(t.m21, c.m21, 5e-7);
    EXPECT_NEAR(t.m22, c.m22, 5e-7);
    EXPECT_EQ(t.m13, 0);
    EXPECT_EQ(t.m23, 0);
    // The move comes last, so x and y reach the third row neither turned nor scaled and can be
    // compared exactly.
    EXPECT_EQ(t.m31, c.x);
    EXPECT_EQ(t.m32, c.y);
    EXPECT_EQ(t.m33, 1);
    // A point of the item lands where the rotation, the scale and the move take it.
    const double a = c.angle * M_PI / 180;
    // This checks the matrix by its effect, which would catch m12 and m21 being swapped. For the
    // quarter turn, (10, 20) goes to (10 - 2 * 20, 20 + 2 * 10) = (-30, 40).
    const QPointF p = t.toQTransform().map(QPointF(10, 20));
    EXPECT_NEAR(p.x(), c.x + c.scale * (10 * std::cos(a) - 20 * std::sin(a)), 1e-9);
    EXPECT_NEAR(p.y(), c.y + c.scale * (10 * std::sin(a) + 20 * std::cos(a)), 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Cases, ItemTransform,
    ::testing::Values(TransformCase { "Unrotated", 343, 278, 0.625, 0, 0.625, 0, 0, 0.625 },
        TransformCase { "Turned337", 469, 405, 0.625, 337, 0.575316, -0.244207, 0.244207, 0.575316 },
        TransformCase { "QuarterTurn", 10, 20, 2, 90, 0, 2, -2, 0 }),
    [](const ::testing::TestParamInfo<TransformCase>& info) { return std::string(info.param.name); });

TEST(TitleBuilders, SvgTextIsTheStockFileUpToItsFirstZeroByte)
{
    TitleTest::StockFolder stock;
    EXPECT_TRUE(Overlay::stockTitlesFolder().endsWith("/resources/samples/stock/titles/svg/"));
    const QByteArray svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 10 10\">\r\n"
                           "<rect width=\"10\" height=\"10\" fill=\"#ffffff\"/></svg>\n";
    stock.write("Plain.svg", svg);
    // The first 40 bytes end inside the opening svg tag, just before viewBox, so what precedes the
    // zero byte cannot be parsed. The zero is built as a QByteArray of length 1, since a "\0"
    // literal would add nothing.
    stock.write("Cut.svg", svg.left(40) + QByteArray(1, '\0') + svg.mid(40));
    stock.write("Note.svg", "not a picture");

    // The text comes back even when it is no picture; the warning is the one sign of that. A
    // missing file gives an empty text and also one warning.
    struct Case
    {
        const char* file;
        std::string text;
        int warnings;
    } cases[] = {
        { "Plain.svg", QString::fromUtf8(svg).replace("\r\n", "\n").toStdString(), 0 }, // text mode: line feeds
        { "Cut.svg", svg.left(40).toStdString(), 1 }, // what is left is no picture
        { "Note.svg", "not a picture", 1 },
        { "Missing.svg", "", 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // A new capture for each file keeps the warnings of one case out of the count of the next.
        Probe::LogCapture log;
        EXPECT_EQ(Overlay::createSvgText(c.file), c.text);
        int warnings = 0;
        for (const Probe::LogCapture::Line& line : log.lines())
            warnings += line.severity == google::GLOG_WARNING;
        EXPECT_EQ(warnings, c.warnings);
    }
}

} // namespace
