#include "PulseNullSink.h"

#include <QFileInfo>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>

#include <cstdlib>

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
    environment.insert(QStringLiteral("HOME"), m_folder.path());
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_folder.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_folder.path());
    m_server->setProcessEnvironment(environment);
    m_server->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_server->setStandardOutputFile(QProcess::nullDevice());
    QStringList arguments { QStringLiteral("-n"), QStringLiteral("--daemonize=no"),
        QStringLiteral("--exit-idle-time=-1"), QStringLiteral("--log-level=error"), QStringLiteral("-L"),
        QStringLiteral("module-native-protocol-unix socket=%1 auth-anonymous=1").arg(socket), QStringLiteral("-L"),
        QStringLiteral("module-null-sink sink_name=%1 rate=48000").arg(kSink) };
    if (withPipeSource)
        arguments << QStringLiteral("-L")
                  << QStringLiteral("module-pipe-source source_name=%1 file=%2 format=s16le rate=%3 channels=1")
                         .arg(kPipe, QString::fromStdString(pipePath()))
                         .arg(kPipeRate);
    m_server->start(program, arguments);
    if (!m_server->waitForStarted(10000)) {
        m_why = "pulseaudio does not start";
        return;
    }
    for (int tries = 0; tries < 200; ++tries) {
        if (m_server->state() != QProcess::Running) {
            m_why = "pulseaudio ended at once (exit code " + std::to_string(m_server->exitCode()) + ")";
            return;
        }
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
    m_server->terminate(); // SIGTERM to its pid
    if (!m_server->waitForFinished(10000)) {
        m_server->kill();
        m_server->waitForFinished(5000);
    }
}

} // namespace AudioTestSupport
