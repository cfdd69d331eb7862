/*
 * Tracks the containers of one item type and the one among them that may be marked stock. Add,
 * remove and change requests adjust `stock`, `accepted` and the thumbnail copies around the call
 * of the View base, which does the actual bookkeeping. An item registration is written through a
 * change chain on the stock container, while categories are written into it directly.
 */
#include "logic/EditorCollection/Controller.h"

#include <glog/logging.h>

#include <utility>

namespace EditorCollection {

template <class T>
Controller<T>::Controller()
    : Message::Details::Agent("CollectionController", true)
{
    Message::Subscriber<RegisterItemRequest<T>, RegisterCategoriesRequest<T>, GetStockItemsRequest<T>>::subscribe(
        static_cast<const T*>(nullptr));
    this->ownAllNewObjects(true);
}

// The views forget the containers silently; the ones this controller made go with it.
template <class T> Controller<T>::~Controller()
{
    for (const auto& container : made)
        this->dropSilently(container.get());
}

template <class T> void Controller<T>::addRequested(Collection* container)
{
    if (container->stock) {
        if (stock)
            return; // one stock collection per type; the second stays with its creator
        stock = container;
    }
    View<T>::addRequested(container);
    accepted.append(container);
}

template <class T> void Controller<T>::removeRequested(Collection* container)
{
    if (container == stock)
        stock = nullptr;
    accepted.removeAll(container);
    View<T>::removeRequested(container);
    for (const auto& entry : container->thumbnails)
        thumbnails.remove(entry.first);
}

// Keeps the stock mark unique when a change moves it. With A as stock and B now marked, A loses
// its mark through a nested change; handled here, that change takes the else branch and nulls
// `stock`, so B may be stored only after the inner block has ended.
template <class T> void Controller<T>::changeRequested(Collection* owned, Collection* value)
{
    if (value->stock != owned->stock) {
        if (value->stock) {
            if (stock && stock != owned) {
                auto chain = this->collectionChange(stock);
                chain.value->stock = false;
            }
            stock = owned;
        } else {
            stock = nullptr;
        }
    }
    View<T>::changeRequested(owned, value);
}

template <class T> void Controller<T>::notify(const RegisterItemRequest<T>& request)
{
    // The container is given the address of this map entry. Registering an item again overwrites
    // the picture in place, and a request without a picture leaves an empty image there.
    Types::Image& thumbnail = thumbnails[request.object];
    thumbnail = request.thumbnail ? *request.thumbnail : Types::Image();
    const bool none = this->knownObjects().empty();
    {
        auto chain = this->collectionChange(stock);
        chain.value->addItem(request.object, &thumbnail, request.categories);
    }
    if (none && !accepted.isEmpty())
        made.emplace_back(accepted.last()); // the chain's new container, taken by this controller's own add channel
}

template <class T> void Controller<T>::notify(const RegisterCategoriesRequest<T>& request)
{
    if (!stock) {
        LOG(WARNING) << this->agentName() << ": categories with no stock collection to hold them are dropped";
        return;
    }
    stock->categories = request.categories; // no notification: views see them with the next item
}

template <class T> void Controller<T>::notify(const GetStockItemsRequest<T>&)
{
    if (stock)
        this->publish(GetStockItemsNotification<T>(stock->items));
}

template class Controller<Transition::Object>;
template class Controller<Overlay::Preset>;

} // namespace EditorCollection
