#pragma once

#include "Composition/Object.h"
#include "Model/ViewBase.h"

// Compiled once, in the model_views library, not in every file that uses these views.
extern template class Message::View<Composition::Object>;
extern template class Message::View<Composition::Marker>;
extern template class Message::View<Composition::Range>;

namespace Composition {

namespace Details {

// The composition, marker and range parts of a view (see Model/ViewBase.h).
class ObjectViewBase : protected Message::View<Composition::Object>
{
    SPLICERLY_VIEW_BASE(composition, Composition::Object)
};

class MarkerViewBase : protected Message::View<Composition::Marker>
{
    SPLICERLY_VIEW_BASE(marker, Composition::Marker)
};

class RangeViewBase : protected Message::View<Composition::Range>
{
    SPLICERLY_VIEW_BASE(range, Composition::Range)
};

} // namespace Details

// Views of one composition record type, used on their own by other parts.
class CompositionView : protected Details::ObjectViewBase
{
};
class MarkerView : protected Details::MarkerViewBase
{
};
class RangeView : protected Details::RangeViewBase
{
};

} // namespace Composition
