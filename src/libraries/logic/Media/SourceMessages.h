// The requests through which a clip's source stream and thumbnail are asked of the media source controller, and its
// answers. Each is about one `Media::Source`: the controller answers on the source's channel before the request's
// publication returns, so a requester that subscribed to its source has the answer when its own publish returns.
#pragma once

#include "Media/Source.h"
#include "Message/Types.h"

#include <boost/intrusive_ptr.hpp>

namespace Types {
class Image;
}

namespace Media::Details {

// Build the source stream of `source` from its decoded `stream`, `duration` µs long (the range's length on the time
// map). `settings` is the output description (resize settings for video, sample description for audio); it is the
// requester's and lives as long as the request.
template <class M, class I, class S> struct StreamBuildRequest : ::Message::Types::Message<Media::Source<M>>
{
    StreamBuildRequest(
        const Media::Source<M>* source, boost::intrusive_ptr<I> stream, const S& settings, long long duration)
        : ::Message::Types::Message<Media::Source<M>> { source }
        , source(source)
        , stream(std::move(stream))
        , settings(settings)
        , duration(duration)
    { }
    const Media::Source<M>* source;
    boost::intrusive_ptr<I> stream;
    const S& settings;
    long long duration;
};

template <class M, class I> struct StreamBuildNotification : ::Message::Types::Message<Media::Source<M>>
{
    StreamBuildNotification(const Media::Source<M>* source, boost::intrusive_ptr<I> stream)
        : ::Message::Types::Message<Media::Source<M>> { source }
        , source(source)
        , stream(std::move(stream))
    { }
    const Media::Source<M>* source;
    boost::intrusive_ptr<I> stream;
};

// Make the thumbnail of `source` at the picture size that `settings` describes.
template <class M, class I, class S> struct PreviewGenerateRequest : ::Message::Types::Message<Media::Source<M>>
{
    PreviewGenerateRequest(const Media::Source<M>* source, boost::intrusive_ptr<I> stream, const S& settings)
        : ::Message::Types::Message<Media::Source<M>> { source }
        , source(source)
        , stream(std::move(stream))
        , settings(settings)
    { }
    const Media::Source<M>* source;
    boost::intrusive_ptr<I> stream;
    const S& settings;
};

// `image` is new and belongs to whoever takes it, or null (always for audio).
template <class M> struct PreviewGenerateNotification : ::Message::Types::Message<Media::Source<M>>
{
    PreviewGenerateNotification(const Media::Source<M>* source, Types::Image* image)
        : ::Message::Types::Message<Media::Source<M>> { source }
        , source(source)
        , image(image)
    { }
    const Media::Source<M>* source;
    Types::Image* image;
};

} // namespace Media::Details
