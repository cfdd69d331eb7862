/*
 * Turns a time in milliseconds into a grid of lit and unlit dots. A call to format splits the time
 * into hours, minutes, seconds and milliseconds, gives each field a sign, and has the drawing
 * helpers stamp digits and separators at fixed columns of one reused member grid. The caller gets
 * that grid by value, so the next call does not alter what it holds.
 */
#include "LedFormatter.h"

#include <algorithm>

// The digits 0 to 9, five columns of seven rows each, row 0 at the top; 1 is a lit dot.
const qint32 PlayerControlPanel::LedFormatter::nums[10][5][7] = {
    { // 0
        { 0, 1, 1, 1, 1, 1, 0 }, { 1, 0, 0, 0, 0, 0, 1 }, { 1, 0, 0, 0, 0, 0, 1 }, { 1, 0, 0, 0, 0, 0, 1 },
        { 0, 1, 1, 1, 1, 1, 0 } },
    { // 1
        { 0, 0, 1, 0, 0, 0, 1 }, { 0, 1, 0, 0, 0, 0, 1 }, { 1, 1, 1, 1, 1, 1, 1 }, { 0, 0, 0, 0, 0, 0, 1 },
        { 0, 0, 0, 0, 0, 0, 1 } },
    { // 2
        { 0, 1, 1, 0, 0, 0, 1 }, { 1, 0, 0, 0, 0, 1, 1 }, { 1, 0, 0, 0, 1, 0, 1 }, { 1, 0, 0, 1, 0, 0, 1 },
        { 0, 1, 1, 0, 0, 0, 1 } },
    { // 3
        { 0, 1, 0, 0, 0, 1, 0 }, { 1, 0, 0, 0, 0, 0, 1 }, { 1, 0, 0, 1, 0, 0, 1 }, { 1, 0, 0, 1, 0, 0, 1 },
        { 0, 1, 1, 0, 1, 1, 0 } },
    { // 4
        { 0, 0, 0, 1, 1, 0, 0 }, { 0, 0, 1, 0, 1, 0, 0 }, { 0, 1, 0, 0, 1, 0, 0 }, { 1, 1, 1, 1, 1, 1, 1 },
        { 0, 0, 0, 0, 1, 0, 0 } },
    { // 5
        { 1, 1, 1, 0, 0, 1, 0 }, { 1, 0, 1, 0, 0, 0, 1 }, { 1, 0, 1, 0, 0, 0, 1 }, { 1, 0, 1, 0, 0, 0, 1 },
        { 1, 0, 0, 1, 1, 1, 0 } },
    { // 6
        { 0, 1, 1, 1, 1, 1, 0 }, { 1, 0, 1, 0, 0, 0, 1 }, { 1, 0, 1, 0, 0, 0, 1 }, { 1, 0, 1, 0, 0, 0, 1 },
        { 0, 0, 0, 1, 1, 1, 0 } },
    { // 7
        { 1, 0, 0, 0, 0, 0, 0 }, { 1, 0, 0, 0, 1, 1, 1 }, { 1, 0, 0, 1, 0, 0, 0 }, { 1, 0, 1, 0, 0, 0, 0 },
        { 1, 1, 0, 0, 0, 0, 0 } },
    { // 8
        { 0, 1, 1, 0, 1, 1, 0 }, { 1, 0, 0, 1, 0, 0, 1 }, { 1, 0, 0, 1, 0, 0, 1 }, { 1, 0, 0, 1, 0, 0, 1 },
        { 0, 1, 1, 0, 1, 1, 0 } },
    { // 9
        { 0, 1, 1, 1, 0, 0, 0 }, { 1, 0, 0, 0, 1, 0, 1 }, { 1, 0, 0, 0, 1, 0, 1 }, { 1, 0, 0, 0, 1, 0, 1 },
        { 0, 1, 1, 1, 1, 1, 0 } },
};

// Sizes the grid once; the drawing helpers index into it without checks and rely on this size.
PlayerControlPanel::LedFormatter::LedFormatter()
    : matrix(Columns, QVector<int>(Rows, 0))
{ }

QVector<QVector<int>> PlayerControlPanel::LedFormatter::format(qint64 ms)
{
    clear();
    ms = std::max<qint64>(0, ms); // a time before the start shows as the start
    const qint64 h = ms / 3600000;
    const qint64 m = (ms - h * 3600000) / 60000;
    const qint64 s = (ms % 60000) / 1000;
    const qint64 f = ms % 1000;

    // Once a field is non-zero, every later field counts as significant even if it is zero itself.
    // With 65250 ms (0 h, 1 min, 5 s, 250 ms) the hours get -1 and the rest +1; with 3600000 ms
    // all four get +1, and with 0 all four get -1.
    const int hoursSign = h >= 1 ? 1 : -1;
    const int minutesSign = m > 0 || h > 0 ? 1 : -1;
    const int secondsSign = s > 0 || m > 0 || h > 0 ? 1 : -1;
    const int millisecondsSign = f > 0 || s > 0 || m > 0 || h > 0 ? 1 : -1;

    // A digit takes five columns and one blank column follows it, so the starts run 0, 6, then a
    // separator at 12, then 14, 20 and so on. The last digit starts at 54 and ends at 58, the last
    // column of the grid. Moving one item means moving all that follow.
    drawNumber(int((h / 10) % 10), 0, hoursSign);
    drawNumber(int(h % 10), 6, hoursSign);
    // A separator takes the sign of the field on its left, so it changes colour together with that
    // field.
    drawDelimeter(12, hoursSign);
    drawNumber(int(m / 10), 14, minutesSign);
    drawNumber(int(m % 10), 20, minutesSign);
    drawDelimeter(26, minutesSign);
    drawNumber(int(s / 10), 28, secondsSign);
    drawNumber(int(s % 10), 34, secondsSign);
    drawDot(40, secondsSign);
    drawNumber(int(f / 100), 42, millisecondsSign);
    drawNumber(int((f % 100) / 10), 48, millisecondsSign);
    drawNumber(int(f % 10), 54, millisecondsSign);
    return matrix;
}

void PlayerControlPanel::LedFormatter::clear()
{
    for (QVector<int>& column : matrix)
        column.fill(0);
}

// Needs a digit from 0 to 9 and a column of at most 54, because neither index is checked.
// Multiplying by the sign turns lit dots into +1 or -1 and leaves unlit dots at 0.
void PlayerControlPanel::LedFormatter::drawNumber(int digit, int column, int sign)
{
    for (int i = 0; i < GlyphColumns; ++i) {
        for (int r = 0; r < Rows; ++r)
            matrix[column + i][r] = nums[digit][i][r] * sign;
    }
}

void PlayerControlPanel::LedFormatter::drawDelimeter(int column, int sign)
{
    matrix[column][2] = sign;
    matrix[column][4] = sign;
}

void PlayerControlPanel::LedFormatter::drawDot(int column, int sign)
{
    matrix[column][6] = sign;
}
