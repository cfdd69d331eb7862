// The audio device library over a backend the test controls: the device list and its changes, levels and gains,
// readers, the recording clock and the recording stream.
#include "FakeAudioBackend.h"

#include "Korrin/AudIO/AudioDeviceManager.h"
#include "Korrin/AudIO/RecordingStream.h"
#include "Korrin/Proc/FilterException.h"

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <future>
#include <numeric>
#include <thread>

namespace {

using namespace Korrin::AudIO;
using AudioTestSupport::FakeAudioBackend;

const std::string kMic = "alsa_input.usb-mic";
const std::string kMonitor = "alsa_output.speakers.monitor";
const std::string kLine = "alsa_input.line";

class AudioDevices : public testing::Test
{
protected:
    void SetUp() override
    {
        backend = std::make_shared<FakeAudioBackend>();
        backend->devices = { MakeDeviceInfo(kMonitor, AudioDeviceInfo::Loopback),
            MakeDeviceInfo(kMic, AudioDeviceInfo::DefaultInput), MakeDeviceInfo(kLine, 0),
            MakeDeviceInfo(kMic, AudioDeviceInfo::DefaultInput) };
        AudioDeviceManager::UseBackend(backend);
        manager = AudioDeviceManager::Instance();
    }
    void TearDown() override
    {
        AudioDeviceManager::Uninitialize();
        AudioDeviceManager::UseBackend(nullptr);
    }

