// Decoders left unread, as an editor keeps one per clip of a project: a decoder holds its codec (and the codec's
// worker threads) and an open file only while it is read. Made, it holds neither; left unread, it lets them go by
// itself, unless it is one of the few read last, and read again it goes on with the frames and samples it would have
// given. The codecs' worker threads carry the name "decoder", and the thread that opened a codec keeps its own name.
#include "DecoderTestSupport.h"
#include "FilterTestSupport.h"
#include "LaterReads.h"

#include "DecoderLease.h"
#include "Korrin/Core/ThreadName.h"
#include "Korrin/Proc/IStream.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

extern "C" {
#include <libavutil/cpu.h>
}

using namespace Korrin;
using namespace Korrin::Proc;
using namespace DecoderTestSupport;
using namespace FilterTestSupport;

namespace {

// The threads of this process named `name`.
int ThreadsNamed(const QString& name)
{
    int count = 0;
    for (const QString& task : QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm("/proc/self/task/" + task + "/comm");
        if (comm.open(QIODevice::ReadOnly) && QString::fromUtf8(comm.readAll()).trimmed() == name)
            ++count;
    }
    return count;
}

// Polls until `done`, at most `seconds`.
bool WaitUntil(const std::function<bool()>& done, int seconds)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return done();
}

// Long enough for an unread decoder to have let go: its idle time and the release thread's round.
constexpr int kLetGoSeconds = 25;

// A frame codec of many threads is what a decoder of a large picture opens; a machine of one core opens none.
bool CodecsUseThreads()
{
    return av_cpu_count() > 1;
}

// The ramp's samples from `chunks`, checked sample by sample against the ramp from `first` on; the next sample's
// index.
long long CheckRamp(IStreamAudio& stream, long long first, int chunks)
{
    long long sample = first;
    for (int i = 0; i < chunks; ++i) {
        const auto chunk = stream.Read();
        if (!chunk) {
            ADD_FAILURE() << "the sound ended at sample " << sample;
            return sample;
        }
        EXPECT_EQ(sample * 1000000 / MediaFixtures::kRampSampleRate, chunk->GetTime()) << "chunk " << i;
        const int16_t* values = reinterpret_cast<const int16_t*>(chunk->GetData(0));
        for (int s = 0; s < chunk->GetSampleCount(); ++s) {
            if (values[s] != MediaFixtures::RampValue(sample + s)) {
                ADD_FAILURE() << "sample " << sample + s << " is " << values[s];
                return sample;
            }
        }
        sample += chunk->GetSampleCount();
    }
    return sample;
}

} // namespace

TEST(IdleDecoders, AMadeDecoderHoldsNoFileAndNoThreadsUntilRead)
{
    const std::string path = MediaFixtures::LongGopMov();
    ASSERT_TRUE(WaitUntil(
        [&] { return MediaFixtures::OpenHandlesOn(path) == 0 && ThreadsNamed("decoder") == 0; }, kLetGoSeconds));
    // As a project of many clips makes them: a source opened for each, and a decoder over it.
    std::vector<boost::intrusive_ptr<IStreamVideo>> videos;
    std::vector<boost::intrusive_ptr<IStreamAudio>> audios;
    for (int i = 0; i < 24; ++i) {
        videos.push_back(Video(path));
        audios.push_back(Audio(path));
    }
    EXPECT_EQ(0, MediaFixtures::OpenHandlesOn(path));
    EXPECT_EQ(0, ThreadsNamed("decoder"));

    // Each read opens what it needs; the reading thread keeps its name.
    Core::NameThisThread("test-reader");
    const auto frame = videos[5]->Read();
    ASSERT_TRUE(frame);
    EXPECT_EQ(0, MediaFixtures::ReadFrameNumber(*frame));
    ASSERT_TRUE(audios[7]->Read());
    // The picture's and the sound's readers share one descriptor of the unchanged file.
    EXPECT_EQ(1, MediaFixtures::OpenHandlesOn(path));
    if (CodecsUseThreads())
        EXPECT_LT(0, ThreadsNamed("decoder"));
    EXPECT_EQ("test-reader", Core::ThisThreadName());

    // Read last, both stay open however long unread, as what a paused preview read last does.
    std::this_thread::sleep_for(DecoderLease::IdleAfter() + std::chrono::seconds(2));
    EXPECT_EQ(1, MediaFixtures::OpenHandlesOn(path));
    if (CodecsUseThreads())
        EXPECT_LT(0, ThreadsNamed("decoder"));
    EXPECT_EQ(2u, DecoderLease::OpenCount());

    // Once others were read after them, both let go; the others stay.
    const LaterReads later;
    EXPECT_TRUE(WaitUntil([&] { return MediaFixtures::OpenHandlesOn(path) == 0; }, kLetGoSeconds));
    EXPECT_TRUE(WaitUntil([&] { return ThreadsNamed("decoder") == 0; }, kLetGoSeconds));
    EXPECT_TRUE(WaitUntil([&] { return DecoderLease::OpenCount() == DecoderLease::KeptOpen(); }, kLetGoSeconds));
}

