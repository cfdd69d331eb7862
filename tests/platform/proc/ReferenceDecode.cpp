/*
 * Gets reference pictures and samples from the ffmpeg command and brings the decoders' own frames
 * into the same form, so that both sides compare directly. Pictures are compared by MD5: one
 * function parses the sums ffmpeg prints, another packs and hashes a raw frame. Sound becomes
 * interleaved 32-bit floats on both sides. No state is kept between calls.
 */
#include "ReferenceDecode.h"

#include <QCryptographicHash>
#include <QProcess>

#include <cstring>
#include <stdexcept>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/imgutils.h>
#include <libavutil/samplefmt.h>
}

namespace ReferenceDecode {

namespace {

// Blocks until the process ends, for at most three minutes, and throws if it could not start, ran
// out of time or crashed.
QByteArray RunFFmpeg(const QStringList& arguments)
{
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", QStringList { "-nostdin", "-hide_banner", "-loglevel", "error" } << arguments);
    if (!ffmpeg.waitForFinished(180000) || ffmpeg.exitStatus() != QProcess::NormalExit)
        throw std::runtime_error("ffmpeg did not finish: " + arguments.join(' ').toStdString());
    return ffmpeg.readAllStandardOutput();
}

} // namespace

std::vector<std::string> FFmpegFrameMd5s(const std::string& path, const QStringList& arguments)
{
    const QByteArray output = RunFFmpeg(QStringList { "-i", QString::fromStdString(path), "-map", "0:v:0" }
        << arguments << QStringList { "-f", "framemd5", "-" });
    std::vector<std::string> md5s;
    for (const QByteArray& line : output.split('\n')) {
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        // The hash is the last comma-separated field, after padding spaces that have to go before
        // sums are compared.
        md5s.push_back(line.split(',').last().trimmed().toStdString());
    }
    return md5s;
}

std::string FrameMd5(Korrin::Proc::IDataVideo& frame)
{
    const AVFrame* raw = frame.GetRawFrame();
    const AVPixelFormat format = static_cast<AVPixelFormat>(raw->format);
    // An alignment of 1 leaves no row padding: 192 x 108 in yuv420p takes 20736 + 2 x 5184 = 31104
    // bytes. Errors come back as negative numbers.
    const int size = av_image_get_buffer_size(format, raw->width, raw->height, 1);
    if (size <= 0)
        throw std::runtime_error("a picture without a size");
    QByteArray packed(size, '\0');
    av_image_copy_to_buffer(
        reinterpret_cast<uint8_t*>(packed.data()), size, raw->data, raw->linesize, format, raw->width, raw->height, 1);
    return QCryptographicHash::hash(packed, QCryptographicHash::Md5).toHex().toStdString();
}

std::vector<float> FFmpegSamples(const std::string& path)
{
    const QByteArray output = RunFFmpeg(
        QStringList { "-i", QString::fromStdString(path), "-map", "0:a:0", "-c:a", "pcm_f32le", "-f", "f32le", "-" });
    std::vector<float> samples(static_cast<std::size_t>(output.size()) / sizeof(float));
    std::memcpy(samples.data(), output.constData(), samples.size() * sizeof(float));
    return samples;
}

void AppendSamples(Korrin::Proc::IDataAudio& chunk, std::vector<float>& samples)
{
    const AVFrame* raw = chunk.GetRawFrame();
    const AVSampleFormat format = static_cast<AVSampleFormat>(raw->format);
    const int channels = raw->ch_layout.nb_channels;
    const bool planar = av_sample_fmt_is_planar(format);
    for (int i = 0; i < raw->nb_samples; ++i) {
        for (int channel = 0; channel < channels; ++channel) {
            // Planar sound has one buffer per channel, indexed by i alone; packed sound has a
            // single buffer, where sample 3 of channel 1 in stereo is at 3 * 2 + 1 = 7.
            const uint8_t* data = raw->extended_data[planar ? channel : 0];
            const int index = planar ? i : i * channels + channel;
            // Folding planar formats into their packed twins lets one case serve both layouts.
            switch (av_get_packed_sample_fmt(format)) {
            case AV_SAMPLE_FMT_FLT:
                samples.push_back(reinterpret_cast<const float*>(data)[index]);
                break;
            case AV_SAMPLE_FMT_S16:
                samples.push_back(reinterpret_cast<const int16_t*>(data)[index] / 32768.0f);
                break;
            case AV_SAMPLE_FMT_S32:
                // Divided as a double, since a float cannot hold every 32-bit integer; only the
                // result is narrowed.
                samples.push_back(static_cast<float>(reinterpret_cast<const int32_t*>(data)[index] / 2147483648.0));
                break;
            case AV_SAMPLE_FMT_DBL:
                samples.push_back(static_cast<float>(reinterpret_cast<const double*>(data)[index]));
                break;
            default:
                throw std::runtime_error("a sample format the test does not read");
            }
        }
    }
}

} // namespace ReferenceDecode
