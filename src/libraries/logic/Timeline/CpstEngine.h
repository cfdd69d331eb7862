// Timeline::Controller::CpstEngine: keeps one timeline's composition in step with the timeline.
//
// Owns: the timeline's Composition::Object (made and deleted here; owned in the message sense by the composition
// controller, to which it is handed with an add request and edited through change requests); the composition's whole
// range; in the message sense the timeline's video and audio format parts.
// Content: one range per clip that is not broken (the clip engines' ranges), blank ranges from the gap engine under
// titles on the video track and under the last video clip's closing transition, and the whole range [0, length).
// Sends: only what changed: span changes of clip ranges, the whole range's length, one composition change when the
// set of ranges differs. Publishing the composition pointer on the timeline is deferred to the controller.
// Thread: GUI only.
#pragma once

#include "logic/Timeline/Controller.h"

#include "Composition/View.h"

#include <utility>
#include <vector>

namespace Timeline {

class Controller::CpstEngine : public Composition::View
{
public:
    CpstEngine(Controller& controller, Object* timeline);
    ~CpstEngine() override;

    // Rebuilds the range set from `timeline` (null: the engine's own) and rewrites what differs.
    void update(const Object* timeline);
    // One deferred update on a later pass of the event loop; requests before it runs give one update.
    void scheduleUpdate() { scheduler.post(); }

    // The composition while the timeline has a length, else null: what the timeline's `composition` field should say.
    const Composition::Object* shownComposition() const;
    // The composition, shown or not.
    const Composition::Object& composed() const { return *composition; }

protected:
    void markerChanged(const Composition::Object*) override { }

private:
    // What the engine keeps of a clip of the timeline, in the timeline's clip order: an edit of a long timeline walks
    // these side by side with the timeline's clips, and reads neither the clip nor its engine unless its span changed.
    struct Placed
    {
        const Clip* clip = nullptr;
        ClipEngine* engine = nullptr;
        const Composition::Range* range = nullptr;
        RangeDesc span; // as the range has it
        bool broken = false;
        bool title = false;
    };

    // What one walk along the timeline's clips finds besides the spans: the timeline's length, the titles on the
    // video track by start (equal starts in address order), the video clip that starts last (among equal starts the
    // last in address order) and the latest start on the own-audio track.
    struct Walk
    {
        long long length = 0;
        std::vector<std::pair<long long, const Clip*>> titles;
        const Clip* last = nullptr;
        long long lastStart = 0;
        bool anySound = false;
        long long lastSoundStart = 0;
    };

    // Brings the clip ranges' spans in step in one walk along the timeline's clips, listing the clips afresh first
    // when `placed` no longer lists them. Returns whether it did.
    bool placeClipRanges(const Object* timeline, Walk& walk);
    // Lists the clips of `timeline` in `placed` afresh.
    void listPlaced(const Object* timeline);
    // Takes the blank ranges back and hands out those the timeline needs now, listing them in `gaps`.
    void provideGapRanges(const Object* timeline, Walk& walk, std::vector<const Composition::Range*>& gaps);
    // Gives the whole range the timeline's length and the composition the range set of `placed`, `gaps` and the whole
    // range, unless it has that set already: the set is built and compared only when the clips were listed afresh,
    // the blank ranges differ or the composition's count differs from the one given last.
    void updateCompositionIfNeeded(
        const Object* timeline, const std::vector<const Composition::Range*>& gaps, long long length, bool listed);
    void scheduledUpdate() { update(nullptr); }

    Controller& controller;
    Object* timeline;
    Composition::Range* wholeRange = nullptr;
    Composition::Object* composition = nullptr;
    std::vector<Placed> placed;
    // The controller's count of clip changes that `placed` was listed at.
    unsigned placedAt = 0;
    // The blank ranges, and the count of ranges, of the range set last given to the composition; no set was given
    // while `rangesGiven` is 0.
    std::vector<const Composition::Range*> gapsGiven;
    std::size_t rangesGiven = 0;
    Korrin::Util::Scheduler<CpstEngine> scheduler;
};

} // namespace Timeline
