// Media files for tests, made with the ffmpeg command on first use and kept in the build tree, so the test
// processes of one build share them. The coded video carries its frame number as 12 black or white blocks across
// the picture, which survive lossy coding, so a test can read back which source frame it got.
#pragma once

#include "Korrin/Proc/IData.h"

#include <QStringList>

#include <string>

namespace MediaFixtures {

// The file `name` in the fixture folder, made by `ffmpeg <arguments> <file>` unless it is already there.
std::string Generate(const std::string& name, const QStringList& arguments);

// lavfi input arguments of a coded picture: `seconds` long at `rate` frames per second.
QStringList CodedVideo(int width, int height, int rate, double seconds);
// lavfi input arguments of a tone.
QStringList Tone(int sampleRate, int channels, double seconds);
// lavfi input arguments of mono audio whose sample n has the value n mod 32000 in 16-bit.
QStringList RampAudio(int sampleRate, double seconds);

// 40 s, 25 fps, 320 x 180 H.264 with a key frame every 10 s and B-frames, plus 8 kHz mono PCM ramp audio.
std::string LongGopMov();
constexpr int kLongGopFrames = 1000;
constexpr int kRampSampleRate = 8000;

// The frame number coded in a picture of planar YUV, or -1 when the picture carries none.
int ReadFrameNumber(Korrin::Proc::IDataVideo& frame);
// The expected 16-bit value of the ramp at sample index n.
inline int RampValue(long long n)
{
    return static_cast<int>(n % 32000);
}

// A 480 x 320 picture, white with a red band down its left edge and a green band along its top, made by the ffmpeg
// command as a JPEG or a PNG (`extension` "jpg" or "png"). With `orientation` 1 to 8 the file records that Exif
// orientation as cameras write it (a JPEG's APP1 segment after the start of image, a PNG's eXIf chunk after its
// header), in big-endian order or, with `littleEndian`, in little-endian order; with 0 it records none.
std::string OrientedPicture(const std::string& extension, int orientation, bool littleEndian = false);
constexpr int kOrientedWidth = 480;
constexpr int kOrientedHeight = 320;
constexpr int kRedBand = 48; // the red band's width
constexpr int kGreenBand = 32; // the green band's height

// The colour in the middle of each edge of a picture, a little inside it, as "top=<colour> right=<colour>
// bottom=<colour> left=<colour>", each colour one of red, green, white, black or other.
std::string EdgeColours(Korrin::Proc::IDataVideo& frame);

// A valid PNG of `width` x `height` black pixels (one bit each, so even a huge one is small), written by hand.
std::string BlankPng(int width, int height);

// A fresh empty folder for one test.
std::string TempFolder();

// The descriptors this process holds open on `path`.
int OpenHandlesOn(const std::string& path);

} // namespace MediaFixtures
