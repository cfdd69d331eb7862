/*
 * Stores one colour per LED and paints the grid scaled and centred in the widget. The row and
 * column setters keep the colour table exactly as large as the counts say, which lets painting
 * index it without checks. Set both counts before the colours, because writes outside the grid are
 * dropped with a warning. Drawing works in fixed units per cell, and only the painter's
 * transformation knows the widget's real size.
 */
#include "widget/QLedMatrix.h"

#include <QBrush>
#include <QPainter>

#include <algorithm>

namespace {
// Every cell is 10 x 10 drawing units; its LED is 8 units across, one unit in from the cell's top-left corner.
constexpr double CellUnits = 10.0;
constexpr double LedUnits = 8.0;
} // namespace

// Holds the state and the drawing. Each entry of colorMap is one column of exactly rows colours,
// and there are columns entries; code that changes a count must resize the table with it.
class QLedMatrixPrivate
{
public:
    explicit QLedMatrixPrivate(QLedMatrix* matrix)
        : q(matrix)
    { }

    bool isValid(int row, int column) const { return row >= 0 && row < rows && column >= 0 && column < columns; }

    // Pass false for update when writing many LEDs, then repaint once at the end, as setColorMap
    // does.
    void setColorAt(int row, int column, QRgb color, bool update)
    {
        if (!isValid(row, column)) {
            qWarning("QLedMatrix::setColorAt: coordinate (row=%d, col=%d) out of range", row, column);
            return;
        }
        colorMap[column][row] = color;
        if (update)
            q->update();
    }

    void calculateAspectRatio()
    {
        // With no rows the old ratio stays, which does no harm: painting stops before using it,
        // and both count setters recompute it.
        if (heightUnits > 0)
            aspectRatio = widthUnits / heightUnits;
    }

    void drawLEDs(QPainter& painter) const
    {
        for (int row = 0; row < rows; ++row) {
            // Expects the painter at the top-left corner of the first LED. Saving and restoring
            // undoes the steps to the right, so the step down starts again from the first column.
            painter.save();
            for (int column = 0; column < columns; ++column) {
                painter.setBrush(QBrush(QColor::fromRgba(colorMap[column][row]), Qt::SolidPattern));
                painter.drawEllipse(QRectF(0, 0, LedUnits, LedUnits));
                painter.translate(CellUnits, 0);
            }
            painter.restore();
            painter.translate(0, CellUnits);
        }
    }

    QLedMatrix* q;
    QBrush background { Qt::black, Qt::SolidPattern };
    Qt::BGMode backgroundMode = Qt::OpaqueMode;
    QRgb darkLedColor = 0xFF222222;
    QVector<QVector<QRgb>> colorMap; // [column][row]
    int rows = 0;
    int columns = 0;
    double widthUnits = 0;
    double heightUnits = 0;
    double aspectRatio = 0;
};

QLedMatrix::QLedMatrix(QWidget* parent)
    : QWidget(parent)
    , d(new QLedMatrixPrivate(this))
{ }

QLedMatrix::~QLedMatrix()
{
    delete d;
}

void QLedMatrix::setColorAt(int row, int column, QRgb color)
{
    d->setColorAt(row, column, color, true);
}

QRgb QLedMatrix::colorAt(int row, int column) const
{
    // Reading outside the grid warns and looks like an LED that is off.
    if (!d->isValid(row, column)) {
        qWarning("QLedMatrix::colorAt: coordinate (row=%d, col=%d) out of range", row, column);
        return d->darkLedColor;
    }
    return d->colorMap[column][row];
}

void QLedMatrix::setColorMap(const QVector<QVector<QRgb>>& map)
{
    // The grid keeps its size: a smaller map leaves the remaining LEDs as they were, and each
    // entry beyond the grid costs one warning and is skipped.
    for (int column = 0; column < map.size(); ++column) {
        const QVector<QRgb>& rows = map[column];
        for (int row = 0; row < rows.size(); ++row)
            d->setColorAt(row, column, rows[row], false);
    }
    update();
}

void QLedMatrix::clear()
{
    for (QVector<QRgb>& column : d->colorMap)
        column.fill(d->darkLedColor);
    update();
}

QColor QLedMatrix::backgroundColor() const
{
    return d->background.color();
}

void QLedMatrix::setBackgroundColor(const QColor& color)
{
    d->background.setColor(color);
    update();
}

