#pragma once

#include <cstdint>

namespace Korrin {
namespace Conf {

// Frame size and pixel aspect.
struct FrameInfo
{
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t aspectX = 1;
    uint32_t aspectY = 1;
};

} // namespace Conf
} // namespace Korrin
