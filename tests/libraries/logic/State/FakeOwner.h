// A stand-in for the timeline controller: it owns every timeline, its clips and its formats, and applies change
// requests as they come, with the few duties the project state relies on: it takes over new clips (keeping its own
// copies of their names, pictures and file paths, which undo and paste read into short-lived storage), drops links of
// clips that left, and deletes a removed clip with its transition, title preset and effects after the change is
// announced. It splits clips on a split request, in one change.
#pragma once

#include "Message/Subscriber.h"
#include "Message/View.h"
#include "Timeline/Object.h"
#include "Timeline/Requests.h"
#include "Types/Image.h"
#include "Types/String.h"

#include <list>
#include <set>
#include <vector>

namespace StateTest {

class FakeOwner : public Message::View<Timeline::Object>,
                  public Message::View<Timeline::Clip>,
                  public Message::View<Media::Video>,
                  public Message::View<Media::Audio>,
                  public Message::Subscriber<Timeline::SplitRequest>
{
public:
    using TimelineView = Message::View<Timeline::Object>;
    using ClipView = Message::View<Timeline::Clip>;

    FakeOwner()
        : Message::Details::Agent("Test::TimelineOwner", false)
    {
        TimelineView::ownAllNewObjects(true);
        Message::Subscriber<Timeline::SplitRequest>::subscribe(static_cast<const Timeline::Object*>(nullptr));
    }
    ~FakeOwner() override
    {
        for (Timeline::Object* timeline : timelines) {
            for (const auto& [clip, timing] : timeline->clips)
                destroy(clip);
            delete timeline;
        }
        for (Media::File* file : files) {
            for (const auto* track : file->videoTracks)
                delete track;
            for (const auto* track : file->audioTracks)
                delete track;
            delete file;
        }
    }

    // Adds a new empty timeline through an add request, as the main window does.
    Timeline::Object* addTimeline()
    {
        auto* timeline = new Timeline::Object;
        TimelineView::doAdd(timeline, false);
        return timeline;
    }

    void removeTimeline(const Timeline::Object* timeline)
    {
        auto* owned = TimelineView::ownerPointer(timeline);
        TimelineView::doRemove(timeline);
        Message::View<Media::Video>::doRemove(timeline);
        Message::View<Media::Audio>::doRemove(timeline);
        for (const auto& [clip, timing] : owned->clips)
            destroy(clip);
        timelines.erase(owned);
        delete owned;
    }

    int timelineChanges = 0;

    void notify(const Timeline::SplitRequest& request) override
    {
        Timeline::Object* owned = TimelineView::ownerPointer(request.timeline);
        if (!owned || !TimelineView::isOwned(owned))
            return;
        Timeline::Object value(*owned);
        for (const auto& [clip, offset] : request.offsets) {
            if (!owned->clips.count(clip) || !owned->canSplit(clip, offset))
                continue;
            auto* second = new Timeline::Clip(*clip);
            second->transition = nullptr;
            second->overlay = nullptr;
            second->effects.clear();
            Timeline::ClipTiming& first = value.clips[clip];
            Timeline::ClipTiming rest = first;
            rest.timestamp += offset;
            rest.sourcePosition += offset;
            rest.duration -= offset;
            first.duration = offset;
            first.transitionDuration = 0;
            value.clips[second] = rest;
        }
        changeRequested(owned, &value);
    }

protected:
    void addRequested(Timeline::Object* timeline) override
    {
        timelines.insert(timeline);
        TimelineView::addRequested(timeline);
        Message::View<Media::Video>::doAdd(timeline, true);
        Message::View<Media::Audio>::doAdd(timeline, true);
    }

    void changeRequested(Timeline::Object* owned, Timeline::Object* value) override
    {
        ++timelineChanges;
        for (const auto& [clip, timing] : value->clips) {
            if (!owned->clips.count(clip))
                take(owned, const_cast<Timeline::Clip*>(clip));
        }
        for (auto link = value->links.begin(); link != value->links.end();) {
            if (value->clips.count(link->first) && value->clips.count(link->second.master))
                ++link;
            else
                link = value->links.erase(link);
        }
        TimelineView::changeRequested(owned, value);
        // `value` holds the previous content now.
        std::vector<const Timeline::Clip*> gone;
        for (const auto& [clip, timing] : value->clips) {
            if (!owned->clips.count(clip))
                gone.push_back(clip);
        }
        for (const Timeline::Clip* clip : gone) {
            ClipView::doRemove(clip);
            destroy(clip);
        }
    }

    void changeRequested(Timeline::Clip* owned, Timeline::Clip* value) override
    {
        ClipView::changeRequested(owned, value);
        // The previous transition, preset and effects go unless the clip kept them.
        if (value->transition != owned->transition)
            delete value->transition;
        if (value->overlay != owned->overlay)
            delete value->overlay;
        for (const Effect::Object* effect : value->effects) {
            if (std::find(owned->effects.begin(), owned->effects.end(), effect) == owned->effects.end())
                delete effect;
        }
    }

private:
    void take(const Timeline::Object* timeline, Timeline::Clip* clip)
    {
        clip->timeline = timeline;
        if (clip->name)
            clip->name = &strings.emplace_back(*clip->name);
        if (clip->preview)
            clip->preview = &images.emplace_back(*clip->preview);
        if (clip->file && !files.count(const_cast<Media::File*>(clip->file))) {
            auto* file = const_cast<Media::File*>(clip->file);
            if (file->path)
                file->path = &strings.emplace_back(*file->path);
            files.insert(file);
        }
        ClipView::doAdd(clip, true);
    }

    void destroy(const Timeline::Clip* clip)
    {
        delete clip->transition;
        delete clip->overlay;
        for (const Effect::Object* effect : std::set<const Effect::Object*>(clip->effects.begin(), clip->effects.end()))
            delete effect;
        delete clip;
    }

    std::set<Timeline::Object*> timelines;
    std::set<Media::File*> files;
    std::list<Types::String> strings;
    std::list<Types::Image> images;
};

} // namespace StateTest
