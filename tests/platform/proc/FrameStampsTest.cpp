// Which audio tracks have their frame times counted up from rounded lengths, told from the stamps of their first
// frames as real containers write them.
#include "FrameStamps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <optional>
#include <vector>

extern "C" {
#include <libavutil/avutil.h>
}

using Korrin::Proc::FrameStamps;

namespace {

constexpr AVRational k90kHz { 1, 90000 };
constexpr AVRational kMilliseconds { 1, 1000 };

// Each frame stamped to the nearest tick on its own.
int64_t Rounded(long long frame, int frameSize, int rate, AVRational timeBase)
{
    return std::llround(
        static_cast<double>(frame) * frameSize * timeBase.den / (static_cast<double>(rate) * timeBase.num));
}

// A transport stream stamps the first frame of a packet of `perPacket`; the reader counts the others on from it.
int64_t Packed(long long frame, int perPacket, int frameSize, int rate, AVRational timeBase)
{
    const long long first = frame - frame % perPacket;
    const int64_t counted
        = static_cast<int64_t>(frameSize) * timeBase.den / (static_cast<int64_t>(rate) * timeBase.num);
    return Rounded(first, frameSize, rate, timeBase) + (frame - first) * counted;
}

struct StampCase
{
    const char* name;
    AVRational timeBase;
    int rate;
    int frameSize;
    int64_t (*stamp)(long long frame);
    int frames; // in the file
    bool counted;
};

const StampCase kTracks[] = {
    { "raw_ac3_44k", k90kHz, 44100, 1536, [](long long k) -> int64_t { return k * 3134; }, 1000, true },
    { "raw_dts_44k", k90kHz, 44100, 512, [](long long k) -> int64_t { return k * 1044; }, 1000, true },
    // Too short to tell from a transport stream's packet, but every frame of it is where its count puts it.
    { "raw_ac3_of_ten_frames", k90kHz, 44100, 1536, [](long long k) -> int64_t { return k * 3134; }, 10, true },
    { "raw_ac3_48k_whole_ticks", k90kHz, 48000, 1536, [](long long k) -> int64_t { return k * 2880; }, 1000, false },
    { "ts_ac3_3_per_packet", k90kHz, 44100, 1536, [](long long k) { return Packed(k, 3, 1536, 44100, k90kHz); }, 1000,
        false },
    { "ts_aac_7_per_packet", k90kHz, 44100, 1024, [](long long k) { return Packed(k, 7, 1024, 44100, k90kHz); }, 1000,
        false },
    { "ts_aac_0_7_s_per_packet", k90kHz, 44100, 1024, [](long long k) { return Packed(k, 30, 1024, 44100, k90kHz); },
        1000, false },
    { "ts_mp2_each_stamped", k90kHz, 44100, 1152, [](long long k) { return Rounded(k, 1152, 44100, k90kHz); }, 1000,
        false },
    { "mkv_mp3", kMilliseconds, 44100, 1152, [](long long k) { return Rounded(k, 1152, 44100, kMilliseconds); }, 1000,
        false },
    { "mkv_vorbis_sizes_unknown", kMilliseconds, 44100, 0,
        [](long long k) { return Rounded(k, 1024, 44100, kMilliseconds); }, 1000, false },
};

class FrameStampsOfTracks : public ::testing::TestWithParam<StampCase>
{
};

TEST_P(FrameStampsOfTracks, CountedStampsNameTheirFrameAndStatedOnesNothing)
{
    const StampCase& c = GetParam();
    FrameStamps stamps(c.timeBase, c.rate, c.frameSize);
    for (int k = 0; k < c.frames && !stamps.Learned(); ++k)
        stamps.Learn(k, c.stamp(k), c.frameSize > 0 ? c.frameSize : 1024, static_cast<long long>(k) * c.frameSize);
    stamps.ReachedTheEnd(); // when the frames ran out first
    ASSERT_TRUE(stamps.Learned());

    // The first frames, and some an hour and more into the track, where counted stamps are a second behind.
    std::vector<long long> frames(1000);
    std::iota(frames.begin(), frames.end(), 0);
    frames.insert(frames.end(), { 2624, 2625, 104000, 150001 });
    for (const long long k : frames) {
        SCOPED_TRACE(k);
        const std::optional<long long> position = stamps.CountedPosition(c.stamp(k));
        if (c.counted) {
            ASSERT_EQ(k * c.frameSize, position);
            ASSERT_FALSE(stamps.CountedPosition(c.stamp(k) + 1)) << "between two frames";
        } else {
            ASSERT_FALSE(position) << "stated stamps taken as counted";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Tracks, FrameStampsOfTracks, ::testing::ValuesIn(kTracks),
    [](const ::testing::TestParamInfo<StampCase>& info) { return std::string(info.param.name); });

struct FollowCase
{
    AVRational timeBase;
    int rate;
    int samples;
    int64_t previous;
    int64_t stamp;
    bool follows;
};

TEST(FrameStamps, AStampFollowsOnWithinATicksRoundingOfTheFramesLength)
{
    const FollowCase cases[] = {
        { k90kHz, 44100, 1536, 0, 3134, true }, // 3134.69 ticks counted down
        { k90kHz, 44100, 1536, 0, 3135, true }, // or rounded up
        { k90kHz, 44100, 1536, 0, 3136, false },
        { k90kHz, 44100, 1536, 0, 3133, false },
        { k90kHz, 44100, 1536, 900000, 903134, true },
        { kMilliseconds, 48000, 1024, 0, 21, true }, // 21.33 ms
        { kMilliseconds, 48000, 1024, 0, 22, true },
        { kMilliseconds, 48000, 1024, 0, 23, false },
        { kMilliseconds, 48000, 1024, 0, 20, false },
        { { 1, 44100 }, 44100, 1024, 0, 1024, true }, // a tick a sample: lengths are exact
        { { 1, 44100 }, 44100, 1024, 0, 1023, false }, // so a sample less is an overlap
        { k90kHz, 44100, 1536, AV_NOPTS_VALUE, 3134, false },
        { k90kHz, 44100, 1536, 0, AV_NOPTS_VALUE, false },
        { k90kHz, 44100, 1536, 0, INT64_MAX / 2, false },
        { k90kHz, 44100, 1536, 0, -3134, false },
    };
    for (const FollowCase& c : cases) {
        const FrameStamps stamps(c.timeBase, c.rate, c.samples);
        EXPECT_EQ(c.follows, stamps.Follows(c.previous, c.samples, c.stamp))
            << c.previous << " + " << c.samples << " samples -> " << c.stamp << " in 1/" << c.timeBase.den;
    }
}

} // namespace
