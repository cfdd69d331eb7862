#pragma once

#include "KQt/Scene/KQtSceneExport.h"

#include <QGraphicsProxyWidget>

// A widget serving as a decorator handle: it never takes the mouse press, which goes on to the decorator below.
class KQTSCENE_EXPORT DecoratorHandleProxy : public QGraphicsProxyWidget
{
public:
    DecoratorHandleProxy(QWidget* widget, QGraphicsItem* parent);

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
};
