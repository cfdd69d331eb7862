#pragma once

// A picture to show over the preview video, or null to take the overlay away. The output device controller chooses
// where it goes. The picture is the sender's and lives only while the request is delivered: the receiver copies what
// it needs. GUI thread only.

#include "Media/Video.h"
#include "Message/Types.h"

class QPixmap;

namespace Device {

struct DisplayOverlayImageRequest : Message::Types::Message<Media::Video>
{
    DisplayOverlayImageRequest(const Media::Video* video, const QPixmap* image)
        : Message { video }
        , image(image)
    { }
    const QPixmap* image;
};

} // namespace Device
