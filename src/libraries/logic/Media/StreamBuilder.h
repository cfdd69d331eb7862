// Media::StreamBuilder and Media::PreviewGenerator: the calling side of the media source controller's requests.
// Each is made on the caller's stack with everything its request needs; the constructor publishes the request about
// its one source, and the answer is in the requester when the constructor returns:
//
//     Media::StreamBuilder<Media::Video, Korrin::Proc::IStreamVideo, Korrin::Proc::SettingsResizer>
//         builder(source, decoded, resize, durationUs);
//     boost::intrusive_ptr<Korrin::Proc::IStreamVideo> stream = builder.stream();
//
// With no source controller, or when the controller could not build, the result is empty. The preview generator
// owns the picture it received and deletes it with itself: a caller that keeps the picture copies it first.
// GUI thread only.
#pragma once

#include "logic/Media/SourceMessages.h"

#include "Message/Publisher.h"
#include "Message/Subscriber.h"
#include "Types/Image.h"

#include <memory>

namespace Media {

template <class M, class I, class S>
class StreamBuilder : public Message::Subscriber<Details::StreamBuildNotification<M, I>>,
                      public Message::Publisher<Details::StreamBuildRequest<M, I, S>>
{
public:
    // `settings` must outlive the constructor call; `duration` in µs.
    StreamBuilder(const Media::Source<M>* source, boost::intrusive_ptr<I> stream, const S& settings, long long duration)
        : Message::Details::Agent("StreamBuilder", true)
    {
        this->subscribe(source);
        this->publish(Details::StreamBuildRequest<M, I, S>(source, std::move(stream), settings, duration));
    }
    StreamBuilder(const StreamBuilder&) = delete;
    StreamBuilder& operator=(const StreamBuilder&) = delete;

    const boost::intrusive_ptr<I>& stream() const { return built; }

    void notify(const Details::StreamBuildNotification<M, I>& answer) override { built = answer.stream; }

private:
    boost::intrusive_ptr<I> built;
};

template <class M, class I, class S>
class PreviewGenerator : public Message::Subscriber<Details::PreviewGenerateNotification<M>>,
                         public Message::Publisher<Details::PreviewGenerateRequest<M, I, S>>
{
public:
    PreviewGenerator(const Media::Source<M>* source, boost::intrusive_ptr<I> stream, const S& settings)
        : Message::Details::Agent("PreviewGenerator", true)
    {
        this->subscribe(source);
        this->publish(Details::PreviewGenerateRequest<M, I, S>(source, std::move(stream), settings));
    }
    PreviewGenerator(const PreviewGenerator&) = delete;
    PreviewGenerator& operator=(const PreviewGenerator&) = delete;

    // The picture received, null when none came; it lives as long as the generator.
    const Types::Image* image() const { return received.get(); }

    void notify(const Details::PreviewGenerateNotification<M>& answer) override { received.reset(answer.image); }

private:
    std::unique_ptr<Types::Image> received;
};

} // namespace Media
