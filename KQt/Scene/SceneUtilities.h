#pragma once

#include "KQt/Scene/KQtSceneExport.h"

#include <QPointF>
#include <QSizeF>
#include <QTransform>

// The transform that fits `from` into `to`: uniform scale until one axis touches, centred on the other.
KQTSCENE_EXPORT QTransform RescaleTransform(const QSizeF& from, const QSizeF& to);

// The horizontal (width) and vertical (height) scale of `transform` once its rotation about `origin` is removed.
KQTSCENE_EXPORT QSizeF ExtractScale(const QTransform& transform, const QPointF& origin);
