/*
 * Turns millisecond counts into text by integer division and remainders, either as the non-zero
 * parts with translated units or as a fixed clock form.
 */
#include "FormatDurations.h"

#include <QCoreApplication>
#include <QStringList>

namespace Format {

QString formatSignificant(long long ms)
{
    // Each remainder removes the larger units first: 61001 gives 0, 1, 1 and 1, shown as "1m 1s
    // 1ms".
    const long long parts[] = { ms / 3600000, (ms % 3600000) / 60000, (ms % 60000) / 1000, ms % 1000 };
    const char* const units[] = { QT_TRANSLATE_NOOP("QTranslator", "%1h"), QT_TRANSLATE_NOOP("QTranslator", "%1m"),
        QT_TRANSLATE_NOOP("QTranslator", "%1s"), QT_TRANSLATE_NOOP("QTranslator", "%1ms") };
    QStringList texts;
    for (int i = 0; i < 4; ++i) {
        if (parts[i] != 0)
            texts << QCoreApplication::translate("QTranslator", units[i]).arg(parts[i]);
    }
    return texts.join(QLatin1Char(' '));
}

// Cuts rather than rounds: 59999 without milliseconds gives "00:00:59", with them "00:00:59.999".
QString formatFull(long long ms, bool withMilliseconds)
{
    const QChar zero(QLatin1Char('0'));
    QString text = QStringLiteral("%1:%2:%3")
                       .arg(ms / 3600000, 2, 10, zero)
                       .arg((ms % 3600000) / 60000, 2, 10, zero)
                       .arg((ms % 60000) / 1000, 2, 10, zero);
    if (withMilliseconds)
        text += QStringLiteral(".%1").arg(ms % 1000, 3, 10, zero);
    return text;
}

} // namespace Format
