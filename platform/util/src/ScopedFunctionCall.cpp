#include "Korrin/Util/ScopedFunctionCall.h"

#include <glog/logging.h>

#include <exception>

namespace Korrin {
namespace Util {

ScopedFunctionCall::ScopedFunctionCall(boost::function<void()> atStart, boost::function<void()> atEnd, bool active)
{
    if (!active)
        return;
    if (atStart)
        atStart();
    // Armed only once the opening call succeeded: a failed start has nothing to undo.
    m_atEnd = std::move(atEnd);
}

ScopedFunctionCall::~ScopedFunctionCall()
{
    if (!m_atEnd)
        return;
    try {
        m_atEnd();
    } catch (const std::exception& error) {
        LOG(ERROR) << "Scoped call: the closing call failed: " << error.what();
    } catch (...) {
        LOG(ERROR) << "Scoped call: the closing call failed with an unknown exception";
    }
}

} // namespace Util
} // namespace Korrin
