/*
 * Shows the items of the observed collection as a sorted grid of tiles and turns mouse input into
 * selections and drags. Items reach it through itemsAdded and itemsRemoved, which keep one list of
 * tiles in arrival order; the filters only switch the visibility of those tiles. Adding, removing
 * and filtering all end in internalArrangeItems, which gives cells to the visible tiles alone. A
 * plain left click goes through selectItem to the selection views and the preview record, while a
 * longer move with the button held goes through startItemDrag.
 */
#include "BaseCollectionScene.h"

#include "CollectionView.h"
#include "Describers.h"

#include "Model/DragData.h"
#include "Overlay/Preset.h"
#include "Transition/Object.h"
#include "Types/Image.h"

#include <QApplication>
#include <QDrag>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionGraphicsItem>

#include <algorithm>
#include <set>

namespace EditorCollection {

// The parameter hides the member of the same name: the connection needs the CollectionView signal,
// while the member is a plain QGraphicsView. The stock flag is set before the container is handed
// over, so the add request already carries it.
template <class T, class D>
BaseCollectionScene<T, D>::BaseCollectionScene(CollectionView* view, const CollectionStyle* style)
    : CollectionScenePrivate(view)
    , view(view)
    , style(style)
{
    view->setScene(this);
    connect(view, &CollectionView::needArrangeItems, this, &CollectionScenePrivate::arrangeItems);

    stockRequest = std::make_unique<Collection>();
    stockRequest->stock = true;
    ::Message::View<Collection>::doAdd(stockRequest.get(), false);
}

// The removal has to happen in the body: stockRequest deletes the container right after it, when
// the members are destroyed.
template <class T, class D> BaseCollectionScene<T, D>::~BaseCollectionScene()
{
    // A container the controller refused was never known here, and is deleted all the same.
    if (this->collectionIsObserved(stockRequest.get()))
        ::Message::View<Collection>::doRemove(stockRequest.get());
}

template <class T, class D> const Container<T>* BaseCollectionScene<T, D>::collection() const
{
    const auto& known = ::Message::View<Collection>::knownObjects();
    return known.empty() ? nullptr : known.begin()->first;
}

template <class T, class D> CollectionItem<T, D>* BaseCollectionScene<T, D>::tileOf(const T* object) const
{
    for (Tile* tile : tileList) {
        if (tile->object() == object)
            return tile;
    }
    return nullptr;
}

// Each item looks up its thumbnail in the collection's map; without a collection or an entry the
// tile is added without a picture. The signal follows once per batch, after the last tile exists.
template <class T, class D> void BaseCollectionScene<T, D>::itemsAdded(const std::deque<const T*>& items)
{
    const Collection* container = collection();
    for (const T* item : items) {
        const Types::Image* thumbnail = nullptr;
        if (container) {
            const auto found = container->thumbnails.find(item);
            if (found != container->thumbnails.end())
                thumbnail = found->second;
        }
        addCollectionItem(item, thumbnail);
    }
    emit categoriesUpdated();
}

template <class T, class D> void BaseCollectionScene<T, D>::itemsRemoved(const std::deque<const T*>& items)
{
    for (const T* item : items)
        removeCollectionItem(item);
}

// The object is set before retranslate(), which reads the name from it, and the name must be there
// before the arranging sorts by it. The tile joins the scene before the arranging too, because its
// size depends on the scene's font.
template <class T, class D>
void BaseCollectionScene<T, D>::addCollectionItem(const T* object, const Types::Image* thumbnail)
{
    auto* tile = new Tile(style);
    tile->setObject(object);
    tile->retranslate();
    if (thumbnail)
        tile->setPreview(*thumbnail);
    tileList.append(tile);
    addItem(tile);
    internalArrangeItems();
}

template <class T, class D> void BaseCollectionScene<T, D>::removeCollectionItem(const T* object)
{
    Tile* tile = tileOf(object);
    if (!tile)
        return;
    // The tile lets go of the object first, since the object is on its way out and a tile without
    // one paints nothing. removeItem() passes ownership back to the caller, hence the delete, and
    // the tile leaves the list before the grid is arranged again.
    tile->setObject(nullptr);
    tile->retranslate();
    removeItem(tile);
    tileList.removeOne(tile);
    delete tile;
    internalArrangeItems();
}

template <class T, class D> std::deque<std::string> BaseCollectionScene<T, D>::categories()
{
    const Collection* container = collection();
    return container ? container->categories : std::deque<std::string>();
}

template <class T, class D> void BaseCollectionScene<T, D>::applyNameFilter(const QString& name)
{
    nameFilter = name;
    applyFilter();
}

template <class T, class D> void BaseCollectionScene<T, D>::applyCategoriesFilter(std::deque<std::string> keys)
{
    categoryFilter = std::move(keys);
    applyFilter();
}

template <class T, class D> void BaseCollectionScene<T, D>::retranslate()
{
    for (Tile* tile : tileList)
        tile->retranslate();
    emit categoriesUpdated();
}

// A tile shows when its item is listed under at least one chosen category and its name contains
// the filter text. With no category chosen, or no collection, the set stays empty and every tile
// is hidden. Keys the collection does not know are skipped, and an empty name filter lets all
// names pass. The text "fade" finds "Cross Fade", as case does not count.
template <class T, class D> void BaseCollectionScene<T, D>::applyFilter()
{
    std::set<const T*> shown;
    if (const Collection* container = collection()) {
        for (const std::string& key : categoryFilter) {
            const auto listed = container->category2items.find(key);
            if (listed != container->category2items.end())
                shown.insert(listed->second.begin(), listed->second.end());
        }
    }
    const QString wanted = nameFilter.toCaseFolded();
    for (Tile* tile : tileList) {
        const bool inCategories = shown.count(tile->object()) != 0;
        tile->setVisible(
            inCategories && (wanted.isEmpty() || tile->name().toCaseFolded().contains(wanted, Qt::CaseInsensitive)));
    }
    internalArrangeItems();
}

template <class T, class D> void BaseCollectionScene<T, D>::internalArrangeItems()
{
    if (tileList.isEmpty())
        return;
    for (Tile* tile : tileList)
        tile->updateGeometry();
    // Tiles share one style and one scene font, so the first stands for the size of all. The lower
    // bound of 1 keeps the column division from dividing by zero when sizes and gap are zero.
    const QRectF cell = tileList.front()->boundingRect();
    const int width = std::max(1, int(cell.width()));
    const int height = std::max(1, int(cell.height()));
    const int border = style->contentBorder();
    const int columnGap = style->horisontalSpacing();
    const int rowGap = style->verticalSpacing();

    // The scroll bar's room is kept whether it shows or not, so the grid does not jump when it comes and goes.
    const QScrollBar* bar = view->verticalScrollBar();
    const int barWidth = bar->isVisible() ? bar->width() : bar->sizeHint().width();
    const int usable = std::max(width, view->width() - barWidth - 2 * border);
    // The last column needs no gap after it, so one gap is added to the room before dividing. With
    // tiles of 100, a gap of 10 and 430 usable, (430 + 10) / 110 gives 4 columns, which fill 4 *
    // 100 + 3 * 10 = 430.
    const int columns = std::max(1, (usable + columnGap) / (width + columnGap));

    // Sorts a copy, so that tileList keeps the order of arrival.
    QList<Tile*> sorted = tileList;
    std::sort(sorted.begin(), sorted.end(),
        [](const Tile* a, const Tile* b) { return QString::localeAwareCompare(a->name(), b->name()) < 0; });
    int shown = 0;
    for (Tile* tile : sorted) {
        if (!tile->isVisible())
            continue;
        // Only visible tiles advance the count, so hidden ones leave no hole. With 4 columns the
        // sixth visible tile (count 5) lands in column 1 of row 1, both counted from 0.
        tile->setPos(border + (shown % columns) * (width + columnGap), (shown / columns) * (height + rowGap));
        ++shown;
    }

    // A partly filled last row counts as a full one: 9 tiles in 4 columns make 3 rows.
    const int rows = shown / columns + (shown % columns > 0 ? 1 : 0);
    const int contentHeight = rows * (height + rowGap) - rowGap;
    const int sceneHeight = std::max(view->height(), contentHeight);
    setSceneRect(border, 0, usable - 2 * border, sceneHeight - 2 * border);

    const QList<QGraphicsItem*> selected = selectedItems();
    if (!selected.isEmpty())
        view->ensureVisible(selected.front(), 0, 0);
    update();
}

// Comparing the item under the point with the list yields a typed tile without a cast; empty
// ground gives null.
template <class T, class D> CollectionItem<T, D>* BaseCollectionScene<T, D>::tileAt(const QPointF& position) const
{
    QGraphicsItem* item = itemAt(position, view->transform());
    for (Tile* tile : tileList) {
        if (tile == item)
            return tile;
    }
    return nullptr;
}

template <class T, class D> void BaseCollectionScene<T, D>::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    // A right press stays away from the base class: tiles accept only the left button, so the
    // scene would treat it as a press on empty ground and clear the selection.
    if (event->button() == Qt::RightButton) {
        event->accept();
        return;
    }
    QGraphicsScene::mousePressEvent(event);
}

