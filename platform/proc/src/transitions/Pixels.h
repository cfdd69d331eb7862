// What the transition renderers share: views of BGRA pictures, blending, sampling and seeded noise.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace Korrin {
namespace Proc {

// A BGRA picture in memory: `stride` bytes from one row to the next (at least 4 x width).
struct PictureView
{
    uint8_t* data = nullptr;
    int stride = 0;
    int width = 0;
    int height = 0;

    uint8_t* Row(int y) const { return data + static_cast<std::ptrdiff_t>(y) * stride; }
};

struct ConstPictureView
{
    const uint8_t* data = nullptr;
    int stride = 0;
    int width = 0;
    int height = 0;

    ConstPictureView() = default;
    ConstPictureView(const uint8_t* d, int s, int w, int h)
        : data(d)
        , stride(s)
        , width(w)
        , height(h)
    { }
    ConstPictureView(const PictureView& view) // NOLINT: a writable view reads as well
        : data(view.data)
        , stride(view.stride)
        , width(view.width)
        , height(view.height)
    { }
    const uint8_t* Row(int y) const { return data + static_cast<std::ptrdiff_t>(y) * stride; }
};

// The two pictures of a transition and the picture it writes, all of one size.
struct TransitionFrames
{
    ConstPictureView from; // shown at progress 0
    ConstPictureView to; // shown at progress 1
    PictureView out;

