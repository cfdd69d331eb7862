#pragma once

#include "KQt/Scene/KQtSceneExport.h"

#include <QGraphicsRectItem>
#include <QPen>

// A square handle stroked twice: the inner pen first, the pen over it.
class KQTSCENE_EXPORT ResizeHandleItem : public QGraphicsRectItem
{
public:
    ResizeHandleItem(const QRectF& rect, QGraphicsItem* parent);
    ~ResizeHandleItem() override;

    void installPen(const QPen& pen) { m_pen = pen; }
    void installInnerPen(const QPen& pen) { m_innerPen = pen; }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    QPen m_pen;
    QPen m_innerPen;
};