template <class T, class D> void BaseCollectionScene<T, D>::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    QGraphicsScene::mouseReleaseEvent(event);
    Tile* tile = tileAt(event->scenePos());
    // With a modifier held the release only does what the scene does (Ctrl toggles the selection), and the preview
    // keeps its target.
    if (tile && event->button() == Qt::LeftButton && event->modifiers() == Qt::NoModifier)
        selectItem(tile);
}

template <class T, class D> void BaseCollectionScene<T, D>::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    QGraphicsScene::mouseMoveEvent(event);
    if (!(event->buttons() & Qt::LeftButton))
        return;
    // The tile comes from where the button went down, not from where the mouse is now, so a fast
    // move still drags the tile that was grabbed.
    const QPointF pressed = event->buttonDownScenePos(Qt::LeftButton);
    if ((event->scenePos() - pressed).manhattanLength() <= QApplication::startDragDistance())
        return;
    if (Tile* tile = tileAt(pressed))
        startItemDrag(tile);
}

template <class T, class D> void BaseCollectionScene<T, D>::selectItem(Tile* tile)
{
    clearSelection();
    tile->setSelected(true);
    view->ensureVisible(tile, 0, 0);

    // Every selection view of T on the default group sees the picked item.
    {
        // Unselects what was selected before, so the picked item replaces it. The block ends this
        // change before the preview is touched.
        auto chain = this->selectionChange();
        for (const T* item : this->selection().selected)
            chain.unselect(item);
        chain.select(tile->object());
    }

    // Without a known preview record the click ends with the selection.
    const auto& previews = ::Message::View<Preview::Object<T>>::knownObjects();
    if (previews.empty())
        return;
    auto chain = this->previewChange(previews.begin()->first);
    chain.value->target = tile->object();
}

