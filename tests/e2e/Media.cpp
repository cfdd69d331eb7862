/*
 * Describes a synthetic picture source and a tone as two ffmpeg inputs of one shared duration, so
 * 2 seconds at 25 fps asks for 50 pictures.
 */
#include "Media.h"

#include "MediaFixtures.h"

namespace EndToEnd {

QString movie(const char* name, const char* pattern, double seconds)
{
    const QString d = QString::number(seconds);
    return QString::fromStdString(MediaFixtures::Generate(name,
        { "-f", "lavfi", "-i", QString(pattern) + "=size=320x240:rate=25:duration=" + d, "-f", "lavfi", "-i",
            "sine=frequency=440:sample_rate=44100:duration=" + d, "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt",
            "yuv420p", "-c:a", "aac", "-shortest" }));
}

} // namespace EndToEnd
