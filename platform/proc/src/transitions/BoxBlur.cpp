#include "PixelLoops.h"

#include <cstring>

namespace Korrin {
namespace Proc {

namespace {

// One pass of a running box sum over `count` pixels spaced `step` bytes apart, edges repeated.
void BoxLine(const uint8_t* in, uint8_t* out, int count, std::ptrdiff_t step, int radius, uint8_t* line)
{
    for (int i = 0; i < count; ++i)
        std::memcpy(line + i * 4, in + i * step, 4);
    const int size = 2 * radius + 1;
    const uint32_t scale = (1u << 16) / static_cast<uint32_t>(size);
    uint32_t sum[3] = { 0, 0, 0 };
    auto at = [&](int i) { return line + std::clamp(i, 0, count - 1) * 4; };
    for (int i = -radius; i <= radius; ++i)
        for (int c = 0; c < 3; ++c)
            sum[c] += at(i)[c];
    for (int i = 0; i < count; ++i) {
        uint8_t* o = out + i * step;
        for (int c = 0; c < 3; ++c)
            o[c] = static_cast<uint8_t>(std::min<uint32_t>(255, (sum[c] * scale + 32768) >> 16));
        o[3] = 255;
        const uint8_t* add = at(i + radius + 1);
        const uint8_t* drop = at(i - radius);
        for (int c = 0; c < 3; ++c)
            sum[c] += add[c] - drop[c];
    }
}

} // namespace

void BoxBlur(const ConstPictureView& source, double radius, const PictureView& out)
{
    const int width = out.width;
    const int height = out.height;
    // The passes' boxes: three of about radius / sqrt(3) spread like one Gaussian of about the radius.
    const int box = std::clamp(static_cast<int>(radius / 1.7 + 0.5), 0, std::max(width, height));
    if (box == 0) {
        CopyPicture(source, out);
        return;
    }
    std::vector<uint8_t> line(static_cast<size_t>(std::max(width, height)) * 4);
    for (int y = 0; y < height; ++y)
        BoxLine(source.Row(y), out.Row(y), width, 4, box, line.data());
    for (int pass = 0; pass < 3; ++pass) {
        if (pass > 0)
            for (int y = 0; y < height; ++y)
                BoxLine(out.Row(y), out.Row(y), width, 4, box, line.data());
        for (int x = 0; x < width; ++x)
            BoxLine(out.Row(0) + x * 4, out.Row(0) + x * 4, height, out.stride, box, line.data());
    }
}

} // namespace Proc
} // namespace Korrin
