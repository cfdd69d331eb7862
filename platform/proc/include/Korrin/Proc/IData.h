// Media data passed between streams: video frames, audio chunks and packets, all over FFmpeg's structures.
#pragma once

#include "Korrin/Conf/SampleInfo.h"
#include "Korrin/IRefCountable.h"
#include "Korrin/avTime.h"

#include <boost/intrusive_ptr.hpp>
#include <cstdint>

struct AVFrame;
struct AVPacket;

namespace Korrin {
namespace Proc {

class IData : public virtual IRefCountable
{
public:
    virtual avTime GetTime() const = 0;
    virtual void SetTime(avTime time) = 0;
    virtual avTime GetLength() const = 0;
    virtual void SetLength(avTime length) = 0;
};

struct ColorRGB
{
    uint8_t r = 0, g = 0, b = 0;
};

class IDataVideo : public IData
{
public:
    virtual uint32_t GetWidth() const = 0;
    virtual uint32_t GetHeight() const = 0;
    virtual int GetPixelFormat() const = 0; // the layer's code, or -1 for a format without one
    virtual uint8_t* GetData(int plane) = 0;
    virtual int GetLineSize(int plane) const = 0;
    virtual AVFrame* GetRawFrame() = 0;
    // Fills `rows` rows from row `top`, from column `left` to the right edge.
    virtual void Fill(uint32_t rows, uint32_t top, uint32_t left, uint32_t reserved, const ColorRGB& colour) = 0;
};

class IDataAudio : public IData
{
public:
    virtual Conf::SampleInfo GetSampleInfo() const = 0;
    virtual int GetSampleCount() const = 0;
    virtual uint8_t* GetData(int plane) = 0;
    virtual AVFrame* GetRawFrame() = 0;
};

class IDataPacket : public IData
{
public:
    virtual AVPacket* GetRawPacket() = 0;
};

// A writable picture in one of the layer's pixel format codes (30 BGRA, 2 RGB24, 0 YUV420P); the ratio is the pixel
// aspect, 0:0 meaning 1:1. Unknown codes and sizes below 1 throw std::invalid_argument.
struct DataVideoFF
{
    static boost::intrusive_ptr<IDataVideo> Create(int pixelFormat, int width, int height, int ratioN, int ratioD);
};

struct CropInfo
{
    int left = 0, top = 0, right = 0, bottom = 0;
};

} // namespace Proc
} // namespace Korrin
