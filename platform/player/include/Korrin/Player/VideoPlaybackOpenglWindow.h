// Korrin::Player::VideoPlaybackOpenglWindow: the renderer that draws a player core's frames in the preview. It is
// counted like every renderer, and shows its pictures in a Qt window of its own, which the program embeds with
// QWidget::createWindowContainer(renderer->window(), frame); the container then owns the window.
//
// Frames and overlay pictures may come from any thread at once: they are kept (counted, not copied) under a mutex and
// drawn on the GUI thread, the latest one winning. When the renderer's last reference goes, the container (with the
// window) is deleted on the GUI thread; when the container goes first, later calls are dropped. No OpenGL is used:
// the window is a QRasterWindow, so it draws under the offscreen platform too.
#pragma once

#include "Korrin/Player/IVideoRenderer.h"
#include "Korrin/RefCountedObject.h"

#include <cstdint>
#include <memory>

class QWidget;
class QWindow;

namespace Korrin {
namespace Player {

enum ViewResizeMode { FitWithPadding = 0, Stretch = 1, Crop = 2 };

struct PictureSlot;

class VideoPlaybackOpenglWindow : public RefCountedObject<IVideoRenderer>
{
public:
    // On the GUI thread; `parent` is the frame that will hold the window's container.
    explicit VideoPlaybackOpenglWindow(QWidget* parent);
    ~VideoPlaybackOpenglWindow() override;

    QWindow* window() const; // the window to embed; GUI thread only, null once it is gone
    void SetResizeMode(ViewResizeMode mode);
    void SetBackgroundColor(uint8_t r, uint8_t g, uint8_t b);

    void DisplayImage(boost::intrusive_ptr<Proc::IDataVideo> frame) override;
    // The picture is BGRA with premultiplied alpha, scaled like the frame and placed over it by the alignment; 36 (or
    // any centring) centres it.
    void DisplayOverlayImage(boost::intrusive_ptr<Proc::IDataVideo> frame, AlignmentFlag alignment) override;
    void PrepareForRender(unsigned int width, unsigned int height) override;

private:
    const std::shared_ptr<PictureSlot> m_slot;
};

} // namespace Player
} // namespace Korrin
