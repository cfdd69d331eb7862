// Writing media in tests: generated inputs (pictures that carry their number, a tone), a receiver that records every
// processing event with its thread and time, and the steps of writing a file through the layer.
#pragma once

#include "DecoderTestSupport.h"

#include "Korrin/Conf/Codes.h"
#include "Korrin/Core/CoreManager.h"
#include "Korrin/Core/DataOutputFF.h"
#include "Korrin/Proc/DataFF.h"
#include "Korrin/Proc/FilterException.h"
#include "Korrin/Proc/ICodecFactory.h"
#include "Korrin/Proc/IMuxer.h"
#include "Korrin/Proc/IStreamProcessor.h"
#include "Korrin/Proc/ProcessingError.h"
#include "Korrin/Proc/SeekableStream.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

extern "C" {
#include <libavutil/frame.h>
}

namespace WritingTestSupport {

using Korrin::avTime;
// Generates inputs whose content follows from an index alone, so a test can work out what a
// written file must hold. StartWriting turns a Recipe into a muxer, one encoder per input and a
// processor; the run reads the inputs through the encoders and reports to a Receiver. The Receiver
// stores events under its own mutex and wakes the waiting test. It is handed over by address, so
// it has to outlive the run. Write adds the waiting; tests that act during a run can use
// StartWriting. Times are in microseconds.
constexpr avTime kSecond = 1000000;

// BGRA pictures whose columns show their number in the 12 black or white blocks of MediaFixtures::ReadFrameNumber,
// at the given times; picture `throwAt` (when set) fails like a damaged file. It counts its reads and keeps the thread
// of the last.
class NumberedPictures final : public Korrin::Proc::SeekableStream<Korrin::Proc::IStreamVideo>
{
public:
    // The times must ascend and the duration must lie after the last of them, because lengths are
    // taken as differences. The stated rate is independent of the times: a test may give uneven
    // times and still state 25/1.
    NumberedPictures(int width, int height, std::vector<avTime> times, avTime duration, long long rateNum = 25,
        long long rateDen = 1)
        : m_width(width)
        , m_height(height)
        , m_times(std::move(times))
        , m_duration(duration)
        , m_format(Korrin::Conf::IFormatCodecVideo::Create())
    {
        m_format->InitByFrameAspect(width, height, 1, 1);
        m_format->SetFrameRate(rateNum, rateDen);
    }

    // `count` pictures at `rate` frames per second.
    static boost::intrusive_ptr<NumberedPictures> Regular(int width, int height, int count, int rate)
    {
        // Each time is computed from its index, multiplying before dividing, so rounding does not
        // add up: at 30 per second the times are 0, 33333, 66666, 100000.
        std::vector<avTime> times;
        for (int i = 0; i < count; ++i)
            times.push_back(static_cast<avTime>(i) * kSecond / rate);
        return new NumberedPictures(width, height, times, static_cast<avTime>(count) * kSecond / rate, rate, 1);
    }

    // Takes no lock, so it belongs before the reading starts. An index past the last picture never
    // takes effect.
    void ThrowAt(size_t index) { m_throwAt = index; }
    // Counts calls, not pictures: reads that gave null or threw are included.
    int Reads() const
    {
        // The mutex of the base class, also held by Read, as a test asks while another thread may
        // be reading.
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        return m_reads;
    }
    std::thread::id LastReader() const
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        return m_lastReader;
    }

    avTime GetDuration() const override { return m_duration; }
    boost::intrusive_ptr<Korrin::Proc::IData> ReadStream() override { return Read(); }
    Korrin::Core::Statistic GetStatistic() const override { return Korrin::Core::Statistic(); }
    // Nothing to release: pictures are made when read and not kept.
    void ReleaseInternalData() override { }
    boost::intrusive_ptr<Korrin::Conf::IFormatCodecVideo> GetFormatCodec() const override { return m_format; }

