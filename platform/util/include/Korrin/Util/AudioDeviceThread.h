// The one thread of the process on which the audio outputs (Qt Multimedia's) live and get their events. It never waits
// for another thread, but the sound server's client may keep it waiting inside a device call: a caller waits for it
// only up to a bound. It starts on first use, which needs the application object, and ends when the application
// object goes.
#pragma once

#include <chrono>
#include <functional>

class QObject;

namespace Korrin {
namespace Util {
namespace AudioDeviceThread {

// Runs `call` on the audio device thread and waits for it at most `bound`; whether it ran in time. A call that did not
// runs later, or never when the thread ends first: it must own everything it touches. On that thread it runs at once;
// without the thread (no application object, or after its end) it runs on the calling thread.
bool RunBounded(std::function<void()> call, std::chrono::milliseconds bound);
// An object living on the thread, for connections and timers there; null without the thread.
QObject* Context();
// Whether the caller runs on the thread.
bool IsCurrent();

} // namespace AudioDeviceThread
} // namespace Util
} // namespace Korrin
