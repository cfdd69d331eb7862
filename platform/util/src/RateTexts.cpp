#include "Korrin/Util/RateTexts.h"

#include <QCoreApplication>
#include <QLocale>

#include <cmath>
#include <iterator>

namespace Korrin {
namespace Util {
namespace {

// value / divisor with at most `decimals` decimals and no trailing zeros ("1.5", "48", "22.05").
QString scaled(qint64 value, qint64 divisor, int decimals)
{
    const QLocale locale;
    QString text = locale.toString(double(value) / double(divisor), 'f', decimals);
    const QChar point = locale.decimalPoint();
    if (text.contains(point)) {
        while (text.endsWith(locale.zeroDigit()))
            text.chop(1);
        if (text.endsWith(point))
            text.chop(1);
    }
    return text;
}

// |value| >= limit, without std::llabs, which overflows on the lowest value.
bool atLeast(qint64 value, qint64 limit)
{
    return value >= limit || value <= -limit;
}

QString translated(const char* pattern, const QString& number)
{
    return QCoreApplication::translate("Korrin::Util", pattern).arg(number);
}

} // namespace

QString FormatBitrate(qint64 bitsPerSecond)
{
    if (atLeast(bitsPerSecond, 1000000))
        return translated("%1 Mbps", scaled(bitsPerSecond, 1000000, 1));
    if (atLeast(bitsPerSecond, 1000))
        return translated("%1 kbps", scaled(bitsPerSecond, 1000, 1));
    return translated("%1 bps", QLocale().toString(bitsPerSecond));
}

QString FormatSampleRate(qint64 hertz)
{
    // Three decimals of kHz keep every whole-hertz rate exact (11025 Hz is 11.025 kHz).
    if (atLeast(hertz, 1000))
        return translated("%1 kHz", scaled(hertz, 1000, 3));
    return translated("%1 Hz", QLocale().toString(hertz));
}

QString FormatFileSize(unsigned long long bytes, int precision)
{
    static const char* const units[] = { "%1 KB", "%1 MB", "%1 GB", "%1 TB" };
    if (bytes < 1024)
        return translated("%1 bytes", QLocale().toString(static_cast<qulonglong>(bytes)));
    const int lastUnit = static_cast<int>(std::size(units)) - 1;
    const auto decimalsOf = [precision](int unit) { return precision >= 0 ? precision : (unit == 0 ? 0 : 1); };
    int unit = 0;
    double value = static_cast<double>(bytes) / 1024.0;
    // The next unit as soon as the rounded figure would read 1024 (1048575 bytes are "1.0 MB", not "1,024 KB").
    while (unit < lastUnit) {
        const double scale = std::pow(10.0, decimalsOf(unit));
        if (std::round(value * scale) / scale < 1024.0)
            break;
        value /= 1024.0;
        ++unit;
    }
    return translated(units[unit], QLocale().toString(value, 'f', decimalsOf(unit)));
}

} // namespace Util
} // namespace Korrin
