// The control side of the player engine: what a player core reports as its state.
#pragma once

namespace Korrin {
namespace Player {

class IPlayerControl
{
public:
    enum Statuses { Stopped = 0, Starting = 1, Playing = 2, Buffering = 3, Stepping = 4, Error = 5, EndReached = 6 };

protected:
    ~IPlayerControl() = default;
};

} // namespace Player
} // namespace Korrin
