#include "RowSampler.h"

#include <algorithm>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define SPLICERLY_ROW_SAMPLER_AVX2 1
#endif

namespace Korrin {
namespace Proc {

namespace RowSampling {

void OneByOne(const ConstPictureView& picture, const double* xs, const double* ys, uint32_t* out, int count)
{
    for (int i = 0; i < count; ++i)
        out[i] = BilinearPixel(picture, AxisAt(xs[i], picture.width), AxisAt(ys[i], picture.height));
}

void BlendedOneByOne(const ConstPictureView& first, const ConstPictureView& second, const double* xs, const double* ys,
    int weight, uint32_t* out, int count)
{
    for (int i = 0; i < count; ++i) {
        const SampleAxis x = AxisAt(xs[i], first.width);
        const SampleAxis y = AxisAt(ys[i], first.height);
        out[i] = LerpPixel(BilinearPixel(first, x, y), BilinearPixel(second, x, y), static_cast<uint32_t>(weight));
    }
}

#ifdef SPLICERLY_ROW_SAMPLER_AVX2

namespace {

// Four places along one axis as fixed-point numbers, 256 to a pixel, rounded as AxisAt rounds its weight: the pixel
// before the place is the number >> 8 and the weight of the next its low byte. Where AxisAt gives a weight of 256 this
// gives the next pixel at a weight of 0, which blends to the same value.
__attribute__((target("avx2,fma"), always_inline)) inline __m128i FixedAt(const double* at, __m256d last)
{
    // max(NaN, 0) is 0, as AxisAt takes a place that is not a number.
    const __m256d clamped = _mm256_min_pd(_mm256_max_pd(_mm256_loadu_pd(at), _mm256_setzero_pd()), last);
    return _mm256_cvttpd_epi32(_mm256_fmadd_pd(clamped, _mm256_set1_pd(256.0), _mm256_set1_pd(0.5)));
}

// a + (((b - a) * w + 128) >> 8) on 16-bit lanes, for w of 0 to 255 given as w << 7: LerpPixel's
// (a * (256 - w) + b * w + 128) >> 8 in one multiplication.
__attribute__((target("avx2"), always_inline)) inline __m256i LerpScaled(__m256i a, __m256i b, __m256i scaledWeight)
{
    return _mm256_add_epi16(a, _mm256_mulhrs_epi16(_mm256_sub_epi16(b, a), scaledWeight));
}

// Each of four 32-bit weights of 0 to 255 as w << 7, repeated over the four channels of its pixel in 16-bit lanes.
__attribute__((target("avx2"), always_inline)) inline __m256i ScaledChannelWeights(__m128i weight)
{
    const __m256i both = _mm256_broadcastsi128_si256(_mm_slli_epi32(weight, 7));
    return _mm256_shuffle_epi8(both,
        _mm256_setr_epi8(
            0, 1, 0, 1, 0, 1, 0, 1, 4, 5, 4, 5, 4, 5, 4, 5, 8, 9, 8, 9, 8, 9, 8, 9, 12, 13, 12, 13, 12, 13, 12, 13));
}

// What the places of a picture are worked out against, in registers for the whole row.
struct Bounds
{
    __m256d lastX, lastY; // the last column and row as places
    __m128i lastColumn, lastRow, stride;
};

__attribute__((target("avx2"), always_inline)) inline Bounds BoundsOf(const ConstPictureView& picture)
{
    return { _mm256_set1_pd(picture.width - 1), _mm256_set1_pd(picture.height - 1), _mm_set1_epi32(picture.width - 1),
        _mm_set1_epi32(picture.height - 1), _mm_set1_epi32(picture.stride) };
}

// Whether the byte offsets of every pixel of the picture fit the 32-bit lanes the places are worked out in.
bool FitsOffsets(const ConstPictureView& picture)
{
    return static_cast<int64_t>(picture.stride) * picture.height <= INT32_MAX;
}

// The places of a run of a row, worked out before any of them is read: the reads of a place then wait for nothing but
// the loads of its offsets, and many are under way at once (rather than each behind the arithmetic of its place). A
// sample reads the pair of 64 bits at top[i] and the one at bottom[i] (byte offsets into the picture) and blends them
// by the low bytes of x[i] and y[i]. At the last column the pair before it is read with its second pixel taken for
// both (lastColumn[i] is -1), and at the last row the row below is the row itself.
struct Places
{
    static constexpr int kCount = 256;
    alignas(16) int32_t top[kCount];
    alignas(16) int32_t bottom[kCount];
    alignas(16) int32_t x[kCount];
    alignas(16) int32_t y[kCount];
    alignas(16) int32_t lastColumn[kCount];
};

// The places of `count` (a multiple of four, at most Places::kCount) coordinates.
__attribute__((target("avx2,fma"))) void PlacesOf(
    const double* xs, const double* ys, const Bounds& bounds, Places& at, int count)
{
    for (int i = 0; i < count; i += 4) {
        const __m128i x = FixedAt(xs + i, bounds.lastX);
        const __m128i y = FixedAt(ys + i, bounds.lastY);
        const __m128i column = _mm_srai_epi32(x, 8);
        const __m128i row = _mm_srai_epi32(y, 8);
        const __m128i atLastColumn = _mm_cmpeq_epi32(column, bounds.lastColumn);
        const __m128i atLastRow = _mm_cmpeq_epi32(row, bounds.lastRow);
        const __m128i top = _mm_add_epi32(
            _mm_mullo_epi32(row, bounds.stride), _mm_slli_epi32(_mm_add_epi32(column, atLastColumn), 2));
        _mm_store_si128(reinterpret_cast<__m128i*>(at.top + i), top);
        _mm_store_si128(
            reinterpret_cast<__m128i*>(at.bottom + i), _mm_add_epi32(top, _mm_andnot_si128(atLastRow, bounds.stride)));
        _mm_store_si128(reinterpret_cast<__m128i*>(at.x + i), x);
        _mm_store_si128(reinterpret_cast<__m128i*>(at.y + i), y);
        _mm_store_si128(reinterpret_cast<__m128i*>(at.lastColumn + i), atLastColumn);
    }
}

// The four pairs of 64 bits at `base` + each offset, loaded one by one (quicker than a gather on many processors).
__attribute__((target("avx2"), always_inline)) inline __m256i WordsAt(const uint8_t* base, const int32_t* offsets)
{
    const auto two = [base](int32_t first, int32_t second) {
        return _mm_castpd_si128(
            _mm_loadh_pd(_mm_castsi128_pd(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(base + first))),
                reinterpret_cast<const double*>(base + second)));
    };
    return _mm256_inserti128_si256(_mm256_castsi128_si256(two(offsets[0], offsets[1])), two(offsets[2], offsets[3]), 1);
}

// Four pixel pairs blended along x: `order` takes the pairs' first pixels to the low half and their second ones to
// the high half.
__attribute__((target("avx2"), always_inline)) inline __m256i BlendPairs(__m256i pairs, __m256i order, __m256i weights)
{
    const __m256i split = _mm256_permutevar8x32_epi32(pairs, order);
    const __m256i firsts = _mm256_cvtepu8_epi16(_mm256_castsi256_si128(split));
    const __m256i seconds = _mm256_cvtepu8_epi16(_mm256_extracti128_si256(split, 1));
    return LerpScaled(firsts, seconds, weights);
}

// The samples of the picture at `data` at the places at + i to i + 3, as sixteen 16-bit channels (alpha not yet set).
__attribute__((target("avx2"), always_inline)) inline __m256i SampleFour(const uint8_t* data, const Places& at, int i)
{
    const __m128i low = _mm_set1_epi32(255);
    const __m256i order = _mm256_sub_epi32(_mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7),
        _mm256_zextsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(at.lastColumn + i))));
    const __m256i xWeights
        = ScaledChannelWeights(_mm_and_si128(_mm_load_si128(reinterpret_cast<const __m128i*>(at.x + i)), low));
    const __m256i yWeights
        = ScaledChannelWeights(_mm_and_si128(_mm_load_si128(reinterpret_cast<const __m128i*>(at.y + i)), low));
    return LerpScaled(BlendPairs(WordsAt(data, at.top + i), order, xWeights),
        BlendPairs(WordsAt(data, at.bottom + i), order, xWeights), yWeights);
}

