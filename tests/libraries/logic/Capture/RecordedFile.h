// Reading back what a take left: the decoded sound's format, length, zero crossings and peak, and whether the WAV
// header describes the bytes that are there.
#pragma once

#include "DecoderTestSupport.h"

#include <QFile>
#include <QString>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

extern "C" {
#include <libavutil/frame.h>
}

namespace CaptureTest {

struct Decoded
{
    int sampleRate = 0;
    int channels = 0;
    long long frames = 0;
    long long crossings = 0; // sign changes of the first channel
    long long audible = 0; // frames of the first channel away from silence
    double peak = 0; // of the first channel, 0..1
};

inline Decoded decode(const QString& path)
{
    Decoded result;
    const auto audio = DecoderTestSupport::Audio(path.toStdString());
    int previous = 0;
    while (const auto chunk = audio->Read()) {
        const AVFrame& raw = *chunk->GetRawFrame();
        EXPECT_EQ(AV_SAMPLE_FMT_S16, raw.format);
        result.sampleRate = raw.sample_rate;
        result.channels = raw.ch_layout.nb_channels;
        const auto* samples = reinterpret_cast<const int16_t*>(raw.data[0]);
        for (int i = 0; i < raw.nb_samples; ++i) {
            const int sample = samples[i * result.channels];
            result.peak = std::max(result.peak, std::abs(sample) / 32768.0);
            const int sign = sample > 200 ? 1 : sample < -200 ? -1 : 0;
            if (sign != 0 && previous != 0 && sign != previous)
                ++result.crossings;
            if (sign != 0) {
                previous = sign;
                ++result.audible;
            }
        }
        result.frames += raw.nb_samples;
    }
    return result;
}

// The RIFF and data sizes of a WAV file against its length: both must describe the bytes that are there.
inline void expectCompleteWav(const QString& path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    const QByteArray bytes = file.readAll();
    ASSERT_GE(bytes.size(), 44);
    auto u32 = [&](int at) {
        return quint32(quint8(bytes[at])) | quint32(quint8(bytes[at + 1])) << 8 | quint32(quint8(bytes[at + 2])) << 16
            | quint32(quint8(bytes[at + 3])) << 24;
    };
    EXPECT_EQ(QByteArray("RIFF"), bytes.left(4));
    EXPECT_EQ(quint32(bytes.size() - 8), u32(4));
    const int data = bytes.indexOf("data", 12);
    ASSERT_GT(data, 0);
    EXPECT_EQ(quint32(bytes.size() - data - 8), u32(data + 4));
    EXPECT_GT(u32(data + 4), 0u);
}

} // namespace CaptureTest
