// The generated files the decoders are held against the ffmpeg command with: tracks of the common codecs in their
// usual containers, made by the ffmpeg command on first use (MediaFixtures).
#pragma once

#include <string>

namespace ReferenceMedia {

// Two seconds of 192 x 108 coded video at 25 fps with a stereo tone at 48 kHz.
std::string H264AacMp4();
std::string Vp9OpusMkv();
std::string Vp9OpusWebm();
std::string Mpeg2Ac3Ts();
// Two seconds of a stereo tone at 44.1 kHz.
std::string Mp3();

// The first half of the WebM file, as a download that stopped; a fresh copy in a folder of its own.
std::string TruncatedWebm();

// One second of 192 x 108 H.264, and the same stream copied with the tag `rotate=<tag>` (90, 180 or 270), which
// FFmpeg writes as a display matrix only on a stream copy.
std::string UprightMp4();
std::string RotatedMp4(int tag);

} // namespace ReferenceMedia
