// Timeline::Controller::ClipEngine: the owner of one clip of an owned timeline.
//
// Owns: the clip object (from initClip on) and what it points to except its media file: its transition, title
// preset and effects; the clip's composition range and the two media sources that say what the range plays.
// Answers: change requests of its clip (volume, angle, transition, title preset, effects, other fields).
// Sends: Added, Changed and Removed of its clip and its range; connection changes of the range to its source, title
// preset, transition and the thumbnail relation, through the controller's shared records (RangeRelations: one record
// per kind for every clip; a clip's edit names its own range alone, and the controller gathers those of the engines it
// takes or lets go of in one change into one change of each record). A source whose fields changed is signalled by
// removing the range's connection to it and adding it again. A thumbnail made for the range becomes the clip's preview.
// Thread: GUI only. Invariant: the clip's name and preview point into the engine's own holders; once retired (its
// range removed and let go of by the relations) the engine connects nothing more, and is deleted after the batch of
// its retirement is sent.
#pragma once

#include "logic/Timeline/Controller.h"

#include "Composition/ViewBases.h"
#include "Media/Source.h"
#include "Timeline/ViewBases.h"
#include "Types/Image.h"
#include "Types/String.h"

#include <memory>
#include <vector>

namespace Timeline {

class Controller::ClipEngine : public Details::ClipViewBase
{
public:
    ClipEngine(Controller& controller, const Object* timeline);
    ~ClipEngine() override;

    void initClip(Clip* clip, const ClipTiming& timing);
    // Follows the clip's placement in its timeline: the window of the media that the range plays.
    void updateSourceRange();

    const Clip* clip() const { return owned; }
    const Composition::Range& range() const { return rangeRecord; }
    // Announced changes of the range: span and level (the composition engine), parent (publication; the range names
    // the composition from the start unless its timeline was handed over with it, before the composition was made).
    void setSpan(const RangeDesc& desc);
    void setParent(const Composition::Object* parent);

    // The range leaves the composition and every relation (within the controller's batch, if one is open); the clip
    // stays the engine's until it is deleted. The destructor retires an engine not yet retired.
    void retire();
    // A thumbnail made for the range: the clip's preview.
    void takeThumbnail(const Types::Image& image);

    const Media::Source<Media::Video>& video() const { return videoSource; }
    const Media::Source<Media::Audio>& audio() const { return audioSource; }

protected:
    void clipRemoved(const Clip* clip) override;
    void changeRequested(Clip* owned, Clip* value) override;

private:
    class RangeOwner : public Composition::RangeView
    {
    public:
        explicit RangeOwner(const std::string& name)
            : Message::Details::Agent(name, false)
        { }
        void add(Composition::Range* range) { doAdd(range, true); }
        void remove(const Composition::Range* range) { doRemove(range); }
        Message::View<Composition::Range>::SetterChain edit(const Composition::Range* range) { return change(range); }
    };

    void reconnect();
    void fixHolders(Clip* clip);
    void computeSpan(const ClipTiming& timing);
    // Drops nulls, effects that do not suit the clip, and all but the last of each run of equal ids.
    static std::deque<const Effect::Object*> cleanEffects(
        const std::deque<const Effect::Object*>& effects, TrackType type, std::vector<const Effect::Object*>& dropped);

    Controller& controller;
    const Object* timeline;
    const Clip* owned = nullptr;
    Types::String nameHolder;
    Types::Image previewHolder;
    Composition::Range rangeRecord;
    Media::Source<Media::Video> videoSource;
    Media::Source<Media::Audio> audioSource;
    RangeOwner rangeView;
    bool thumbnailsListed = false;
    bool retired = false;
};

} // namespace Timeline
