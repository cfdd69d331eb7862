#include "logic/Composition/Controller.h"

#include <algorithm>

namespace Composition {

namespace {

constexpr int DirtyIntervalMs = 10;

} // namespace

Controller::Controller()
    : Message::Details::Agent("Composition::Controller", true)
    , Composition::View(Ranges::All)
    , dirtyScheduler(this, &Controller::updateDirtyCompositions, DirtyIntervalMs)
{
    Message::View<Composition::Object>::ownAllNewObjects(true);
    videoProvider = new VideoStreamProvider(*this);
    audioProvider = new AudioStreamProvider(*this);
}

Controller::~Controller()
{
    delete videoProvider;
    videoProvider = nullptr;
    delete audioProvider;
    audioProvider = nullptr;
}

void Controller::updateDirtyCompositions()
{
    const QSet<const Composition::Object*> pass = dirtyCompositions;
    for (const Composition::Object* composition : pass) {
        videoProvider->syncProvidedStreams(composition);
        audioProvider->syncProvidedStreams(composition);
    }
    dirtyCompositions.clear();
}

void Controller::markDirty(const Composition::Object* composition)
{
    // A composition in the set has its pass posted already: a trim that moves thousands of ranges posts one, not one
    // event for each range.
    if (!composition || dirtyCompositions.contains(composition))
        return;
    dirtyCompositions.insert(composition);
    dirtyScheduler.post();
}

void Controller::compositionAdded(const Composition::Object*)
{
    // Its descriptors arrive through videoAdded and audioAdded as the view takes up its members.
}

void Controller::compositionRemoved(const Composition::Object* composition)
{
    // Its descriptors have left through videoRemoved and audioRemoved already.
    dirtyCompositions.remove(composition);
}

void Controller::compositionChanged(const Composition::Object* composition)
{
    markDirty(composition);
}

void Controller::compositionChanged(const Composition::Object* composition, const Composition::Object* old)
{
    // Ranges that leave are unregistered at once: their owner may delete them as soon as the change returns, and a
    // provider that still listed them would hear of each one's withdrawal from its relations on its own, each time
    // over the whole list (a closed project of thousands of clips withdraws all of them).
    const auto& now = composition->ranges;
    if (!std::includes(now.begin(), now.end(), old->ranges.begin(), old->ranges.end(), now.key_comp())) {
        if (videoProvider)
            videoProvider->syncProvidedStreams(composition);
        if (audioProvider)
            audioProvider->syncProvidedStreams(composition);
    }
    compositionChanged(composition);
}

void Controller::rangeChanged(const Composition::Range* range)
{
    markDirty(compositionOf(range));
}

void Controller::videoAdded(const Media::Video* video)
{
    if (videoProvider)
        videoProvider->startProviding(video, compositionOf(video));
}

void Controller::videoChanged(const Media::Video* video)
{
    if (videoProvider)
        videoProvider->providedFormatChanged(video, compositionOf(video));
}

void Controller::videoRemoved(const Media::Video* video)
{
    if (videoProvider)
        videoProvider->stopProvidingStreams(video, compositionOf(video));
}

void Controller::audioAdded(const Media::Audio* audio)
{
    if (audioProvider)
        audioProvider->startProviding(audio, compositionOf(audio));
}

void Controller::audioChanged(const Media::Audio* audio)
{
    if (audioProvider)
        audioProvider->providedFormatChanged(audio, compositionOf(audio));
}

void Controller::audioRemoved(const Media::Audio* audio)
{
    if (audioProvider)
        audioProvider->stopProvidingStreams(audio, compositionOf(audio));
}

} // namespace Composition
