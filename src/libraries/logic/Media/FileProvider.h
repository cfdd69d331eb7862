// Media::Controller::FileProvider: the owner of every media file.
//
// Another part creates a file with a path and `isOpening` and hands it over with an add request; the provider copies
// the path (the file's `path` then points at the provider's copy), opens the file in a file-opening task and, when
// the task ends, fills in tracks, size, format and the file's own composition: one range from 0 to the file's
// length. Observers see, in order: `Added` for each video and then each audio track format, `Added` for the range and
// the composition, then the file's `Changed` (fileOpened, or fileFailed when nothing usable came out).
// For a decoded stream of a track it opens the file again for that track alone; the re-opening must find the length
// the file had, or the file has changed on disk and is marked failed.
// Owns: the files, from their add request to their removal, which deletes them with their tracks, composition and
// range. Ignores change requests for files (nothing sends them). GUI thread only; logs as "Media::Controller".
#pragma once

#include "logic/Media/BaseProvider.h"
#include "logic/Media/FileEngine.h"

#include "Composition/View.h"
#include "Media/View.h"

namespace Media {

class Controller::FileProvider : public Media::View<Media::File>,
                                 public Composition::View,
                                 public BaseProvider<Controller::FileEngine, Media::File, Media::FileOpener>
{
public:
    explicit FileProvider(Controller& controller);
    // Files still owned are released with everything made for them.
    ~FileProvider() override;

    void finalize(Media::FileOpener* opener);
    void requestRawStream(const Media::Video* format);
    void requestRawStream(const Media::Audio* format);
    // The track's decoding failed: the file is marked failed (once), with one log line.
    void failTrack(const Media::Video* format);
    void failTrack(const Media::Audio* format);

    // The file's own composition: every track format, one range from 0 to `length` ms.
    static Composition::Object* compositionFromFile(const Media::File* file, long long length);

protected:
    void addRequested(Media::File* file) override;
    void changeRequested(Media::File* file, Media::File* value) override;
    void removeRequested(Media::File* file) override;

private:
    FileEngine* attach(const Media::File* key, Media::File* value);
    void detach(FileEngine* engine);
    void openWhole(FileEngine* engine);
    void reopenTrack(const Media::File::Track* track);
    void fail(const Media::File::Track* track);
    template <class Format> void own(Format* format);

    std::map<const Media::Video*, const Media::File::Track::Video*> videoTracks;
    std::map<const Media::Audio*, const Media::File::Track::Audio*> audioTracks;
};

} // namespace Media
