#pragma once

#include "Types/Archived.h"

#include <deque>
#include <map>
#include <string>
#include <type_traits>

namespace Types {
class Image;
}
namespace Media {
class File;
}
namespace Transition {
class Object;
}
namespace Overlay {
class Preset;
}

namespace EditorCollection {

// A collection of items (transitions, title presets; media files only as an archive type): the items in registration
// order, their categories and their thumbnails. Items and thumbnails are borrowed, never deleted. The archive holds the
// items, the stock flag and the category map; the category list and the thumbnails are not stored.
template <class T> class Container : public Serialize::ISerializable
{
    static_assert(
        std::is_same_v<T, Transition::Object> || std::is_same_v<T, Overlay::Preset> || std::is_same_v<T, Media::File>,
        "collections hold transitions, title presets or media files");
    SPLICERLY_ARCHIVED_TEMPLATE(Container,
        (std::is_same_v<T, Transition::Object>       ? "TransitionCollection"
                : std::is_same_v<T, Overlay::Preset> ? "OverlayCollection"
                                                     : "FileCollection"))

public:
    // Appends the item (again, if it is already there), records its thumbnail and files it under each category.
    void addItem(const T* item, const Types::Image* thumbnail, const std::deque<std::string>& itemCategories)
    {
        items.push_back(item);
        thumbnails[item] = thumbnail;
        for (const std::string& category : itemCategories)
            category2items[category].push_back(item);
    }

    std::deque<const T*> items;
    bool stock = false; // the collection that registrations fill
    std::deque<std::string> categories;
    std::map<std::string, std::deque<const T*>> category2items;
    std::map<const T*, const Types::Image*> thumbnails;
};

template <class T> template <class Archive> void Container<T>::InteractionWithArchive(Archive& archive)
{
    Types::Archived::field(archive, "items", items);
    Types::Archived::field(archive, "stock", stock);
    Types::Archived::field(archive, "category2items", category2items);
}

} // namespace EditorCollection

#include "Media/File.h"
#include "Overlay/Preset.h"
#include "Transition/Object.h"

// The model's collections are compiled once, in Model/RecordArchives.cpp.
// Their registrations are defined with the model's others, in Model/ArchiveUnit.cpp.
template <> const Serialize::Registrator EditorCollection::Container<Transition::Object>::s_registrator;
template <> const Serialize::Registrator EditorCollection::Container<Overlay::Preset>::s_registrator;
template <> const Serialize::Registrator EditorCollection::Container<Media::File>::s_registrator;
extern template class EditorCollection::Container<Transition::Object>;
extern template class EditorCollection::Container<Overlay::Preset>;
extern template class EditorCollection::Container<Media::File>;
