#pragma once

#include "Types/Archived.h"

#include <boost/intrusive_ptr.hpp>

#include <type_traits>

namespace Media {
class Video;
class Audio;
} // namespace Media

namespace Stream {

// Binds a media descriptor to the processing stream that renders it, and carries the hand-over between the stream's
// owner (a provider) and its consumers:
//  1. a consumer adds a record with its `source`; the provider of that descriptor becomes the owner;
//  2. the owner installs a new `impl`, adds 1 to `version` and turns `isAvailable` on, in one change;
//  3. a consumer takes the stream by turning `isUsing` on and gives it back by turning it off;
//  4. before a rebuild the owner turns `isAvailable` off, and it never replaces `impl` while `isUsing` is on.
// The record holds one reference on each stream and never calls them. A run-time record: archives hold an empty body.
template <class M, class I> class Object : public Serialize::ISerializable
{
    static_assert(std::is_same_v<M, Media::Video> || std::is_same_v<M, Media::Audio>, "streams carry video or audio");
    SPLICERLY_ARCHIVED_TEMPLATE(Object, (std::is_same_v<M, Media::Video> ? "StreamObjectVideo" : "StreamObjectAudio"))

public:
    // Taking or giving back the stream, or switching availability, is routine and logged one band lower.
    static bool isSignificantChange(const Object* old, const Object* now)
    {
        return old->source != now->source || old->impl != now->impl || old->preview != now->preview
            || old->previewTime != now->previewTime || old->version != now->version;
    }

    const M* source = nullptr;
    bool isUsing = false;
    boost::intrusive_ptr<I> impl;
    boost::intrusive_ptr<I> preview; // shows the source at previewTime, when the owner has one
    long long previewTime = 0; // milliseconds
    bool isAvailable = false;
    long long version = 0; // the owner adds 1 for every new impl
};

template <class M, class I> template <class Archive> void Object<M, I>::InteractionWithArchive(Archive& archive)
{
    if constexpr (Types::Archived::isLogging<Archive>) {
        Types::Archived::field(archive, "source", source);
        // The streams are no model objects: the log shows their addresses.
        archive.formatter().write(Serialize::Name { "impl", &impl });
        archive.formatter().write(static_cast<const void*>(impl.get()));
        archive.formatter().write(Serialize::Name { "preview", &preview });
        archive.formatter().write(static_cast<const void*>(preview.get()));
        Types::Archived::field(archive, "previewTime", previewTime);
        Types::Archived::field(archive, "isAvailable", isAvailable);
        Types::Archived::field(archive, "isUsing", isUsing);
        Types::Archived::field(archive, "version", version);
    }
}

} // namespace Stream

#include "Media/Audio.h"
#include "Media/Video.h"

namespace Korrin::Proc {
class IStreamVideo;
class IStreamAudio;
} // namespace Korrin::Proc

// The model's stream records are compiled once, in Model/RecordArchives.cpp.
// Their registrations are defined with the model's others, in Model/ArchiveUnit.cpp.
template <> const Serialize::Registrator Stream::Object<Media::Video, Korrin::Proc::IStreamVideo>::s_registrator;
template <> const Serialize::Registrator Stream::Object<Media::Audio, Korrin::Proc::IStreamAudio>::s_registrator;
extern template class Stream::Object<Media::Video, Korrin::Proc::IStreamVideo>;
extern template class Stream::Object<Media::Audio, Korrin::Proc::IStreamAudio>;
