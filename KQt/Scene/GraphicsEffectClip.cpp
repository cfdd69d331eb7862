#include "KQt/Scene/GraphicsEffectClip.h"

#include <QPainter>
#include <QPainterPath>

GraphicsEffectClip::GraphicsEffectClip(QRectF clipRect, QObject* parent)
    : QGraphicsEffect(parent)
    , m_clipRect(clipRect)
{ }

void GraphicsEffectClip::draw(QPainter* painter)
{
    // The rectangle replaces any clip on the painter while the source is drawn; the earlier state comes back after.
    if (painter->hasClipping()) {
        const QPainterPath previous = painter->clipPath();
        painter->setClipRect(m_clipRect, Qt::ReplaceClip);
        drawSource(painter);
        painter->setClipPath(previous, Qt::ReplaceClip);
    } else {
        painter->setClipRect(m_clipRect, Qt::ReplaceClip);
        drawSource(painter);
        painter->setClipRect(QRectF(), Qt::ReplaceClip);
        painter->setClipping(false);
    }
}
