// The pictures of a written movie as the ffmpeg command decodes them, set beside the composition's own snapshots of
// the project at the same times by their peak signal-to-noise ratio, and their brightness.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QProcess>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <cmath>
#include <limits>
#include <vector>

namespace ExportTest {

// The movie's pictures at the times (ms into a 25 fps movie counted from its first picture, ascending), cut to
// `region` when it is given, scaled by the ffmpeg command to `size` and converted by it to RGB as the stream's colour
// properties say, in one decoding pass; null images where none came.
inline std::vector<QImage> decodedPictures(
    const QString& path, const std::vector<long long>& times, const QSize& size, const QRect& region = QRect())
{
    QStringList wanted;
    for (const long long ms : times)
        wanted << QString("eq(n\\,%1)").arg(ms * 25 / 1000);
    const QString cut = region.isValid()
        ? QString("crop=%1:%2:%3:%4,").arg(region.width()).arg(region.height()).arg(region.x()).arg(region.y())
        : QString();
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg",
        { "-nostdin", "-v", "error", "-i", path, "-map", "0:v:0", "-vf",
            QString("select=%1,%2scale=%3:%4:flags=area")
                .arg(wanted.join('+'), cut)
                .arg(size.width())
                .arg(size.height()),
            "-fps_mode", "passthrough", "-frames:v", QString::number(times.size()), "-f", "rawvideo", "-pix_fmt",
            "rgb24", "-" });
    std::vector<QImage> pictures(times.size());
    if (!ffmpeg.waitForFinished(120000) || ffmpeg.exitCode() != 0)
        return pictures;
    const QByteArray bytes = ffmpeg.readAllStandardOutput();
    const int pictureBytes = size.width() * size.height() * 3;
    for (size_t i = 0; i < pictures.size() && int(i + 1) * pictureBytes <= bytes.size(); ++i) {
        pictures[i] = QImage(reinterpret_cast<const uchar*>(bytes.constData()) + i * pictureBytes, size.width(),
            size.height(), size.width() * 3, QImage::Format_RGB888)
                          .copy();
    }
    return pictures;
}

// The peak signal-to-noise ratio of two pictures over their red, green and blue, in dB: infinity for equal
// pictures, 0 for pictures of different sizes or a null one.
inline double psnr(const QImage& a, const QImage& b)
{
    if (a.isNull() || b.isNull() || a.size() != b.size())
        return 0;
    const QImage x = a.convertToFormat(QImage::Format_RGB888);
    const QImage y = b.convertToFormat(QImage::Format_RGB888);
    double squares = 0;
    for (int row = 0; row < x.height(); ++row) {
        const uchar* p = x.constScanLine(row);
        const uchar* q = y.constScanLine(row);
        for (int i = 0; i < x.width() * 3; ++i) {
            const double difference = double(p[i]) - double(q[i]);
            squares += difference * difference;
        }
    }
    if (squares == 0)
        return std::numeric_limits<double>::infinity();
    const double mean = squares / (double(x.width()) * x.height() * 3);
    return 10 * std::log10(255.0 * 255.0 / mean);
}

// The mean luma of a picture, from 16 for black to 235 for white, as the movie's pictures had it before the ffmpeg
// command converted them to RGB; 0 for a null picture.
inline double meanLuma(const QImage& picture)
{
    if (picture.isNull())
        return 0;
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    double sum = 0;
    for (int row = 0; row < rgb.height(); ++row) {
        const uchar* p = rgb.constScanLine(row);
        for (int x = 0; x < rgb.width(); ++x, p += 3)
            sum += 16 + (65.738 * p[0] + 129.057 * p[1] + 25.064 * p[2]) / 256;
    }
    return sum / (double(rgb.width()) * rgb.height());
}

} // namespace ExportTest
