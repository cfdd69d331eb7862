#pragma once

#include "KQt/Scene/KQtSceneExport.h"

#include <QGraphicsObject>
#include <QPen>

// Wraps a graphics object (its child) and lets the user manipulate it on the scene. It takes over the child's
// placement, forwards edit mode, size, view scale and highlight to the child by slot name (a child without the slot
// is skipped), follows the child's changes and reports a finished drag. Decorators nest: only the outermost one moves
// and is selected. GUI thread only.
class KQTSCENE_EXPORT AbstractDecorator : public QGraphicsObject
{
    Q_OBJECT
public:
    // The child must not be null; it becomes a child item and is deleted with the decorator.
    AbstractDecorator(QGraphicsObject* child, QGraphicsItem* parent);
    ~AbstractDecorator() override;

    QGraphicsObject* child() const { return m_child; }
    // The length of one screen pixel in the decorator's coordinates; handles are scaled by it.
    qreal viewScale() const { return m_viewScale; }
    QRectF boundingRect() const override;
    void paint(QPainter*, const QStyleOptionGraphicsItem*, QWidget*) override { }
    // Set while the decorated item has the focus; the title editors carry it over when they rebuild an item.
    bool highlighted() const { return m_highlight; }

    // Gives the pens "decoratorPen", "decoratorSelectedPen", "strokePen" and "strokeSelectedPen"; not owned.
    QObject* stylingObject = nullptr;

signals:
    void itemMoved();
    void geometryChanged();
    void decorationChanged();

public slots:
    virtual void setEditable(bool editable, const QPointF& pos);
    virtual void setSize(const QSizeF& size);
    virtual void setViewScale(qreal s);
    void setHighlight(bool on);

protected slots:
    virtual void updateDecoration() = 0;

protected:
    // The named pen of the styling object: the selected variant while highlighted; a default pen without one.
    QPen stylingPen(const char* normal, const char* selected) const;
    void adjustToChild();
    void setUpChildConnections();
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event) override;
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;

private:
    QGraphicsObject* m_child;
    qreal m_viewScale = 1.0;
    bool m_moved = false;
    bool m_highlight = false;
};
