#pragma once

#include "Composition/Object.h"
#include "Media/Audio.h"
#include "Media/Object.h"
#include "Media/Video.h"
#include "Types/Archived.h"

#include <deque>

namespace Media {

// Why a file could not be used, as the media side found it; the interface puts it in words. Kept for the run only.
struct OpenFailure
{
    enum Reason {
        None, // not failed, or failed for no reason known
        Missing, // nothing at the path
        NotAFile, // a folder or a device
        Unreadable, // there, but it can not be read (no permission)
        NotMedia, // no container the program reads
        Encrypted, // protected by encryption
        NoUsableTrack, // no picture or sound the program can use
        Damaged, // its picture can not be decoded (cut short)
        PictureTooLarge, // the picture is larger than decoding allows
        Changed, // the file is no longer the one that was opened
    };
    Reason reason = None;
    int width = 0, height = 0; // PictureTooLarge: the picture's size
    int largestWidth = 0, largestHeight = 0; // and the largest picture of its shape that can be opened

    bool operator==(const OpenFailure& other) const
    {
        return reason == other.reason && width == other.width && height == other.height
            && largestWidth == other.largestWidth && largestHeight == other.largestHeight;
    }
};

// A media file as the media controller opens it. Others create a record with a path and `isOpening` and hand it over
// with an add request; the owner opens it in the background and fills in tracks, size, format and a composition that
// describes the whole file. A record owns none of its pointers: copies share the path, the tracks and the composition.
class File : public Object, public Serialize::ISerializable
{
    SPLICERLY_ARCHIVED(File, "File")

public:
    // One track of an opened file.
    class Track : public virtual Serialize::ISerializable
    {
        SPLICERLY_ARCHIVED(Track, "Track")

    public:
        class Video;
        class Audio;

        const File* file = nullptr;
        int index = 0; // as the opener numbers the file's tracks
        long long length = 0; // milliseconds
        std::string codecId;
        int bitrate = 0;
    };

    // On an add request the owner copies the text into storage of its own and points `path` there (an empty path
    // when there was none): the sender's string need only live until the request is delivered.
    const Types::String* path = nullptr;
    long long size = 0; // bytes
    std::string format; // container format
    bool isOpening = false; // the file is wanted open
    bool isOpened = false;
    bool isFailed = false;
    std::deque<const Track::Video*> videoTracks;
    std::deque<const Track::Audio*> audioTracks;
    const Composition::Object* composition = nullptr;
    OpenFailure failure; // why `isFailed`; not archived: a file read with a project is opened again

    // Every field back to its default; the record keeps its id.
    void toDefaults() { *this = File(); }
};

class File::Track::Video : public File::Track, public Media::Video
{
    SPLICERLY_ARCHIVED(Video, "VideoTrack")

public:
    bool isImage = false; // a still picture
};

class File::Track::Audio : public File::Track, public Media::Audio
{
    SPLICERLY_ARCHIVED(Audio, "AudioTrack")
};

template <class Archive> void File::Track::InteractionWithArchive(Archive& archive)
{
    Types::Archived::field(archive, "file", file);
    Types::Archived::field(archive, "index", index);
    Types::Archived::field(archive, "length", length);
    Types::Archived::field(archive, "codecId", codecId);
    Types::Archived::field(archive, "bitrate", bitrate);
}

template <class Archive> void File::Track::Video::InteractionWithArchive(Archive& archive)
{
    Types::Archived::base<Media::Video>(archive, *this);
    Types::Archived::base<File::Track>(archive, *this);
    Types::Archived::field(archive, "isImage", isImage);
}

template <class Archive> void File::Track::Audio::InteractionWithArchive(Archive& archive)
{
    Types::Archived::base<Media::Audio>(archive, *this);
    Types::Archived::base<File::Track>(archive, *this);
}

template <class Archive> void File::InteractionWithArchive(Archive& archive)
{
    Types::Archived::field(archive, "path", path);
    Types::Archived::field(archive, "size", size);
    Types::Archived::field(archive, "format", format);
    Types::Archived::field(archive, "isOpening", isOpening);
    Types::Archived::field(archive, "isOpened", isOpened);
    Types::Archived::field(archive, "isFailed", isFailed);
    Types::Archived::field(archive, "videoTracks", videoTracks);
    Types::Archived::field(archive, "audioTracks", audioTracks);
    Types::Archived::field(archive, "composition", composition);
}

} // namespace Media

SPLICERLY_REGISTER_ARCHIVED(Media::File)
SPLICERLY_REGISTER_ARCHIVED(Media::File::Track)
SPLICERLY_REGISTER_ARCHIVED(Media::File::Track::Video)
SPLICERLY_REGISTER_ARCHIVED(Media::File::Track::Audio)
