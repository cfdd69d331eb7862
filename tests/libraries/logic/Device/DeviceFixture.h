// The output device controller as the program sets it up, with a stand-in of the player view (its frame and its
// event object related to the video output), and a way to read back what the screen shows of a playback window.
// Shared by the tests of what is shown over the preview video.
#pragma once

#include "logic/Device/Controller.h"
#include "logic/Device/VideoImpl.h"

#include "Connection/Synchronizer.h"
#include "Connection/View.h"
#include "Device/View.h"

#include "Korrin/Player/Renderers.h"

#include <QFrame>
#include <QImage>
#include <QObject>
#include <QRgb>
#include <QString>
#include <QWidget>

#include <functional>

class QWindow;

namespace DeviceTest {

using VideoOutput = Device::Output<Media::Video>;

// What the screen shows of a window, once the condition holds (the window paints on the event loop).
QImage grabWhen(QWindow* window, const std::function<bool(const QImage&)>& condition, int ms = 10000);

// Runs what was queued for the GUI thread, then the deletions it asked for (the window's container goes this way).
void flushDeletions();

bool near(QRgb pixel, int r, int g, int b, int tolerance = 2);

// Saves `image` as `name` in the test artefacts folder.
void saveArtefact(const QImage& image, const QString& name);

// The player view's event receiver: it sees the window's events first and toggles full screen on request.
class EventObject : public QObject
{
    Q_OBJECT

public:
    Q_INVOKABLE void toggleFullScreen();
    bool eventFilter(QObject*, QEvent* event) override;

    std::function<void()> onToggle;
    int toggles = 0;
    int presses = 0;
};

// The player view: owns the video output, lays out a frame for the picture and relates the output to the frame and
// to its event object, as its form does.
class PlayerView : public Device::View<VideoOutput>,
                   public Connection::View<VideoOutput, QFrame>,
                   public Connection::View<VideoOutput, QObject>
{
public:
    PlayerView();
    ~PlayerView() override;

    void connectFrame();
    void disconnectFrame();
    void connectEvents();
    void edit(const std::function<void(VideoOutput&)>& change);
    void remove();

    VideoOutput output;
    QWidget form;
    QFrame* frame = nullptr;
    EventObject events;
};

// Follows the renderer relation as the playback side does.
class RendererWatcher : public Device::View<VideoOutput>,
                        public Connection::View<VideoOutput, Korrin::Player::IVideoRenderer>
{
public:
    RendererWatcher();
    const Korrin::Player::IVideoRenderer* rendererOf(const VideoOutput* output) const;
    int removals = 0;

protected:
    void outputAdded(const VideoOutput* output) override;
    void connectionRemoved(const VideoOutput*, const Korrin::Player::IVideoRenderer*) override;
    using Device::View<VideoOutput>::outputAdded;
    using Connection::View<VideoOutput, Korrin::Player::IVideoRenderer>::connectionRemoved;
};

// The device controller with the null sound output and the media core it needs.
struct Devices
{
    Devices();

    Connection::Synchronizer synchronizer;
    Device::Controller controller;
    RendererWatcher watcher;
};

// The playback window the controller made for `output`, or null.
QWindow* windowOf(Devices& devices, const VideoOutput* output);

} // namespace DeviceTest
