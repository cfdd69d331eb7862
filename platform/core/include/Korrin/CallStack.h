// The current call stack as text, for error messages.
#pragma once

#include <string>

namespace Korrin {

// Text of the current call stack; empty when it cannot be taken. Never throws.
std::string GetCallStack() noexcept;

// text, a line break, then the stack.
std::string AddStack(const std::string& text, const std::string& stack = GetCallStack()) noexcept;

} // namespace Korrin
