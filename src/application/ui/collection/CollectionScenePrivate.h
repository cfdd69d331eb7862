// EditorCollection::CollectionScenePrivate: what a collection panel knows of its scene, whatever the item type: the
// category keys, the two filters, retranslation and the grid arrangement. The panel holds and deletes its scene
// through this type.
#pragma once

#include <QGraphicsScene>

#include <deque>
#include <string>

namespace EditorCollection {

class CollectionScenePrivate : public QGraphicsScene
{
    Q_OBJECT

public:
    using QGraphicsScene::QGraphicsScene;

    // The collection's category keys, in registration order.
    virtual std::deque<std::string> categories() = 0;
    // Shows only tiles whose display name contains `name`, in any letter case.
    virtual void applyNameFilter(const QString& name) = 0;
    // Shows only the tiles of these categories: none for no key.
    virtual void applyCategoriesFilter(std::deque<std::string> keys) = 0;
    virtual void retranslate() = 0;
    virtual void internalArrangeItems() = 0;

signals:
    // The category list or the display names may have changed.
    void categoriesUpdated();

public slots:
    void arrangeItems() { internalArrangeItems(); }
};

} // namespace EditorCollection
