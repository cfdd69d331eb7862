// What the ffprobe command finds in a written movie: its streams with their codecs, frame sizes and durations.
#pragma once

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QTime>

#include <cmath>
#include <vector>

namespace ExportTest {

struct ProbedStream
{
    QString type; // "video" or "audio"
    QString codec;
    int width = 0;
    int height = 0;
    double duration = -1; // seconds; -1 when the file tells none
    double start = 0; // the first timestamp, seconds
    int frames = 0; // video: the frames decoded
    double frameRate = 0; // video
};

struct Probe
{
    bool ok = false;
    double duration = -1; // the container's, seconds
    double start = 0; // the container's first timestamp, seconds; decoded times count from it
    std::vector<ProbedStream> streams;

    const ProbedStream* stream(const QString& type) const
    {
        for (const ProbedStream& s : streams) {
            if (s.type == type)
                return &s;
        }
        return nullptr;
    }
};

// "HH:MM:SS.fraction", as Matroska's duration tags hold it.
inline double clockSeconds(const QString& text)
{
    const QStringList parts = text.split(':');
    if (parts.size() != 3)
        return -1;
    return parts[0].toDouble() * 3600 + parts[1].toDouble() * 60 + parts[2].toDouble();
}

inline Probe probe(const QString& path)
{
    QProcess process;
    process.start("ffprobe",
        { "-v", "error", "-count_frames", "-show_entries",
            "format=duration,start_time:stream=codec_type,codec_name,width,height,duration,start_time,nb_read_frames,"
            "r_frame_rate:stream_tags=DURATION",
            "-of", "json", path });
    Probe result;
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return result;
    const QJsonObject root = QJsonDocument::fromJson(process.readAllStandardOutput()).object();
    result.ok = true;
    result.duration = root["format"].toObject()["duration"].toString("-1").toDouble();
    result.start = root["format"].toObject()["start_time"].toString("0").toDouble();
    for (const QJsonValue& value : root["streams"].toArray()) {
        const QJsonObject s = value.toObject();
        ProbedStream stream;
        stream.type = s["codec_type"].toString();
        stream.codec = s["codec_name"].toString();
        stream.width = s["width"].toInt();
        stream.height = s["height"].toInt();
        stream.start = s["start_time"].toString("0").toDouble();
        stream.frames = s["nb_read_frames"].toString("0").toInt();
        const QStringList rate = s["r_frame_rate"].toString().split('/');
        if (rate.size() == 2 && rate[1].toDouble() > 0)
            stream.frameRate = rate[0].toDouble() / rate[1].toDouble();
        if (s.contains("duration"))
            stream.duration = s["duration"].toString().toDouble();
        else if (s["tags"].toObject().contains("DURATION"))
            stream.duration = clockSeconds(s["tags"].toObject()["DURATION"].toString());
        else
            stream.duration = result.duration;
        result.streams.push_back(stream);
    }
    return result;
}

// When a player shows the first picture or plays the first sound of the file's first stream of the type ("a", "v"):
// the time of the stream's first decoded frame, in seconds, after the priming the file tells the decoder to skip; NaN
// when none came.
inline double firstFrameTime(const QString& path, const QString& type)
{
    QProcess process;
    process.start("ffprobe",
        { "-v", "error", "-select_streams", type + ":0", "-show_entries", "frame=best_effort_timestamp_time", "-of",
            "csv=p=0", path });
    if (!process.waitForFinished(120000) || process.exitCode() != 0)
        return std::nan("");
    const QString first = QString::fromUtf8(process.readAllStandardOutput()).section('\n', 0, 0).trimmed();
    bool ok = false;
    const double time = first.section(',', 0, 0).toDouble(&ok);
    return ok ? time : std::nan("");
}

} // namespace ExportTest
