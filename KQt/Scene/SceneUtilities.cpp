/*
 * Does the transform arithmetic for fitting one size into another and for reading a scale out of a
 * rotated transform.
 */
#include "KQt/Scene/SceneUtilities.h"

#include <QRectF>

#include <algorithm>
#include <cmath>

QTransform RescaleTransform(const QSizeF& from, const QSizeF& to)
{
    if (from.isNull() || to.isNull() || from == to)
        return QTransform();

    // From 100x100 to 200x300 the factors are 2 and 3; the smaller wins, so dx is 0 and dy is (300
    // - 200) / 2 = 50.
    const qreal scale = std::min(to.width() / from.width(), to.height() / from.height());
    const qreal dx = (to.width() - from.width() * scale) / 2;
    const qreal dy = (to.height() - from.height() * scale) / 2;
    // The left factor applies first, so the offsets are not scaled.
    return QTransform::fromScale(scale, scale) * QTransform::fromTranslate(dx, dy);
}

QSizeF ExtractScale(const QTransform& transform, const QPointF& origin)
{
    const QPointF p0 = transform.map(QPointF(0, 0));
    const QPointF p1 = transform.map(QPointF(1, 0));
    // atan, not atan2: the angle stays within (-90, 90) degrees, so a mirrored transform keeps its sign.
    const qreal angle = -std::atan((p1.y() - p0.y()) / (p1.x() - p0.x())) * 180.0 / M_PI;

    // Each call acts before the existing transform, so the counter-rotation about the origin comes
    // first.
    QTransform unrotated = transform;
    unrotated.translate(origin.x(), origin.y());
    unrotated.rotate(angle);
    unrotated.translate(-origin.x(), -origin.y());
    return unrotated.mapRect(QRectF(0, 0, 1, 1)).size();
}