    std::shared_ptr<FakeAudioBackend> backend;
    AudioDeviceManager* manager = nullptr;
};

std::vector<std::string> Uids(const std::vector<AudioDeviceInfo>& devices)
{
    std::vector<std::string> uids;
    for (const AudioDeviceInfo& device : devices)
        uids.push_back(device.uid);
    return uids;
}

TEST_F(AudioDevices, ListLoopbackSourcesLastAndEachSourceOnce)
{
    const std::vector<AudioDeviceInfo> inputs = manager->GetInputs();
    EXPECT_EQ(Uids(inputs), (std::vector<std::string> { kMic, kLine, kMonitor }));
    EXPECT_EQ(inputs.at(0).name, "usb-mic") << "the sound server's prefix is not shown";
    EXPECT_TRUE(inputs.at(2).IsGrabber());
    EXPECT_NE(inputs.at(0).id, inputs.at(1).id);
}

TEST_F(AudioDevices, FindDevicesByUid)
{
    EXPECT_EQ(manager->FindDeviceByUid(kLine).uid, kLine);
    EXPECT_EQ(manager->FindDeviceByUid(kLine).id, MakeDeviceInfo(kLine, 0).id) << "the id follows from the uid";
    EXPECT_TRUE(manager->FindDeviceByUid("unknown").uid.empty());
    EXPECT_TRUE(manager->FindDeviceByUid("").uid.empty());
}

TEST_F(AudioDevices, TellHandlersOfChangesOnThePollingThread)
{
    struct Handler : AudioDeviceManager::EventHandler
    {
        void OnAudioDevicesChanged(const std::vector<AudioDeviceInfo>& devices) override
        {
            std::lock_guard<std::mutex> lock(mutex);
            lists.push_back(Uids(devices));
            thread = std::this_thread::get_id();
            changed.notify_all();
        }
        void OnAudioDeviceConnected(const AudioDeviceInfo& device) override
        {
            std::lock_guard<std::mutex> lock(mutex);
            connected.push_back(device.uid);
        }
        void OnAudioDeviceDisconnected(const AudioDeviceInfo& device) override
        {
            std::lock_guard<std::mutex> lock(mutex);
            disconnected.push_back(device.uid);
            changed.notify_all();
        }
        std::mutex mutex;
        std::condition_variable changed;
        std::vector<std::vector<std::string>> lists;
        std::vector<std::string> connected, disconnected;
        std::thread::id thread;
    };
    const boost::shared_ptr<Handler> handler = boost::make_shared<Handler>();
    manager->AddHandler(handler);
    backend->setDevices({ MakeDeviceInfo(kMic, AudioDeviceInfo::DefaultInput), MakeDeviceInfo("alsa_input.new", 0) });

    std::unique_lock<std::mutex> lock(handler->mutex);
    // The list comes first, then the devices that came and went, the last report being the second one gone.
    ASSERT_TRUE(
        handler->changed.wait_for(lock, std::chrono::seconds(30), [&] { return handler->disconnected.size() == 2; }));
    EXPECT_EQ(handler->lists.at(0), (std::vector<std::string> { kMic, "alsa_input.new" }));
    EXPECT_NE(handler->thread, std::this_thread::get_id());
    EXPECT_EQ(handler->connected, std::vector<std::string> { "alsa_input.new" });
    EXPECT_EQ(handler->disconnected, (std::vector<std::string> { kLine, kMonitor }));
    lock.unlock();
    EXPECT_EQ(Uids(manager->GetInputs()), (std::vector<std::string> { kMic, "alsa_input.new" }));
}

TEST_F(AudioDevices, MonitorLevelsOnlyWhileGrabbingAndAfterTheGain)
{
    const AudioDeviceInfo mic = manager->FindDeviceByUid(kMic);
    EXPECT_EQ(manager->GetInputPeakValue(mic.id), 0.0f);
    EXPECT_EQ(backend->opened, 0) << "nothing is opened without grabbing";

    manager->StartGrabbing();
    EXPECT_TRUE(manager->IsGrabbing());
    EXPECT_EQ(manager->GetInputPeakValue(mic.id), 0.0f) << "the first question opens the monitor";
    EXPECT_EQ(backend->openCaptures(), 1);
    backend->deliver(kMic, { 32767, -32768, 32767, -32768 }); // a full-scale square wave
    EXPECT_FLOAT_EQ(manager->GetInputPeakValue(mic.id), 1.0f);
    EXPECT_EQ(manager->GetInputPeakValue(mic.id), 0.0f) << "the peak since the last question";
    backend->deliver(kMic, { 0, 0, 0 });
    EXPECT_EQ(manager->GetInputPeakValue(mic.id), 0.0f) << "silence";

    EXPECT_FLOAT_EQ(manager->GetInputMasterVolume(mic.id), 1.0f);
    manager->SetInputMasterVolume(mic.id, 0.5f);
    EXPECT_FLOAT_EQ(manager->GetInputMasterVolume(mic.id), 0.5f);
    backend->deliver(kMic, { -32768, 16384 });
    EXPECT_FLOAT_EQ(manager->GetInputPeakValue(mic.id), 0.5f);

    manager->StopGrabbing();
    EXPECT_EQ(backend->openCaptures(), 0);
    EXPECT_EQ(manager->GetInputPeakValue(mic.id), 0.0f);
}

TEST_F(AudioDevices, DevicesThatCannotOpenShowNoLevel)
{
    backend->failing.insert(kLine);
    manager->StartGrabbing();
    const long long id = manager->FindDeviceByUid(kLine).id;
    EXPECT_EQ(manager->GetInputPeakValue(id), 0.0f);
    EXPECT_EQ(manager->GetInputPeakValue(id), 0.0f);
    EXPECT_EQ(backend->opened, 1) << "a failed device is not opened again on every question";
    EXPECT_EQ(manager->GetInputPeakValue(12345), 0.0f) << "unknown id";
}

// A take through the reader and the recording stream, as the capture engine makes it.
class Take : public AudioDevices
{
protected:
    boost::intrusive_ptr<RecordingStream> start(const std::string& uid, AudioQuality quality)
    {
        timing = boost::make_shared<SimpleAudioTiming>();
        reader = manager->CreateReader(manager->FindDeviceByUid(uid), quality);
        reader->SetTiming(timing);
        boost::intrusive_ptr<RecordingStream> stream = new RecordingStream(reader);
        stream->Start();
        return stream;
    }

    boost::shared_ptr<SimpleAudioTiming> timing;
    boost::shared_ptr<AudioReader> reader;
};

TEST_F(Take, DropsSoundBeforeTheClockStartsAndEndsAfterStop)
{
    const boost::intrusive_ptr<RecordingStream> stream = start(kMic, Q0);
    EXPECT_EQ(
        stream->GetFormatCodec()->GetProperty()[Korrin::Conf::IFormatCodecAudio::TAG_SAMPLE_RATE].GetInt64(), 8000);
    EXPECT_EQ(stream->GetFormatCodec()->GetChannelLayout(), Korrin::Conf::ChannelLayout(1));
    const auto delivered = std::chrono::steady_clock::now();
    backend->deliver(kMic, std::vector<int16_t>(400, 111)); // before the clock
    timing->Start();
    // Frames of the 8 kHz input the machine let pass between the first delivery and the clock's start.
    const auto betweenFrames = 8
        * std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - delivered).count();
    std::this_thread::sleep_for(std::chrono::milliseconds(150)); // as long as the sound handed over
    backend->deliver(kMic, std::vector<int16_t>(800, 222)); // exactly one chunk of 100 ms
    backend->deliver(kMic, std::vector<int16_t>(300, 333));

