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

// Rows of a picture handed out on demand: each pass of the blur reads the rows of the one before as they are made.
class RowSource
{
public:
    virtual ~RowSource() = default;
    // Row y, valid until the rows handed out after it move past what the source keeps.
    virtual const uint8_t* Row(int y) = 0;
};

// The rows of a picture in memory.
class PictureRows final : public RowSource
{
public:
    explicit PictureRows(const ConstPictureView& picture)
        : m_picture(picture)
    { }
    const uint8_t* Row(int y) override { return m_picture.Row(y); }

private:
    ConstPictureView m_picture;
};

// A pass along the rows of its input, read in order, made on demand into a ring of rows: the pass down the columns
// that reads it asks for rows within a window of 2 x box + 2, and rows are made up to three ahead of the last asked.
class RowPass final : public RowSource
{
public:
    // The rows the ring holds for a picture of `height` rows.
    static int RingRows(int box, int height) { return std::min(2 * box + 5, height); }

    RowPass(RowSource& input, int width, int height, int box, const PictureView& ring)
        : m_input(input)
        , m_width(width)
        , m_height(height)
        , m_box(box)
        , m_ring(ring)
    {
        // Padded rows, with room for the three pixels more that RunBoxSumsOfFour reads.
        for (auto& line : m_lines)
            line.resize((static_cast<size_t>(width) + 2 * box + 5) * 4);
    }

    const uint8_t* Row(int y) override
    {
        while (m_done <= y)
            RunMore();
        return m_ring.Row(y % m_ring.height);
    }

private:
    uint8_t* Slot(int y) const { return m_ring.Row(y % m_ring.height); }

    // Four rows at a time where their sums fit in 16 bits, else two, with AVX2; one at a time without it. Each input
    // row is laid into its padded line as soon as it is read.
    void RunMore()
    {
        const int y = m_done;
        if (RowSampling::HasAvx2() && m_box <= kNarrowRadius && y + 3 < m_height) {
            const uint8_t* const padded[4] = { PaddedRow(m_input.Row(y), m_width, m_box, m_lines[0]),
                PaddedRow(m_input.Row(y + 1), m_width, m_box, m_lines[1]),
                PaddedRow(m_input.Row(y + 2), m_width, m_box, m_lines[2]),
                PaddedRow(m_input.Row(y + 3), m_width, m_box, m_lines[3]) };
            uint8_t* const rows[4] = { Slot(y), Slot(y + 1), Slot(y + 2), Slot(y + 3) };
            RunBoxSumsOfFour(padded, rows, m_width, m_box, BoxScale(m_box));
            m_done += 4;
        } else if (RowSampling::HasAvx2() && y + 1 < m_height) {
            const uint8_t* first = PaddedRow(m_input.Row(y), m_width, m_box, m_lines[0]);
            const uint8_t* second = PaddedRow(m_input.Row(y + 1), m_width, m_box, m_lines[1]);
            RunBoxSumsOfTwo(first, second, Slot(y), Slot(y + 1), m_width, m_box, BoxScale(m_box));
            m_done += 2;
        } else {
            BoxRow(m_input.Row(y), Slot(y), m_width, m_box, m_lines[0]);
            m_done += 1;
        }
    }

    RowSource& m_input;
    int m_width;
    int m_height;
    int m_box;
    PictureView m_ring;
    std::vector<uint8_t> m_lines[4];
    int m_done = 0;
};

// A row of the pass down the columns from its running sums (a byte of a row each), and the sums moved on to the next
// row by the rows entering and leaving the box. Inlined into the two ways below, one vectorised with AVX2.
inline __attribute__((always_inline)) void ColumnRow(
    uint32_t* sum, const uint8_t* add, const uint8_t* drop, uint8_t* out, size_t bytes, uint32_t scale)
{
    for (size_t k = 0; k < bytes; ++k)
        out[k] = static_cast<uint8_t>((sum[k] * scale + 32768) >> 16);
    MakeOpaque(out, bytes / 4);
    for (size_t k = 0; k < bytes; ++k)
        sum[k] += add[k] - drop[k];
}

#if defined(__x86_64__) || defined(__i386__)
__attribute__((target("avx2"))) void ColumnRowAvx2(
    uint32_t* sum, const uint8_t* add, const uint8_t* drop, uint8_t* out, size_t bytes, uint32_t scale)
{
    ColumnRow(sum, add, drop, out, bytes, scale);
}

