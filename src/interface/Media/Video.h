#pragma once

#include "Media/Object.h"
#include "Types/Archived.h"

namespace Media {

// A video format: frame size, frame rate as a fraction, pixel aspect and how pictures of another size are fitted.
// A timeline is a video format, and so is every video track of a file.
class Video : public Object, public virtual Serialize::ISerializable
{
    SPLICERLY_ARCHIVED(Video, "Video")

public:
    int width = 1024;
    int height = 768;
    int frameRateN = 25;
    int frameRateD = 1;
    int aspectX = 1;
    int aspectY = 1;
    int resizeMode = 0;
    bool forExport = false; // the output format an export adds to a composition; logged, never archived
};

template <class Archive> void Video::InteractionWithArchive(Archive& archive)
{
    Types::Archived::field(archive, "width", width);
    Types::Archived::field(archive, "height", height);
    Types::Archived::field(archive, "frameRateN", frameRateN);
    Types::Archived::field(archive, "frameRateD", frameRateD);
    Types::Archived::field(archive, "aspectX", aspectX);
    Types::Archived::field(archive, "aspectY", aspectY);
    Types::Archived::field(archive, "resizeMode", resizeMode);
    if constexpr (Types::Archived::isLogging<Archive>)
        Types::Archived::field(archive, "forExport", forExport);
}

} // namespace Media

SPLICERLY_REGISTER_ARCHIVED(Media::Video)
