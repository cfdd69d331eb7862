#include "PixelLoops.h"
#include "RowSampler.h"

#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace Korrin {
namespace Proc {

namespace {

// The largest radius whose box sums of bytes stay within 16 bits.
constexpr int kNarrowRadius = 127;

#if defined(__x86_64__) || defined(__i386__)
__attribute__((target("avx2"))) __m128i WidenedPixel(const uint8_t* at)
{
    return _mm_cvtepu8_epi32(_mm_cvtsi32_si128(static_cast<int>(LoadPixel(at))));
}

// The running sum of BoxRow with a pixel's four sums in one register: the same bytes, about three times as quick.
__attribute__((target("avx2"))) void RunBoxSums(
    const uint8_t* padded, uint8_t* out, int count, int radius, uint32_t scale)
{
    __m128i sum = _mm_setzero_si128();
    for (int j = 1; j <= 2 * radius + 1; ++j)
        sum = _mm_add_epi32(sum, WidenedPixel(padded + j * 4));
    const __m128i scales = _mm_set1_epi32(static_cast<int>(scale));
    const __m128i rounding = _mm_set1_epi32(32768);
    const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xff000000u));
    const uint8_t* add = padded + (2 * radius + 2) * 4;
    const uint8_t* drop = padded + 4;
    for (int i = 0; i < count; ++i) {
        const __m128i mean = _mm_srli_epi32(_mm_add_epi32(_mm_mullo_epi32(sum, scales), rounding), 16);
        const __m128i bytes = _mm_packus_epi16(_mm_packus_epi32(mean, mean), _mm_setzero_si128());
        StorePixel(static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_or_si128(bytes, opaque))), out + i * 4);
        sum = _mm_add_epi32(sum, _mm_sub_epi32(WidenedPixel(add + i * 4), WidenedPixel(drop + i * 4)));
    }
}

__attribute__((target("avx2"))) __m256i WidenedPixels(const uint8_t* first, const uint8_t* second)
{
    return _mm256_cvtepu8_epi32(_mm_unpacklo_epi32(
        _mm_cvtsi32_si128(static_cast<int>(LoadPixel(first))), _mm_cvtsi32_si128(static_cast<int>(LoadPixel(second)))));
}

// RunBoxSums of two rows at once, each in one half of the register.
__attribute__((target("avx2"))) void RunBoxSumsOfTwo(
    const uint8_t* paddedA, const uint8_t* paddedB, uint8_t* outA, uint8_t* outB, int count, int radius, uint32_t scale)
{
    __m256i sum = _mm256_setzero_si256();
    for (int j = 1; j <= 2 * radius + 1; ++j)
        sum = _mm256_add_epi32(sum, WidenedPixels(paddedA + j * 4, paddedB + j * 4));
    const __m256i scales = _mm256_set1_epi32(static_cast<int>(scale));
    const __m256i rounding = _mm256_set1_epi32(32768);
    const __m256i opaque = _mm256_set1_epi32(static_cast<int>(0xff000000u));
    const int add = (2 * radius + 2) * 4;
    for (int i = 0; i < count; ++i) {
        const __m256i mean = _mm256_srli_epi32(_mm256_add_epi32(_mm256_mullo_epi32(sum, scales), rounding), 16);
        const __m256i bytes
            = _mm256_or_si256(_mm256_packus_epi16(_mm256_packus_epi32(mean, mean), _mm256_setzero_si256()), opaque);
        StorePixel(static_cast<uint32_t>(_mm256_cvtsi256_si32(bytes)), outA + i * 4);
        StorePixel(static_cast<uint32_t>(_mm_cvtsi128_si32(_mm256_extracti128_si256(bytes, 1))), outB + i * 4);
        sum = _mm256_add_epi32(sum,
            _mm256_sub_epi32(WidenedPixels(paddedA + add + i * 4, paddedB + add + i * 4),
                WidenedPixels(paddedA + 4 + i * 4, paddedB + 4 + i * 4)));
    }
}

