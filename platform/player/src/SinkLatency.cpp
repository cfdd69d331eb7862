/*
 * Keeps a recent peak of one sink's latency in an atomic that other threads read without a lock.
 * The constructor starts a PulseAudio loop thread; once the context is ready, a timer there sends
 * a question, re-arms itself, and the answers feed a ring whose maximum is published. SetAsking
 * wakes that timer or lets it go idle. The timer and ring belong to the loop, so outside its
 * thread the timer is touched only under the loop's lock.
 */
#include "SinkLatency.h"

#include <pulse/context.h>
#include <pulse/introspect.h>
#include <pulse/rtclock.h>
#include <pulse/thread-mainloop.h>
#include <pulse/timeval.h>

#include <algorithm>

namespace Korrin {
namespace Player {

namespace {

// In microseconds; with the 50 slots of m_answers it sets the window: 50 × 20 ms = 1 s.
constexpr pa_usec_t kAskingUs = 20000;

} // namespace

SinkLatency::SinkLatency(std::string sink)
    : m_sink(std::move(sink))
{
    m_loop = pa_threaded_mainloop_new();
    if (!m_loop)
        return;
    pa_threaded_mainloop_set_name(m_loop, "audio-latency");
    m_context = pa_context_new(pa_threaded_mainloop_get_api(m_loop), "Splicerly output latency");
    if (!m_context)
        return;
    pa_context_set_state_callback(m_context, &SinkLatency::stateChanged, this);
    // Where no server runs, none is started for this: the output plays through whatever Qt found.
    if (pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
        return;
    pa_threaded_mainloop_start(m_loop);
}

SinkLatency::~SinkLatency()
{
    if (!m_loop)
        return;
    pa_threaded_mainloop_lock(m_loop);
    if (m_timer)
        pa_threaded_mainloop_get_api(m_loop)->time_free(m_timer);
    m_timer = nullptr;
    if (m_context) {
        // Disconnecting ends the context, which would otherwise call stateChanged on an object
        // being destroyed.
        pa_context_set_state_callback(m_context, nullptr, nullptr);
        pa_context_disconnect(m_context);
        pa_context_unref(m_context);
    }
    pa_threaded_mainloop_unlock(m_loop);
    // Stopping waits for the loop's thread, which needs the lock to finish, so the lock is
    // released first.
    pa_threaded_mainloop_stop(m_loop);
    pa_threaded_mainloop_free(m_loop);
}

void SinkLatency::SetAsking(bool asking)
{
    if (asking)
        m_fresh = true; // the sink's latency may change with what plays now
    m_asking = asking;
    if (!asking || !m_loop)
        return;
    // m_asking is stored before locking: a schedule() that still read false has finished by now,
    // and the restart below wakes its idle timer.
    pa_threaded_mainloop_lock(m_loop);
    if (m_timer)
        pa_context_rttime_restart(m_context, m_timer, pa_rtclock_now());
    pa_threaded_mainloop_unlock(m_loop);
}

void SinkLatency::stateChanged(pa_context* context, void* self)
{
    auto* latency = static_cast<SinkLatency*>(self);
    switch (pa_context_get_state(context)) {
    case PA_CONTEXT_READY:
        latency->schedule();
        break;
    case PA_CONTEXT_FAILED:
    case PA_CONTEXT_TERMINATED:
        latency->m_us = 0; // nothing more is known
        break;
    default:
        break;
    }
}

void SinkLatency::schedule()
{
    const pa_usec_t when = m_asking ? pa_rtclock_now() + kAskingUs : PA_USEC_INVALID; // not asking: no wake-ups
    if (m_timer)
        pa_context_rttime_restart(m_context, m_timer, when);
    else
        m_timer = pa_context_rttime_new(m_context, when, &SinkLatency::timeToAsk, this);
}

void SinkLatency::timeToAsk(pa_mainloop_api*, pa_time_event*, const timeval*, void* self)
{
    auto* latency = static_cast<SinkLatency*>(self);
    if (latency->m_asking) {
        // Unreferencing the operation does not cancel it; the answer still arrives.
        if (pa_operation* asked = pa_context_get_sink_info_by_name(
                latency->m_context, latency->m_sink.c_str(), &SinkLatency::answered, latency))
            pa_operation_unref(asked);
    }
    latency->schedule();
}

void SinkLatency::answered(pa_context*, const pa_sink_info* info, int last, void* self)
{
    auto* latency = static_cast<SinkLatency*>(self);
    if (last < 0) {
        latency->m_us = 0; // no such sink: the output plays elsewhere
        return;
    }
    // The end of the reply comes as a call of its own, without info.
    if (!info)
        return;
    if (latency->m_fresh.exchange(false))
        latency->m_answered = 0;
    std::array<long long, 50>& answers = latency->m_answers;
    // The 54th answer (m_answered 53) overwrites slot 3, the oldest. After a reset the first goes
    // to slot 0 and kept is 1, so stale slots don't count.
    answers[latency->m_answered++ % answers.size()] = static_cast<long long>(info->latency);
    const std::size_t kept = std::min(latency->m_answered, answers.size());
    latency->m_us = *std::max_element(answers.begin(), answers.begin() + static_cast<std::ptrdiff_t>(kept));
}

} // namespace Player
} // namespace Korrin