// How many places ahead of the one being read the pixels of a place are asked into the nearest cache: the reads of a
// warp jump about the picture, and its pixels would else be fetched one read at a time.
constexpr int kLead = 64;

// Asks for the pixels of the places at + i to i + 3 of the picture at `data` to be brought near, where there are such.
__attribute__((always_inline)) inline void Prefetch(const uint8_t* data, const Places& at, int i, int run)
{
    if (i >= run)
        return;
    for (int k = i; k < i + 4; ++k) {
        _mm_prefetch(reinterpret_cast<const char*>(data + at.top[k]), _MM_HINT_T0);
        _mm_prefetch(reinterpret_cast<const char*>(data + at.bottom[k]), _MM_HINT_T0);
    }
}

// Four pixels of sixteen 16-bit channels to `out`, alpha opaque.
__attribute__((target("avx2"), always_inline)) inline void StoreFour(__m256i channels, uint32_t* out)
{
    // Bytes of pixels 0 and 1 in the low half of each lane, 2 and 3 in the high lane: gather them.
    const __m256i packed = _mm256_permute4x64_epi64(_mm256_packus_epi16(channels, channels), 0x08);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
        _mm_or_si128(_mm256_castsi256_si128(packed), _mm_set1_epi32(static_cast<int>(0xff000000u))));
}

