/*
 * Lets one copy of the program hold an id, by way of a shared memory segment that carries the
 * holder's process id. tryAcquire does the work: it creates the segment, or attaches to an
 * existing one and takes it over if its process no longer counts as a holder. The constructor
 * tries once, waitForOtherInstance repeats the try until a deadline. Reads and writes of the
 * process id belong under the segment's lock.
 */
#include "Korrin/App/SingleInstance.h"

#include "Korrin/Native/Process.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <glog/logging.h>

#include <cstring>

namespace Korrin {
namespace App {

namespace {

// Room for exactly one qint64, the process id.
constexpr int SegmentSize = 8;
constexpr int PollIntervalMs = 100;

qint64 readProcessId(QSharedMemory& memory)
{
    qint64 pid = 0;
    std::memcpy(&pid, memory.constData(), sizeof(pid));
    return pid;
}

void writeProcessId(QSharedMemory& memory, qint64 pid)
{
    std::memcpy(memory.data(), &pid, sizeof(pid));
}

} // namespace

SingleInstance::SingleInstance(const QString& id, QObject* parent)
    : QObject(parent)
    , m_memory(id)
{
    m_anotherInstance = !tryAcquire();
}

SingleInstance::~SingleInstance()
{
    if (!m_holding)
        return;
    // A waiter may be attached at this moment and keep the segment alive: leave no process id behind.
    if (m_memory.lock()) {
        // 0 is also what storedProcessId gives when there is no segment.
        writeProcessId(m_memory, 0);
        m_memory.unlock();
    }
    m_memory.detach();
}

bool SingleInstance::tryAcquire()
{
    if (m_holding || m_unguarded)
        return true;
    // Creation succeeds for one process only; the others get AlreadyExists and go on to look at
    // the holder.
    if (m_memory.create(SegmentSize, QSharedMemory::ReadWrite)) {
        writeOwnProcessId();
        m_holding = true;
        return true;
    }
    if (m_memory.error() != QSharedMemory::AlreadyExists)
        return startUnguarded();
    if (!m_memory.attach(QSharedMemory::ReadWrite)) {
        if (m_memory.error() != QSharedMemory::NotFound)
            return startUnguarded();
        return false; // the holder removed it meanwhile; the next try creates it
    }
    if (m_memory.size() < SegmentSize || !m_memory.lock()) {
        // Detaching lets the next try start afresh and keeps this process from holding the other's
        // segment alive.
        m_memory.detach();
        return false;
    }
    const qint64 holder = readProcessId(m_memory);
    // On Unix a segment can outlive a crashed process, so its existence alone proves no running
    // holder.
    if (Native::HoldsInstance(holder)) {
        m_memory.unlock();
        m_memory.detach();
        return false;
    }
    LOG(INFO) << "Taking over the instance segment of process " << holder << ", which no longer runs this program";
    // Written under the same lock as the check, so a second process taking over at this moment
    // reads the new id.
    writeProcessId(m_memory, QCoreApplication::applicationPid());
    m_memory.unlock();
    m_holding = true;
    return true;
}

bool SingleInstance::startUnguarded()
{
    // Without working shared memory no copy can hold the id: waiting for one would keep the program from starting.
    if (!m_unguarded)
        LOG(ERROR) << "Single instance guard unavailable, starting without it: "
                   << m_memory.errorString().toStdString();
    m_unguarded = true;
    return true;
}

void SingleInstance::writeOwnProcessId()
{
    m_memory.lock();
    writeProcessId(m_memory, QCoreApplication::applicationPid());
    m_memory.unlock();
}

bool SingleInstance::waitForOtherInstance(int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (!tryAcquire()) {
        if (clock.elapsed() >= ms)
            return false;
        // With 250 ms the tries come at about 0, 100, 200 and 250. The lower bound of 1 keeps a
        // deadline that has just passed from turning into a huge unsigned sleep.
        QThread::msleep(quint64(qMin<qint64>(PollIntervalMs, qMax<qint64>(1, ms - clock.elapsed()))));
    }
    return true;
}

// Only looks: it attaches read-only for the length of the call and takes nothing over.
qint64 SingleInstance::storedProcessId(const QString& id)
{
    QSharedMemory memory(id);
    if (!memory.attach(QSharedMemory::ReadOnly))
        return 0;
    qint64 pid = 0;
    if (memory.size() >= SegmentSize && memory.lock()) {
        pid = readProcessId(memory);
        memory.unlock();
    }
    return pid;
}

} // namespace App
} // namespace Korrin
