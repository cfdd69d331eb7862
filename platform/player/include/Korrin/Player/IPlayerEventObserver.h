// Receives a player core's reports, on the core's threads and on the threads that drive it.
#pragma once

#include "Korrin/IRefCountable.h"
#include "Korrin/Player/IPlayerControl.h"

namespace Korrin {
namespace Player {

class IPlayerEventObserver : public virtual IRefCountable
{
public:
    virtual void HandlePosChange(long long us) = 0; // the position shown now
    virtual void HandleStatusChange(IPlayerControl::Statuses status) = 0;
};

// Where observers of one core register. Observers are held by address, not counted.
class IPlayerEventSender
{
public:
    virtual void RegisterObserver(IPlayerEventObserver* observer) = 0;
    // Returns only when no report to the observer is running.
    virtual void UnregisterObserver(IPlayerEventObserver* observer) = 0;

protected:
    ~IPlayerEventSender() = default;
};

} // namespace Player
} // namespace Korrin
