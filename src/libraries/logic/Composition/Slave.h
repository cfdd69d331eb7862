#pragma once

#include "Composition/Range.h"
#include "Stream/Object.h"

namespace Composition {

// One source placed in an engine: the stream record of a range's source (the provider creates, owns and deletes it)
// and the range. `range` is null once the range has lost its source; the next rebuild drops the slave.
template <class M, class IStream> struct Slave
{
    Stream::Object<M, IStream>* stream = nullptr;
    const Composition::Range* range = nullptr;
};

} // namespace Composition
