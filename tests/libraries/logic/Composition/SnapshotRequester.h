// Asks for a still picture of a composition as the title editor does: subscribes to the answer about the
// composition's video format, publishes the request and takes the picture delivered before the publish returns.
#pragma once

#include "Composition/Snapshot.h"
#include "Message/Publisher.h"
#include "Types/Image.h"

#include <memory>

namespace CompositionTest {

class SnapshotRequester : public Composition::SnapshotConsumer, public Message::Publisher<Composition::SnapshotRequest>
{
public:
    SnapshotRequester()
        : Message::Details::Agent("Requester", false)
    { }
    // The composed picture at `time` ms without the title `preset` (null: with every title); null when none came.
    std::unique_ptr<const Types::Image> ask(const Media::Video* video, long long time, const Overlay::Preset* preset)
    {
        picture = nullptr;
        subscribe(video);
        publish(Composition::SnapshotRequest(video, time, preset));
        unsubscribe(video);
        return std::unique_ptr<const Types::Image>(picture);
    }
};

} // namespace CompositionTest
