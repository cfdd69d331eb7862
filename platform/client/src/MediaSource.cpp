#include "Demuxer.h"
#include "RawStream.h"

#include "Korrin/ClientAPI/OpenSource.h"
#include "Korrin/RefCountedObject.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <sys/stat.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/imgutils.h>
#include <libavutil/intreadwrite.h>
#include <libavutil/pixdesc.h>
}

namespace Korrin {
namespace ClientAPI {

namespace {

using Conf::IFormatCodec;
using Conf::IFormatCodecAudio;
using Conf::IFormatCodecVideo;
using Conf::IFormatFile;

constexpr avTime kOneImageFrame = AV_TIME_BASE / 25; // FFmpeg's default rate for still pictures

bool IsImageDemuxer(const AVInputFormat* format)
{
    const std::string name = format->name;
    const std::string pipe = "_pipe";
    return name == "image2"
        || (name.size() > pipe.size() && name.compare(name.size() - pipe.size(), pipe.size(), pipe) == 0);
}

// A single-picture stream of a moving-picture container (a still GIF): one frame lasting no longer than one frame.
bool IsSinglePicture(const AVStream* stream)
{
    if (stream->nb_frames != 1)
        return false;
    const AVRational rate = stream->r_frame_rate;
    if (stream->duration == AV_NOPTS_VALUE || rate.num <= 0 || rate.den <= 0)
        return true;
    const int64_t oneFrame = av_rescale_q(1, av_inv_q(rate), stream->time_base);
    return stream->duration <= oneFrame;
}

bool IsEncrypted(const AVStream* stream)
{
    if (av_stream_get_side_data(stream, AV_PKT_DATA_ENCRYPTION_INIT_INFO, nullptr))
        return true;
    const uint32_t tag = stream->codecpar->codec_tag;
    return tag == MKTAG('d', 'r', 'm', 's') || tag == MKTAG('d', 'r', 'm', 'i');
}

// One rule for the source and every raw stream, so re-openings of an unchanged file agree to the microsecond.
avTime SourceDuration(const AVFormatContext* context, bool image)
{
    avTime duration = 0;
    if (context->duration != AV_NOPTS_VALUE && context->duration > 0) {
        duration = context->duration;
    } else {
        for (unsigned i = 0; i < context->nb_streams; ++i) {
            const AVStream* stream = context->streams[i];
            if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0)
                duration = std::max<avTime>(
                    duration, av_rescale_q(stream->duration, stream->time_base, AVRational { 1, AV_TIME_BASE }));
        }
    }
    return image && duration <= 0 ? kOneImageFrame : duration;
}

// The one sound track of a file that holds nothing else (cover art aside); -1 for any other file.
int LoneSoundTrack(const AVFormatContext* context)
{
    int track = -1;
    for (unsigned i = 0; i < context->nb_streams; ++i) {
        const AVStream* stream = context->streams[i];
        if (stream->disposition & AV_DISPOSITION_ATTACHED_PIC)
            continue;
        if (stream->codecpar->codec_type != AVMEDIA_TYPE_AUDIO || track >= 0)
            return -1;
        track = static_cast<int>(i);
    }
    return track;
}

// Whether the container's duration of a sound-only file is not the length its decoding gives. Raw AAC, AC-3 and MP3
// without a header store no length: FFmpeg guesses it from the bit rate, seconds off for a minute of variable-rate
// AAC. An MP3 with a LAME header declares the encoder's delay and padding, which its reader drops while reading but
// leaves in the duration it states (the track then starts after 0).
bool LengthIsUnsure(const AVFormatContext* context, int track)
{
    if (context->duration_estimation_method == AVFMT_DURATION_FROM_BITRATE)
        return true;
    const AVStream* stream = context->streams[track];
    return std::strcmp(context->iformat->name, "mp3") == 0 && stream->start_time != AV_NOPTS_VALUE
        && stream->start_time > 0;
}

// The samples decoding gives: every packet's length, less what the packets tell the decoder to drop at the start
// (the encoder's delay) and at the end (its padding). Packets of a sound-only file are cheap to read: the container
// only finds their edges. Nothing when a packet has no length or the track has no sample rate.
std::optional<long long> DecodedSampleCount(const ioPath& path, int track)
{
    const boost::intrusive_ptr<Demuxer> demuxer = Demuxer::Open(path);
    const AVStream* stream = demuxer->Context()->streams[track];
    const int rate = stream->codecpar->sample_rate;
    if (rate <= 0)
        return std::nullopt;
    demuxer->SelectTrack(track);
    long long samples = 0;
    while (const Proc::PacketPtr packet = demuxer->ReadPacket()) {
        if (packet->duration <= 0)
            return std::nullopt;
        samples += av_rescale_q(packet->duration, stream->time_base, AVRational { 1, rate });
        std::size_t size = 0;
        const uint8_t* skip = av_packet_get_side_data(packet.get(), AV_PKT_DATA_SKIP_SAMPLES, &size);
        if (skip && size >= 8)
            samples -= static_cast<long long>(AV_RL32(skip)) + AV_RL32(skip + 4);
    }
    return std::max(0LL, samples);
}

long long Bitrate(const AVFormatContext* context, const AVStream* stream)
{
    if (stream->codecpar->bit_rate > 0)
        return stream->codecpar->bit_rate;
    if (context->nb_streams == 1 && context->bit_rate > 0)
        return context->bit_rate;
    return 0;
}

boost::intrusive_ptr<IFormatCodecVideo> VideoRecord(
    AVFormatContext* context, AVStream* stream, bool image, int rotation, const PictureHeader& picture)
{
    boost::intrusive_ptr<IFormatCodecVideo> record = IFormatCodecVideo::Create();
    Core::Property& tree = record->GetProperty();
    tree.SetChildT(IFormatCodec::TAG_CODEC_ID, std::string(avcodec_get_name(stream->codecpar->codec_id)));
    tree.SetChildT(IFormatCodec::TAG_BITRATE, Bitrate(context, stream));
    tree.SetChildT(IFormatCodecVideo::TAG_IMAGE_FLAG, image);
    AVRational rate = stream->avg_frame_rate;
    if (rate.num <= 0 || rate.den <= 0)
        rate = stream->r_frame_rate;
    if (rate.num <= 0 || rate.den <= 0)
        rate = image ? AVRational { 25, 1 } : AVRational { 0, 0 };
    record->SetFrameRate(rate.num, rate.den);
    AVRational aspect = av_guess_sample_aspect_ratio(context, stream, nullptr);
    int width = stream->codecpar->width;
    int height = stream->codecpar->height;
    if (image && (width <= 0 || height <= 0) && picture.width > 0 && picture.height > 0
        && picture.width <= unsigned(INT_MAX) && picture.height <= unsigned(INT_MAX)) {
        // A picture FFmpeg refuses to decode (too large): the size its header declares, which says why.
        width = static_cast<int>(picture.width);
        height = static_cast<int>(picture.height);
    }
    if (rotation == 90 || rotation == 270) { // the decoder turns the pictures upright (a mirror keeps the shape)
        std::swap(width, height);
        std::swap(aspect.num, aspect.den);
    }
    tree.SetChildT(IFormatCodecVideo::TAG_ROTATION, static_cast<long long>(rotation));
    record->InitByFrameAspect(static_cast<unsigned>(std::max(0, width)), static_cast<unsigned>(std::max(0, height)),
        static_cast<unsigned>(std::max(0, aspect.num)), static_cast<unsigned>(std::max(0, aspect.den)));
    return record;
}

boost::intrusive_ptr<IFormatCodecAudio> AudioRecord(AVFormatContext* context, AVStream* stream)
{
    boost::intrusive_ptr<IFormatCodecAudio> record = IFormatCodecAudio::Create();
    Core::Property& tree = record->GetProperty();
    tree.SetChildT(IFormatCodec::TAG_CODEC_ID, std::string(avcodec_get_name(stream->codecpar->codec_id)));
    tree.SetChildT(IFormatCodec::TAG_BITRATE, Bitrate(context, stream));
    tree.SetChildT(IFormatCodecAudio::TAG_SAMPLE_RATE, static_cast<long long>(stream->codecpar->sample_rate));
    record->SetChannelLayout(Conf::LayoutRecord::FindByChannels(stream->codecpar->ch_layout.nb_channels).layout);
    const char* format = av_get_sample_fmt_name(static_cast<AVSampleFormat>(stream->codecpar->format));
    record->SetSampleFormat(Conf::SampleFmtRecord::Find(std::string(format ? format : "none")).format);
    return record;
}

// An opened file's description: its demuxer, which is never read again, with what its first packets told.
struct Probe
{
    boost::intrusive_ptr<Demuxer> demuxer;
    bool encryptedPackets = false;
};

Probe OpenProbe(const ioPath& path)
{
    Probe probe { Demuxer::Open(path) };
    probe.encryptedPackets = probe.demuxer->HasEncryptedPackets();
    if (IsImageDemuxer(probe.demuxer->Context()->iformat))
        probe.demuxer->ReadPictureHeader();
    probe.demuxer->CloseFile(); // the tracks read through readers of their own
    return probe;
}

// Every source opened on a file shares one description of it while the file stays as it was (same file, size and
// time of change) and some source or reader of it is alive: a project cuts many clips from one file, and each clip
// opens its tracks again. The description and the index it holds are the file's largest part in memory. One that no
// source or reader is left of goes at the next opening of any file, or when asked (a closed project's, all at once).
class SharedProbes
{
public:
    static Probe Find(const ioPath& path)
    {
        struct stat status;
        if (::stat(path.utf8string().c_str(), &status) != 0 || !S_ISREG(status.st_mode))
            return OpenProbe(path); // fails as it should
        const Key key { path.utf8string(), status.st_dev, status.st_ino, status.st_size, status.st_mtim.tv_sec,
            status.st_mtim.tv_nsec };
        SharedProbes& shared = Instance();
        {
            const std::lock_guard<std::mutex> lock(shared.m_mutex);
            shared.DropUnused();
            const auto found = shared.m_probes.find(key);
            if (found != shared.m_probes.end())
                return found->second;
        }
        // Opened without the lock: other files open meanwhile. Two openings of one file at once keep the first.
        Probe probe = OpenProbe(path);
        const std::lock_guard<std::mutex> lock(shared.m_mutex);
        return shared.m_probes.emplace(key, probe).first->second;
    }

