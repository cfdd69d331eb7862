#pragma once

#include "Model/StaticData.h"
#include "Overlay/Item.h"

#include <deque>

namespace Overlay {

// A title preset: items that a title script animates. A title clip holds its preset by pointer; the preset owns its
// items by value, so copying a preset copies its items.
class Preset : public Serialize::ISerializable
{
    SPLICERLY_ARCHIVED(Preset, "Overlay::Preset")

public:
    std::string scriptId; // the title script that animates the items
    double scriptSpeed = 1.0;
    std::deque<Item> items; // in drawing order
    std::string tag; // translation key of the preset's name
    std::string description; // translation key of its description

    // The mime type under which a record travels as archive bytes in drag and drop.
    inline static const Types::String& mimeType = StaticData::overlayMimeType;
};

template <class Archive> void Preset::InteractionWithArchive(Archive& archive)
{
    Types::Archived::field(archive, "scriptId", scriptId);
    Types::Archived::field(archive, "scriptSpeed", scriptSpeed);
    Types::Archived::field(archive, "items", items);
    Types::Archived::field(archive, "tag", tag);
    Types::Archived::field(archive, "description", description);
}

} // namespace Overlay

SPLICERLY_REGISTER_ARCHIVED(Overlay::Preset)
