/*
 * Publishes the categories and then each catalogue entry as a stock transition with its thumbnail.
 * Register makes the settings factory before it runs the registration. The requests carry pointers
 * into the registrator's own containers.
 */
#include "logic/Transition/Registrator.h"

#include "logic/Transition/Catalogue.h"
#include "logic/Transition/SettingsFactory.h"

#include <QString>

namespace Transition {

namespace {

const std::string thumbnailFolder = ":/transitions/";

} // namespace

Registrator::Registrator()
    : Message::Details::Agent("TransitionRegistrator", true)
{ }

Registrator& Registrator::instance()
{
    static Registrator registrator;
    return registrator;
}

void Registrator::registerTransitions()
{
    publish(EditorCollection::RegisterCategoriesRequest<Object>(catalogueCategories()));

    const std::vector<CatalogueEntry>& entries = catalogue();
    for (size_t i = 0; i < entries.size(); ++i) {
        const CatalogueEntry& entry = entries[i];
        // True on the first run only. Later runs refill the same objects, so pointers published
        // earlier stay valid.
        if (presets.size() == i)
            presets.push_back(entry.create());
        Object& preset = *presets[i];
        preset.tag = entry.name;
        preset.description = entry.description;
        entry.assign(preset);

        const QString path = QString::fromUtf8((thumbnailFolder + entry.name).c_str());
        // Adding further keys to a QMap does not move its existing values.
        const Types::Image* thumbnail = &(thumbnails[entry.name] = Types::Image(path));
        publish(EditorCollection::RegisterItemRequest<Object>(&preset, thumbnail, entry.categories));
    }
}

void Register()
{
    static SettingsFactory factory;
    Registrator::instance().registerTransitions();
}

} // namespace Transition
