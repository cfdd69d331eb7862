/*
 * Captures the caller's stack as text and joins such text to a message; both functions swallow
 * every exception and give an empty string instead.
 */
#include "Korrin/CallStack.h"

#include <boost/stacktrace.hpp>

namespace Korrin {

std::string GetCallStack() noexcept
{
    try {
        return boost::stacktrace::to_string(boost::stacktrace::stacktrace());
    } catch (...) {
        return std::string();
    }
}

std::string AddStack(const std::string& text, const std::string& stack) noexcept
{
    try {
        return text + "\n" + stack;
    } catch (...) {
        return std::string();
    }
}

} // namespace Korrin
