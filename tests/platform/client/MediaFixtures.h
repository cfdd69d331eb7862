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

// A fresh empty folder for one test.
std::string TempFolder();

// The descriptors this process holds open on `path`.
int OpenHandlesOn(const std::string& path);

} // namespace MediaFixtures
