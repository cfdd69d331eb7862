/*
 * Turns filtered mouse events into a drag: sceneEventFilter() calls startDrag() once the pointer
 * has gone far enough, dragProcess() for later moves and finishDrag() on a press or release.
 * startDrag() takes the dragged items off sourceLine and fills currentPoint, dragProcess() keeps
 * currentPoint up to date, and finishDrag() drops the items there. All three hold busy for their
 * whole run, so a call that re-enters them from a line, a hook or a signal handler returns at
 * once.
 */
#include "StickyMoveController.h"

#include "ItemOrders.h"

#include "Korrin/Util/ScopedFlagInvert.h"

#include <QApplication>
#include <QBrush>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>

#include <algorithm>

StickyMoveController::StickyMoveController(QObject* parent)
{
    // The parent is for QObject ownership only; the controller gets no parent item.
    QObject::setParent(parent);
    setVisible(false);
    setFlag(ItemHasNoContents);
}

QRectF StickyMoveController::boundingRect() const
{
    return QRectF();
}

void StickyMoveController::paint(QPainter*, const QStyleOptionGraphicsItem*, QWidget*) { }

void StickyMoveController::connectStickyLine(StickyLine* line)
{
    if (!lines.contains(line))
        lines << line;
}

void StickyMoveController::disconnectStickyLine(StickyLine* line)
{
    lines.removeAll(line);
}

void StickyMoveController::connectItem(QGraphicsItem* item)
{
    // Qt passes an item's events to a filter item only while both are in the same scene.
    item->installSceneEventFilter(this);
}

void StickyMoveController::disconnectItem(QGraphicsItem* item)
{
    item->removeSceneEventFilter(this);
    // An item that leaves in the middle of a drag is not touched at its end.
    unmovableItems.remove(item);
}

StickyLine* StickyMoveController::findLine(QGraphicsItem* item) const
{
    for (StickyLine* line : lines) {
        if (line->contains(item))
            return line;
    }
    return nullptr;
}

void StickyMoveController::abortDrag()
{
    if (!dragInProgress() || !scene())
        return;
    // Set for this scope only: finishDrag(), reached through the event sent below, sees it and
    // does not emit dragFinished().
    Korrin::Util::ScopedFlagInvert guard(aborting);
    QGraphicsSceneMouseEvent release(QEvent::GraphicsSceneMouseRelease);
    release.setButton(Qt::LeftButton);
    release.setScenePos(grabbedItem->scenePos());
    release.setPos(QPointF());
    // The scene runs the item's event filters first, which brings the release to
    // sceneEventFilter(); that returns false, so the item handles the release as well.
    scene()->sendEvent(grabbedItem, &release);
}

bool StickyMoveController::carries(QGraphicsItem* item) const
{
    return dragInProgress() && (item == grabbedItem || draggedItems.contains(item) || followers.contains(item));
}

void StickyMoveController::refreshDrag()
{
    if (dragInProgress())
        dragProcess(lastPos);
}

QGraphicsItem* StickyMoveController::createPlaceholder(QGraphicsItem* parent, const QList<QGraphicsItem*>& items) const
{
    // The width is a sum that starts at -1, so items 100 and 50 wide give a placeholder of 149;
    // the height is that of the tallest item.
    double width = -1;
    double height = -1;
    for (QGraphicsItem* item : items) {
        const QRectF bounds = item->boundingRect();
        width += bounds.width();
        height = std::max(height, bounds.height());
    }
    auto* rect = new QGraphicsRectItem(0, 0, width, height, parent);
    rect->setBrush(QBrush(Qt::black, Qt::BDiagPattern));
    return rect;
}

QList<QGraphicsItem*> StickyMoveController::itemsToMove(QGraphicsItem* item) const
{
    if (!scene())
        return { item };
    // selectedItems() promises no order, and the selection may hold items of other lines or of
    // none; startDrag() sorts them out.
    QList<QGraphicsItem*> result = scene()->selectedItems();
    if (!result.contains(item))
        result << item;
    return result;
}

void StickyMoveController::alignDraggedItems(const QList<QGraphicsItem*>&, QGraphicsItem*) const { }