    // Lets go of the descriptions no source or reader is left of; the number let go.
    static std::size_t ReleaseUnused()
    {
        SharedProbes& shared = Instance();
        const std::lock_guard<std::mutex> lock(shared.m_mutex);
        const std::size_t before = shared.m_probes.size();
        shared.DropUnused();
        return before - shared.m_probes.size();
    }

private:
    using Key = std::tuple<std::string, dev_t, ino_t, off_t, time_t, long>;

    static SharedProbes& Instance()
    {
        static SharedProbes* shared = new SharedProbes(); // never destroyed: sources may outlive static objects
        return *shared;
    }

    // The descriptions only this cache holds go: no source or reader of their file is left.
    void DropUnused()
    {
        for (auto probe = m_probes.begin(); probe != m_probes.end();) {
            if (probe->second.demuxer->GetRefCount() == 1)
                probe = m_probes.erase(probe);
            else
                ++probe;
        }
    }

    std::mutex m_mutex;
    std::map<Key, Probe> m_probes;
};

class MediaSource final : public RefCountedObject<IMediaSource>
{
public:
    explicit MediaSource(const ioPath& path)
    {
        const Probe probe = SharedProbes::Find(path);
        const boost::intrusive_ptr<Demuxer>& demuxer = probe.demuxer;
        AVFormatContext* context = const_cast<AVFormatContext*>(demuxer->Context());
        const bool image = IsImageDemuxer(context->iformat);
        m_duration = SourceDuration(context, image);
        const int sound = LoneSoundTrack(context);
        if (sound >= 0 && LengthIsUnsure(context, sound)) {
            const std::optional<long long> samples = DecodedSampleCount(path, sound);
            if (samples)
                m_duration = av_rescale(*samples, AV_TIME_BASE, context->streams[sound]->codecpar->sample_rate);
        }

        m_file = IFormatFile::Create();
        Core::Property& tree = m_file->GetProperty();
        const std::string container = context->iformat->name;
        tree.SetChildT(IFormatFile::TAG_CONTAINER, container.substr(0, container.find(',')));
        tree.SetChildT(IFormatFile::TAG_FORMAT_FILE_SIZE, demuxer->FileSize());
        bool encrypted = false;

        for (unsigned i = 0; i < context->nb_streams; ++i) {
            AVStream* stream = context->streams[i];
            if (stream->disposition & AV_DISPOSITION_ATTACHED_PIC)
                continue; // cover art is not a track
            encrypted = encrypted || IsEncrypted(stream);
            int mediaType = Proc::IStreamRaw::MEDIA_NEITHER;
            boost::intrusive_ptr<IFormatCodec> record;
            const bool still = image || IsSinglePicture(stream);
            // A picture turns as its camera recorded, a movie as its display matrix says.
            Orientation turn { demuxer->Rotation(static_cast<int>(i)), false };
            if (image)
                turn = OrientationOfExif(demuxer->Picture().exifOrientation);
            if (stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
                mediaType = Proc::IStreamRaw::MEDIA_VIDEO;
                record = VideoRecord(context, stream, still, turn.degrees, demuxer->Picture());
            } else if (stream->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) {
                mediaType = Proc::IStreamRaw::MEDIA_AUDIO;
                record = AudioRecord(context, stream);
            } else {
                record = IFormatCodec::Create();
                record->GetProperty().SetChildT(
                    IFormatCodec::TAG_CODEC_ID, std::string(avcodec_get_name(stream->codecpar->codec_id)));
            }
            m_streams.push_back(new RawStream(demuxer, static_cast<int>(i), mediaType, record, m_duration,
                still && mediaType == Proc::IStreamRaw::MEDIA_VIDEO, turn));
        }
        encrypted = encrypted || probe.encryptedPackets;
        tree.SetChildT(IFormatFile::TAG_ENCRYPTION, std::string(encrypted ? "cenc" : ""));
    }