    boost::intrusive_ptr<Korrin::Proc::IDataVideo> Read() override
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        // Counted before any return or throw, so failed reads and reads at the end show up too.
        ++m_reads;
        m_lastReader = std::this_thread::get_id();
        if (m_terminated || m_next >= m_times.size())
            return nullptr;
        // Thrown before the index moves, so reading again fails at the same picture until a seek.
        if (m_next == m_throwAt)
            KORRIN_THROW_FILTER("Damaged input", Korrin::Proc::ERROR_INPUT_CORRUPT);
        // A new picture per read; those handed out earlier keep their content.
        const auto picture = Korrin::Proc::DataVideoFF::Create(30, m_width, m_height, 1, 1);
        const int number = static_cast<int>(m_next);
        for (int y = 0; y < m_height; ++y) {
            // Rows are found through the line size, which may be larger than 4 * width because of
            // padding.
            uint8_t* row = picture->GetData(0) + static_cast<ptrdiff_t>(y) * picture->GetLineSize(0);
            for (int x = 0; x < m_width; ++x) {
                // Splits the width into 12 equal blocks, the lowest bit on the left. At width 320
                // columns 0 to 26 show bit 0 and column 27 starts bit 1. Number 5 gives white,
                // black, white, then black. Twelve bits hold numbers up to 4095.
                const int bit = x * 12 / m_width;
                const uint8_t level = (number >> bit & 1) ? 255 : 0;
                // Blue, green and red get the same level; the fourth byte, alpha, stays opaque.
                std::memset(row + 4 * x, level, 3);
                row[4 * x + 3] = 255;
            }
        }
        picture->SetTime(m_times[m_next]);
        // A picture lasts until the next one starts and the last until the duration, so there are
        // no gaps however uneven the times are.
        const avTime end = m_next + 1 < m_times.size() ? m_times[m_next + 1] : m_duration;
        picture->SetLength(end - m_times[m_next]);
        m_position = end;
        ++m_next;
        return picture;
    }

private:
    bool SeekTo(avTime target) override
    {
        // Searches from the start, so seeks work in both directions, and stops at the last picture
        // that begins at or before the target. With times 0, 20000, 70000 a target of 30000 gives
        // picture 1.
        m_next = 0;
        while (m_next + 1 < m_times.size() && m_times[m_next + 1] <= target)
            ++m_next;
        return true;
    }

    const int m_width;
    const int m_height;
    const std::vector<avTime> m_times;
    const avTime m_duration;
    const boost::intrusive_ptr<Korrin::Conf::IFormatCodecVideo> m_format;
    size_t m_next = 0;
    // The largest size_t, which an index below the number of pictures never equals: no failure
    // unless ThrowAt is called.
    size_t m_throwAt = static_cast<size_t>(-1);
    int m_reads = 0;
    std::thread::id m_lastReader;
};

// Signed 16-bit interleaved samples of a tone, a different one per channel, in chunks of 100 ms. `reported` is the
// duration the stream states: 0 makes it a live input, which still ends after `seconds`.
class Tone final : public Korrin::Proc::SeekableStream<Korrin::Proc::IStreamAudio>
{
public:
    // A negative `reported` means the duration follows from `seconds`; 0 is kept as it is. The
    // sample count is per channel: 1.5 s at 48000 give 72000.
    Tone(int rate, int channels, double seconds, avTime reported = -1)
        : m_rate(rate)
        , m_channels(channels)
        , m_samples(std::llround(seconds * rate))
        , m_reported(reported >= 0 ? reported : std::llround(seconds * kSecond))
        , m_format(Korrin::Conf::IFormatCodecAudio::Create())
    {
        // The format describes the raw samples as Read delivers them; it has to agree with the
        // fields set on the frame there.
        m_format->GetProperty().SetChildT(
            Korrin::Conf::IFormatCodecAudio::TAG_SAMPLE_RATE, static_cast<long long>(rate));
        m_format->SetSampleFormat(Korrin::Conf::SAMPLE_FMT_S16);
        m_format->SetChannelLayout(Korrin::Conf::LayoutRecord::FindByChannels(channels).layout);
        m_format->GetProperty().SetChildT(Korrin::Conf::IFormatCodec::TAG_CODEC_ID, std::string("pcm_s16le"));
    }

