// Media files the benchmarks read, made once per run by the ffmpeg command in a temporary folder.
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

extern "C" {
#include <libavutil/cpu.h>
}

#include <algorithm>
#include <stdexcept>

namespace GeneratedMedia {

// The thread count the decoders use.
inline int ThreadCount()
{
    return std::clamp(av_cpu_count(), 1, 8);
}

inline QString Folder()
{
    static QTemporaryDir folder;
    return folder.path();
}

// Runs the ffmpeg command with `arguments` writing `name` into the folder; throws when it fails.
inline QString Generate(const QString& name, const QStringList& arguments)
{
    const QString path = Folder() + "/" + name;
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", QStringList { "-nostdin", "-hide_banner", "-loglevel", "error", "-y" } << arguments << path);
    if (!ffmpeg.waitForFinished(600000) || ffmpeg.exitCode() != 0)
        throw std::runtime_error("ffmpeg could not make " + name.toStdString());
    return path;
}

} // namespace GeneratedMedia
