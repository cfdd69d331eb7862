#include "SegmentProbe.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSharedMemory>
#include <QThread>

#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstring>
#include <functional>

namespace SegmentProbe {

namespace {

// Qt keys its System V segments by ftok() of the native key (a file path) with the project id 'Q'.
int segmentId(const QString& key)
{
    const QSharedMemory named(key); // names only: nothing is created or attached
    const key_t ipcKey = ::ftok(QFile::encodeName(named.nativeKey()).constData(), 'Q');
    return ipcKey == -1 ? -1 : ::shmget(ipcKey, 0, 0);
}

bool pollUntil(const std::function<bool()>& condition, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QThread::msleep(10);
    }
    return true;
}

} // namespace

bool exists(const QString& key)
{
    return segmentId(key) != -1;
}

qint64 processId(const QString& key)
{
    const int id = segmentId(key);
    if (id == -1)
        return 0;
    shmid_ds info {};
    if (::shmctl(id, IPC_STAT, &info) != 0 || info.shm_segsz < sizeof(qint64))
        return 0;
    const void* memory = ::shmat(id, nullptr, SHM_RDONLY);
    if (memory == reinterpret_cast<void*>(-1))
        return 0;
    qint64 pid = 0;
    std::memcpy(&pid, memory, sizeof(pid));
    ::shmdt(memory); // a plain detach never removes the segment
    return pid;
}

bool waitForProcessId(const QString& key, qint64 pid, int timeoutMs)
{
    return pollUntil([&] { return processId(key) == pid; }, timeoutMs);
}

bool waitForExistence(const QString& key, bool expected, int timeoutMs)
{
    return pollUntil([&] { return exists(key) == expected; }, timeoutMs);
}

} // namespace SegmentProbe
