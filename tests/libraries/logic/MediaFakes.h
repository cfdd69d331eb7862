// The neighbours of the timeline controller, as small fakes that behave as the media controller, the blank-media
// provider and the composition controller do toward it: they own what they are handed and answer at once.
#pragma once

#include "logic/Timeline/BlankMedia.h"

#include "Composition/ViewBases.h"
#include "Media/View.h"
#include "Types/String.h"

#include <deque>
#include <memory>
#include <set>

namespace TimelineTest {

// Takes every new media file, keeps its own copy of the path, and opens or fails a file when the test says so.
class FakeMediaController : public Media::View<Media::File>
{
public:
    FakeMediaController()
        : Message::Details::Agent("Media::Controller::FileProvider", false)
    {
        Message::View<Media::File>::ownAllNewObjects(true);
    }
    ~FakeMediaController() override
    {
        // Forget first: the view's hooks still read the records.
        const std::map<const Media::File*, Media::File*> known = knownObjects();
        for (const auto& entry : known)
            fileForget(entry.first);
        for (const auto& entry : known)
            delete entry.second;
    }

    // Opens a file: one video track of `videoLength` (none for 0; a still picture if `image`), one audio track of
    // `audioLength` (none for 0).
    void open(const Media::File* file, long long videoLength, long long audioLength, bool image = false)
    {
        auto chain = fileChange(file);
        chain.value->isOpened = true;
        if (videoLength > 0 || image) {
            videos.push_back(std::make_unique<Media::File::Track::Video>());
            videos.back()->length = videoLength;
            videos.back()->isImage = image;
            chain.value->videoTracks.push_back(videos.back().get());
        }
        if (audioLength > 0) {
            audios.push_back(std::make_unique<Media::File::Track::Audio>());
            audios.back()->length = audioLength;
            chain.value->audioTracks.push_back(audios.back().get());
        }
    }
    void fail(const Media::File* file)
    {
        auto chain = fileChange(file);
        chain.value->isFailed = true;
    }

    std::vector<const Media::File*> files() const
    {
        std::vector<const Media::File*> owned;
        for (const auto& entry : knownObjects()) {
            if (entry.second)
                owned.push_back(entry.first);
        }
        return owned;
    }
    const Media::File* fileNamed(const QString& path) const
    {
        for (const Media::File* file : files()) {
            if (file->path && *file->path == path)
                return file;
        }
        return nullptr;
    }
    int removed = 0;

protected:
    void addRequested(Media::File* file) override
    {
        paths.push_back(file->path ? Types::String(*file->path) : Types::String());
        file->path = &paths.back();
        Message::View<Media::File>::addRequested(file);
    }
    void removeRequested(Media::File* file) override
    {
        Message::View<Media::File>::removeRequested(file);
        ++removed;
        delete file;
    }

private:
    Message::View<Media::File>::SetterChain fileChange(const Media::File* file) { return change(file); }

    std::deque<Types::String> paths;
    std::deque<std::unique_ptr<Media::File::Track::Video>> videos;
    std::deque<std::unique_ptr<Media::File::Track::Audio>> audios;
};

// Takes every new composition and applies its change requests as any owner does.
class FakeCompositionController : public Composition::CompositionView
{
public:
    FakeCompositionController()
        : Message::Details::Agent("Composition::Controller", false)
    {
        Message::View<Composition::Object>::ownAllNewObjects(true);
    }
    std::vector<const Composition::Object*> compositions() const
    {
        std::vector<const Composition::Object*> owned;
        for (const auto& entry : Message::View<Composition::Object>::knownObjects())
            owned.push_back(entry.first);
        return owned;
    }
};

// Blank descriptors from a pool, counted so tests can see that every one handed out comes back.
class FakeBlankMedia : public Timeline::BlankMedia
{
public:
    struct Counts
    {
        int videoOut = 0;
        int audioOut = 0;
    };
    explicit FakeBlankMedia(Counts& counts)
        : counts(counts)
    { }
    const Media::Video* provideEmptyVideo() override
    {
        ++counts.videoOut;
        return &video;
    }
    const Media::Audio* provideEmptyAudio() override
    {
        ++counts.audioOut;
        return &audio;
    }
    void finalizeVideo(const Media::Video*) override { --counts.videoOut; }
    void finalizeAudio(const Media::Audio*) override { --counts.audioOut; }

private:
    Counts& counts;
    Media::Video video;
    Media::Audio audio;
};

} // namespace TimelineTest