Qt::BGMode QLedMatrix::backgroundMode() const
{
    return d->backgroundMode;
}

void QLedMatrix::setBackgroundMode(Qt::BGMode mode)
{
    d->backgroundMode = mode;
    update();
}

QColor QLedMatrix::darkLedColor() const
{
    return QColor::fromRgba(d->darkLedColor);
}

void QLedMatrix::setDarkLedColor(const QColor& color)
{
    // LEDs that were off stay off, in the new colour.
    const QRgb oldDark = d->darkLedColor;
    const QRgb newDark = color.rgba();
    // Off is not stored separately; an LED counts as off when its colour equals the dark colour,
    // even if a caller set it so. The old value must be replaced before darkLedColor changes.
    for (QVector<QRgb>& column : d->colorMap)
        std::replace(column.begin(), column.end(), oldDark, newDark);
    d->darkLedColor = newDark;
    update();
}

int QLedMatrix::rowCount() const
{
    return d->rows;
}

void QLedMatrix::setRowCount(int rows)
{
    if (rows < 0 || rows == d->rows)
        return;
    // Stored even while there are no columns; setColumnCount uses it for the columns it adds, so
    // the two counts can be set in either order.
    d->rows = rows;
    d->heightUnits = rows * CellUnits;
    d->calculateAspectRatio();
    for (QVector<QRgb>& column : d->colorMap) {
        const int oldRows = column.size();
        column.resize(rows);
        // New entries from resize are 0, fully transparent, so they need the dark colour. Growing
        // from 8 to 10 rows fills indexes 8 and 9; shrinking from 10 to 8 starts at the end and
        // fills nothing.
        std::fill(column.begin() + std::min(oldRows, rows), column.end(), d->darkLedColor);
    }
    update();
}

int QLedMatrix::columnCount() const
{
    return d->columns;
}

void QLedMatrix::setColumnCount(int columns)
{
    if (columns < 0 || columns == d->columns)
        return;
    d->columns = columns;
    d->widthUnits = columns * CellUnits;
    d->calculateAspectRatio();
    const int oldColumns = d->colorMap.size();
    d->colorMap.resize(columns);
    // Columns that already existed keep their colours; when the count shrinks, the loop does not
    // run.
    for (int column = oldColumns; column < columns; ++column)
        d->colorMap[column] = QVector<QRgb>(d->rows, d->darkLedColor);
    update();
}

QSize QLedMatrix::sizeHint() const
{
    if (d->rows < 1 || d->columns < 1) {
        qWarning("QLedMatrix::sizeHint: no rows or columns to display, defaulting size to (10,10)");
        return QSize(10, 10);
    }
    // One unit per pixel: 32 columns by 8 rows ask for 320 x 80.
    return QSize(qRound(d->widthUnits), qRound(d->heightUnits));
}

void QLedMatrix::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(Qt::NoPen);
    painter.setRenderHint(QPainter::Antialiasing);
    // In transparent mode whatever lies behind the widget shows between the LEDs.
    if (d->backgroundMode == Qt::OpaqueMode)
        painter.fillRect(rect(), d->background);
    // The scales below divide by these sizes.
    if (d->widthUnits == 0 || d->heightUnits == 0)
        return;

    // Fill the widget in one direction and centre the grid in the other, never distorting it.
    painter.translate(width() / 2.0, height() / 2.0);
    const double widgetRatio = double(width()) / height();
    // A widget wider than the grid is limited by its height. A grid of 320 x 80 units (ratio 4) in
    // 800 x 100 pixels (ratio 8) is scaled by 100 / 80 = 1.25, becomes 400 pixels wide and leaves
    // 200 free on each side.
    if (widgetRatio > d->aspectRatio) {
        const double scale = height() / d->heightUnits;
        painter.scale(scale, scale);
    } else if (widgetRatio < d->aspectRatio) {
        const double scale = width() / d->widthUnits;
        painter.scale(scale, scale);
    } else {
        painter.scale(width() / d->widthUnits, height() / d->heightUnits);
    }
    // The origin is the widget's centre, so half the grid leads back to its top-left corner. The
    // extra unit centres the LED in its cell: 1 + 8 + 1 = 10.
    painter.translate(1 - d->widthUnits / 2, 1 - d->heightUnits / 2);
    d->drawLEDs(painter);
}