__attribute__((target("avx2,fma"))) void SampleFourByFour(
    const ConstPictureView& picture, const double* xs, const double* ys, uint32_t* out, int count)
{
    const Bounds bounds = BoundsOf(picture);
    const uint8_t* const data = picture.data;
    Places at;
    int i = 0;
    while (i + 4 <= count) {
        const int run = std::min(Places::kCount, (count - i) & ~3);
        PlacesOf(xs + i, ys + i, bounds, at, run);
        for (int k = 0; k < run; k += 4) {
            Prefetch(data, at, k + kLead, run);
            StoreFour(SampleFour(data, at, k), out + i + k);
        }
        i += run;
    }
    OneByOne(picture, xs + i, ys + i, out + i, count - i);
}

// The blends of a run of places read in two pictures, `inFirst` and `inSecond` the places in each: where these are one,
// their offsets are loaded once for both.
__attribute__((target("avx2"), always_inline)) inline void BlendedRun(const uint8_t* firstData,
    const uint8_t* secondData, const Places& inFirst, const Places& inSecond, __m256i scaledWeight, uint32_t* out,
    int run)
{
    for (int k = 0; k < run; k += 4) {
        Prefetch(firstData, inFirst, k + kLead, run);
        Prefetch(secondData, inSecond, k + kLead, run);
        StoreFour(
            LerpScaled(SampleFour(firstData, inFirst, k), SampleFour(secondData, inSecond, k), scaledWeight), out + k);
    }
}

__attribute__((target("avx2,fma"))) void SampleBlendedFourByFour(const ConstPictureView& first,
    const ConstPictureView& second, const double* xs, const double* ys, int weight, uint32_t* out, int count)
{
    const Bounds bounds = BoundsOf(first);
    const Bounds secondBounds = BoundsOf(second);
    const bool oneStride = first.stride == second.stride; // one place in both pictures is one offset
    const uint8_t* const firstData = first.data;
    const uint8_t* const secondData = second.data;
    const __m256i scaledWeight = _mm256_set1_epi16(static_cast<int16_t>(weight << 7));
    Places at;
    Places secondAt;
    int i = 0;
    while (i + 4 <= count) {
        const int run = std::min(Places::kCount, (count - i) & ~3);
        PlacesOf(xs + i, ys + i, bounds, at, run);
        if (!oneStride)
            PlacesOf(xs + i, ys + i, secondBounds, secondAt, run);
        if (oneStride)
            BlendedRun(firstData, secondData, at, at, scaledWeight, out + i, run);
        else
            BlendedRun(firstData, secondData, at, secondAt, scaledWeight, out + i, run);
        i += run;
    }
    BlendedOneByOne(first, second, xs + i, ys + i, weight, out + i, count - i);
}

// Each of four 32-bit weights of 0 to 256 repeated over the four channels of its pixel, as sixteen 16-bit lanes.
__attribute__((target("avx2"))) __m256i ChannelWeights(__m128i weight)
{
    const __m128i halves = _mm_packs_epi32(weight, weight); // w0 w1 w2 w3 w0 w1 w2 w3
    const __m128i pairs = _mm_unpacklo_epi16(halves, halves); // w0 w0 w1 w1 w2 w2 w3 w3
    return _mm256_set_m128i(_mm_unpackhi_epi32(pairs, pairs), _mm_unpacklo_epi32(pairs, pairs));
}

