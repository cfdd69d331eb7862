// Decoded streams left idle, as an editor keeps one per clip of a project: the media side reads a thumbnail from each
// and releases its internal data. An idle stream must hold no picture, and must go on where it was when read again.
#include "FilterTestSupport.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <cstddef>
#include <functional>
#include <vector>

// The sanitizers' allocators count what is in use; the plain build asks the C library.
extern "C" size_t __sanitizer_get_current_allocated_bytes() __attribute__((weak));

using namespace Korrin;
using namespace Korrin::Proc;
using namespace DecoderTestSupport;
using namespace FilterTestSupport;

namespace {

constexpr avTime kFrame = 40000; // 25 fps

long long AllocatedBytes()
{
    if (__sanitizer_get_current_allocated_bytes)
        return static_cast<long long>(__sanitizer_get_current_allocated_bytes());
    const struct mallinfo2 info = mallinfo2();
    return static_cast<long long>(info.uordblks + info.hblkhd);
}

// A decoded stream as the media side hands it out: the decoder under the normalising filter.
boost::intrusive_ptr<IStreamVideo> Decoded(const std::string& path)
{
    return Filters().CreateVideoFilter(Video(path), ImplNames::DEFAULT);
}

boost::intrusive_ptr<IStreamVideo> AtTenFramesASecond(const std::string& path)
{
    return Filters().CreateVideoFilter(Decoded(path), SettingsFilterFrameRate(10, 1), ImplNames::DEFAULT);
}

struct IdleCase
{
    const char* name;
    std::function<boost::intrusive_ptr<IStreamVideo>(const std::string&)> make;
};

class IdleStreams : public testing::TestWithParam<IdleCase>
{
};

TEST_P(IdleStreams, AReleasedStreamGoesOnWithTheFramesItWouldHaveGiven)
{
    const std::string path = MediaFixtures::LongGopMov();
    const std::vector<FrameSeen> expected = ReadAll(*GetParam().make(path), 40);
    ASSERT_EQ(40u, expected.size());
    // Released before any read, after a few frames, and twice in a row near the end of the read.
    for (const std::vector<size_t>& releases :
        std::vector<std::vector<size_t>> { { 0 }, { 1 }, { 13 }, { 13, 13 }, { 5, 20, 39 } }) {
        SCOPED_TRACE(testing::Message() << "released after " << releases.front() << " frames");
        const auto stream = GetParam().make(path);
        std::vector<FrameSeen> frames;
        auto release = releases.begin();
        while (frames.size() < expected.size()) {
            while (release != releases.end() && *release == frames.size()) {
                stream->ReleaseInternalData();
                ++release;
            }
            const auto frame = stream->Read();
            if (!frame)
                break;
            frames.push_back(Seen(*frame));
        }
        ASSERT_EQ(expected.size(), frames.size());
        for (size_t i = 0; i < frames.size(); ++i) {
            EXPECT_EQ(expected[i].time, frames[i].time) << "frame " << i;
            EXPECT_EQ(expected[i].length, frames[i].length) << "frame " << i;
            EXPECT_EQ(expected[i].number, frames[i].number) << "frame " << i;
        }
    }
}

TEST_P(IdleStreams, AReleasedStreamSeeksAsBefore)
{
    const auto stream = GetParam().make(MediaFixtures::LongGopMov());
    ASSERT_TRUE(stream->Read());
    stream->ReleaseInternalData();
    Seek(*stream, 100 * kFrame);
    const auto frame = stream->Read();
    ASSERT_TRUE(frame);
    const FrameSeen seen = Seen(*frame);
    const auto fresh = GetParam().make(MediaFixtures::LongGopMov());
    Seek(*fresh, 100 * kFrame);
    const auto reference = fresh->Read();
    ASSERT_TRUE(reference);
    EXPECT_EQ(Seen(*reference).number, seen.number);
    EXPECT_EQ(reference->GetTime(), seen.time);
}

INSTANTIATE_TEST_SUITE_P(Filters, IdleStreams,
    testing::Values(IdleCase { "Normalised", Decoded },
        IdleCase { "Faster",
            [](const std::string& path) {
                SettingsFilterSpeedUp speed;
                speed.SetSpeedUp(2.0);
                return Filters().CreateVideoFilter(Decoded(path), speed, ImplNames::DEFAULT);
            } },
        IdleCase { "Resized",
            [](const std::string& path) {
                SettingsResizer resize;
                resize.outputWidth = 160;
                resize.outputHeight = 90;
                resize.aspectNum = 1;
                resize.aspectDen = 1;
                resize.resizeKind = SettingsResizer::KIND_SCALE;
                resize.resizeMethod = SettingsResizer::METHOD_STRETCH;
                return Filters().CreateVideoFilter(Decoded(path), resize, ImplNames::DEFAULT);
            } },
        // 10 fps over 25: each frame read covers two or three input frames, of which the filter holds two.
        IdleCase { "AtAFrameRate", AtTenFramesASecond }),
    [](const testing::TestParamInfo<IdleCase>& info) { return std::string(info.param.name); });

// Many clips of one project: each stream gives its thumbnail and is released. Each then keeps less than one picture
// (its demuxer and decoder set-up), and goes on with its second frame when the player reads it; a stream at a frame
// rate (a still clip's, or a clip conformed to the project's rate) as well.
TEST(ManyIdleStreams, KeepNoPictureEach)
{
    constexpr int kWidth = 1280;
    constexpr int kHeight = 720;
    constexpr long long kPicture = kWidth * kHeight * 3 / 2;
    constexpr int kStreams = 6;
    QStringList arguments = MediaFixtures::CodedVideo(kWidth, kHeight, 25, 1.0);
    arguments << "-c:v"
              << "libx264"
              << "-preset"
              << "ultrafast"
              << "-pix_fmt"
              << "yuv420p";
    const std::string path = MediaFixtures::Generate("idle-720p-1s.mp4", arguments);
    const struct
    {
        const char* name;
        boost::intrusive_ptr<IStreamVideo> (*make)(const std::string&);
        avTime second; // the time of the second frame, and its coded number
        int number;
    } cases[] = { { "normalised", Decoded, kFrame, 1 }, { "at 10 fps", AtTenFramesASecond, 100000, 2 } };
    for (const auto& kind : cases) {
        SCOPED_TRACE(kind.name);
        // The first stream warms up what every decoder shares.
        std::vector<boost::intrusive_ptr<IStreamVideo>> streams { kind.make(path) };
        ASSERT_TRUE(streams.front()->Read());
        streams.front()->ReleaseInternalData();
        const long long before = AllocatedBytes();
        for (int n = 1; n < kStreams; ++n) {
            streams.push_back(kind.make(path));
            Seek(*streams.back(), 0);
            ASSERT_TRUE(streams.back()->Read()) << "stream " << n;
            streams.back()->ReleaseInternalData();
        }
        const long long each = (AllocatedBytes() - before) / (kStreams - 1);
        EXPECT_LT(each, kPicture) << "bytes kept by each idle stream; a picture is " << kPicture;
        RecordProperty(std::string("bytesPerIdleStream ") + kind.name, std::to_string(each));
        for (std::size_t n = 0; n < streams.size(); ++n) {
            const auto frame = streams[n]->Read();
            ASSERT_TRUE(frame) << "stream " << n;
            EXPECT_EQ(kind.number, MediaFixtures::ReadFrameNumber(*frame)) << "stream " << n;
            EXPECT_EQ(kind.second, frame->GetTime()) << "stream " << n;
        }
    }
}

} // namespace