void StickyMoveController::dropDraggedItems(const QList<QGraphicsItem*>& items, StickyLine::StickyPoint point)
{
    if (!point.line)
        return;
    // Each item is searched for at the right edge of the one before: with bounding rects from 0 to
    // 100 and from 0 to 50, the second is looked up at x + 100 and a third at x + 150. The search
    // is repeated per item because each insert changes the line.
    double offset = 0;
    for (QGraphicsItem* item : items) {
        const QPointF at(point.point.x() + offset, point.point.y());
        point.line->insertItem(point.line->findStickyPoint(at, item), item);
        const QRectF bounds = item->boundingRect();
        offset += bounds.x() + bounds.width();
    }
    if (!items.isEmpty())
        point.line->updateLayout(nullptr);
}

void StickyMoveController::dropFollowedItems(
    const QMap<QGraphicsItem*, StickyLine::StickyPoint>& items, const QPointF& pos)
{
    moveFollowedItems(items, pos);
}

bool StickyMoveController::pointCompare(const QPointF& reference, const QPointF& a, const QPointF& b) const
{
    // Squared distances order points as real ones do, so no root is needed. The comparison is
    // strict: at equal distance neither point is nearer, and findBetterPlaceholder() keeps the
    // line connected earlier.
    const auto squared = [&reference](const QPointF& p) {
        const QPointF d = p - reference;
        return d.x() * d.x() + d.y() * d.y();
    };
    return squared(a) < squared(b);
}

QPointF StickyMoveController::searchPointCorrection(StickyLine*, const QPointF& pos) const
{
    return pos;
}

bool StickyMoveController::sceneEventFilter(QGraphicsItem* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::GraphicsSceneMousePress || type == QEvent::GraphicsSceneMouseRelease) {
        // A press ends a running drag too, so one whose release never arrived does not run on into
        // the next.
        if (dragInProgress())
            finishDrag();
        return false;
    }
    if (type != QEvent::GraphicsSceneMouseMove)
        return false;
    auto* mouse = static_cast<QGraphicsSceneMouseEvent*>(event);
    if (watched->data(1).toBool() || !(mouse->buttons() & Qt::LeftButton))
        return false;
    if (dragInProgress()) {
        if (watched == grabbedItem)
            dragProcess(mouse->scenePos() - grabOffset);
        return false;
    }
    const int distance = (mouse->screenPos() - mouse->buttonDownScreenPos(Qt::LeftButton)).manhattanLength();
    // Returning true swallows the move. Otherwise the framework would already shift the movable
    // item while the gesture may still be a click.
    if (distance <= QApplication::startDragDistance())
        return true;
    sourceLine = findLine(watched);
    // An item on no connected line has nowhere to return to: no drag.
    if (!sourceLine)
        return false;
    startDrag(watched);
    if (!draggedItems.isEmpty()) {
        // The drag is measured from the top left corner of all dragged items, not from the grabbed
        // one. With the leftmost item at x 100, the topmost at y 40 and a press at (130, 45), the
        // offset is (30, 5); a move to (150, 45) then gives dragProcess() the corner (120, 40).
        const QGraphicsItem* left = *std::min_element(draggedItems.begin(), draggedItems.end(), XOrder());
        const QGraphicsItem* top = *std::min_element(draggedItems.begin(), draggedItems.end(), YOrder());
        grabOffset = mouse->buttonDownScenePos(Qt::LeftButton) - QPointF(left->scenePos().x(), top->scenePos().y());
        lastPos = mouse->buttonDownScenePos(Qt::LeftButton) - grabOffset;
    }
    return false;
}

void StickyMoveController::putPlaceholder(
    QGraphicsItem* parent, QGraphicsScene* itemScene, const StickyLine::StickyPoint& point)
{
    placeholder = createPlaceholder(parent, draggedItems);
    if (itemScene && !placeholder->scene())
        itemScene->addItem(placeholder);
    point.line->insertItem(point, placeholder);
}

