/*
 * Keeps file and codec descriptions as property trees and lists the file extensions that can be
 * opened. The typed getters and setters of the codec records read and write tagged children of the
 * record's one tree, so edits made through GetProperty() show up in them at once. Layouts and
 * sample formats are stored by name and turned back into codes through the record tables. The
 * extension lists come from a fixed table per group, filtered once by the demuxers FFmpeg offers.
 */
#include "Korrin/Conf/IFormat.h"
#include "Korrin/RefCountedObject.h"

#include <map>

extern "C" {
#include <libavformat/avformat.h>
}

namespace Korrin {
namespace Conf {

// The tags are child names inside the trees, so a changed value would no longer find data stored
// under the old one.
const std::string IFormatFile::TAG_ENCRYPTION = "encryption";
const std::string IFormatFile::TAG_CONTAINER = "container";
const std::string IFormatFile::TAG_FORMAT_FILE_SIZE = "file_size";
const std::string IFormatFile::FORMAT_WAV = "wav";
const std::string IFormatFile::GROUP_ALL_VIDEO = "group_all_video";
const std::string IFormatFile::GROUP_ALL_IMAGES = "group_all_images";
const std::string IFormatFile::GROUP_ALL_AUDIO = "group_all_audio";
const std::string IFormatFile::GROUP_DVD = "group_dvd";

const std::string IFormatCodec::TAG_CODEC_ID = "codec_id";
const std::string IFormatCodec::TAG_BITRATE = "bitrate";
const std::string IFormatCodec::TAG_BITRATE_MODE = "bitrate_mode";
const std::string IFormatCodec::TAG_BITRATE_MODE_CBR = "cbr";
const std::string IFormatCodec::TAG_BITRATE_MODE_CBR_AUTO = "cbr_auto";
const std::string IFormatCodec::TAG_GLOBAL_HEADER = "global_header";

const std::string IFormatCodecVideo::TAG_IMAGE_FLAG = "image";
const std::string IFormatCodecVideo::TAG_FPS = "fps";
const std::string IFormatCodecVideo::TAG_ROTATION = "rotation";
const std::string IFormatCodecVideo::TAG_WIDTH = "width";
const std::string IFormatCodecVideo::TAG_HEIGHT = "height";
const std::string IFormatCodecVideo::TAG_ASPECT_X = "aspect_x";
const std::string IFormatCodecVideo::TAG_ASPECT_Y = "aspect_y";
const std::string IFormatCodecVideo::CODEC_ID_VP6F = "vp6f";
const std::string IFormatCodecVideo::CODEC_ID_ANSI = "ansi";
const std::string IFormatCodecVideo::CODEC_ID_JPEG2000 = "jpeg2000";

const std::string IFormatCodecAudio::TAG_SAMPLE_RATE = "sample_rate";
const std::string IFormatCodecAudio::TAG_SAMPLE_FORMAT = "sample_format";
const std::string IFormatCodecAudio::TAG_LAYOUT = "layout";
const std::string IFormatCodecAudio::TAG_CH_LAYOUT_UNKNOWN = "unknown";
const std::string IFormatCodecAudio::CODEC_ID_PCM_S16LE = "pcm_s16le";
const std::string IFormatCodecAudio::CODEC_ID_MP3 = "mp3";

namespace {

// The storage shared by the four record kinds. GetProperty() hands out the member itself, so the
// reference is good only while the record lives, and a write through it changes the record.
template <class Interface> class FormatRecord : public RefCountedObject<Interface>
{
public:
    Core::Property& GetProperty() override { return m_tree; }
    const Core::Property& GetProperty() const override { return m_tree; }

protected:
    Core::Property m_tree;
};

class FormatFile final : public FormatRecord<IFormatFile>
{
};

class FormatCodec final : public FormatRecord<IFormatCodec>
{
};

// A tag that is missing or not a positive number reads as 0.
unsigned ReadDimension(const Core::Property& tree, const std::string& tag)
{
    if (!tree.ChildExists(tag))
        return 0;
    try {
        const long long value = tree[tag].GetInt64();
        // The upper bound is the largest 32-bit value. Without it the cast would wrap, and
        // 4294967297 would read as a width of 1 instead of 0.
        return value > 0 && value <= 0xFFFFFFFFLL ? static_cast<unsigned>(value) : 0;
    } catch (const Core::PropertyException&) {
        return 0;
    }
}

class FormatCodecVideo final : public FormatRecord<IFormatCodecVideo>
{
public:
    // Builds the answer from the tree on every call and caches nothing, so it follows later edits
    // of the tags.
    FrameInfo GetFrameInfo() const override
    {
        FrameInfo info;
        info.width = ReadDimension(m_tree, TAG_WIDTH);
        info.height = ReadDimension(m_tree, TAG_HEIGHT);
        const unsigned x = ReadDimension(m_tree, TAG_ASPECT_X);
        const unsigned y = ReadDimension(m_tree, TAG_ASPECT_Y);
        // The aspect is taken as a pair or not at all: with 16 for x and no y, both parts keep the
        // values FrameInfo starts with.
        if (x != 0 && y != 0) {
            info.aspectX = x;
            info.aspectY = y;
        }
        return info;
    }

