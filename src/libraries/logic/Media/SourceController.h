// Media::SourceController: turns the source material of a composition range into the processing stream that the
// composition places on its time map, and makes the thumbnails of video ranges.
//
// It answers two requests per medium (Media/SourceMessages.h) about any `Media::Source`, synchronously and without
// keeping anything between them:
//  - video: shrink the decoded stream to the output size where that saves work (still pictures always), turn it by
//    the source's quarter turns, add the clip's effects, then hold a still picture for the range at 25 frames per
//    second, or cut the source's interval and change its speed to the range's length;
//  - audio: volume, cut, speed, then effects;
//  - thumbnails (video): one frame of the shrunk and turned stream, resized and converted to a 24-bit RGB picture.
// Filters are added only where they change something. A request that fails (the processing library, a still held
// for less than 1 µs) gets no answer: the requester's result stays empty.
// Owns: its two agents. Created by main after the timeline controller. GUI thread only.
#pragma once

#include "logic/Media/SourceMessages.h"

#include "Message/Publisher.h"
#include "Message/Subscriber.h"

#include "Korrin/Conf/SampleInfo.h"
#include "Korrin/Proc/IStream.h"
#include "Korrin/Proc/SettingsResizer.h"
#include "Types/Image.h"

#include <QObject>

#include <memory>

namespace Media {

template <class M, class I, class S>
class BaseController
    : public Message::Subscriber<Details::StreamBuildRequest<M, I, S>, Details::PreviewGenerateRequest<M, I, S>>,
      public Message::Publisher<Details::StreamBuildNotification<M, I>, Details::PreviewGenerateNotification<M>>
{
public:
    using StreamPtr = boost::intrusive_ptr<I>;

    BaseController() { this->subscribe(static_cast<const Media::Source<M>*>(nullptr)); }

    void notify(const Details::StreamBuildRequest<M, I, S>& request) override
    {
        const StreamPtr built = request.source && request.stream
            ? buildStream(request.source, request.settings, request.stream, request.duration)
            : StreamPtr();
        this->publish(Details::StreamBuildNotification<M, I>(request.source, built));
    }
    virtual StreamPtr buildStream(
        const Media::Source<M>* source, const S& settings, const StreamPtr& stream, long long duration)
        = 0;
    virtual Types::Image* generatePreview(const Media::Source<M>* source, const S& settings, const StreamPtr& stream)
        = 0;
    void notify(const Details::PreviewGenerateRequest<M, I, S>& request) override
    {
        std::unique_ptr<Types::Image> image(request.source && request.stream
                ? generatePreview(request.source, request.settings, request.stream)
                : nullptr);
        // The picture goes to whoever takes it from the answer; one that reaches nobody is freed here.
        if (this->publish(Details::PreviewGenerateNotification<M>(request.source, image.get())) > 0)
            image.release();
    }
};

class SourceController : public QObject
{
    Q_OBJECT

public:
    class VideoSourceController
        : public BaseController<Media::Video, Korrin::Proc::IStreamVideo, Korrin::Proc::SettingsResizer>
    {
    public:
        VideoSourceController();
        StreamPtr buildStream(const Media::Source<Media::Video>* source, const Korrin::Proc::SettingsResizer& settings,
            const StreamPtr& stream, long long duration) override;
        Types::Image* generatePreview(const Media::Source<Media::Video>* source,
            const Korrin::Proc::SettingsResizer& settings, const StreamPtr& stream) override;
        // Length and speed: a still held for `duration` µs, or the source's interval brought to it.
        virtual StreamPtr resizeStream(
            const Media::Source<Media::Video>* source, const StreamPtr& stream, long long duration);

    private:
        StreamPtr prepareStream(const Media::Source<Media::Video>* source,
            const Korrin::Proc::SettingsResizer& settings, const StreamPtr& stream);
        StreamPtr applyEffects(const Media::Source<Media::Video>* source, const StreamPtr& stream);
    };

    class AudioSourceController
        : public BaseController<Media::Audio, Korrin::Proc::IStreamAudio, Korrin::Conf::SampleInfo>
    {
    public:
        AudioSourceController();
        StreamPtr buildStream(const Media::Source<Media::Audio>* source, const Korrin::Conf::SampleInfo& settings,
            const StreamPtr& stream, long long duration) override;
        // Audio has no thumbnails: always null.
        Types::Image* generatePreview(const Media::Source<Media::Audio>* source,
            const Korrin::Conf::SampleInfo& settings, const StreamPtr& stream) override;

    private:
        StreamPtr applyEffects(const Media::Source<Media::Audio>* source, const StreamPtr& stream);
    };

    SourceController();
    ~SourceController() override;

    // Clockwise quarter turns of an angle in degrees: floor(angle / 90), modulo 4.
    static int quarterTurns(int angle);

private:
    std::unique_ptr<VideoSourceController> video;
    std::unique_ptr<AudioSourceController> audio;
};

} // namespace Media
