#include "RowSampler.h"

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
__attribute__((target("avx2,fma"))) __m128i FixedAt(const double* at, int size)
{
    const __m256d last = _mm256_set1_pd(size - 1);
    // max(NaN, 0) is 0, as AxisAt takes a place that is not a number.
    const __m256d clamped = _mm256_min_pd(_mm256_max_pd(_mm256_loadu_pd(at), _mm256_setzero_pd()), last);
    return _mm256_cvttpd_epi32(_mm256_fmadd_pd(clamped, _mm256_set1_pd(256.0), _mm256_set1_pd(0.5)));
}

// a + (((b - a) * w + 128) >> 8) on 16-bit lanes, for w of 0 to 255 given as w << 7: LerpPixel's
// (a * (256 - w) + b * w + 128) >> 8 in one multiplication.
__attribute__((target("avx2"))) __m256i LerpScaled(__m256i a, __m256i b, __m256i scaledWeight)
{
    return _mm256_add_epi16(a, _mm256_mulhrs_epi16(_mm256_sub_epi16(b, a), scaledWeight));
}

// Each of four 32-bit weights of 0 to 255 as w << 7, repeated over the four channels of its pixel in 16-bit lanes.
__attribute__((target("avx2"))) __m256i ScaledChannelWeights(__m128i weight)
{
    const __m256i both = _mm256_broadcastsi128_si256(_mm_slli_epi32(weight, 7));
    return _mm256_shuffle_epi8(both,
        _mm256_setr_epi8(
            0, 1, 0, 1, 0, 1, 0, 1, 4, 5, 4, 5, 4, 5, 4, 5, 8, 9, 8, 9, 8, 9, 8, 9, 12, 13, 12, 13, 12, 13, 12, 13));
}

// Four places of a row in both axes, as the pixel pairs to read and their weights: a sample reads the pixels (column,
// column + 1) of the rows `row` and `row` + `below`. At the last column the pair before it is read with its second
// pixel taken for both, and at the last row the row below is the row itself.
struct FourPlaces
{
    __m256i columns; // 64-bit
    __m256i rows; // 64-bit
    __m256i below; // 64-bit: 1 or 0 rows
    __m256i order; // the pairs' first pixels to the low half, their second ones to the high half
    __m256i xWeights;
    __m256i yWeights;
};

__attribute__((target("avx2,fma"))) FourPlaces PlacesAt(const double* xs, const double* ys, int width, int height)
{
    const __m128i x = FixedAt(xs, width);
    const __m128i y = FixedAt(ys, height);
    const __m128i column = _mm_srai_epi32(x, 8);
    const __m128i row = _mm_srai_epi32(y, 8);
    const __m128i atLastColumn = _mm_cmpeq_epi32(column, _mm_set1_epi32(width - 1));
    const __m128i atLastRow = _mm_cmpeq_epi32(row, _mm_set1_epi32(height - 1));
    const __m128i low = _mm_set1_epi32(255);
    return { _mm256_cvtepi32_epi64(_mm_add_epi32(column, atLastColumn)), _mm256_cvtepi32_epi64(row),
        _mm256_cvtepi32_epi64(_mm_add_epi32(atLastRow, _mm_set1_epi32(1))),
        _mm256_sub_epi32(_mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7), _mm256_zextsi128_si256(atLastColumn)),
        ScaledChannelWeights(_mm_and_si128(x, low)), ScaledChannelWeights(_mm_and_si128(y, low)) };
}

// The 64-bit words at `base` + each offset: loaded one by one, which is quicker than a gather on many processors.
__attribute__((target("avx2"))) __m256i WordsAt(const uint8_t* base, __m256i offsets)
{
    const __m128i low = _mm256_castsi256_si128(offsets);
    const __m128i high = _mm256_extracti128_si256(offsets, 1);
    const auto word
        = [base](long long offset) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(base + offset)); };
    return _mm256_set_m128i(_mm_unpacklo_epi64(word(_mm_cvtsi128_si64(high)), word(_mm_extract_epi64(high, 1))),
        _mm_unpacklo_epi64(word(_mm_cvtsi128_si64(low)), word(_mm_extract_epi64(low, 1))));
}

