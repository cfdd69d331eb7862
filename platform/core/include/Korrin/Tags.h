// Error information carried by the media libraries' exceptions.
#pragma once

#include <boost/exception/error_info.hpp>
#include <string>

namespace Korrin {
typedef boost::error_info<struct tag_description, std::string> TagDescription;
typedef boost::error_info<struct tag_call_stack, std::string> TagCallStack;
} // namespace Korrin
