#pragma once

#include <QWidget>

namespace Korrin {
namespace Util {

// The focus ring drawn around focused controls; only the macOS style draws one.
void RemoveMacFocusBorder(QWidget* widget);

// Takes the maximize button from the window with this id (a fixed-size dialog has no use for it).
void disableWidgetZoomButton(WId id);

} // namespace Util
} // namespace Korrin
