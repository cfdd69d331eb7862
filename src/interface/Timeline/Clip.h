#pragma once

#include "Effect/Object.h"
#include "Media/File.h"
#include "Overlay/Preset.h"
#include "Timeline/TrackType.h"
#include "Transition/Object.h"
#include "Types/Archived.h"

#include <algorithm>
#include <deque>

namespace Timeline {

class Object;

// One clip. It owns none of what it points to: the timeline controller owns clips, files belong to the media
// controller, and the clip's engine takes care of its transition, title preset and effects.
class Clip : public virtual Serialize::ISerializable
{
    SPLICERLY_ARCHIVED(Clip, "Timeline::Clip")

public:
    static constexpr long long MIN_DURATION = 10; // shortest piece a split may leave, milliseconds
    static constexpr long long DEFAULT_TRANSITION_DURATION = 2000;
    static constexpr long long DEFAULT_OVERLAY_CLIP_DURATION = 10000; // a dropped title clip

    const Object* timeline = nullptr;
    TrackType type = NoTrack; // 1 a file's picture, 2 a file's sound, 4 a title
    const Types::String* name = nullptr;
    const Types::Image* preview = nullptr;
    Overlay::Preset* overlay = nullptr; // the title preset of a title clip
    const Media::File* file = nullptr;
    int angle = 0; // degrees
    int volume = 100; // percent
    Transition::Object* transition = nullptr; // into the next clip of the video track
    bool broken = false; // the clip's media is not available
    bool unlimitedDuration = false; // titles and still pictures: no source limits the length
    long long sourceDuration = 0; // full length of the source at normal speed, milliseconds
    std::deque<const Effect::Object*> effects; // in the order they apply

    // Drops every occurrence of the effect and keeps the others in order; the effect itself stays alive.
    Clip& removeEffect(const Effect::Object* effect)
    {
        effects.erase(std::remove(effects.begin(), effects.end(), effect), effects.end());
        return *this;
    }
};

} // namespace Timeline

#include "Timeline/Object.h"

template <class Archive> void Timeline::Clip::InteractionWithArchive(Archive& archive)
{
    Types::Archived::field(archive, "timeline", timeline);
    Types::Archived::field(archive, "type", type);
    Types::Archived::field(archive, "name", name);
    Types::Archived::field(archive, "preview", preview);
    Types::Archived::field(archive, "overlay", overlay);
    Types::Archived::field(archive, "file", file);
    Types::Archived::field(archive, "angle", angle);
    Types::Archived::field(archive, "volume", volume);
    Types::Archived::field(archive, "transition", transition);
    Types::Archived::field(archive, "broken", broken);
    Types::Archived::field(archive, "unlimitedDuration", unlimitedDuration);
    Types::Archived::field(archive, "sourceDuration", sourceDuration);
    Types::Archived::field(archive, "effects", effects);
}

SPLICERLY_REGISTER_ARCHIVED(Timeline::Clip)
