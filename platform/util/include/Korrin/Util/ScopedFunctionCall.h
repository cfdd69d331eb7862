#pragma once

#include <boost/function.hpp>

namespace Korrin {
namespace Util {

// Calls one function now and another when the scope ends, also when it is left by an exception.
// An inactive guard calls neither. An exception thrown by the closing call is logged and swallowed.
class ScopedFunctionCall
{
public:
    ScopedFunctionCall(boost::function<void()> atStart, boost::function<void()> atEnd, bool active = true);
    ~ScopedFunctionCall();

    ScopedFunctionCall(const ScopedFunctionCall&) = delete;
    ScopedFunctionCall& operator=(const ScopedFunctionCall&) = delete;

private:
    boost::function<void()> m_atEnd;
};

} // namespace Util
} // namespace Korrin
