// An editor view that talks to the timeline controller the way the user interface does: add and change requests,
// the six timeline requests, selection reads; with counters of what it heard.
#pragma once

#include "Timeline/View.h"

#include <array>
#include <functional>
#include <map>
#include <set>
#include <vector>

namespace TimelineTest {

using namespace Timeline;

// Every clip's placement, comparable as a whole.
inline std::map<const Clip*, std::array<long long, 7>> placements(const Object& timeline)
{
    std::map<const Clip*, std::array<long long, 7>> result;
    for (const auto& [clip, t] : timeline.clips)
        result[clip] = { t.track, t.trackLevel, t.timestamp, t.sourceDuration, t.sourcePosition, t.duration,
            t.transitionDuration };
    return result;
}

class Editor : public Timeline::View
{
public:
    Editor()
        : Message::Details::Agent("Editor", false)
    { }

    Object* addTimeline(Object* timeline = new Object())
    {
        Message::View<Object>::doAdd(timeline, false);
        return timeline;
    }
    // Observes a timeline another view added, with its clips.
    void observe(const Object* timeline) { timelineObserve(timeline); }
    void edit(const Object* timeline, const std::function<void(Object&)>& change)
    {
        auto chain = timelineChange(timeline);
        change(*chain.value);
    }
    void editClip(const Clip* clip, const std::function<void(Clip&)>& change)
    {
        auto chain = clipChange(clip);
        change(*chain.value);
    }
    void remove(const Object* timeline) { Message::View<Object>::doRemove(timeline); }
    template <class M> std::size_t send(const M& message) { return publish(message); }
    std::set<const Clip*> selected() const { return selection().selected; }
    std::set<const Clip*> selectables() const { return selection().selectables; }
    // The clips the view knows, owned or observed.
    std::set<const Clip*> knownClips() const
    {
        std::set<const Clip*> known;
        for (const auto& entry : Message::View<Clip>::knownObjects())
            known.insert(entry.first);
        return known;
    }
    void select(const Clip* clip)
    {
        auto chain = selectionChange();
        chain.select(clip);
    }
    // Replaces the whole selection by `clips`.
    void selectOnly(const std::vector<const Clip*>& clips)
    {
        auto chain = selectionChange();
        for (const Clip* clip : selection().selected)
            chain.unselect(clip);
        for (const Clip* clip : clips)
            chain.select(clip);
    }

    int timelineChanges = 0;
    int clipCountChanges = 0; // changes that added or removed clips
    int timelineRemovals = 0;
    std::size_t clipsAtLastChange = 0;

protected:
    void timelineChanged(const Object* timeline, const Object* old, const Object* now) override
    {
        View::timelineChanged(timeline, old, now);
    }
    void timelineChanged(const Object* timeline, const Object* old) override
    {
        ++timelineChanges;
        if (old->clips.size() != timeline->clips.size())
            ++clipCountChanges;
        clipsAtLastChange = timeline->clips.size();
    }
    void timelineRemoved(const Object*) override { ++timelineRemovals; }
};

} // namespace TimelineTest
