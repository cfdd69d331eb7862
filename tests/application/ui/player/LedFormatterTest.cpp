// The LED time display's formatter: the digits it draws, which fields are leading zeros, and the font itself.
#include "PanelWorld.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using PlayerTest::kGlyphColumns;
using PlayerTest::kGlyphFields;
using PlayerTest::readDigits;

// The sign of each field (hours, minutes, seconds, milliseconds), from its glyphs' lit dots; 0 when none is lit.
std::string fieldSigns(const QVector<QVector<int>>& matrix)
{
    // One sign for each field, 0 until a lit cell is met. Two or three glyphs share a field
    // through kGlyphFields, so all their dots have to agree.
    int signs[4] = { 0, 0, 0, 0 };
    for (int g = 0; g < 9; ++g) {
        for (int i = 0; i < 5; ++i) {
            for (int r = 0; r < 7; ++r) {
                const int cell = matrix[kGlyphColumns[g] + i][r];
                if (cell == 0)
                    continue;
                int& sign = signs[kGlyphFields[g]];
                EXPECT_TRUE(sign == 0 || sign == cell) << "one sign per field";
                sign = cell;
            }
        }
    }
    std::string text;
    for (int sign : signs)
        text += sign > 0 ? '+' : sign < 0 ? '-' : '0';
    return text;
}

TEST(LedFormatter, DigitsAndLeadingZerosOfEachTime)
{
    struct Case
    {
        qint64 ms;
        const char* digits;
        const char* signs; // hours, minutes, seconds, milliseconds
        int firstColon, secondColon, point;
    };
    // A field is '-' while it and the fields to its left are zero, and '+' from the first non-zero
    // one on: 5000 ms gives "--++", the zero milliseconds included. A separator takes the sign of
    // the field before it, so 61000 has a first colon of -1 and a second of 1. Hours wrap at 100,
    // not at a day: 123 hours show 23, not 3.
    const Case cases[] = {
        { 0, "00:00:00.000", "----", -1, -1, -1 }, { 1, "00:00:00.001", "---+", -1, -1, -1 },
        { 5000, "00:00:05.000", "--++", -1, -1, 1 }, { 61000, "00:01:01.000", "-+++", -1, 1, 1 },
        { 3600000, "01:00:00.000", "++++", 1, 1, 1 },
        { 123LL * 3600000, "23:00:00.000", "++++", 1, 1, 1 }, // the hundreds of hours are dropped
        { 45296789, "12:34:56.789", "++++", 1, 1, 1 },
        { -5, "00:00:00.000", "----", -1, -1, -1 }, // before the start shows the start
    };
    PlayerControlPanel::LedFormatter formatter;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ms);
        const QVector<QVector<int>> matrix = formatter.format(c.ms);
        // The matrix is indexed below, so a wrong size has to end the test here. The last glyph
        // starts at column 54 and is 5 wide, hence 59.
        ASSERT_EQ(matrix.size(), 59);
        for (const QVector<int>& column : matrix)
            ASSERT_EQ(column.size(), 7);
        EXPECT_EQ(readDigits(matrix).toStdString(), c.digits);
        EXPECT_EQ(fieldSigns(matrix), c.signs);
        for (int column : { 12, 26 }) {
            const int expected = column == 12 ? c.firstColon : c.secondColon;
            for (int r = 0; r < 7; ++r)
                EXPECT_EQ(matrix[column][r], r == 2 || r == 4 ? expected : 0) << "colon at " << column;
        }
        for (int r = 0; r < 7; ++r)
            EXPECT_EQ(matrix[40][r], r == 6 ? c.point : 0) << "the point";
        // The blank columns between neighbours: 9 glyphs of 5 columns, 3 separators and these 11
        // make up the 59.
        for (int gap : { 5, 11, 13, 19, 25, 27, 33, 39, 41, 47, 53 }) {
            for (int r = 0; r < 7; ++r)
                EXPECT_EQ(matrix[gap][r], 0) << "gap " << gap;
        }
    }
}

TEST(LedFormatter, EachCallStartsFromAClearMatrix)
{
    PlayerControlPanel::LedFormatter formatter;
    // This is 24:41:28.888, which lights all four fields as '+', so dots left behind would alter
    // the next matrix.
    formatter.format(88888888);
    const QVector<QVector<int>> again = formatter.format(1);
    EXPECT_EQ(readDigits(again).toStdString(), "00:00:00.001");
    // readDigits() ignores signs and separators, so the whole matrix is compared with that of a
    // new formatter.
    EXPECT_EQ(again, PlayerControlPanel::LedFormatter().format(1));
}

TEST(LedFormatter, GlyphsAreTheFiveBySevenFont)
{
    // Rows top to bottom, '#' lit: a few glyphs drawn out in full.
    const char* const four[7] = { "...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#." };
    const char* const seven[7] = { "#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#..." };
    const char* const one[7] = { "..#..", ".##..", "#.#..", "..#..", "..#..", "..#..", "#####" };
    // nums is indexed by digit, column and row, while the drawings are read row by row, so the
    // last two indices are swapped.
    const auto check = [](int digit, const char* const rows[7]) {
        for (int r = 0; r < 7; ++r) {
            for (int i = 0; i < 5; ++i)
                EXPECT_EQ(PlayerControlPanel::LedFormatter::nums[digit][i][r], rows[r][i] == '#' ? 1 : 0)
                    << "digit " << digit << " row " << r << " column " << i;
        }
    };
    check(4, four);
    check(7, seven);
    check(1, one);
    // readDigits() takes the first glyph that matches, so two equal glyphs would make it report
    // the lower digit. The 45 pairs are compared over all 5 x 7 cells.
    for (int digit = 0; digit < 10; ++digit) {
        for (int other = digit + 1; other < 10; ++other)
            EXPECT_NE(0,
                std::memcmp(PlayerControlPanel::LedFormatter::nums[digit],
                    PlayerControlPanel::LedFormatter::nums[other], sizeof(qint32) * 35))
                << digit << " and " << other << " differ";
    }
}

} // namespace
