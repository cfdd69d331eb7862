#pragma once

#include "Model/ViewBase.h"
#include "Timeline/Object.h"

// Compiled once, in the model_views library, not in every file that uses these views.
extern template class Message::View<Timeline::Object>;
extern template class Message::View<Timeline::Clip>;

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
