#include "Korrin/App/SingleInstance.h"
#include "SegmentProbe.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QUuid>

#include <functional>
#include <memory>

using Korrin::App::SingleInstance;

namespace {

// How long a copy may take to reach a state it will reach: a sanitized build of the whole program starts in 5-20 s
// on a loaded machine, so the bound is generous; the waits end as soon as the state is there.
constexpr int kReachMs = 120000;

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

    // Waits until the process holding the id is pid (0: nobody). The segment is only read: polling it with the
    // program's own accessors could remove it while a copy is creating or taking it over.
    bool heldBy(qint64 pid, int timeoutMs) const { return SegmentProbe::waitForProcessId(id, pid, timeoutMs); }

    // The copies are killed by then; taking their id over once removes the segments they leave behind.
    ~Program() { SingleInstance cleanup(id, nullptr); }

    // Whether a copy marked itself as the waiting one.
    bool waiting() const { return SegmentProbe::exists(markerKey()); }
    bool waitUntilWaiting(bool expected, int timeoutMs) const
    {
        return SegmentProbe::waitForExistence(markerKey(), expected, timeoutMs);
    }

    const QString id;

private:
    QString markerKey() const { return id + "_message"; }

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
    ASSERT_TRUE(program.heldBy(first->processId(), kReachMs));
    auto second = program.start();
    // The second copy waits (it marked itself) and does not take the id.
    ASSERT_TRUE(program.waitUntilWaiting(true, kReachMs));
    EXPECT_FALSE(program.heldBy(second->processId(), 300));

    first->kill(); // a crash: its segment stays behind with a dead process id
    first->waitForFinished();
    EXPECT_TRUE(program.heldBy(second->processId(), kReachMs));
    EXPECT_EQ(second->state(), QProcess::Running);
}

TEST(Startup, TheQuestionClosesWhenTheRunningCopyEnds)
{
    Program program;
    auto first = program.start();
    ASSERT_TRUE(program.heldBy(first->processId(), kReachMs));
    auto second = program.start();
    ASSERT_TRUE(program.waitUntilWaiting(true, kReachMs));
    QThread::msleep(3000); // past the first 2000 ms wait: the second copy asks now
    EXPECT_EQ(second->state(), QProcess::Running);
    EXPECT_FALSE(program.heldBy(second->processId(), 10));

    first->terminate();
    first->waitForFinished();
    EXPECT_TRUE(program.heldBy(second->processId(), kReachMs));
    EXPECT_TRUE(
        program.waitUntilWaiting(false, kReachMs)); // the marker goes with the handler, just after the take-over
    EXPECT_EQ(second->state(), QProcess::Running);
}

TEST(Startup, SwitchEndsTheNewCopyWithExitCodeOne)
{
    Program program;
    // Both copies must be the same executable to count as copies of one program.
    auto first = program.start(SWITCHING_COPY);
    ASSERT_TRUE(program.heldBy(first->processId(), kReachMs));
    auto second = program.start(SWITCHING_COPY);
    ASSERT_TRUE(second->waitForFinished(kReachMs));
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 1);
    EXPECT_EQ(first->state(), QProcess::Running); // the running copy is left alone
    EXPECT_TRUE(program.heldBy(first->processId(), 10));
    EXPECT_FALSE(program.waiting());
    first->kill();
    first->waitForFinished();
}

} // namespace
