/*
 * Gives each video output an engine window inside its frame widget and moves that frame to a
 * full-screen host and back. The frame relation creates and removes the window; the event relation
 * attaches an event filter to it, so the frame has to be connected first. The maps of windows,
 * renderers, frames and event objects share the output as their key, and the other methods look it
 * up there and do nothing when it is absent. One host serves the whole object, so only one output
 * can be in full screen at a time.
 */
#include "logic/Device/VideoImpl.h"

#include <QColor>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLayout>
#include <QPalette>
#include <QScreen>
#include <QWindow>

#include <glog/logging.h>

namespace Device {

namespace {

// Without a screen the result is an empty rectangle rather than an access to a missing first
// entry.
QRect primaryScreenArea()
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    return screens.isEmpty() ? QRect() : screens.first()->availableGeometry();
}

} // namespace

Controller::VideoImpl::VideoImpl(Controller& controller)
    : Message::Details::Agent(controller.agentName(), false)
    , controller(controller)
{ }

Controller::VideoImpl::~VideoImpl()
{
    delete fullScreenWatcher;
    delete fullScreenHost;
}

void Controller::VideoImpl::outputAdded(const VideoOutput* output)
{
    // Indexing alone enters the output as a source in both relations before it has a target.
    FrameRelation::change().value->src2tgt[output];
    EventRelation::change().value->src2tgt[output];
}

void Controller::VideoImpl::outputRemoved(const VideoOutput* output)
{
    // Events go first: their removal looks up the window and the frame, which the removal of the
    // frame relation erases.
    EventRelation::removeSource(output);
    FrameRelation::removeSource(output);
}

void Controller::VideoImpl::connectionAdded(const VideoOutput* output, const QFrame* target)
{
    if (windows.contains(output))
        return; // one frame per output
    auto* frame = const_cast<QFrame*>(target);
    // Remembered now, while the frame is in its normal place, so that leaveFullScreen can return
    // it there.
    QWidget* parent = frame->parentWidget();
    const boost::intrusive_ptr<Korrin::Player::VideoPlaybackOpenglWindow> window
        = new Korrin::Player::VideoPlaybackOpenglWindow(frame);
    window->SetResizeMode(Korrin::Player::FitWithPadding);
    // The container is a child of the frame, so the engine window travels with the frame into full
    // screen and back.
    QWidget* container = QWidget::createWindowContainer(window->window(), frame);
    if (frame->layout()) {
        frame->layout()->addWidget(container);
    } else {
        LOG(WARNING) << controller.agentName() << ": the frame of a video output has no layout";
        // Without a layout the size is set just once, from the frame's present rectangle.
        container->setGeometry(frame->rect());
        container->show();
    }
    frames[output] = qMakePair(parent, frame);
    windows[output] = window;
    renderers[output] = window;
    RendererRelation::addConnection(output, window.get());
    // Has to follow the entry in windows, where changePaddingColor finds the window.
    changePaddingColor(output);
}

void Controller::VideoImpl::connectionRemoved(const VideoOutput* output, const QFrame*)
{
    if (!renderers.contains(output))
        return;
    // The playback side drops the renderer while this removal is delivered, before the window goes.
    RendererRelation::removeConnection(output, renderers[output].get());
    // Full screen must end before the entries are erased, because leaveFullScreen needs the frame
    // and its old parent from frames.
    if (fullScreenOutput == output)
        leaveFullScreen(output);
    renderers.remove(output);
    windows.remove(output);
    frames.remove(output);
}

void Controller::VideoImpl::connectionAdded(const VideoOutput* output, const QObject* target)
{
    // With no window yet, the object is neither installed nor remembered.
    const auto window = windows.constFind(output);
    if (window == windows.constEnd() || !window.value()->window())
        return;
    auto* object = const_cast<QObject*>(target);
    window.value()->window()->installEventFilter(object);
    eventObjects[output] = object;
}

// The filter may sit on the frame or on the full-screen host, depending on earlier switches, and
// on the window as well. It is removed from all three; Qt ignores the request where it was not
// installed.
void Controller::VideoImpl::connectionRemoved(const VideoOutput* output, const QObject*)
{
    const auto found = eventObjects.find(output);
    if (found == eventObjects.end())
        return;
    QObject* object = found.value();
    const auto window = windows.constFind(output);
    if (window != windows.constEnd() && window.value()->window())
        window.value()->window()->removeEventFilter(object);
    if (frames.contains(output))
        frames[output].second->removeEventFilter(object);
    if (fullScreenHost)
        fullScreenHost->removeEventFilter(object);
    eventObjects.erase(found);
}

void Controller::VideoImpl::changePaddingColor(const VideoOutput* output)
{
    const auto window = windows.constFind(output);
    if (window == windows.constEnd())
        return;
    // The alpha part is dropped: 0xFF102030 is passed on as 16, 32, 48.
    const QRgb colour = output->paddingColor;
    window.value()->SetBackgroundColor(uint8_t(qRed(colour)), uint8_t(qGreen(colour)), uint8_t(qBlue(colour)));
}