    int Width() const { return out.width; }
    int Height() const { return out.height; }
};

inline double Clamp01(double value)
{
    return value > 0.0 ? (value < 1.0 ? value : 1.0) : 0.0; // NaN counts as 0
}

// 0 below `edge0`, 1 above `edge1`, a smooth S between; a step at `edge0` when the edges meet.
inline double SmoothStep(double edge0, double edge1, double x)
{
    if (edge1 <= edge0)
        return x >= edge0 ? 1.0 : 0.0;
    const double t = Clamp01((x - edge0) / (edge1 - edge0));
    return t * t * (3.0 - 2.0 * t);
}

// A weight of 0 to 256 for the integer blends.
inline int Weight256(double alpha)
{
    return static_cast<int>(Clamp01(alpha) * 256.0 + 0.5);
}

// a + (b - a) * w / 256 for each of the four bytes (alpha stays opaque).
inline void BlendPixel(const uint8_t* a, const uint8_t* b, int w, uint8_t* out)
{
    out[0] = static_cast<uint8_t>(a[0] + (((b[0] - a[0]) * w + 128) >> 8));
    out[1] = static_cast<uint8_t>(a[1] + (((b[1] - a[1]) * w + 128) >> 8));
    out[2] = static_cast<uint8_t>(a[2] + (((b[2] - a[2]) * w + 128) >> 8));
    out[3] = 255;
}

// a + (b - a) * w / 256, rounded, for a weight w of 0 to 256: the blend of LerpPixel, as (a * (256 - w) + b * w + 128)
// / 256, whose sums stay within 16 bits (so a vectorised loop works on twice as many bytes at once).
__attribute__((always_inline)) inline uint8_t LerpByte(uint8_t a, uint8_t b, uint16_t w)
{
    return static_cast<uint8_t>(static_cast<uint16_t>(a * (256 - w) + b * w + 128) >> 8);
}

// out[i] = LerpByte(a[i], b[i], w) for `count` bytes.
__attribute__((always_inline)) inline void BlendBytesAt(
    const uint8_t* a, const uint8_t* b, uint16_t w, uint8_t* out, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        out[i] = LerpByte(a[i], b[i], w);
}

// A row of `count` pixels blended at one weight; a weight of 0 or 256 copies.
void BlendRow(const uint8_t* a, const uint8_t* b, int w, uint8_t* out, int count);
// A row of `count` pixels, each blended at its own weight of 0 to 256.
void BlendRowByWeights(const uint8_t* a, const uint8_t* b, const int16_t* weights, uint8_t* out, int count);
// A row of `count` pixels scaled by w / 256 toward black.
void DimRow(const uint8_t* a, int w, uint8_t* out, int count);
// Copies a whole picture (of the output's size).
void CopyPicture(const ConstPictureView& source, const PictureView& out);
// Blends two whole pictures at one weight.
void BlendPictures(const ConstPictureView& a, const ConstPictureView& b, double alpha, const PictureView& out);

// A BGRA pixel as one 32-bit word, read and written through memcpy (no alignment or aliasing assumed).
inline uint32_t LoadPixel(const uint8_t* at)
{
    uint32_t pixel;
    std::memcpy(&pixel, at, 4);
    return pixel;
}

inline void StorePixel(uint32_t pixel, uint8_t* at)
{
    std::memcpy(at, &pixel, 4);
}

// a + (b - a) * w / 256 on the four bytes of two pixels at once, w from 0 to 256, rounded: two bytes per 32-bit lane
// pair, so no byte carries into the next.
inline uint32_t LerpPixel(uint32_t a, uint32_t b, uint32_t w)
{
    const uint32_t rest = 256 - w;
    const uint32_t evens = ((a & 0xff00ffu) * rest + (b & 0xff00ffu) * w + 0x800080u) >> 8;
    const uint32_t odds = ((a >> 8) & 0xff00ffu) * rest + ((b >> 8) & 0xff00ffu) * w + 0x800080u;
    return (evens & 0xff00ffu) | (odds & 0xff00ff00u);
}

// Where a sample falls along one axis of `size` pixels: the two neighbouring pixels and the weight of the second (0 to
// 256), for a coordinate in pixel-centre units (pixel i's centre at i), clamped to the edge pixels.
struct SampleAxis
{
    int first;
    int second;
    int weight;
};

inline SampleAxis AxisAt(double at, int size)
{
    const int last = size - 1;
    if (!(at > 0.0)) // also NaN
        return { 0, 0, 0 };
    if (at >= last)
        return { last, last, 0 };
    const int first = static_cast<int>(at);
    return { first, first + 1, static_cast<int>((at - first) * 256.0 + 0.5) };
}

// The bilinear blend of the four pixels two axes name, alpha opaque.
inline uint32_t BilinearPixel(const ConstPictureView& picture, const SampleAxis& x, const SampleAxis& y)
{
    const uint8_t* top = picture.Row(y.first);
    const uint8_t* bottom = picture.Row(y.second);
    const uint32_t upper = LerpPixel(LoadPixel(top + x.first * 4), LoadPixel(top + x.second * 4), x.weight);
    const uint32_t lower = LerpPixel(LoadPixel(bottom + x.first * 4), LoadPixel(bottom + x.second * 4), x.weight);
    uint32_t pixel = LerpPixel(upper, lower, y.weight);
    reinterpret_cast<uint8_t*>(&pixel)[3] = 255;
    return pixel;
}

// How much of a sample at `at` (pixel coordinates) along an axis of `size` pixels the picture covers: 1 inside, falling
// to 0 over the half pixel on either side of the border.
inline double EdgeCover(double at, int size)
{
    return Clamp01(std::min({ at + 0.5, size + 0.5 - at, 1.0 }));
}

// A seeded value in [0, 1) of two integers: the same on every render.
inline double Hash01(uint32_t x, uint32_t y, uint32_t seed)
{
    uint32_t h = x * 0x8da6b343u ^ y * 0xd8163841u ^ seed * 0xcb1ab31fu;
    h ^= h >> 16;
    h *= 0x7feb352du;
    h ^= h >> 15;
    h *= 0x846ca68bu;
    h ^= h >> 16;
    return (h >> 8) * (1.0 / 16777216.0);
}

// Sets the alpha byte of `count` pixels, a word at a time (a loop the compiler vectorises).
inline __attribute__((always_inline)) void MakeOpaque(uint8_t* pixels, size_t count)
{
    for (size_t x = 0; x < count; ++x)
        StorePixel(LoadPixel(pixels + x * 4) | 0xff000000u, pixels + x * 4);
}

// Smooth seeded noise in [0, 1) along a line, one new value per unit.
double ValueNoise(double x, uint32_t row, uint32_t seed);

constexpr double kPi = 3.14159265358979323846;

// The angle of (x, y) in radians within [-pi, pi], to about 0.0002 rad, cheaper than std::atan2.
inline double FastAtan2(double y, double x)
{
    const double ax = std::fabs(x);
    const double ay = std::fabs(y);
    if (ax == 0.0 && ay == 0.0)
        return 0.0;
    const double a = std::min(ax, ay) / std::max(ax, ay);
    const double s = a * a;
    double r = ((-0.0464964749 * s + 0.15931422) * s - 0.327622764) * s * a + a;
    if (ay > ax)
        r = kPi / 2 - r;
    if (x < 0)
        r = kPi - r;
    return y < 0 ? -r : r;
}

} // namespace Proc
} // namespace Korrin
