#pragma once

#include "Composition/Marker.h"
#include "Composition/Range.h"
#include "Media/Audio.h"
#include "Media/Video.h"
#include "Types/Archived.h"
#include "Types/SortedBlock.h"

#include <set>

namespace Composition {

// The render description of a timeline or a file: time ranges, each a stretch of the output in which one source
// plays on one layer, the output formats and markers such as playback positions. It owns none of what it lists.
class Object : public Serialize::ISerializable
{
    SPLICERLY_ARCHIVED(Object, "Composition::Object")

public:
    Object() = default;
    Object(const Object&) = default;
    Object& operator=(const Object&) = default;
    // Views exchange contents by moving; a move must leave the source as it was, so it copies. The ranges, a timeline's
    // thousands, are one block: a copy is one allocation and one block copy.
    Object& operator=(Object&& other) { return *this = static_cast<const Object&>(other); }

    std::set<const Marker*> markers;
    Types::SortedBlock<const Range*> ranges;
    std::set<const Media::Video*> videos;
    std::set<const Media::Audio*> audios;
    const Marker* marker = nullptr; // the principal marker
    const Range* range = nullptr; // the principal range, spanning the whole composition
    const Media::Video* video = nullptr; // the output video format
    const Media::Audio* audio = nullptr; // the output audio format
};

template <class Archive> void Object::InteractionWithArchive(Archive& archive)
{
    Types::Archived::field(archive, "marker", marker);
    Types::Archived::field(archive, "markers", markers);
    Types::Archived::field(archive, "range", range);
    Types::Archived::field(archive, "ranges", ranges);
    Types::Archived::field(archive, "video", video);
    Types::Archived::field(archive, "videos", videos);
    Types::Archived::field(archive, "audio", audio);
    Types::Archived::field(archive, "audios", audios);
}

} // namespace Composition

SPLICERLY_REGISTER_ARCHIVED(Composition::Object)
