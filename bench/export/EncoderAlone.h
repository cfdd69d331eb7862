// The encoder alone, the floor of an export: the ffmpeg command encoding the reference project's composed frames and
// sound, already decoded, cut and mixed, from raw files in RAM (/dev/shm) with the export's H.264 and AAC options
// (CRF 23 "medium", yuv420p; AAC at 192 kbit/s, 48 kHz stereo). The raw files are composed once by the ffmpeg command
// (xfade and acrossfade over the two reference clips, the same 950 frames and 38 s) and removed at the end of the run.
#pragma once

#include "AgainstFFmpeg.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <stdexcept>
#include <string>

namespace EncoderAlone {

// The raw picture (yuv420p) and sound (f32le) of the composed project, in RAM for as long as the run lasts.
class ComposedRaw
{
public:
    ComposedRaw(const std::string& a, const std::string& b)
        : m_folder(QDir("/dev/shm").exists() ? QString("/dev/shm/encoder-alone-XXXXXX") : QString())
    {
        if (!m_folder.isValid())
            throw std::runtime_error("no folder for the composed frames");
        QProcess ffmpeg;
        ffmpeg.start("ffmpeg",
            { "-nostdin", "-hide_banner", "-loglevel", "error", "-y", "-i", QString::fromStdString(a), "-i",
                QString::fromStdString(b), "-filter_complex",
                "[0:v][1:v]xfade=duration=2:offset=18,format=yuv420p[v];[0:a][1:a]acrossfade=d=2[a]", "-map", "[v]",
                "-f", "rawvideo", video(), "-map", "[a]", "-f", "f32le", "-ar", "48000", "-ac", "2", audio() });
        if (!ffmpeg.waitForFinished(600000) || ffmpeg.exitCode() != 0)
            throw std::runtime_error("ffmpeg could not compose the raw frames");
    }

    QString video() const { return m_folder.path() + "/composed.yuv"; }
    QString audio() const { return m_folder.path() + "/composed.f32"; }

private:
    QTemporaryDir m_folder;
};

inline std::shared_ptr<ComposedRaw> Composed(const std::string& a, const std::string& b)
{
    static std::weak_ptr<ComposedRaw> kept;
    std::shared_ptr<ComposedRaw> composed = kept.lock();
    if (!composed) {
        composed = std::make_shared<ComposedRaw>(a, b);
        kept = composed;
    }
    return composed;
}

// One encoding of the composed raw files into `output`, timed as a child process.
inline AgainstFFmpeg::ChildRun Encode(const ComposedRaw& composed, const std::string& output)
{
    return AgainstFFmpeg::RunChild({ "ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-y", "-f", "rawvideo",
        "-pix_fmt", "yuv420p", "-s", "1280x720", "-r", "25", "-i", composed.video().toStdString(), "-f", "f32le", "-ar",
        "48000", "-ac", "2", "-i", composed.audio().toStdString(), "-c:v", "libx264", "-crf", "23", "-preset", "medium",
        "-pix_fmt", "yuv420p", "-c:a", "aac", "-b:a", "192k", "-ar", "48000", "-ac", "2", output });
}

} // namespace EncoderAlone
