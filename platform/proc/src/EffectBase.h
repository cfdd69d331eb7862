// What every effect of the layer shares: the progress function of an effect placed over a span, and the refusal of a
// property tree by the effects that take none.
#pragma once

#include "Korrin/Proc/IEffect.h"
#include "Korrin/RefCountedObject.h"

#include <mutex>
#include <stdexcept>

namespace Korrin {
namespace Proc {

// The progress function's value at a span's time, limited to [0, 1]; a value that is not a number counts as 0.
double LimitedProgress(const TimeToProgress& function, double normalizedTime);

template <class Interface> class EffectBase : public RefCountedObject<Interface>
{
public:
    void Initialize(const Core::Property&) override
    {
        throw std::invalid_argument("This effect is configured with a settings record, not a property tree");
    }

    void SetProgressFunction(const TimeToProgress& function) override
    {
        std::lock_guard<std::mutex> lock(m_progressMutex);
        m_progress = function;
    }

protected:
    double Progress(double normalizedTime) const
    {
        std::lock_guard<std::mutex> lock(m_progressMutex);
        return LimitedProgress(m_progress, normalizedTime);
    }

private:
    mutable std::mutex m_progressMutex;
    TimeToProgress m_progress { &TimeToProgress::Linear };
};

} // namespace Proc
} // namespace Korrin