template <class T, class D> void BaseCollectionScene<T, D>::startItemDrag(Tile* tile)
{
    if (!tile || !tile->object())
        return;
    auto* drag = new QDrag(view);

    // The picture: the tile as the view shows it, without the view's scrolling, a little transparent.
    const QTransform viewport = view->viewportTransform();
    const QRectF shown = viewport.mapRect(tile->sceneBoundingRect());
    QPixmap picture(int(shown.width()), int(shown.height()));
    picture.fill(Qt::transparent);
    {
        // The painter must be gone before the pixmap is handed to the drag, hence the block. The
        // transform keeps the view's scale but drops its offset, and paint() draws in the tile's
        // own coordinates, so the tile starts at the pixmap's corner.
        QPainter painter(&picture);
        painter.setFont(view->font());
        painter.setTransform(QTransform(viewport.m11(), viewport.m12(), viewport.m21(), viewport.m22(), 0, 0));
        painter.setOpacity(0.8);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
        QStyleOptionGraphicsItem option;
        option.initFrom(view);
        tile->paint(&painter, &option, view);
    }
    drag->setPixmap(picture);
    drag->setHotSpot(QPoint(qRound(shown.left()), qRound(shown.top() - viewport.dy())));

    auto* data = new QMimeData;
    data->setData(mimeType(), DragData::write(*tile->object()));
    drag->setMimeData(data);

    // exec() returns only when the drag has ended. The drag object owns the mime data and goes
    // with it.
    if (drag->exec(Qt::CopyAction) == Qt::IgnoreAction)
        internalArrangeItems();
    drag->deleteLater();
}

// The member definitions live in this source file, so another item type needs its own line here to
// link.
template class BaseCollectionScene<Overlay::Preset, TitleDescriber>;
template class BaseCollectionScene<Transition::Object, TransitionDescriber>;

} // namespace EditorCollection
