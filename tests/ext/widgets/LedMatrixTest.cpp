#include "WidgetTesting.h"

#include "widget/QLedMatrix.h"

#include <QPainter>

#include <cmath>

using WidgetTesting::WarningCatcher;

namespace {

const QRgb Lit = QLedMatrix::Orange;
const QRgb Unlit = QLedMatrix::NoColor;

// The time display's 5 x 7 digit glyphs, row 0 at the top, '#' lit.
const char* const DigitGlyphs[10][7] = {
    { ".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###." },
    { "..#..", ".##..", "#.#..", "..#..", "..#..", "..#..", "#####" },
    { ".###.", "#...#", "#...#", "...#.", "..#..", ".#...", "#####" },
    { ".###.", "#...#", "....#", "..##.", "....#", "#...#", ".###." },
    { "...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#." },
    { "#####", "#....", "####.", "....#", "....#", "#...#", ".###." },
    { ".###.", "#....", "####.", "#...#", "#...#", "#...#", ".###." },
    { "#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#..." },
    { ".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###." },
    { ".###.", "#...#", "#...#", "#...#", ".####", "....#", ".###." },
};

// Lays a text such as "01:23:45.678" out as the time display does: digits 5 columns wide, a colon and a point one
// column wide, one blank column after each character. Returns the expected lit state as [column][row].
QVector<QVector<bool>> layOut(const QString& text, int columns)
{
    QVector<QVector<bool>> lit(columns, QVector<bool>(7, false));
    int column = 0;
    for (const QChar c : text) {
        if (c.isDigit()) {
            const auto& glyph = DigitGlyphs[c.digitValue()];
            for (int i = 0; i < 5; ++i)
                for (int row = 0; row < 7; ++row)
                    lit[column + i][row] = glyph[row][i] == '#';
            column += 6;
        } else if (c == ':') {
            lit[column][2] = lit[column][4] = true;
            column += 2;
        } else if (c == '.') {
            lit[column][6] = true;
            column += 2;
        }
    }
    return lit;
}

QVector<QVector<QRgb>> colorMap(const QVector<QVector<bool>>& lit)
{
    QVector<QVector<QRgb>> map;
    for (const auto& column : lit) {
        QVector<QRgb> colors;
        for (bool on : column)
            colors.append(on ? Lit : Unlit);
        map.append(colors);
    }
    return map;
}

// Where the centre of the LED of a cell lands in a widget of the given size: the grid of 10-unit cells is scaled to
// fit and centred, and each 8-unit LED sits one unit in from its cell's corner.
QPointF ledCentre(const QSize& widget, int rows, int columns, int row, int column)
{
    const double widthUnits = columns * 10.0, heightUnits = rows * 10.0;
    const double scale = std::min(widget.width() / widthUnits, widget.height() / heightUnits);
    return QPointF(widget.width() / 2.0 + scale * (column * 10 + 5 - widthUnits / 2),
        widget.height() / 2.0 + scale * (row * 10 + 5 - heightUnits / 2));
}

bool looksLit(QRgb pixel)
{
    return qRed(pixel) > 0x90 && qGreen(pixel) > 0x50;
}

} // namespace

TEST(LedMatrix, NewMatrixPaintsOnlyBackgroundAndHintsTenByTen)
{
    QLedMatrix matrix;
    WarningCatcher warnings;
    EXPECT_EQ(matrix.sizeHint(), QSize(10, 10));
    ASSERT_EQ(warnings.messages().size(), 1u);
    EXPECT_EQ(
        warnings.messages()[0], "QLedMatrix::sizeHint: no rows or columns to display, defaulting size to (10,10)");

    matrix.resize(20, 20);
    const QImage image = WidgetTesting::renderImage(matrix);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ASSERT_EQ(image.pixel(x, y), qRgb(0, 0, 0)) << x << "," << y;
}

TEST(LedMatrix, SizeHintIsTenPixelsPerCell)
{
    struct Case
    {
        int rows, columns;
        QSize hint;
    };
    for (const Case& c : { Case { 7, 5, { 50, 70 } }, Case { 7, 59, { 590, 70 } }, Case { 5, 5, { 50, 50 } },
             Case { 1, 1, { 10, 10 } } }) {
        QLedMatrix matrix;
        matrix.setRowCount(c.rows);
        matrix.setColumnCount(c.columns);
        EXPECT_EQ(matrix.sizeHint(), c.hint) << c.rows << "x" << c.columns;
    }
}

