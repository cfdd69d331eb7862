// Every extension the media groups offer in the file choosers opens: one file of each, made by the ffmpeg command,
// is read by the demuxer its group entry names.
#include "MediaFixtures.h"

#include "Korrin/ClientAPI/OpenSource.h"
#include "Korrin/Conf/IFormat.h"

#include "CaseName.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using Korrin::Conf::IFormatFile;

namespace {

// A colour test picture of 0.4 s at 25 frames per second, so 10 frames. The list names the input
// alone; the caller appends output options after it, and without them ffmpeg picks container and
// codec from the file's extension. The size can be changed because the dv row needs 720x576, a
// frame size that format accepts.
QStringList Picture(const QString& size = "64x48")
{
    return { "-f", "lavfi", "-i", "testsrc=s=" + size + ":r=25:d=0.4" };
}

// One frame of the test picture. The codec arguments come after the input, so ffmpeg applies them
// to the output file.
QStringList Still(QStringList codec = {})
{
    return QStringList { "-f", "lavfi", "-i", "testsrc=s=64x48", "-frames:v", "1" } + codec;
}

// Half a second of a sine tone at 44100 Hz, followed by the output options that choose an encoder
// or container.
QStringList Sound(QStringList codec = {})
{
    return QStringList { "-f", "lavfi", "-i", "sine=r=44100:d=0.5" } + codec;
}

// One offered extension with the recipe for a file of it and the demuxer expected to read that
// file.
struct GroupCase
{
    // Also the suffix of the generated file, so a row named "mkv" produces and opens "group.mkv".
    const char* name; // the extension
    QStringList arguments;
    const char* demuxer; // as the source reports its container: the first of the demuxer's names
};

// Rows with "-f" state the container outright instead of leaving it to the file name, and rows
// with "-c:v" or "-c:a" do the same for the encoder. Several extensions share a demuxer: mp4, m4v,
// mov, qt, 3gp, 3g2 and m4a are all expected as "mov". A new extension in the video, image or
// audio group needs a row here or an entry in kReadOnly, or the coverage test below fails.
const std::vector<GroupCase> kCases = {
    // video
    { "mp4", Picture(), "mov" },
    { "m4v", Picture(), "mov" },
    { "mov", Picture(), "mov" },
    { "qt", Picture() + QStringList { "-f", "mov" }, "mov" },
    { "avi", Picture(), "avi" },
    { "mkv", Picture(), "matroska" },
    { "webm", Picture() + QStringList { "-c:v", "libvpx" }, "matroska" },
    { "wmv", Picture() + QStringList { "-c:v", "wmv2" }, "asf" },
    { "asf", Picture(), "asf" },
    { "flv", Picture(), "flv" },
    { "mpg", Picture(), "mpeg" },
    { "mpeg", Picture(), "mpeg" },
    { "mpe", Picture() + QStringList { "-f", "mpeg" }, "mpeg" },
    { "m2v", Picture() + QStringList { "-c:v", "mpeg2video", "-f", "mpeg2video" }, "mpegvideo" },
    { "vob", Picture() + QStringList { "-f", "vob" }, "mpeg" },
    { "ts", Picture(), "mpegts" },
    { "mts", Picture() + QStringList { "-f", "mpegts" }, "mpegts" },
    { "m2ts", Picture() + QStringList { "-f", "mpegts" }, "mpegts" },
    { "3gp", Picture() + QStringList { "-c:v", "mpeg4" }, "mov" },
    { "3g2", Picture() + QStringList { "-c:v", "mpeg4" }, "mov" },
    { "ogv", Picture() + QStringList { "-c:v", "libtheora" }, "ogg" },
    { "dv", Picture("720x576") + QStringList { "-pix_fmt", "yuv420p", "-f", "dv" }, "dv" },
    { "mxf", Picture() + QStringList { "-c:v", "mpeg2video" }, "mxf" },
    { "gif", Picture(), "gif" },
    // pictures
    { "png", Still(), "png_pipe" },
    { "jpg", Still(), "jpeg_pipe" },
    { "jpeg", Still(), "jpeg_pipe" },
    { "jpe", Still({ "-c:v", "mjpeg", "-f", "image2" }), "jpeg_pipe" },
    { "bmp", Still(), "bmp_pipe" },
    { "tif", Still(), "tiff_pipe" },
    { "tiff", Still(), "tiff_pipe" },
    { "webp", Still({ "-c:v", "libwebp" }), "webp_pipe" },
    { "tga", Still(), "image2" },
    { "ppm", Still(), "ppm_pipe" },
    { "pgm", Still(), "pgm_pipe" },
    { "pbm", Still(), "pbm_pipe" },
    { "jp2", Still({ "-c:v", "jpeg2000" }), "j2k_pipe" },
    { "j2k", Still({ "-c:v", "jpeg2000" }), "j2k_pipe" },
    // sound
    { "mp3", Sound({ "-c:a", "libmp3lame" }), "mp3" },
    { "wav", Sound(), "wav" },
    { "aif", Sound({ "-f", "aiff" }), "aiff" },
    { "aiff", Sound(), "aiff" },
    { "flac", Sound(), "flac" },
    { "ogg", Sound({ "-c:a", "libvorbis" }), "ogg" },
    { "oga", Sound({ "-c:a", "flac", "-f", "oga" }), "ogg" },
    { "opus", Sound({ "-c:a", "libopus" }), "ogg" },
    { "m4a", Sound({ "-c:a", "aac" }), "mov" },
    { "aac", Sound({ "-c:a", "aac" }), "aac" },
    { "ac3", Sound(), "ac3" },
    { "wma", Sound({ "-c:a", "wmav2" }), "asf" },
    { "mka", Sound(), "matroska" },
};

// Listed, read by Debian's FFmpeg, but not written by it (it has no encoder for them).
const std::set<std::string> kReadOnly = { "amr" };

// Adds nothing to the gtest base; it gives the parameterised test its suite name and its
// GroupCase.
class MediaGroups : public ::testing::TestWithParam<GroupCase>
{
};

TEST_P(MediaGroups, AFileOfTheExtensionOpensWithItsDemuxer)
{
    const GroupCase& c = GetParam();
    // The fixture is cached by name, so a changed recipe has no effect on a build tree that
    // already holds the file.
    const std::string path = MediaFixtures::Generate(std::string("group.") + c.name, c.arguments);
    const boost::intrusive_ptr<Korrin::ClientAPI::IMediaSource> source = Korrin::ClientAPI::OpenSource(path);
    EXPECT_EQ(c.demuxer, source->GetFormatFile()->GetProperty()[IFormatFile::TAG_CONTAINER].GetString());
    // A matching container is not enough: the demuxer must also have found a track in the file.
    EXPECT_GT(source->GetStreamCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Extensions, MediaGroups, ::testing::ValuesIn(kCases), TestSupport::CaseName());

TEST(MediaGroups, EveryOfferedExtensionIsCoveredAndTheDvdFilesAreListed)
{
    // Gathers the offered extensions and the tested ones as two sets and compares them, so a gap
    // on either side shows.
    std::set<std::string> offered;
    for (const std::string& group :
        { IFormatFile::GROUP_ALL_VIDEO, IFormatFile::GROUP_ALL_IMAGES, IFormatFile::GROUP_ALL_AUDIO }) {
        // insert reports false for an extension that is already present, which catches one listed
        // in two groups or twice in the same group.
        for (const std::string& extension : Korrin::Conf::GetSupportedFormatExtensions(group))
            EXPECT_TRUE(offered.insert(extension).second) << extension << " is in two groups";
    }
    // Starts from the extensions without a generated file, since they have no row in kCases to add
    // them.
    std::set<std::string> covered(kReadOnly);
    for (const GroupCase& c : kCases)
        covered.insert(c.name);
    // Equality works both ways: an offered extension without a row fails, and so does a row whose
    // extension is no longer offered.
    EXPECT_EQ(covered, offered);
    // The DVD group is checked as a list, so its order counts too; no file of these extensions is
    // opened here.
    EXPECT_EQ((std::vector<std::string> { "ifo", "bup" }),
        Korrin::Conf::GetSupportedFormatExtensions(IFormatFile::GROUP_DVD));
}

} // namespace
