// The processor time the calling thread has used, for bounds on the cost of a read that hold on a loaded machine.
#pragma once

#include <time.h>

namespace SerializeTest {

inline double threadProcessorMs()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

} // namespace SerializeTest