void StickyMoveController::deletePlaceholder(QGraphicsScene* itemScene)
{
    // The callers have already taken the placeholder off its line, which would otherwise keep a
    // pointer to a deleted item.
    if (itemScene && placeholder->scene() == itemScene)
        itemScene->removeItem(placeholder);
    delete placeholder;
    placeholder = nullptr;
}

void StickyMoveController::startDrag(QGraphicsItem* item)
{
    if (busy)
        return;
    Korrin::Util::ScopedFlagInvert guard(busy);
    const QList<QGraphicsItem*> list = itemsToMove(item);
    if (list.isEmpty())
        return;
    draggedItems.clear();
    for (QGraphicsItem* member : list) {
        if (sourceLine && sourceLine->contains(member))
            draggedItems << member;
    }
    // Taken before alignDraggedItems(), so a shift an override gives the grabbed item counts as
    // travel for the followers.
    startPos = item->scenePos();
    alignDraggedItems(draggedItems, item);
    followers.clear();
    for (QGraphicsItem* member : list) {
        if (sourceLine && sourceLine->contains(member))
            continue;
        // A follower on no connected line has no point to keep: it stays behind.
        if (StickyLine* line = findLine(member))
            followers.insert(member, line->itemPoint(member));
    }
    if (scene()) {
        // The framework moves every selected movable item along with the grabbed one. Selected
        // items that are not dragged lose the flag until the drag ends, and only those that had it
        // are remembered, so none becomes movable that was not before.
        for (QGraphicsItem* selected : scene()->selectedItems()) {
            if (!draggedItems.contains(selected) && (selected->flags() & ItemIsMovable)) {
                selected->setFlag(ItemIsMovable, false);
                unmovableItems.insert(selected);
            }
        }
    }
    if (draggedItems.isEmpty()) {
        // Nothing of the source line travels: no drag runs, and what was made immovable becomes movable again.
        for (QGraphicsItem* unmovable : qAsConst(unmovableItems))
            unmovable->setFlag(ItemIsMovable, true);
        unmovableItems.clear();
        followers.clear();
        return;
    }
    // The point must be read while the item is still on the line; the removal below takes it off.
    currentPoint = sourceLine->itemPoint(draggedItems.front());
    for (QGraphicsItem* dragged : qAsConst(draggedItems))
        sourceLine->removeItem(dragged);
    for (QGraphicsItem* dragged : qAsConst(draggedItems)) {
        dragged->setZValue(dragged->zValue() + 50.0);
        dragged->setOpacity(dragged->opacity() - 0.5);
    }
    if (currentPoint.line && currentPoint.line->placeholderNeeded())
        putPlaceholder(item->parentItem(), item->scene(), currentPoint);
    // From here on dragInProgress() is true, so the line's layout and onDragStarted() already see
    // a running drag.
    grabbedItem = item;
    sourceLine->updateLayout(nullptr);
    sourceLine->onDragStarted(currentPoint);
    emit dragStarted();
}

void StickyMoveController::dragProcess(const QPointF& pos)
{
    if (busy || !grabbedItem)
        return;
    Korrin::Util::ScopedFlagInvert guard(busy);
    lastPos = pos;
    QGraphicsItem* reference = placeholder ? placeholder : draggedItems.value(0);
    if (!reference)
        return;
    // When no line accepts the items this is currentPoint again, so the placeholder stays on its
    // line.
    const StickyLine::StickyPoint point = findBetterPlaceholder(reference, pos);
    StickyLine* oldLine = currentPoint.line;
    StickyLine* target = point.line;
    if (!target)
        return;
    QList<StickyLine*> changed;
    // Collects each changed line once, so that it is laid out once, after all removals and inserts
    // are done.
    const auto touch = [&changed](StickyLine* line) {
        if (line && !changed.contains(line))
            changed << line;
    };
    if (placeholder && !target->placeholderNeeded()) {
        if (oldLine)
            oldLine->removeItem(placeholder);
        deletePlaceholder(grabbedItem->scene());
        touch(oldLine);
    } else if (placeholder) {
        placeholder->setZValue(double(std::distance(target->begin(), target->end())) + 1);
        if (target == oldLine) {
            target->moveItem(point, placeholder);
            touch(target);
        } else {
            if (oldLine)
                oldLine->removeItem(placeholder);
            target->insertItem(point, placeholder);
            touch(target);
            touch(oldLine);
        }
    } else if (target->placeholderNeeded()) {
        putPlaceholder(grabbedItem->parentItem(), grabbedItem->scene(), point);
        touch(target);
    }
    for (StickyLine* line : qAsConst(changed))
        line->updateLayout(nullptr);
    moveFollowedItems(followers, grabbedItem->scenePos());
    // Read again after the layout, which may have put the placeholder elsewhere than the point
    // searched for.
    currentPoint = placeholder ? target->itemPoint(placeholder) : point;
}

