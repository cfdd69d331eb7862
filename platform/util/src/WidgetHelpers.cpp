#include "Korrin/Util/WidgetHelpers.h"

namespace Korrin {
namespace Util {

void RemoveMacFocusBorder(QWidget* widget)
{
    if (widget)
        widget->setAttribute(Qt::WA_MacShowFocusRect, false);
}

void disableWidgetZoomButton(WId id)
{
    QWidget* window = QWidget::find(id);
    if (!window)
        return;
    window = window->window();
    Qt::WindowFlags flags = window->windowFlags();
    // Without an explicit hint set the window manager decides the buttons; spell out the usual ones minus maximize.
    if (!(flags & Qt::CustomizeWindowHint))
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    flags &= ~Qt::WindowMaximizeButtonHint;
    if (flags == window->windowFlags())
        return;
    // Changing the flags re-creates the native window, which hides it; show it again if it was shown.
    const bool visible = window->isVisible();
    window->setWindowFlags(flags);
    if (visible)
        window->show();
}

} // namespace Util
} // namespace Korrin
