/*
 * Puts together ffmpeg argument lists, source first and codecs after, and hands them to Generate
 * under a file name whose extension picks the container. The truncated and rotated files are
 * derived from whole ones, which are requested first.
 */
#include "ReferenceMedia.h"

#include "MediaFixtures.h"

#include <filesystem>

using MediaFixtures::CodedVideo;
using MediaFixtures::Generate;
using MediaFixtures::Tone;

namespace ReferenceMedia {

namespace {

// Takes `a` by value, so appending changes a copy and not the caller's list.
QStringList Join(QStringList a, const QStringList& b)
{
    return a << b;
}

QStringList VideoAndTone()
{
    return Join(CodedVideo(192, 108, 25, 2), Tone(48000, 2, 2));
}

std::string Vp9Opus(const std::string& name)
{
    return Generate(name,
        Join(VideoAndTone(),
            { "-c:v", "libvpx-vp9", "-deadline", "realtime", "-cpu-used", "8", "-g", "12", "-c:a", "libopus" }));
}

} // namespace

std::string H264AacMp4()
{
    return Generate("ref-h264-aac.mp4",
        Join(VideoAndTone(), { "-c:v", "libx264", "-preset", "ultrafast", "-g", "12", "-c:a", "aac" }));
}

std::string Vp9OpusMkv()
{
    return Vp9Opus("ref-vp9-opus.mkv");
}

std::string Vp9OpusWebm()
{
    return Vp9Opus("ref-whole.webm");
}

std::string Mpeg2Ac3Ts()
{
    return Generate(
        "ref-mpeg2-ac3.ts", Join(VideoAndTone(), { "-c:v", "mpeg2video", "-q:v", "2", "-g", "12", "-c:a", "ac3" }));
}

std::string Mp3()
{
    return Generate("ref-tone.mp3", Join(Tone(44100, 2, 2), { "-c:a", "libmp3lame" }));
}

std::string TruncatedWebm()
{
    const std::string whole = Vp9OpusWebm();
    const std::string cut = MediaFixtures::TempFolder() + "/truncated.webm";
    // Copied before it is cut, so the whole file stays intact for other tests. copy_file throws if
    // the target already exists.
    std::filesystem::copy_file(whole, cut);
    std::filesystem::resize_file(cut, std::filesystem::file_size(whole) / 2);
    return cut;
}

std::string UprightMp4()
{
    return Generate("ref-upright.mp4",
        Join(CodedVideo(192, 108, 25, 1), { "-c:v", "libx264", "-preset", "ultrafast", "-g", "12" }));
}

std::string RotatedMp4(int tag)
{
    // The tag is part of the name, so the files for different angles do not collide.
    return Generate("ref-rotated-" + std::to_string(tag) + ".mp4",
        { "-i", QString::fromStdString(UprightMp4()), "-c", "copy", "-metadata:s:v:0", QString("rotate=%1").arg(tag) });
}

} // namespace ReferenceMedia
