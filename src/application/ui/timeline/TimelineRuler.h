// TimelineRuler: the 20-pixel time scale above the timeline's clips. It scrolls with the timeline view, draws major
// ticks with time labels and minor ticks between them, and the position picker at the playback position. A click or
// a drag moves the playback position: the ruler edits the composition's position marker (marked as the user's), and
// while the pointer is near either end it scrolls the view. It learns the composition from the timeline's change
// notifications and follows its markers; it never talks to the player. GUI thread only.
#pragma once

#include "Composition/View.h"
#include "Timeline/View.h"

#include <QFrame>
#include <QPointer>

class QScrollBar;

class TimelineRuler : public QFrame, public Timeline::View, public Composition::View
{
    Q_OBJECT
    Q_PROPERTY(int bigTickSize READ bigTickSize WRITE setBigTickSize)
    Q_PROPERTY(int smallTickSize READ smallTickSize WRITE setSmallTickSize)
    Q_PROPERTY(int ticksCount READ ticksCount WRITE setTicksCount)
    Q_PROPERTY(QFont textFont READ textFont WRITE setTextFont)
    Q_PROPERTY(QColor ticksColor READ ticksColor WRITE setTicksColor)
    Q_PROPERTY(QColor textColor READ textColor WRITE setTextColor)
    Q_PROPERTY(QPixmap markerIndicator READ markerIndicator WRITE setMarkerIndicator)
    Q_PROPERTY(QColor delimiterLineColor READ delimiterLineColor WRITE setDelimiterLineColor)
    Q_PROPERTY(int autoscrollMargin READ autoscrollMargin WRITE setAutoscrollMargin)
    Q_PROPERTY(int autoscrollSpeed READ autoscrollSpeed WRITE setAutoscrollSpeed)

public:
    explicit TimelineRuler(QWidget* parent = nullptr);
    ~TimelineRuler() override;

    // The view's horizontal scroll bar, which the ruler's time axis follows; not owned.
    void setScrollBar(QScrollBar* scrollBar);
    // Forgets the observed timeline and observes `timeline` (null: none).
    void setObject(const Timeline::Object* timeline);
    void setPosition(qint64 ms);
    qint64 position() const { return positionMs; }
    double scaleFactor() const { return scale; }
    qint64 bigIntervalTime() const { return bigInterval; }

    // The ruler's time axis is the view's axis shifted by this many pixels.
    int leftOffset() const;
    // The picker picture's place: its width, the ruler's height, centred on the position.
    QRect pickerRect() const;

    int bigTickSize() const { return bigTick; }
    int smallTickSize() const { return smallTick; }
    int ticksCount() const { return ticks; }
    QFont textFont() const { return labelFont; }
    QColor ticksColor() const { return tickColor; }
    QColor textColor() const { return labelColor; }
    QPixmap markerIndicator() const { return picker; }
    QColor delimiterLineColor() const { return delimiterColor; }
    int autoscrollMargin() const { return scrollMargin; }
    int autoscrollSpeed() const { return scrollSpeed; }
    void setBigTickSize(int value) { bigTick = value; }
    void setSmallTickSize(int value) { smallTick = value; }
    void setTicksCount(int value) { ticks = value; }
    void setTextFont(const QFont& value) { labelFont = value; }
    void setTicksColor(const QColor& value) { tickColor = value; }
    void setTextColor(const QColor& value) { labelColor = value; }
    void setMarkerIndicator(const QPixmap& value) { picker = value; }
    void setDelimiterLineColor(const QColor& value) { delimiterColor = value; }
    void setAutoscrollMargin(int value) { scrollMargin = value; }
    void setAutoscrollSpeed(int value) { scrollSpeed = value; }

public slots:
    void setBeginPadding(int pixels);
    void setLeftMargin(int pixels);
    void setScaleFactor(double msPerPixel);
    void setBigIntervalTime(qint64 ms);

signals:
    void focusRequested();

protected:
    bool followsSelection() const override { return false; }
    bool followsClips() const override { return false; }
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

    void timelineChanged(const Timeline::Object* timeline) override;
    using Timeline::View::timelineChanged;
    void markerChanged() override;
    void markerAdded() override;
    void markerRemoved() override;

private:
    const Composition::Object* composition() const;
    const Composition::Marker* firstMarker() const;
    void changePosition(int x);
    // The ruler pushes the resize cursor at most once and pops only what it pushed, so cursors that others pushed
    // (a busy cursor) survive hovering and dragging.
    void pushCursor();
    void popCursor();

    int bigTick = 15;
    int smallTick = 5;
    int ticks = 5;
    QFont labelFont;
    QColor tickColor;
    QColor labelColor;
    QPixmap picker;
    QColor delimiterColor;
    int scrollMargin = 10;
    int scrollSpeed = 30;

    int leadIn = 0;
    int leftMargin = 0;
    QPointer<QScrollBar> scrollBar;
    double scale = 50.0;
    qint64 bigInterval = 5000;
    qint64 positionMs = 0;
    bool dragging = false;
    bool cursorPushed = false;
};
