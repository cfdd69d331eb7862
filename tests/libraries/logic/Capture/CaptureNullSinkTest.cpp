// A voice-over take through the real sound stack: the capture controller records the monitor of a sound server of
// the test's own while the sound output plays a tone into that server's null sink. Skipped where pulseaudio cannot
// start.
#include "CaptureFixture.h"
#include "PulseNullSink.h"
#include "RecordedFile.h"
#include "ToneProvider.h"

#include "Korrin/AudIO/AudioDeviceManager.h"
#include "Korrin/Player/AudioOutputDevice.h"

#include <cstdlib>

using namespace CaptureTest;
using Capture::Audio;
using State = Capture::Audio::State;

namespace {

class CaptureNullSink : public CaptureFixture
{
protected:
    static void SetUpTestSuite() { server = new AudioTestSupport::PulseNullSink(); }
    static void TearDownTestSuite()
    {
        Korrin::AudIO::AudioDeviceManager::Uninitialize();
        delete server;
        server = nullptr;
    }
    void SetUp() override
    {
        if (!server->running())
            GTEST_SKIP() << "no sound server of our own: " << server->why();
        unsetenv("SPLICERLY_AUDIO_OUTPUT");
        unsetenv("SPLICERLY_AUDIO_INPUT");
        useBackend(Korrin::AudIO::MakeQtBackend());
    }

    static AudioTestSupport::PulseNullSink* server;
};

AudioTestSupport::PulseNullSink* CaptureNullSink::server = nullptr;

TEST_F(CaptureNullSink, ATakeOfTheSinksMonitorHoldsTheTonePlayedIntoTheSink)
{
    const boost::intrusive_ptr<Korrin::Player::IAudioOutputDevice> output = Korrin::Player::CreateAudioOutputDevice();
    AudioTestSupport::ToneProvider tone;
    ASSERT_TRUE(output->GetRenderer()->Initialize(&tone));
    ASSERT_TRUE(output->GetRenderer()->Start());

    Audio record;
    Capture::Controller controller;
    Requester panel;
    record.deviceId = AudioTestSupport::PulseNullSink::kMonitor;
    panel.add(record);
    panel.setState(record, State::Prepared);
    ASSERT_EQ(State::Prepared, record.state) << record.errorString->toStdString();
    ASSERT_TRUE(waitFor([&] { return record.peakValue > 0.3; })) << "the tone reaches the monitor";

    panel.setState(record, State::Recording);
    ASSERT_EQ(State::Recording, record.state) << record.errorString->toStdString();
    // The take's duration runs on the clock, while its samples come through the sound server: what is still on its
    // way when the take stops is not in it. That is a few tens of milliseconds, but up to half a second when the
    // machine is loaded, hence the take of two seconds for at least 1.4 s of sound.
    ASSERT_TRUE(waitFor([&] { return record.duration >= 2000; }));
    panel.setState(record, State::Idle);
    output->GetRenderer()->Stop();
    EXPECT_EQ(State::Idle, record.state);
    EXPECT_EQ(0, panel.errored);

    expectCompleteWav(*record.filePath);
    const Decoded sound = decode(*record.filePath);
    ASSERT_GT(sound.sampleRate, 0);
    const double seconds = double(sound.frames) / sound.sampleRate;
    EXPECT_GE(seconds, 1.4);
    // A 1 kHz tone crosses zero 2,000 times a second of sound. A loaded machine starves the sound server, which then
    // leaves long gaps of silence in the take (as little as 0.18 s of 1.5 s was heard at a load of 19 on 8 cores):
    // what matters is that what was heard is the tone.
    const double audibleSeconds = double(sound.audible) / sound.sampleRate;
    EXPECT_GE(audibleSeconds, 0.1);
    EXPECT_NEAR(double(sound.crossings) / audibleSeconds, 2000, 100);
    EXPECT_GT(sound.peak, 0.3) << "the half-scale tone";
    EXPECT_LT(sound.peak, 0.75);
}

} // namespace