    // Overwrites all four size and aspect tags. Width and height are stored even when 0, which
    // GetFrameInfo() reads back as 0.
    void InitByFrameAspect(unsigned width, unsigned height, unsigned aspectX, unsigned aspectY) override
    {
        // One zero part resets both, so 0:9 becomes 1:1 and not 1:9.
        if (aspectX == 0 || aspectY == 0)
            aspectX = aspectY = 1;
        // Stored as long long, the type ReadDimension() asks for; every 32-bit unsigned value fits
        // without turning negative.
        m_tree.SetChildT(TAG_WIDTH, static_cast<long long>(width));
        m_tree.SetChildT(TAG_HEIGHT, static_cast<long long>(height));
        m_tree.SetChildT(TAG_ASPECT_X, static_cast<long long>(aspectX));
        m_tree.SetChildT(TAG_ASPECT_Y, static_cast<long long>(aspectY));
    }

    // Stores the ratio without checking it here. The default bit rate in Bitrate.cpp uses it only
    // if both parts are above 0 and otherwise assumes 25 frames per second.
    void SetFrameRate(long long num, long long den) override { m_tree.SetChildT(TAG_FPS, Core::Ratio { num, den }); }

    boost::intrusive_ptr<IFormatCodecVideo> Clone() const override
    {
        // The clone is a newly made record with its own reference count; only the tree is carried
        // over from this one.
        boost::intrusive_ptr<FormatCodecVideo> copy(new FormatCodecVideo);
        copy->m_tree = m_tree;
        return copy;
    }
};

class FormatCodecAudio final : public FormatRecord<IFormatCodecAudio>
{
public:
    // The tree holds the name, so "5.1" comes back as CH_LAYOUT_5POINT1. A name outside the table
    // gives the layout of a default LayoutRecord, with no error raised by the lookup.
    ChannelLayout GetChannelLayout() const override
    {
        return LayoutRecord::Find(m_tree[TAG_LAYOUT].GetString()).layout;
    }

    SampleFormats GetSampleFormat() const override
    {
        return SampleFmtRecord::Find(m_tree[TAG_SAMPLE_FORMAT].GetString()).format;
    }

    // Stores the table's name for the code, which GetChannelLayout() can look up again. A code
    // outside the table stores the name of a default record, replacing whatever was there.
    void SetChannelLayout(ChannelLayout layout) override
    {
        m_tree.SetChildT(TAG_LAYOUT, LayoutRecord::Find(layout).name);
    }

    // Packed and planar variants have names of their own, "s16" and "s16p" for instance, so the
    // distinction survives the trip through the tree.
    void SetSampleFormat(SampleFormats format) override
    {
        m_tree.SetChildT(TAG_SAMPLE_FORMAT, SampleFmtRecord::Find(format).name);
    }

