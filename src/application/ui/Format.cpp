/*
 * Builds the display texts for durations and for video and audio formats. The overloads for media
 * records and for configuration records only pick out the numbers and pass them to the same
 * private helpers, so equal formats read the same whichever record they come from. Clock texts
 * come from QTime where a day suffices and from plain division elsewhere. Nothing is kept between
 * calls.
 */
#include "Format.h"

#include "Media/Audio.h"
#include "Media/Video.h"

#include "Korrin/Conf/FrameInfo.h"
#include "Korrin/Conf/SampleInfo.h"
#include "Korrin/Core/Localization.h"
#include "Korrin/Util/RateTexts.h"
#include "Korrin/Util/StringConversions.h"

#include <QCoreApplication>
#include <QStringList>

#include <boost/rational.hpp>

namespace Format {
namespace {

constexpr int secondsPerHour = 3600;
constexpr int secondsPerDay = 24 * secondsPerHour;

// Finds the layout's record by its number and translates the record's name in the "core" domain,
// so the text follows the interface language.
QString layoutName(int layout)
{
    const auto localizer = Korrin::Core::GetLocalizationManagerForDomain("core");
    const auto record = Korrin::Conf::LayoutRecord::Find(Korrin::Conf::ChannelLayout(layout));
    return Korrin::Util::Utf8ToQString(localizer->Translate(record.name));
}

// "%1x%2 %3:%4"; a frame without height has no shape ratio and shows its size alone.
QString frameText(qint64 width, qint64 height)
{
    // This test must come before the ratio is built, as boost::rational throws on a zero
    // denominator.
    if (height == 0)
        return QStringLiteral("%1x%2").arg(width).arg(height);
    // The constructor reduces the fraction: 1920 by 1080 becomes 16:9.
    const boost::rational<qint64> ratio(width, height);
    return QStringLiteral("%1x%2 %3:%4").arg(width).arg(height).arg(ratio.numerator()).arg(ratio.denominator());
}

// A range whose ends are equal is shown as one rate.
QString bitrateText(qint64 first, qint64 second)
{
    if (first == second)
        return Korrin::Util::FormatBitrate(first);
    return Korrin::Util::FormatBitrate(first) + QStringLiteral(" - ") + Korrin::Util::FormatBitrate(second);
}

QString projectText(qint64 width, qint64 height, qint64 sampleRate, int layout)
{
    return QStringLiteral("%1 %2 %3")
        .arg(frameText(width, height), Korrin::Util::FormatSampleRate(sampleRate), layoutName(layout));
}

QString audioText(qint64 sampleRate, int layout, qint64 first, qint64 second)
{
    return QStringLiteral("%1 %2 %3")
        .arg(bitrateText(first, second), Korrin::Util::FormatSampleRate(sampleRate), layoutName(layout));
}

} // namespace

// QTime holds less than 24 hours, so it can format the first two cases alone but not the third.
QString time(int seconds)
{
    const QTime midnight(0, 0);
    if (seconds < secondsPerHour)
        return midnight.addSecs(seconds).toString(QStringLiteral("mm:ss"));
    if (seconds < secondsPerDay)
        return midnight.addSecs(seconds).toString(QStringLiteral("hh:mm:ss"));
    // The hours come from the full count and only minutes and seconds from QTime: 90061 gives 25
    // hours and a rest of 3661 seconds, whose "mm:ss" is "01:01", so "25:01:01".
    return QStringLiteral("%1:%2")
        .arg(seconds / secondsPerHour)
        .arg(midnight.addSecs(seconds % secondsPerDay).toString(QStringLiteral("mm:ss")));
}

QTime msToQTime(qint64 ms)
{
    // Only counts within 32 bits are meaningful; the conversion is the documented wrap, not an accident.
    return QTime(0, 0, 0, 0).addMSecs(int(ms));
}

// A valid time gives 0 to 86399999; an invalid one gives 0, as msecsTo does.
qint64 qTimeToMs(const QTime& time)
{
    return QTime(0, 0).msecsTo(time);
}

// Both records are needed; with either one null the text is empty rather than partial.
QString projectSettings(const Media::Video* video, const Media::Audio* audio)
{
    if (!video || !audio)
        return QString();
    return projectText(video->width, video->height, audio->sampleRate, audio->channelLayout);
}

QString projectSettings(const Korrin::Conf::FrameInfo& frame, const Korrin::Conf::SampleInfo& sample)
{
    return projectText(frame.width, frame.height, sample.sampleRate, sample.channelLayout.layout);
}

QString videoSettings(const Korrin::Conf::FrameInfo& frame)
{
    return frameText(frame.width, frame.height);
}

QString videoSettings(const Media::Video* video)
{
    return video ? frameText(video->width, video->height) : QString();
}

QString audioSettings(const Korrin::Conf::SampleInfo& sample, qint64 first, qint64 second)
{
    return audioText(sample.sampleRate, sample.channelLayout.layout, first, second);
}

QString audioSettings(const Media::Audio* audio, qint64 first, qint64 second)
{
    return audio ? audioText(audio->sampleRate, audio->channelLayout, first, second) : QString();
}

// Splits the count by remainders and skips zero parts: 3600500 gives "1h 500ms".
QString formatSignificant(long long ms)
{
    const long long parts[] = { ms / 3600000, (ms % 3600000) / 60000, (ms % 60000) / 1000, ms % 1000 };
    // The macro marks the literals for the translation tools, which could not find them in the
    // translate call below, where the text is a variable.
    const char* const units[] = { QT_TRANSLATE_NOOP("QTranslator", "%1h"), QT_TRANSLATE_NOOP("QTranslator", "%1m"),
        QT_TRANSLATE_NOOP("QTranslator", "%1s"), QT_TRANSLATE_NOOP("QTranslator", "%1ms") };
    QStringList texts;
    for (int i = 0; i < 4; ++i) {
        if (parts[i] != 0)
            texts << QCoreApplication::translate("QTranslator", units[i]).arg(parts[i]);
    }
    return texts.join(QLatin1Char(' '));
}

// Pads hours, minutes and seconds to two digits and milliseconds to three: 3723004 gives
// "01:02:03.004". Without milliseconds the rest is cut off, not rounded, so 1999 gives "00:00:01".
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
