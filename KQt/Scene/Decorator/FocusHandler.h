#pragma once

#include "KQt/Scene/KQtSceneExport.h"

#include <QGraphicsObject>

// Turns focus changes of the items it filters into a highlight of the outermost decorator around its item.
// It works once installed with QGraphicsItem::installSceneEventFilter on items of the same scene.
class KQTSCENE_EXPORT FocusHandler : public QGraphicsObject
{
    Q_OBJECT
public:
    // Created as a child item of item.
    explicit FocusHandler(QGraphicsObject* item);

    QRectF boundingRect() const override { return QRectF(); }
    void paint(QPainter*, const QStyleOptionGraphicsItem*, QWidget*) override { }

protected:
    bool sceneEventFilter(QGraphicsItem* watched, QEvent* event) override;

private:
    QGraphicsObject* m_item;
};
