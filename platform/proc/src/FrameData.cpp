/*
 * Wraps FFmpeg frames and packets in the layer's reference-counted data objects and makes new
 * pictures for them. The Adopt functions refuse null and take ownership, and the DataFF functions
 * pass through them. NewPicture lets FFmpeg allocate the pixels, while PicturePool::Create draws
 * them from one store for the whole process, keyed by exact byte size. A block goes back to that
 * store when the last reference to its buffer is dropped, on whichever thread that happens, so a
 * mutex guards the lists and their byte count.
 */
#include "FrameData.h"

#include "Korrin/Proc/DataFF.h"
#include "Korrin/Proc/FilterException.h"

#include "Korrin/Conf/Codes.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <new>
#include <stdexcept>
#include <unordered_map>
#include <vector>

extern "C" {
#include <libavutil/buffer.h>
#include <libavutil/imgutils.h>
#include <libavutil/mem.h>
#include <libavutil/pixdesc.h>
}

namespace Korrin {
namespace Proc {

namespace {

// The memory of the pictures of every pool, kept for the next picture of its size once its picture is gone.
class PictureMemory
{
public:
    // Never destroyed: pictures may outlive every static object.
    static PictureMemory& Instance()
    {
        static PictureMemory* const memory = new PictureMemory;
        return *memory;
    }

    // Returns one reference that the caller owns, or null when out of memory. A kept block comes
    // back with its old contents, so the pixels of a pooled picture are undefined until written.
    AVBufferRef* Take(std::size_t size)
    {
        uint8_t* data = nullptr;
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            std::vector<uint8_t*>& kept = m_kept[size];
            if (!kept.empty()) {
                data = kept.back();
                kept.pop_back();
                m_keptBytes -= size;
            }
        }
        if (!data) {
            data = static_cast<uint8_t*>(av_malloc(size));
            if (!data)
                return nullptr;
        }
        // The free callback gets only this opaque pointer and the data, so the size travels inside
        // the pointer value; Give needs it to find the right list.
        AVBufferRef* buffer
            = av_buffer_create(data, size, &PictureMemory::Give, reinterpret_cast<void*>(std::uintptr_t(size)), 0);
        // A failed av_buffer_create does not call the callback, so the block is handed back here
        // or it would leak.
        if (!buffer)
            Give(reinterpret_cast<void*>(std::uintptr_t(size)), data);
        return buffer;
    }

    void Release()
    {
        // The lists are swapped out under the lock and freed after it, so other threads wait only
        // for the swap. Blocks still held by pictures are not in the lists and can be kept again
        // later.
        std::unordered_map<std::size_t, std::vector<uint8_t*>> kept;
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            kept.swap(m_kept);
            m_keptBytes = 0;
        }
        for (const auto& entry : kept) {
            for (uint8_t* data : entry.second)
                av_free(data);
        }
    }

    std::size_t KeptBytes()
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_keptBytes;
    }

private:
    // Called by the last frame over the memory, on whichever thread lets it go.
    static void Give(void* opaque, uint8_t* data)
    {
        const std::size_t size = reinterpret_cast<std::uintptr_t>(opaque);
        PictureMemory& memory = Instance();
        {
            const std::lock_guard<std::mutex> lock(memory.m_mutex);
            // Only idle blocks count towards the limit. One that would push the total past it is
            // freed instead, outside the lock.
            if (memory.m_keptBytes + size <= PicturePool::kKeptBytes) {
                memory.m_kept[size].push_back(data);
                memory.m_keptBytes += size;
                return;
            }
        }
        av_free(data);
    }

    std::mutex m_mutex;
    std::unordered_map<std::size_t, std::vector<uint8_t*>> m_kept; // by size
    std::size_t m_keptBytes = 0;
};

} // namespace

DataVideo::DataVideo(FramePtr frame)
    : m_frame(std::move(frame))
{
    // Either part at or below 0 makes the ratio unusable, so 0:1 becomes 1:1 in the frame itself.
    // The frame is dereferenced here, which is why Adopt has to test for null first.
    if (m_frame->sample_aspect_ratio.num <= 0 || m_frame->sample_aspect_ratio.den <= 0)
        m_frame->sample_aspect_ratio = AVRational { 1, 1 };
}

boost::intrusive_ptr<DataVideo> DataVideo::Adopt(FramePtr frame)
{
    if (!frame)
        throw std::invalid_argument("DataVideo: null frame");
    return new DataVideo(std::move(frame));
}

uint32_t DataVideo::GetWidth() const
{
    return static_cast<uint32_t>(m_frame->width);
}

uint32_t DataVideo::GetHeight() const
{
    return static_cast<uint32_t>(m_frame->height);
}

int DataVideo::GetPixelFormat() const
{
    return Conf::PixelFormatFromAV(static_cast<AVPixelFormat>(m_frame->format));
}

