// A media source made of canned tracks, to drive the file opener through cases that real files hardly give.
#pragma once

#include "Korrin/ClientAPI/OpenSource.h"
#include "Korrin/RefCountedObject.h"

#include <functional>
#include <stdexcept>
#include <vector>

namespace OpenerTest {

using Korrin::avTime;
using Korrin::RefCountedObject;
namespace ClientAPI = Korrin::ClientAPI;
namespace Conf = Korrin::Conf;
namespace KCore = Korrin::Core;
namespace Proc = Korrin::Proc;

// A raw stream that only describes itself; reading it gives nothing.
class FakeRaw : public RefCountedObject<Proc::IStreamRaw>
{
public:
    // The format is held by its base interface, so one class serves video, audio and data tracks
    // alike. The duration is in microseconds.
    FakeRaw(int type, boost::intrusive_ptr<Conf::IFormatCodec> format, avTime duration)
        : type(type)
        , format(std::move(format))
        , duration(duration)
    { }
    void Initialize(const KCore::Property&) override { }
    KCore::Property GetSettings() const override { return KCore::Property(); }
    avTime GetDuration() const override { return duration; }
    avTime GetPosition() override { return 0; }
    // Even the first read gives null, so a track that must prove it decodes gets its frame from a
    // separate decoder set up by the test.
    boost::intrusive_ptr<Proc::IData> ReadStream() override { return nullptr; }
    void RequestSeek(avTime, boost::intrusive_ptr<Proc::IStream>) override { }
    void DoSeek() override { }
    bool GetSeekResult() override { return true; }
    KCore::Statistic GetStatistic() const override { return KCore::Statistic(); }
    void Terminate() override { }
    bool IsTerminated() const override { return false; }
    void ReleaseInternalData() override { }
    int GetMediaType() const override { return type; }
    boost::intrusive_ptr<Conf::IFormatCodec> GetFormatCodec() const override { return format; }

private:
    int type;
    boost::intrusive_ptr<Conf::IFormatCodec> format;
    avTime duration;
};

// One canned track.
struct Track
{
    // Broken builds a video track without a frame rate, for an error in the middle of describing a
    // file.
    enum Kind { Video, Audio, Data, Broken } kind;
    std::string codecId;
    unsigned width = 320, height = 240, aspectX = 1, aspectY = 1;
    long long bitrate = 1000000;
    bool image = false;
};

inline Track video(
    const std::string& codec = "h264", unsigned w = 320, unsigned h = 240, unsigned ax = 1, unsigned ay = 1)
{
    // Only kind and codec are given here; the other fields keep their default member values until
    // they are overwritten below.
    Track t { Track::Video, codec };
    t.width = w;
    t.height = h;
    t.aspectX = ax;
    t.aspectY = ay;
    return t;
}
inline Track picture(unsigned w = 320, unsigned h = 240)
{
    // A picture is a video track whose image flag is set; the flag, not the codec name, is what
    // the format carries to mark it.
    Track t = video("png", w, h);
    t.image = true;
    return t;
}
inline Track audio(const std::string& codec = "aac")
{
    return Track { Track::Audio, codec };
}

// The constructor builds the file format and every stream up front, and the getters only hand them
// out. Asking twice for one index therefore gives the same stream object.
class FakeSource : public RefCountedObject<ClientAPI::IMediaSource>
{
public:
    // The duration is set in the initialiser list because make(), called from the body, copies it
    // into each stream.
    FakeSource(std::vector<Track> tracks, avTime duration, bool encrypted = false)
        : duration(duration)
    {
        file = Conf::IFormatFile::Create();
        KCore::Property& tree = file->GetProperty();
        // The opener tests expect this container name and this size back literally, so a change
        // here has to be made there too.
        tree.SetChildT(Conf::IFormatFile::TAG_CONTAINER, std::string("fake"));
        tree.SetChildT(Conf::IFormatFile::TAG_FORMAT_FILE_SIZE, 123456LL);
        tree.SetChildT(Conf::IFormatFile::TAG_ENCRYPTION, std::string(encrypted ? "cenc" : ""));
        // A track's place in the vector becomes its stream index, with data and broken tracks
        // counted as well.
        for (const Track& track : tracks)
            streams.push_back(make(track));
    }
    boost::intrusive_ptr<Conf::IFormatFile> GetFormatFile() const override { return file; }
    avTime GetDuration() const override { return duration; }
    int GetStreamCount() const override { return int(streams.size()); }
    boost::intrusive_ptr<Proc::IStreamRaw> GetStream(int index) const override
    {
        // An index outside the list throws, for instance 5 on a source with one track. The opener
        // has to turn that into a result without a raw stream.
        if (index < 0 || index >= GetStreamCount())
            throw std::out_of_range("no such track");
        return streams[std::size_t(index)];
    }

private:
    boost::intrusive_ptr<Proc::IStreamRaw> make(const Track& track)
    {
        // Broken shares the whole video branch and differs only in the frame rate left out at its
        // end.
        if (track.kind == Track::Video || track.kind == Track::Broken) {
            auto format = Conf::IFormatCodecVideo::Create();
            format->GetProperty().SetChildT(Conf::IFormatCodec::TAG_CODEC_ID, track.codecId);
            format->GetProperty().SetChildT(Conf::IFormatCodec::TAG_BITRATE, track.bitrate);
            format->GetProperty().SetChildT(Conf::IFormatCodecVideo::TAG_IMAGE_FLAG, track.image);
            format->InitByFrameAspect(track.width, track.height, track.aspectX, track.aspectY);
            if (track.kind == Track::Video) // a broken track misses its frame rate: reading it throws
                format->SetFrameRate(25, 1);
            // Each stream gets the duration of the whole source, so the tracks of one source
            // cannot differ in length.
            return new FakeRaw(Proc::IStreamRaw::MEDIA_VIDEO, format, duration);
        }
        if (track.kind == Track::Audio) {
            auto format = Conf::IFormatCodecAudio::Create();
            format->GetProperty().SetChildT(Conf::IFormatCodec::TAG_CODEC_ID, track.codecId);
            format->GetProperty().SetChildT(Conf::IFormatCodec::TAG_BITRATE, track.bitrate);
            // The same rate for every audio track; the track field test expects 48000 back.
            format->GetProperty().SetChildT(Conf::IFormatCodecAudio::TAG_SAMPLE_RATE, 48000LL);
            return new FakeRaw(Proc::IStreamRaw::MEDIA_AUDIO, format, duration);
        }
        // Data tracks land here: a plain format with just a codec id, and a media type that is
        // neither video nor audio.
        auto format = Conf::IFormatCodec::Create();
        format->GetProperty().SetChildT(Conf::IFormatCodec::TAG_CODEC_ID, track.codecId);
        return new FakeRaw(Proc::IStreamRaw::MEDIA_NEITHER, format, duration);
    }

    boost::intrusive_ptr<Conf::IFormatFile> file;
    avTime duration;
    // Filled once in the constructor; the position is the track index that GetStream takes.
    std::vector<boost::intrusive_ptr<Proc::IStreamRaw>> streams;
};

} // namespace OpenerTest
