#pragma once

#include "Model/ViewBase.h"
#include "Timeline/Object.h"

namespace Timeline::Details {

// The timeline part of a view (see Model/ViewBase.h). timelineChange() on a view that knows no timeline yields a
// chain that adds a new default timeline, which goes to the owner of new timelines.
class ObjectViewBase : protected Message::View<Timeline::Object>
{
    SPLICERLY_VIEW_BASE(timeline, Timeline::Object)
};

// The clip part of a view; clipChange sends its change to the clip's owner.
class ClipViewBase : protected Message::View<Timeline::Clip>
{
    SPLICERLY_VIEW_BASE(clip, Timeline::Clip)
};

} // namespace Timeline::Details
