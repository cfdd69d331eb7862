// The playback position as HH:MM:SS.mmm in a 59 x 7 dot matrix, drawn with a 5 x 7 digit font. The matrix is indexed
// matrix[column][row] (column 0 at the left, row 0 at the top), the order QLedMatrix::setColorMap takes. A cell is 0
// (unlit), +1 (lit in a significant field) or -1 (lit in a field of leading zeros: every field before the first
// non-zero one). Hours past 99 lose their hundreds. The formatter knows nothing of colours or widgets.
#pragma once

#include "PlayerControlPanel.h"

#include <QVector>

class PlayerControlPanel::LedFormatter
{
public:
    static constexpr int Columns = 59;
    static constexpr int Rows = 7;

    LedFormatter();

    // The matrix for a time of `ms` milliseconds; a negative time shows 0.
    QVector<QVector<int>> format(qint64 ms);

    static const qint32 nums[10][5][7];

private:
    static constexpr int GlyphColumns = 5;

    void clear();
    void drawNumber(int digit, int column, int sign);
    void drawDelimeter(int column, int sign); // a colon: dots in rows 2 and 4
    void drawDot(int column, int sign); // the decimal point: one dot in the bottom row

    QVector<QVector<int>> matrix;
};
