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
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <thread>

namespace {

using namespace Korrin;
using AudioTestSupport::PulseNullSink;
using AudioTestSupport::ToneProvider;
using Util::SteadyTime;

class NullSink : public testing::Test
{
protected:
    static void SetUpTestSuite() { server = new PulseNullSink(); }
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

    static PulseNullSink* server;
    AudIO::AudioDeviceManager* manager = nullptr;
};

PulseNullSink* NullSink::server = nullptr;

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

// A sound server whose pipe source gives no sound until the test writes into its FIFO.
class PipeSource : public testing::Test
{
protected:
    static void SetUpTestSuite() { server = new PulseNullSink(true); }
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

    AudIO::AudioDeviceInfo pipe() const { return manager->FindDeviceByUid(PulseNullSink::kPipe); }

    static PulseNullSink* server;
    AudIO::AudioDeviceManager* manager = nullptr;
};

PulseNullSink* PipeSource::server = nullptr;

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

} // namespace