// Four rows' pixels (a 32-bit word each) turned into four registers of one pixel of each row: words[j] holds pixel j
// of rows 0 to 3.
__attribute__((target("avx2"))) void Transpose(const __m128i (&rows)[4], __m128i (&words)[4])
{
    const __m128i low01 = _mm_unpacklo_epi32(rows[0], rows[1]);
    const __m128i low23 = _mm_unpacklo_epi32(rows[2], rows[3]);
    const __m128i high01 = _mm_unpackhi_epi32(rows[0], rows[1]);
    const __m128i high23 = _mm_unpackhi_epi32(rows[2], rows[3]);
    words[0] = _mm_unpacklo_epi64(low01, low23);
    words[1] = _mm_unpackhi_epi64(low01, low23);
    words[2] = _mm_unpacklo_epi64(high01, high23);
    words[3] = _mm_unpackhi_epi64(high01, high23);
}

// The four pixels at `at` of each of four padded rows, turned as Transpose turns them and widened to 16-bit channels.
__attribute__((target("avx2"))) void WidenedColumns(const uint8_t* const (&padded)[4], int at, __m256i (&columns)[4])
{
    const __m128i rows[4] = { _mm_loadu_si128(reinterpret_cast<const __m128i*>(padded[0] + at)),
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(padded[1] + at)),
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(padded[2] + at)),
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(padded[3] + at)) };
    __m128i words[4];
    Transpose(rows, words);
    for (int j = 0; j < 4; ++j)
        columns[j] = _mm256_cvtepu8_epi16(words[j]);
}

// RunBoxSums of four rows at once for a radius of at most kNarrowRadius: the sums of one pixel of each row in one
// register of 16-bit lanes, four pixels along the rows at a time turned across (the mean as BoxColumnsNarrowAvx2 takes
// it). Each padded row holds at least three pixels more than PaddedRow lays, read but not used.
__attribute__((target("avx2"))) void RunBoxSumsOfFour(
    const uint8_t* const (&padded)[4], uint8_t* const (&out)[4], int count, int radius, uint32_t scale)
{
    __m256i sum = _mm256_setzero_si256();
    for (int j = 1; j <= 2 * radius + 1; ++j) {
        const __m128i pixels = _mm_setr_epi32(static_cast<int>(LoadPixel(padded[0] + j * 4)),
            static_cast<int>(LoadPixel(padded[1] + j * 4)), static_cast<int>(LoadPixel(padded[2] + j * 4)),
            static_cast<int>(LoadPixel(padded[3] + j * 4)));
        sum = _mm256_add_epi16(sum, _mm256_cvtepu8_epi16(pixels));
    }
    const __m256i scales = _mm256_set1_epi16(static_cast<short>(scale));
    const __m256i opaque = _mm256_set1_epi32(static_cast<int>(0xff000000u));
    // Pixels (i, i + 1) of rows 0, 1, 2, 3 as the 64-bit words of two means packed together.
    const __m256i byRow = _mm256_setr_epi32(0, 2, 1, 3, 4, 6, 5, 7);
    const int add = (2 * radius + 2) * 4;
    for (int i = 0; i < count; i += 4) {
        __m256i adds[4], drops[4], means[4];
        WidenedColumns(padded, add + i * 4, adds);
        WidenedColumns(padded, 4 + i * 4, drops);
        for (int j = 0; j < 4; ++j) {
            means[j] = _mm256_add_epi16(
                _mm256_mulhi_epu16(sum, scales), _mm256_srli_epi16(_mm256_mullo_epi16(sum, scales), 15));
            sum = _mm256_add_epi16(sum, _mm256_sub_epi16(adds[j], drops[j]));
        }
        const __m256i first = _mm256_permutevar8x32_epi32(_mm256_packus_epi16(means[0], means[1]), byRow);
        const __m256i second = _mm256_permutevar8x32_epi32(_mm256_packus_epi16(means[2], means[3]), byRow);
        const __m256i rows02 = _mm256_or_si256(_mm256_unpacklo_epi64(first, second), opaque);
        const __m256i rows13 = _mm256_or_si256(_mm256_unpackhi_epi64(first, second), opaque);
        const __m128i rows[4] = { _mm256_castsi256_si128(rows02), _mm256_castsi256_si128(rows13),
            _mm256_extracti128_si256(rows02, 1), _mm256_extracti128_si256(rows13, 1) };
        const int left = std::min(4, count - i);
        for (int r = 0; r < 4; ++r) {
            if (left == 4) {
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out[r] + i * 4), rows[r]);
            } else {
                alignas(16) uint8_t last[16];
                _mm_store_si128(reinterpret_cast<__m128i*>(last), rows[r]);
                std::memcpy(out[r] + i * 4, last, static_cast<size_t>(left) * 4);
            }
        }
    }
}
#else
void RunBoxSums(const uint8_t*, uint8_t*, int, int, uint32_t) { }
void RunBoxSumsOfTwo(const uint8_t*, const uint8_t*, uint8_t*, uint8_t*, int, int, uint32_t) { }
void RunBoxSumsOfFour(const uint8_t* const (&)[4], uint8_t* const (&)[4], int, int, uint32_t) { }
#endif

