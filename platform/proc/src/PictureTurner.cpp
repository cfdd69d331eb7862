/*
 * Turns a picture clockwise by a multiple of 90 degrees and optionally mirrors the result, by
 * copying whole samples without changing them. Turn first has Turnable convert formats whose
 * samples can not be moved one by one, then allocates the output and runs TurnPlane on each plane.
 * PlaneShapes decides what can be turned and gives the plane sizes for the copying. A converted
 * picture lives in m_converted only until Turn ends, while the scaler is kept for the next
 * picture, so one turner must not be used by two threads at once.
 */
#include "PictureTurner.h"

#include "Korrin/Proc/FilterException.h"

#include <algorithm>
#include <cstring>

extern "C" {
#include <libavutil/pixdesc.h>
}

namespace Korrin {
namespace Proc {

namespace {

// One plane as a grid of equal samples, where a sample is everything stored for one position: 4
// bytes in BGRA, 2 in the UV plane of NV12.
struct PlaneShape
{
    int width = 0, height = 0, bytes = 0; // bytes per sample
};

// The shape of each plane of a format that can be turned sample by sample; false when the format can not.
bool PlaneShapes(const AVFrame& frame, bool quarterTurn, PlaneShape shapes[4], int& planes)
{
    const AVPixFmtDescriptor* descriptor = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(frame.format));
    // Bitstream samples may not fill whole bytes, hardware frames have no pixels to read here, and
    // a palette plane is no picture.
    if (!descriptor
        || (descriptor->flags & (AV_PIX_FMT_FLAG_BITSTREAM | AV_PIX_FMT_FLAG_HWACCEL | AV_PIX_FMT_FLAG_PAL)))
        return false;
    // A quarter turn swaps the directions, so the chroma planes must be subsampled alike in both.
    if (quarterTurn && descriptor->log2_chroma_w != descriptor->log2_chroma_h)
        return false;
    planes = av_pix_fmt_count_planes(static_cast<AVPixelFormat>(frame.format));
    for (int plane = 0; plane < planes; ++plane)
        shapes[plane] = PlaneShape {};
    for (int i = 0; i < descriptor->nb_components; ++i) {
        const AVComponentDescriptor& component = descriptor->comp[i];
        PlaneShape& shape = shapes[component.plane];
        // Components that share a plane must have the same step. The four of BGRA all have 4 and
        // pass; in YUYV luma has 2 and chroma 4.
        if (shape.bytes != 0 && shape.bytes != component.step)
            return false; // packed samples of unequal sizes (YUYV): not one sample per step
        shape.bytes = component.step;
        // Component 3 is alpha and has full size, and the components of RGB formats are never
        // subsampled.
        const bool chroma = (i == 1 || i == 2) && !(descriptor->flags & AV_PIX_FMT_FLAG_RGB);
        // Rounded up, as FFmpeg sizes its chroma planes: a width of 1919 has 960 chroma samples in
        // 4:2:0.
        shape.width = chroma ? AV_CEIL_RSHIFT(frame.width, descriptor->log2_chroma_w) : frame.width;
        shape.height = chroma ? AV_CEIL_RSHIFT(frame.height, descriptor->log2_chroma_h) : frame.height;
    }
    return true;
}

// out(column c, row r) from the input plane of `width` x `height` samples, in square tiles so that the column-wise
// side of a quarter turn stays within the cache.
template <int Bytes>
void TurnPlane(const uint8_t* in, int inStride, int width, int height, uint8_t* out, int outStride, int degrees,
    bool mirrored, int bytes)
{
    // A fixed Bytes makes the memcpy below a copy of constant size; 0 stands for any other sample
    // size, taken from `bytes`.
    const ptrdiff_t size = Bytes > 0 ? Bytes : bytes;
    const bool quarter = degrees == 90 || degrees == 270;
    const int outWidth = quarter ? height : width;
    const int outHeight = quarter ? width : height;
    // The input sample of out(c, r) is origin + r * rowStep + c * columnStep.
    const uint8_t* origin = in;
    // As an example, take an input with the rows "a b c" and "d e f". At 90 degrees the origin is
    // d, a step along the output row goes up to a, and a step down goes right to e, which gives
    // the rows "d a", "e b", "f c".
    ptrdiff_t rowStep = 0, columnStep = 0;
    if (degrees == 90) { // clockwise: the input's bottom-left corner comes to the top left
        origin = in + static_cast<ptrdiff_t>(height - 1) * inStride;
        rowStep = size;
        columnStep = -static_cast<ptrdiff_t>(inStride);
    } else if (degrees == 270) {
        // Starts at the top right corner: the example gives "c f", "b e", "a d".
        origin = in + static_cast<ptrdiff_t>(width - 1) * size;
        rowStep = -size;
        columnStep = inStride;
    } else if (degrees == 180) {
        origin = in + static_cast<ptrdiff_t>(height - 1) * inStride + static_cast<ptrdiff_t>(width - 1) * size;
        rowStep = -static_cast<ptrdiff_t>(inStride);
        columnStep = -size;
    } else {
        rowStep = inStride;
        columnStep = size;
    }
    if (mirrored) { // out(c, r) takes what the turn put at (outWidth - 1 - c, r)
        // Starts at the other end of the output row and walks back. With 90 degrees the example
        // becomes "a d", "b e", "c f". This relies on columnStep still having the turn's sign, so
        // the origin moves first.
        origin += static_cast<ptrdiff_t>(outWidth - 1) * columnStep;
        columnStep = -columnStep;
    }
    constexpr int kTile = Bytes == 1 ? 64 : 32;
    for (int r0 = 0; r0 < outHeight; r0 += kTile) {
        // Cuts off the last tile: 100 rows in tiles of 64 are done as 0 to 63 and 64 to 99.
        const int r1 = std::min(outHeight, r0 + kTile);
        for (int c0 = 0; c0 < outWidth; c0 += kTile) {
            const int c1 = std::min(outWidth, c0 + kTile);
            for (int r = r0; r < r1; ++r) {
                const uint8_t* source = origin + r * rowStep + c0 * columnStep;
                uint8_t* target = out + static_cast<ptrdiff_t>(r) * outStride + c0 * size;
                for (int c = c0; c < c1; ++c, source += columnStep, target += size)
                    std::memcpy(target, source, size);
            }
        }
    }
}

} // namespace

// Other angles, -90 and 450 included, count as no turn; mirroring still applies to them.
PictureTurner::PictureTurner(int degrees, bool mirrored)
    : m_degrees(degrees == 90 || degrees == 180 || degrees == 270 ? degrees : 0)
    , m_mirrored(mirrored)
{ }

// Returns the source itself or the converted copy in m_converted, which is valid only until that
// is reset or replaced.
const AVFrame& PictureTurner::Turnable(const AVFrame& source)
{
    PlaneShape shapes[4];
    int planes = 0;
    if (PlaneShapes(source, m_degrees % 180 != 0, shapes, planes))
        return source;
    const AVPixFmtDescriptor* descriptor = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(source.format));
    // Each of the three targets passes PlaneShapes even for a quarter turn, having no subsampling
    // and equal steps. Deeper YUV gets 16 bits so that it keeps its precision.
    AVPixelFormat target = AV_PIX_FMT_YUV444P;
    if (descriptor && (descriptor->flags & AV_PIX_FMT_FLAG_RGB))
        target = AV_PIX_FMT_BGRA;
    else if (descriptor && descriptor->comp[0].depth > 8)
        target = AV_PIX_FMT_YUV444P16;
    // sws_getCachedContext either returns the context it is given or frees it and makes another,
    // so ownership has to be released to it first.
    m_converter.reset(sws_getCachedContext(m_converter.release(), source.width, source.height,
        static_cast<AVPixelFormat>(source.format), source.width, source.height, target, SWS_BICUBIC, nullptr, nullptr,
        nullptr));
    if (!m_converter)
        KORRIN_THROW_FILTER("Can not turn pictures of this format", ERROR_INPUT_CORRUPT);
    m_converted = AllocateFrame();
    m_converted->format = target;
    m_converted->width = source.width;
    m_converted->height = source.height;
    // The buffer is sized from the format, width and height set above. The properties must be
    // copied too, because Turn takes the pixel aspect from this frame when it is used.
    if (av_frame_get_buffer(m_converted.get(), 0) < 0 || av_frame_copy_props(m_converted.get(), &source) < 0)
        KORRIN_THROW_FILTER("Out of memory", ERROR_OUT_OF_MEMORY);
    sws_scale(
        m_converter.get(), source.data, source.linesize, 0, source.height, m_converted->data, m_converted->linesize);
    return *m_converted;
}

