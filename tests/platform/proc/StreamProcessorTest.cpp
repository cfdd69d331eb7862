// The stream processor's life: the order of its callbacks, stopping it from outside and from inside a callback,
// releasing it while it runs, inputs without a duration and inputs that fail. A receiver logs the thread and time of
// every call, so a call after the processor said it was done shows.
#include "WritingTestSupport.h"

#include "Korrin/ClientAPI/OpenSource.h"

#include <boost/exception/get_error_info.hpp>
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

using namespace Korrin;
using namespace Korrin::Proc;
using namespace WritingTestSupport;

namespace {

using Clock = std::chrono::steady_clock;

// No event came after `since`, also a while later.
void ExpectNothingAfter(const Receiver& receiver, Clock::time_point since)
{
    // Gives a late callback time to arrive; reading the log at once could miss it.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    for (const Receiver::Event& event : receiver.Events())
        EXPECT_LT(event.time, since) << event.name << " came after the processor was done";
}

// A minute of pictures and sound: long enough to be stopped in the middle.
Recipe LongMovie()
{
    // 25 * 60 pictures at 25 per second last 60 seconds, the same as the tone, so both tracks end
    // together.
    return Recipe { "mp4", NumberedPictures::Regular(320, 240, 25 * 60, 25), "h264", new Tone(48000, 2, 60.0), "aac" };
}

TEST(StreamProcessor, StartProgressToOneHundredThenStopAllOnItsOwnThread)
{
    const std::string path = MediaFixtures::TempFolder() + "/order.mp4";
    Receiver receiver;
    const auto processor = StartWriting(path,
        Recipe { "mp4", NumberedPictures::Regular(320, 240, 75, 25), "h264", new Tone(48000, 2, 3.0), "aac" },
        receiver);
    ASSERT_TRUE(receiver.WaitForEnd());
    processor->WaitForStop();
    // Taken only after WaitForStop returned, so every rightful event is earlier than this and a
    // later one is an error.
    const Clock::time_point done = Clock::now();
    EXPECT_FALSE(IsOpen(path));

    const std::vector<Receiver::Event> events = receiver.Events();
    // Start, one progress and stop are the least a full run gives. The assertion also protects the
    // index size() - 2 below.
    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ("start", events.front().name);
    EXPECT_EQ("stop", events.back().name);
    const Receiver::Event& last = events[events.size() - 2];
    EXPECT_EQ("progress", last.name);
    EXPECT_EQ(100, last.percent);
    EXPECT_EQ(0, last.remaining);
    int previous = 0;
    // Walks everything between the first and the last event. A percentage may repeat but must not
    // fall, so 0, 40, 40, 100 passes and 40, 39 does not.
    for (size_t i = 1; i + 1 < events.size(); ++i) {
        EXPECT_EQ("progress", events[i].name);
        EXPECT_GE(events[i].percent, previous);
        previous = events[i].percent;
    }
    for (const Receiver::Event& event : events) {
        // All callbacks share one thread, and it is not the thread that started the processor.
        EXPECT_EQ(events.front().thread, event.thread);
        EXPECT_NE(std::this_thread::get_id(), event.thread);
    }
    ExpectNothingAfter(receiver, done);
}

TEST(StreamProcessor, ALiveInputHasNoPercentageAndNoRemainingTime)
{
    const std::string path = MediaFixtures::TempFolder() + "/live.wav";
    Receiver receiver;
    Write(path, Recipe { "wav", nullptr, "", new Tone(48000, 2, 1.0, 0), "pcm_s16le" }, receiver);
    // The list is compared whole, so exactly one progress call is expected for this run of one
    // second.
    EXPECT_EQ((std::vector<std::string> { "start", "progress", "stop" }), receiver.Names());
    for (const Receiver::Event& event : receiver.Events()) {
        if (event.name == "progress") {
            EXPECT_EQ(0, event.percent);
            // Without a total there is nothing to measure against: the percentage stays at 0 and
            // -1 stands for an unknown remaining time, unlike the 0 that a finished run reports.
            EXPECT_EQ(-1, event.remaining);
        }
    }
    EXPECT_NEAR(1.0, ClientAPI::OpenSource(path)->GetDuration() / 1e6, 0.01);
}

TEST(StreamProcessor, StoppedInTheMiddleLeavesAShortValidFileAndNoLaterCall)
{
    const std::string path = MediaFixtures::TempFolder() + "/stopped.mp4";
    Receiver receiver;
    const auto processor = StartWriting(path, LongMovie(), receiver);
    ASSERT_TRUE(receiver.WaitFor("progress"));
    // Lets the run go on a little after its first progress call, so that there are pictures to
    // find in the file.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    processor->Stop();
    processor->WaitForStop();
    const Clock::time_point stopped = Clock::now();
    EXPECT_FALSE(IsOpen(path));
    ExpectNothingAfter(receiver, stopped);
    const std::vector<std::string> names = receiver.Names();
    EXPECT_EQ("start", names.front());
    // A stop asked for from outside is reported neither as a finished run nor as an error; the
    // caller learns of the end from WaitForStop returning.
    EXPECT_EQ(names.end(), std::find(names.begin(), names.end(), "stop"));
    EXPECT_EQ(names.end(), std::find(names.begin(), names.end(), "exception"));

    // The short file is complete: it opens, and its pictures run from the first without a gap.
    const auto source = ClientAPI::OpenSource(path);
    EXPECT_GT(source->GetDuration(), 0);
    EXPECT_LT(source->GetDuration(), 60 * kSecond);
    const auto video = DecoderTestSupport::Video(path);
    int count = 0;
    while (const auto frame = video->Read()) {
        // The running count is the number expected in the picture, so a lost or repeated one shows
        // at once: without picture 5, the sixth read would find 6 where 5 is due.
        EXPECT_EQ(count, MediaFixtures::ReadFrameNumber(*frame));
        ++count;
    }
    // The loop above passes without a single check if no picture can be read, so the count is
    // tested too.
    EXPECT_GT(count, 0);
}

// The size the "data" chunk of a WAV file states, and the bytes that follow it.
std::pair<long long, long long> WavDataSizes(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly))
        return { -1, -1 };
    const QByteArray bytes = file.readAll();
    // Chunks start at byte 12, after "RIFF", the size and "WAVE" of 4 bytes each. A chunk header
    // is an id and a little-endian size, 8 bytes together, and the loop condition keeps its read
    // inside the file.
    for (int offset = 12; offset + 8 <= bytes.size();) {
        const QByteArray id = bytes.mid(offset, 4);
        const quint32 size = qFromLittleEndian<quint32>(bytes.constData() + offset + 4);
        if (id == "data")
            return { size, bytes.size() - offset - 8 };
        // Chunks are padded to an even length and the padding is not part of the stated size: a
        // chunk of size 5 takes 8 + 5 + 1 = 14 bytes.
        offset += 8 + static_cast<int>(size) + (size & 1);
    }
    // A file without a "data" chunk gives the same pair as one that does not open. The two numbers
    // are equal then, so a caller must also check that the size is plausible.
    return { -1, -1 };
}