    // Sample n of a channel.
    static int16_t Value(long long n, int channel, int rate)
    {
        // Channel 0 has 330 Hz, channel 1 has 660 Hz, so swapped channels are noticed. The
        // amplitude of 12000 stays well inside 16 bits. Depending only on its arguments, it lets a
        // test recompute any sample of a file.
        return static_cast<int16_t>(std::lround(12000.0 * std::sin(2 * M_PI * 330.0 * (channel + 1) * n / rate)));
    }

    avTime GetDuration() const override { return m_reported; }
    boost::intrusive_ptr<Korrin::Proc::IData> ReadStream() override { return Read(); }
    Korrin::Core::Statistic GetStatistic() const override { return Korrin::Core::Statistic(); }
    void ReleaseInternalData() override { }
    boost::intrusive_ptr<Korrin::Conf::IFormatCodecAudio> GetFormatCodec() const override { return m_format; }

    boost::intrusive_ptr<Korrin::Proc::IDataAudio> Read() override
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        // The end follows the sample count and not the reported duration, which is why a live
        // input ends too.
        if (m_terminated || m_next >= m_samples)
            return nullptr;
        // A tenth of a second, 2205 samples at 22050, or whatever is left for the last chunk.
        const int count = static_cast<int>(std::min<long long>(m_rate / 10, m_samples - m_next));
        AVFrame* frame = av_frame_alloc();
        // Format, sample count and channel layout must be set before av_frame_get_buffer, which
        // works out the buffer size from them.
        frame->format = AV_SAMPLE_FMT_S16;
        frame->sample_rate = m_rate;
        frame->nb_samples = count;
        av_channel_layout_default(&frame->ch_layout, m_channels);
        av_frame_get_buffer(frame, 0);
        int16_t* samples = reinterpret_cast<int16_t*>(frame->data[0]);
        for (int i = 0; i < count; ++i)
            for (int c = 0; c < m_channels; ++c)
                samples[i * m_channels + c] = Value(m_next + i, c, m_rate);
        const auto chunk = Korrin::Proc::DataFF::AdoptAudio(Korrin::Proc::FramePtr(frame));
        // Computed from the running sample count, so rounding does not build up over the chunks.
        chunk->SetTime(m_next * kSecond / m_rate);
        m_next += count;
        // Has to come after m_next has moved on: the length is the next chunk's start minus this
        // one's, so chunks join without gaps even where the division rounds.
        chunk->SetLength(m_next * kSecond / m_rate - chunk->GetTime());
        m_position = m_next * kSecond / m_rate;
        return chunk;
    }

private:
    bool SeekTo(avTime target) override
    {
        // Turns microseconds into a sample index, rounding down: 500000 at 48000 gives 24000. A
        // target past the end is held at the sample count, and the next read gives null.
        m_next = std::min(m_samples, target * m_rate / kSecond);
        return true;
    }

    const int m_rate;
    const int m_channels;
    const long long m_samples;
    const avTime m_reported;
    const boost::intrusive_ptr<Korrin::Conf::IFormatCodecAudio> m_format;
    long long m_next = 0;
};

// Records each call with its thread and time; a test waits for the end of the run.
class Receiver : public Korrin::Proc::IProcessingEvents
{
public:
    using Clock = std::chrono::steady_clock;
    // Percent and remaining are filled for progress events only and stay 0 for the others.
    struct Event
    {
        std::string name;
        std::thread::id thread;
        Clock::time_point time;
        int percent = 0;
        int remaining = 0;
    };

