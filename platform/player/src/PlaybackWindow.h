// The Qt side of the video renderer: what the renderer hands over (under the slot's mutex), and the raster window
// that paints it on the GUI thread.
#pragma once

#include "Korrin/Player/VideoPlaybackOpenglWindow.h"

#include <QColor>
#include <QImage>
#include <QPointer>
#include <QRasterWindow>

#include <mutex>

struct SwsContext;

namespace Korrin {
namespace Player {

// Shared by the renderer and its window, so whichever goes first leaves the other a valid slot.
struct PictureSlot
{
    std::mutex mutex; // every field below
    boost::intrusive_ptr<Proc::IDataVideo> frame;
    boost::intrusive_ptr<Proc::IDataVideo> overlay;
    int alignment = 36;
    QColor background { 0, 0, 0 };
    ViewResizeMode mode = FitWithPadding;
    class PlaybackWindow* window = nullptr; // null once the window is gone
    bool updatePosted = false;

    // Asks the window for a repaint, once until it has painted; with the mutex held.
    void requestPaint();
};

class PlaybackWindow final : public QRasterWindow
{
public:
    PlaybackWindow(std::shared_ptr<PictureSlot> slot, QWidget* frame);
    ~PlaybackWindow() override;

    // Deletes the container the window is embedded in (and the window with it), or the window when it was never
    // embedded. GUI thread.
    void dispose();

    // The rectangle the frame takes in a window of `area` by the mode, keeping the frame's display aspect.
    static QRectF pictureRect(const QSizeF& area, const QSizeF& picture, ViewResizeMode mode);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QImage imageOf(Proc::IDataVideo& frame, QImage::Format format);

    const std::shared_ptr<PictureSlot> m_slot;
    QPointer<QWidget> m_frame;
    QPointer<QObject> m_container; // the first child the frame gained after the window was made
    SwsContext* m_converter = nullptr; // for frames that are not BGRA
    QImage m_converted;
};

} // namespace Player
} // namespace Korrin
