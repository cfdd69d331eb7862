#pragma once

#include "EditorCollection/Requests.h"
#include "Message/Publisher.h"
#include "Overlay/Preset.h"
#include "Types/Image.h"

#include <QMap>

#include <string>

namespace Overlay {

// Fills the stock title collection at start-up: the three category keys first, then the 23 built-in presets in their
// fixed order, each with its preview ":/overlays/<key>" (a missing one gives a null picture) and its categories. The
// collection controller must exist before: requests that reach nobody are lost. Delivery is synchronous, so the
// collection holds every preset when registerPresets returns. The providers, their records and the previews live
// until the program ends, as the collection keeps their addresses. GUI thread only.
class Registrator : public Message::Publisher<EditorCollection::RegisterItemRequest<Preset>,
                        EditorCollection::RegisterCategoriesRequest<Preset>>
{
public:
    static Registrator* instance();

    void registerPresets();

private:
    Registrator();

    QMap<std::string, Types::Image> m_previews; // by name key
};

// Called once at start-up, once the main window shows and the transitions are registered.
void Register();

} // namespace Overlay