    void OnException(boost::exception_ptr error) override
    {
        const auto processing = Korrin::Proc::ProcessingError::MakeProcessingErrorFromException(error);
        {
            // The block releases the lock before Add, which takes the same mutex; that mutex is
            // not recursive, so holding it would block forever. Code and codec id are stored
            // before the event wakes anyone, so they are ready once WaitForEnd returns.
            std::lock_guard<std::mutex> lock(m_mutex);
            m_code = processing.GetErrorCode();
            m_codecId = processing.GetCodecID();
        }
        Add("exception");
    }
    void OnProgress(int percent, long long, long long, int, int remaining) override
    {
        Add("progress", percent, remaining);
    }
    void OnStart() override { Add("start"); }
    void OnPause() override { Add("pause"); }
    void OnResume() override { Add("resume"); }
    void OnStop() override { Add("stop"); }

    // Waits for "stop" or "exception"; false after two minutes.
    bool WaitForEnd()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // The condition is tested before sleeping and after each wake-up, so an end that came
        // before the call is not missed.
        return m_changed.wait_for(lock, std::chrono::minutes(2), [this] { return m_ended; });
    }
    // Waits for an event of that name; false after two minutes.
    bool WaitFor(const std::string& name)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // Looks through everything recorded so far, so an event that came before the call counts
        // too.
        return m_changed.wait_for(lock, std::chrono::minutes(2), [this, &name] {
            for (const Event& event : m_events)
                if (event.name == name)
                    return true;
            return false;
        });
    }
    // Returns a copy, so callers can go through it without the lock while more events arrive.
    std::vector<Event> Events() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_events;
    }
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        // Only neighbouring progress events are folded: start, progress, progress, stop gives
        // start, progress, stop. Other events stay even when repeated, and progress on both sides
        // of a pause appears twice.
        for (const Event& event : Events())
            if (names.empty() || names.back() != event.name || event.name != "progress")
                names.push_back(event.name);
        return names;
    }
    // The code OnException reported; 0 without one.
    int ErrorCode() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_code;
    }
    std::string CodecId() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_codecId;
    }

protected:
    void Add(const std::string& name, int percent = 0, int remaining = 0)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Add runs inside the callback, so the thread recorded is the one the processor called
        // from.
        m_events.push_back(Event { name, std::this_thread::get_id(), Clock::now(), percent, remaining });
        // Stays true once set, whatever events follow.
        m_ended = m_ended || name == "stop" || name == "exception";
        m_changed.notify_all();
    }

private:
    // Mutable, so the const getters can lock it.
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Event> m_events;
    bool m_ended = false;
    int m_code = 0;
    std::string m_codecId;
};

inline Korrin::Proc::ICodecFactory& Codecs()
{
    // Fetched at the first call and kept for the rest of the process, so the returned reference
    // stays valid.
    static const boost::intrusive_ptr<Korrin::Proc::ICodecFactory> factory
        = Korrin::Core::CoreManager::Instance()->GetCodecFactory();
    return *factory;
}

// The container comes from its name and not from the extension of the path, so the two may differ.
inline boost::intrusive_ptr<Korrin::Proc::IMuxer> MakeMuxer(const std::string& path, const std::string& container)
{
    const auto format = Korrin::Conf::IFormatFile::Create();
    format->GetProperty().SetChildT(Korrin::Conf::IFormatFile::TAG_CONTAINER, container);
    return Korrin::Core::CoreManager::Instance()->GetMuxerFactory()->CreateMuxer(
        format, Korrin::Core::DataOutputFF::Create(path));
}

// The flag should be the answer of the muxer that will take the stream: containers such as MP4
// keep the codec's parameters in the file header, not in the packets.
inline Korrin::Core::Property CodecTree(const std::string& codecId, bool globalHeader)
{
    Korrin::Core::Property tree;
    tree.SetChildT(Korrin::Conf::IFormatCodec::TAG_CODEC_ID, codecId);
    tree.SetChildT(Korrin::Conf::IFormatCodec::TAG_GLOBAL_HEADER, globalHeader);
    return tree;
}

