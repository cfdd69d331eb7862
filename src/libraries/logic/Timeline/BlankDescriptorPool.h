// Timeline::BlankDescriptorPool: blank video and audio descriptors for the gap engine, kept in a pool and announced
// as added when handed out and as removed when given back. It supplies the descriptors only; making black frames and
// silence for them is the media side's, whose provider takes this one's place in start-up once it exists.
#pragma once

#include "logic/Timeline/BlankMedia.h"

#include "Media/View.h"

#include <deque>
#include <memory>
#include <vector>

namespace Timeline {

class BlankDescriptorPool : public BlankMedia, public Media::View<Media::Video>, public Media::View<Media::Audio>
{
public:
    BlankDescriptorPool();
    ~BlankDescriptorPool() override;

    const Media::Video* provideEmptyVideo() override;
    const Media::Audio* provideEmptyAudio() override;
    void finalizeVideo(const Media::Video* video) override;
    void finalizeAudio(const Media::Audio* audio) override;

private:
    std::deque<std::unique_ptr<Media::Video>> videos; // every descriptor ever made
    std::deque<std::unique_ptr<Media::Audio>> audios;
    std::vector<Media::Video*> freeVideos;
    std::vector<Media::Audio*> freeAudios;
};

} // namespace Timeline
