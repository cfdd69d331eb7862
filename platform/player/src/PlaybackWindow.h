// The Qt side of the video renderer: what the renderer hands over (under the slot's mutex), and the raster window
// that paints it on the GUI thread.
//
// A frame of another size than its place in the window is scaled to that place by the thread that hands it over, into
// a picture of the window's pixels, so that the GUI thread only copies it: scaling a large frame while painting took
// the GUI thread several milliseconds per frame, more on a loaded machine. A frame whose picture no longer fits (the
// window was resized or the mode changed since) is scaled while painting.
#pragma once

#include "Korrin/Player/VideoPlaybackOpenglWindow.h"

#include <QColor>
#include <QImage>
#include <QPointer>
#include <QRasterWindow>
#include <QRect>
#include <QSize>

#include <mutex>

struct SwsContext;

namespace Korrin {
namespace Player {

// The frame scaled to its place in the window, and where that place was for the window's size and mode then.
struct FittedPicture
{
    QImage picture; // null: the frame is drawn as it is
    QRect place; // in the window's device pixels
    QSize area; // the window's size in device pixels it was made for
    int mode = -1;
};

class PaintRequests;

// Shared by the renderer and its window, so whichever goes first leaves the other a valid slot.
struct PictureSlot
{
    // A slot made on the GUI thread, with the object that takes its paint requests there.
    static std::shared_ptr<PictureSlot> Make();
    ~PictureSlot();

    std::mutex mutex; // every field below
    boost::intrusive_ptr<Proc::IDataVideo> frame;
    FittedPicture fitted; // of `frame`
    QImage spare; // the memory of an earlier fitted picture, for the next one
    QSize area; // the window's size in device pixels at its last paint; empty on a scaled screen
    boost::intrusive_ptr<Proc::IDataVideo> overlay;
    int alignment = 36;
    QColor background { 0, 0, 0 };
    ViewResizeMode mode = FitWithPadding;
    class PlaybackWindow* window = nullptr; // null once the window is gone
    bool updatePosted = false;
    PaintRequests* requests = nullptr; // set by Make; lives on the GUI thread for as long as the slot

    // With the mutex held: whether the window is to be asked for a repaint (once until the request has arrived),
    // which the caller does with postPaintRequest() once it has let go of the mutex.
    bool paintRequestDue();
    // Without the mutex held: the GUI thread takes the mutex as soon as the request arrives, and must not find it held
    // by the thread that has just woken it, which may lose its processor right after the post.
    void postPaintRequest();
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

    // The frame scaled to its place in a window of `area` device pixels, drawn into `memory` when that is of the size
    // and not shared. Nothing for a frame that is drawn as it is: of its place's size, not BGRA, or not wholly inside
    // the window. Any thread.
    static FittedPicture fit(Proc::IDataVideo& frame, const QSize& area, ViewResizeMode mode, QImage memory);

protected:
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
