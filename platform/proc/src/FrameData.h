// The layer's data objects over FFmpeg's frames and packets.
#pragma once

#include "Korrin/Proc/IData.h"
#include "Korrin/Proc/OwnedFF.h"
#include "Korrin/Proc/PicturePool.h"
#include "Korrin/RefCountedObject.h"

#include <memory>

extern "C" {
#include <libavutil/buffer.h>
}

namespace Korrin {
namespace Proc {

// Time and length shared by every data object.
template <class Interface> class TimedData : public RefCountedObject<Interface>
{
public:
    avTime GetTime() const override { return m_time; }
    void SetTime(avTime time) override { m_time = time; }
    avTime GetLength() const override { return m_length; }
    void SetLength(avTime length) override { m_length = length; }

private:
    avTime m_time = 0;
    avTime m_length = 0;
};

// Owns its AVFrame.
class DataVideo final : public TimedData<IDataVideo>
{
public:
    // Takes the frame (which must hold a picture); a 0 aspect part becomes 1:1.
    static boost::intrusive_ptr<DataVideo> Adopt(FramePtr frame);

    uint32_t GetWidth() const override;
    uint32_t GetHeight() const override;
    int GetPixelFormat() const override;
    uint8_t* GetData(int plane) override;
    int GetLineSize(int plane) const override;
    AVFrame* GetRawFrame() override { return m_frame.get(); }
    void Fill(uint32_t rows, uint32_t top, uint32_t left, uint32_t reserved, const ColorRGB& colour) override;

private:
    explicit DataVideo(FramePtr frame);
    ~DataVideo() override = default;

    FramePtr m_frame;
};

class DataAudio final : public TimedData<IDataAudio>
{
public:
    static boost::intrusive_ptr<DataAudio> Adopt(FramePtr frame);

    Conf::SampleInfo GetSampleInfo() const override;
    int GetSampleCount() const override { return m_frame->nb_samples; }
    uint8_t* GetData(int plane) override;
    AVFrame* GetRawFrame() override { return m_frame.get(); }

private:
    explicit DataAudio(FramePtr frame);
    ~DataAudio() override = default;

    FramePtr m_frame;
};

class DataPacket final : public TimedData<IDataPacket>
{
public:
    static boost::intrusive_ptr<DataPacket> Adopt(PacketPtr packet);

    AVPacket* GetRawPacket() override { return m_packet.get(); }

private:
    explicit DataPacket(PacketPtr packet);
    ~DataPacket() override = default;

    PacketPtr m_packet;
};

// A writable picture of any format FFmpeg knows; a 0 aspect part becomes 1:1. std::invalid_argument for a size
// below 1 or too large, std::bad_alloc when out of memory.
boost::intrusive_ptr<IDataVideo> NewPicture(AVPixelFormat format, int width, int height, int ratioN, int ratioD);

} // namespace Proc
} // namespace Korrin