    const boost::intrusive_ptr<Korrin::Proc::IDataAudio> first = stream->Read();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->GetSampleCount(), 800);
    EXPECT_EQ(first->GetTime(), 0);
    EXPECT_EQ(first->GetLength(), 100000);
    EXPECT_EQ(reinterpret_cast<const int16_t*>(first->GetData(0))[0], 222);

    reader->Stop();
    const boost::intrusive_ptr<Korrin::Proc::IDataAudio> rest = stream->Read();
    ASSERT_TRUE(rest) << "what was captured before the stop is still read";
    // The input's frames are placed by when they came: the moment between the first delivery and the clock's start
    // takes off what the input would have given in it, a frame or so, on a loaded machine as long as it lasted.
    EXPECT_NEAR(rest->GetSampleCount(), 300, 8 + betweenFrames);
    EXPECT_EQ(rest->GetTime(), 100000);
    EXPECT_FALSE(stream->Read());
    EXPECT_EQ(stream->GetDuration(), 0);
    stream->RequestSeek(0, nullptr);
    stream->DoSeek();
    EXPECT_FALSE(stream->GetSeekResult());
}

// Everything a take's stream gives until it ends: the frames, each sample checked against `value`.
long long ReadAll(RecordingStream& stream, int16_t value)
{
    long long frames = 0;
    while (const boost::intrusive_ptr<Korrin::Proc::IDataAudio> chunk = stream.Read()) {
        const auto* samples = reinterpret_cast<const int16_t*>(chunk->GetData(0));
        for (int i = 0; i < chunk->GetSampleCount(); ++i)
            EXPECT_EQ(samples[i], value) << "at frame " << frames + i;
        frames += chunk->GetSampleCount();
    }
    return frames;
}

// An input that hands its sound over late and in blocks: finishing waits for the block that holds the end of the
// take's time, and keeps nothing of it beyond that time.
TEST_F(Take, FinishWaitsForTheSoundOfTheTakesWholeTime)
{
    const boost::intrusive_ptr<RecordingStream> stream = start(kMic, Q0); // 8 kHz mono
    timing->Start();
    const Korrin::Util::SteadyTime started = Korrin::Util::SteadyTime::Now();
    backend->deliver(kMic, std::vector<int16_t>(800, 7));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    auto late = std::async(std::launch::async, [&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        backend->deliver(kMic, std::vector<int16_t>(16000, 7)); // two seconds
    });
    const Korrin::Util::SteadyTime finishing = Korrin::Util::SteadyTime::Now();
    reader->Finish(std::chrono::seconds(5));
    const Korrin::Util::SteadyTime finished = Korrin::Util::SteadyTime::Now();
    late.wait();
    EXPECT_GE((finished - finishing).Milliseconds(), 350) << "waited for the late block";
    const long long frames = ReadAll(*stream, 7);
    EXPECT_GE(frames, (finishing - started).Milliseconds() * 8);
    EXPECT_LE(frames, (finishing - timing->GetStartTime()).Milliseconds() * 8 + 80) << "nothing after the finish";
    EXPECT_EQ(frames, reader->KeptFrames());
    backend->deliver(kMic, std::vector<int16_t>(800, 7));
    EXPECT_FALSE(stream->Read()) << "the device is closed";
}

