// Time of the media libraries: signed 64-bit microseconds.
#pragma once

namespace Korrin {
typedef long long avTime;
}
