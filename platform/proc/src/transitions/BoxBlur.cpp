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

// One pass down the columns of `in` into `out` (distinct pictures of one size): a running sum per byte of a row, so
// the picture is read row after row, edges repeated.
void BoxColumns(const ConstPictureView& in, const PictureView& out, int radius, std::vector<uint32_t>& sums)
{
    const int height = out.height;
    const size_t bytes = static_cast<size_t>(out.width) * 4;
    const uint32_t scale = (1u << 16) / static_cast<uint32_t>(2 * radius + 1);
    std::fill(sums.begin(), sums.end(), 0u);
    for (int i = -radius; i <= radius; ++i) {
        const uint8_t* row = in.Row(std::clamp(i, 0, height - 1));
        for (size_t k = 0; k < bytes; ++k)
            sums[k] += row[k];
    }
    for (int y = 0; y < height; ++y) {
        uint8_t* o = out.Row(y);
        for (size_t k = 0; k < bytes; ++k)
            o[k] = static_cast<uint8_t>(std::min<uint32_t>(255, (sums[k] * scale + 32768) >> 16));
        for (size_t k = 3; k < bytes; k += 4)
            o[k] = 255;
        const uint8_t* add = in.Row(std::min(y + radius + 1, height - 1));
        const uint8_t* drop = in.Row(std::max(y - radius, 0));
        for (size_t k = 0; k < bytes; ++k)
            sums[k] += add[k] - drop[k];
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
    std::vector<uint8_t> line(static_cast<size_t>(width) * 4);
    std::vector<uint32_t> sums(static_cast<size_t>(width) * 4);
    ScratchPicture between(width, height);
    // Each pass runs along the rows into one picture and down the columns into the other, ending in `out`.
    for (int pass = 0; pass < 3; ++pass) {
        const ConstPictureView in = pass == 0 ? source : ConstPictureView(pass == 1 ? out : between.view);
        const PictureView& across = pass == 1 ? out : between.view;
        const PictureView& down = pass == 1 ? between.view : out;
        for (int y = 0; y < height; ++y)
            BoxLine(in.Row(y), across.Row(y), width, 4, box, line.data());
        BoxColumns(across, down, box, sums);
    }
}

} // namespace Proc
} // namespace Korrin
