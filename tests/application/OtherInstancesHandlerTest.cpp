#include "util/OtherInstancesHandler.h"
#include "ShellFixture.h"

#include "HoldingCopy.h"
#include "Korrin/App/SingleInstance.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QProcess>
#include <QThread>
#include <QTimer>
#include <QUuid>

#include <functional>
#include <memory>

namespace {

QString uniqueId()
{
    return QStringLiteral("splicerly-oih-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// Run only as a child of the tests below: a running copy of this executable that holds the id until it is ended.
TEST(RunningCopy, DISABLED_HoldInstance)
{
    Korrin::App::SingleInstance guard(HoldingCopy::heldId(), nullptr);
    ASSERT_TRUE(guard.holdsId());
    QThread::sleep(120); // ended by the test long before
}

// A running copy, ended (killed) with the object; its segment is taken over and removed then, so nothing is left.
struct RunningCopy
{
    QString id;
    std::unique_ptr<QProcess> process;
    ~RunningCopy()
    {
        process.reset();
        Korrin::App::SingleInstance cleanup(id, nullptr);
    }
    QProcess* operator->() const { return process.get(); }
};

RunningCopy startRunningCopy(const QString& id)
{
    return RunningCopy { id, HoldingCopy::startHoldingCopy(id, "RunningCopy.DISABLED_HoldInstance") };
}

// Watches for the question; once it is shown, runs act on it. Gives up (closing any modal box) after 20 s so that
// a fault cannot hang the test.
class QuestionWatcher : public QObject
{
public:
    explicit QuestionWatcher(std::function<void(QMessageBox*)> act)
        : m_act(std::move(act))
    {
        m_clock.start();
        startTimer(20);
    }
    bool seen = false;
    QString text;

protected:
    void timerEvent(QTimerEvent*) override
    {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box && !seen) {
            seen = true;
            text = box->text();
            m_act(box);
        } else if (box && m_clock.elapsed() > 20000) {
            box->reject();
        }
    }

private:
    std::function<void(QMessageBox*)> m_act;
    QElapsedTimer m_clock;
};

void click(QMessageBox* box, const QString& label)
{
    for (QAbstractButton* button : box->buttons())
        if (button->text() == label)
            button->click();
}

TEST(OtherInstancesHandler, OnlyTheFirstWaiterHoldsTheMarker)
{
    const QString id = uniqueId();
    auto first = std::make_unique<OtherInstancesHandler>(id, nullptr);
    OtherInstancesHandler later(id, nullptr);
    EXPECT_FALSE(first->isLaterWaiter());
    EXPECT_TRUE(later.isLaterWaiter());
    first.reset(); // the first waiter went on starting
    OtherInstancesHandler next(id, nullptr);
    EXPECT_FALSE(next.isLaterWaiter());
}

TEST(OtherInstancesHandler, NoQuestionWithoutARunningCopy)
{
    OtherInstancesHandler handler(uniqueId(), nullptr);
    QuestionWatcher watcher([](QMessageBox* box) { box->reject(); });
    handler.processInstances();
    EXPECT_FALSE(watcher.seen);
    EXPECT_FALSE(handler.switchRequested());
}

TEST(OtherInstancesHandler, SwitchLeavesTheRunningCopyAlone)
{
    const QString id = uniqueId();
    auto running = startRunningCopy(id);
    OtherInstancesHandler handler(id, nullptr);
    QuestionWatcher watcher([](QMessageBox* box) { click(box, "Switch"); });
    handler.processInstances();
    EXPECT_TRUE(watcher.seen);
    EXPECT_EQ(watcher.text, "Running another copy. Interrupt it or switch to it");
    EXPECT_TRUE(handler.switchRequested());
    EXPECT_FALSE(running->waitForFinished(300)); // still running

    OtherInstancesHandler later(id, nullptr); // a third copy never asks
    QuestionWatcher unexpected([](QMessageBox* box) { box->reject(); });
    later.processInstances();
    EXPECT_FALSE(unexpected.seen);
}

TEST(OtherInstancesHandler, InterruptEndsTheRunningCopy)
{
    const QString id = uniqueId();
    auto running = startRunningCopy(id);
    OtherInstancesHandler handler(id, nullptr);
    QuestionWatcher watcher([](QMessageBox* box) { click(box, "Interrupt"); });
    handler.processInstances();
    EXPECT_TRUE(watcher.seen);
    EXPECT_FALSE(handler.switchRequested());
    ASSERT_TRUE(running->waitForFinished(10000));
    EXPECT_EQ(running->exitStatus(), QProcess::CrashExit); // ended by the signal

    Korrin::App::SingleInstance guard(id, nullptr); // the dead copy's segment is free
    EXPECT_FALSE(guard.isAnotherInstanceRunning());
}

TEST(OtherInstancesHandler, QuestionClosesItselfWhenTheRunningCopyEnds)
{
    const QString id = uniqueId();
    auto running = startRunningCopy(id);
    OtherInstancesHandler handler(id, nullptr);
    QElapsedTimer sinceEnd;
    QuestionWatcher watcher([&](QMessageBox*) {
        running->kill();
        running->waitForFinished();
        sinceEnd.start();
    });
    handler.processInstances();
    EXPECT_TRUE(watcher.seen);
    EXPECT_LT(sinceEnd.elapsed(), 10000); // by its own check, well before the watcher gives up at 20 s
    EXPECT_FALSE(handler.switchRequested());
}

} // namespace
