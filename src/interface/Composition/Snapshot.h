#pragma once

// The still picture of a composition at one time, asked for by the title editor as the background under the title it
// edits. The requester subscribes to SnapshotNotification about the composition's video format, publishes a
// SnapshotRequest about that format and finds the answer delivered before the publish returns; the composition's
// snapshot provider answers during the delivery. GUI thread only.

#include "Media/Video.h"
#include "Message/Subscriber.h"
#include "Message/Types.h"

namespace Overlay {
class Preset;
}

namespace Types {
class Image;
}

namespace Composition {

struct SnapshotRequest : Message::Types::Message<Media::Video>
{
    SnapshotRequest(const Media::Video* video, long long time, const Overlay::Preset* preset)
        : Message { video }
        , time(time)
        , preset(preset)
    { }
    long long time; // composition time of the wanted frame, milliseconds
    const Overlay::Preset* preset; // the title left out of the picture; null: none
};

struct SnapshotNotification : Message::Types::Message<Media::Video>
{
    SnapshotNotification(const Media::Video* video, const Types::Image* image)
        : Message { video }
        , image(image)
    { }
    const Types::Image* image; // made with new and owned by the receiver; null when no frame could be made
};

// Receives the answer to a snapshot request: it keeps the picture pointer and does nothing else. The requester takes
// the picture from `picture` and deletes it.
class SnapshotConsumer : public Message::Subscriber<SnapshotNotification>
{
public:
    void notify(const SnapshotNotification& notification) override { picture = notification.image; }

protected:
    const Types::Image* picture = nullptr;
};

} // namespace Composition
