#include "DeviceFixture.h"

#include "Korrin/Core/CoreManager.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>

#include <cstdlib>

namespace DeviceTest {

QImage grabWhen(QWindow* window, const std::function<bool(const QImage&)>& condition, int ms)
{
    QElapsedTimer clock;
    clock.start();
    QImage image;
    do {
        QApplication::processEvents();
        QTest::qWait(10);
        image = window->screen()->grabWindow(window->winId()).toImage().convertToFormat(QImage::Format_RGB32);
        if (!image.isNull() && condition(image))
            return image;
    } while (clock.elapsed() < ms);
    return image;
}

void flushDeletions()
{
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

bool near(QRgb pixel, int r, int g, int b, int tolerance)
{
    return std::abs(qRed(pixel) - r) <= tolerance && std::abs(qGreen(pixel) - g) <= tolerance
        && std::abs(qBlue(pixel) - b) <= tolerance;
}

void saveArtefact(const QImage& image, const QString& name)
{
    const QString folder = QStringLiteral(ARTEFACTS_DIR);
    QDir().mkpath(folder);
    image.save(folder + "/" + name);
}

void EventObject::toggleFullScreen()
{
    ++toggles;
    if (onToggle)
        onToggle();
}

bool EventObject::eventFilter(QObject*, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress)
        ++presses;
    return false;
}

PlayerView::PlayerView()
    : Message::Details::Agent("PlayerView", false)
{
    auto* layout = new QVBoxLayout(&form);
    layout->addWidget(new QWidget(&form)); // something before the picture
    frame = new QFrame(&form);
    auto* inner = new QVBoxLayout(frame);
    inner->setContentsMargins(0, 0, 0, 0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(frame, 1);
    form.resize(400, 220);
    form.show();
    QTest::qWaitForWindowExposed(&form);
    events.onToggle = [this] { edit([](VideoOutput& o) { o.fullScreen = !o.fullScreen; }); };
    Message::View<VideoOutput>::doAdd(&output, true);
}

PlayerView::~PlayerView()
{
    if (Message::View<VideoOutput>::isObserved(&output))
        remove();
}

void PlayerView::connectFrame()
{
    Connection::View<VideoOutput, QFrame>::addConnection(&output, frame);
}

void PlayerView::disconnectFrame()
{
    Connection::View<VideoOutput, QFrame>::removeConnection(&output, frame);
}

void PlayerView::connectEvents()
{
    Connection::View<VideoOutput, QObject>::addConnection(&output, &events);
}

void PlayerView::edit(const std::function<void(VideoOutput&)>& change)
{
    auto chain = Message::View<VideoOutput>::change(&output);
    change(*chain.value);
}

void PlayerView::remove()
{
    Message::View<VideoOutput>::doRemove(&output);
}

RendererWatcher::RendererWatcher()
    : Message::Details::Agent("RendererWatcher", false)
{
    Message::View<VideoOutput>::observeAllNewObjects(true);
}

const Korrin::Player::IVideoRenderer* RendererWatcher::rendererOf(const VideoOutput* output) const
{
    const auto connected = connection(output);
    return connected.empty() ? nullptr : *connected.begin();
}

void RendererWatcher::outputAdded(const VideoOutput* output)
{
    Connection::View<VideoOutput, Korrin::Player::IVideoRenderer>::change().value->src2tgt[output];
}

void RendererWatcher::connectionRemoved(const VideoOutput*, const Korrin::Player::IVideoRenderer*)
{
    ++removals;
}

Devices::Devices()
{
    qputenv("SPLICERLY_AUDIO_OUTPUT", "null");
    if (!Korrin::Core::CoreManager::Instance()->IsInitialized())
        Korrin::Core::CoreManager::Instance()->Initialize({}, Korrin::Core::Property());
}

QWindow* windowOf(Devices& devices, const VideoOutput* output)
{
    Korrin::Player::VideoPlaybackOpenglWindow* renderer = devices.controller.video().windowOf(output);
    return renderer ? renderer->window() : nullptr;
}

} // namespace DeviceTest
