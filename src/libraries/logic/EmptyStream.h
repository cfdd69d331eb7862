// EmptyStream: black picture and silence where the timeline has no clip.
//
// Descriptors: the gap engine binds every gap range to a blank `Media::Video` or `Media::Audio` that it takes from
// here (announced as added) and gives back (announced as removed); given-back descriptors are handed out again, so
// as many exist as gaps were ever in use at once.
// Streams: a consumer that adds a stream record whose `source` is a blank descriptor now handed out gets, from this
// provider as the record's owner, a blank stream of 4 s at once. The composition fills holes of any length with the
// static `create` operations.
// Owns: its three providers and every descriptor it made (deleted with it, also those still handed out). Never
// deletes the stream records it serves: their requesters do. GUI thread only.
#pragma once

#include "logic/StreamViews.h"
#include "logic/Timeline/BlankMedia.h"

#include "Media/View.h"

#include "Korrin/Proc/IStream.h"

#include <memory>
#include <set>

class EmptyStream : public Timeline::BlankMedia
{
public:
    class MediaProvider;
    template <class M, class I> class BaseProvider;
    class VideoProvider;
    class AudioProvider;

    EmptyStream();
    ~EmptyStream() override;

    const Media::Video* provideEmptyVideo() override;
    const Media::Audio* provideEmptyAudio() override;
    void finalizeVideo(const Media::Video* video) override;
    void finalizeAudio(const Media::Audio* audio) override;

    // Black frames of the descriptor's size at its frame rate, `duration` µs long; one frame is held for the whole
    // length. A duration below 1 µs, or a size or rate the processing library refuses, throws.
    static boost::intrusive_ptr<Korrin::Proc::IStreamVideo> create(const Media::Video* video, long long duration);
    // Silence in the descriptor's sample description, `duration` µs long; null when the library refuses it.
    static boost::intrusive_ptr<Korrin::Proc::IStreamAudio> create(const Media::Audio* audio, long long duration);

    // The length of the stream a served record gets.
    static constexpr long long ServedDurationUs = 4'000'000;

    bool isHandedOut(const Media::Video* video) const;
    bool isHandedOut(const Media::Audio* audio) const;

private:
    std::unique_ptr<MediaProvider> media;
    std::unique_ptr<VideoProvider> videoStreams;
    std::unique_ptr<AudioProvider> audioStreams;
};

class EmptyStream::MediaProvider : public Media::View<Media::Audio>, public Media::View<Media::Video>
{
public:
    MediaProvider();
    ~MediaProvider() override;

    const Media::Video* provideVideo();
    const Media::Audio* provideAudio();
    void finalizeVideo(const Media::Video* video);
    void finalizeAudio(const Media::Audio* audio);
    bool isUsed(const Media::Video* video) const { return usedVideos.count(const_cast<Media::Video*>(video)) != 0; }
    bool isUsed(const Media::Audio* audio) const { return usedAudios.count(const_cast<Media::Audio*>(audio)) != 0; }

private:
    std::set<Media::Video*> freeVideos;
    std::set<Media::Audio*> freeAudios;
    std::set<Media::Video*> usedVideos;
    std::set<Media::Audio*> usedAudios;
};

// The owner of the stream records of blank descriptors: takes a record whose source it serves and gives it a stream.
template <class M, class I> class EmptyStream::BaseProvider : public Stream::View<M, I>
{
public:
    using Record = Stream::Object<M, I>;

    BaseProvider() { Message::View<Record>::ownAllNewObjects(true); }

protected:
    void addRequested(Record* record) override
    {
        if (!isServing(record))
            return; // another owner of stream records takes it
        record->impl = provideStream(record);
        record->isAvailable = true;
        Message::View<Record>::addRequested(record);
    }
    void changeRequested(Record* record, Record* value) override
    {
        Message::View<Record>::changeRequested(record, value);
    }

    virtual boost::intrusive_ptr<I> provideStream(Record* record) = 0;
    virtual bool isServing(Record* record) = 0;
};

class EmptyStream::VideoProvider : public EmptyStream::BaseProvider<Media::Video, Korrin::Proc::IStreamVideo>
{
public:
    explicit VideoProvider(EmptyStream& owner);

protected:
    boost::intrusive_ptr<Korrin::Proc::IStreamVideo> provideStream(Record* record) override;
    bool isServing(Record* record) override;

private:
    EmptyStream& owner;
};

class EmptyStream::AudioProvider : public EmptyStream::BaseProvider<Media::Audio, Korrin::Proc::IStreamAudio>
{
public:
    explicit AudioProvider(EmptyStream& owner);

protected:
    boost::intrusive_ptr<Korrin::Proc::IStreamAudio> provideStream(Record* record) override;
    bool isServing(Record* record) override;

private:
    EmptyStream& owner;
};
