#include "Korrin/Player/VideoPlaybackOpenglWindow.h"

#include "PlaybackWindow.h"

#include <QCoreApplication>

namespace Korrin {
namespace Player {

using Lock = std::lock_guard<std::mutex>;

VideoPlaybackOpenglWindow::VideoPlaybackOpenglWindow(QWidget* parent)
    : m_slot(std::make_shared<PictureSlot>())
{
    new PlaybackWindow(m_slot, parent); // registers itself in the slot; the container or dispose() deletes it
}

VideoPlaybackOpenglWindow::~VideoPlaybackOpenglWindow()
{
    QCoreApplication* application = QCoreApplication::instance();
    if (!application)
        return;
    // The window lives on the GUI thread; it goes there, if it is still there by then.
    const std::shared_ptr<PictureSlot> slot = m_slot;
    QMetaObject::invokeMethod(
        application,
        [slot] {
            PlaybackWindow* window = nullptr;
            {
                const Lock lock(slot->mutex);
                window = slot->window;
            }
            if (window)
                window->dispose();
        },
        Qt::QueuedConnection);
}

QWindow* VideoPlaybackOpenglWindow::window() const
{
    const Lock lock(m_slot->mutex);
    return m_slot->window;
}

void VideoPlaybackOpenglWindow::SetResizeMode(ViewResizeMode mode)
{
    const Lock lock(m_slot->mutex);
    m_slot->mode = mode;
    m_slot->requestPaint();
}

void VideoPlaybackOpenglWindow::SetBackgroundColor(uint8_t r, uint8_t g, uint8_t b)
{
    const Lock lock(m_slot->mutex);
    m_slot->background = QColor(r, g, b);
    m_slot->requestPaint();
}

void VideoPlaybackOpenglWindow::DisplayImage(boost::intrusive_ptr<Proc::IDataVideo> frame)
{
    QSize area;
    ViewResizeMode mode = FitWithPadding;
    QImage memory;
    {
        const Lock lock(m_slot->mutex);
        if (!m_slot->window)
            return; // the container went first
        area = m_slot->area;
        mode = m_slot->mode;
        memory = std::move(m_slot->spare);
    }

    // Scaled here, on the thread that hands the frame over, without the lock: the window paints meanwhile.
    FittedPicture fitted = frame ? PlaybackWindow::fit(*frame, area, mode, std::move(memory)) : FittedPicture {};
    boost::intrusive_ptr<Proc::IDataVideo> previous;
    FittedPicture replaced;
    const Lock lock(m_slot->mutex);
    if (!m_slot->window)
        return;
    previous.swap(m_slot->frame); // released after the lock, on this thread
    m_slot->frame = std::move(frame);
    replaced = std::move(m_slot->fitted);
    m_slot->fitted = std::move(fitted);
    if (!replaced.picture.isNull())
        m_slot->spare = std::move(replaced.picture);
    m_slot->requestPaint();
}

void VideoPlaybackOpenglWindow::DisplayOverlayImage(
    boost::intrusive_ptr<Proc::IDataVideo> frame, AlignmentFlag alignment)
{
    const Lock lock(m_slot->mutex);
    if (!m_slot->window)
        return;
    m_slot->overlay = std::move(frame);
    m_slot->alignment = alignment;
    m_slot->requestPaint();
}

void VideoPlaybackOpenglWindow::PrepareForRender(unsigned int, unsigned int)
{
    // Frames carry their own size; the window scales whatever comes.
}

} // namespace Player
} // namespace Korrin
