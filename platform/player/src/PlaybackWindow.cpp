#include "PlaybackWindow.h"

#include "Korrin/Conf/Codes.h"

#include <QCoreApplication>
#include <QPainter>
#include <QRegion>
#include <QScopeGuard>
#include <QWidget>

extern "C" {
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <atomic>
#include <cmath>

namespace Korrin {
namespace Player {

namespace {

const QEvent::Type kPaintAsked = static_cast<QEvent::Type>(QEvent::User + 738);

// The display size of a frame: its pixels stretched by its pixel aspect (unknown or 0:0 counts as 1:1).
QSizeF DisplaySize(Proc::IDataVideo& frame)
{
    double aspect = 1.0;
    if (const AVFrame* raw = frame.GetRawFrame())
        if (raw->sample_aspect_ratio.num > 0 && raw->sample_aspect_ratio.den > 0)
            aspect = av_q2d(raw->sample_aspect_ratio);
    return QSizeF(frame.GetWidth() * aspect, frame.GetHeight());
}

// Where a picture of `size` goes inside `area` by Qt's alignment bits; 36, the value the program passes, centres it.
QRectF Aligned(const QRectF& area, const QSizeF& size, int alignment)
{
    const bool centred = alignment == 36;
    double x = area.left() + (area.width() - size.width()) / 2;
    double y = area.top() + (area.height() - size.height()) / 2;
    if (!centred && (alignment & Qt::AlignLeft))
        x = area.left();
    else if (!centred && (alignment & Qt::AlignRight))
        x = area.right() - size.width();
    if (!centred && (alignment & Qt::AlignTop))
        y = area.top();
    else if (!centred && (alignment & Qt::AlignBottom))
        y = area.bottom() - size.height();
    return QRectF(QPointF(x, y), size);
}

// The pixels a rectangle of the window takes, its edges rounded to the nearest pixel border.
QRect Pixels(const QRectF& rect)
{
    const int left = qRound(rect.left());
    const int top = qRound(rect.top());
    return QRect(left, top, qRound(rect.right()) - left, qRound(rect.bottom()) - top);
}

// The pixels wholly inside a rectangle.
QRect Inside(const QRectF& rect)
{
    const int left = static_cast<int>(std::ceil(rect.left()));
    const int top = static_cast<int>(std::ceil(rect.top()));
    return QRect(left, top, static_cast<int>(std::floor(rect.right())) - left,
        static_cast<int>(std::floor(rect.bottom())) - top);
}

// The background around the picture only: the picture covers the rest.
void FillAround(QPainter& painter, const QRect& window, const QRect& picture, const QColor& background)
{
    for (const QRect& part : QRegion(window).subtracted(QRegion(picture)))
        painter.fillRect(part, background);
}

} // namespace

// Takes a slot's paint requests on the GUI thread and hands them to its window. Unlike the window, which the GUI
// thread may delete at any moment, it stays as long as the slot, so a request can be posted to it without the slot's
// mutex held.
class PaintRequests final : public QObject
{
public:
    explicit PaintRequests(std::weak_ptr<PictureSlot> slot)
        : m_slot(std::move(slot))
    { }

protected:
    void customEvent(QEvent*) override
    {
        const std::shared_ptr<PictureSlot> slot = m_slot.lock();
        if (!slot)
            return;
        PlaybackWindow* window = nullptr;
        {
            const std::lock_guard<std::mutex> lock(slot->mutex);
            slot->updatePosted = false;
            window = slot->window;
        }
        if (!window) // deleted on this thread only, so not before the call
            return;
        // Painted now: a window's update waits for a timer of its own first, which would show every frame that much
        // later than the clock has it due, and later still when the timer's turn comes behind other work.
        window->update();
        if (window->isExposed()) {
            QEvent paint(QEvent::UpdateRequest);
            QCoreApplication::sendEvent(window, &paint);
        }
    }

private:
    const std::weak_ptr<PictureSlot> m_slot;
};

std::shared_ptr<PictureSlot> PictureSlot::Make()
{
    const std::shared_ptr<PictureSlot> slot = std::make_shared<PictureSlot>();
    slot->requests = new PaintRequests(slot);
    return slot;
}

PictureSlot::~PictureSlot()
{
    if (QCoreApplication::instance())
        requests->deleteLater(); // on the GUI thread, after the requests posted before
    else
        delete requests; // the application, with every event still posted, is gone
}

bool PictureSlot::paintRequestDue()
{
    if (!window || updatePosted)
        return false;
    updatePosted = true;
    return true;
}

void PictureSlot::postPaintRequest()
{
    QCoreApplication::postEvent(requests, new QEvent(kPaintAsked));
}

PlaybackWindow::PlaybackWindow(std::shared_ptr<PictureSlot> slot, QWidget* frame)
    : m_slot(std::move(slot))
    , m_frame(frame)
{
    {
        const std::lock_guard<std::mutex> lock(m_slot->mutex);
        m_slot->window = this;
    }
    if (frame)
        frame->installEventFilter(this);
}

PlaybackWindow::~PlaybackWindow()
{
    if (m_frame)
        m_frame->removeEventFilter(this);
    sws_freeContext(m_converter);
    const std::lock_guard<std::mutex> lock(m_slot->mutex);
    m_slot->window = nullptr; // later renderer calls are dropped
}

bool PlaybackWindow::eventFilter(QObject* watched, QEvent* event)
{
    // The program embeds the window right after making it: the frame's next child is its container.
    if (watched == m_frame && event->type() == QEvent::ChildAdded && !m_container) {
        QObject* child = static_cast<QChildEvent*>(event)->child();
        if (child->isWidgetType()) {
            m_container = child;
            m_frame->removeEventFilter(this);
        }
    }
    return false;
}

void PlaybackWindow::dispose()
{
    if (m_container && m_container->inherits("QWindowContainer"))
        m_container->deleteLater();
    else
        deleteLater();
}

QRectF PlaybackWindow::pictureRect(const QSizeF& area, const QSizeF& picture, ViewResizeMode mode)
{
    if (mode == Stretch || picture.isEmpty())
        return QRectF(QPointF(0, 0), area);
    const double scale = mode == Crop ? std::max(area.width() / picture.width(), area.height() / picture.height())
                                      : std::min(area.width() / picture.width(), area.height() / picture.height());
    const QSizeF size = picture * scale;
    return QRectF(QPointF((area.width() - size.width()) / 2, (area.height() - size.height()) / 2), size);
}

FittedPicture PlaybackWindow::fit(Proc::IDataVideo& frame, const QSize& area, ViewResizeMode mode, QImage memory)
{
    FittedPicture fitted;
    fitted.area = area;
    fitted.mode = mode;
    const int width = static_cast<int>(frame.GetWidth());
    const int height = static_cast<int>(frame.GetHeight());
    if (area.isEmpty() || frame.GetPixelFormat() != Conf::PIXEL_FORMAT_BGRA || !frame.GetData(0) || width <= 0
        || height <= 0)
        return fitted;
    const QRect place = Pixels(pictureRect(QSizeF(area), DisplaySize(frame), mode));
    if (place.isEmpty() || !QRect(QPoint(0, 0), area).contains(place) || place.size() == QSize(width, height))
        return fitted;
    if (memory.size() != place.size() || memory.format() != QImage::Format_RGB32 || !memory.isDetached())
        memory = QImage(place.size(), QImage::Format_RGB32); // the earlier one is still painted, or of another size
    // Memory that the window painted is drawn into once its painter let go of it: the count's ordered change, read
    // above, comes after the painter's reads.
    std::atomic_thread_fence(std::memory_order_acquire);
    const QImage source(frame.GetData(0), width, height, frame.GetLineSize(0), QImage::Format_RGB32);
    QPainter painter(&memory);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(QRect(QPoint(0, 0), place.size()), source);
    painter.end();
    fitted.picture = std::move(memory);
    fitted.place = place;
    return fitted;
}

QImage PlaybackWindow::imageOf(Proc::IDataVideo& frame, QImage::Format format)
{
    const int width = static_cast<int>(frame.GetWidth());
    const int height = static_cast<int>(frame.GetHeight());
    if (frame.GetPixelFormat() == Conf::PIXEL_FORMAT_BGRA) // the composed frames: drawn in place, not copied
        return QImage(frame.GetData(0), width, height, frame.GetLineSize(0), format);
    const AVFrame* raw = frame.GetRawFrame();
    if (!raw || width <= 0 || height <= 0)
        return QImage();
    m_converter = sws_getCachedContext(m_converter, width, height, static_cast<AVPixelFormat>(raw->format), width,
        height, AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!m_converter)
        return QImage();
    if (m_converted.size() != QSize(width, height))
        m_converted = QImage(width, height, QImage::Format_RGB32);
    uint8_t* target[4] = { m_converted.bits(), nullptr, nullptr, nullptr };
    const int targetLines[4] = { static_cast<int>(m_converted.bytesPerLine()), 0, 0, 0 };
    sws_scale(m_converter, raw->data, raw->linesize, 0, height, target, targetLines);
    return m_converted;
}

void PlaybackWindow::paintEvent(QPaintEvent*)
{
    boost::intrusive_ptr<Proc::IDataVideo> frame, overlay;
    FittedPicture fitted;
    int alignment = 36;
    QColor background;
    ViewResizeMode mode = FitWithPadding;
    // Pictures fitted by other threads are made in device pixels: on a scaled screen every frame is scaled here.
    const QSize area = devicePixelRatio() == 1.0 ? size() : QSize();
    {
        const std::lock_guard<std::mutex> lock(m_slot->mutex);
        frame = m_slot->frame; // held for the paint: the player may hand over the next one meanwhile
        fitted = m_slot->fitted;
        overlay = m_slot->overlay;
        alignment = m_slot->alignment;
        background = m_slot->background;
        mode = m_slot->mode;
        m_slot->area = area;
    }
    // The fitted picture's copy is let go under the lock, once painted: the thread that hands frames over reuses its
    // memory only when no paint holds a copy, and the lock orders this paint's reads before that thread's writes or
    // its freeing. (The picture's own count of holders orders them too, but inside Qt, where the thread sanitizer does
    // not see it.)
    const auto letGo = qScopeGuard([&] {
        const std::lock_guard<std::mutex> lock(m_slot->mutex);
        fitted = FittedPicture {};
    });
    const QRect window(QPoint(0, 0), size());
    QPainter painter(this);
    if (!frame) {
        painter.fillRect(window, background);
        return;
    }
    QRectF target = pictureRect(QSizeF(size()), DisplaySize(*frame), mode);
    painter.setClipRect(window);
    if (!fitted.picture.isNull() && fitted.area == area && fitted.mode == mode) {
        target = QRectF(fitted.place);
        FillAround(painter, window, fitted.place, background);
        painter.drawImage(fitted.place.topLeft(), fitted.picture);
    } else {
        const QImage picture = imageOf(*frame, QImage::Format_RGB32);
        const QRect place = Pixels(target);
        FillAround(painter, window, Inside(target), background);
        if (picture.isNull())
            painter.fillRect(Inside(target), background);
        else if (place.size() == picture.size())
            painter.drawImage(place.topLeft(), picture); // copied, not scaled
        else
            painter.drawImage(target, picture);
    }
    if (!overlay || overlay->GetPixelFormat() != Conf::PIXEL_FORMAT_BGRA)
        return;
    // Scaled by the frame's own factor, placed in the frame's rectangle.
    const QSizeF scale(target.width() / frame->GetWidth(), target.height() / frame->GetHeight());
    const QSizeF size(overlay->GetWidth() * scale.width(), overlay->GetHeight() * scale.height());
    painter.drawImage(Aligned(target, size, alignment), imageOf(*overlay, QImage::Format_ARGB32_Premultiplied));
}

} // namespace Player
} // namespace Korrin
