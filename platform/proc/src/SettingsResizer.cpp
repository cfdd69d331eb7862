/*
 * Works out the size and pixel aspect a resize produces. Kinds other than KIND_SCALE return the
 * input's; the two fit methods inscribe the input's display shape in the requested box, and other
 * methods take the box as it is.
 */
#include "Korrin/Proc/SettingsResizer.h"

#include <algorithm>
#include <cmath>

namespace Korrin {
namespace Proc {

const std::string SettingsResizer::CLASS_ID = "resize";

namespace {

long long RoundHalfUp(double value)
{
    return static_cast<long long>(std::floor(value + 0.5));
}

} // namespace

Conf::FrameInfo SettingsResizer::GetOutputFrameSize(const Conf::FrameInfo& input) const
{
    if (resizeKind != KIND_SCALE)
        return input;
    Conf::FrameInfo output;
    output.width = outputWidth > 0 ? static_cast<uint32_t>(outputWidth) : input.width;
    output.height = outputHeight > 0 ? static_cast<uint32_t>(outputHeight) : input.height;
    // Without both numbers the output keeps FrameInfo's own default aspect, not the input's.
    if (aspectNum > 0 && aspectDen > 0) {
        output.aspectX = static_cast<uint32_t>(aspectNum);
        output.aspectY = static_cast<uint32_t>(aspectDen);
    }
    if ((resizeMethod != METHOD_FIT && resizeMethod != METHOD_FIT_SHRINK) || input.width == 0 || input.height == 0)
        return output;

    // The input's display aspect, expressed in output pixels.
    const double inputAspectX = input.aspectX ? input.aspectX : 1;
    const double inputAspectY = input.aspectY ? input.aspectY : 1;
    const double shape = (input.width * inputAspectX * output.aspectY) / (input.height * inputAspectY * output.aspectX);
    double boxWidth = output.width;
    double boxHeight = output.height;
    if (resizeMethod == METHOD_FIT_SHRINK) {
        // Limits the box to the input's size in output pixels, so this method does not enlarge.
        boxWidth = std::min(boxWidth, input.width * inputAspectX * output.aspectY / (inputAspectY * output.aspectX));
        boxHeight = std::min(boxHeight, static_cast<double>(input.height));
    }
    long long width = RoundHalfUp(boxWidth);
    long long height = RoundHalfUp(boxWidth / shape);
    // The full width is tried first, then the full height. With square pixels, 1920x1080 into
    // 640x300 would need 360 rows, so it becomes 533x300.
    if (height > RoundHalfUp(boxHeight)) {
        height = RoundHalfUp(boxHeight);
        width = RoundHalfUp(boxHeight * shape);
    }
    if (resizeMethod == METHOD_FIT_SHRINK) {
        // Rounds down to even numbers, but not below 2: 533 becomes 532.
        width = std::max(2LL, width & ~1LL);
        height = std::max(2LL, height & ~1LL);
    }
    output.width = static_cast<uint32_t>(std::max(1LL, width));
    output.height = static_cast<uint32_t>(std::max(1LL, height));
    return output;
}

} // namespace Proc
} // namespace Korrin
