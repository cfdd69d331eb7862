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
#endif
    google::InitGoogleLogging(argv[0]);
    FLAGS_logtostderr = true;
    // The count lives here: the application object takes it by reference and Qt may remove the options it handles.
    return runGuarded([&] { return runSplicerly(argc, argv); });
}