TEST(IdleDecoders, AVideoDecoderLeftUnreadGoesOnWithTheFramesItWouldHaveGiven)
{
    const std::string path = MediaFixtures::LongGopMov();
    const std::vector<FrameSeen> expected = ReadAll(*Video(path), 60);
    ASSERT_EQ(60u, expected.size());
    // Left unread from the start, after the first frames, and past a key frame after a seek into the middle of a
    // group of pictures.
    for (const std::size_t pause : { std::size_t(0), std::size_t(17) }) {
        SCOPED_TRACE(testing::Message() << "left unread after " << pause << " frames");
        const auto stream = Video(path);
        std::vector<FrameSeen> frames;
        while (frames.size() < pause)
            frames.push_back(Seen(*stream->Read()));
        const LaterReads later;
        ASSERT_TRUE(WaitUntil([&] { return MediaFixtures::OpenHandlesOn(path) == 0; }, kLetGoSeconds));
        while (frames.size() < expected.size()) {
            const auto frame = stream->Read();
            ASSERT_TRUE(frame) << "frame " << frames.size();
            frames.push_back(Seen(*frame));
        }
        for (std::size_t i = 0; i < frames.size(); ++i) {
            EXPECT_EQ(expected[i].time, frames[i].time) << "frame " << i;
            EXPECT_EQ(expected[i].number, frames[i].number) << "frame " << i;
        }
    }
    const auto sought = Video(path);
    Seek(*sought, 314 * 40000);
    ASSERT_TRUE(sought->Read());
    const LaterReads later;
    ASSERT_TRUE(WaitUntil([&] { return MediaFixtures::OpenHandlesOn(path) == 0; }, kLetGoSeconds));
    const auto next = sought->Read();
    ASSERT_TRUE(next);
    EXPECT_EQ(315, MediaFixtures::ReadFrameNumber(*next));
    EXPECT_EQ(315 * 40000, next->GetTime());
}

TEST(IdleDecoders, AnAudioDecoderLeftUnreadGoesOnWithTheSamplesItWouldHaveGiven)
{
    const std::string path = MediaFixtures::LongGopMov();
    const auto stream = Audio(path);
    long long sample = CheckRamp(*stream, 0, 7);
    {
        const LaterReads later;
        ASSERT_TRUE(WaitUntil([&] { return MediaFixtures::OpenHandlesOn(path) == 0; }, kLetGoSeconds));
    }
    sample = CheckRamp(*stream, sample, 7);
    // After a seek, too.
    Seek(*stream, 12345000);
    sample = CheckRamp(*stream, 12345 * MediaFixtures::kRampSampleRate / 1000, 3);
    const LaterReads later;
    ASSERT_TRUE(WaitUntil([&] { return MediaFixtures::OpenHandlesOn(path) == 0; }, kLetGoSeconds));
    CheckRamp(*stream, sample, 3);
}

TEST(IdleDecoders, AStillPictureLeftUnreadEndsAsBeforeAndShowsAgainAfterASeek)
{
    const std::string picture = MediaFixtures::Generate("idle-still.png", MediaFixtures::CodedVideo(64, 48, 25, 0.04));
    const auto stream = Video(picture);
    const auto first = stream->Read();
    ASSERT_TRUE(first);
    const LaterReads later;
    ASSERT_TRUE(WaitUntil(
        [&] {
            return MediaFixtures::OpenHandlesOn(picture) == 0 && DecoderLease::OpenCount() == DecoderLease::KeptOpen();
        },
        kLetGoSeconds));
    EXPECT_FALSE(stream->Read()); // one frame, already given
    Seek(*stream, 0);
    const auto again = stream->Read();
    ASSERT_TRUE(again);
    EXPECT_EQ(MediaFixtures::ReadFrameNumber(*first), MediaFixtures::ReadFrameNumber(*again));
    EXPECT_EQ(first->GetLength(), again->GetLength());
}

TEST(IdleDecoders, ReadingThroughManyClipsKeepsFewOpen)
{
    const std::string path = MediaFixtures::LongGopMov();
    const std::size_t clips = DecoderLease::MostOpen() * 2;
    std::vector<boost::intrusive_ptr<IStreamVideo>> streams;
    for (std::size_t i = 0; i < clips; ++i)
        streams.push_back(Video(path));
    // As an export goes through one clip after the other, a few frames each: the clips read a while ago let go.
    for (std::size_t i = 0; i < clips; ++i) {
        Seek(*streams[i], static_cast<avTime>(i) * 400000);
        for (int frame = 0; frame < 3; ++frame)
            ASSERT_TRUE(streams[i]->Read());
        if (i == clips / 2)
            std::this_thread::sleep_for(DecoderLease::ReadAgo() + std::chrono::milliseconds(100));
    }
    EXPECT_GE(DecoderLease::MostOpen() + 1, DecoderLease::OpenCount());
    EXPECT_GE(static_cast<int>(DecoderLease::MostOpen()) + 1, MediaFixtures::OpenHandlesOn(path));
    // Each goes on where it stood.
    for (std::size_t i = 0; i < clips; ++i) {
        const auto frame = streams[i]->Read();
        ASSERT_TRUE(frame);
        EXPECT_EQ(static_cast<int>(i) * 10 + 3, MediaFixtures::ReadFrameNumber(*frame)) << "clip " << i;
    }
}