TEST(LedMatrix, GridKeepsItsProportionsAndIsCentred)
{
    QLedMatrix matrix;
    matrix.setRowCount(7);
    matrix.setColumnCount(5);
    for (int row = 0; row < 7; ++row)
        for (int column = 0; column < 5; ++column)
            matrix.setColorAt(row, column, QLedMatrix::White);
    matrix.resize(100, 70);
    const QImage image = WidgetTesting::renderImage(matrix);

    // 25 pixels of background on either side of a 50 x 70 grid.
    for (int y = 0; y < 70; y += 5) {
        EXPECT_EQ(image.pixel(24, y), qRgb(0, 0, 0)) << y;
        EXPECT_EQ(image.pixel(75, y), qRgb(0, 0, 0)) << y;
    }
    EXPECT_EQ(image.pixel(30, 5), qRgb(255, 255, 255)); // the top-left LED's centre
    EXPECT_EQ(image.pixel(70, 65), qRgb(255, 255, 255)); // the bottom-right LED's centre
    EXPECT_EQ(image.pixel(35, 5), qRgb(0, 0, 0)); // the gap between two LEDs
}

// Every character of the time display (the ten digits, the colon and the point), drawn into the display's 7 x 59 grid
// and sampled at each LED's centre: at the grid's own size, at the player's 160 x 30 and letterboxed.
TEST(LedMatrix, TimeDisplayGlyphsLightExactlyTheirDots)
{
    const QStringList texts = { "01:23:45.678", "19:59:09.999", "00:00:00.000", "88:88:88.888" };
    const QList<QSize> sizes = { { 590, 70 }, { 160, 30 }, { 400, 200 }, { 1180, 140 } };
    QLedMatrix matrix;
    matrix.setRowCount(7);
    matrix.setColumnCount(59);
    for (const QString& text : texts) {
        const QVector<QVector<bool>> lit = layOut(text, 59);
        matrix.clear();
        matrix.setColorMap(colorMap(lit));
        for (const QSize& size : sizes) {
            matrix.resize(size);
            const QImage image = WidgetTesting::renderImage(matrix);
            for (int column = 0; column < 59; ++column) {
                for (int row = 0; row < 7; ++row) {
                    const QPointF centre = ledCentre(size, 7, 59, row, column);
                    const QRgb pixel = image.pixel(int(centre.x()), int(centre.y()));
                    ASSERT_EQ(looksLit(pixel), lit[column][row])
                        << text.toStdString() << " at " << size.width() << "x" << size.height() << ", column " << column
                        << ", row " << row << ", pixel " << std::hex << pixel;
                }
            }
        }
    }
}

TEST(LedMatrix, OutOfRangeCellsWarnAndChangeNothing)
{
    struct Case
    {
        int row, column;
    };
    QLedMatrix matrix;
    matrix.setRowCount(7);
    matrix.setColumnCount(5);
    for (const Case& c : { Case { 7, 0 }, Case { -1, 0 }, Case { 0, 5 }, Case { 0, -1 }, Case { 7, 5 } }) {
        WarningCatcher warnings;
        matrix.setColorAt(c.row, c.column, QLedMatrix::Red);
        EXPECT_EQ(matrix.colorAt(c.row, c.column), QLedMatrix::NoColor);
        ASSERT_EQ(warnings.messages().size(), 2u);
        EXPECT_EQ(warnings.messages()[0],
            QString("QLedMatrix::setColorAt: coordinate (row=%1, col=%2) out of range").arg(c.row).arg(c.column));
        EXPECT_EQ(warnings.messages()[1],
            QString("QLedMatrix::colorAt: coordinate (row=%1, col=%2) out of range").arg(c.row).arg(c.column));
    }
    for (int row = 0; row < 7; ++row)
        for (int column = 0; column < 5; ++column)
            EXPECT_EQ(matrix.colorAt(row, column), QLedMatrix::NoColor);
}

TEST(LedMatrix, ResizingTheGridKeepsCellsAndAddsDarkOnes)
{
    QLedMatrix matrix;
    matrix.setRowCount(2);
    matrix.setColumnCount(2);
    matrix.setColorAt(1, 1, QLedMatrix::Green);
    matrix.setRowCount(4);
    matrix.setColumnCount(3);
    EXPECT_EQ(matrix.colorAt(1, 1), QLedMatrix::Green);
    EXPECT_EQ(matrix.colorAt(3, 1), QLedMatrix::NoColor);
    EXPECT_EQ(matrix.colorAt(3, 2), QLedMatrix::NoColor);

    // Shrinking drops the cells beyond the edge: growing again brings dark cells, not the old colours.
    matrix.setColorAt(3, 2, QLedMatrix::Blue);
    matrix.setRowCount(1);
    matrix.setColumnCount(1);
    matrix.setRowCount(4);
    matrix.setColumnCount(3);
    EXPECT_EQ(matrix.colorAt(1, 1), QLedMatrix::NoColor);
    EXPECT_EQ(matrix.colorAt(3, 2), QLedMatrix::NoColor);

    // Negative counts are refused.
    matrix.setRowCount(-1);
    matrix.setColumnCount(-3);
    EXPECT_EQ(matrix.rowCount(), 4);
    EXPECT_EQ(matrix.columnCount(), 3);
}

