#pragma once

#include <QToolButton>

#include <limits>
#include <memory>

class MMagnet;
class MSlider;

// One draggable, selectable handle of an MSlider. Its value is clamped to the slider's range and to its own bounds,
// so two thumbs that bound each other never cross. Wheel and arrow keys only announce steps; the owner decides
// what a step means.
class MSliderThumb : public QToolButton
{
    Q_OBJECT
    Q_PROPERTY(QString styleTag READ styleTag WRITE setStyleTag)
    Q_PROPERTY(bool isSelectable READ isSelectable WRITE setSelectable)
    Q_PROPERTY(bool isDraggable READ isDraggable WRITE setDraggable)
    Q_PROPERTY(int pointOffset READ pointOffset WRITE setPointOffset)
    Q_PROPERTY(int parentMargin READ parentMargin WRITE setParentMargin)
    Q_PROPERTY(int zOrder READ zOrder WRITE setZOrder)

public:
    explicit MSliderThumb(MSlider* slider);
    ~MSliderThumb() override;

    int value() const { return m_value; }
    void setValue(int value);
    int minimum() const { return m_minimum; }
    void setMinimum(int minimum);
    int maximum() const { return m_maximum; }
    void setMaximum(int maximum);

    // Created at the current value on first use; lives as long as the thumb.
    MMagnet* magnet();
    void step(int factor);

    QString styleTag() const { return m_styleTag; }
    void setStyleTag(const QString& tag);
    bool isSelectable() const { return m_selectable; }
    void setSelectable(bool selectable);
    bool isDraggable() const { return m_draggable; }
    void setDraggable(bool draggable);
    // Distance from the thumb's left (or top) edge to the point that marks its value.
    int pointOffset() const { return m_pointOffset; }
    void setPointOffset(int offset);
    // Fixed distance from the slider's top (or left) edge, across the groove.
    int parentMargin() const { return m_parentMargin; }
    void setParentMargin(int margin);
    int zOrder() const { return m_zOrder; }
    void setZOrder(int z);

    void repolish();
    void relayout();

signals:
    void valueChanged(int value);
    void dragStarted();
    void dragFinished();
    void stepped(int factor);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    template <typename BaseHandler> void withoutToggling(BaseHandler handler);

    MSlider* m_slider;
    std::unique_ptr<MMagnet> m_magnet;
    QPoint m_pressPoint { -1, -1 };
    QString m_styleTag;
    bool m_pressed = false;
    bool m_dragging = false;
    int m_value;
    int m_maximum = std::numeric_limits<int>::max();
    int m_minimum = std::numeric_limits<int>::min();
    int m_zOrder = 0;
    int m_pointOffset = 7;
    int m_parentMargin = 0;
    bool m_selectable = true;
    bool m_draggable = true;
};