// Each frame thread of a decoder holds a codec context and pictures of its own: a decoder of a small picture, many
// times faster than any reader needs even so, runs two, one of 1280 x 720 as many as the cores (at most 8).
TEST(IdleDecoders, ADecoderRunsThreadsForTheSizeOfItsPictures)
{
    if (!CodecsUseThreads())
        GTEST_SKIP() << "one core: no decoder runs threads";
    QStringList large = MediaFixtures::CodedVideo(1280, 720, 25, 0.4);
    large << "-c:v"
          << "libx264"
          << "-preset"
          << "ultrafast"
          << "-pix_fmt"
          << "yuv420p";
    const std::string largePath = MediaFixtures::Generate("threads-720p.mp4", large);
    const std::string smallPath = MediaFixtures::LongGopMov(); // 320 x 180
    ASSERT_TRUE(WaitUntil([] { return ThreadsNamed("decoder") == 0; }, kLetGoSeconds));

    const auto small = Video(smallPath);
    ASSERT_TRUE(small->Read());
    const int smallThreads = ThreadsNamed("decoder");
    EXPECT_EQ(2, smallThreads) << "threads of the decoder of 320 x 180";
    const auto big = Video(largePath);
    ASSERT_TRUE(big->Read());
    EXPECT_EQ(std::min(av_cpu_count(), 8), ThreadsNamed("decoder") - smallThreads)
        << "threads of the decoder of 1280 x 720";
}

namespace {

// A decoder as its lease sees it: open from a read until released.
class LeasedDecoder final : public IIdleRelease
{
public:
    ~LeasedDecoder() { m_lease.Forget(); }

    void Read()
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_open = true;
        m_lease.Used();
    }

    bool TryReleaseIdle() override
    {
        std::unique_lock<std::mutex> lock(m_mutex, std::try_to_lock);
        if (!lock.owns_lock())
            return false;
        m_open = false;
        m_lease.Released();
        return true;
    }

    bool Open()
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_open;
    }

private:
    std::mutex m_mutex;
    bool m_open = false;
    DecoderLease m_lease { *this };
};

// Which of `decoders` are open, as "0110...".
std::string OpenOnes(const std::vector<std::unique_ptr<LeasedDecoder>>& decoders)
{
    std::string open;
    for (const auto& decoder : decoders)
        open += decoder->Open() ? '1' : '0';
    return open;
}

} // namespace

// Decoders left unread: the few read last stay open, as a paused preview's pictures and sounds at its playhead, and
// every other one lets go, however many a project has. Which are kept follows the reads: a decoder read again is among
// the last read, and one read after the kept ones takes the place of the least recently read of them.
TEST(DecoderLeases, TheDecodersReadLastStayOpenWhileTheOthersLetGo)
{
    const std::size_t kept = DecoderLease::KeptOpen();
    ASSERT_LE(2u, kept);
    std::vector<std::unique_ptr<LeasedDecoder>> decoders;
    for (std::size_t i = 0; i < kept + 3; ++i)
        decoders.push_back(std::make_unique<LeasedDecoder>());
    for (const auto& decoder : decoders)
        decoder->Read();
    decoders[0]->Read();
    // Open: the first again, and the last `kept - 1`.
    std::string expected = "1000" + std::string(kept - 1, '1');
    const int idleSeconds
        = int(std::chrono::duration_cast<std::chrono::seconds>(DecoderLease::IdleAfter()).count()) + 5;
    EXPECT_TRUE(WaitUntil([&] { return OpenOnes(decoders) == expected; }, idleSeconds)) << OpenOnes(decoders);
    // And they stay.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    EXPECT_EQ(expected, OpenOnes(decoders));
    EXPECT_EQ(kept, DecoderLease::OpenCount());

    // One read after them, unread since as well: the least recently read of the kept ones, the fifth, goes.
    decoders[1]->Read();
    expected = "1100" + std::string(kept - 1, '1');
    expected[4] = '0';
    EXPECT_EQ(expected.size(), decoders.size());
    EXPECT_TRUE(WaitUntil([&] { return OpenOnes(decoders) == expected; }, idleSeconds)) << OpenOnes(decoders);
    EXPECT_EQ(kept, DecoderLease::OpenCount());

    // A decoder that goes leaves the kept ones.
    decoders.back().reset();
    EXPECT_EQ(kept - 1, DecoderLease::OpenCount());
}
