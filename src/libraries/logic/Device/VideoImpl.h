// Device::Controller::VideoImpl: the playback windows of the video outputs.
//
// For each output the owner relates to a frame widget (the frame must have a layout), a playback window of the player
// engine is embedded in the frame and published as the output's IVideoRenderer; disconnecting the frame withdraws
// the renderer first, then drops the window, whose container goes with its last reference. The QObject related to
// the output receives the window's events first (an event filter) and is asked to toggle full screen.
// Full screen moves the frame into a parentless black window shown full screen on the primary screen, watched by an
// FSWindowController; leaving it moves the frame back to the end of its former parent's layout. Calls for an output
// whose frame is not connected, leaving full screen without a full-screen window and a second output in full screen
// are ignored. GUI thread only.
#pragma once

#include "logic/Device/Controller.h"

#include "Connection/View.h"
#include "Korrin/Native/FSWindowController.h"
#include "Korrin/Player/Renderers.h"
#include "Korrin/Player/VideoPlaybackOpenglWindow.h"
#include "Korrin/Proc/IData.h"

#include <QFrame>
#include <QMap>
#include <QPair>
#include <QPointer>
#include <QWidget>

namespace Device {

class Controller::VideoImpl : public Connection::View<Output<Media::Video>, QFrame>,
                              public Connection::View<Output<Media::Video>, QObject>,
                              public Connection::View<Output<Media::Video>, Korrin::Player::IVideoRenderer>
{
public:
    using VideoOutput = Output<Media::Video>;

    explicit VideoImpl(Controller& controller);
    ~VideoImpl() override;

    void outputAdded(const VideoOutput* output);
    void outputRemoved(const VideoOutput* output);
    void changeFullScreen(const VideoOutput* output);
    void changePaddingColor(const VideoOutput* output);
    // Hands the picture (null: none) to the renderer of the first observed video output.
    void setOverlayImage(boost::intrusive_ptr<Korrin::Proc::IDataVideo> picture,
        Korrin::Player::IVideoRenderer::AlignmentFlag alignment);

    // What the controller holds, for tests.
    Korrin::Player::VideoPlaybackOpenglWindow* windowOf(const VideoOutput* output) const;
    QWidget* fullScreenWindow() const { return fullScreenHost; }
    int heldOutputCount() const;

protected:
    void connectionAdded(const VideoOutput* output, const QFrame* frame) override;
    void connectionRemoved(const VideoOutput* output, const QFrame* frame) override;
    void connectionAdded(const VideoOutput* output, const QObject* object) override;
    void connectionRemoved(const VideoOutput* output, const QObject* object) override;
    using Connection::View<VideoOutput, QFrame>::connectionAdded;
    using Connection::View<VideoOutput, QFrame>::connectionRemoved;
    using Connection::View<VideoOutput, QObject>::connectionAdded;
    using Connection::View<VideoOutput, QObject>::connectionRemoved;

private:
    using FrameRelation = Connection::View<VideoOutput, QFrame>;
    using EventRelation = Connection::View<VideoOutput, QObject>;
    using RendererRelation = Connection::View<VideoOutput, Korrin::Player::IVideoRenderer>;

    void enterFullScreen(const VideoOutput* output);
    void leaveFullScreen(const VideoOutput* output);

    Controller& controller;
    QMap<const VideoOutput*, boost::intrusive_ptr<Korrin::Player::IVideoRenderer>> renderers;
    QMap<const VideoOutput*, boost::intrusive_ptr<Korrin::Player::VideoPlaybackOpenglWindow>> windows;
    QMap<const VideoOutput*, QObject*> eventObjects;
    QMap<const VideoOutput*, QPair<QWidget*, QFrame*>> frames;
    QPointer<QWidget> fullScreenHost;
    QPointer<Korrin::Native::FSWindowController> fullScreenWatcher;
    const VideoOutput* fullScreenOutput = nullptr;
};

} // namespace Device