// Lays a row of `count` pixels into `line` with `radius` + 1 copies of its edge pixels on either side.
uint8_t* PaddedRow(const uint8_t* in, int count, int radius, std::vector<uint8_t>& line)
{
    const int pad = radius + 1;
    uint8_t* padded = line.data();
    for (int i = 0; i < pad; ++i) {
        std::memcpy(padded + i * 4, in, 4);
        std::memcpy(padded + (pad + count + i) * 4, in + (count - 1) * 4, 4);
    }
    std::memcpy(padded + pad * 4, in, static_cast<size_t>(count) * 4);
    return padded;
}

// A mean of bytes scaled by scale <= 65536 / size stays at most 255 after rounding: no clamp is needed.
uint32_t BoxScale(int radius)
{
    return (1u << 16) / static_cast<uint32_t>(2 * radius + 1);
}

// One pass of a running box sum along a row of `count` pixels into `out`, edges repeated: the row is first laid into
// `line` padded, so the sum runs without bounds checks, all four bytes of a pixel at once.
void BoxRow(const uint8_t* in, uint8_t* out, int count, int radius, std::vector<uint8_t>& line)
{
    const uint8_t* padded = PaddedRow(in, count, radius, line);
    const uint32_t scale = BoxScale(radius);
    if (RowSampling::HasAvx2()) {
        RunBoxSums(padded, out, count, radius, scale);
        return;
    }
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

// The pass along the rows of one of the blur's passes, run on demand as far down the picture as the pass down the
// columns has come: the rows it writes are read again while they are still in the cache. `in` and `out` may be one
// picture, each row being laid into a padded line before it is written.
class RowPass
{
public:
    RowPass(const ConstPictureView& in, const PictureView& out, int box, std::vector<uint8_t> (&lines)[4])
        : m_in(in)
        , m_out(out)
        , m_box(box)
        , m_lines(lines)
    { }

    // Runs the pass over every row up to `row` (within the picture) not yet passed.
    void Through(int row)
    {
        while (m_done <= row)
            RunMore();
    }

private:
    // Four rows at a time where their sums fit in 16 bits, else two, with AVX2; one at a time without it.
    void RunMore()
    {
        const int y = m_done;
        const int width = m_out.width;
        if (RowSampling::HasAvx2() && m_box <= kNarrowRadius && y + 3 < m_out.height) {
            const uint8_t* const padded[4] = { PaddedRow(m_in.Row(y), width, m_box, m_lines[0]),
                PaddedRow(m_in.Row(y + 1), width, m_box, m_lines[1]),
                PaddedRow(m_in.Row(y + 2), width, m_box, m_lines[2]),
                PaddedRow(m_in.Row(y + 3), width, m_box, m_lines[3]) };
            uint8_t* const rows[4] = { m_out.Row(y), m_out.Row(y + 1), m_out.Row(y + 2), m_out.Row(y + 3) };
            RunBoxSumsOfFour(padded, rows, width, m_box, BoxScale(m_box));
            m_done += 4;
        } else if (RowSampling::HasAvx2() && y + 1 < m_out.height) {
            const uint8_t* first = PaddedRow(m_in.Row(y), width, m_box, m_lines[0]);
            const uint8_t* second = PaddedRow(m_in.Row(y + 1), width, m_box, m_lines[1]);
            RunBoxSumsOfTwo(first, second, m_out.Row(y), m_out.Row(y + 1), width, m_box, BoxScale(m_box));
            m_done += 2;
        } else {
            BoxRow(m_in.Row(y), m_out.Row(y), width, m_box, m_lines[0]);
            m_done += 1;
        }
    }

    ConstPictureView m_in;
    PictureView m_out;
    int m_box;
    std::vector<uint8_t> (&m_lines)[4];
    int m_done = 0;
};

// One pass down the columns of the row pass's output into `out` (distinct pictures of one size): a running sum per
// byte of a row, so the picture is read row after row, edges repeated, each row once the row pass has come to it.
// Inlined into the two ways below, one vectorised with AVX2.
inline __attribute__((always_inline)) void BoxColumnsOf(
    const ConstPictureView& in, RowPass& rows, const PictureView& out, int radius, std::vector<uint32_t>& sums)
{
    const int height = out.height;
    const size_t bytes = static_cast<size_t>(out.width) * 4;
    const uint32_t scale = BoxScale(radius);
    uint32_t* sum = sums.data();
    std::fill(sums.begin(), sums.end(), 0u);
    rows.Through(std::min(radius, height - 1));
    for (int i = -radius; i <= radius; ++i) {
        const uint8_t* row = in.Row(std::clamp(i, 0, height - 1));
        for (size_t k = 0; k < bytes; ++k)
            sum[k] += row[k];
    }
    for (int y = 0; y < height; ++y) {
        uint8_t* o = out.Row(y);
        for (size_t k = 0; k < bytes; ++k)
            o[k] = static_cast<uint8_t>((sum[k] * scale + 32768) >> 16);
        MakeOpaque(o, static_cast<size_t>(out.width));
        rows.Through(std::min(y + radius + 1, height - 1));
        const uint8_t* add = in.Row(std::min(y + radius + 1, height - 1));
        const uint8_t* drop = in.Row(std::max(y - radius, 0));
        for (size_t k = 0; k < bytes; ++k)
            sum[k] += add[k] - drop[k];
    }
}

#if defined(__x86_64__) || defined(__i386__)
__attribute__((target("avx2"))) void BoxColumnsAvx2(
    const ConstPictureView& in, RowPass& rows, const PictureView& out, int radius, std::vector<uint32_t>& sums)
{
    BoxColumnsOf(in, rows, out, radius, sums);
}

// BoxColumnsOf with 16-bit sums, sixteen bytes at once, for a radius of at most kNarrowRadius: the mean
// (sum * scale + 32768) >> 16 is the high half of the product plus the top bit of its low half.
__attribute__((target("avx2"))) void BoxColumnsNarrowAvx2(
    const ConstPictureView& in, RowPass& rows, const PictureView& out, int radius, std::vector<uint16_t>& sums)
{
    const int height = out.height;
    const size_t bytes = static_cast<size_t>(out.width) * 4;
    const uint32_t scale = BoxScale(radius);
    const __m256i scales = _mm256_set1_epi16(static_cast<short>(scale));
    uint16_t* sum = sums.data();
    std::fill(sums.begin(), sums.end(), uint16_t { 0 });
    rows.Through(std::min(radius, height - 1));
    for (int i = -radius; i <= radius; ++i) {
        const uint8_t* row = in.Row(std::clamp(i, 0, height - 1));
        for (size_t k = 0; k < bytes; ++k)
            sum[k] = static_cast<uint16_t>(sum[k] + row[k]);
    }
    const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xff000000u));
    for (int y = 0; y < height; ++y) {
        uint8_t* o = out.Row(y);
        rows.Through(std::min(y + radius + 1, height - 1));
        const uint8_t* add = in.Row(std::min(y + radius + 1, height - 1));
        const uint8_t* drop = in.Row(std::max(y - radius, 0));
        // Each sixteen bytes' means written and their sums moved on to the next row in one go.
        size_t k = 0;
        for (; k + 16 <= bytes; k += 16) {
            const __m256i sixteen = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(sum + k));
            const __m256i mean = _mm256_add_epi16(
                _mm256_mulhi_epu16(sixteen, scales), _mm256_srli_epi16(_mm256_mullo_epi16(sixteen, scales), 15));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(o + k),
                _mm_or_si128(
                    _mm_packus_epi16(_mm256_castsi256_si128(mean), _mm256_extracti128_si256(mean, 1)), opaque));
            const __m256i added = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(add + k)));
            const __m256i dropped = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(drop + k)));
            _mm256_storeu_si256(
                reinterpret_cast<__m256i*>(sum + k), _mm256_add_epi16(sixteen, _mm256_sub_epi16(added, dropped)));
        }
        for (; k < bytes; ++k) {
            o[k] = static_cast<uint8_t>(k % 4 == 3 ? 255 : (sum[k] * scale + 32768) >> 16);
            sum[k] = static_cast<uint16_t>(sum[k] + add[k] - drop[k]);
        }
    }
}
#endif

