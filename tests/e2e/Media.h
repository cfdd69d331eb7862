// The media of a user's session, made by the ffmpeg command once per build and shared by the test processes.
#pragma once

#include <QString>

namespace EndToEnd {

// A 25 fps test pattern with a 440 Hz tone, H.264 and AAC in MP4, `seconds` long; `pattern` is a lavfi video source
// ("testsrc", "smptebars", ...), so two movies differ in every frame.
QString movie(const char* name, const char* pattern, double seconds);

} // namespace EndToEnd