    boost::intrusive_ptr<IFormatFile> GetFormatFile() const override { return m_file; }
    avTime GetDuration() const override { return m_duration; }
    int GetStreamCount() const override { return static_cast<int>(m_streams.size()); }

    boost::intrusive_ptr<Proc::IStreamRaw> GetStream(int index) const override
    {
        if (index < 0 || index >= GetStreamCount())
            throw std::out_of_range("No track " + std::to_string(index) + " in this source");
        return m_streams[static_cast<std::size_t>(index)];
    }

private:
    boost::intrusive_ptr<IFormatFile> m_file;
    avTime m_duration = 0;
    std::vector<boost::intrusive_ptr<Proc::IStreamRaw>> m_streams;
};

} // namespace

boost::intrusive_ptr<IMediaSource> OpenSource(const ioPath& path)
{
    return new MediaSource(path);
}

std::size_t ReleaseUnusedDescriptions()
{
    return SharedProbes::ReleaseUnused();
}

bool PictureFits(unsigned width, unsigned height)
{
    return av_image_check_size(width, height, 0, nullptr) == 0; // it refuses 0 and sizes beyond int too
}

std::pair<unsigned, unsigned> LargestFittingPicture(unsigned width, unsigned height)
{
    if (width == 0 || height == 0)
        return { 0, 0 };
    const auto heightFor = [&](unsigned w) {
        return static_cast<unsigned>(
            std::max<unsigned long long>(1, (static_cast<unsigned long long>(w) * height + width / 2) / width));
    };
    // The widths that fit with their heights run from 1 up to some largest one: search it.
    unsigned low = 0, high = width;
    while (low < high) {
        const unsigned middle = low + (high - low + 1) / 2;
        if (PictureFits(middle, heightFor(middle)))
            low = middle;
        else
            high = middle - 1;
    }
    return low == 0 ? std::make_pair(0u, 0u) : std::make_pair(low, heightFor(low));
}

} // namespace ClientAPI
} // namespace Korrin