// ColumnRow with 16-bit sums, sixteen bytes at once, for a radius of at most kNarrowRadius: the mean
// (sum * scale + 32768) >> 16 is the high half of the product plus the top bit of its low half.
__attribute__((target("avx2"))) void NarrowColumnRowAvx2(
    uint16_t* sum, const uint8_t* add, const uint8_t* drop, uint8_t* out, size_t bytes, uint32_t scale)
{
    const __m256i scales = _mm256_set1_epi16(static_cast<short>(scale));
    const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xff000000u));
    // Each sixteen bytes' means written and their sums moved on in one go.
    size_t k = 0;
    for (; k + 16 <= bytes; k += 16) {
        const __m256i sixteen = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(sum + k));
        const __m256i mean = _mm256_add_epi16(
            _mm256_mulhi_epu16(sixteen, scales), _mm256_srli_epi16(_mm256_mullo_epi16(sixteen, scales), 15));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k),
            _mm_or_si128(_mm_packus_epi16(_mm256_castsi256_si128(mean), _mm256_extracti128_si256(mean, 1)), opaque));
        const __m256i added = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(add + k)));
        const __m256i dropped = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(drop + k)));
        _mm256_storeu_si256(
            reinterpret_cast<__m256i*>(sum + k), _mm256_add_epi16(sixteen, _mm256_sub_epi16(added, dropped)));
    }
    for (; k < bytes; ++k) {
        out[k] = static_cast<uint8_t>(k % 4 == 3 ? 255 : (sum[k] * scale + 32768) >> 16);
        sum[k] = static_cast<uint16_t>(sum[k] + add[k] - drop[k]);
    }
}
#endif

// A pass down the columns of its input, a running sum per byte of a row, edges repeated, made a row at a time as
// asked for, in order: into `out` where given, else into a row of its own.
class ColumnPass final : public RowSource
{
public:
    ColumnPass(RowSource& input, int width, int height, int box, uint8_t* out = nullptr, int outStride = 0)
        : m_input(input)
        , m_bytes(static_cast<size_t>(width) * 4)
        , m_height(height)
        , m_box(box)
        , m_scale(BoxScale(box))
        , m_narrow(RowSampling::HasAvx2() && box <= kNarrowRadius)
        , m_out(out)
        , m_outStride(outStride)
    {
        if (!m_out)
            m_row.resize(m_bytes);
    }

    const uint8_t* Row(int y) override
    {
        if (y == 0)
            StartSums();
        uint8_t* out = m_out ? m_out + static_cast<std::ptrdiff_t>(y) * m_outStride : m_row.data();
        const uint8_t* add = m_input.Row(std::min(y + m_box + 1, m_height - 1));
        const uint8_t* drop = m_input.Row(std::max(y - m_box, 0));
#if defined(__x86_64__) || defined(__i386__)
        if (m_narrow) {
            NarrowColumnRowAvx2(m_narrowSums.data(), add, drop, out, m_bytes, m_scale);
            return out;
        }
        if (RowSampling::HasAvx2()) {
            ColumnRowAvx2(m_wideSums.data(), add, drop, out, m_bytes, m_scale);
            return out;
        }
#endif
        ColumnRow(m_wideSums.data(), add, drop, out, m_bytes, m_scale);
        return out;
    }

private:
    // The sums of row 0: rows -box to box of the input, the first repeated above it.
    void StartSums()
    {
        std::vector<uint32_t> sums(m_bytes, 0u);
        for (int i = std::min(m_box, m_height - 1); i >= 0; --i) {
            const uint8_t* row = m_input.Row(i);
            const uint32_t times = i == 0 ? static_cast<uint32_t>(m_box + 1) : 1u;
            for (size_t k = 0; k < m_bytes; ++k)
                sums[k] += row[k] * times;
        }
        // Rows past the last repeat it.
        if (m_box > m_height - 1) {
            const uint8_t* last = m_input.Row(m_height - 1);
            const uint32_t times = static_cast<uint32_t>(m_box - (m_height - 1));
            for (size_t k = 0; k < m_bytes; ++k)
                sums[k] += last[k] * times;
        }
        if (m_narrow)
            m_narrowSums.assign(sums.begin(), sums.end());
        else
            m_wideSums = std::move(sums);
    }

    RowSource& m_input;
    size_t m_bytes;
    int m_height;
    int m_box;
    uint32_t m_scale;
    bool m_narrow;
    uint8_t* m_out;
    int m_outStride;
    std::vector<uint8_t> m_row;
    std::vector<uint32_t> m_wideSums;
    std::vector<uint16_t> m_narrowSums;
};

} // namespace

ConstPictureView BoxBlur(const ConstPictureView& source, double radius, const PictureView& out)
{
    const int width = out.width;
    const int height = out.height;
    // The passes' boxes: three of about radius / sqrt(3) spread like one Gaussian of about the radius.
    const int box = std::clamp(static_cast<int>(radius / 1.7 + 0.5), 0, std::max(width, height));
    if (box == 0)
        return source;
    // Three passes, each along the rows and then down the columns, chained a row at a time: each pass reads the rows
    // of the one before as they are made, so only the source and `out` are whole pictures in memory; the passes along
    // the rows keep the rows their passes down the columns still read, in rings of a picture of their own.
    const int ringRows = RowPass::RingRows(box, height);
    ScratchPicture rings(width, 3 * ringRows);
    const auto ring = [&](int i) {
        return PictureView { rings.view.Row(i * ringRows), rings.view.stride, width, ringRows };
    };
    PictureRows input(source);
    RowPass across1(input, width, height, box, ring(0));
    ColumnPass down1(across1, width, height, box);
    RowPass across2(down1, width, height, box, ring(1));
    ColumnPass down2(across2, width, height, box);
    RowPass across3(down2, width, height, box, ring(2));
    ColumnPass down3(across3, width, height, box, out.data, out.stride);
    for (int y = 0; y < height; ++y)
        down3.Row(y);
    return out;
}

} // namespace Proc
} // namespace Korrin
