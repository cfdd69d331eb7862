// Qt Multimedia against a sound server of the test's own with a null sink: the output device plays into the sink and
// the input side hears it on the sink's monitor; and a pipe source that gives sound only when the test writes it.
// Skipped where pulseaudio cannot start.
#include "PulseNullSink.h"
#include "ToneProvider.h"

#include "Korrin/AudIO/AudioDeviceManager.h"
#include "Korrin/AudIO/RecordingStream.h"
#include "Korrin/Player/AudioOutputDevice.h"
#include "Korrin/Util/SteadyTime.h"

#include <boost/make_shared.hpp>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <functional>
#include <future>
#include <thread>

namespace {

using namespace Korrin;
using AudioTestSupport::PulseNullSink;
using AudioTestSupport::ToneProvider;
using Util::SteadyTime;

// A sound server of the suite's own, with the pipe source or without.
template <bool withPipeSource> class SoundServer : public testing::Test
{
protected:
    static void SetUpTestSuite() { server = new PulseNullSink(withPipeSource); }
    static void TearDownTestSuite()
    {
        AudIO::AudioDeviceManager::Uninitialize();
        delete server;
        server = nullptr;
    }
    void SetUp() override
    {
        if (!server->running())
            GTEST_SKIP() << "no sound server of our own: " << server->why();
        unsetenv("SPLICERLY_AUDIO_OUTPUT");
        unsetenv("SPLICERLY_AUDIO_INPUT");
        AudIO::AudioDeviceManager::UseBackend(AudIO::MakeQtBackend());
        manager = AudIO::AudioDeviceManager::Instance();
    }
    void TearDown() override { AudIO::AudioDeviceManager::Uninitialize(); }

    AudIO::AudioDeviceInfo monitor() const { return manager->FindDeviceByUid(PulseNullSink::kMonitor); }
    AudIO::AudioDeviceInfo pipe() const { return manager->FindDeviceByUid(PulseNullSink::kPipe); }

    static PulseNullSink* server;
    AudIO::AudioDeviceManager* manager = nullptr;
};

template <bool withPipeSource> PulseNullSink* SoundServer<withPipeSource>::server = nullptr;

using NullSink = SoundServer<false>;
// A sound server whose pipe source gives no sound until the test writes into its FIFO.
using PipeSource = SoundServer<true>;

TEST_F(NullSink, ListsTheMonitorAsALoopbackSourceAfterRealInputs)
{
    const std::vector<AudIO::AudioDeviceInfo> inputs = manager->GetInputs();
    ASSERT_FALSE(monitor().uid.empty()) << "Qt lists the sink's monitor";
    EXPECT_TRUE(monitor().flags & AudIO::AudioDeviceInfo::Loopback);
    bool loopbackSeen = false;
    for (const AudIO::AudioDeviceInfo& device : inputs) {
        const bool loopback = device.flags & AudIO::AudioDeviceInfo::Loopback;
        EXPECT_TRUE(loopback || !loopbackSeen) << device.uid << " after a loopback source";
        loopbackSeen = loopbackSeen || loopback;
    }
}

// The sound server's sources by the names it gives them, and nothing of the audio library's own plugins beside them.
TEST_F(NullSink, ListsTheSoundServersSourcesByTheirDescriptions)
{
    const std::vector<AudIO::AudioDeviceInfo> inputs = manager->GetInputs();
    ASSERT_FALSE(monitor().uid.empty());
    EXPECT_NE(monitor().name, PulseNullSink::kMonitor);
    EXPECT_EQ(monitor().name.rfind("Monitor of ", 0), 0u) << monitor().name;
    for (const AudIO::AudioDeviceInfo& device : inputs)
        for (const char* plugin : { "lavrate", "speex", "upmix", "vdownmix", "samplerate", "jack", "oss", "pulse" })
            EXPECT_NE(device.uid, plugin) << "a plugin of the audio library listed as an input";
}

TEST_F(NullSink, ATonePlayedIntoTheSinkIsHeardOnTheMonitor)
{
    ASSERT_FALSE(monitor().uid.empty());
    const boost::intrusive_ptr<Player::IAudioOutputDevice> device = Player::CreateAudioOutputDevice();
    const boost::intrusive_ptr<Player::IAudioRenderer> renderer = device->GetRenderer();
    ToneProvider tone;
    ASSERT_TRUE(renderer->Initialize(&tone));
    renderer->SetStartingPosition(1000000);
    ASSERT_TRUE(renderer->Start());
    const SteadyTime started = SteadyTime::Now();

    manager->StartGrabbing();
    float loudest = 0;
    while (loudest < 0.3f && (SteadyTime::Now() - started).Milliseconds() < 20000) {
        loudest = std::max(loudest, manager->GetInputPeakValue(monitor().id));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_GT(loudest, 0.3f) << "the half-scale tone reaches the monitor";
    EXPECT_LT(loudest, 0.75f);

    // The played position moves on (a loaded machine may feed the server late, so no rate is asserted) and never
    // leads the steady clock: it lags by the output's start-up and buffer.
    const long long before = renderer->GetCurrentPosition();
    long long after = before;
    while (after < before + 500000 && (SteadyTime::Now() - started).Milliseconds() < 30000) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        after = renderer->GetCurrentPosition();
        EXPECT_LE(after - 1000000, (SteadyTime::Now() - started).Microseconds() + 30000);
    }
    EXPECT_GE(after, before + 500000);

    // After Stop the monitor falls silent and stays so. What the sink took before the stop may still reach the
    // monitor's reader late on a loaded machine, so silence is awaited, then held for three takes in a row.
    renderer->Stop();
    const SteadyTime stopped = SteadyTime::Now();
    int silentTakes = 0;
    while (silentTakes < 3 && (SteadyTime::Now() - stopped).Milliseconds() < 15000) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        silentTakes = manager->GetInputPeakValue(monitor().id) < 0.01f ? silentTakes + 1 : 0;
    }
    EXPECT_EQ(silentTakes, 3) << "silent after Stop";
    manager->StopGrabbing();
}