// Four pixel pairs blended along x.
__attribute__((target("avx2"))) __m256i BlendPairs(__m256i pairs, const FourPlaces& at)
{
    const __m256i split = _mm256_permutevar8x32_epi32(pairs, at.order);
    const __m256i firsts = _mm256_cvtepu8_epi16(_mm256_castsi256_si128(split));
    const __m256i seconds = _mm256_cvtepu8_epi16(_mm256_extracti128_si256(split, 1));
    return LerpScaled(firsts, seconds, at.xWeights);
}

// The four samples of `picture` at `at`, as sixteen 16-bit channels (alpha not yet set).
__attribute__((target("avx2"))) __m256i SampleFour(const ConstPictureView& picture, const FourPlaces& at)
{
    const __m256i stride = _mm256_set1_epi64x(picture.stride);
    const __m256i top = _mm256_add_epi64(_mm256_mul_epi32(at.rows, stride), _mm256_slli_epi64(at.columns, 2));
    const __m256i bottom = _mm256_add_epi64(top, _mm256_mul_epi32(at.below, stride));
    return LerpScaled(
        BlendPairs(WordsAt(picture.data, top), at), BlendPairs(WordsAt(picture.data, bottom), at), at.yWeights);
}

// Four pixels of sixteen 16-bit channels to `out`, alpha opaque.
__attribute__((target("avx2"))) void StoreFour(__m256i channels, uint32_t* out)
{
    // Bytes of pixels 0 and 1 in the low half of each lane, 2 and 3 in the high lane: gather them.
    const __m256i packed = _mm256_permute4x64_epi64(_mm256_packus_epi16(channels, channels), 0x08);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
        _mm_or_si128(_mm256_castsi256_si128(packed), _mm_set1_epi32(static_cast<int>(0xff000000u))));
}

__attribute__((target("avx2,fma"))) void SampleFourByFour(
    const ConstPictureView& view, const double* xs, const double* ys, uint32_t* out, int count)
{
    // A copy of the loop's own, which its stores cannot be taken to change: its sizes and what is worked out from
    // them stay in registers.
    const ConstPictureView picture = view;
    int i = 0;
    for (; i + 4 <= count; i += 4)
        StoreFour(SampleFour(picture, PlacesAt(xs + i, ys + i, picture.width, picture.height)), out + i);
    OneByOne(picture, xs + i, ys + i, out + i, count - i);
}

__attribute__((target("avx2,fma"))) void SampleBlendedFourByFour(const ConstPictureView& firstView,
    const ConstPictureView& secondView, const double* xs, const double* ys, int weight, uint32_t* out, int count)
{
    // Copies of the loop's own, as in SampleFourByFour.
    const ConstPictureView first = firstView;
    const ConstPictureView second = secondView;
    const __m256i scaledWeight = _mm256_set1_epi16(static_cast<int16_t>(weight << 7));
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        const FourPlaces at = PlacesAt(xs + i, ys + i, first.width, first.height);
        StoreFour(LerpScaled(SampleFour(first, at), SampleFour(second, at), scaledWeight), out + i);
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

__attribute__((target("avx2"))) void SamplePairsFourByFour(
    const uint8_t* row, const int32_t* offsets, const int32_t* weights, uint32_t* out, size_t count)
{
    size_t i = 0;
    for (; i + 4 <= count; i += 4) {
        const auto word = [&](size_t k) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + offsets[k])); };
        const __m256i pairs
            = _mm256_set_m128i(_mm_unpacklo_epi64(word(i + 2), word(i + 3)), _mm_unpacklo_epi64(word(i), word(i + 1)));
        const __m256i blended = BlendPairsByWeights(
            pairs, ChannelWeights(_mm_loadu_si128(reinterpret_cast<const __m128i*>(weights + i))));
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
    if (!HasAvx2() || picture.width < 2 || picture.height < 2)
        return false;
    SampleFourByFour(picture, xs, ys, out, count);
    return true;
}

bool BlendedFourByFour(const ConstPictureView& first, const ConstPictureView& second, const double* xs,
    const double* ys, int weight, uint32_t* out, int count)
{
    if (!HasAvx2() || first.width < 2 || first.height < 2 || weight < 0 || weight > 255)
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
}

void ColumnSampler::Sample(const uint8_t* row, uint32_t* out) const
{
#ifdef SPLICERLY_ROW_SAMPLER_AVX2
    if (!m_pairOffsets.empty() && RowSampling::HasAvx2()) {
        RowSampling::SamplePairsFourByFour(row, m_pairOffsets.data(), m_pairWeights.data(), out, m_columns.size());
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
