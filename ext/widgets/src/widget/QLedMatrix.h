#pragma once

#include <QColor>
#include <QVector>
#include <QWidget>

class QLedMatrixPrivate;

// A grid of round LEDs, each in its own colour, scaled to fit the widget without distortion. Callers size it
// through the properties "rows" and "columns" and then hand over whole colour maps, indexed map[column][row].
class QLedMatrix : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QColor backgroundColor READ backgroundColor WRITE setBackgroundColor)
    Q_PROPERTY(Qt::BGMode backgroundMode READ backgroundMode WRITE setBackgroundMode)
    Q_PROPERTY(QColor darkLedColor READ darkLedColor WRITE setDarkLedColor)
    Q_PROPERTY(int rows READ rowCount WRITE setRowCount)
    Q_PROPERTY(int columns READ columnCount WRITE setColumnCount)

public:
    // Ready colours; NoColor is the default colour of an LED that is off.
    enum LEDColor : QRgb {
        NoColor = 0xFF222222,
        Red = 0xFFFF0000,
        Green = 0xFF00FF00,
        Blue = 0xFF0000FF,
        White = 0xFFFFFFFF,
        Orange = 0xFFFF8800,
        OrangeRed = 0xFFFF2200,
        Yellow = 0xFFFFFF00,
    };

    explicit QLedMatrix(QWidget* parent = nullptr);
    ~QLedMatrix() override;

    void setColorAt(int row, int column, QRgb color);
    QRgb colorAt(int row, int column) const;
    void setColorMap(const QVector<QVector<QRgb>>& map);
    void clear();

    QColor backgroundColor() const;
    void setBackgroundColor(const QColor& color);
    Qt::BGMode backgroundMode() const;
    void setBackgroundMode(Qt::BGMode mode);
    QColor darkLedColor() const;
    void setDarkLedColor(const QColor& color);
    int rowCount() const;
    void setRowCount(int rows);
    int columnCount() const;
    void setColumnCount(int columns);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLedMatrixPrivate* d;
};
