#include "PixelLoops.h"

#include <cstring>

namespace Korrin {
namespace Proc {

namespace {

// One pass of a running box sum along a row of `count` pixels into `out`, edges repeated: the row is first laid into
// `line` with `radius` + 1 copies of its edge pixels on either side, so the sum runs without bounds checks, all four
// bytes of a pixel at once.
void BoxRow(const uint8_t* in, uint8_t* out, int count, int radius, std::vector<uint8_t>& line)
{
    const int pad = radius + 1;
    uint8_t* padded = line.data();
    for (int i = 0; i < pad; ++i) {
        std::memcpy(padded + i * 4, in, 4);
        std::memcpy(padded + (pad + count + i) * 4, in + (count - 1) * 4, 4);
    }
    std::memcpy(padded + pad * 4, in, static_cast<size_t>(count) * 4);
    // A mean of bytes scaled by scale <= 65536 / size stays at most 255 after rounding: no clamp is needed.
    const uint32_t scale = (1u << 16) / static_cast<uint32_t>(2 * radius + 1);
    uint32_t sum[4] = { 0, 0, 0, 0 };
    // The box of pixel i covers padded pixels pad + i - radius .. pad + i + radius.
    for (int j = 1; j <= 2 * radius + 1; ++j)
        for (int c = 0; c < 4; ++c)
            sum[c] += padded[j * 4 + c];
    const uint8_t* add = padded + (2 * radius + 2) * 4;
    const uint8_t* drop = padded + 4;
    for (int i = 0; i < count; ++i) {
        uint8_t* o = out + i * 4;
        for (int c = 0; c < 3; ++c)
            o[c] = static_cast<uint8_t>((sum[c] * scale + 32768) >> 16);
        o[3] = 255;
        for (int c = 0; c < 4; ++c)
            sum[c] += add[i * 4 + c] - drop[i * 4 + c];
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
            o[k] = static_cast<uint8_t>((sums[k] * scale + 32768) >> 16);
        for (size_t k = 3; k < bytes; k += 4)
            o[k] = 255;
        const uint8_t* add = in.Row(std::min(y + radius + 1, height - 1));
        const uint8_t* drop = in.Row(std::max(y - radius, 0));
        for (size_t k = 0; k < bytes; ++k)
            sums[k] += add[k] - drop[k];
    }
}

} // namespace

ConstPictureView BoxBlur(const ConstPictureView& source, double radius, const PictureView& out)
{
    const int width = out.width;
    const int height = out.height;
    // The passes' boxes: three of about radius / sqrt(3) spread like one Gaussian of about the radius.
    const int box = std::clamp(static_cast<int>(radius / 1.7 + 0.5), 0, std::max(width, height));
    if (box == 0)
        return source;
    std::vector<uint8_t> line((static_cast<size_t>(width) + 2 * box + 2) * 4);
    std::vector<uint32_t> sums(static_cast<size_t>(width) * 4);
    ScratchPicture between(width, height);
    // Each pass runs along the rows into one picture and down the columns into the other, ending in `out`.
    for (int pass = 0; pass < 3; ++pass) {
        const ConstPictureView in = pass == 0 ? source : ConstPictureView(pass == 1 ? out : between.view);
        const PictureView& across = pass == 1 ? out : between.view;
        const PictureView& down = pass == 1 ? between.view : out;
        for (int y = 0; y < height; ++y)
            BoxRow(in.Row(y), across.Row(y), width, box, line);
        BoxColumns(across, down, box, sums);
    }
    return out;
}

} // namespace Proc
} // namespace Korrin
