#pragma once

#include "Types/Archived.h"

#include <deque>

namespace Media {
class File;
}
namespace Transition {
class Object;
}
namespace Overlay {
class Preset;
}
namespace Composition {
class Object;
}

namespace Preview {

// One preview job of a collection panel: show a transition or a title preset on sample media files. The preview
// controller builds the composition and writes it back into the record. The record owns none of what it points at.
// A run-time record: archives hold an empty body, only the log shows fields.
template <class T> class Object : public Serialize::ISerializable
{
    static_assert(std::is_same_v<T, Transition::Object> || std::is_same_v<T, Overlay::Preset>,
        "previews show transitions or title presets");
    SPLICERLY_ARCHIVED_TEMPLATE(
        Object, (std::is_same_v<T, Transition::Object> ? "TransitionPreview" : "OverlayPreview"))

public:
    std::deque<const Media::File*> files;
    long long duration = 0; // milliseconds
    const T* target = nullptr;
    const Composition::Object* composition = nullptr; // null until built
};

template <class T> template <class Archive> void Object<T>::InteractionWithArchive(Archive& archive)
{
    if constexpr (Types::Archived::isLogging<Archive>) {
        Types::Archived::field(archive, "files", files);
        Types::Archived::field(archive, "duration", duration);
        Types::Archived::field(archive, "target", target);
        Types::Archived::field(archive, "composition", composition);
    }
}

} // namespace Preview

#include "Composition/Object.h"
#include "Media/File.h"
#include "Overlay/Preset.h"
#include "Transition/Object.h"

// The model's preview records are compiled once, in Model/RecordArchives.cpp.
// Their registrations are defined with the model's others, in Model/ArchiveUnit.cpp.
template <> const Serialize::Registrator Preview::Object<Transition::Object>::s_registrator;
template <> const Serialize::Registrator Preview::Object<Overlay::Preset>::s_registrator;
extern template class Preview::Object<Transition::Object>;
extern template class Preview::Object<Overlay::Preset>;
