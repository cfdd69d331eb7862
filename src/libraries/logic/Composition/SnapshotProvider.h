// Composition::SnapshotProvider: answers snapshot requests about any composition's video format, during their
// delivery, with a still picture of the composed video made by createSnapshot. The answer goes to the request's
// format; its picture belongs to whoever receives it (a picture nobody receives is freed here). GUI thread only.
#pragma once

#include "Composition/Snapshot.h"
#include "Message/Publisher.h"
#include "Message/Subscriber.h"

namespace Composition {

class SnapshotProvider : public Message::Subscriber<Composition::SnapshotRequest>,
                         public Message::Publisher<Composition::SnapshotNotification>
{
public:
    SnapshotProvider();
    virtual ~SnapshotProvider();

    // A new picture of the composed video of the composition whose format is `video`, at `time` ms, without the
    // title `preset` (null: every title); null when none can be made.
    virtual const Types::Image* createSnapshot(const Media::Video* video, long long time, const Overlay::Preset* preset)
        = 0;
    void notify(const Composition::SnapshotRequest& request) override;
};

} // namespace Composition
