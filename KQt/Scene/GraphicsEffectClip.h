#pragma once

#include "KQt/Scene/KQtSceneExport.h"

#include <QGraphicsEffect>
#include <QRectF>

// Clips the item it is set on to a rectangle in the item's coordinates. Title animations drive "clipRect".
class KQTSCENE_EXPORT GraphicsEffectClip : public QGraphicsEffect
{
    Q_OBJECT
    Q_PROPERTY(QRectF clipRect READ clipRect WRITE setClipRect)
public:
    GraphicsEffectClip(QRectF clipRect, QObject* parent);

    QRectF clipRect() const { return m_clipRect; }
    // Takes effect with the next drawing of the item; it requests none itself.
    void setClipRect(QRectF rect) { m_clipRect = rect; }

protected:
    void draw(QPainter* painter) override;

private:
    QRectF m_clipRect;
};
