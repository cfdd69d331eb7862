#include "Pixels.h"
#include "PixelLoops.h"

#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace Korrin {
namespace Proc {

namespace {

// Every byte of a run blended at one weight of 1 to 255 (a loop the compiler vectorises, on 16-bit lanes), alpha
// opaque.
void BlendBytes(const uint8_t* a, const uint8_t* b, int w, uint8_t* out, int count)
{
    const size_t bytes = static_cast<size_t>(count) * 4;
    WithWideVectors([&]() __attribute__((always_inline)) {
        BlendBytesAt(a, b, static_cast<uint16_t>(w), out, bytes);
        MakeOpaque(out, static_cast<size_t>(count));
    });
}

void CopyPixels(const uint8_t* source, uint8_t* out, int count)
{
    if (out != source)
        std::memcpy(out, source, static_cast<size_t>(count) * 4);
}

// The memory of the scratch pictures drawn on this thread, kept between renders: as many as a render uses at once.
std::vector<std::vector<uint8_t>>& ScratchMemory()
{
    thread_local std::vector<std::vector<uint8_t>> kept;
    return kept;
}

constexpr size_t kScratchKept = 3;

} // namespace

ScratchPicture::ScratchPicture(int width, int height)
{
    const size_t bytes = static_cast<size_t>(width) * height * 4;
    auto& kept = ScratchMemory();
    if (!kept.empty()) {
        m_pixels.swap(kept.back());
        kept.pop_back();
    }
    if (m_pixels.size() < bytes) {
        // Too small: new memory rather than a copy of the old.
        m_pixels = std::vector<uint8_t>();
        m_pixels.resize(bytes);
    }
    view = PictureView { m_pixels.data(), width * 4, width, height };
}

ScratchPicture::~ScratchPicture()
{
    auto& kept = ScratchMemory();
    if (kept.size() < kScratchKept)
        kept.push_back(std::move(m_pixels));
}

void BlendRow(const uint8_t* a, const uint8_t* b, int w, uint8_t* out, int count)
{
    if (w <= 0)
        CopyPixels(a, out, count);
    else if (w >= 256)
        CopyPixels(b, out, count);
    else
        BlendBytes(a, b, w, out, count);
}

namespace {

// Pixels [x, count) of BlendRowByWeights one at a time: runs of either picture alone copied.
void BlendRemainingByWeights(const uint8_t* a, const uint8_t* b, const int16_t* weights, uint8_t* out, int x, int count)
{
    while (x < count) {
        const int w = weights[x];
        int end = x + 1;
        if (w <= 0 || w >= 256) {
            while (end < count && weights[end] == w)
                ++end;
            CopyPixels((w <= 0 ? a : b) + x * 4, out + x * 4, end - x);
        } else {
            BlendPixel(a + x * 4, b + x * 4, w, out + x * 4);
        }
        x = end;
    }
}

} // namespace

void BlendRowByWeights(const uint8_t* a, const uint8_t* b, const int16_t* weights, uint8_t* out, int count)
{
    int x = 0;
#ifdef __SSE2__
    // Four pixels at a time by (a * (256 - w) + b * w + 128) >> 8 on 16-bit lanes, which is a at a weight of 0 and b
    // at 256, alpha and all; a pixel blended between the two is opaque.
    const __m128i zero = _mm_setzero_si128();
    const __m128i full = _mm_set1_epi16(256);
    const __m128i rounding = _mm_set1_epi16(128);
    const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xff000000u));
    const auto lerp = [&](__m128i first, __m128i second, __m128i w) {
        const __m128i sum = _mm_add_epi16(_mm_mullo_epi16(first, _mm_sub_epi16(full, w)), _mm_mullo_epi16(second, w));
        return _mm_srli_epi16(_mm_add_epi16(sum, rounding), 8);
    };
    for (; x + 4 <= count; x += 4) {
        __m128i w = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(weights + x));
        w = _mm_min_epi16(_mm_max_epi16(w, zero), full);
        const __m128i pairs = _mm_unpacklo_epi16(w, w); // w0 w0 w1 w1 w2 w2 w3 w3
        const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + x * 4));
        const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + x * 4));
        const __m128i low
            = lerp(_mm_unpacklo_epi8(first, zero), _mm_unpacklo_epi8(second, zero), _mm_unpacklo_epi32(pairs, pairs));
        const __m128i high
            = lerp(_mm_unpackhi_epi8(first, zero), _mm_unpackhi_epi8(second, zero), _mm_unpackhi_epi32(pairs, pairs));
        const __m128i between = _mm_and_si128(_mm_cmpgt_epi16(w, zero), _mm_cmplt_epi16(w, full));
        const __m128i opaque = _mm_and_si128(_mm_unpacklo_epi16(between, between), alpha);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x * 4), _mm_or_si128(_mm_packus_epi16(low, high), opaque));
    }
#endif
    BlendRemainingByWeights(a, b, weights, out, x, count);
}

namespace {

// out[i] = (a[i] * w + 128) / 256 for `count` bytes: for w up to 256 the sums stay within 16 bits, and the compiler
// vectorises the loop on 16-bit lanes.
__attribute__((always_inline)) inline void DimBytesAt(const uint8_t* a, uint16_t w, uint8_t* out, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        out[i] = static_cast<uint8_t>(static_cast<uint16_t>(a[i] * w + 128) >> 8);
}

} // namespace

void DimRow(const uint8_t* a, int w, uint8_t* out, int count)
{
    const size_t bytes = static_cast<size_t>(count) * 4;
    const uint16_t weight = static_cast<uint16_t>(std::clamp(w, 0, 256));
    WithWideVectors([&]() __attribute__((always_inline)) {
        DimBytesAt(a, weight, out, bytes);
        MakeOpaque(out, static_cast<size_t>(count));
    });
}

void CopyPicture(const ConstPictureView& source, const PictureView& out)
{
    for (int y = 0; y < out.height; ++y)
        std::memcpy(out.Row(y), source.Row(y), static_cast<size_t>(out.width) * 4);
}

void BlendPictures(const ConstPictureView& a, const ConstPictureView& b, double alpha, const PictureView& out)
{
    const int w = Weight256(alpha);
    for (int y = 0; y < out.height; ++y)
        BlendRow(a.Row(y), b.Row(y), w, out.Row(y), out.width);
}

double ValueNoise(double x, uint32_t row, uint32_t seed)
{
    const double cell = std::floor(x);
    const double t = x - cell;
    const uint32_t i = static_cast<uint32_t>(static_cast<int64_t>(cell));
    const double a = Hash01(i, row, seed);
    const double b = Hash01(i + 1, row, seed);
    const double s = t * t * (3.0 - 2.0 * t);
    return a + (b - a) * s;
}

} // namespace Proc
} // namespace Korrin
