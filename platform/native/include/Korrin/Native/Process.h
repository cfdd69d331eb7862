#pragma once

#include <QtGlobal>

namespace Korrin {
namespace Native {

// True only for a live process (pid > 1) of the current user that runs this same executable: the only kind of process
// a stored instance id may name. Anything else (dead, foreign, another program) counts as no running copy.
bool HoldsInstance(qint64 pid);

// Asks a running copy of this program to end (SIGTERM, once). Refuses every process HoldsInstance() rejects and this
// process itself. Does not wait.
bool ForceTerminate(qint64 pid);

} // namespace Native
} // namespace Korrin
