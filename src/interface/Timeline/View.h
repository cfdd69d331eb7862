#pragma once

#include "Selection/View.h"
#include "Timeline/Requests.h"
#include "Timeline/ViewBases.h"
#include "Types/Membership.h"

#include <map>
#include <vector>

namespace Timeline {

// The view through which every part reads and edits timelines. It follows the timelines it owns or observes together
// with all their clips: a clip that appears in a known timeline is observed, one that leaves is forgotten unless the
// view owns it, and the clips of a timeline are the selectable clips of the view's clip selection. It sends the
// timeline requests (adding files, titles, transitions and recorded clips, splitting clips) to the timeline
// controller. The most-derived class names the message agent. GUI thread only.
class View : protected Details::ObjectViewBase,
             protected Details::ClipViewBase,
             protected Message::Publisher<FileAddRequest, FileAddCancelRequest, TitleAddRequest, SplitRequest,
                 TransitionAddRequest, ClipAddRequest>,
             protected Selection::View<Timeline::Clip>
{
public:
    // Asks the timeline's owner to split each clip at its offset from the clip's start, in one change.
    void splitClips(const Timeline::Object* timeline, const std::map<const Clip*, long long>& splits)
    {
        publish(SplitRequest(timeline, splits));
    }

protected:
    using ObjectViewBase::timelineChanged;

    // Also called when the view starts to know a timeline (from a default timeline) and stops (to a default one).
    // Only the clips that joined or left are visited, so a change that keeps the clips costs one walk over them.
    void timelineChanged(
        const Timeline::Object* timeline, const Timeline::Object* old, const Timeline::Object* now) override
    {
        std::vector<const Clip*> joined;
        std::vector<const Clip*> left;
        for (const auto& [clip, change] : Types::membershipChanges(old->clips, now->clips)) {
            (change > 0 ? joined : left).push_back(clip);
            if (!clip)
                continue;
            if (change > 0 && !clipIsObserved(clip))
                clipObserve(clip);
            else if (change < 0 && !clipIsOwned(clip))
                clipForget(clip);
        }
        updateSelectables(joined, left);
        if (old->composition != now->composition)
            compositionChanged(timeline, old->composition);
    }

    // The timeline's composition pointer changed; `composition` is the one it held before.
    virtual void compositionChanged(const Timeline::Object* timeline, const Composition::Object* composition) { }
};

} // namespace Timeline
