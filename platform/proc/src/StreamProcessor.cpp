/*
 * Drives encoded streams into one muxer on a worker thread. CreateStreamProcessor() checks the
 * inputs and claims the muxer, and Start() launches the worker. The worker writes the header, then
 * repeats three steps: fill every empty packet slot, write the earliest packet, report progress. A
 * stop request only sets a flag; the worker turns it into Finish() on the streams and goes on
 * until they run dry. A failure closes the muxer as unsuccessful before the receiver hears of it.
 */
#include "StreamProcessor.h"

#include "Korrin/Core/ThreadName.h"
#include "Korrin/Proc/FilterException.h"

#include <glog/logging.h>

#include <algorithm>
#include <limits>
#include <stdexcept>

extern "C" {
#include <libavutil/mathematics.h>
}

namespace Korrin {
namespace Proc {

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kProgressInterval = std::chrono::milliseconds(200);
// Rethrowing is how the stored error's type is recovered, so that its text can go to the log.
std::string WhatOf(const boost::exception_ptr& error)
{
    try {
        boost::rethrow_exception(error);
    } catch (const std::exception& failure) {
        return failure.what();
    } catch (...) {
        return "an exception of an unknown type";
    }
}

} // namespace

// Everything the worker touches.
class StreamProcessor::Run
{
public:
    Run(const std::vector<boost::intrusive_ptr<IEncodedStream>>& inputs, boost::intrusive_ptr<Muxer> muxer)
        : m_muxer(std::move(muxer))
    {
        for (const boost::intrusive_ptr<IEncodedStream>& stream : inputs) {
            m_inputs.emplace_back();
            m_inputs.back().stream = stream;
        }
    }

    void SetReceiver(IProcessingEvents* receiver)
    {
        // Waits for a callback running on another thread, so after a change the old receiver is no
        // longer being called.
        std::lock_guard<std::recursive_mutex> lock(m_callbackMutex);
        m_receiver = receiver;
    }

    // Called from another thread: once the lock is taken no callback runs, and the flag keeps later ones away.
    void RequestStopAndWaitForCallbacks()
    {
        std::lock_guard<std::recursive_mutex> lock(m_callbackMutex);
        m_stopRequested = true;
    }
    void RequestStop() { m_stopRequested = true; }
    // Until Work() stores its id this holds the default id, which equals no running thread's, so
    // the answer is false.
    bool OnWorkerThread() const { return std::this_thread::get_id() == m_workerId.load(); }

    void Work();

private:
    struct Input
    {
        boost::intrusive_ptr<IEncodedStream> stream;
        int index = -1; // in the muxer
        boost::intrusive_ptr<IDataPacket> next;
        bool ended = false;
        avTime position = 0; // how far its written packets reach
    };

    void Prepare();
    // Reads ahead where a stream has no packet waiting; false when every stream has ended.
    bool FillNext();
    void WriteNext();
    // At most every 200 ms unless `now`; `done` reports the end.
    void ReportProgress(bool now, bool done);
    // Calls the receiver under the callback lock, unless a stop was asked for.
    void Notify(const std::function<void(IProcessingEvents&)>& call);