uint8_t* DataVideo::GetData(int plane)
{
    return plane >= 0 && plane < AV_NUM_DATA_POINTERS ? m_frame->data[plane] : nullptr;
}

int DataVideo::GetLineSize(int plane) const
{
    return plane >= 0 && plane < AV_NUM_DATA_POINTERS ? m_frame->linesize[plane] : 0;
}

// Fills `rows` rows from `top`, each from `left` to the right edge; the fourth argument is
// ignored.
void DataVideo::Fill(uint32_t rows, uint32_t top, uint32_t left, uint32_t, const ColorRGB& colour)
{
    const uint32_t width = GetWidth();
    const uint32_t height = GetHeight();
    // A start outside the picture changes nothing and returns before the format is looked at; it
    // also keeps width - left from wrapping below.
    if (top >= height || left >= width)
        return;
    // The sum is made in 64 bits: top 10 with 4294967295 rows would wrap to 9 in 32 bits, but here
    // it is cut to the height.
    const uint32_t lastRow = std::min<uint64_t>(height, static_cast<uint64_t>(top) + rows);
    const int code = GetPixelFormat();
    if (code == Conf::PIXEL_FORMAT_BGRA || code == Conf::PIXEL_FORMAT_RGB24) {
        const int bytes = code == Conf::PIXEL_FORMAT_BGRA ? 4 : 3;
        uint8_t pixel[4] = { colour.r, colour.g, colour.b, 255 };
        if (code == Conf::PIXEL_FORMAT_BGRA)
            std::swap(pixel[0], pixel[2]);
        for (uint32_t y = top; y < lastRow; ++y) {
            uint8_t* row = m_frame->data[0] + static_cast<ptrdiff_t>(y) * m_frame->linesize[0];
            for (uint32_t x = left; x < width; ++x)
                std::memcpy(row + static_cast<size_t>(x) * bytes, pixel, bytes);
        }
        return;
    }
    if (code == Conf::PIXEL_FORMAT_YUV420P) {
        // BT.601 limited range, as the decoders' usual output.
        const int luma = (66 * colour.r + 129 * colour.g + 25 * colour.b + 128) / 256 + 16;
        // The weights of each chroma sum to 0, so greys land on 128. Pure blue gives (28560 + 128)
        // / 256 = 112, hence a cb of 240.
        const int cb = (-38 * colour.r - 74 * colour.g + 112 * colour.b + 128) / 256 + 128;
        const int cr = (112 * colour.r - 94 * colour.g - 18 * colour.b + 128) / 256 + 128;
        for (uint32_t y = top; y < lastRow; ++y)
            std::memset(m_frame->data[0] + static_cast<ptrdiff_t>(y) * m_frame->linesize[0] + left, luma, width - left);
        // One chroma sample covers a 2x2 block of luma, so the range is rounded outwards. Luma
        // rows 3 to 5 (top 3, lastRow 6) take chroma rows 1 and 2, and row 1 also colours luma row
        // 2. The columns below follow the same rule.
        for (uint32_t y = top / 2; y < (lastRow + 1) / 2; ++y) {
            std::memset(m_frame->data[1] + static_cast<ptrdiff_t>(y) * m_frame->linesize[1] + left / 2, cb,
                (width + 1) / 2 - left / 2);
            std::memset(m_frame->data[2] + static_cast<ptrdiff_t>(y) * m_frame->linesize[2] + left / 2, cr,
                (width + 1) / 2 - left / 2);
        }
        return;
    }
    throw std::invalid_argument("Fill: the frame's pixel format has no code of the layer");
}

DataAudio::DataAudio(FramePtr frame)
    : m_frame(std::move(frame))
{ }

boost::intrusive_ptr<DataAudio> DataAudio::Adopt(FramePtr frame)
{
    if (!frame)
        throw std::invalid_argument("DataAudio: null frame");
    return new DataAudio(std::move(frame));
}

// The layout is looked up by channel count alone, so two layouts with equally many channels are
// reported alike.
Conf::SampleInfo DataAudio::GetSampleInfo() const
{
    Conf::SampleInfo info;
    info.Init(Conf::SampleFormatFromAV(static_cast<AVSampleFormat>(m_frame->format)), m_frame->sample_rate,
        Conf::LayoutRecord::FindByChannels(m_frame->ch_layout.nb_channels).layout);
    return info;
}

uint8_t* DataAudio::GetData(int plane)
{
    // Planar sound with more than 8 channels does not fit the frame's data array; extended_data
    // reaches all of its planes.
    return plane >= 0 && plane < m_frame->ch_layout.nb_channels ? m_frame->extended_data[plane] : nullptr;
}

DataPacket::DataPacket(PacketPtr packet)
    : m_packet(std::move(packet))
{ }

