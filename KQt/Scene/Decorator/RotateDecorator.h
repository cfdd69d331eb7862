#pragma once

#include "KQt/Scene/Decorator/AbstractDecorator.h"

// Turns its child about the centre of the child's rectangle with one handle above the middle of the top edge; the
// angle is absolute, the handle points at the mouse. A drag elsewhere moves the decorator. The outermost decorator
// of the title editors.
class KQTSCENE_EXPORT RotateDecorator : public AbstractDecorator
{
    Q_OBJECT
public:
    RotateDecorator(QGraphicsObject* child, QGraphicsItem* parent);
    ~RotateDecorator() override;

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

signals:
    void itemRotated();

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;

protected slots:
    void updateDecoration() override;

private:
    QPointF childCentre() const;

    QGraphicsItem* m_handle;
    bool m_rotating = false;
    bool m_rotated = false;
};
