#pragma once

#include <QObject>
#include <QSharedMemory>
#include <QString>

namespace Korrin {
namespace App {

// Holds an instance id for the lifetime of a process: a shared-memory segment keyed by the id whose first 8 bytes
// hold the holder's process id (a 64-bit integer). A segment left by a crashed copy, or naming a process that is not
// a live copy of this executable under this user, counts as free and is taken over, so a crash never locks the
// program out. When the system cannot give a segment at all (no working shared memory), the guard holds nothing and
// reports no other copy, so the program still starts. GUI thread only.
class SingleInstance : public QObject
{
public:
    SingleInstance(const QString& id, QObject* parent);
    ~SingleInstance() override;

    // Another live copy held the id when this guard was built.
    bool isAnotherInstanceRunning() const { return m_anotherInstance; }

    // Waits up to ms milliseconds for the id to become free and takes it; true once this guard holds it.
    bool waitForOtherInstance(int ms);

    bool holdsId() const { return m_holding; }
    // The system gave no segment: nothing guards the id.
    bool isUnguarded() const { return m_unguarded; }

    // The process id stored in the segment of id, or 0 when there is no segment.
    static qint64 storedProcessId(const QString& id);

private:
    bool tryAcquire();
    bool startUnguarded();
    void writeOwnProcessId();

    QSharedMemory m_memory;
    bool m_holding = false;
    bool m_anotherInstance = false;
    bool m_unguarded = false;
};

} // namespace App
} // namespace Korrin