TEST_F(NullSink, ATakeRecordsTheMonitor)
{
    ASSERT_FALSE(monitor().uid.empty());
    const boost::intrusive_ptr<Player::IAudioOutputDevice> device = Player::CreateAudioOutputDevice();
    ToneProvider tone;
    ASSERT_TRUE(device->GetRenderer()->Initialize(&tone));
    ASSERT_TRUE(device->GetRenderer()->Start());

    const boost::shared_ptr<AudIO::SimpleAudioTiming> timing = boost::make_shared<AudIO::SimpleAudioTiming>();
    const boost::shared_ptr<AudIO::AudioReader> reader = manager->CreateReader(monitor(), AudIO::Q6);
    reader->SetTiming(timing);
    const boost::intrusive_ptr<AudIO::RecordingStream> stream = new AudIO::RecordingStream(reader);
    stream->Start();
    timing->Start();
    EXPECT_EQ(stream->GetFormatCodec()->GetProperty()[Conf::IFormatCodecAudio::TAG_SAMPLE_RATE].GetInt64(), 48000);
    int loud = 0;
    for (int chunk = 0; chunk < 20 && loud == 0; ++chunk) {
        const boost::intrusive_ptr<Proc::IDataAudio> data = stream->Read();
        ASSERT_TRUE(data);
        const int16_t* samples = reinterpret_cast<const int16_t*>(data->GetData(0));
        for (int i = 0; i < data->GetSampleCount() * 2; ++i)
            loud += std::abs(samples[i]) > 8000;
    }
    EXPECT_GT(loud, 0) << "the tone is in the recording";
    reader->Stop();
    int left = 0;
    while (stream->Read() && left < 1000)
        ++left;
    EXPECT_LT(left, 1000) << "the take ends after the stop";
    device->GetRenderer()->Stop();
}

// How long `call` took, in ms.
long long Timed(const std::function<void()>& call)
{
    const SteadyTime before = SteadyTime::Now();
    call();
    return (SteadyTime::Now() - before).Milliseconds();
}

// The sound server holds the start of an input that has no sound until sound comes. Nobody waits for that: opening,
// monitoring, listing, the outputs and closing all answer within their bounds, and the reader tells that the input
// gives no sound.
TEST_F(PipeSource, AnInputWithoutSoundHoldsUpNoCaller)
{
    ASSERT_FALSE(pipe().uid.empty()) << "Qt lists the pipe source";
    const boost::shared_ptr<AudIO::SimpleAudioTiming> timing = boost::make_shared<AudIO::SimpleAudioTiming>();
    boost::shared_ptr<AudIO::AudioReader> reader;
    EXPECT_LT(Timed([&] { reader = manager->CreateReader(pipe(), AudIO::Q6); }), 2000) << "opening";
    reader->SetTiming(timing);
    timing->Start();
    EXPECT_EQ(AudIO::AudioReader::InputFault::None, reader->CheckInput());

    manager->StartGrabbing();
    EXPECT_LT(Timed([&] { EXPECT_EQ(0.0f, manager->GetInputPeakValue(pipe().id)); }), 2000) << "monitoring";
    std::vector<AudIO::AudioDeviceInfo> listed;
    EXPECT_LT(Timed([&] { listed = AudIO::MakeQtBackend()->ListInputs(); }), 5000) << "listing";
    EXPECT_TRUE(std::any_of(listed.begin(), listed.end(),
        [](const AudIO::AudioDeviceInfo& device) { return device.uid == PulseNullSink::kPipe; }));

    const boost::intrusive_ptr<Player::IAudioOutputDevice> output = Player::CreateAudioOutputDevice();
    ToneProvider tone;
    EXPECT_LT(Timed([&] {
        EXPECT_TRUE(output->GetRenderer()->Initialize(&tone));
        EXPECT_TRUE(output->GetRenderer()->Start());
    }),
        4000)
        << "the output opens and starts meanwhile";

    while (reader->CheckInput() == AudIO::AudioReader::InputFault::None
        && (SteadyTime::Now() - timing->GetStartTime()).Milliseconds() < 10000)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const long long told = (SteadyTime::Now() - timing->GetStartTime()).Milliseconds();
    EXPECT_EQ(AudIO::AudioReader::InputFault::Silent, reader->CheckInput());
    EXPECT_GE(told, AudIO::AudioReader::kSilenceBound.count() - 10);
    EXPECT_LT(told, AudIO::AudioReader::kSilenceBound.count() + 1000);

    EXPECT_LT(Timed([&] { reader->Finish(std::chrono::seconds(5)); }), 500) << "nothing to wait for";
    EXPECT_EQ(0, reader->KeptFrames());
    EXPECT_LT(Timed([&] { reader.reset(); }), 1500) << "closing";
    EXPECT_LT(Timed([&] { manager->StopGrabbing(); }), 1500) << "closing the monitor";
    EXPECT_LT(Timed([&] { output->GetRenderer()->Stop(); }), 2000) << "the output stops";
}

