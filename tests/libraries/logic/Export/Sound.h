// The sound of a written movie as the ffmpeg command decodes it: its level over a stretch of time and the strength of
// a tone at a time, so a test can tell the project's sound from silence and from another sound.
#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace ExportTest {

struct Sound
{
    int rate = 0;
    std::vector<double> samples; // the first channel, as fractions of full scale

    double seconds() const { return rate > 0 ? double(samples.size()) / rate : 0; }

    // The root mean square level from `from` to `to` (seconds), in dB of full scale; -inf for digital silence or
    // where the sound does not reach.
    double levelDb(double from, double to) const
    {
        const size_t first = index(from);
        const size_t last = std::max(first, index(to));
        double sum = 0;
        for (size_t i = first; i < last; ++i)
            sum += samples[i] * samples[i];
        if (last == first || sum == 0)
            return -std::numeric_limits<double>::infinity();
        return 10 * std::log10(sum / double(last - first));
    }

    // The amplitude (fraction of full scale) of the tone of `frequency` Hz over the 100 ms from `at` (Goertzel); 0
    // where the sound does not reach.
    double tone(double at, double frequency) const
    {
        const size_t first = index(at);
        const size_t last = index(at + 0.1);
        if (last <= first)
            return 0;
        const double w = 2 * M_PI * frequency / rate;
        double s1 = 0;
        double s2 = 0;
        for (size_t i = first; i < last; ++i) {
            const double s = samples[i] + 2 * std::cos(w) * s1 - s2;
            s2 = s1;
            s1 = s;
        }
        const double magnitude = std::sqrt(std::max(0.0, s1 * s1 + s2 * s2 - 2 * std::cos(w) * s1 * s2));
        return 2 * magnitude / double(last - first);
    }

private:
    size_t index(double seconds) const
    {
        return std::min(samples.size(), size_t(std::max<long long>(0, std::llround(seconds * rate))));
    }
};

// The first audio stream of the file, decoded at `rate` Hz as stereo 16-bit; empty when it has none or can not be
// read.
inline Sound decodedSound(const QString& path, int rate = 48000)
{
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg",
        { "-nostdin", "-v", "error", "-i", path, "-map", "0:a:0", "-ac", "2", "-ar", QString::number(rate), "-f",
            "s16le", "-" });
    Sound sound;
    if (!ffmpeg.waitForFinished(120000) || ffmpeg.exitCode() != 0)
        return sound;
    const QByteArray bytes = ffmpeg.readAllStandardOutput();
    sound.rate = rate;
    const size_t frames = size_t(bytes.size()) / 4;
    sound.samples.reserve(frames);
    for (size_t i = 0; i < frames; ++i) {
        int16_t left = 0;
        std::memcpy(&left, bytes.constData() + 4 * i, sizeof left);
        sound.samples.push_back(left / 32768.0);
    }
    return sound;
}

} // namespace ExportTest
