// The latency of the sound server's sink that an output plays to: how long the sound the sink has taken from its
// streams takes to be heard (what its device holds, not yet played). An output's own buffer counts the sound its
// stream holds in the server; the sink's latency comes after that, and differs with the device and with what the
// other streams of the sink ask for, from a few milliseconds to a good part of a second.
//
// Asked of the server every 20 ms while asked for (not otherwise) on the client library's own thread. A device
// takes the sound in blocks, so its latency rises and falls within each (a null sink's between nothing and what it
// was set to): what is kept is the largest answer of the last second, the latency just after a block was taken. An
// output's position moves when the device takes a block and goes on with real time from there, so it runs ahead of
// what is heard by the latency at that moment, not by the mean over the block (half a block less). 0 until the first
// answer, and for good where no sound server answers or it has no sink of that name (an output straight to a sound
// card, through another sound system).
#pragma once

#include <array>
#include <atomic>
#include <string>

struct pa_threaded_mainloop;
struct pa_mainloop_api;
struct pa_context;
struct pa_time_event;
struct pa_sink_info;
struct timeval;

namespace Korrin {
namespace Player {

class SinkLatency
{
public:
    explicit SinkLatency(std::string sink); // never waits for the server
    ~SinkLatency();
    SinkLatency(const SinkLatency&) = delete;
    SinkLatency& operator=(const SinkLatency&) = delete;

    // Whether the latency is to be kept up to date (while the output plays); asked at once when it is. Not on the
    // client library's thread.
    void SetAsking(bool asking);
    long long Us() const { return m_us.load(); } // any thread

private:
    static void stateChanged(pa_context* context, void* self);
    static void timeToAsk(pa_mainloop_api* api, pa_time_event* event, const timeval* when, void* self);
    static void answered(pa_context* context, const pa_sink_info* info, int last, void* self);
    void schedule(); // on the loop's thread, or with its lock held

    const std::string m_sink;
    pa_threaded_mainloop* m_loop = nullptr;
    pa_context* m_context = nullptr;
    pa_time_event* m_timer = nullptr; // the loop's
    std::atomic<bool> m_asking { false };
    std::atomic<bool> m_fresh { false }; // the answers kept are from before the last SetAsking(true)
    std::array<long long, 50> m_answers {}; // the loop's: the last second's
    std::size_t m_answered = 0; // the loop's: answers kept
    std::atomic<long long> m_us { 0 };
};

} // namespace Player
} // namespace Korrin
