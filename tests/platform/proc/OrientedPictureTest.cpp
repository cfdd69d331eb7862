// Pictures as cameras leave them: stored as the sensor saw them, with an Exif orientation that says how to show them.
#include "DecoderTestSupport.h"

#include "Korrin/Conf/IFormat.h"

#include <QFile>

#include <initializer_list>
#include <utility>

#include <gtest/gtest.h>

extern "C" {
#include <libavutil/frame.h>
}

using namespace Korrin;
using namespace DecoderTestSupport;

namespace {

struct Orientation
{
    const char* name;
    const char* extension;
    int value; // the Exif orientation written into the file; 0 for none
    bool littleEndian;
    bool sideways; // shown 320 x 480
    const char* edges; // where the red band (stored on the left) and the green band (stored on top) are shown
};

class OrientedPicture : public ::testing::TestWithParam<Orientation>
{
};

// The format reports the size the picture is shown at, and the decoded picture stands as image viewers show it.
TEST_P(OrientedPicture, IsShownAsItsOrientationSays)
{
    const Orientation& o = GetParam();
    const std::string path = MediaFixtures::OrientedPicture(o.extension, o.value, o.littleEndian);
    const int width = o.sideways ? MediaFixtures::kOrientedHeight : MediaFixtures::kOrientedWidth;
    const int height = o.sideways ? MediaFixtures::kOrientedWidth : MediaFixtures::kOrientedHeight;

    const boost::intrusive_ptr<Proc::IStreamRaw> raw = Track(path, Proc::IStreamRaw::MEDIA_VIDEO);
    ASSERT_TRUE(raw);
    const auto format = boost::dynamic_pointer_cast<Conf::IFormatCodecVideo>(raw->GetFormatCodec());
    ASSERT_TRUE(format);
    EXPECT_TRUE(format->GetProperty()[Conf::IFormatCodecVideo::TAG_IMAGE_FLAG].GetBool());
    EXPECT_EQ(unsigned(width), format->GetFrameInfo().width);
    EXPECT_EQ(unsigned(height), format->GetFrameInfo().height);

    const auto video
        = Core::CoreManager::Instance()->GetCodecFactory()->CreateVideoDecoder(raw, Proc::ImplNames::DEFAULT);
    const boost::intrusive_ptr<Proc::IDataVideo> frame = video->Read();
    ASSERT_TRUE(frame);
    EXPECT_EQ(width, frame->GetRawFrame()->width);
    EXPECT_EQ(height, frame->GetRawFrame()->height);
    EXPECT_EQ(o.edges, MediaFixtures::EdgeColours(*frame));

    // Read again after the decoder let its picture go: the same.
    video->ReleaseInternalData();
    const boost::intrusive_ptr<Proc::IDataVideo> again = video->Read();
    ASSERT_TRUE(again);
    EXPECT_EQ(o.edges, MediaFixtures::EdgeColours(*again));
}

INSTANTIATE_TEST_SUITE_P(Exif, OrientedPicture,
    ::testing::Values(
        Orientation { "JpegWithout", "jpg", 0, false, false, "top=green right=white bottom=white left=red" },
        Orientation { "PngWithout", "png", 0, false, false, "top=green right=white bottom=white left=red" },
        Orientation { "Jpeg1AsStored", "jpg", 1, false, false, "top=green right=white bottom=white left=red" },
        Orientation { "Jpeg2Mirrored", "jpg", 2, false, false, "top=green right=red bottom=white left=white" },
        Orientation { "Jpeg3HalfTurn", "jpg", 3, false, false, "top=white right=red bottom=green left=white" },
        Orientation { "Jpeg4Flipped", "jpg", 4, false, false, "top=white right=white bottom=green left=red" },
        Orientation { "Jpeg5Transposed", "jpg", 5, false, true, "top=red right=white bottom=white left=green" },
        Orientation { "Jpeg6QuarterTurn", "jpg", 6, false, true, "top=red right=green bottom=white left=white" },
        Orientation { "Jpeg7Transversed", "jpg", 7, false, true, "top=white right=green bottom=red left=white" },
        Orientation { "Jpeg8ThreeQuarters", "jpg", 8, false, true, "top=white right=white bottom=red left=green" },
        Orientation { "Jpeg6LittleEndian", "jpg", 6, true, true, "top=red right=green bottom=white left=white" },
        Orientation { "Jpeg7LittleEndian", "jpg", 7, true, true, "top=white right=green bottom=red left=white" },
        Orientation { "Png6QuarterTurn", "png", 6, false, true, "top=red right=green bottom=white left=white" },
        Orientation { "Png4Flipped", "png", 4, true, false, "top=white right=white bottom=green left=red" },
        Orientation {
            "JpegOutOfRangeAsStored", "jpg", 9, false, false, "top=green right=white bottom=white left=red" }),
    [](const ::testing::TestParamInfo<Orientation>& info) { return std::string(info.param.name); });

// The picture of orientation 6 (big-endian) with bytes changed: at 4 and 5 the APP1 segment's length, at 16 to 19 the
// directory's offset in the Exif block, at 20 and 21 its entry count, at 22 and 23 the entry's tag, at 26 to 29 its
// count of values, at 30 and 31 the orientation.
std::string Damaged(const char* name, std::initializer_list<std::pair<int, char>> changes)
{
    QFile file(QString::fromStdString(MediaFixtures::OrientedPicture("jpg", 6)));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray bytes = file.readAll();
    for (const auto& change : changes)
        bytes[change.first] = change.second;
    const std::string path = MediaFixtures::TempFolder() + "/" + name + ".jpg";
    QFile damaged(QString::fromStdString(path));
    EXPECT_TRUE(damaged.open(QIODevice::WriteOnly) && damaged.write(bytes) == bytes.size());
    return path;
}

// An orientation block that does not hold together is read no further than it goes: the picture shows as stored.
TEST(OrientedPictureDamaged, ABlockThatDoesNotHoldTogetherLeavesThePictureAsStored)
{
    const struct
    {
        const char* name;
        std::initializer_list<std::pair<int, char>> changes;
    } cases[] = { { "directory-far-out", { { 16, char(0x7F) } } }, { "directory-in-the-header", { { 19, 2 } } },
        { "many-entries-none-the-orientation", { { 20, char(0xFF) }, { 22, 0x7F } } }, { "no-values", { { 29, 0 } } },
        { "value-out-of-range", { { 31, 9 } } }, { "segment-too-short", { { 5, 0x0A } } } };
    for (const auto& c : cases) {
        const boost::intrusive_ptr<Proc::IStreamRaw> raw
            = Track(Damaged(c.name, c.changes), Proc::IStreamRaw::MEDIA_VIDEO);
        ASSERT_TRUE(raw) << c.name;
        const auto video
            = Core::CoreManager::Instance()->GetCodecFactory()->CreateVideoDecoder(raw, Proc::ImplNames::DEFAULT);
        const boost::intrusive_ptr<Proc::IDataVideo> frame = video->Read();
        ASSERT_TRUE(frame) << c.name;
        EXPECT_EQ(MediaFixtures::kOrientedWidth, frame->GetRawFrame()->width) << c.name;
        EXPECT_EQ("top=green right=white bottom=white left=red", MediaFixtures::EdgeColours(*frame)) << c.name;
    }
}

} // namespace
