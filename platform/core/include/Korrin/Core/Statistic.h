#pragma once

#include <string>

namespace Korrin {
namespace Core {

// What a stream reports about its work: ours report ("frames", 0, frames read).
struct Statistic
{
    std::string name;
    long long value = 0;
    unsigned long long count = 0;
};

Statistic MakeStatistics(const char* name, long long value, unsigned long long count);

} // namespace Core
} // namespace Korrin
