/*
 * Checks a guard that lets one process at a time hold an id, by way of a shared memory segment
 * that stores the holder's process id. The guard takes the id when there is no segment, or when
 * the stored process is not a live copy of this same executable; otherwise it reports another
 * instance and can wait for it to end. Holders in another process are made by running this test
 * binary again with a single disabled test as its program. The last test covers the process checks
 * on their own.
 */
#include "Korrin/App/SingleInstance.h"
#include "HoldingCopy.h"
#include "Korrin/Native/Process.h"
#include "NoSharedMemory.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QSharedMemory>
#include <QThread>
#include <QUuid>

#include <cerrno>
#include <cstring>
#include <memory>

#include <sys/shm.h>

using Korrin::App::SingleInstance;

namespace {

// Segment keys are shared by the whole system, so a fresh UUID keeps parallel or earlier runs from
// already holding a test's id.
QString uniqueId()
{
    return QStringLiteral("korrin-si-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// Run only as a child of the tests below: a copy of this very executable that holds an instance id until killed.
TEST(SingleInstanceChild, DISABLED_HoldInstance)
{
    const QString id = HoldingCopy::heldId();
    // An empty id ends the child here, before it takes any segment.
    ASSERT_FALSE(id.isEmpty());
    SingleInstance guard(id, nullptr);
    ASSERT_TRUE(guard.holdsId());
    QThread::sleep(120); // ended by the test long before
}

// Gives a live process that runs another executable. The tests kill it and wait for it once they
// no longer need its pid; left alone it ends after 30 seconds.
std::unique_ptr<QProcess> startSleeper()
{
    auto child = std::make_unique<QProcess>();
    child->start("sleep", { "30" });
    EXPECT_TRUE(child->waitForStarted());
    return child;
}

// The pid is read before the wait because QProcess gives 0 once its process has ended. After the
// wait the child is reaped, so the number names no process unless the system hands it out again.
qint64 deadProcessId()
{
    QProcess child;
    child.start("true", QStringList());
    EXPECT_TRUE(child.waitForStarted());
    const qint64 pid = child.processId();
    EXPECT_TRUE(child.waitForFinished());
    return pid;
}

// A segment as a crashed or foreign process leaves it: attached here, holding the given process id.
struct LeftSegment
{
    QSharedMemory memory;
    LeftSegment(const QString& id, qint64 pid)
        : memory(id)
    {
        // Eight bytes hold exactly the one qint64 copied in below.
        EXPECT_TRUE(memory.create(8));
        std::memcpy(memory.data(), &pid, sizeof(pid));
    }
};

TEST(SingleInstance, SegmentsNotHeldByALiveCopyCountAsFree)
{
    auto sleeper = startSleeper();
    // To kill(), 0 and -1 mean a whole group or every process that may be signalled, so neither
    // can name a holder; 1 is normally the system's init process, alive but another program.
    const struct
    {
        const char* what;
        qint64 pid;
    } cases[] = {
        { "dead process", deadProcessId() },
        { "another program", sleeper->processId() },
        { "pid 0", 0 },
        { "pid 1", 1 },
        { "pid -1", -1 },
    };
    for (const auto& c : cases) {
        const QString id = uniqueId();
        // Declared before the guard and so destroyed after it: the segment stays attached
        // throughout, and the guard has to take over an existing one, not create its own.
        LeftSegment left(id, c.pid);
        SingleInstance guard(id, nullptr);
        EXPECT_FALSE(guard.isAnotherInstanceRunning()) << c.what;
        EXPECT_TRUE(guard.holdsId()) << c.what;
        EXPECT_EQ(SingleInstance::storedProcessId(id), QCoreApplication::applicationPid()) << c.what;
    }
    // The sleeper has to live until the loop is done, or its case would become a second dead
    // process.
    sleeper->kill();
    sleeper->waitForFinished();
}

TEST(SingleInstance, NoSegmentIsFreeAndReleasingFreesIt)
{
    const QString id = uniqueId();
    {
        SingleInstance first(id, nullptr);
        EXPECT_FALSE(first.isAnotherInstanceRunning());
        EXPECT_EQ(SingleInstance::storedProcessId(id), QCoreApplication::applicationPid());

        // A second guard in this same executable and user sees a live holder.
        SingleInstance second(id, nullptr);
        EXPECT_TRUE(second.isAnotherInstanceRunning());
        EXPECT_FALSE(second.waitForOtherInstance(150));
    }
    // Both guards are gone with the inner scope, and 0 is the answer for an id that nobody holds.
    EXPECT_EQ(SingleInstance::storedProcessId(id), 0);
    SingleInstance again(id, nullptr);
    EXPECT_FALSE(again.isAnotherInstanceRunning());
}

TEST(SingleInstance, LiveCopyHoldsUntilItEnds)
{
    const QString id = uniqueId();
    // The child has to hold the id before the guard below is built, or that guard would take it
    // for itself.
    auto holder = HoldingCopy::startHoldingCopy(id, "SingleInstanceChild.DISABLED_HoldInstance");
    SingleInstance guard(id, nullptr);
    EXPECT_TRUE(guard.isAnotherInstanceRunning());
    EXPECT_FALSE(guard.holdsId());

    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(guard.waitForOtherInstance(300));
    // The refusal has to come after the full 300 ms, not from an early return.
    EXPECT_GE(clock.elapsed(), 300);

    // Killed, it leaves its segment behind; the guard takes it over.
    EXPECT_TRUE(Korrin::Native::ForceTerminate(holder->processId()));
    EXPECT_TRUE(holder->waitForFinished(10000));
    EXPECT_EQ(holder->exitStatus(), QProcess::CrashExit); // ended by the signal
    EXPECT_TRUE(guard.waitForOtherInstance(30000));
    // A true answer from the wait came with ownership: the stored pid changed from the child's to
    // this process's.
    EXPECT_EQ(SingleInstance::storedProcessId(id), QCoreApplication::applicationPid());
}

// Run only as a child of the test below: this copy of the program has no System V shared memory at all.
TEST(SingleInstanceChild, DISABLED_StartWithoutSharedMemory)
{
    ASSERT_TRUE(NoSharedMemory::takeAway());
    // Cleared first, so that the ENOSYS checked below can only come from this shmget() call, which
    // proves the premise without the guard.
    errno = 0;
    ASSERT_EQ(shmget(IPC_PRIVATE, 8, IPC_CREAT | 0600), -1) << "the system still gives segments";
    ASSERT_EQ(errno, ENOSYS);

    SingleInstance guard(uniqueId(), nullptr);
    // These three answers together make up the unguarded state: no other instance is seen, the id
    // is not held, and the guard says so itself.
    EXPECT_FALSE(guard.isAnotherInstanceRunning());
    EXPECT_FALSE(guard.holdsId());
    EXPECT_TRUE(guard.isUnguarded());
    QElapsedTimer clock;
    clock.start();
    // Here true means free to start without holding the id, unlike after a takeover, and the 2000
    // ms are not used up.
    EXPECT_TRUE(guard.waitForOtherInstance(2000));
    EXPECT_LT(clock.elapsed(), 100) << "nothing to wait for";
}

TEST(SingleInstance, WithoutWorkingSharedMemoryTheProgramStartsUnguarded)
{
    QProcess child;
    // Both channels go into one string, which is searched below for the test report and for the
    // guard's error.
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
        { "--gtest_also_run_disabled_tests", "--gtest_filter=SingleInstanceChild.DISABLED_StartWithoutSharedMemory" });
    ASSERT_TRUE(child.waitForStarted());
    ASSERT_TRUE(child.waitForFinished(60000));
    const QString output = QString::fromLocal8Bit(child.readAll());
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    // The exit code alone would not do: a filter that matches no test also ends with 0.
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test.")) << output.toStdString();
    // One error says why the guard is off.
    EXPECT_EQ(output.count("Single instance guard unavailable"), 1) << output.toStdString();
}

TEST(ForceTerminate, RefusesEverythingButALiveCopyOfThisProgram)
{
    auto sleeper = startSleeper();
    // The own pid is refused although it belongs to a live copy, so a process cannot end itself
    // this way.
    for (qint64 pid :
        { qint64(0), qint64(1), qint64(-1), QCoreApplication::applicationPid(), deadProcessId(), sleeper->processId() })
        EXPECT_FALSE(Korrin::Native::ForceTerminate(pid)) << pid;
    EXPECT_FALSE(sleeper->waitForFinished(200)); // still alive
    // The pid that was refused above counts as a holder here, which agrees with a second guard in
    // one process seeing the first.
    EXPECT_TRUE(Korrin::Native::HoldsInstance(QCoreApplication::applicationPid()));
    EXPECT_FALSE(Korrin::Native::HoldsInstance(sleeper->processId()));
    sleeper->kill();
    sleeper->waitForFinished();
}

} // namespace