// The wait is bounded, a lost device ends it at once, and a block handed over soon after the start keeps only the
// time since the start: its older part is sound from before it.
TEST_F(Take, FinishWaitsNoLongerThanItsBound)
{
    {
        const boost::intrusive_ptr<RecordingStream> stream = start(kMic, Q0);
        backend->deliver(kMic, std::vector<int16_t>(80, 7)); // before the clock: an input that delivers
        timing->Start();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const Korrin::Util::SteadyTime finishing = Korrin::Util::SteadyTime::Now();
        reader->Finish(std::chrono::milliseconds(200));
        const long long waited = (Korrin::Util::SteadyTime::Now() - finishing).Milliseconds();
        EXPECT_GE(waited, 190);
        EXPECT_LT(waited, 2000);
        EXPECT_EQ(ReadAll(*stream, 7), 0) << "a device that handed over nothing of the take";
    }
    {
        const boost::intrusive_ptr<RecordingStream> stream = start(kMic, Q0);
        timing->Start();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        backend->deliver(kMic, std::vector<int16_t>(400, 7));
        backend->lose(kMic);
        const Korrin::Util::SteadyTime finishing = Korrin::Util::SteadyTime::Now();
        reader->Finish(std::chrono::seconds(5));
        EXPECT_LT((Korrin::Util::SteadyTime::Now() - finishing).Milliseconds(), 1000);
        EXPECT_EQ(ReadAll(*stream, 7), 400) << "what came before the loss";
    }
    {
        const boost::intrusive_ptr<RecordingStream> stream = start(kMic, Q0);
        timing->Start();
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        // Two seconds at once, each frame marked with its place (1 to 16000), and then the sound that follows, as it
        // comes, marked -1, until Finish returns. The block comes at least 200 ms after the start, later on a loaded
        // machine: the take keeps its newest frames, as many as the time since the start and 5 ms.
        std::vector<int16_t> block(16000);
        std::iota(block.begin(), block.end(), int16_t(1));
        backend->deliver(kMic, block);
        const Korrin::Util::SteadyTime delivered = Korrin::Util::SteadyTime::Now();
        auto finishing = std::async(std::launch::async, [&] { reader->Finish(std::chrono::seconds(5)); });
        while (finishing.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready)
            backend->deliver(kMic, std::vector<int16_t>(8, -1));
        EXPECT_LT((Korrin::Util::SteadyTime::Now() - delivered).Milliseconds(), 1000) << "nothing more to wait for";
        std::vector<int16_t> kept;
        while (const boost::intrusive_ptr<Korrin::Proc::IDataAudio> chunk = stream->Read()) {
            const auto* samples = reinterpret_cast<const int16_t*>(chunk->GetData(0));
            kept.insert(kept.end(), samples, samples + chunk->GetSampleCount());
        }
        const long long sinceStart = (delivered - timing->GetStartTime()).Milliseconds();
        ASSERT_GE(kept.size(), 1600u);
        EXPECT_GE(kept.front(), 16000 - (sinceStart * 8 + 48)) << "at most 5 ms of the sound from before the start";
        const auto blockEnd = std::find(kept.begin(), kept.end(), int16_t(-1));
        EXPECT_GE(*(blockEnd - 1), 16000 - 48) << "the block's newest frames, up to 5 ms of them taken off at Finish";
        EXPECT_EQ(blockEnd - kept.begin(), blockEnd[-1] - kept.front() + 1) << "one run of the block, no gap";
        EXPECT_TRUE(std::is_sorted(kept.begin(), blockEnd));
    }
}

// An input that gives no sound is told a few seconds after the clock's start or its last sound, and a take that ends
// is not held up waiting for it; one that goes away is told at once and keeps what came.
TEST_F(Take, AnInputThatGivesNoSoundOrGoesIsToldAndNotWaitedFor)
{
    using Fault = AudioReader::InputFault;
    const auto bound = AudioReader::kSilenceBound;
    const auto waitForFault = [&] {
        while (reader->CheckInput() == Fault::None)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return Korrin::Util::SteadyTime::Now();
    };
    {
        const boost::intrusive_ptr<RecordingStream> stream = start(kMic, Q0);
        EXPECT_EQ(Fault::None, reader->CheckInput()) << "nothing is told before the clock starts";
        timing->Start();
        const Korrin::Util::SteadyTime told = waitForFault();
        EXPECT_EQ(Fault::Silent, reader->CheckInput());
        EXPECT_GE((told - timing->GetStartTime()).Milliseconds(), bound.count());
        const Korrin::Util::SteadyTime finishing = Korrin::Util::SteadyTime::Now();
        reader->Finish(std::chrono::seconds(5));
        EXPECT_LT((Korrin::Util::SteadyTime::Now() - finishing).Milliseconds(), 200) << "an input that never delivered";
        EXPECT_EQ(ReadAll(*stream, 7), 0);
        EXPECT_EQ(Fault::None, reader->CheckInput()) << "a take that ended is over";
    }
    {
        const boost::intrusive_ptr<RecordingStream> stream = start(kMic, Q0);
        timing->Start();
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        const Korrin::Util::SteadyTime last = Korrin::Util::SteadyTime::Now(); // at or before the reader dates it
        backend->deliver(kMic, std::vector<int16_t>(4000, 7)); // half a second, then nothing
        const Korrin::Util::SteadyTime told = waitForFault();
        EXPECT_EQ(Fault::Silent, reader->CheckInput());
        EXPECT_GE((told - last).Milliseconds(), bound.count());
        EXPECT_LT((told - last).Milliseconds(), bound.count() + 500);
        const Korrin::Util::SteadyTime finishing = Korrin::Util::SteadyTime::Now();
        reader->Finish(std::chrono::seconds(5));
        EXPECT_LT((Korrin::Util::SteadyTime::Now() - finishing).Milliseconds(), 200) << "an input silent for long";
        EXPECT_EQ(ReadAll(*stream, 7), 4000) << "what came is kept";
    }
    {
        const boost::intrusive_ptr<RecordingStream> stream = start(kMic, Q0);
        timing->Start();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        backend->deliver(kMic, std::vector<int16_t>(800, 7));
        EXPECT_EQ(Fault::None, reader->CheckInput());
        backend->lose(kMic);
        EXPECT_EQ(Fault::Lost, reader->CheckInput());
        reader->Finish(std::chrono::seconds(5));
        EXPECT_EQ(ReadAll(*stream, 7), 800) << "what came before the loss is kept";
    }
}

