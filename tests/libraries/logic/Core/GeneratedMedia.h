// The media files that the media side's tests open, made by the ffmpeg command on first use (see MediaFixtures.h).
// Coded video carries its frame number as 12 black or white blocks across the picture.
#pragma once

#include "MediaFixtures.h"

#include "Korrin/Core/CoreManager.h"
#include "Korrin/Proc/IData.h"

#include <QFile>
#include <QStringList>

#include <string>

namespace GeneratedMedia {

inline QStringList join(QStringList a, const QStringList& b)
{
    a << b;
    return a;
}

// 6 s of 320 x 240 at 10 fps, H.264 with a key frame every 3 s, and 6 s of stereo AAC.
inline std::string mp4()
{
    return MediaFixtures::Generate("opener-h264-aac.mp4",
        join(join(MediaFixtures::CodedVideo(320, 240, 10, 6), MediaFixtures::Tone(44100, 2, 6)),
            { "-c:v", "libx264", "-preset", "ultrafast", "-g", "30", "-c:a", "aac", "-shortest" }));
}
// Audio first, then video, in Matroska.
inline std::string audioFirstMkv()
{
    return MediaFixtures::Generate("opener-audio-first.mkv",
        join(join(MediaFixtures::Tone(48000, 1, 2), MediaFixtures::CodedVideo(160, 120, 10, 2)),
            { "-map", "0:a", "-map", "1:v", "-c:v", "libx264", "-preset", "ultrafast", "-c:a", "flac" }));
}
// Video, audio, video.
inline std::string twoVideosOneAudio()
{
    return MediaFixtures::Generate("opener-two-videos.mkv",
        join(join(join(MediaFixtures::CodedVideo(160, 120, 10, 2), MediaFixtures::Tone(44100, 2, 2)),
                 MediaFixtures::CodedVideo(96, 64, 10, 2)),
            { "-map", "0:v", "-map", "1:a", "-map", "2:v", "-c:v", "libx264", "-preset", "ultrafast", "-c:a",
                "flac" }));
}
// 720 x 576 with pixel aspect 16:15.
inline std::string sar16by15()
{
    return MediaFixtures::Generate("opener-sar.mp4",
        join(MediaFixtures::CodedVideo(720, 576, 10, 1),
            { "-vf", "setsar=16/15", "-c:v", "libx264", "-preset", "ultrafast" }));
}
inline std::string png()
{
    return MediaFixtures::Generate(
        "opener-picture.png", { "-f", "lavfi", "-i", "testsrc=s=320x240", "-frames:v", "1" });
}
inline std::string hugePng()
{
    return MediaFixtures::Generate(
        "opener-huge.png", { "-f", "lavfi", "-i", "color=c=red:s=5000x3000", "-frames:v", "1" });
}
inline std::string wav()
{
    return MediaFixtures::Generate("opener-tone.wav", MediaFixtures::Tone(44100, 2, 3));
}

// An FLV whose only track is VP6F: no encoder makes VP6, so the codec id of every video tag of a Sorenson H.263
// file is rewritten (FLV codec 2 to 4); the file carries no metadata that could say otherwise.
inline std::string vp6fOnly(const std::string& folder)
{
    const std::string flv = MediaFixtures::Generate("opener-h263.flv",
        join(MediaFixtures::CodedVideo(64, 48, 10, 1), { "-c:v", "flv1", "-flvflags", "no_metadata", "-f", "flv" }));
    QFile source(QString::fromStdString(flv));
    source.open(QIODevice::ReadOnly);
    QByteArray bytes = source.readAll();
    int at = 9 + 4; // the header, then the first previous-tag size
    while (at + 11 < bytes.size()) {
        const int size = (uchar(bytes.at(at + 1)) << 16) | (uchar(bytes.at(at + 2)) << 8) | uchar(bytes.at(at + 3));
        if (bytes.at(at) == char(9))
            bytes[at + 11] = char((uchar(bytes.at(at + 11)) & 0xF0) | 4);
        at += 11 + size + 4;
    }
    const std::string path = folder + "/vp6f.flv";
    QFile target(QString::fromStdString(path));
    target.open(QIODevice::WriteOnly);
    target.write(bytes);
    return path;
}

// The frame number coded in a BGRA picture of any size (a thumbnail), or -1 when it carries none.
inline int frameNumberOf(Korrin::Proc::IDataVideo& picture)
{
    const int width = int(picture.GetWidth());
    const int y = int(picture.GetHeight()) / 2;
    int number = 0;
    for (int bit = 0; bit < 12; ++bit) {
        const int x = (2 * bit + 1) * width / 24;
        const int red = picture.GetData(0)[y * picture.GetLineSize(0) + 4 * x + 2];
        if (red > 80 && red < 170)
            return -1;
        if (red >= 170)
            number |= 1 << bit;
    }
    return number;
}

inline void initialiseCore()
{
    if (!Korrin::Core::CoreManager::Instance()->IsInitialized())
        Korrin::Core::CoreManager::Instance()->Initialize({}, Korrin::Core::Property());
}

} // namespace GeneratedMedia
