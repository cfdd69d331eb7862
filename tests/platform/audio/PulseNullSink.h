// A sound server of our own for tests: `pulseaudio -n` with one null sink ("splicerly_test", the default output) and
// its monitor source, on a socket in a fresh folder; on request also a pipe source ("splicerly_pipe", 48 kHz 16-bit
// mono) that gives exactly the sound a test writes into its FIFO, and none while nothing is. The process is started and
// stopped by its own pid; the test program points Qt Multimedia at it before Qt asks for any audio device.
#pragma once

#include "Korrin/Util/SteadyTime.h"

#include <QProcess>
#include <QTemporaryDir>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

namespace AudioTestSupport {

class PulseNullSink
{
public:
    static constexpr const char* kSink = "splicerly_test";
    static constexpr const char* kMonitor = "splicerly_test.monitor";
    static constexpr const char* kPipe = "splicerly_pipe";
    static constexpr int kPipeRate = 48000;

    // Starts it and waits up to 20 s until it answers.
    explicit PulseNullSink(bool withPipeSource = false);
    ~PulseNullSink(); // stops it
    bool running() const { return m_running; }
    const std::string& why() const { return m_why; } // why it is not running
    std::string pipePath() const; // the pipe source's FIFO

private:
    QTemporaryDir m_folder;
    std::unique_ptr<QProcess> m_server;
    bool m_running = false;
    std::string m_why;
};

// Writes into a pipe source's FIFO, from a thread of its own, a sound that tells each frame's place (its millisecond,
// modulo 30000, as the sample) in blocks of `blockMs`, each handed over `lateMs` after its end: an input that hands its
// sound over late and in blocks. Frame n is the sound of the moment begun() + n / kPipeRate.
class LatePipeWriter
{
public:
    LatePipeWriter(const std::string& fifo, int blockMs, int lateMs);
    ~LatePipeWriter();
    Korrin::Util::SteadyTime begun() const; // waits until the writer has begun
    // The millisecond since begun() of a sample, the one nearest to `nearMs`.
    static long long msOf(int16_t sample, long long nearMs);

private:
    void write(const std::string& fifo, int blockMs, int lateMs);

    std::atomic<bool> m_done { false };
    std::atomic<bool> m_started { false };
    Korrin::Util::SteadyTime m_begun;
    std::thread m_thread;
};

} // namespace AudioTestSupport
