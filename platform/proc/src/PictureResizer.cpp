/*
 * Scales, crops or letterboxes a picture and converts its pixel format in one libswscale call.
 * Resize gets the output size from the settings and reduces the resize method to two rectangles:
 * the part of the input that is read and the part of the output that is written. Their sizes go
 * into the key by which Scaler reuses or rebuilds its context, their corners into the plane
 * pointers. Keeps and OnlyConverts use the same size calculation to tell a caller beforehand what
 * Resize would change. The cached scaler has no lock, so one resizer must not run on two threads
 * at once.
 */
#include "PictureResizer.h"
#include "FrameData.h"

#include "Korrin/Conf/Codes.h"

#include <algorithm>
#include <stdexcept>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

namespace Korrin {
namespace Proc {

namespace {

// An area of a picture in full-resolution pixels; PlanePointers scales its corner down for
// subsampled planes.
struct Rect
{
    int x = 0, y = 0, width = 0, height = 0;
};

// Offsets into subsampled planes must fall on whole chroma samples.
int AlignDown(int value, int log2)
{
    // Clears the low bits: with log2 = 1, 241 becomes 240; with log2 = 0 the value stays.
    return value >> log2 << log2;
}

void PlanePointers(AVFrame* frame, const Rect& rect, uint8_t* pointers[4])
{
    // Moves the start of each plane to the rectangle's corner, so that swscale sees the rectangle
    // as a whole picture. The line sizes stay those of the full frame.
    const AVPixFmtDescriptor* descriptor = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(frame->format));
    for (int plane = 0; plane < 4; ++plane) {
        pointers[plane] = frame->data[plane];
        // Unused planes stay null, and a palette in plane 1 is a table rather than pixels, so it
        // must not be shifted.
        if (!pointers[plane] || (descriptor->flags & AV_PIX_FMT_FLAG_PAL && plane == 1))
            continue;
        // Only planes 1 and 2 can be subsampled; a fourth plane holds alpha at full height. At y =
        // 100 in 4:2:0, the chroma planes start at row 50.
        const bool chroma = plane == 1 || plane == 2;
        const int y = chroma ? rect.y >> descriptor->log2_chroma_h : rect.y;
        // The bytes of rect.x pixels in this plane, subsampling included.
        const int bytes = av_image_get_linesize(static_cast<AVPixelFormat>(frame->format), rect.x, plane);
        pointers[plane] += static_cast<ptrdiff_t>(y) * frame->linesize[plane] + (bytes > 0 ? bytes : 0);
    }
}

// How the settings' quality hint scales and converts.
int ScalerFlags(const SettingsResizer& settings)
{
    return settings.qualityHint == SettingsResizer::QUALITY_STILL ? SWS_LANCZOS | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT
                                                                  : SWS_BICUBIC;
}

} // namespace

Conf::FrameInfo FrameInfoOf(IDataVideo& frame)
{
    Conf::FrameInfo info;
    info.width = frame.GetWidth();
    info.height = frame.GetHeight();
    const AVRational aspect = frame.GetRawFrame()->sample_aspect_ratio;
    // FFmpeg marks an unknown aspect with a zero numerator; then the defaults of FrameInfo stay.
    if (aspect.num > 0 && aspect.den > 0) {
        info.aspectX = static_cast<uint32_t>(aspect.num);
        info.aspectY = static_cast<uint32_t>(aspect.den);
    }
    return info;
}

void PictureResizer::SetOutputPixelFormat(int code)
{
    m_outputFormat = Conf::PixelFormatToAV(code); // throws for codes we do not know
}

void PictureResizer::SetOutputFormat(AVPixelFormat format)
{
    m_outputFormat = format;
}

bool PictureResizer::ScalerKey::operator==(const ScalerKey& other) const
{
    return fromWidth == other.fromWidth && fromHeight == other.fromHeight && fromFormat == other.fromFormat
        && toWidth == other.toWidth && toHeight == other.toHeight && toFormat == other.toFormat && flags == other.flags
        && colourSpace == other.colourSpace && colourRange == other.colourRange;
}

SwsContext& PictureResizer::Scaler(const ScalerKey& key)
{
    // One scaler is kept, for the last key. The null check also matters after a failed rebuild,
    // when m_scalerKey still describes the scaler that was dropped.
    if (m_scaler && m_scalerKey == key)
        return *m_scaler;
    m_scaler.reset(sws_getContext(key.fromWidth, key.fromHeight, static_cast<AVPixelFormat>(key.fromFormat),
        key.toWidth, key.toHeight, static_cast<AVPixelFormat>(key.toFormat), key.flags, nullptr, nullptr, nullptr));
    if (!m_scaler)
        throw std::invalid_argument("Resizer: can not convert this picture format");
    int* inverse = nullptr;
    int* table = nullptr;
    int fromFull = 0, toFull = 0, brightness = 0, contrast = 0, saturation = 0;
    // Brightness, contrast and saturation are read only to be handed back unchanged, since the
    // setter takes all the values together.
    if (sws_getColorspaceDetails(
            m_scaler.get(), &inverse, &fromFull, &table, &toFull, &brightness, &contrast, &saturation)
        >= 0) {
        // Values outside the matrices that swscale has coefficients for, RGB and YCgCo among them,
        // fall back to BT.601.
        int space = key.colourSpace;
        if (space < AVCOL_SPC_BT709 || space > AVCOL_SPC_BT2020_CL || space == AVCOL_SPC_YCGCO)
            space = AVCOL_SPC_BT470BG;
        const int* coefficients = sws_getCoefficients(space);
        // Without a stated range, fromFull keeps what swscale chose for the source format.
        if (key.colourRange != AVCOL_RANGE_UNSPECIFIED)
            fromFull = key.colourRange == AVCOL_RANGE_JPEG;
        sws_setColorspaceDetails(
            m_scaler.get(), coefficients, fromFull, coefficients, toFull, brightness, contrast, saturation);
    }
    // Stored last, so that the key is only ever that of a scaler that was set up completely.
    m_scalerKey = key;
    return *m_scaler;
}

bool PictureResizer::Keeps(IDataVideo& input) const
{
    return input.GetRawFrame()->format == m_outputFormat && KeepsSize(input);
}

bool PictureResizer::OnlyConverts(IDataVideo& input) const
{
    // Compares the scaler flags rather than the hints, so a hint that leads to the default's flags
    // counts as the default.
    return ScalerFlags(m_settings) == ScalerFlags(SettingsResizer {}) && KeepsSize(input);
}

bool PictureResizer::KeepsSize(IDataVideo& input) const
{
    const Conf::FrameInfo in = FrameInfoOf(input);
    const Conf::FrameInfo out = m_settings.GetOutputFrameSize(in);
    // Compares the aspects as fractions by cross-multiplying, so 2:2 equals 1:1; 64 bits keep the
    // products from overflowing.
    return in.width == out.width && in.height == out.height
        && static_cast<uint64_t>(in.aspectX) * out.aspectY == static_cast<uint64_t>(in.aspectY) * out.aspectX;
}

boost::intrusive_ptr<IDataVideo> PictureResizer::Resize(IDataVideo& input)
{
    AVFrame* source = input.GetRawFrame();
    const Conf::FrameInfo in = FrameInfoOf(input);
    const Conf::FrameInfo out = m_settings.GetOutputFrameSize(in);
    boost::intrusive_ptr<IDataVideo> result = m_pictures.Create(m_outputFormat, static_cast<int>(out.width),
        static_cast<int>(out.height), static_cast<int>(out.aspectX), static_cast<int>(out.aspectY));
    result->SetTime(input.GetTime());
    result->SetLength(input.GetLength());

    const AVPixFmtDescriptor* sourceFormat = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(source->format));
    const AVPixFmtDescriptor* targetFormat = av_pix_fmt_desc_get(m_outputFormat);
    // Both rectangles start as the whole picture, which is already right for stretching and
    // fitting; cropping narrows `from`, letterboxing narrows `to`.
    Rect from { 0, 0, static_cast<int>(in.width), static_cast<int>(in.height) };
    Rect to { 0, 0, static_cast<int>(out.width), static_cast<int>(out.height) };
    const bool scaling = m_settings.resizeKind == SettingsResizer::KIND_SCALE;
    // Shapes are as displayed, pixel aspect included: 720 x 576 with pixels of 16:15 gives 11520 /
    // 8640 = 1.333.
    const double inShape = static_cast<double>(in.width) * in.aspectX / (static_cast<double>(in.height) * in.aspectY);
    const double outShape
        = static_cast<double>(out.width) * out.aspectX / (static_cast<double>(out.height) * out.aspectY);
    // An input wider than the output loses columns, otherwise rows. For 1920 x 1080 into a square
    // output, both with square pixels, from.width is 1920 x 1 / 1.778 = 1080 and from.x is 420.
    // The clamp keeps at least one pixel and stops rounding from going past the input.
    if (scaling && m_settings.resizeMethod == SettingsResizer::METHOD_CROP) {
        // The middle of the input with the output's display shape.
        if (inShape > outShape)
            from.width
                = std::clamp(static_cast<int>(in.width * outShape / inShape + 0.5), 1, static_cast<int>(in.width));
        else
            from.height
                = std::clamp(static_cast<int>(in.height * inShape / outShape + 0.5), 1, static_cast<int>(in.height));
        from.x = AlignDown((static_cast<int>(in.width) - from.width) / 2, sourceFormat->log2_chroma_w);
        from.y = AlignDown((static_cast<int>(in.height) - from.height) / 2, sourceFormat->log2_chroma_h);
    } else if (!scaling
        || (m_settings.resizeMethod != SettingsResizer::METHOD_STRETCH
            && m_settings.resizeMethod != SettingsResizer::METHOD_FIT
            && m_settings.resizeMethod != SettingsResizer::METHOD_FIT_SHRINK)) {
        // Kinds other than scaling arrive here as well and keep both rectangles whole.
        if (scaling) { // letterbox: the fitted picture in the middle, black around it
            SettingsResizer fit = m_settings;
            fit.resizeMethod = SettingsResizer::METHOD_FIT;
            const Conf::FrameInfo inner = fit.GetOutputFrameSize(in);
            to.width = static_cast<int>(inner.width);
            to.height = static_cast<int>(inner.height);
            // Aligned to the target's chroma, as this corner lies in the output: an inner width of
            // 1438 in 1920 gives 241, which becomes 240 for 4:2:0.
            to.x = AlignDown((static_cast<int>(out.width) - to.width) / 2, targetFormat->log2_chroma_w);
            to.y = AlignDown((static_cast<int>(out.height) - to.height) / 2, targetFormat->log2_chroma_h);
            // The scaler writes only the inner rectangle, so the bars must be black before it
            // runs; without bars the fill is saved.
            if (to.width != static_cast<int>(out.width) || to.height != static_cast<int>(out.height))
                result->Fill(out.height, 0, 0, 0, ColorRGB {});
        }
    }

    // Only the sizes of the rectangles are in the key. A corner that moves needs other pointers
    // but no new scaler.
    const ScalerKey key { from.width, from.height, source->format, to.width, to.height, m_outputFormat,
        ScalerFlags(m_settings), source->colorspace, source->color_range };
    SwsContext& scaler = Scaler(key);
    uint8_t* sourcePlanes[4];
    uint8_t* targetPlanes[4];
    PlanePointers(source, from, sourcePlanes);
    PlanePointers(result->GetRawFrame(), to, targetPlanes);
    // The slice starts at row 0 because the pointers already stand at the rectangle's corner.
    sws_scale(&scaler, sourcePlanes, source->linesize, 0, from.height, targetPlanes, result->GetRawFrame()->linesize);
    return result;
}

} // namespace Proc
} // namespace Korrin
