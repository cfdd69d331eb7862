#pragma once

#include <stdexcept>

namespace Korrin {
namespace Core {

// A typed read of a missing or mistyped property node, or unreadable property text.
class PropertyException : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

} // namespace Core
} // namespace Korrin
