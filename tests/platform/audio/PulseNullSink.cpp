/*
 * Runs a pulseaudio server of the test's own, with a null sink and, if asked, a source fed through
 * a pipe. The constructor starts the server, waits until its socket takes a connection and only
 * then points PULSE_SERVER at it; where it gives up, it leaves the reason in m_why. The writer
 * below fills the pipe from its own thread with samples that carry their time in milliseconds, so
 * that a recorded sample can be turned back into the moment it stands for.
 */
#include "PulseNullSink.h"

#include <QFileInfo>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace AudioTestSupport {

PulseNullSink::PulseNullSink(bool withPipeSource)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("pulseaudio"));
    if (program.isEmpty()) {
        m_why = "pulseaudio is not installed";
        return;
    }
    if (!m_folder.isValid()) {
        m_why = "no temporary folder";
        return;
    }
    const QString socket = m_folder.filePath(QStringLiteral("native"));
    m_server = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Home, runtime and configuration folders all lie in the temporary folder, which keeps the
    // server apart from the user's own.
    environment.insert(QStringLiteral("HOME"), m_folder.path());
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_folder.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_folder.path());
    m_server->setProcessEnvironment(environment);
    m_server->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_server->setStandardOutputFile(QProcess::nullDevice());
    // Only the modules named here are loaded, as -n skips the default script. The server stays in
    // the foreground so that QProcess can watch and end it, and does not quit when no client is
    // connected.
    QStringList arguments { QStringLiteral("-n"), QStringLiteral("--daemonize=no"),
        QStringLiteral("--exit-idle-time=-1"), QStringLiteral("--log-level=error"), QStringLiteral("-L"),
        QStringLiteral("module-native-protocol-unix socket=%1 auth-anonymous=1").arg(socket), QStringLiteral("-L"),
        QStringLiteral("module-null-sink sink_name=%1 rate=48000").arg(kSink) };
    if (withPipeSource)
        arguments << QStringLiteral("-L")
                  << QStringLiteral("module-pipe-source source_name=%1 file=%2 format=s16le rate=%3 channels=1")
                         .arg(kPipe, QString::fromStdString(pipePath()))
                         .arg(kPipeRate);
    // A test program that dies (a sanitizer stops it at its first report) takes the server with it: a server left
    // behind would keep the program's output open, and the test runner would wait for it to its timeout.
    const QString guard = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
    if (guard.isEmpty())
        m_server->start(program, arguments);
    else
        m_server->start(guard,
            QStringList { QStringLiteral("--pdeathsig"), QStringLiteral("TERM"), QStringLiteral("--"), program }
                + arguments);
    if (!m_server->waitForStarted(10000)) {
        m_why = "pulseaudio does not start";
        return;
    }
    // Up to 200 rounds with a pause of 100 ms, so about 20 s, and longer if connections hang. An
    // ended server stops the wait early, with its exit code as the reason.
    for (int tries = 0; tries < 200; ++tries) {
        if (m_server->state() != QProcess::Running) {
            m_why = "pulseaudio ended at once (exit code " + std::to_string(m_server->exitCode()) + ")";
            return;
        }
        // The socket's file alone does not prove that the server answers, so a connection is tried
        // as well.
        if (QFileInfo::exists(socket)) {
            QLocalSocket probe;
            probe.connectToServer(socket);
            if (probe.waitForConnected(500)) {
                probe.disconnectFromServer();
                setenv("PULSE_SERVER", ("unix:" + socket).toLocal8Bit().constData(), 1);
                m_running = true;
                return;
            }
        }
        QThread::msleep(100);
    }
    m_why = "pulseaudio does not answer";
}

std::string PulseNullSink::pipePath() const
{
    return m_folder.filePath(QStringLiteral("pipe-source")).toStdString();
}

PulseNullSink::~PulseNullSink()
{
    if (!m_server || m_server->state() == QProcess::NotRunning)
        return;
    // This reaches the server even when it was started through setpriv, which replaces itself with
    // the program and keeps the pid.
    m_server->terminate(); // SIGTERM to its pid
    if (!m_server->waitForFinished(10000)) {
        m_server->kill();
        m_server->waitForFinished(5000);
    }
}

LatePipeWriter::LatePipeWriter(const std::string& fifo, int blockMs, int lateMs)
    : m_thread([this, fifo, blockMs, lateMs] { write(fifo, blockMs, lateMs); })
{ }

LatePipeWriter::~LatePipeWriter()
{
    // Set before the join, since the writer's loops end only on this flag.
    m_done = true;
    m_thread.join();
}

Korrin::Util::SteadyTime LatePipeWriter::begun() const
{
    // The start time is written before the flag, so it is read only once it is there.
    while (!m_started)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return m_begun;
}

// Samples repeat every 30000 ms, so the one nearest to nearMs is taken, which must be less than
// 15000 ms off the true time. For sample 100 near 29950, the base is 0 and the first guess 100;
// 30100 is only 150 away and wins.
long long LatePipeWriter::msOf(int16_t sample, long long nearMs)
{
    constexpr long long kPeriod = 30000;
    const long long base = nearMs - nearMs % kPeriod;
    long long best = base + sample;
    for (const long long candidate : { best - kPeriod, best + kPeriod })
        if (std::abs(candidate - nearMs) < std::abs(best - nearMs))
            best = candidate;
    return best;
}

void LatePipeWriter::write(const std::string& fifo, int blockMs, int lateMs)
{
    // Not blocking, so that the writer ends when asked: the server stops reading a source nobody records.
    const int pipe = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    m_begun = Korrin::Util::SteadyTime::Now();
    // Set even if the pipe did not open, or begun() would wait forever.
    m_started = true;
    // A non-blocking open for writing fails at once if nobody has the pipe open for reading, so
    // the server's source must exist first.
    if (pipe < 0)
        return;
    constexpr long long kFramesPerMs = PulseNullSink::kPipeRate / 1000;
    const long long frames = blockMs * kFramesPerMs;
    std::vector<int16_t> samples(static_cast<std::size_t>(frames));
    for (long long k = 0; !m_done; ++k) {
        // A block is due when its last millisecond is over, plus the lateness: with blocks of 20
        // ms and 100 ms late, at 120, 140, 160 ms. Counting from the start keeps delays from
        // adding up.
        const auto due = m_begun.Value() + std::chrono::milliseconds(blockMs * (k + 1) + lateMs);
        while (!m_done && std::chrono::steady_clock::now() < due)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // All samples of one millisecond share its number, which goes from 29999 back to 0 and so
        // fits 16 bits.
        for (long long i = 0; i < frames; ++i)
            samples[std::size_t(i)] = int16_t(((k * frames + i) / kFramesPerMs) % 30000);
        const char* bytes = reinterpret_cast<const char*>(samples.data());
        std::size_t left = samples.size() * sizeof(int16_t);
        // A write may take only part of the block, so the rest is offered again; a full pipe is
        // retried after 1 ms, unless the writer is told to end.
        while (left > 0 && !m_done) {
            const ssize_t written = ::write(pipe, bytes, left);
            if (written > 0) {
                bytes += written;
                left -= std::size_t(written);
            } else if (errno == EAGAIN) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            } else {
                break;
            }
        }
    }
    ::close(pipe);
}

} // namespace AudioTestSupport
