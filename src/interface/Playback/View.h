#pragma once

#include "Composition/ViewBases.h"
#include "Model/ViewBase.h"
#include "Playback/Object.h"

// Compiled once, in the model_views library, not in every file that uses these views.
extern template class Message::View<Playback::Object>;

#include <map>

namespace Playback {

namespace Details {

class ObjectViewBase : protected Message::View<Object>
{
    SPLICERLY_VIEW_BASE(playback, Playback::Object)
};

} // namespace Details

// Reports what changed in a playback: its streams' descriptors, its transport state and, by following the position
// marker each playback points at, every move of its position, so that a view hears of a moving position through
// positionChanged without observing markers itself.
class View : public Details::ObjectViewBase, public Composition::MarkerView
{
protected:
    void playbackChanged(const Object* record, const Object* old, const Object* now) override
    {
        if (old->video != now->video)
            videoChanged(record);
        if (old->audio != now->audio)
            audioChanged(record);
        if (old->state != now->state)
            stateChanged(record);
        if (old->state != Object::State::Playing && now->state == Object::State::Playing)
            playbackStarted(record);
        if (old->state == Object::State::Playing && now->state != Object::State::Playing)
            playbackStopped(record);
        if (old->position == now->position)
            return;
        if (old->position) {
            if (!markerIsOwned(old->position))
                markerForget(old->position);
            markerPlaybacks.erase(old->position);
        }
        if (now->position) {
            markerPlaybacks[now->position] = record;
            if (!markerIsObserved(now->position))
                markerObserve(now->position);
        }
        positionChanged(record);
    }
    using Details::ObjectViewBase::playbackChanged;

    // Reached for every change of an observed marker; a marker that no known playback uses is only noted.
    void markerChanged(const Composition::Marker* marker) override
    {
        const auto found = markerPlaybacks.try_emplace(marker, nullptr).first;
        if (found->second)
            positionChanged(found->second);
    }
    using Composition::MarkerView::markerChanged;

    virtual void videoChanged(const Object* record) { videoChanged(); }
    virtual void audioChanged(const Object* record) { audioChanged(); }
    virtual void positionChanged(const Object* record) { positionChanged(); }
    virtual void stateChanged(const Object* record) { stateChanged(); }
    virtual void playbackStarted(const Object* record) { playbackStarted(); }
    virtual void playbackStopped(const Object* record) { playbackStopped(); }
    virtual void videoChanged() { }
    virtual void audioChanged() { }
    virtual void positionChanged() { }
    virtual void stateChanged() { }
    virtual void playbackStarted() { }
    virtual void playbackStopped() { }

private:
    // The playback that uses each position marker; null for a marker seen before any playback used it.
    std::map<const Composition::Marker*, const Object*> markerPlaybacks;
};

} // namespace Playback
