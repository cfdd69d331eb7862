// EditorCollection::Controller<T>: the owner of the collections of one item type (transitions or title presets).
//
// Owns: every container handed to it by an add request, in the message sense only; the creator removes a container
// by request and then deletes it. At most one of them is the stock container, the first one accepted with `stock`
// set; a second such container is refused and stays with its creator. The controller keeps its own copy of every
// registered thumbnail, to which the containers point.
// Answers: the registrators' category and item requests (written into the stock container; an item request without
// any container makes a container of its own, not marked stock), and the stock-items request with one
// GetStockItemsNotification about no item. Every item registration is one Changed of the container.
// Thread: GUI only, inside synchronous message delivery.
#pragma once

#include "EditorCollection/Requests.h"
#include "EditorCollection/View.h"
#include "Message/Publisher.h"
#include "Message/Subscriber.h"
#include "Types/Image.h"

#include <QList>
#include <QMap>

#include <memory>
#include <vector>

namespace EditorCollection {

template <class T>
class Controller
    : public View<T>,
      public Message::Subscriber<RegisterItemRequest<T>, RegisterCategoriesRequest<T>, GetStockItemsRequest<T>>,
      public Message::Publisher<GetStockItemsNotification<T>>
{
public:
    using Collection = Container<T>;

    Controller();
    ~Controller() override;

    const QList<Collection*>& containers() const { return accepted; }
    const Collection* stockContainer() const { return stock; }
    const QMap<const T*, Types::Image>& thumbnailImages() const { return thumbnails; }

protected:
    void addRequested(Collection* container) override;
    void removeRequested(Collection* container) override;
    void changeRequested(Collection* owned, Collection* value) override;
    void notify(const RegisterItemRequest<T>& request) override;
    void notify(const RegisterCategoriesRequest<T>& request) override;
    void notify(const GetStockItemsRequest<T>& request) override;

private:
    QList<Collection*> accepted; // in order of acceptance
    Collection* stock = nullptr;
    QMap<const T*, Types::Image> thumbnails; // the containers point into this map; its nodes never move
    // Containers that an item request made because there was none; nobody else knows to delete them.
    std::vector<std::unique_ptr<Collection>> made;
};

extern template class Controller<Transition::Object>;
extern template class Controller<Overlay::Preset>;

} // namespace EditorCollection