// A take from an input that hands over two-second blocks a tenth of a second after each ends, each block in pieces of
// 20 ms that come one after the other as a sound server's client reads them: the take starts with the sound of the
// clock's start and ends with that of the stop, by the input's count of its frames and the latency it tells, and
// holds everything between without a gap.
TEST_F(Take, ATakeFromALateInputHoldsTheSoundOfItsWholeTimeByTheInputsOwnCount)
{
    using std::chrono::milliseconds;
    backend->latency = std::chrono::microseconds(100000);
    std::atomic<bool> done { false };
    // How much later than its time the feeder handed over the last piece of the take's first block. Sound is known
    // by its arrival alone: a machine too busy to run the feeder on time moves the take's sound by as much.
    std::atomic<long long> firstBlockLateMs { 0 };
    const auto begun = std::chrono::steady_clock::now(); // the sound of frame n is of begun + n / 8000 s
    std::thread feeder([&] {
        constexpr long long kBlock = 16000; // 2 s at 8 kHz
        constexpr long long kPiece = 160;
        for (long long k = 0; !done; ++k) {
            const auto due = begun + milliseconds(2000 * (k + 1) + 100);
            std::this_thread::sleep_until(due);
            for (long long at = 0; at < kBlock && !done; at += kPiece) {
                std::vector<int16_t> piece;
                for (long long n = k * kBlock + at; n < k * kBlock + at + kPiece; ++n)
                    piece.push_back(int16_t(n / 8 % 30000)); // its millisecond
                backend->deliver(kMic, piece);
                std::this_thread::yield();
            }
            if (k == 1)
                firstBlockLateMs
                    = std::chrono::duration_cast<milliseconds>(std::chrono::steady_clock::now() - due).count();
        }
    });
    std::this_thread::sleep_until(begun + milliseconds(3300)); // in the second block, after the first came
    const boost::intrusive_ptr<RecordingStream> stream = start(kMic, Q0); // 8 kHz mono
    timing->Start();
    std::vector<int16_t> kept;
    auto reading = std::async(std::launch::async, [&] {
        while (const boost::intrusive_ptr<Korrin::Proc::IDataAudio> chunk = stream->Read()) {
            const auto* samples = reinterpret_cast<const int16_t*>(chunk->GetData(0));
            kept.insert(kept.end(), samples, samples + chunk->GetSampleCount());
        }
    });
    std::this_thread::sleep_for(milliseconds(4500));
    const Korrin::Util::SteadyTime stop = Korrin::Util::SteadyTime::Now();
    reader->Finish(std::chrono::seconds(5));
    reading.wait();
    done = true;
    feeder.join();
    ASSERT_GT(kept.size(), 8000u);

    // The millisecond since `begun` whose sound a take's time holds; the sample tells it modulo 30 s.
    const auto msAt = [&](const Korrin::Util::SteadyTime& at) {
        return std::chrono::duration_cast<milliseconds>(at.Value() - begun).count();
    };
    const long long startMs = msAt(timing->GetStartTime());
    const long long stopMs = msAt(stop);
    EXPECT_NEAR(double(kept.size()), (stopMs - startMs) * 8.0, 8 * 20.0);
    long long gaps = 0;
    for (std::size_t i = 1; i < kept.size(); ++i)
        gaps += kept[i] != kept[i - 1] && kept[i] != kept[i - 1] + 1;
    EXPECT_EQ(gaps, 0) << "nothing of the take's time is lost";
    // Handed over more slowly than the reader's settling time, the block's time is read from a piece before its last.
    if (firstBlockLateMs >= 250)
        GTEST_SKIP() << "the machine was too busy to hand over the input's block on time: " << firstBlockLateMs
                     << " ms late";
    const double within = 30.0 + double(firstBlockLateMs);
    EXPECT_NEAR(kept.front(), startMs, within) << "the take's first sound is of the clock's start";
    EXPECT_NEAR(kept.back(), stopMs, within) << "its last is of the stop";
}

