#pragma once

// Stands in for the transition collection controller: records the registration requests it receives about any
// transition. A request about no transition reaches it twice (once for no object, once for any object); like the
// collection, it keeps the last category list.

#include "EditorCollection/Requests.h"
#include "Message/Subscriber.h"
#include "Transition/Object.h"
#include "Types/Image.h"

#include <deque>
#include <string>
#include <vector>

namespace TransitionTest {

class CollectionRecorder : public Message::Subscriber<EditorCollection::RegisterCategoriesRequest<Transition::Object>,
                               EditorCollection::RegisterItemRequest<Transition::Object>>
{
public:
    struct Item
    {
        const Transition::Object* object; // what the message is about
        const Transition::Object* item;
        const Types::Image* thumbnail;
        std::deque<std::string> categories;
    };

    CollectionRecorder()
        : Message::Details::Agent("CollectionRecorder")
    {
        subscribe(static_cast<const Transition::Object*>(nullptr));
    }

    void notify(const EditorCollection::RegisterCategoriesRequest<Transition::Object>& request) override
    {
        categoriesBeforeItems = items.empty();
        categories = request.categories;
    }

    void notify(const EditorCollection::RegisterItemRequest<Transition::Object>& request) override
    {
        items.push_back({ request.object, request.item, request.thumbnail, request.categories });
    }

    std::deque<std::string> categories;
    bool categoriesBeforeItems = false;
    std::vector<Item> items;
};

} // namespace TransitionTest
