#pragma once

// The requests that fill a stock collection (transitions or title presets): first the category keys, then one request
// per item; and the request and answer that read the stock items back. The collection controller of the item type
// handles them before the publication returns; a request that reaches no collection is lost.

#include "Message/Types.h"

#include <deque>
#include <string>
#include <utility>

namespace Types {
class Image;
} // namespace Types

namespace EditorCollection {

// The collection's categories, in display order; they replace the ones it had. About no item (null).
template <class T> struct RegisterCategoriesRequest : Message::Types::Message<T>
{
    explicit RegisterCategoriesRequest(std::deque<std::string> categories)
        : Message::Types::Message<T> { nullptr }
        , categories(std::move(categories))
    { }
    std::deque<std::string> categories;
};

// One stock item with its thumbnail and the keys of its categories, in order. The collection copies the thumbnail;
// the item stays the sender's and must outlive the collection.
template <class T> struct RegisterItemRequest : Message::Types::Message<T>
{
    RegisterItemRequest(const T* item, const Types::Image* thumbnail, std::deque<std::string> categories)
        : Message::Types::Message<T> { item }
        , item(item)
        , thumbnail(thumbnail)
        , categories(std::move(categories))
    { }
    const T* item;
    const Types::Image* thumbnail; // may be a null picture
    std::deque<std::string> categories;
};

// Asks for the items of the stock collection; the controller answers with GetStockItemsNotification. About no item.
template <class T> struct GetStockItemsRequest : Message::Types::Message<T>
{
    GetStockItemsRequest()
        : Message::Types::Message<T> { nullptr }
    { }
};

// The stock collection's items in registration order, duplicates included. Always about no item, so it reaches the
// agents subscribed to any item of the type.
template <class T> struct GetStockItemsNotification : Message::Types::Message<T>
{
    explicit GetStockItemsNotification(std::deque<const T*> items)
        : Message::Types::Message<T> { nullptr }
        , items(std::move(items))
    { }
    std::deque<const T*> items;
};

} // namespace EditorCollection
