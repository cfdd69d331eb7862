#pragma once

// Stands in for the title collection controller: records the registration requests it receives about any title
// preset. Like the collection, it keeps the last category list and copies each thumbnail.

#include "EditorCollection/Requests.h"
#include "Message/Subscriber.h"
#include "Overlay/Preset.h"
#include "Types/Image.h"

#include <deque>
#include <string>
#include <vector>

namespace TitleTest {

class TitleCollectionRecorder : public Message::Subscriber<EditorCollection::RegisterCategoriesRequest<Overlay::Preset>,
                                    EditorCollection::RegisterItemRequest<Overlay::Preset>>
{
public:
    struct Item
    {
        const Overlay::Preset* object; // what the message is about
        const Overlay::Preset* item;
        Types::Image thumbnail;
        std::deque<std::string> categories;
    };

    TitleCollectionRecorder()
        : Message::Details::Agent("TitleCollectionRecorder")
    {
        subscribe(static_cast<const Overlay::Preset*>(nullptr));
    }

    void notify(const EditorCollection::RegisterCategoriesRequest<Overlay::Preset>& request) override
    {
        categoriesBeforeItems = items.empty();
        categories = request.categories;
    }

    void notify(const EditorCollection::RegisterItemRequest<Overlay::Preset>& request) override
    {
        items.push_back({ request.object, request.item, request.thumbnail ? *request.thumbnail : Types::Image(),
            request.categories });
    }

    std::deque<std::string> categories;
    bool categoriesBeforeItems = false;
    std::vector<Item> items;
};

} // namespace TitleTest
