// Timeline::BlankMedia: what the gap engine needs of the blank-media provider: blank video and audio descriptors,
// handed out and given back. The media side implements it over its provider of black frames and silence.
#pragma once

#include "Media/Audio.h"
#include "Media/Video.h"

namespace Timeline {

class BlankMedia
{
public:
    virtual ~BlankMedia() = default;
    // A descriptor owned by the provider, announced as added; never null.
    virtual const Media::Video* provideEmptyVideo() = 0;
    virtual const Media::Audio* provideEmptyAudio() = 0;
    // Gives a descriptor back (announced as removed); the provider may hand it out again.
    virtual void finalizeVideo(const Media::Video* video) = 0;
    virtual void finalizeAudio(const Media::Audio* audio) = 0;
};

} // namespace Timeline
