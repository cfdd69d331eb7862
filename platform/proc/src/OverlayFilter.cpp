// The overlay filter: lays a provider's straight-alpha picture over every frame of its input.
#include "Composition.h"
#include "LockedPassThrough.h"

#include "Korrin/Conf/Codes.h"
#include "Korrin/Proc/DataFF.h"
#include "Korrin/Proc/FilterException.h"

#include <algorithm>

extern "C" {
#include <libavutil/frame.h>
}

namespace Korrin {
namespace Proc {

namespace {

// Blends a straight-alpha BGRA picture over a BGRA frame, from the top left corner, where both have pixels; the
// frame stays opaque.
void Blend(IDataVideo& picture, IDataVideo& frame)
{
    const uint32_t width = std::min(picture.GetWidth(), frame.GetWidth());
    const uint32_t height = std::min(picture.GetHeight(), frame.GetHeight());
    const uint8_t* source = picture.GetData(0);
    uint8_t* target = frame.GetData(0);
    for (uint32_t y = 0; y < height; ++y) {
        const uint8_t* from = source + static_cast<ptrdiff_t>(y) * picture.GetLineSize(0);
        uint8_t* to = target + static_cast<ptrdiff_t>(y) * frame.GetLineSize(0);
        for (uint32_t x = 0; x < width; ++x, from += 4, to += 4) {
            const unsigned alpha = from[3];
            if (alpha == 0)
                continue;
            for (int channel = 0; channel < 3; ++channel)
                to[channel] = static_cast<uint8_t>((from[channel] * alpha + to[channel] * (255 - alpha) + 127) / 255);
            to[3] = 255;
        }
    }
}

// Whether any pixel of the picture would change the frame, that is has some opacity where both have pixels.
bool Covers(IDataVideo& picture, IDataVideo& frame)
{
    const uint32_t width = std::min(picture.GetWidth(), frame.GetWidth());
    const uint32_t height = std::min(picture.GetHeight(), frame.GetHeight());
    const uint8_t* source = picture.GetData(0);
    for (uint32_t y = 0; y < height; ++y) {
        const uint8_t* row = source + static_cast<ptrdiff_t>(y) * picture.GetLineSize(0);
        uint8_t opacity = 0;
        for (uint32_t x = 0; x < width; ++x)
            opacity |= row[4 * x + 3];
        if (opacity != 0)
            return true;
    }
    return false;
}

class OverlayFilter final : public LockedPassThrough<IOverlayFilter, IStreamVideo>
{
public:
    explicit OverlayFilter(boost::intrusive_ptr<IStreamVideo> input)
        : LockedPassThrough(std::move(input), "Overlay filter")
    {
        m_toBgra.SetOutputPixelFormat(Conf::PIXEL_FORMAT_BGRA);
    }

    void SetOverlayProvider(IOverlayProvider* provider) override
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        m_provider = provider;
    }

    boost::intrusive_ptr<Conf::IFormatCodecVideo> GetFormatCodec() const override { return m_input->GetFormatCodec(); }

    boost::intrusive_ptr<IDataVideo> Read() override
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        boost::intrusive_ptr<IDataVideo> frame = m_input->Read();
        if (!frame || !m_provider)
            return frame;
        CropInfo crop;
        const Conf::FrameInfo info { frame->GetWidth(), frame->GetHeight(), 1, 1 };
        const boost::intrusive_ptr<IDataVideo> picture = m_provider->GetPicture(frame->GetTime(), info, crop);
        if (!picture)
            return frame;
        if (picture->GetPixelFormat() != Conf::PIXEL_FORMAT_BGRA)
            KORRIN_THROW_FILTER("Overlay filter: the overlay picture is not BGRA", ERROR_OTHER);
        // The frame may share its picture with others (a repeated or black frame): blend into a copy of our own,
        // made only when the picture covers some of the frame (most frames of a project have no title over them). A
        // frame in another format (as decoded) is converted only then, too.
        if (!Covers(*picture, *frame))
            return frame;
        boost::intrusive_ptr<IDataVideo> target
            = frame->GetPixelFormat() == Conf::PIXEL_FORMAT_BGRA ? DataFF::ShareVideo(*frame) : m_toBgra.Resize(*frame);
        if (av_frame_make_writable(target->GetRawFrame()) < 0)
            KORRIN_THROW_FILTER("Out of memory", ERROR_OUT_OF_MEMORY);
        Blend(*picture, *target);
        return target;
    }

private:
    boost::intrusive_ptr<IOverlayProvider> m_provider;
    PictureResizer m_toBgra; // keeps the size
};

} // namespace

boost::intrusive_ptr<IOverlayFilter> NewOverlayFilter(boost::intrusive_ptr<IStreamVideo> input)
{
    return new OverlayFilter(std::move(input));
}

} // namespace Proc
} // namespace Korrin
