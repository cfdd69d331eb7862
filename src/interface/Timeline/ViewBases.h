#pragma once

#include "Timeline/Object.h"
#include "Types/TypedView.h"

namespace Timeline::Details {

// The timeline part of a view (see Types/TypedView.h).
class ObjectViewBase : protected Message::View<Timeline::Object>
{
    SPLICERLY_TYPED_VIEW(Timeline::Object, timeline)

public:
    // A setter chain over a copy of the timeline; null means the known timeline with the lowest address. On a view
    // that knows no timeline the chain adds a new default timeline, which goes to the owner of new timelines.
    SetterChain timelineChange(const Timeline::Object* timeline = nullptr) { return change(timeline); }
};

// The clip part of a view.
class ClipViewBase : protected Message::View<Timeline::Clip>
{
    SPLICERLY_TYPED_VIEW(Timeline::Clip, clip)

public:
    // A setter chain over a copy of the clip; its end sends the change to the clip's owner.
    SetterChain clipChange(const Timeline::Clip* clip = nullptr) { return change(clip); }
};

} // namespace Timeline::Details
