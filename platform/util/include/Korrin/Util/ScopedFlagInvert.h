#pragma once

#include "Korrin/Util/ScopedFunctionCall.h"

namespace Korrin {
namespace Util {

// Inverts a flag for the length of a scope: the flag takes its opposite value now and gets its saved value back when
// the scope ends, also when it is left by an exception. Restoring (rather than inverting a second time) keeps the
// value right even when the code inside the scope wrote the flag itself.
class ScopedFlagInvert
{
public:
    explicit ScopedFlagInvert(bool& flag);

    ScopedFlagInvert(const ScopedFlagInvert&) = delete;
    ScopedFlagInvert& operator=(const ScopedFlagInvert&) = delete;

private:
    ScopedFunctionCall m_call;
};

} // namespace Util
} // namespace Korrin
