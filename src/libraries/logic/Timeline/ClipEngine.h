// Timeline::Controller::ClipEngine: the owner of one clip of an owned timeline.
//
// Owns: the clip object (from initClip on) and what it points to except its media file: its transition, title
// preset and effects; the clip's composition range and the two media sources that say what the range plays.
// Answers: change requests of its clip (volume, angle, transition, title preset, effects, other fields).
// Sends: Added, Changed and Removed of its clip and its range; connection changes of the range to its source, title
// preset, transition (and the thumbnail relation it listens to). A source whose fields changed is signalled by
// removing the range's connection to it and adding it again. Each relation view is made when the range is first
// connected through it, the thumbnail view with the video one (only a video source gives a thumbnail): a project's
// engines are made and ended by the thousand, and each clip uses one or two of the five.
// Thread: GUI only. Invariant: the clip's name and preview point into the engine's own holders.
#pragma once

#include "logic/Timeline/Controller.h"
#include "logic/Timeline/Relation.h"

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

    class Thumbnails : public Relation<Composition::Range, Types::Image>
    {
    public:
        Thumbnails(const std::string& name, ClipEngine& engine)
            : Message::Details::Agent(name, false)
            , Relation(name)
            , engine(engine)
        { }

    protected:
        void connectionAdded(const Composition::Range*, const Types::Image* image) override;

    private:
        ClipEngine& engine;
    };

    template <class T> using RangeRelation = std::unique_ptr<Relation<Composition::Range, T>>;

    void reconnect();
    // Makes the relation view first.
    template <class T> void connect(RangeRelation<T>& relation, const T* target);
    template <class T> void disconnect(RangeRelation<T>& relation);
    // Empties the range's targets in the relation, which still lists the range.
    template <class T> void endConnection(RangeRelation<T>& relation);
    // Whether the range is connected to `target` (null: to anything) in the relation.
    template <class T> bool isConnected(const RangeRelation<T>& relation, const T* target = nullptr) const;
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
    // Null until the range is first connected through them; withdrawn last to first, after the range left.
    RangeRelation<Media::Source<Media::Video>> videoRelation;
    RangeRelation<Media::Source<Media::Audio>> audioRelation;
    RangeRelation<Overlay::Preset> overlayRelation;
    RangeRelation<Transition::Object> transitionRelation;
    std::unique_ptr<Thumbnails> thumbnails;
};

} // namespace Timeline
