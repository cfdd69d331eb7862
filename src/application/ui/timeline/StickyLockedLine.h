// StickyLockedLine: a free line from which a drag cannot move an item to another place on the same line. While a drag
// that started on this line runs, every position is answered with the drag's starting point.
#pragma once

#include "StickyFreeLine.h"

#include <optional>

class StickyLockedLine : public StickyFreeLine
{
    Q_OBJECT

public:
    explicit StickyLockedLine(QObject* parent);

    void onDragStarted(const StickyPoint& point) override;
    void onDragFinished() override;
    StickyPoint findStickyPoint(const QPointF& scenePos, QGraphicsItem* item) override;

private:
    std::optional<StickyPoint> lockedPoint;
};
