#include "PlaybackWindow.h"

#include "Korrin/Conf/Codes.h"

#include <QCoreApplication>
#include <QPainter>
#include <QWidget>

extern "C" {
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

#include <algorithm>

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

} // namespace

void PictureSlot::requestPaint()
{
    if (!window || updatePosted)
        return;
    updatePosted = true;
    // Posted to the window on the GUI thread; a window deleted first takes its posted events with it.
    QCoreApplication::postEvent(window, new QEvent(kPaintAsked));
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

bool PlaybackWindow::event(QEvent* event)
{
    if (event->type() == kPaintAsked) {
        {
            const std::lock_guard<std::mutex> lock(m_slot->mutex);
            m_slot->updatePosted = false;
        }
        update();
        return true;
    }
    return QRasterWindow::event(event);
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
    int alignment = 36;
    QColor background;
    ViewResizeMode mode = FitWithPadding;
    {
        const std::lock_guard<std::mutex> lock(m_slot->mutex);
        frame = m_slot->frame; // held for the paint: the player may hand over the next one meanwhile
        overlay = m_slot->overlay;
        alignment = m_slot->alignment;
        background = m_slot->background;
        mode = m_slot->mode;
    }
    QPainter painter(this);
    painter.fillRect(QRect(QPoint(0, 0), size()), background);
    if (!frame)
        return;
    const QSizeF shown = DisplaySize(*frame);
    const QRectF target = pictureRect(QSizeF(size()), shown, mode);
    painter.setClipRect(QRect(QPoint(0, 0), size()));
    const QImage picture = imageOf(*frame, QImage::Format_RGB32);
    if (!picture.isNull())
        painter.drawImage(target, picture);
    if (!overlay || overlay->GetPixelFormat() != Conf::PIXEL_FORMAT_BGRA)
        return;
    // Scaled by the frame's own factor, placed in the frame's rectangle.
    const QSizeF scale(target.width() / frame->GetWidth(), target.height() / frame->GetHeight());
    const QSizeF size(overlay->GetWidth() * scale.width(), overlay->GetHeight() * scale.height());
    painter.drawImage(Aligned(target, size, alignment), imageOf(*overlay, QImage::Format_ARGB32_Premultiplied));
}

} // namespace Player
} // namespace Korrin
