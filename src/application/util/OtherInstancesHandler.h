#pragma once

#include <QObject>
#include <QSharedMemory>
#include <QString>

// The waiting side of the single-instance guard. The first copy that waits marks itself with a 1-byte segment keyed
// by the instance id plus "_message"; only that copy asks the user whether to interrupt the running copy or switch to
// it, and the question closes by itself once the running copy has ended. Lives only during start-up. GUI thread.
class OtherInstancesHandler : public QObject
{
    Q_OBJECT
public:
    OtherInstancesHandler(const QString& id, QObject* parent);
    ~OtherInstancesHandler() override;

    // Asks the question when this copy is the first waiter and the running copy still holds the id.
    void processInstances();
    bool switchRequested() const { return m_switchRequested; }
    // Another copy was already waiting when this one started.
    bool isLaterWaiter() const { return m_laterWaiter; }

private slots:
    // Asks the running copy to end, only when it is a live copy of this program of this user.
    void interruptInstances() const;

private:
    // Whether a live copy of this program holds the id.
    bool runningCopyHoldsId() const;

    QSharedMemory m_marker;
    bool m_laterWaiter = false;
    bool m_switchRequested = false;
    QString m_id;
};
