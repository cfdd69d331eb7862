// The time base of avTime values, for rescaling them with the media libraries' functions.
#pragma once

extern "C" {
#include <libavutil/avutil.h>
}

namespace Korrin {
namespace Proc {

constexpr AVRational kMicroseconds { 1, AV_TIME_BASE };

} // namespace Proc
} // namespace Korrin