// What a file is to be: the container and, for each input, its codec.
struct Recipe
{
    // A constructor lets tests pass `new Tone(...)` or nullptr in place. A null input means no
    // such stream, and its codec name is then ignored.
    Recipe(const std::string& container_, boost::intrusive_ptr<Korrin::Proc::IStreamVideo> video_,
        const std::string& videoCodec_, boost::intrusive_ptr<Korrin::Proc::IStreamAudio> audio_,
        const std::string& audioCodec_, const Korrin::Core::Property& videoTree_ = Korrin::Core::Property())
        : container(container_)
        , video(std::move(video_))
        , videoCodec(videoCodec_)
        , audio(std::move(audio_))
        , audioCodec(audioCodec_)
        , videoTree(videoTree_)
    { }

    std::string container;
    boost::intrusive_ptr<Korrin::Proc::IStreamVideo> video;
    std::string videoCodec;
    boost::intrusive_ptr<Korrin::Proc::IStreamAudio> audio;
    std::string audioCodec;
    Korrin::Core::Property videoTree; // extra settings of the video tree
};

// The processor of the recipe, started, reporting to `receiver`.
inline boost::intrusive_ptr<Korrin::Proc::IStreamProcessor> StartWriting(
    const std::string& path, const Recipe& recipe, Receiver& receiver)
{
    // Created first, since both encoder trees need its answer about the global header.
    const auto muxer = MakeMuxer(path, recipe.container);
    std::vector<boost::intrusive_ptr<Korrin::Proc::IStream>> encoded;
    if (recipe.video) {
        // A copy, as the recipe is const and may be used again. The codec id and header flag are
        // set after the extra settings.
        Korrin::Core::Property tree = recipe.videoTree;
        tree.SetChildT(Korrin::Conf::IFormatCodec::TAG_CODEC_ID, recipe.videoCodec);
        tree.SetChildT(Korrin::Conf::IFormatCodec::TAG_GLOBAL_HEADER, muxer->NeedsGlobalHeader());
        // An encoder that refuses its tree throws to the caller here, before there is a processor,
        // so the receiver sees nothing of it.
        encoded.push_back(Codecs().CreateVideoEncoder(recipe.video, tree));
    }
    if (recipe.audio)
        encoded.push_back(
            Codecs().CreateAudioEncoder(recipe.audio, CodecTree(recipe.audioCodec, muxer->NeedsGlobalHeader())));
    const auto processor = Korrin::Proc::CreateStreamProcessor(encoded, muxer);
    // Set before Start, or the first events could be lost.
    processor->SetEventsReceiver(&receiver);
    processor->Start();
    return processor;
}

// Writes the recipe to the end; the receiver has the events.
inline void Write(const std::string& path, const Recipe& recipe, Receiver& receiver)
{
    const auto processor = StartWriting(path, recipe, receiver);
    // A run that does not end within the limit marks the test as failed but does not leave this
    // function.
    if (!receiver.WaitForEnd())
        ADD_FAILURE() << "writing " << path << " did not end";
    // The end event is sent from within the run, so only after this wait is the processor done
    // with the file.
    processor->WaitForStop();
}

// The threads of this process.
inline int ThreadCount()
{
    int count = 0;
    // Linux lists one directory per thread here, the calling one included.
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
        (void)entry;
        ++count;
    }
    return count;
}

// Whether this process holds the file open.
inline bool IsOpen(const std::string& path)
{
    // The links under /proc/self/fd hold resolved paths, so the path is resolved as well.
    // canonical throws when the file does not exist.
    const std::filesystem::path target = std::filesystem::canonical(path);
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        // A descriptor can be closed between listing and reading. With the error code the call
        // then gives an empty path, which does not match, instead of throwing.
        if (std::filesystem::read_symlink(entry.path(), error) == target)
            return true;
    }
    return false;
}

} // namespace WritingTestSupport