TEST(LedMatrix, NewDarkColourRecoloursExactlyTheDarkCells)
{
    QLedMatrix matrix;
    matrix.setRowCount(2);
    matrix.setColumnCount(2);
    matrix.setColorAt(0, 0, QLedMatrix::Red);
    matrix.setColorAt(0, 1, qRgba(0x22, 0x22, 0x22, 0x80)); // dark in colour but not in alpha: not an off LED
    const QColor dark(34, 34, 34, 100);
    matrix.setDarkLedColor(dark);
    EXPECT_EQ(matrix.darkLedColor(), dark);
    EXPECT_EQ(matrix.colorAt(0, 0), QLedMatrix::Red);
    EXPECT_EQ(matrix.colorAt(0, 1), qRgba(0x22, 0x22, 0x22, 0x80));
    EXPECT_EQ(matrix.colorAt(1, 0), dark.rgba());
    EXPECT_EQ(matrix.colorAt(1, 1), dark.rgba());

    matrix.setColorAt(1, 1, QLedMatrix::Yellow);
    matrix.clear();
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 2; ++column)
            EXPECT_EQ(matrix.colorAt(row, column), dark.rgba());
    EXPECT_EQ(matrix.colorAt(9, 9), dark.rgba()); // out of range reads as off
}

TEST(LedMatrix, ColourMapSetsCellsInsideAndWarnsForEachOutside)
{
    QLedMatrix matrix;
    matrix.setRowCount(3);
    matrix.setColumnCount(3);
    matrix.setColorAt(2, 2, QLedMatrix::Blue);

    // Four columns of four rows over a 3 x 3 grid: 9 cells inside, 7 outside.
    QVector<QVector<QRgb>> map(4, QVector<QRgb>(4, QLedMatrix::Red));
    map[0][1] = QLedMatrix::White;
    WarningCatcher warnings;
    matrix.setColorMap(map);
    EXPECT_EQ(warnings.messages().size(), 7u);
    EXPECT_EQ(matrix.colorAt(1, 0), QLedMatrix::White); // map[column][row]
    EXPECT_EQ(matrix.colorAt(0, 1), QLedMatrix::Red);
    EXPECT_EQ(matrix.colorAt(2, 2), QLedMatrix::Red);

    // A map that covers only part of the grid leaves the rest alone.
    matrix.setColorMap({ { QLedMatrix::Green } });
    EXPECT_EQ(matrix.colorAt(0, 0), QLedMatrix::Green);
    EXPECT_EQ(matrix.colorAt(2, 2), QLedMatrix::Red);
}

TEST(LedMatrix, BackgroundModeDecidesWhetherTheParentShowsThrough)
{
    struct Case
    {
        Qt::BGMode mode;
        QRgb between;
    };
    for (const Case& c : { Case { Qt::OpaqueMode, qRgb(0, 0, 80) }, Case { Qt::TransparentMode, qRgb(255, 0, 0) } }) {
        QWidget parent;
        parent.resize(50, 50);
        parent.setAutoFillBackground(true);
        QPalette palette = parent.palette();
        palette.setColor(QPalette::Window, Qt::red);
        parent.setPalette(palette);
        auto* matrix = new QLedMatrix(&parent);
        matrix->setGeometry(0, 0, 50, 50);
        matrix->setRowCount(5);
        matrix->setColumnCount(5);
        matrix->setBackgroundColor(QColor(0, 0, 80));
        matrix->setBackgroundMode(c.mode);
        matrix->setDarkLedColor(QColor(0, 0, 0, 0)); // off LEDs show nothing
        matrix->setColorAt(0, 0, QLedMatrix::White);
        const QImage image = WidgetTesting::renderImage(parent);
        EXPECT_EQ(image.pixel(5, 5), qRgb(255, 255, 255)) << c.mode;
        EXPECT_EQ(image.pixel(10, 10), c.between) << c.mode; // between four LEDs
        EXPECT_EQ(image.pixel(25, 25), c.between) << c.mode; // an LED that is off and invisible
    }
}
