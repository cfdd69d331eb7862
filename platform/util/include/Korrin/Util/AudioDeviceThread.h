// The one thread of the process on which audio device objects (Qt Multimedia's outputs and inputs) live and get their
// events. It never waits for another thread, so any thread may wait for it. It starts on first use, which needs the
// application object, and ends when the application object goes.
#pragma once

#include <functional>

class QObject;

namespace Korrin {
namespace Util {
namespace AudioDeviceThread {

// Runs `call` on the audio device thread and returns when it has run. On that thread it runs at once; without the
// thread (no application object, or after its end) it runs on the calling thread.
void RunBlocking(const std::function<void()>& call);
// An object living on the thread, for connections and timers there; null without the thread.
QObject* Context();
// Whether the caller runs on the thread.
bool IsCurrent();

} // namespace AudioDeviceThread
} // namespace Util
} // namespace Korrin