TEST(StreamProcessor, AStoppedRecordingIsAWavFileWhoseHeaderFitsItsData)
{
    // A live input that would last ten minutes: only Stop() ends it.
    const std::string path = MediaFixtures::TempFolder() + "/recording.wav";
    Receiver receiver;
    const auto processor
        = StartWriting(path, Recipe { "wav", nullptr, "", new Tone(48000, 2, 600.0, 0), "pcm_s16le" }, receiver);
    // Stopped once it has written a few seconds.
    const Clock::time_point giveUp = Clock::now() + std::chrono::minutes(1);
    // Sound of 48000 samples, 2 channels and 2 bytes each makes 192000 bytes a second, so a
    // million bytes are a little over five seconds. The time limit keeps the test from hanging if
    // the file does not grow.
    while (QFileInfo(QString::fromStdString(path)).size() < 1000000 && Clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    processor->Stop();
    processor->WaitForStop();
    const std::pair<long long, long long> sizes = WavDataSizes(path);
    EXPECT_GE(sizes.first, 1000000);
    EXPECT_EQ(sizes.second, sizes.first);
    // One sample of both channels takes 4 bytes, so the stop must not cut a sample in two.
    EXPECT_EQ(0, sizes.first % 4);
}

TEST(StreamProcessor, ReleasingARunningProcessorStopsItAndEndsItsThreads)
{
    // Counted before the processor exists, so that its threads are not part of the number compared
    // at the end.
    const int threadsBefore = ThreadCount();
    Receiver receiver;
    {
        auto processor = StartWriting(MediaFixtures::TempFolder() + "/released.mp4", LongMovie(), receiver);
        // Waiting for the start makes sure that the release meets a running processor and not one
        // still about to run.
        ASSERT_TRUE(receiver.WaitFor("start"));
        processor = nullptr;
    }
    const Clock::time_point released = Clock::now();
    ExpectNothingAfter(receiver, released);
    // Compared after the pause inside ExpectNothingAfter, so a thread still on its way out has had
    // time to end.
    EXPECT_EQ(threadsBefore, ThreadCount());
}

TEST(StreamProcessor, ReleasingAProcessorThatNeverStartedWritesNothing)
{
    Receiver receiver;
    const std::string path = MediaFixtures::TempFolder() + "/unstarted.wav";
    {
        const auto muxer = MakeMuxer(path, "wav");
        const auto processor = CreateStreamProcessor(
            { Codecs().CreateAudioEncoder(new Tone(48000, 2, 0.5), CodecTree("pcm_s16le", false)) }, muxer);
        processor->SetEventsReceiver(&receiver);
        // Without Start() there is no run to wait for, so both calls must simply return; a wait
        // for an end that never comes would hang here.
        processor->Stop();
        processor->WaitForStop();
    }
    EXPECT_TRUE(receiver.Events().empty());
    EXPECT_FALSE(IsOpen(path));
}

// Stops the processor from inside its progress callback: both calls must return at once.
class StoppingReceiver final : public Receiver
{
public:
    // Not owned: the test keeps the reference for longer than this receiver lives. Null means that
    // there is nothing to stop, or that the stop was already asked for.
    IStreamProcessor* processor = nullptr;

    void OnProgress(int percent, long long processed, long long total, int elapsed, int remaining) override
    {
        // Logged before the stop, so that "progress" stands ahead of "returned" in the log.
        Receiver::OnProgress(percent, processed, total, elapsed, remaining);
        if (percent > 0 && processor) {
            processor->Stop();
            // The callback runs on the processor's own thread, so really waiting here would be
            // that thread waiting for itself.
            processor->WaitForStop();
            Add("returned");
            processor = nullptr;
        }
    }
};

TEST(StreamProcessor, StoppingInsideACallbackOnlyAsksForTheStop)
{
    const std::string path = MediaFixtures::TempFolder() + "/inside.mp4";
    const auto muxer = MakeMuxer(path, "mp4");
    const Recipe movie = LongMovie();
    // Built by hand because the receiver needs the processor's pointer before Start(); after it,
    // callbacks may already read that field on another thread.
    const auto processor = CreateStreamProcessor({ Codecs().CreateVideoEncoder(movie.video, CodecTree("h264", true)),
                                                     Codecs().CreateAudioEncoder(movie.audio, CodecTree("aac", true)) },
        muxer);
    StoppingReceiver receiver;
    receiver.processor = processor.get();
    processor->SetEventsReceiver(&receiver);
    processor->Start();
    ASSERT_TRUE(receiver.WaitFor("returned"));
    // Called from the test's thread, this one does wait for the end, so the file and the log can
    // be checked after it.
    processor->WaitForStop();
    EXPECT_FALSE(IsOpen(path));
    const std::vector<Receiver::Event> events = receiver.Events();
    // Nothing follows the stop made in the callback, neither another progress call nor "stop".
    EXPECT_EQ("returned", events.back().name);
    EXPECT_EQ("progress", events[events.size() - 2].name);
    EXPECT_GT(ClientAPI::OpenSource(path)->GetDuration(), 0);
}

TEST(StreamProcessor, AnInputThatFailsEndsTheRunWithItsCodeAndAClosedFile)
{
    const std::string path = MediaFixtures::TempFolder() + "/damaged.mp4";
    const auto pictures = NumberedPictures::Regular(320, 240, 100, 25);
    // Picture 40 of 100 lies 1.6 seconds into a movie of 4 seconds, so the failure comes while the
    // file is being written.
    pictures->ThrowAt(40);
    Receiver receiver;
    const auto processor
        = StartWriting(path, Recipe { "mp4", pictures, "h264", new Tone(48000, 2, 4.0), "aac" }, receiver);
    ASSERT_TRUE(receiver.WaitForEnd());
    processor->WaitForStop();
    EXPECT_EQ(ERROR_INPUT_CORRUPT, receiver.ErrorCode());
    // The exception takes the place of "stop" as the last event: a run ends with one or the other.
    EXPECT_EQ("exception", receiver.Names().back());
    EXPECT_EQ("start", receiver.Names().front());
    EXPECT_FALSE(IsOpen(path));
}

TEST(StreamProcessor, AnInputEndedByTerminateIsNotACompleteFile)
{
    const std::string path = MediaFixtures::TempFolder() + "/terminated.wav";
    // Held by the test as well as by the recipe, because the test calls Terminate() on it during
    // the run.
    const boost::intrusive_ptr<Tone> tone(new Tone(48000, 2, 600.0));
    Receiver receiver;
    const auto processor = StartWriting(path, Recipe { "wav", nullptr, "", tone, "pcm_s16le" }, receiver);
    ASSERT_TRUE(receiver.WaitFor("start"));
    tone->Terminate();
    ASSERT_TRUE(receiver.WaitForEnd());
    processor->WaitForStop();
    // The early end must arrive as an error; taken for a normal end of input, it would pass a cut
    // file off as a whole one.
    EXPECT_EQ(ERROR_TERMINATED, receiver.ErrorCode());
}

TEST(StreamProcessor, WhatItIsMadeOf)
{
    const std::string folder = MediaFixtures::TempFolder();
    // Runs the call and returns the code its FilterException carries, or 0 if nothing was thrown.
    // Other exception types pass through, which is why the null arguments below are tested with
    // EXPECT_THROW instead.
    const auto code = [](const std::function<void()>& make) {
        try {
            make();
        } catch (const FilterException& error) {
            return *boost::get_error_info<TagErrorCode>(error);
        }
        return 0;
    };
    EXPECT_EQ(ERROR_NO_STREAMS, code([&] { CreateStreamProcessor({}, MakeMuxer(folder + "/a.wav", "wav")); }));
    // A stream that is not an encoder's.
    EXPECT_EQ(ERROR_STREAM_TYPE,
        code([&] { CreateStreamProcessor({ new Tone(48000, 2, 0.5) }, MakeMuxer(folder + "/b.wav", "wav")); }));
    const auto encoded = Codecs().CreateAudioEncoder(new Tone(48000, 2, 0.5), CodecTree("pcm_s16le", false));
    EXPECT_THROW(CreateStreamProcessor({ encoded }, nullptr), std::invalid_argument);
    EXPECT_THROW(CreateStreamProcessor({ nullptr }, MakeMuxer(folder + "/c.wav", "wav")), std::invalid_argument);
    // One muxer writes one file.
    const auto muxer = MakeMuxer(folder + "/d.wav", "wav");
    // Kept in a variable so that the first processor still exists when the second asks for the
    // same muxer.
    const auto first = CreateStreamProcessor({ encoded }, muxer);
    EXPECT_EQ(ERROR_INTERNAL, code([&] { CreateStreamProcessor({ encoded }, muxer); }));
}

} // namespace
