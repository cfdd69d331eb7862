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

#ifdef SPLICERLY_ROW_SAMPLER_AVX2

namespace {

// Four places along one axis as AxisAt gives them, except that a sample always reads the pixel pair (first,
// first + 1): at the last pixel that is (last - 1, last) at a weight of 256, which blends to the same value.
struct FourAxes
{
    __m128i first;
    __m128i weight;
};

__attribute__((target("avx2"))) FourAxes AxesAt(__m256d at, int size)
{
    const __m256d last = _mm256_set1_pd(size - 1);
    // max(NaN, 0) is 0, as AxisAt takes a place that is not a number.
    const __m256d clamped = _mm256_min_pd(_mm256_max_pd(at, _mm256_setzero_pd()), last);
    __m128i first = _mm256_cvttpd_epi32(clamped);
    const __m256d fraction = _mm256_sub_pd(clamped, _mm256_cvtepi32_pd(first));
    __m128i weight
        = _mm256_cvttpd_epi32(_mm256_add_pd(_mm256_mul_pd(fraction, _mm256_set1_pd(256.0)), _mm256_set1_pd(0.5)));
    const __m128i atLast = _mm_cmpeq_epi32(first, _mm_set1_epi32(size - 1));
    first = _mm_add_epi32(first, atLast); // -1 where at the last pixel
    weight = _mm_blendv_epi8(weight, _mm_set1_epi32(256), atLast);
    return { first, weight };
}

// Each of four 32-bit weights repeated over the four channels of its pixel, as sixteen 16-bit lanes.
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

// Four pixel pairs, read as 64-bit words, blended along x: the first pixels of the pairs against the second.
__attribute__((target("avx2"))) __m256i BlendPairs(__m256i pairs, __m256i weights)
{
    const __m256i split = _mm256_permutevar8x32_epi32(pairs, _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7));
    const __m256i firsts = _mm256_cvtepu8_epi16(_mm256_castsi256_si128(split));
    const __m256i seconds = _mm256_cvtepu8_epi16(_mm256_extracti128_si256(split, 1));
    return Lerp16(firsts, seconds, weights);
}

// The four 64-bit words at `base` + at[i] + `shift`: loaded one by one, which is quicker than a gather on many
// processors.
__attribute__((target("avx2"))) __m256i PairsAt(const uint8_t* base, const long long* at, std::ptrdiff_t shift)
{
    const auto word = [&](int i) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(base + at[i] + shift)); };
    return _mm256_set_m128i(_mm_unpacklo_epi64(word(2), word(3)), _mm_unpacklo_epi64(word(0), word(1)));
}

__attribute__((target("avx2"))) void SampleFourByFour(
    const ConstPictureView& picture, const double* xs, const double* ys, uint32_t* out, int count)
{
    const __m256i stride = _mm256_set1_epi64x(picture.stride);
    const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xff000000u));
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        const FourAxes x = AxesAt(_mm256_loadu_pd(xs + i), picture.width);
        const FourAxes y = AxesAt(_mm256_loadu_pd(ys + i), picture.height);
        const __m256i rows = _mm256_mul_epi32(_mm256_cvtepi32_epi64(y.first), stride);
        const __m256i offsets = _mm256_add_epi64(rows, _mm256_slli_epi64(_mm256_cvtepi32_epi64(x.first), 2));
        alignas(32) long long at[4];
        _mm256_store_si256(reinterpret_cast<__m256i*>(at), offsets);
        const __m256i top = PairsAt(picture.data, at, 0);
        const __m256i bottom = PairsAt(picture.data, at, picture.stride);
        const __m256i xWeights = ChannelWeights(x.weight);
        const __m256i blended
            = Lerp16(BlendPairs(top, xWeights), BlendPairs(bottom, xWeights), ChannelWeights(y.weight));
        // Bytes of pixels 0 and 1 in the low half of each lane, 2 and 3 in the high lane: gather them.
        const __m256i packed = _mm256_permute4x64_epi64(_mm256_packus_epi16(blended, blended), 0x08);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_or_si128(_mm256_castsi256_si128(packed), opaque));
    }
    OneByOne(picture, xs + i, ys + i, out + i, count - i);
}

__attribute__((target("avx2"))) void SamplePairsFourByFour(
    const uint8_t* row, const int32_t* offsets, const int32_t* weights, uint32_t* out, size_t count)
{
    size_t i = 0;
    for (; i + 4 <= count; i += 4) {
        const auto word = [&](size_t k) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + offsets[k])); };
        const __m256i pairs
            = _mm256_set_m128i(_mm_unpacklo_epi64(word(i + 2), word(i + 3)), _mm_unpacklo_epi64(word(i), word(i + 1)));
        const __m256i blended
            = BlendPairs(pairs, ChannelWeights(_mm_loadu_si128(reinterpret_cast<const __m128i*>(weights + i))));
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

#else

bool HasAvx2()
{
    return false;
}

bool FourByFour(const ConstPictureView&, const double*, const double*, uint32_t*, int)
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

} // namespace Proc
} // namespace Korrin