StickyLine::StickyPoint StickyMoveController::findBetterPlaceholder(QGraphicsItem* reference, const QPointF& pos) const
{
    StickyLine::StickyPoint best = currentPoint;
    bool found = false;
    for (StickyLine* line : lines) {
        if (!line->isAcceptable(draggedItems))
            continue;
        // The correction shifts only where the line searches; the candidates are compared by their
        // distance to the uncorrected position.
        const StickyLine::StickyPoint candidate = line->findStickyPoint(searchPointCorrection(line, pos), reference);
        if (!found || pointCompare(pos, candidate.point, best.point)) {
            best = candidate;
            found = true;
        }
    }
    return best;
}

void StickyMoveController::moveFollowedItems(
    const QMap<QGraphicsItem*, StickyLine::StickyPoint>& items, const QPointF& pos)
{
    // The travel is counted from the start of the drag and added to the points stored then, so
    // repeated calls do not add up. With a start x of 100 and a position x of 130, a follower
    // stored at 400 goes to 430; its y stays.
    const double dx = pos.x() - startPos.x();
    QList<StickyLine*> touched;
    for (auto entry = items.cbegin(); entry != items.cend(); ++entry) {
        StickyLine* line = entry.value().line;
        if (!line)
            continue;
        const QPointF shifted = entry.value().point + QPointF(dx, 0);
        line->moveItem(line->findStickyPoint(shifted, entry.key()), entry.key());
        if (!touched.contains(line))
            touched << line;
    }
    for (StickyLine* line : qAsConst(touched))
        line->updateLayout(nullptr);
}

void StickyMoveController::finishDrag()
{
    if (busy)
        return;
    Korrin::Util::ScopedFlagInvert guard(busy);
    StickyLine* oldLine = currentPoint.line;
    for (QGraphicsItem* dragged : qAsConst(draggedItems)) {
        dragged->setZValue(dragged->zValue() - 50.0);
        dragged->setOpacity(dragged->opacity() + 0.5);
    }
    for (QGraphicsItem* unmovable : qAsConst(unmovableItems))
        unmovable->setFlag(ItemIsMovable, true);
    // Copied and cleared before the drop, so dragInProgress() and carries() already answer false
    // while the hooks and lines work.
    const QList<QGraphicsItem*> dropped = draggedItems;
    const QMap<QGraphicsItem*, StickyLine::StickyPoint> followed = followers;
    draggedItems.clear();
    followers.clear();
    dropDraggedItems(dropped, currentPoint);
    dropFollowedItems(followed, grabbedItem ? grabbedItem->scenePos() : startPos);
    // The placeholder goes only after the drop, since currentPoint was worked out with it on the
    // line.
    if (placeholder) {
        if (oldLine) {
            oldLine->removeItem(placeholder);
            oldLine->updateLayout(nullptr);
        }
        deletePlaceholder(grabbedItem ? grabbedItem->scene() : scene());
    }
    if (sourceLine) {
        // The source line is laid out even when the items landed on another line, and before it
        // hears that the drag is over.
        sourceLine->updateLayout(nullptr);
        sourceLine->onDragFinished();
    }
    unmovableItems.clear();
    sourceLine = nullptr;
    grabbedItem = nullptr;
    grabOffset = QPointF();
    lastPos = QPointF();
    if (!aborting)
        emit dragFinished(dropped);
}

#include "moc_StickyMoveController.cpp"
