#pragma once

#include "Composition/Object.h"
#include "Types/TypedView.h"

namespace Composition {

namespace Details {

// The composition, marker and range parts of a view (see Types/TypedView.h).
class ObjectViewBase : protected Message::View<Composition::Object>
{
    SPLICERLY_TYPED_VIEW(Composition::Object, composition)
};

class MarkerViewBase : protected Message::View<Composition::Marker>
{
    SPLICERLY_TYPED_VIEW(Composition::Marker, marker)
};

class RangeViewBase : protected Message::View<Composition::Range>
{
    SPLICERLY_TYPED_VIEW(Composition::Range, range)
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
