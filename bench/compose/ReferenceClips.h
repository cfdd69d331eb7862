// The clips of the composition and export benchmarks' reference project: 20 s of a 1280 x 720 25 fps lavfi picture
// source with a sine tone of the given frequency, H.264/AAC in MP4, generated once and kept between runs.
#pragma once

#include "GeneratedMedia.h"

#include <QString>

inline QString ReferenceClip(const QString& name, const QString& source, int frequency)
{
    return GeneratedMedia::Generate(name,
        { "-f", "lavfi", "-i", source + "=s=1280x720:r=25:d=20", "-f", "lavfi", "-i",
            QString("sine=frequency=%1:sample_rate=48000:duration=20").arg(frequency), "-ac", "2", "-c:v", "libx264",
            "-preset", "veryfast", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest" });
}
