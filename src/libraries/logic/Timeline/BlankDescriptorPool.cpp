/*
 * Hands out blank descriptors and takes them back for reuse. Each provide call draws a free
 * descriptor or makes a new one, then announces it; finalizing withdraws it and puts it on the
 * free list. The descriptors themselves live until the pool goes.
 */
#include "logic/Timeline/BlankDescriptorPool.h"

namespace Timeline {

namespace {

// The one given back last goes out first, with its contents as they were left.
template <class M> M* take(std::deque<std::unique_ptr<M>>& all, std::vector<M*>& free)
{
    if (free.empty()) {
        all.push_back(std::make_unique<M>());
        return all.back().get();
    }
    M* descriptor = free.back();
    free.pop_back();
    return descriptor;
}

} // namespace

BlankDescriptorPool::BlankDescriptorPool()
    : Message::Details::Agent("EmptyStream", false)
{ }

// Descriptors still handed out are withdrawn here, before the members holding them are destroyed.
BlankDescriptorPool::~BlankDescriptorPool()
{
    for (const auto& video : videos) {
        if (videoIsOwned(video.get()))
            Message::View<Media::Video>::doRemove(video.get());
    }
    for (const auto& audio : audios) {
        if (audioIsOwned(audio.get()))
            Message::View<Media::Audio>::doRemove(audio.get());
    }
}

const Media::Video* BlankDescriptorPool::provideEmptyVideo()
{
    Media::Video* video = take(videos, freeVideos);
    Message::View<Media::Video>::doAdd(video, true);
    return video;
}

const Media::Audio* BlankDescriptorPool::provideEmptyAudio()
{
    Media::Audio* audio = take(audios, freeAudios);
    Message::View<Media::Audio>::doAdd(audio, true);
    return audio;
}

void BlankDescriptorPool::finalizeVideo(const Media::Video* video)
{
    if (!videoIsOwned(video))
        return;
    // Fetched before the removal, while the ownership just checked still holds.
    Media::Video* owned = videoOwnerPointer(video);
    Message::View<Media::Video>::doRemove(video);
    freeVideos.push_back(owned);
}

void BlankDescriptorPool::finalizeAudio(const Media::Audio* audio)
{
    if (!audioIsOwned(audio))
        return;
    Media::Audio* owned = audioOwnerPointer(audio);
    Message::View<Media::Audio>::doRemove(audio);
    freeAudios.push_back(owned);
}

} // namespace Timeline