    std::vector<Input> m_inputs;
    const boost::intrusive_ptr<Muxer> m_muxer;
    // Recursive because a callback, which runs with it held, may itself change the receiver.
    std::recursive_mutex m_callbackMutex;
    IProcessingEvents* m_receiver = nullptr;
    // Atomic because the work loop reads it without the callback lock.
    std::atomic<bool> m_stopRequested { false };
    std::atomic<std::thread::id> m_workerId {};
    bool m_finishing = false; // the encoders were told to give out what they hold
    Clock::time_point m_started;
    Clock::time_point m_lastProgress;
    avTime m_longest = 0; // the longest duration of the streams
};

void StreamProcessor::Run::Notify(const std::function<void(IProcessingEvents&)>& call)
{
    // The flag is tested and the call made under one lock, so no callback can slip in after a stop
    // from another thread has returned. For the same reason a callback must not wait for a thread
    // that is inside Stop(). Once a stop was requested, OnStop and OnException are held back too.
    std::lock_guard<std::recursive_mutex> lock(m_callbackMutex);
    if (m_stopRequested || !m_receiver)
        return;
    call(*m_receiver);
}

// Every stream is added before the header is written, since the header describes them all. The
// audio check comes first, so a container that cannot be served fails before a stream is added.
void StreamProcessor::Run::Prepare()
{
    bool audio = false;
    for (const Input& input : m_inputs)
        audio = audio || input.stream->Codec().codec_type == AVMEDIA_TYPE_AUDIO;
    if (m_muxer->IsAudioOnly() && !audio)
        KORRIN_THROW_FILTER(
            "The " + m_muxer->Container() + " container needs an audio stream", ERROR_NO_AUDIO_FOR_AUDIO_CONTAINER);
    for (Input& input : m_inputs) {
        input.index = m_muxer->AddStream(input.stream->Codec());
        m_longest = std::max(m_longest, input.stream->GetDuration());
    }
    m_muxer->WriteHeader();
}

// Keeps one packet waiting for each stream that has not ended. WriteNext() can only pick the right
// one when all of them are known, as an unread stream might hold an earlier packet. A null read
// marks the stream as ended, and it is not read again.
bool StreamProcessor::Run::FillNext()
{
    bool any = false;
    for (Input& input : m_inputs) {
        if (!input.next && !input.ended) {
            boost::intrusive_ptr<IData> data = input.stream->ReadStream();
            input.next = boost::dynamic_pointer_cast<IDataPacket>(data);
            if (data && !input.next)
                KORRIN_THROW_FILTER("An encoded stream gave something else than a packet", ERROR_INTERNAL);
            input.ended = !input.next;
            // An input cut short by Terminate() ends the run as such, not as a complete file.
            if (input.ended && !m_finishing && input.stream->IsTerminated())
                KORRIN_THROW_FILTER("The run was terminated", ERROR_TERMINATED);
        }
        any = any || input.next;
    }
    return any;
}

// Needs a waiting packet, so it may run only after FillNext() returned true. With packets waiting
// at 40000 and 21333 the second goes first; on equal times the stream listed first wins, because
// the comparison is strict.
void StreamProcessor::Run::WriteNext()
{
    Input* earliest = nullptr;
    for (Input& input : m_inputs)
        if (input.next && (!earliest || input.next->GetTime() < earliest->next->GetTime()))
            earliest = &input;
    const boost::intrusive_ptr<IDataPacket> packet = std::move(earliest->next);
    // The empty slot is what makes FillNext() read this stream again.
    earliest->next = nullptr;
    // The maximum keeps the position from running backwards.
    earliest->position = std::max(earliest->position, earliest->stream->GetPosition());
    m_muxer->WritePacket(*packet->GetRawPacket(), earliest->stream->Codec().time_base, earliest->index);
}

// Progress follows the stream that is furthest behind. With a longest duration of 10 s, positions
// of 4 s and 5 s and 6 s elapsed, it reports 40 percent and 6 * 0.6 / 0.4 = 9 s remaining.
void StreamProcessor::Run::ReportProgress(bool immediately, bool done)
{
    const Clock::time_point now = Clock::now();
    if (!immediately && now - m_lastProgress < kProgressInterval)
        return;
    m_lastProgress = now;
    avTime slowest = std::numeric_limits<avTime>::max();
    // An ended stream counts for at least its announced duration, even when its packets stopped
    // short of it.
    for (const Input& input : m_inputs)
        slowest
            = std::min(slowest, input.ended ? std::max(input.position, input.stream->GetDuration()) : input.position);
    slowest = std::max<avTime>(0, slowest);
    const int elapsed = static_cast<int>(std::chrono::duration_cast<std::chrono::seconds>(now - m_started).count());
    int percent = 0;
    // Stays -1 while no estimate is possible, that is with no known duration or nothing written
    // yet.
    int remaining = -1;
    if (m_longest > 0) {
        // Held at 99 until the end is reported, because durations can fall short of what the
        // streams really give and the file still has to be finished.
        percent = done ? 100 : static_cast<int>(std::min<avTime>(99, slowest * 100 / m_longest));
        const double share = static_cast<double>(std::min(slowest, m_longest)) / static_cast<double>(m_longest);
        if (done)
            remaining = 0;
        else if (share > 0)
            remaining = static_cast<int>(std::chrono::duration<double>(now - m_started).count() * (1 - share) / share);
    }
    const long long processedMs = std::min(slowest, m_longest > 0 ? m_longest : slowest) / 1000;
    Notify([&](IProcessingEvents& receiver) {
        receiver.OnProgress(percent, processedMs, m_longest / 1000, elapsed, remaining);
    });
}

void StreamProcessor::Run::Work()
{
    m_workerId = std::this_thread::get_id();
    m_started = Clock::now();
    m_lastProgress = m_started;
    try {
        Notify([](IProcessingEvents& receiver) { receiver.OnStart(); });
        Prepare();
        ReportProgress(true, false);
        for (;;) {
            // Looked at once per packet, so a stop takes effect after the current read returns.
            // The finishing flag makes Finish() go out once and keeps FillNext() from taking the
            // ended streams for a terminated run.
            if (m_stopRequested && !m_finishing) {
                // The file ends with what the encoders have already taken.
                m_finishing = true;
                for (Input& input : m_inputs)
                    input.stream->Finish();
            }
            if (!FillNext())
                break;
            WriteNext();
            ReportProgress(false, false);
        }
        m_muxer->Finish(true);
        if (m_longest > 0)
            ReportProgress(true, true);
        Notify([](IProcessingEvents& receiver) { receiver.OnStop(); });
    } catch (...) {
        // Captured first, so the original error is the one logged and reported after the muxer is
        // closed.
        const boost::exception_ptr error = boost::current_exception();
        m_muxer->Finish(false);
        LOG(WARNING) << "Writing the " << m_muxer->Container() << " file failed: " << WhatOf(error);
        Notify([&error](IProcessingEvents& receiver) { receiver.OnException(error); });
    }
    // The streams and the muxer go on the thread that releases the processor, or here after a detached run.
    for (Input& input : m_inputs)
        input.next = nullptr;
}

StreamProcessor::StreamProcessor(
    std::vector<boost::intrusive_ptr<IEncodedStream>> inputs, boost::intrusive_ptr<Muxer> muxer)
    : m_run(std::make_shared<Run>(inputs, std::move(muxer)))
{ }

// The thread must be joined or detached before the member is destroyed, since destroying a
// joinable std::thread ends the program. A thread cannot join itself, hence the detach on the
// worker.
StreamProcessor::~StreamProcessor()
{
    Stop();
    if (OnWorkerThread()) {
        // Released from inside a callback: the worker still holds the run state and ends by itself.
        m_worker.detach();
        return;
    }
    WaitForStop();
}

bool StreamProcessor::OnWorkerThread() const
{
    return m_run->OnWorkerThread();
}

void StreamProcessor::SetEventsReceiver(IProcessingEvents* receiver)
{
    m_run->SetReceiver(receiver);
}

// Works once: later calls do nothing, even after the run has ended. The thread captures its own
// reference to the run state and not the processor, which may be gone first.
void StreamProcessor::Start()
{
    std::lock_guard<std::mutex> lock(m_threadMutex);
    if (m_started)
        return;
    m_started = true;
    const std::shared_ptr<Run> run = m_run;
    m_worker = std::thread([run] {
        Core::NameThisThread("export-mux");
        run->Work();
    });
}

// Does not wait for the file to be complete, only for a callback in progress; WaitForStop() does
// the rest. On the worker there is no other callback to wait for.
void StreamProcessor::Stop()
{
    if (OnWorkerThread())
        m_run->RequestStop();
    else
        m_run->RequestStopAndWaitForCallbacks();
}

// Returns at once on the worker, which would otherwise wait for itself, and also before Start() or
// after an earlier join.
void StreamProcessor::WaitForStop()
{
    if (OnWorkerThread())
        return;
    std::lock_guard<std::mutex> lock(m_threadMutex);
    if (m_worker.joinable())
        m_worker.join();
}

boost::intrusive_ptr<IStreamProcessor> CreateStreamProcessor(
    const std::vector<boost::intrusive_ptr<IStream>>& encoded, boost::intrusive_ptr<IMuxer> muxer)
{
    // The cast gives null both for a null muxer and for a foreign one; the message below tells
    // them apart.
    boost::intrusive_ptr<Muxer> ours(dynamic_cast<Muxer*>(muxer.get()));
    if (!ours)
        throw std::invalid_argument(
            muxer ? "Stream processor: the muxer was not made by the muxer factory" : "Stream processor: null muxer");
    if (encoded.empty())
        KORRIN_THROW_FILTER("No stream to write", ERROR_NO_STREAMS);
    std::vector<boost::intrusive_ptr<IEncodedStream>> inputs;
    for (const boost::intrusive_ptr<IStream>& stream : encoded) {
        if (!stream)
            throw std::invalid_argument("Stream processor: null stream");
        boost::intrusive_ptr<IEncodedStream> input(dynamic_cast<IEncodedStream*>(stream.get()));
        if (!input)
            KORRIN_THROW_FILTER("A stream to write that no encoder made", ERROR_STREAM_TYPE);
        inputs.push_back(input);
    }
    // Claimed last, so a refused stream does not leave the muxer taken.
    if (!ours->Claim())
        KORRIN_THROW_FILTER("The muxer already serves another processor", ERROR_INTERNAL);
    return new StreamProcessor(std::move(inputs), std::move(ours));
}

} // namespace Proc
} // namespace Korrin
