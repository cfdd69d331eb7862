#include "MediaFixtures.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixdesc.h>
}

#include <memory>
#include <stdexcept>
#include <vector>

namespace MediaFixtures {

namespace {

constexpr int kCodeBits = 12;

QString Folder()
{
    const QString folder = QStringLiteral(MEDIA_FIXTURE_DIR);
    QDir().mkpath(folder);
    return folder;
}

} // namespace

std::string Generate(const std::string& name, const QStringList& arguments)
{
    // The arguments are part of the file's identity: a changed recipe makes a new file.
    const QByteArray recipe = arguments.join('\n').toUtf8();
    const QString hash = QCryptographicHash::hash(recipe, QCryptographicHash::Sha1).toHex().left(10);
    const QString fileName = QString::fromStdString(name);
    const int dot = fileName.lastIndexOf('.');
    const QString target = Folder() + "/" + fileName.left(dot) + "-" + hash + fileName.mid(dot);
    if (QFile::exists(target))
        return target.toStdString();
    // Test processes run in parallel: one makes the file while the others wait for it.
    QLockFile lock(target + ".lock");
    lock.setStaleLockTime(0);
    lock.lock();
    if (QFile::exists(target))
        return target.toStdString();

    const QString partial
        = Folder() + "/partial-" + QString::number(QCoreApplication::applicationPid()) + "-" + hash + fileName.mid(dot);
    QProcess ffmpeg;
    QStringList all = { "-nostdin", "-hide_banner", "-loglevel", "error", "-y" };
    all << arguments << partial;
    ffmpeg.start("ffmpeg", all);
    if (!ffmpeg.waitForFinished(180000) || ffmpeg.exitCode() != 0) {
        QFile::remove(partial);
        throw std::runtime_error("ffmpeg failed for " + name + ": " + ffmpeg.readAllStandardError().toStdString());
    }
    QFile::remove(target);
    if (!QFile::rename(partial, target) && !QFile::exists(target))
        throw std::runtime_error("Can not store " + target.toStdString());
    QFile::remove(partial);
    return target.toStdString();
}

QStringList CodedVideo(int width, int height, int rate, double seconds)
{
    const QString graph = QString("color=c=gray:s=%1x%2:r=%3:d=%4,format=yuv420p,"
                                  "geq=lum='if(mod(floor(N/pow(2\\,floor(X*%5/W)))\\,2)\\,235\\,16)':cb=128:cr=128")
                              .arg(width)
                              .arg(height)
                              .arg(rate)
                              .arg(seconds)
                              .arg(kCodeBits);
    return { "-f", "lavfi", "-i", graph };
}

QStringList Tone(int sampleRate, int channels, double seconds)
{
    QStringList expressions;
    for (int channel = 0; channel < channels; ++channel)
        expressions << QString("0.5*sin(2*PI*%1*t)").arg(220 * (channel + 1));
    return { "-f", "lavfi", "-i",
        QString("aevalsrc=exprs=%1:s=%2:d=%3").arg(expressions.join('|')).arg(sampleRate).arg(seconds) };
}

QStringList RampAudio(int sampleRate, double seconds)
{
    return { "-f", "lavfi", "-i",
        QString("aevalsrc=exprs=mod(n\\,32000)/32768:s=%1:d=%2").arg(sampleRate).arg(seconds) };
}

std::string LongGopMov()
{
    QStringList arguments = CodedVideo(320, 180, 25, kLongGopFrames / 25.0);
    arguments << RampAudio(kRampSampleRate, kLongGopFrames / 25.0);
    arguments << "-map"
              << "0:v"
              << "-map"
              << "1:a"
              << "-c:v"
              << "libx264"
              << "-preset"
              << "veryfast"
              << "-x264-params"
              << "keyint=250:min-keyint=250:scenecut=0:bframes=3"
              << "-pix_fmt"
              << "yuv420p"
              << "-c:a"
              << "pcm_s16le";
    return Generate("long-gop.mov", arguments);
}

int ReadFrameNumber(Korrin::Proc::IDataVideo& frame)
{
    const AVFrame* raw = frame.GetRawFrame();
    const AVPixFmtDescriptor* descriptor = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(raw->format));
    if (!descriptor || (descriptor->flags & AV_PIX_FMT_FLAG_RGB) || raw->width < kCodeBits)
        return -1;
    const int row = raw->height / 2;
    int number = 0;
    for (int bit = 0; bit < kCodeBits; ++bit) {
        const int x = (2 * bit + 1) * raw->width / (2 * kCodeBits);
        const int luma = raw->data[0][row * raw->linesize[0] + x];
        if (luma > 96 && luma < 160)
            return -1; // neither black nor white: not a coded picture
        if (luma >= 160)
            number |= 1 << bit;
    }
    return number;
}

std::string TempFolder()
{
    // Removed when the test program ends.
    static std::vector<std::unique_ptr<QTemporaryDir>> folders;
    folders.push_back(std::make_unique<QTemporaryDir>());
    return folders.back()->path().toStdString();
}

int OpenHandlesOn(const std::string& path)
{
    const QString target = QFileInfo(QString::fromStdString(path)).canonicalFilePath();
    const QDir fds("/proc/self/fd");
    int count = 0;
    for (const QString& fd : fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
        count += QFile::symLinkTarget(fds.filePath(fd)) == target ? 1 : 0;
    return count;
}

} // namespace MediaFixtures
