#pragma once

// The requests that fill a stock collection (transitions or title presets): first the category keys, then one request
// per item. The collection controller of the item type handles them before the publication returns; a request that
// reaches no collection is lost.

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

} // namespace EditorCollection