// The running sums of a pass down the columns, a byte of a row each.
struct ColumnSums
{
    std::vector<uint32_t> wide;
    std::vector<uint16_t> narrow;
};

// One of the blur's passes: along the rows of `in` into `across`, and down the columns of that into `out`.
void BoxPass(const ConstPictureView& in, const PictureView& across, const PictureView& out, int radius,
    std::vector<uint8_t> (&lines)[4], ColumnSums& sums)
{
    RowPass rows(in, across, radius, lines);
    const size_t bytes = static_cast<size_t>(out.width) * 4;
#if defined(__x86_64__) || defined(__i386__)
    if (RowSampling::HasAvx2()) {
        if (radius <= kNarrowRadius) {
            sums.narrow.resize(bytes);
            BoxColumnsNarrowAvx2(across, rows, out, radius, sums.narrow);
        } else {
            sums.wide.resize(bytes);
            BoxColumnsAvx2(across, rows, out, radius, sums.wide);
        }
        return;
    }
#endif
    sums.wide.resize(bytes);
    BoxColumnsOf(across, rows, out, radius, sums.wide);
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
    // Padded rows, with room for the three pixels more that RunBoxSumsOfFour reads.
    std::vector<uint8_t> lines[4];
    for (auto& line : lines)
        line.resize((static_cast<size_t>(width) + 2 * box + 5) * 4);
    ColumnSums sums;
    ScratchPicture between(width, height);
    // Each pass runs along the rows into one picture and down the columns into the other, ending in `out`.
    for (int pass = 0; pass < 3; ++pass) {
        const ConstPictureView in = pass == 0 ? source : ConstPictureView(pass == 1 ? out : between.view);
        const PictureView& across = pass == 1 ? out : between.view;
        const PictureView& down = pass == 1 ? between.view : out;
        BoxPass(in, across, down, box, lines, sums);
    }
    return out;
}

} // namespace Proc
} // namespace Korrin
