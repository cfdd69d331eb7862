#pragma once

#include <QString>

namespace Korrin {
namespace Util {

// Display texts of rates and sizes, in the application's locale, translated in the context "Korrin::Util".
// FormatBitrate takes bits per second: 800 gives "800 bps", 192000 "192 kbps", 1500000 "1.5 Mbps".
// FormatSampleRate takes hertz: 800 gives "800 Hz", 44100 "44.1 kHz", 48000 "48 kHz", 22050 "22.05 kHz".
QString FormatBitrate(qint64 bitsPerSecond);
QString FormatSampleRate(qint64 hertz);
// A size in 1024-based units: "512 bytes", "300 KB", "1.5 MB", "2.0 GB", "1.0 TB". `precision` decimals, or with -1
// none below 1 MB and one from 1 MB on.
QString FormatFileSize(unsigned long long bytes, int precision);

} // namespace Util
} // namespace Korrin
