#pragma once

#include "Effect/Object.h"
#include "Media/Audio.h"
#include "Media/Video.h"
#include "Types/Archived.h"

#include <deque>

namespace Media {

// The material that a clip's composition range plays: the format, the played span, rotation, volume and effects.
// The timeline controller keeps one per clip and rewrites it whenever it rebinds the clip. A run-time record: archives
// hold an empty body, only the log shows the fields. It owns neither its format nor its effects.
template <class M> class Source : public Serialize::ISerializable
{
public:
    static const char* NameInArchive();
    std::string GetNameInArchive() const override { return NameInArchive(); }
    void Serialize(::Serialize::ISerializer& archive) const override { Types::Archived::body(archive, *this); }
    void Deserialize(::Serialize::IDeserializer& archive) override { Types::Archived::body(archive, *this); }
    void Logging(::Serialize::ILogger& archive) const override { Types::Archived::body(archive, *this); }

    const M* source = nullptr;
    long long from = 0; // milliseconds of the source
    long long to = 0;
    int angle = 0; // degrees
    int volume = 100; // 100 leaves the level unchanged
    std::deque<const Effect::Object*> effects;

    template <class Archive> void InteractionWithArchive(Archive& archive)
    {
        if constexpr (Types::Archived::isLogging<Archive>) {
            Types::Archived::field(archive, "source", source);
            Types::Archived::field(archive, "from", from);
            Types::Archived::field(archive, "to", to);
            Types::Archived::field(archive, "angle", angle);
            Types::Archived::field(archive, "volume", volume);
            Types::Archived::field(archive, "effects", effects);
        }
    }
};

template <> inline const char* Source<Video>::NameInArchive()
{
    return "MediaSourceVideo";
}

template <> inline const char* Source<Audio>::NameInArchive()
{
    return "MediaSourceAudio";
}

} // namespace Media
