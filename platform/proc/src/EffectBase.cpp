/*
 * Evaluates an effect's progress curve, falling back to the time itself when no function is set,
 * and bounds the result.
 */
#include "EffectBase.h"

#include <algorithm>
#include <cmath>

namespace Korrin {
namespace Proc {

TimeToProgress::TimeToProgress(boost::function<double(double)> function)
    : m_function(std::move(function))
{ }

double TimeToProgress::operator()(double normalizedTime) const
{
    return m_function ? m_function(normalizedTime) : normalizedTime;
}

double TimeToProgress::Linear(double normalizedTime)
{
    return normalizedTime;
}

double LimitedProgress(const TimeToProgress& function, double normalizedTime)
{
    const double progress = function(normalizedTime);
    // NaN is tested first because std::clamp would pass it through unchanged.
    return std::isnan(progress) ? 0.0 : std::clamp(progress, 0.0, 1.0);
}

} // namespace Proc
} // namespace Korrin
