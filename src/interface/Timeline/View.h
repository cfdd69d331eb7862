#pragma once

#include "Selection/View.h"
#include "Timeline/Requests.h"
#include "Timeline/ViewBases.h"
#include "Types/Membership.h"

#include <map>
#include <utility>
#include <vector>

namespace Timeline {

namespace Details {

// The clips that joined and left one change of a timeline, walked once for every view that hears of it. The owner of
// the timeline announces the change (View::SharedMembership) and walks first, since its hooks run before the
// notification goes out; the others take its result. Any other change of that timeline while the announcement
// stands, or an announcement within another, spoils it: every view then walks for itself. GUI thread only.
struct Membership
{
    using Changes = std::vector<std::pair<const Clip*, int>>;

    const Object* timeline = nullptr;
    const Object* old = nullptr; // the content before the announced change
    int open = 0; // announcements standing
    bool spoilt = false;
    bool known = false; // `changes` holds the owner's walk
    Changes changes;

    static Membership& shared()
    {
        static Membership membership;
        return membership;
    }
};

} // namespace Details

// The view through which every part reads and edits timelines. It follows the timelines it owns or observes together
// with all their clips: a clip that appears in a known timeline is observed, one that leaves is forgotten unless the
// view owns it, and the clips of a timeline are the selectable clips of the view's clip selection, unless the view
// stays out of the selection (followsSelection). It sends the
// timeline requests (adding files, titles, transitions and recorded clips, splitting clips) to the timeline
// controller. The most-derived class names the message agent. GUI thread only.
class View : protected Details::ObjectViewBase,
             protected Details::ClipViewBase,
             protected Message::Publisher<FileAddRequest, FileAddCancelRequest, TitleAddRequest, SplitRequest,
                 TransitionAddRequest, ClipAddRequest, CompositionHoldRequest>,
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

    // Held by the owner of `timeline` while it applies and announces a change whose content before is `old`: the
    // views hearing of it share one walk over both contents.
    class SharedMembership
    {
    public:
        SharedMembership(const Object* timeline, const Object* old)
        {
            Details::Membership& shared = Details::Membership::shared();
            if (shared.open++ > 0) {
                shared.spoilt = true;
                return;
            }
            shared.timeline = timeline;
            shared.old = old;
        }
        // The same when the owner knows already which clips will have joined and left: `changes` as
        // Types::membershipChanges lists them between `old` and the timeline once the change is applied. No view
        // walks then.
        SharedMembership(const Object* timeline, const Object* old, Details::Membership::Changes changes)
            : SharedMembership(timeline, old)
        {
            Details::Membership& shared = Details::Membership::shared();
            if (shared.open != 1)
                return;
            shared.changes = std::move(changes);
            shared.known = true;
        }
        ~SharedMembership()
        {
            Details::Membership& shared = Details::Membership::shared();
            if (--shared.open == 0)
                shared = Details::Membership();
        }
        SharedMembership(const SharedMembership&) = delete;
        SharedMembership& operator=(const SharedMembership&) = delete;
    };

    // The clips that joined and left between `old` and `now`: the shared walk of an announced change, else a walk
    // into `walked`, which the owner shares. A subclass that needs them before the base hook runs asks here too.
    const Details::Membership::Changes& membershipChanges(
        const Object* timeline, const Object* old, const Object* now, Details::Membership::Changes& walked) const
    {
        Details::Membership& shared = Details::Membership::shared();
        const bool announced
            = shared.open == 1 && !shared.spoilt && shared.timeline == timeline && shared.old == old && now == timeline;
        if (announced && shared.known)
            return shared.changes;
        walked = Types::membershipChanges(old->clips, now->clips);
        if (!timelineIsOwned(timeline) || shared.open == 0 || shared.timeline != timeline)
            return walked;
        // The owner hears of every change of its timeline first: of the announced one it walks for all, of any other
        // the views would take a stale walk.
        if (announced && !shared.known) {
            shared.changes = walked;
            shared.known = true;
        } else if (!announced) {
            shared.spoilt = true;
        }
        return walked;
    }

    // Also called when the view starts to know a timeline (from a default timeline) and stops (to a default one).
    // Only the clips that joined or left are visited, so a change that keeps the clips costs one walk over them, and
    // an announced change one walk for all views.
    void timelineChanged(
        const Timeline::Object* timeline, const Timeline::Object* old, const Timeline::Object* now) override
    {
        Details::Membership::Changes walked;
        const bool clips = followsClips();
        const bool selection = followsSelection();
        std::vector<const Clip*> joined;
        std::vector<const Clip*> left;
        const auto& changes = membershipChanges(timeline, old, now, walked);
        for (const auto& [clip, change] : changes) {
            if (!clips && !selection)
                break;
            if (selection)
                (change > 0 ? joined : left).push_back(clip);
            if (!clip || !clips)
                continue;
            if (change > 0 && !clipIsObserved(clip))
                clipObserve(clip);
            else if (change < 0 && !clipIsOwned(clip))
                clipForget(clip);
        }
        if (selection)
            updateSelectables(joined, left);
        if (old->composition != now->composition)
            compositionChanged(timeline, old->composition);
    }

    // Whether the view takes part in the selection of clips. One that never reads nor changes it stays out: its
    // clips are never selectable, so a selection or a change of many clips is not carried to it clip by clip.
    // Asked at every change of a timeline the view knows, so it must not change while the view knows one.
    virtual bool followsSelection() const { return true; }

    // Whether the view observes the clips of its timelines. One that never hears of a clip's own changes (it has no
    // clip hook and reads no clip's entry in the view) stays out: it may still change a clip with a setter chain, whose
    // request reaches the clip's owner all the same, but the clips of a long timeline are not entered into it and
    // withdrawn from it one by one at every change of many. Asked at every change of a timeline the view knows, so it
    // must not change while the view knows one.
    virtual bool followsClips() const { return true; }

    // The timeline's composition pointer changed; `composition` is the one it held before.
    virtual void compositionChanged(const Timeline::Object* timeline, const Composition::Object* composition) { }
};

} // namespace Timeline