// A take from an input that hands over two-second blocks a tenth of a second after each ends starts with the sound of
// the moment its clock started and holds the sound of its whole time, without a gap: a voice lands where it was spoken.
// The input cannot tell the tenth of a second it holds each block back, so the take may start and end that much early.
TEST_F(PipeSource, ATakeFromALateInputStartsWithTheSoundOfItsStart)
{
    ASSERT_FALSE(pipe().uid.empty());
    struct Case
    {
        const char* name;
        int openedMs; // after the input's first sound, in the middle of a block
        bool monitored; // its level is shown from before, as during the count-down
    };
    for (const Case c : { Case { "opened within the first block", 1200, false },
             Case { "opened while its level is shown", 3300, true } }) {
        SCOPED_TRACE(c.name);
        if (c.monitored) {
            manager->StartGrabbing();
            manager->GetInputPeakValue(pipe().id);
        }
        const AudioTestSupport::LatePipeWriter writer(server->pipePath(), 2000, 100);
        const SteadyTime begun = writer.begun();
        std::this_thread::sleep_for(std::chrono::milliseconds(c.openedMs));

        const boost::shared_ptr<AudIO::SimpleAudioTiming> timing = boost::make_shared<AudIO::SimpleAudioTiming>();
        const boost::shared_ptr<AudIO::AudioReader> reader = manager->CreateReader(pipe(), AudIO::Q6);
        reader->SetTiming(timing);
        const boost::intrusive_ptr<AudIO::RecordingStream> stream = new AudIO::RecordingStream(reader);
        stream->Start();
        timing->Start();
        std::vector<int16_t> kept; // the first channel
        auto reading = std::async(std::launch::async, [&] {
            while (const boost::intrusive_ptr<Proc::IDataAudio> chunk = stream->Read()) {
                const auto* samples = reinterpret_cast<const int16_t*>(chunk->GetData(0));
                for (int i = 0; i < chunk->GetSampleCount(); ++i)
                    kept.push_back(samples[2 * i]);
            }
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(5000));
        const SteadyTime stop = SteadyTime::Now();
        reader->Finish(std::chrono::seconds(5));
        reading.wait();
        manager->StopGrabbing();
        ASSERT_GT(kept.size(), 48000u);

        const auto msAt = [&](const SteadyTime& at) { return (at - begun).Microseconds() / 1000.0; };
        using AudioTestSupport::LatePipeWriter;
        const double startMs = msAt(timing->GetStartTime());
        const double startOffMs = double(LatePipeWriter::msOf(kept.front(), (long long)startMs)) - startMs;
        const double endOffMs = double(LatePipeWriter::msOf(kept.back(), (long long)msAt(stop))) - msAt(stop);
        std::printf("late input, %s: the take's first sound is from %.0f ms after its start, its last from %.0f ms "
                    "after its stop; %zu frames for %lld ms\n",
            c.name, startOffMs, endOffMs, kept.size(), (stop - timing->GetStartTime()).Milliseconds());
        EXPECT_NEAR(startOffMs, -100, 100) << "the take starts with the sound of its start";
        EXPECT_NEAR(endOffMs, -100, 100) << "and ends with the sound of its stop";
        long long gaps = 0;
        for (std::size_t i = 1; i < kept.size(); ++i)
            gaps += kept[i] != kept[i - 1] && kept[i] != int16_t((kept[i - 1] + 1) % 30000);
        EXPECT_EQ(gaps, 0) << "the sound of the take's whole time, without a gap";
    }
}

} // namespace
