#pragma once

// Takes System V shared memory away from the calling process for the rest of its life, as on a system built without
// it: a seccomp filter makes shmget, shmat, shmctl and shmdt fail with ENOSYS. Everything else, sanitizers included,
// runs as before. Run it only in a child copy of a test program: it cannot be undone.
namespace NoSharedMemory {

// Installs the filter; false (with the reason printed) when the system refused it. Afterwards shmget fails.
bool takeAway();

} // namespace NoSharedMemory
