#include "Startup.h"

#include <glog/logging.h>

#if defined(__GLIBC__)
#include <malloc.h>

#include <algorithm>
#include <cstdlib>
#include <thread>
#endif

int main(int argc, char* argv[])
{
#if defined(__GLIBC__)
    // The C library gives threads that allocate at once arenas of their own, up to eight a core, and keeps the free
    // memory at the top of each arena resident, which malloc_trim does not return: a project played and exported left
    // some fifty arenas holding 130 MB after it was closed. One arena a core serves the codecs' threads as well. A
    // limit set in the environment stands.
    if (!std::getenv("MALLOC_ARENA_MAX"))
        mallopt(M_ARENA_MAX, static_cast<int>(std::max(2u, std::thread::hardware_concurrency())));
    // The library also raises the size from which an arena gives back its free top to twice the largest block it
    // freed to the system, up to 64 MB, and malloc_trim trims the tops of the threads' arenas never: once a project of
    // large pictures was closed, each arena kept some 10 MB free and resident. Fixed thresholds keep blocks under 32 MB
    // in the arenas, as the library does once it has freed large pictures, and give back a free top beyond 1 MB.
    if (!std::getenv("MALLOC_TRIM_THRESHOLD_") && !std::getenv("MALLOC_MMAP_THRESHOLD_")) {
        mallopt(M_MMAP_THRESHOLD, 32 << 20);
        mallopt(M_TRIM_THRESHOLD, 1 << 20);
    }
#endif
    google::InitGoogleLogging(argv[0]);
    FLAGS_logtostderr = true;
    // The count lives here: the application object takes it by reference and Qt may remove the options it handles.
    return runGuarded([&] { return runSplicerly(argc, argv); });
}