FramePtr PictureTurner::Turn(const AVFrame& original)
{
    const AVFrame& source = Turnable(original);
    const bool quarter = m_degrees % 180 != 0;
    FramePtr turned = AllocateFrame();
    turned->format = source.format;
    turned->width = quarter ? source.height : source.width;
    turned->height = quarter ? source.width : source.height;
    if (av_frame_get_buffer(turned.get(), 0) < 0 || av_frame_copy_props(turned.get(), &source) < 0)
        KORRIN_THROW_FILTER("Out of memory", ERROR_OUT_OF_MEMORY);
    // Pixels turn with the picture, so 16:15 becomes 15:16. This has to follow
    // av_frame_copy_props, which would overwrite it; an unknown aspect stays as copied.
    if (quarter && source.sample_aspect_ratio.num > 0 && source.sample_aspect_ratio.den > 0)
        turned->sample_aspect_ratio = AVRational { source.sample_aspect_ratio.den, source.sample_aspect_ratio.num };

    PlaneShape shapes[4];
    int planes = 0;
    // The result needs no check, since Turnable returned a frame that passes with the same
    // `quarter`.
    PlaneShapes(source, quarter, shapes, planes);
    for (int plane = 0; plane < planes; ++plane) {
        const PlaneShape& shape = shapes[plane];
        const uint8_t* in = source.data[plane];
        uint8_t* out = turned->data[plane];
        // Samples of 1, 2 and 4 bytes have a copy loop of their own; others, such as the 3 bytes
        // of RGB24, take the general one.
        switch (shape.bytes) {
        case 1:
            TurnPlane<1>(in, source.linesize[plane], shape.width, shape.height, out, turned->linesize[plane], m_degrees,
                m_mirrored, 1);
            break;
        case 2:
            TurnPlane<2>(in, source.linesize[plane], shape.width, shape.height, out, turned->linesize[plane], m_degrees,
                m_mirrored, 2);
            break;
        case 4:
            TurnPlane<4>(in, source.linesize[plane], shape.width, shape.height, out, turned->linesize[plane], m_degrees,
                m_mirrored, 4);
            break;
        default:
            TurnPlane<0>(in, source.linesize[plane], shape.width, shape.height, out, turned->linesize[plane], m_degrees,
                m_mirrored, shape.bytes);
        }
    }
    // Frees the converted picture. `source` may refer to it, so this must come after the last
    // plane is copied.
    m_converted.reset();
    return turned;
}

} // namespace Proc
} // namespace Korrin
