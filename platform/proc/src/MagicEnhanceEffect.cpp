/*
 * Stretches the contrast, raises the saturation and balances the white of a picture, working on
 * 8-bit BGRA pixels. Process makes a BGRA picture from the frame, has EnhancePicture change it in
 * place, converts it back if the frame had another format, and then swaps it into the caller's
 * reference. The steps run in a fixed order, each on the output of the one before. One mutex
 * covers the settings and both converters, so frames pass through an effect one at a time.
 */
#include "MagicEnhanceEffect.h"

#include "Korrin/Conf/Codes.h"
#include "Korrin/Proc/DataFF.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace Korrin {
namespace Proc {

namespace {

using Table = std::array<uint8_t, 256>;

// BT.601 luma in 1/256 steps.
inline int Luma256(const uint8_t* pixel)
{
    // The bytes lie as blue, green, red. The weights sum to 256, so white gives 255 * 256 and
    // scales back to exactly 255.
    return pixel[2] * 77 + pixel[1] * 150 + pixel[0] * 29;
}

template <class F> void ForEachPixel(uint8_t* pixels, int stride, int width, int height, F f)
{
    // Rows are stepped by the stride, so padding at their ends is not visited.
    for (int y = 0; y < height; ++y) {
        uint8_t* row = pixels + static_cast<std::ptrdiff_t>(y) * stride;
        for (int x = 0; x < width; ++x)
            f(row + x * 4);
    }
}

// The stretch of the luma's 0.5 % to 99.5 % range to the full range, blended at `amount`; null when nothing changes.
bool ContrastTable(uint8_t* pixels, int stride, int width, int height, double amount, Table& table)
{
    std::array<long long, 256> histogram {};
    ForEachPixel(pixels, stride, width, height, [&](const uint8_t* p) { ++histogram[(Luma256(p) + 128) >> 8]; });
    const long long total = static_cast<long long>(width) * height;
    // A picture of 1920x1080 may lose 10368 pixels at each end; below 200 pixels the cut is 0 and
    // only empty bins are skipped.
    const long long cut = total * 5 / 1000;
    int low = 0, high = 255;
    for (long long seen = 0; low < 255 && seen + histogram[low] <= cut; ++low)
        seen += histogram[low];
    for (long long seen = 0; high > 0 && seen + histogram[high] <= cut; --high)
        seen += histogram[high];
    // A picture of a single luma ends with low equal to high, which would divide by 0 below.
    if (high <= low)
        return false;
    for (int v = 0; v < 256; ++v) {
        // With low 50, high 200 and amount 0.5, value 70 stretches to 34 and blends to 52.
        const double stretched = (v - low) * 255.0 / (high - low);
        table[v] = static_cast<uint8_t>(std::clamp(std::lround(v + (stretched - v) * amount), 0L, 255L));
    }
    return true;
}

void ApplyTables(uint8_t* pixels, int stride, int width, int height, const Table& b, const Table& g, const Table& r)
{
    ForEachPixel(pixels, stride, width, height, [&](uint8_t* p) {
        p[0] = b[p[0]];
        p[1] = g[p[1]];
        p[2] = r[p[2]];
    });
}

// Moves each channel away from the luma by `gain`, at most as far as keeps every channel in range.
void Saturate(uint8_t* pixels, int stride, int width, int height, double gain)
{
    ForEachPixel(pixels, stride, width, height, [&](uint8_t* p) {
        const double luma = Luma256(p) / 256.0;
        // For red 200, green 100 and blue 100 the luma is about 130, and red reaches 255 at a
        // factor of about 1.79. A gain of 3 is cut to that for all three channels, which keeps the
        // hue.
        double allowed = gain;
        for (int c = 0; c < 3; ++c) {
            const double d = p[c] - luma;
            if (d > 0)
                allowed = std::min(allowed, (255.0 - luma) / d);
            else if (d < 0)
                allowed = std::min(allowed, luma / -d);
        }
        // Rounding can put the limit of a channel already at 0 or 255 just under 1; the pixel must
        // not lose colour by it.
        allowed = std::max(1.0, allowed);
        for (int c = 0; c < 3; ++c)
            p[c] = static_cast<uint8_t>(std::clamp(std::lround(luma + (p[c] - luma) * allowed), 0L, 255L));
    });
}

// Gains that bring the channel means to their common mean.
void WhiteBalance(uint8_t* pixels, int stride, int width, int height)
{
    std::array<double, 3> sums {};
    ForEachPixel(
        pixels, stride, width, height, [&](const uint8_t* p) { sums[0] += p[0], sums[1] += p[1], sums[2] += p[2]; });
    // Sums stand in for means, as the channels have equally many pixels. Sums of 100, 120 and 140
    // give a grey of 120 and gains of 1.2, 1 and 0.857; an empty channel keeps gain 1.
    const double grey = (sums[0] + sums[1] + sums[2]) / 3;
    std::array<Table, 3> tables;
    for (int c = 0; c < 3; ++c) {
        const double gain = sums[c] > 0 ? grey / sums[c] : 1.0;
        for (int v = 0; v < 256; ++v)
            tables[c][v] = static_cast<uint8_t>(std::clamp(std::lround(v * gain), 0L, 255L));
    }
    ApplyTables(pixels, stride, width, height, tables[0], tables[1], tables[2]);
}

} // namespace

void EnhancePicture(uint8_t* pixels, int stride, int width, int height, const SettingsEffectMagicEnhance& settings)
{
    if (width <= 0 || height <= 0)
        return;
    if (settings.contrastLevel > 0) {
        Table table;
        if (ContrastTable(pixels, stride, width, height, std::min(1.0, settings.contrastLevel / 2.0), table))
            ApplyTables(pixels, stride, width, height, table, table, table);
    }
    // Level 1 gives a gain of 1.2, and levels from 50 up give 11.
    if (settings.saturationLevel > 0)
        Saturate(pixels, stride, width, height, 1.0 + 0.2 * std::min(settings.saturationLevel, 50));
    if (settings.whiteBalance != 0)
        WhiteBalance(pixels, stride, width, height);
}

void MagicEnhanceEffect::Initialize(const Settings& settings)
{
    // Settings of another type throw before anything is stored, so the earlier ones stay in force.
    const auto* enhance = dynamic_cast<const SettingsEffectMagicEnhance*>(&settings);
    if (!enhance)
        throw std::invalid_argument("Auto-enhance: unsupported settings " + settings.GetClassId());
    std::lock_guard<std::mutex> lock(m_mutex);
    m_settings = *enhance;
}

void MagicEnhanceEffect::Process(boost::intrusive_ptr<IDataVideo>& frame)
{
    if (!frame)
        throw std::invalid_argument("Auto-enhance: null frame");
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_settings.contrastLevel <= 0 && m_settings.saturationLevel <= 0 && m_settings.whiteBalance == 0)
        return;
    AVFrame* raw = frame->GetRawFrame();
    if (!raw)
        throw std::invalid_argument("Auto-enhance: a picture without pixels");
    const AVPixelFormat format = static_cast<AVPixelFormat>(raw->format);
    boost::intrusive_ptr<IDataVideo> picture;
    // The pixels may be shared with other holders, so a BGRA frame is copied rather than changed
    // in place. Rows are copied one by one because the strides can differ.
    if (format == AV_PIX_FMT_BGRA) {
        const AVRational aspect = raw->sample_aspect_ratio;
        const bool known = aspect.num > 0 && aspect.den > 0;
        picture = DataVideoFF::Create(
            Conf::PIXEL_FORMAT_BGRA, raw->width, raw->height, known ? aspect.num : 0, known ? aspect.den : 0);
        for (int y = 0; y < raw->height; ++y)
            std::memcpy(picture->GetData(0) + static_cast<std::ptrdiff_t>(y) * picture->GetLineSize(0),
                raw->data[0] + static_cast<std::ptrdiff_t>(y) * raw->linesize[0], static_cast<size_t>(raw->width) * 4);
        // A new picture starts with time and length 0.
        picture->SetTime(frame->GetTime());
        picture->SetLength(frame->GetLength());
    } else {
        picture = m_toBgra.Resize(*frame);
    }
    EnhancePicture(picture->GetData(0), picture->GetLineSize(0), static_cast<int>(picture->GetWidth()),
        static_cast<int>(picture->GetHeight()), m_settings);
    if (format != AV_PIX_FMT_BGRA) {
        m_back.SetOutputFormat(format);
        picture = m_back.Resize(*picture);
    }
    // Assigned last, so an exception on the way leaves the caller's reference as it was.
    frame = picture;
}

} // namespace Proc
} // namespace Korrin