// (a * (256 - w) + b * w + 128) >> 8 on 16-bit lanes: LerpPixel's sum stays below 65536.
__attribute__((target("avx2"))) __m256i Lerp16(__m256i a, __m256i b, __m256i w)
{
    const __m256i rest = _mm256_sub_epi16(_mm256_set1_epi16(256), w);
    const __m256i sum = _mm256_add_epi16(_mm256_mullo_epi16(a, rest), _mm256_mullo_epi16(b, w));
    return _mm256_srli_epi16(_mm256_add_epi16(sum, _mm256_set1_epi16(128)), 8);
}

// Four pixel pairs, read as 64-bit words, blended along x by weights of 0 to 256: the first pixels of the pairs
// against the second.
__attribute__((target("avx2"))) __m256i BlendPairsByWeights(__m256i pairs, __m256i weights)
{
    const __m256i split = _mm256_permutevar8x32_epi32(pairs, _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7));
    const __m256i firsts = _mm256_cvtepu8_epi16(_mm256_castsi256_si128(split));
    const __m256i seconds = _mm256_cvtepu8_epi16(_mm256_extracti128_si256(split, 1));
    return Lerp16(firsts, seconds, weights);
}

// Four columns' pixel pairs read pair by pair, blended along x, to out[0..3].
__attribute__((target("avx2"), always_inline)) inline void SamplePairsOfFour(
    const uint8_t* row, const int32_t* offsets, const int32_t* weights, uint32_t* out)
{
    const auto word = [&](size_t k) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + offsets[k])); };
    const __m256i pairs = _mm256_set_m128i(_mm_unpacklo_epi64(word(2), word(3)), _mm_unpacklo_epi64(word(0), word(1)));
    const __m256i blended
        = BlendPairsByWeights(pairs, ChannelWeights(_mm_loadu_si128(reinterpret_cast<const __m128i*>(weights))));
    const __m256i packed = _mm256_permute4x64_epi64(_mm256_packus_epi16(blended, blended), 0x08);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm256_castsi256_si128(packed));
}

// Sample's loop over whole fours of columns: a group of four whose pairs lie within eight pixels of the
// row is read with one load and its pixels picked from it; the other groups pair by pair.
__attribute__((target("avx2"))) void SampleWindowsFourByFour(const uint8_t* row, const ColumnSampler::Window* windows,
    const int32_t* offsets, const int32_t* weights, uint32_t* out, size_t count)
{
    size_t i = 0;
    for (; i + 4 <= count; i += 4) {
        const ColumnSampler::Window& window = windows[i / 4];
        if (window.offset < 0) {
            SamplePairsOfFour(row, offsets + i, weights + i, out + i);
            continue;
        }
        const __m256i pixels = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + window.offset));
        const __m256i split
            = _mm256_permutevar8x32_epi32(pixels, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(window.order)));
        const __m256i blended = LerpScaled(_mm256_cvtepu8_epi16(_mm256_castsi256_si128(split)),
            _mm256_cvtepu8_epi16(_mm256_extracti128_si256(split, 1)),
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(window.scaledWeights)));
        const __m256i packed = _mm256_permute4x64_epi64(_mm256_packus_epi16(blended, blended), 0x08);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm256_castsi256_si128(packed));
    }
    for (; i < count; ++i)
        out[i] = LerpPixel(
            LoadPixel(row + offsets[i]), LoadPixel(row + offsets[i] + 4), static_cast<uint32_t>(weights[i]));
}

} // namespace

bool HasAvx2()
{
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

bool FourByFour(const ConstPictureView& picture, const double* xs, const double* ys, uint32_t* out, int count)
{
    if (!HasAvx2() || picture.width < 2 || picture.height < 2 || !FitsOffsets(picture))
        return false;
    SampleFourByFour(picture, xs, ys, out, count);
    return true;
}

bool BlendedFourByFour(const ConstPictureView& first, const ConstPictureView& second, const double* xs,
    const double* ys, int weight, uint32_t* out, int count)
{
    if (!HasAvx2() || first.width < 2 || first.height < 2 || weight < 0 || weight > 255 || !FitsOffsets(first)
        || !FitsOffsets(second))
        return false;
    SampleBlendedFourByFour(first, second, xs, ys, weight, out, count);
    return true;
}

#else

bool HasAvx2()
{
    return false;
}

bool FourByFour(const ConstPictureView&, const double*, const double*, uint32_t*, int)
{
    return false;
}

bool BlendedFourByFour(
    const ConstPictureView&, const ConstPictureView&, const double*, const double*, int, uint32_t*, int)
{
    return false;
}

#endif

} // namespace RowSampling

