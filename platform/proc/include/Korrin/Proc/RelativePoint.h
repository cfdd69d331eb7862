// A point of the picture given relative to its size: (0, 0) is the top-left corner, (1, 1) the bottom-right one.
#pragma once

#include <cstdint>

namespace Korrin {
namespace Proc {

class RelativePoint
{
public:
    // The named points a transition can start from. Any other value is kept as it is and stands for the centre.
    enum Centers : int32_t {
        CENTER_RIGHT_DOWN = 0,
        CENTER_LEFT_DOWN = 1,
        CENTER_RIGHT_UP = 2,
        CENTER_LEFT_UP = 3,
        CENTER_CENTER = 4,
    };

    RelativePoint() = default;
    explicit RelativePoint(Centers center);

    Centers GetCenter() const { return center; }
    double GetX() const { return x; }
    double GetY() const { return y; }

private:
    Centers center = CENTER_CENTER;
    double x = 0.5;
    double y = 0.5;
};

} // namespace Proc
} // namespace Korrin
