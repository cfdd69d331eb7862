#pragma once

#include <QString>

namespace Korrin {
namespace Util {

// Display texts of rates, in the application's locale, translated in the context "Korrin::Util".
// FormatBitrate takes bits per second: 800 gives "800 bps", 192000 "192 kbps", 1500000 "1.5 Mbps".
// FormatSampleRate takes hertz: 800 gives "800 Hz", 44100 "44.1 kHz", 48000 "48 kHz", 22050 "22.05 kHz".
QString FormatBitrate(qint64 bitsPerSecond);
QString FormatSampleRate(qint64 hertz);

} // namespace Util
} // namespace Korrin
