// Keeps an open request that arrives while a project road asks the user something (a project file opened through the
// operating system during a question) from cutting into that road: the request is kept as a callback and runs when
// the road ends and its waiter is destroyed. GUI thread only.
#pragma once

#include <QList>
#include <QObject>

#include <functional>

class Waiter : public QObject
{
    Q_OBJECT

public:
    Waiter() = default;
    // Stops deferring, then runs a copy of the callbacks in order.
    ~Waiter() override
    {
        isActive = false;
        const QList<std::function<void()>> pending = callbacks;
        for (const auto& callback : pending)
            callback();
    }

    bool isCancelled = false;
    bool isActive = true;
    QList<std::function<void()>> callbacks;

signals:
    void cancelled();
};
