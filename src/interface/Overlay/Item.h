#pragma once

#include "Types/Pen.h"
#include "Types/Transform.h"

namespace Overlay {

// One item of a title: a rich-text block or an SVG picture, placed in a 1280 x 720 reference frame.
class Item : public Serialize::ISerializable
{
    SPLICERLY_ARCHIVED(Item, "Overlay::Item")

public:
    static constexpr int TEXT = 1; // `text` is rich text (HTML)
    static constexpr int PICTURE = 2; // `text` is a whole SVG document

    int type = 0;
    std::string text; // UTF-8
    Types::Transform transform;
    std::string scriptRole; // the item's role in its preset's animation script
    double editTime = 0.0; // set by the title presets and carried along by the title editor
    Types::Pen outline; // width 0: no outline
    double textWidth = 0.0; // layout width of a text item's text
};

template <class Archive> void Item::InteractionWithArchive(Archive& archive)
{
    Types::Archived::field(archive, "type", type);
    Types::Archived::field(archive, "text", text);
    Types::Archived::field(archive, "transform", transform);
    Types::Archived::field(archive, "scriptRole", scriptRole);
    Types::Archived::field(archive, "editTime", editTime);
    Types::Archived::field(archive, "outline", outline);
    Types::Archived::field(archive, "textWidth", textWidth);
}

} // namespace Overlay

SPLICERLY_REGISTER_ARCHIVED(Overlay::Item)