ColumnSampler::ColumnSampler(std::vector<SampleAxis> columns, int pictureWidth)
    : m_columns(std::move(columns))
{
    Prepare(pictureWidth);
}

void ColumnSampler::Assign(const std::vector<SampleAxis>& columns, int pictureWidth)
{
    m_columns.assign(columns.begin(), columns.end());
    Prepare(pictureWidth);
}

void ColumnSampler::Prepare(int pictureWidth)
{
    m_pairOffsets.clear();
    m_pairWeights.clear();
    m_windows.clear();
    if (pictureWidth < 2)
        return;
    m_pairOffsets.reserve(m_columns.size());
    m_pairWeights.reserve(m_columns.size());
    for (const SampleAxis& column : m_columns) {
        // AxisAt gives (first, first + 1), or one pixel twice at a weight of 0 at the edges: the last pixel is the
        // second of the pair before it at a weight of 256.
        const bool last = column.first == column.second && column.first > 0;
        m_pairOffsets.push_back((last ? column.first - 1 : column.first) * 4);
        m_pairWeights.push_back(last ? 256 : column.weight);
    }
    m_windows.resize(m_columns.size() / 4);
    for (size_t group = 0; group < m_windows.size(); ++group) {
        Window& window = m_windows[group];
        const int32_t* offsets = m_pairOffsets.data() + group * 4;
        const int32_t* weights = m_pairWeights.data() + group * 4;
        const int32_t start = *std::min_element(offsets, offsets + 4) / 4;
        const int32_t end = *std::max_element(offsets, offsets + 4) / 4 + 2;
        if (end - start > 8 || start + 8 > pictureWidth)
            continue;
        window.offset = start * 4;
        for (int k = 0; k < 4; ++k) {
            // A weight of 256 is the second pixel alone: taken for both at a weight of 0.
            const int32_t first = offsets[k] / 4 - start;
            const bool second = weights[k] >= 256;
            window.order[k] = second ? first + 1 : first;
            window.order[k + 4] = first + 1;
            const int16_t scaled = static_cast<int16_t>((second ? 0 : weights[k]) << 7);
            std::fill(window.scaledWeights + k * 4, window.scaledWeights + k * 4 + 4, scaled);
        }
    }
}

void ColumnSampler::Sample(const uint8_t* row, uint32_t* out) const
{
#ifdef SPLICERLY_ROW_SAMPLER_AVX2
    if (!m_pairOffsets.empty() && RowSampling::HasAvx2()) {
        RowSampling::SampleWindowsFourByFour(
            row, m_windows.data(), m_pairOffsets.data(), m_pairWeights.data(), out, m_columns.size());
        return;
    }
#endif
    SampleOneByOne(row, out);
}

void ColumnSampler::SampleOneByOne(const uint8_t* row, uint32_t* out) const
{
    for (size_t x = 0; x < m_columns.size(); ++x) {
        const SampleAxis& c = m_columns[x];
        out[x]
            = LerpPixel(LoadPixel(row + c.first * 4), LoadPixel(row + c.second * 4), static_cast<uint32_t>(c.weight));
    }
}

void SampleRow(const ConstPictureView& picture, const double* xs, const double* ys, uint32_t* out, int count)
{
    if (!RowSampling::FourByFour(picture, xs, ys, out, count))
        RowSampling::OneByOne(picture, xs, ys, out, count);
}

void SampleRowsBlended(const ConstPictureView& first, const ConstPictureView& second, const double* xs,
    const double* ys, int weight, uint32_t* out, int count)
{
    if (!RowSampling::BlendedFourByFour(first, second, xs, ys, weight, out, count))
        RowSampling::BlendedOneByOne(first, second, xs, ys, weight, out, count);
}

} // namespace Proc
} // namespace Korrin
