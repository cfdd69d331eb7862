#include "Korrin/Player/VideoPlaybackOpenglWindow.h"

#include "PlaybackWindow.h"

#include <QCoreApplication>

namespace Korrin {
namespace Player {

using WindowLock = std::lock_guard<std::mutex>;

namespace {

// Changes the slot under its mutex (`change` is false when it changed nothing) and then, once the mutex is let go,
// asks the window for a repaint when one is due.
template <class Change> void ChangeSlot(PictureSlot& slot, Change change)
{
    bool paint = false;
    {
        const WindowLock lock(slot.mutex);
        paint = change() && slot.paintRequestDue();
    }
    if (paint)
        slot.postPaintRequest();
}

} // namespace

VideoPlaybackOpenglWindow::VideoPlaybackOpenglWindow(QWidget* parent)
    : m_slot(PictureSlot::Make())
{
    new PlaybackWindow(m_slot, parent); // registers itself in the slot; the container or dispose() deletes it
}

VideoPlaybackOpenglWindow::~VideoPlaybackOpenglWindow()
{
    QCoreApplication* application = QCoreApplication::instance();
    if (!application)
        return;
    // The window lives on the GUI thread; it goes there, if it is still there by then. The window holds the slot as
    // long as it is there, so the call needs no hold of its own: a call dropped unrun never ends the slot.
    const std::weak_ptr<PictureSlot> target = m_slot;
    QMetaObject::invokeMethod(
        application,
        [target] {
            const std::shared_ptr<PictureSlot> slot = target.lock();
            if (!slot)
                return;
            PlaybackWindow* window = nullptr;
            {
                const WindowLock lock(slot->mutex);
                window = slot->window;
            }
            if (window)
                window->dispose();
        },
        Qt::QueuedConnection);
}

QWindow* VideoPlaybackOpenglWindow::window() const
{
    const WindowLock lock(m_slot->mutex);
    return m_slot->window;
}

void VideoPlaybackOpenglWindow::SetResizeMode(ViewResizeMode mode)
{
    ChangeSlot(*m_slot, [&] {
        m_slot->mode = mode;
        return true;
    });
}

void VideoPlaybackOpenglWindow::SetBackgroundColor(uint8_t r, uint8_t g, uint8_t b)
{
    ChangeSlot(*m_slot, [&] {
        m_slot->background = QColor(r, g, b);
        return true;
    });
}

void VideoPlaybackOpenglWindow::DisplayImage(boost::intrusive_ptr<Proc::IDataVideo> frame)
{
    QSize area;
    ViewResizeMode mode = FitWithPadding;
    QImage memory;
    {
        const WindowLock lock(m_slot->mutex);
        if (!m_slot->window)
            return; // the container went first
        area = m_slot->area;
        mode = m_slot->mode;
        // Reused once no paint holds it: a paint lets go of its copy under this lock, which then orders the paint's
        // reads before this thread's writes into the memory, or its freeing.
        if (m_slot->spare.isDetached())
            memory = std::move(m_slot->spare);
    }

    // Scaled here, on the thread that hands the frame over, without the lock: the window paints meanwhile.
    FittedPicture fitted = frame ? PlaybackWindow::fit(*frame, area, mode, std::move(memory)) : FittedPicture {};
    boost::intrusive_ptr<Proc::IDataVideo> previous; // released after the lock, on this thread
    FittedPicture replaced;
    ChangeSlot(*m_slot, [&] {
        if (!m_slot->window)
            return false;
        previous.swap(m_slot->frame);
        m_slot->frame = std::move(frame);
        replaced = std::move(m_slot->fitted);
        m_slot->fitted = std::move(fitted);
        if (!replaced.picture.isNull())
            m_slot->spare = std::move(replaced.picture);
        return true;
    });
}

void VideoPlaybackOpenglWindow::DisplayOverlayImage(
    boost::intrusive_ptr<Proc::IDataVideo> frame, AlignmentFlag alignment)
{
    ChangeSlot(*m_slot, [&] {
        if (!m_slot->window)
            return false;
        m_slot->overlay = std::move(frame);
        m_slot->alignment = alignment;
        return true;
    });
}

void VideoPlaybackOpenglWindow::PrepareForRender(unsigned int, unsigned int)
{
    // Frames carry their own size; the window scales whatever comes.
}

} // namespace Player
} // namespace Korrin