boost::intrusive_ptr<DataPacket> DataPacket::Adopt(PacketPtr packet)
{
    if (!packet)
        throw std::invalid_argument("DataPacket: null packet");
    return new DataPacket(std::move(packet));
}

namespace {

// A frame of the picture's format, size and pixel aspect, without its memory; std::invalid_argument for a size that
// FFmpeg refuses.
FramePtr PictureFrameWithoutMemory(AVPixelFormat format, int width, int height, int ratioN, int ratioD)
{
    if (width < 1 || height < 1 || av_image_check_size(width, height, 0, nullptr) < 0)
        throw std::invalid_argument("DataVideoFF: bad frame size");
    FramePtr frame(av_frame_alloc());
    if (!frame)
        throw std::bad_alloc();
    frame->format = format;
    frame->width = width;
    frame->height = height;
    frame->sample_aspect_ratio = AVRational { ratioN, ratioD };
    return frame;
}

} // namespace

boost::intrusive_ptr<IDataVideo> NewPicture(AVPixelFormat format, int width, int height, int ratioN, int ratioD)
{
    FramePtr frame = PictureFrameWithoutMemory(format, width, height, ratioN, ratioD);
    // FFmpeg sizes the buffers from the format, width and height, so these must already be set on
    // the frame.
    if (av_frame_get_buffer(frame.get(), 32) < 0)
        throw std::bad_alloc();
    return DataVideo::Adopt(std::move(frame));
}

boost::intrusive_ptr<IDataVideo> DataVideoFF::Create(int pixelFormat, int width, int height, int ratioN, int ratioD)
{
    return NewPicture(Conf::PixelFormatToAV(pixelFormat), width, height, ratioN, ratioD);
}

boost::intrusive_ptr<IDataVideo> PicturePool::Create(
    AVPixelFormat format, int width, int height, int ratioN, int ratioD)
{
    FramePtr frame = PictureFrameWithoutMemory(format, width, height, ratioN, ratioD);
    // The alignment of 32 must match the one given to av_image_fill_arrays below, or the planes
    // would not fit the size computed here.
    const int size = av_image_get_buffer_size(format, width, height, 32);
    if (size < 0)
        throw std::invalid_argument("DataVideoFF: bad frame size");
    // The added 64 bytes are part of the key, so a returned block serves the next equal request.
    // Putting the buffer in the frame at once lets the frame release it if a later step throws.
    frame->buf[0] = PictureMemory::Instance().Take(static_cast<std::size_t>(size) + 64);
    if (!frame->buf[0]
        || av_image_fill_arrays(frame->data, frame->linesize, frame->buf[0]->data, format, width, height, 32) < 0)
        throw std::bad_alloc();
    frame->extended_data = frame->data;
    return DataVideo::Adopt(std::move(frame));
}

void PicturePool::ReleaseKept()
{
    PictureMemory::Instance().Release();
}

std::size_t PicturePool::KeptBytes()
{
    return PictureMemory::Instance().KeptBytes();
}

} // namespace Proc
} // namespace Korrin

namespace Korrin {
namespace Proc {

boost::intrusive_ptr<IDataVideo> DataFF::AdoptVideo(FramePtr frame)
{
    return DataVideo::Adopt(std::move(frame));
}

boost::intrusive_ptr<IDataAudio> DataFF::AdoptAudio(FramePtr frame)
{
    return DataAudio::Adopt(std::move(frame));
}

boost::intrusive_ptr<IDataPacket> DataFF::AdoptPacket(PacketPtr packet)
{
    return DataPacket::Adopt(std::move(packet));
}

boost::intrusive_ptr<IDataVideo> DataFF::ShareVideo(IDataVideo& frame)
{
    // The clone refers to the same pixel buffers, so a write through one object shows in the
    // other. Time and length live in the data object rather than in the AVFrame and are copied
    // separately; later changes to them stay apart.
    FramePtr copy(av_frame_clone(frame.GetRawFrame()));
    if (!copy)
        KORRIN_THROW_FILTER("Out of memory", ERROR_OUT_OF_MEMORY);
    boost::intrusive_ptr<IDataVideo> shared = DataVideo::Adopt(std::move(copy));
    shared->SetTime(frame.GetTime());
    shared->SetLength(frame.GetLength());
    return shared;
}

// Failure surfaces as a FilterException, unlike the std::bad_alloc of the picture functions above.
FramePtr AllocateFrame()
{
    FramePtr frame(av_frame_alloc());
    if (!frame)
        KORRIN_THROW_FILTER("Out of memory", ERROR_OUT_OF_MEMORY);
    return frame;
}

PacketPtr AllocatePacket()
{
    PacketPtr packet(av_packet_alloc());
    if (!packet)
        KORRIN_THROW_FILTER("Out of memory", ERROR_OUT_OF_MEMORY);
    return packet;
}

} // namespace Proc
} // namespace Korrin
