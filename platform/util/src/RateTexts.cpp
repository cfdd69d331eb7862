#include "Korrin/Util/RateTexts.h"

#include <QCoreApplication>
#include <QLocale>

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

} // namespace Util
} // namespace Korrin
