/*
 * Fills a Statistic from its parts; a null name becomes empty text, since std::string cannot take
 * null.
 */
#include "Korrin/Core/Statistic.h"

namespace Korrin {
namespace Core {

Statistic MakeStatistics(const char* name, long long value, unsigned long long count)
{
    Statistic statistic;
    statistic.name = name ? name : "";
    statistic.value = value;
    statistic.count = count;
    return statistic;
}

} // namespace Core
} // namespace Korrin
