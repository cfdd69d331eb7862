#include "Korrin/App/SingleInstance.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSharedMemory>
#include <QTemporaryDir>
#include <QThread>
#include <QUuid>

#include <functional>
#include <memory>

using Korrin::App::SingleInstance;

namespace {

// Copies of the real program that share one instance id, with resources and settings of their own.
class Program
{
public:
    Program()
        : id("splicerly-startup-" + QUuid::createUuid().toString(QUuid::WithoutBraces))
    {
        write("resources/SplicerlyCustom.ini", "SINGLE_INSTANCE_ID=" + id.toUtf8() + "\n");
        write("resources/locales/en/.keep", "");
        write("resources/themes/Default/style.qss", "");
    }

    std::unique_ptr<QProcess> start(const QString& program = SPLICERLY_PROGRAM) const
    {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("SPLICERLY_RESOURCES", root.path());
        environment.insert("XDG_CONFIG_HOME", root.path() + "/config");
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        process->setProcessEnvironment(environment);
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->setStandardOutputFile(QProcess::nullDevice());
        process->start(program, QStringList());
        EXPECT_TRUE(process->waitForStarted());
        return process;
    }

    // Waits until the process holding the id is pid (0: nobody).
    bool heldBy(qint64 pid, int timeoutMs) const
    {
        QElapsedTimer clock;
        clock.start();
        while (SingleInstance::storedProcessId(id) != pid && clock.elapsed() < timeoutMs)
            QThread::msleep(20);
        return SingleInstance::storedProcessId(id) == pid;
    }

    // The copies are killed by then; taking their id over once removes the segments they leave behind.
    ~Program() { SingleInstance cleanup(id, nullptr); }

    bool waiting() const
    {
        QSharedMemory marker(id + "_message");
        return marker.attach(QSharedMemory::ReadOnly);
    }

    const QString id;

private:
    void write(const QString& relative, const QByteArray& content)
    {
        const QString path = root.filePath(relative);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(content);
    }

    QTemporaryDir root;
};

TEST(Startup, ASecondCopyGoesOnWhenTheFirstEndsWithinTheFirstWait)
{
    Program program;
    auto first = program.start();
    ASSERT_TRUE(program.heldBy(first->processId(), 30000));
    auto second = program.start();
    // The second copy waits (it marked itself) and does not take the id.
    QElapsedTimer clock;
    clock.start();
    while (!program.waiting() && clock.elapsed() < 30000)
        QThread::msleep(20);
    ASSERT_TRUE(program.waiting());
    EXPECT_FALSE(program.heldBy(second->processId(), 300));

    first->kill(); // a crash: its segment stays behind with a dead process id
    first->waitForFinished();
    EXPECT_TRUE(program.heldBy(second->processId(), 15000));
    EXPECT_EQ(second->state(), QProcess::Running);
}

TEST(Startup, TheQuestionClosesWhenTheRunningCopyEnds)
{
    Program program;
    auto first = program.start();
    ASSERT_TRUE(program.heldBy(first->processId(), 30000));
    auto second = program.start();
    QElapsedTimer clock;
    clock.start();
    while (!program.waiting() && clock.elapsed() < 30000)
        QThread::msleep(20);
    QThread::msleep(3000); // past the first 2000 ms wait: the second copy asks now
    EXPECT_EQ(second->state(), QProcess::Running);
    EXPECT_FALSE(program.heldBy(second->processId(), 10));

    first->terminate();
    first->waitForFinished();
    EXPECT_TRUE(program.heldBy(second->processId(), 15000));
    EXPECT_FALSE(program.waiting()); // the marker went with the handler
    EXPECT_EQ(second->state(), QProcess::Running);
}

TEST(Startup, SwitchEndsTheNewCopyWithExitCodeOne)
{
    Program program;
    // Both copies must be the same executable to count as copies of one program.
    auto first = program.start(SWITCHING_COPY);
    ASSERT_TRUE(program.heldBy(first->processId(), 30000));
    auto second = program.start(SWITCHING_COPY);
    ASSERT_TRUE(second->waitForFinished(30000));
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 1);
    EXPECT_EQ(first->state(), QProcess::Running); // the running copy is left alone
    EXPECT_TRUE(program.heldBy(first->processId(), 10));
    EXPECT_FALSE(program.waiting());
    first->kill();
    first->waitForFinished();
}

} // namespace
