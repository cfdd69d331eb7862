#pragma once

#include <sys/resource.h>

class QWidget;

// Process-wide and per-window workarounds.
namespace Workaround {

namespace System {
// The soft open-file limit to ask for: the hard limit read as a 32-bit number when that is positive, else 10240;
// never lower than the current soft limit.
rlim_t openFileLimit(rlim_t soft, rlim_t hard);
// Raises the open-file limit of the process (before the application object exists).
void apply();
} // namespace System

namespace DPI {
// The high-DPI fix; before the application object exists.
void apply();
} // namespace DPI

namespace Graphics {
// The X platform's OpenGL integration to use: none, unless the environment names one (an empty value names none). The
// program draws nothing with OpenGL (its video window is a raster window), yet Qt's X platform loads the system's GL
// driver to probe GLX as soon as a window gets its native id: on a machine without a GPU that is the software driver
// with its compiler, which costs time and memory at every start and keeps allocations of its own past its unloading.
void apply();
} // namespace Graphics

namespace Ui {
// Applied by every window and dialog to itself once its form is built: no focus rings, no maximize button on
// anything but a main window, one shared delegate for combo boxes without one, time edits at their seconds, no
// context-help button.
void apply(QWidget* window);
} // namespace Ui

} // namespace Workaround
