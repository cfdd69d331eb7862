#pragma once

#include <QString>
#include <QTime>

namespace Media {
class Video;
class Audio;
} // namespace Media

namespace Korrin {
namespace Conf {
struct FrameInfo;
struct SampleInfo;
} // namespace Conf
} // namespace Korrin

// Display texts of durations and media formats: the project's length in the main window, the export dialog's clocks,
// a file's length in the file information box and the one-line summaries of the project's and the presets' formats.
// Stateless; GUI thread.
namespace Format {

// "mm:ss" below an hour (a negative count counts back from midnight: -1 gives "59:59"), "hh:mm:ss" below a day,
// and the whole hours followed by ":mm:ss" from a day on ("24:00:00", "100:00:00").
QString time(int seconds);

// Midnight plus the milliseconds, taken as a 32-bit count: the result wraps at 24 hours.
QTime msToQTime(qint64 ms);

// The milliseconds from midnight to the time: a duration read back from a time edit.
qint64 qTimeToMs(const QTime& time);

// "1280x720 16:9 44.1 kHz stereo": size, reduced shape ratio, sample rate and channel layout name. The ratio is left
// out for a frame of height 0. Without either record the text is empty.
QString projectSettings(const Media::Video* video, const Media::Audio* audio);
QString projectSettings(const Korrin::Conf::FrameInfo& frame, const Korrin::Conf::SampleInfo& sample);

// "1280x720 16:9".
QString videoSettings(const Korrin::Conf::FrameInfo& frame);
QString videoSettings(const Media::Video* video);

// "192 kbps 44.1 kHz stereo", or "96 kbps - 192 kbps 44.1 kHz stereo" for a bit-rate range with two ends.
QString audioSettings(const Korrin::Conf::SampleInfo& sample, qint64 first, qint64 second);
QString audioSettings(const Media::Audio* audio, qint64 first, qint64 second);

// The non-zero parts of a duration in milliseconds, each with its unit ("%1h", "%1m", "%1s", "%1ms", translated in
// the context "QTranslator"), joined by blanks: the timeline's zoom steps. 90000 gives "1m 30s", 1500 "1s 500ms", 0 an
// empty text.
QString formatSignificant(long long ms);

// "hh:mm:ss" of milliseconds, with ".mmm" appended when asked; not translated: the timeline ruler's labels. Hours
// above 99 take the digits they need.
QString formatFull(long long ms, bool withMilliseconds);

} // namespace Format
