#pragma once

#include "EditorCollection/Requests.h"
#include "Message/Publisher.h"
#include "Transition/Object.h"
#include "Types/Image.h"

#include <QMap>

#include <memory>
#include <string>
#include <vector>

namespace Transition {

// Fills the stock transition collection: the category keys first, then one item per stock transition (Catalogue.h),
// each with its thumbnail, the resource ":/transitions/" followed by its name key (a missing one gives a null
// picture). The collection controller must exist before: requests that reach nobody are lost. The stock objects and
// their thumbnails live as long as the registrator, a singleton that outlives main's controllers.
class Registrator : public Message::Publisher<EditorCollection::RegisterItemRequest<Object>,
                        EditorCollection::RegisterCategoriesRequest<Object>>
{
public:
    static Registrator& instance();

    // Publishes the categories, then the stock transitions in catalogue order, giving each its keys and parameter
    // values again and reloading its thumbnail.
    void registerTransitions();

private:
    Registrator();

    std::vector<std::unique_ptr<Object>> presets; // one per catalogue entry, made on the first registration
    QMap<std::string, Types::Image> thumbnails; // by name key
};

// Called once at start-up, once the main window shows: makes the transition settings factory (it lives until the
// program ends), then registers the stock transitions.
void Register();

} // namespace Transition