void Controller::VideoImpl::changeFullScreen(const VideoOutput* output)
{
    if (output->fullScreen)
        enterFullScreen(output);
    else
        leaveFullScreen(output);
}

void Controller::VideoImpl::enterFullScreen(const VideoOutput* output)
{
    // A second output is refused while another one holds the full screen. The same output may
    // enter again and then reuses the host with a new watcher.
    if (!frames.contains(output) || (fullScreenOutput && fullScreenOutput != output))
        return;
    QFrame* frame = frames[output].second;
    if (fullScreenWatcher) {
        // Each stay in full screen gets a watcher of its own; the old one must not take the showing below for a
        // request to leave.
        fullScreenHost->removeEventFilter(fullScreenWatcher);
        fullScreenWatcher->deleteLater();
        fullScreenWatcher = nullptr;
    }
    if (!fullScreenHost) {
        auto* host = new QWidget(nullptr);
        QPalette palette = host->palette();
        palette.setColor(QPalette::All, QPalette::Window, Qt::black);
        host->setPalette(palette);
        host->setAutoFillBackground(true);
        new QHBoxLayout(host);
        fullScreenHost = host;
    }
    // Adding the frame to this layout also makes the host its parent, which takes it out of its
    // normal place.
    fullScreenHost->layout()->addWidget(frame);
    // In full screen the host receives the events in place of the frame, so the filter moves over;
    // leaveFullScreen moves it back. The filter on the engine window stays throughout.
    QObject* events = eventObjects.value(output, nullptr);
    if (events) {
        frame->removeEventFilter(events);
        fullScreenHost->installEventFilter(events);
    }
    fullScreenHost->setGeometry(primaryScreenArea());
    fullScreenHost->showMaximized();
    fullScreenHost->layout()->setContentsMargins(0, 0, 0, 0);
    fullScreenHost->showFullScreen();
    // The new watcher is attached only after the host is shown, so events delivered during the
    // calls above do not reach it.
    fullScreenWatcher = new Korrin::Native::FSWindowController(fullScreenHost);
    fullScreenWatcher->setExecutor(events);
    fullScreenWatcher->watch(fullScreenHost);
    fullScreenOutput = output;
}

void Controller::VideoImpl::leaveFullScreen(const VideoOutput* output)
{
    // Leaving is ignored for an output that is not the one in full screen, so repeated requests do
    // nothing.
    if (!fullScreenHost || fullScreenOutput != output || !frames.contains(output))
        return;
    // This may run inside the full-screen window's own event handling (its close request, through the watcher), so
    // the window and the watcher are deleted once that handling is over.
    QWidget* host = fullScreenHost;
    if (fullScreenWatcher) {
        host->removeEventFilter(fullScreenWatcher);
        fullScreenWatcher->deleteLater();
        fullScreenWatcher = nullptr;
    }
    host->setFocus(Qt::OtherFocusReason);
    host->showNormal();
    host->setGeometry(primaryScreenArea());
    // Frame and old parent are stored as a pair. If there was no parent, the frame becomes a
    // window of its own when shown.
    const QPair<QWidget*, QFrame*> place = frames[output];
    QFrame* frame = place.second;
    frame->setParent(place.first); // out of the full-screen window, hidden until it is laid out again
    host->hide();
    if (QObject* events = eventObjects.value(output, nullptr)) {
        frame->installEventFilter(events);
        host->removeEventFilter(events);
    }
    if (place.first && place.first->layout())
        place.first->layout()->addWidget(frame);
    frame->show();
    // Cleared at once, so that entering again builds a new host while the old one still waits for
    // its deletion.
    fullScreenHost = nullptr;
    host->deleteLater();
    fullScreenOutput = nullptr;
}

void Controller::VideoImpl::setOverlayImage(
    boost::intrusive_ptr<Korrin::Proc::IDataVideo> picture, Korrin::Player::IVideoRenderer::AlignmentFlag alignment)
{
    // The controller observes both video and audio outputs, so the view has to be named. Only the
    // first known video output is considered; if it has no renderer yet, the picture is dropped
    // and no other output is tried. A null picture is passed on too, which takes the overlay away.
    const auto& outputs = controller.Message::View<VideoOutput>::knownObjects();
    if (outputs.empty())
        return;
    const auto renderer = renderers.constFind(outputs.begin()->first);
    if (renderer == renderers.constEnd())
        return;
    renderer.value()->DisplayOverlayImage(std::move(picture), alignment);
}

// Null for an output without a connected frame. The pointer carries no reference, so it is valid
// only while the output keeps its window.
Korrin::Player::VideoPlaybackOpenglWindow* Controller::VideoImpl::windowOf(const VideoOutput* output) const
{
    return windows.value(output).get();
}

// Adds up map entries, not outputs: one output with a frame counts 3, with an event object 4. Zero
// means that nothing is held any more.
int Controller::VideoImpl::heldOutputCount() const
{
    return int(renderers.size() + windows.size() + eventObjects.size() + frames.size());
}

} // namespace Device
