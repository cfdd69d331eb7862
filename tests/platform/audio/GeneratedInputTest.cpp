// The generated input device (SPLICERLY_AUDIO_INPUT=<wav>): a take records the file in real time.
#include "Korrin/AudIO/AudioDeviceManager.h"
#include "Korrin/AudIO/RecordingStream.h"
#include "Korrin/Proc/FilterException.h"

#include <QTemporaryDir>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace {

using namespace Korrin::AudIO;

// Lowest byte first, as WAV wants it on any host: 8000 (0x1F40) is written as 40 1F 00 00.
void put32(std::ofstream& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.put(char((v >> (8 * i)) & 0xFF));
}

void put16(std::ofstream& out, uint16_t v)
{
    out.put(char(v & 0xFF));
    out.put(char(v >> 8));
}

// A 16-bit PCM WAV of `frames` frames; sample n of every channel is `sample(n)`.
template <class Sample> std::string WriteWav(const std::string& path, int rate, int channels, int frames, Sample sample)
{
    std::ofstream out(path, std::ios::binary);
    // Two bytes a sample: 4000 mono frames give 8000 bytes.
    const uint32_t data = uint32_t(frames * channels * 2);
    out.write("RIFF", 4);
    // The size of all that follows this field: 36 more header bytes and the samples, so 8036 for
    // 8000 bytes of data in a file of 8044.
    put32(out, 36 + data);
    out.write("WAVEfmt ", 8);
    put32(out, 16);
    put16(out, 1);
    put16(out, uint16_t(channels));
    put32(out, uint32_t(rate));
    put32(out, uint32_t(rate * channels * 2));
    put16(out, uint16_t(channels * 2));
    put16(out, 16);
    out.write("data", 4);
    put32(out, data);
    for (int n = 0; n < frames; ++n)
        for (int c = 0; c < channels; ++c)
            put16(out, uint16_t(int16_t(sample(n))));
    // The stream closes as the function returns, so the file is complete before the caller hands
    // its path on.
    return path;
}

class GeneratedInput : public testing::Test
{
protected:
    // Sets the variable before the manager is fetched, so that the choice of backend already finds
    // the file. Each test calls this first, as manager is null until then.
    void use(const std::string& file)
    {
        setenv("SPLICERLY_AUDIO_INPUT", file.c_str(), 1);
        AudioDeviceManager::UseBackend(nullptr); // the environment's choice
        manager = AudioDeviceManager::Instance();
    }
    void TearDown() override
    {
        // The manager goes while the variable and the file still exist; the folder, a member of
        // the fixture, is removed only after TearDown().
        AudioDeviceManager::Uninitialize();
        unsetenv("SPLICERLY_AUDIO_INPUT");
    }

    QTemporaryDir folder;
    AudioDeviceManager* manager = nullptr;
};

// Follows one take from the listed device to the chunk read, checking the format, the pace, the
// samples and the level on the way.
TEST_F(GeneratedInput, PlaysTheFileIntoATake)
{
    // 0.5 s of a full-scale square wave at 8 kHz mono with a period of 8 samples.
    use(WriteWav(
        folder.filePath("square.wav").toStdString(), 8000, 1, 4000, [](int n) { return n % 8 < 4 ? 32767 : -32768; }));
    const std::vector<AudioDeviceInfo> inputs = manager->GetInputs();
    ASSERT_EQ(inputs.size(), 1u);
    EXPECT_TRUE(inputs[0].flags & AudioDeviceInfo::DefaultInput);

    manager->StartGrabbing();
    const boost::shared_ptr<SimpleAudioTiming> timing = boost::make_shared<SimpleAudioTiming>();
    const boost::shared_ptr<AudioReader> reader = manager->CreateReader(inputs[0], Q6);
    reader->SetTiming(timing);
    const boost::intrusive_ptr<RecordingStream> stream = new RecordingStream(reader);
    stream->Start();
    timing->Start();
    EXPECT_EQ(
        stream->GetFormatCodec()->GetProperty()[Korrin::Conf::IFormatCodecAudio::TAG_SAMPLE_RATE].GetInt64(), 8000)
        << "the file's own format";

    // Taken just before the read, so that the time measured is mostly the wait for the first
    // chunk.
    const Korrin::Util::SteadyTime begun = Korrin::Util::SteadyTime::Now();
    const boost::intrusive_ptr<Korrin::Proc::IDataAudio> chunk = stream->Read();
    ASSERT_TRUE(chunk);
    EXPECT_EQ(chunk->GetSampleCount(), 800);
    // 800 samples at 8 kHz last 100 ms. Half of that is asked for, since part of the chunk may
    // have come in between the start of the take and the clock's; a file read at once would still
    // fall short.
    EXPECT_GE((Korrin::Util::SteadyTime::Now() - begun).Milliseconds(), 50) << "delivered in real time";
    const int16_t* samples = reinterpret_cast<const int16_t*>(chunk->GetData(0));
    // Counts samples at either extreme instead of comparing a sequence, so the chunk may begin
    // anywhere in the wave's period. A resampled, scaled or silent stretch would lower the count.
    int loud = 0;
    for (int i = 0; i < 800; ++i)
        loud += samples[i] == 32767 || samples[i] == -32768;
    EXPECT_EQ(loud, 800) << "the file's samples, unchanged";
    EXPECT_FLOAT_EQ(manager->GetInputPeakValue(inputs[0].id), 1.0f) << "the take feeds the level";
    reader->Stop();
}

// The bad file is still listed as an input and a reader is made for it; the failure shows only at
// the stream, which throws when asked for its format and reads null. The use of at() makes an
// empty list fail the test by an exception.
TEST_F(GeneratedInput, AFileThatIsNoWavCannotBeRecorded)
{
    const std::string path = folder.filePath("noise.wav").toStdString();
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // the device is chosen.
    std::ofstream(path) << "not a sound file";
    use(path);
    const boost::shared_ptr<AudioReader> reader = manager->CreateReader(manager->GetInputs().at(0), Q5);
    const boost::intrusive_ptr<RecordingStream> stream = new RecordingStream(reader);
    EXPECT_THROW(stream->GetFormatCodec(), Korrin::Proc::FilterException);
    EXPECT_FALSE(stream->Read());
}

} // namespace
