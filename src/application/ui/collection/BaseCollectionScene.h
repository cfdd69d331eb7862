// EditorCollection::BaseCollectionScene<T, Describer>: the scene behind a collection panel, one tile per item of the
// stock collection of T (transitions or title presets), laid out as a grid sorted by display name.
//
// At construction it hands a new, empty stock container to the collection controller by an add request; the
// controller keeps it as its stock container unless it already has one. The registrations that fill it reach the
// scene as itemsAdded, each batch ending in categoriesUpdated(). The category and name filters hide tiles; hidden
// tiles take no cell. A left click (without modifiers) selects a tile and makes its item the target of the preview
// record the scene was given (previewObserve), by one change request; a drag carries the item as the XML archive of
// that one object under mimeType(), with the copy action only, and a drag that nobody takes re-arranges the grid.
// The scene creates the container and deletes it when it goes, after removing it by request. GUI thread only.
#pragma once

#include "CollectionItem.h"
#include "CollectionScenePrivate.h"
#include "CollectionStyle.h"

#include "EditorCollection/View.h"
#include "Preview/View.h"

#include <QList>
#include <QString>

#include <deque>
#include <memory>
#include <string>

class CollectionView;
class QGraphicsView;

namespace Types {
class Image;
}

namespace EditorCollection {

template <class T, class Describer>
class BaseCollectionScene : public View<T>, public CollectionScenePrivate, public Describer, public Preview::View<T>
{
public:
    using Tile = CollectionItem<T, Describer>;
    using Collection = Container<T>;

    // Installs itself in `view` (also its QObject parent) and asks for its stock collection.
    BaseCollectionScene(CollectionView* view, const CollectionStyle* style);
    ~BaseCollectionScene() override;

    void applyNameFilter(const QString& name) override;
    void applyCategoriesFilter(std::deque<std::string> keys) override;
    std::deque<std::string> categories() override;
    void retranslate() override;
    void internalArrangeItems() override;

    // The type under which a drag carries the item.
    virtual QString mimeType() const = 0;

    // The scene's collection: the first container its container view knows; null before the controller took it.
    const Collection* collection() const;
    // The tiles in the order their items arrived.
    const QList<Tile*>& tiles() const { return tileList; }
    // The tile of `object`, or null.
    Tile* tileOf(const T* object) const;

protected:
    void itemsAdded(const std::deque<const T*>& items) override;
    void itemsRemoved(const std::deque<const T*>& items) override;

    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;

    virtual void applyFilter();
    virtual void selectItem(Tile* tile);
    virtual void startItemDrag(Tile* tile);

    void addCollectionItem(const T* object, const Types::Image* thumbnail);
    void removeCollectionItem(const T* object);

private:
    Tile* tileAt(const QPointF& scenePosition) const;

    QGraphicsView* view;
    const CollectionStyle* style;
    QList<Tile*> tileList;
    std::deque<std::string> categoryFilter;
    QString nameFilter;
    std::unique_ptr<Collection> stockRequest; // the container this scene created and handed over
};

} // namespace EditorCollection
