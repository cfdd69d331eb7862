// A sound server of our own for tests: `pulseaudio -n` with one null sink ("splicerly_test", the default output) and
// its monitor source, on a socket in a fresh folder; on request also a pipe source ("splicerly_pipe", 48 kHz 16-bit
// mono) that gives exactly the sound a test writes into its FIFO, and none while nothing is. The process is started and
// stopped by its own pid; the test program points Qt Multimedia at it before Qt asks for any audio device.
#pragma once

#include <QProcess>
#include <QTemporaryDir>

#include <memory>
#include <string>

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

} // namespace AudioTestSupport
