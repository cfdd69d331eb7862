/*
 * Flips the referenced flag for a scope and restores its earlier value afterwards.
 */
#include "Korrin/Util/ScopedFlagInvert.h"

namespace Korrin {
namespace Util {

ScopedFlagInvert::ScopedFlagInvert(bool& flag)
    : m_call([&flag] { flag = !flag; }, [&flag, saved = flag] { flag = saved; })
{ }

} // namespace Util
} // namespace Korrin
