// Device::Controller: turns the preview output records into real devices.
//
// Observes (never owns) every video and audio output record, whoever owns it:
//  - a video output gets a playback window of the player engine once its owner relates it to a frame widget: the
//    window is embedded in the frame, painted around the picture with the output's padding colour, and moved to a
//    black full-screen window of its own while the output's fullScreen is on (VideoImpl);
//  - an audio output gets an audio output device that follows the output's volume (AudioImpl).
// Publishes each device's renderer as a relation from the output to the renderer interface; the playback side takes
// the renderers from there.
// Answers: DisplayOverlayImageRequest about any object, by showing the picture over the video of the first video
// output, or taking it away.
// GUI thread only.
#pragma once

#include "Device/OverlayImage.h"
#include "Device/View.h"
#include "Message/Subscriber.h"

#include "Korrin/Player/IVideoRenderer.h"

namespace Device {

class Controller : public Device::View<Output<Media::Video>>,
                   public Device::View<Output<Media::Audio>>,
                   public Message::Subscriber<DisplayOverlayImageRequest>
{
public:
    class VideoImpl;
    class AudioImpl;

    // The overlay's placement: centred over the picture.
    static constexpr Korrin::Player::IVideoRenderer::AlignmentFlag OverlayAlignment = 36;

    Controller();
    ~Controller() override;
    Controller(const Controller&) = delete;
    Controller& operator=(const Controller&) = delete;

    void notify(const DisplayOverlayImageRequest& request) override;

    VideoImpl& video() { return *videoImpl; }
    AudioImpl& audio() { return *audioImpl; }

protected:
    void outputAdded(const Output<Media::Video>* output) override;
    void outputRemoved(const Output<Media::Video>* output) override;
    void outputChanged(const Output<Media::Video>* now, const Output<Media::Video>* before) override;
    void outputAdded(const Output<Media::Audio>* output) override;
    void outputRemoved(const Output<Media::Audio>* output) override;
    void outputChanged(const Output<Media::Audio>* now, const Output<Media::Audio>* before) override;
    using Device::View<Output<Media::Video>>::outputAdded;
    using Device::View<Output<Media::Video>>::outputRemoved;
    using Device::View<Output<Media::Video>>::outputChanged;
    using Device::View<Output<Media::Audio>>::outputAdded;
    using Device::View<Output<Media::Audio>>::outputRemoved;
    using Device::View<Output<Media::Audio>>::outputChanged;

private:
    friend class AudioImpl;

    VideoImpl* videoImpl = nullptr;
    AudioImpl* audioImpl = nullptr;
};

// The volume of an audio output as the device's percent: the product truncated, 0 for what is no number, at most 100.
int volumePercent(double volume);

} // namespace Device
