/*
 * Answers each snapshot request with one notification, even when no picture could be made.
 */
#include "logic/Composition/SnapshotProvider.h"

#include "Types/Image.h"

#include <memory>

namespace Composition {

SnapshotProvider::SnapshotProvider()
{
    // Null here means requests about any video.
    subscribe(static_cast<const Media::Video*>(nullptr));
}

SnapshotProvider::~SnapshotProvider() = default;

void SnapshotProvider::notify(const Composition::SnapshotRequest& request)
{
    std::unique_ptr<const Types::Image> picture(createSnapshot(request.object, request.time, request.preset));
    // With zero receivers, or if publish throws, the unique_ptr still deletes the picture.
    if (publish(Composition::SnapshotNotification(request.object, picture.get())) > 0)
        picture.release();
}

} // namespace Composition
