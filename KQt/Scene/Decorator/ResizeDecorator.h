#pragma once

#include "KQt/Scene/Decorator/AbstractDecorator.h"

#include <QSet>

#include <map>

// Resizes its child with square handles at the corners and the middles of the edges, optionally keeping the aspect
// ratio. The new size reaches the child through setSize; one finished drag that changed the size gives one
// itemResized(). Used inside a rotate decorator, which carries the placement: moving a fixed edge relies on it.
class KQTSCENE_EXPORT ResizeDecorator : public AbstractDecorator
{
    Q_OBJECT
public:
    ResizeDecorator(QGraphicsObject* child, QGraphicsItem* parent, bool keepAspect);
    ~ResizeDecorator() override;

    QSet<Qt::WindowFrameSection> availableHandles() const { return m_available; }
    QPen currentPen() const { return stylingPen("decoratorPen", "decoratorSelectedPen"); }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

signals:
    void itemResized();

public slots:
    void setAvailableHandles(QSet<Qt::WindowFrameSection> h);

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;

protected slots:
    void updateDecoration() override;

private:
    std::map<Qt::WindowFrameSection, QGraphicsItem*> m_handles; // walked in ascending section order
    Qt::WindowFrameSection m_current = Qt::NoSection;
    QSet<Qt::WindowFrameSection> m_available;
    bool m_keepAspect;
    bool m_resized = false;
};
