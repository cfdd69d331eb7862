// Format records: property trees describing a file, a codec, a video or an audio codec. Tag names are the keys.
#pragma once

#include "Korrin/Conf/FrameInfo.h"
#include "Korrin/Conf/SampleInfo.h"
#include "Korrin/Core/Property.h"
#include "Korrin/IRefCountable.h"

#include <boost/intrusive_ptr.hpp>
#include <string>
#include <vector>

namespace Korrin {
namespace Conf {

class IFormat : public virtual IRefCountable
{
public:
    virtual Core::Property& GetProperty() = 0;
    virtual const Core::Property& GetProperty() const = 0;
};

class IFormatFile : public IFormat
{
public:
    static boost::intrusive_ptr<IFormatFile> Create();

    static const std::string TAG_ENCRYPTION; // non-empty: the file is protected
    static const std::string TAG_CONTAINER; // demuxer or muxer short name
    static const std::string TAG_FORMAT_FILE_SIZE; // bytes
    static const std::string FORMAT_WAV;
    static const std::string GROUP_ALL_VIDEO, GROUP_ALL_IMAGES, GROUP_ALL_AUDIO, GROUP_DVD;
};

class IFormatCodec : public IFormat
{
public:
    // A codec record that is neither video nor audio (data and subtitle tracks).
    static boost::intrusive_ptr<IFormatCodec> Create();

    static const std::string TAG_CODEC_ID; // FFmpeg codec name
    static const std::string TAG_BITRATE; // bits per second
    static const std::string TAG_BITRATE_MODE, TAG_BITRATE_MODE_CBR, TAG_BITRATE_MODE_CBR_AUTO;
    static const std::string TAG_GLOBAL_HEADER;
};

class IFormatCodecVideo : public IFormatCodec
{
public:
    static boost::intrusive_ptr<IFormatCodecVideo> Create();

    static const std::string TAG_IMAGE_FLAG, TAG_FPS, TAG_WIDTH, TAG_HEIGHT, TAG_ASPECT_X, TAG_ASPECT_Y;
    // Degrees the decoded pictures were turned clockwise to stand upright (the file's display matrix); the size
    // and aspect of the record are those of the upright pictures.
    static const std::string TAG_ROTATION;
    static const std::string CODEC_ID_VP6F, CODEC_ID_ANSI, CODEC_ID_JPEG2000;

    virtual FrameInfo GetFrameInfo() const = 0; // width, height, pixel aspect; an unset or zero aspect reads 1:1
    virtual void InitByFrameAspect(unsigned width, unsigned height, unsigned aspectX, unsigned aspectY) = 0;
    virtual void SetFrameRate(long long num, long long den) = 0;
    virtual boost::intrusive_ptr<IFormatCodecVideo> Clone() const = 0;
};

class IFormatCodecAudio : public IFormatCodec
{
public:
    static boost::intrusive_ptr<IFormatCodecAudio> Create();

    static const std::string TAG_SAMPLE_RATE, TAG_SAMPLE_FORMAT, TAG_LAYOUT, TAG_CH_LAYOUT_UNKNOWN;
    static const std::string CODEC_ID_PCM_S16LE, CODEC_ID_MP3;

    virtual ChannelLayout GetChannelLayout() const = 0; // from the layout name
    virtual SampleFormats GetSampleFormat() const = 0; // from the sample format name
    virtual void SetChannelLayout(ChannelLayout layout) = 0;
    virtual void SetSampleFormat(SampleFormats format) = 0;
    virtual boost::intrusive_ptr<IFormatCodecAudio> Clone() const = 0;
};

// Media groups: extensions without the dot, lower case.
std::vector<std::string> GetSupportedFormatExtensions(const std::string& group);
std::string GetFormatExtentionTip(const std::string& group);

} // namespace Conf
} // namespace Korrin
