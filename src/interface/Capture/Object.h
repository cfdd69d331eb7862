#pragma once

namespace Capture {

// The common, non-polymorphic base of capture records; it ties a record type to the capture area.
template <class T> class Object
{
};

} // namespace Capture