TEST_F(Take, AReadWaitsForSoundAndEndsWhenTheDeviceIsLost)
{
    const boost::intrusive_ptr<RecordingStream> stream = start(kLine, Q5);
    timing->Start();
    auto read = std::async(std::launch::async, [&] { return stream->Read(); });
    EXPECT_EQ(read.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout) << "waits for 100 ms";
    backend->deliver(kLine, std::vector<int16_t>(1000, 5));
    backend->lose(kLine);
    ASSERT_EQ(read.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    const boost::intrusive_ptr<Korrin::Proc::IDataAudio> partial = read.get();
    ASSERT_TRUE(partial);
    EXPECT_EQ(partial->GetSampleCount(), 1000);
    EXPECT_EQ(partial->GetSampleInfo().channelLayout.layout, Korrin::Conf::CH_LAYOUT_STEREO);
    EXPECT_FALSE(stream->Read()) << "the lost device ends the take, no hang";
}

TEST_F(Take, TerminatingEndsAWaitingRead)
{
    const boost::intrusive_ptr<RecordingStream> stream = start(kMic, Q6);
    timing->Start();
    auto read = std::async(std::launch::async, [&] { return stream->Read(); });
    stream->Terminate();
    ASSERT_EQ(read.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    EXPECT_FALSE(read.get());
    EXPECT_TRUE(stream->IsTerminated());
}

TEST_F(Take, ReadersFeedTheLevelOfTheirDevice)
{
    const boost::intrusive_ptr<RecordingStream> stream = start(kMic, Q5);
    manager->SetInputMasterVolume(manager->FindDeviceByUid(kMic).id, 0.25f);
    timing->Start();
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    backend->deliver(kMic, std::vector<int16_t>(4410, 20000));
    EXPECT_NEAR(manager->GetInputPeakValue(manager->FindDeviceByUid(kMic).id), 5000 / 32768.0, 1e-4);
    const boost::intrusive_ptr<Korrin::Proc::IDataAudio> chunk = stream->Read();
    ASSERT_TRUE(chunk);
    EXPECT_EQ(reinterpret_cast<const int16_t*>(chunk->GetData(0))[1], 5000) << "the gain is in the recording";
}

TEST_F(Take, ADeviceThatCannotOpenFailsOnlyTheFormat)
{
    backend->failing.insert(kMic);
    const boost::intrusive_ptr<RecordingStream> stream = start(kMic, Q5);
    timing->Start();
    EXPECT_THROW(stream->GetFormatCodec(), Korrin::Proc::FilterException);
    EXPECT_FALSE(stream->Read());
    EXPECT_NO_THROW(reader->Stop());

    const boost::intrusive_ptr<RecordingStream> missing = start("not there", Q5);
    EXPECT_THROW(missing->GetFormatCodec(), Korrin::Proc::FilterException);
}

TEST(AudioQualities, AskForTheirFormats)
{
    struct Case
    {
        int quality, rate, channels;
    };
    for (const Case& c : { Case { 0, 8000, 1 }, Case { 3, 22050, 1 }, Case { 4, 32000, 2 }, Case { 5, 44100, 2 },
             Case { 7, 96000, 2 }, Case { -1, 44100, 2 }, Case { 8, 44100, 2 } }) {
        EXPECT_EQ(FormatOfQuality(c.quality).sampleRate, c.rate) << c.quality;
        EXPECT_EQ(FormatOfQuality(c.quality).channels, c.channels) << c.quality;
    }
}

TEST(SimpleAudioTimings, StampStartAndStop)
{
    SimpleAudioTiming timing;
    EXPECT_FALSE(timing.IsStarted());
    const Korrin::Util::SteadyTime before = Korrin::Util::SteadyTime::Now();
    timing.Start();
    EXPECT_TRUE(timing.IsStarted());
    EXPECT_FALSE(timing.GetStartTime() < before);
    timing.Stop();
    EXPECT_GE((timing.GetStopTime() - timing.GetStartTime()).Milliseconds(), 0);
}

} // namespace