    boost::intrusive_ptr<IFormatCodecAudio> Clone() const override
    {
        boost::intrusive_ptr<FormatCodecAudio> copy(new FormatCodecAudio);
        copy->m_tree = m_tree;
        return copy;
    }
};

} // namespace

// The raw pointer converts to an intrusive_ptr, which takes the first reference; the object is
// freed through its count and must not be deleted by hand.
boost::intrusive_ptr<IFormatFile> IFormatFile::Create()
{
    return new FormatFile;
}
boost::intrusive_ptr<IFormatCodec> IFormatCodec::Create()
{
    return new FormatCodec;
}
boost::intrusive_ptr<IFormatCodecVideo> IFormatCodecVideo::Create()
{
    return new FormatCodecVideo;
}
boost::intrusive_ptr<IFormatCodecAudio> IFormatCodecAudio::Create()
{
    return new FormatCodecAudio;
}

namespace {

// An extension of a group with the demuxer that reads such files (found by their content, not their name).
struct GroupEntry
{
    const char* extension;
    const char* demuxer; // null: listed whatever FFmpeg reads (the DVD files are only ever refused)
};

// The demuxer names are FFmpeg short names. FFmpeg matches them against each demuxer's
// comma-separated name list, which is why "mov" also serves mp4, m4a and 3gp files. A new
// extension needs such a name, or it is dropped from the list.
const std::map<std::string, std::vector<GroupEntry>>& GroupTable()
{
    static const std::map<std::string, std::vector<GroupEntry>> table = {
        { IFormatFile::GROUP_ALL_VIDEO,
            { { "mp4", "mov" }, { "m4v", "mov" }, { "mov", "mov" }, { "qt", "mov" }, { "avi", "avi" },
                { "mkv", "matroska" }, { "webm", "matroska" }, { "wmv", "asf" }, { "asf", "asf" }, { "flv", "flv" },
                { "mpg", "mpeg" }, { "mpeg", "mpeg" }, { "mpe", "mpeg" }, { "m2v", "mpegvideo" }, { "vob", "mpeg" },
                { "ts", "mpegts" }, { "mts", "mpegts" }, { "m2ts", "mpegts" }, { "3gp", "mov" }, { "3g2", "mov" },
                { "ogv", "ogg" }, { "dv", "dv" }, { "mxf", "mxf" }, { "gif", "gif" } } },
        { IFormatFile::GROUP_ALL_IMAGES,
            { { "png", "png_pipe" }, { "jpg", "jpeg_pipe" }, { "jpeg", "jpeg_pipe" }, { "jpe", "jpeg_pipe" },
                { "bmp", "bmp_pipe" }, { "tif", "tiff_pipe" }, { "tiff", "tiff_pipe" }, { "webp", "webp_pipe" },
                { "tga", "image2" }, { "ppm", "ppm_pipe" }, { "pgm", "pgm_pipe" }, { "pbm", "pbm_pipe" },
                { "jp2", "j2k_pipe" }, { "j2k", "j2k_pipe" } } },
        { IFormatFile::GROUP_ALL_AUDIO,
            { { "mp3", "mp3" }, { "wav", "wav" }, { "aif", "aiff" }, { "aiff", "aiff" }, { "flac", "flac" },
                { "ogg", "ogg" }, { "oga", "ogg" }, { "opus", "ogg" }, { "m4a", "mov" }, { "aac", "aac" },
                { "ac3", "ac3" }, { "wma", "asf" }, { "mka", "matroska" }, { "amr", "amr" } } },
        { IFormatFile::GROUP_DVD, { { "ifo", nullptr }, { "bup", nullptr } } },
    };
    return table;
}

// A group's extensions whose demuxer the FFmpeg we run with has, in table order.
std::vector<std::string> OpenableExtensions(const std::vector<GroupEntry>& entries)
{
    std::vector<std::string> extensions;
    for (const GroupEntry& entry : entries) {
        // The null test comes first, so "ifo" and "bup" are listed in any case and FFmpeg is never
        // asked for a null name.
        if (!entry.demuxer || av_find_input_format(entry.demuxer))
            extensions.emplace_back(entry.extension);
    }
    return extensions;
}

} // namespace

// Returns a copy of the group's list, which the caller may change freely. An unknown group gives
// an empty list, not an error.
std::vector<std::string> GetSupportedFormatExtensions(const std::string& group)
{
    // Computed once: the demuxers of a run do not change.
    static const std::map<std::string, std::vector<std::string>> openable = [] {
        std::map<std::string, std::vector<std::string>> lists;
        for (const auto& [name, entries] : GroupTable())
            lists.emplace(name, OpenableExtensions(entries));
        return lists;
    }();
    const auto found = openable.find(group);
    return found == openable.end() ? std::vector<std::string>() : found->second;
}

std::string GetFormatExtentionTip(const std::string&)
{
    return std::string();
}

} // namespace Conf
} // namespace Korrin
