// Core::FileOpenerImpl: describes one media file through the platform's media sources, or fetches the raw stream of
// one of its tracks.
//
// A whole-file run (track index -1) reads the container's name, size and length, appends one record per usable
// video and audio track in file order and keeps the raw stream of the first video track (else of the first audio
// track). Tracks without a codec id, VP6F and ANSI tracks, and JPEG 2000 tracks and still pictures that give no
// frame get no record.
// A whole-file run that fails half-way, or finds no usable track, keeps no raw stream, so its file fails; an encrypted
// file gives nothing. A run for one track fills name, size, length and that track's raw stream only. A run that gives
// no raw stream says why (failure()): the file missing or unreadable, not media, encrypted, a picture too large or
// damaged, or no usable track.
// Runs once on a worker thread and touches only its own members; read on the GUI thread after its task finished.
#pragma once

#include "logic/Media/FileOpener.h"

#include "Korrin/ClientAPI/OpenSource.h"
#include "Types/String.h"

#include <functional>

namespace Core {

class FileOpenerImpl : public Media::FileOpener
{
public:
    // Where sources and test decoders come from: the platform's, unless a test gives its own.
    struct Sources
    {
        std::function<boost::intrusive_ptr<Korrin::ClientAPI::IMediaSource>(const Korrin::ioPath&)> openSource;
        std::function<boost::intrusive_ptr<Korrin::Proc::IStreamVideo>(boost::intrusive_ptr<Korrin::Proc::IStreamRaw>)>
            decodeVideo;
        static Sources platform();
    };

    FileOpenerImpl(const Types::String& path, int trackIndex, Sources media = Sources::platform());

    void execute() override;

    long long fileSize() const override { return size; }
    long long fileLength() const override { return length; }
    std::string fileFormat() const override { return format; }
    QList<::Media::File::Track::Video> videoTracks() const override { return videos; }
    QList<::Media::File::Track::Audio> audioTracks() const override { return audios; }
    boost::intrusive_ptr<Korrin::Proc::IStreamRaw> streamRaw() const override { return raw; }
    int streamRawTrackIndex() const override { return trackIndex; }
    ::Media::OpenFailure failure() const override { return why; }

    // The display aspect of a picture of `width` x `height` with the pixel aspect x:y, reduced. A pair too large
    // for the record falls back to width:height reduced.
    static std::pair<int, int> displayAspect(unsigned width, unsigned height, unsigned x, unsigned y);
    // Bits per second as the track record holds them: clamped, never cut.
    static int clampBitrate(long long bitrate);

private:
    void open();
    void extractVideoTrack(int index, const boost::intrusive_ptr<Korrin::Proc::IStreamRaw>& stream);
    void extractAudioTrack(int index, const boost::intrusive_ptr<Korrin::Proc::IStreamRaw>& stream);
    bool decodesAFrame(const boost::intrusive_ptr<Korrin::Proc::IStreamRaw>& stream);
    // Why nothing came of a run that found no more specific reason.
    ::Media::OpenFailure::Reason unusableBecause() const;

    Types::String path;
    long long size = 0;
    long long length = 0;
    std::string format;
    QList<::Media::File::Track::Video> videos;
    QList<::Media::File::Track::Audio> audios;
    int trackIndex;
    boost::intrusive_ptr<Korrin::Proc::IStreamRaw> raw;
    Sources media;
    bool sourceOpened = false;
    ::Media::OpenFailure why;
};

} // namespace Core
