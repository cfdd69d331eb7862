// Entry point of the ThreadSanitizer test programs. Qt is not built with the sanitizer, so the hand-overs that its
// own locks and queues make between threads are invisible to it, and every later access to what was handed over
// looks like a race. This program tells the sanitizer about them: it stands in for the Qt calls our code makes to
// lock, to signal and to post events (the dynamic linker binds our calls to these definitions; Qt's calls among
// its own functions stay Qt's), forwards each to Qt's own, and marks the acquire or release that the call stands for.
// An event is released when it is posted and acquired when it is delivered, on whatever thread that is (a functor
// posted by QMetaObject::invokeMethod, whose event Qt makes inside, through one mark for all those of its receiver).
// Such a functor is shared by its event and its poster, and the last of them to let it go deletes it: the event's end
// on the receiver's thread is released once its call returns, and the poster acquires it before it lets go. A thread
// releases itself when it ends (Qt's threads are detached, so nobody joins them) and a wait for it acquires. The end is
// where Qt drops the thread's local storage: after every slot of its finished(), before a wait for it returns.
#include "HandlerErrors.h"
#include "TestRun.h"

#include <QApplication>
#include <QMutex>
#include <QSemaphore>
#include <QThread>
#include <QThreadStorage>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <set>

extern "C" void __tsan_acquire(void* address);
extern "C" void __tsan_release(void* address);

namespace {

// Qt's own definition of a function that this program also defines.
template <class Function> Function qtOwn(const char* symbol)
{
    void* found = dlsym(RTLD_NEXT, symbol);
    if (!found) {
        std::fprintf(stderr, "TsanTestMain: Qt has no %s\n", symbol);
        std::abort();
    }
    return reinterpret_cast<Function>(found);
}

// The mark of the functors posted to `receiver` through QMetaObject::invokeMethod, whose events Qt makes inside:
// released by each posting, acquired by each call event the receiver gets.
void* functorCallsTo(const QObject* receiver)
{
    return reinterpret_cast<char*>(const_cast<QObject*>(receiver)) + 1;
}

// The mark of the functor calls that `receiver` has made: released when each returns, acquired by a poster before it
// lets its functor go, which it deletes when the call's event has already gone.
void* functorCallsMadeBy(const QObject* receiver)
{
    return reinterpret_cast<char*>(const_cast<QObject*>(receiver)) + 2;
}

class SanitizedApplication : public QApplication
{
public:
    using QApplication::QApplication;
    // Qt calls this for every event of every thread.
    bool notify(QObject* receiver, QEvent* event) override
    {
        __tsan_acquire(event);
        if (event->type() != QEvent::MetaCall)
            return QApplication::notify(receiver, event);
        __tsan_acquire(functorCallsTo(receiver));
        const bool handled = QApplication::notify(receiver, event);
        __tsan_release(functorCallsMadeBy(receiver));
        return handled;
    }
};

// Released when the thread it was made on ends.
class EndMark
{
public:
    explicit EndMark(QThread* thread)
        : thread(thread)
    { }
    ~EndMark() { __tsan_release(thread); }
    EndMark(const EndMark&) = delete;
    EndMark& operator=(const EndMark&) = delete;

private:
    QThread* thread;
};

QThreadStorage<EndMark*>& endMarks()
{
    static QThreadStorage<EndMark*> marks;
    return marks;
}

} // namespace

void QCoreApplication::postEvent(QObject* receiver, QEvent* event, int priority)
{
    static const auto own
        = qtOwn<void (*)(QObject*, QEvent*, int)>("_ZN16QCoreApplication9postEventEP7QObjectP6QEventi");
    __tsan_release(event);
    own(receiver, event, priority);
}

bool QMetaObject::invokeMethodImpl(
    QObject* object, QtPrivate::QSlotObjectBase* slot, Qt::ConnectionType type, void* ret)
{
    static const auto own = qtOwn<bool (*)(QObject*, QtPrivate::QSlotObjectBase*, Qt::ConnectionType, void*)>(
        "_ZN11QMetaObject16invokeMethodImplEP7QObjectPN9QtPrivate15QSlotObjectBaseEN2Qt14ConnectionTypeEPv");
    __tsan_release(functorCallsTo(object));
    slot->ref(); // Qt lets go of the poster's share inside: this program lets go of it once the mark is acquired
    const bool invoked = own(object, slot, type, ret);
    __tsan_acquire(functorCallsMadeBy(object));
    slot->destroyIfLastRef();
    return invoked;
}

void QMutex::lock()
{
    static const auto own = qtOwn<void (*)(QMutex*)>("_ZN6QMutex4lockEv");
    own(this);
    __tsan_acquire(this);
}

bool QMutex::tryLock(int timeout)
{
    static const auto own = qtOwn<bool (*)(QMutex*, int)>("_ZN6QMutex7tryLockEi");
    const bool locked = own(this, timeout);
    if (locked)
        __tsan_acquire(this);
    return locked;
}

void QMutex::unlock()
{
    static const auto own = qtOwn<void (*)(QMutex*)>("_ZN6QMutex6unlockEv");
    __tsan_release(this);
    own(this);
}

void QSemaphore::acquire(int n)
{
    static const auto own = qtOwn<void (*)(QSemaphore*, int)>("_ZN10QSemaphore7acquireEi");
    own(this, n);
    __tsan_acquire(this);
}

bool QSemaphore::tryAcquire(int n)
{
    static const auto own = qtOwn<bool (*)(QSemaphore*, int)>("_ZN10QSemaphore10tryAcquireEi");
    const bool acquired = own(this, n);
    if (acquired)
        __tsan_acquire(this);
    return acquired;
}

bool QSemaphore::tryAcquire(int n, int timeout)
{
    static const auto own = qtOwn<bool (*)(QSemaphore*, int, int)>("_ZN10QSemaphore10tryAcquireEii");
    const bool acquired = own(this, n, timeout);
    if (acquired)
        __tsan_acquire(this);
    return acquired;
}

void QSemaphore::release(int n)
{
    static const auto own = qtOwn<void (*)(QSemaphore*, int)>("_ZN10QSemaphore7releaseEi");
    __tsan_release(this);
    own(this, n);
}

void QThread::start(QThread::Priority priority)
{
    static const auto own = qtOwn<void (*)(QThread*, QThread::Priority)>("_ZN7QThread5startENS_8PriorityE");
    static std::mutex mutex;
    static std::set<QThread*> watched;
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (watched.insert(this).second) {
            // Emitted on the thread itself, as its first act.
            QObject::connect(
                this, &QThread::started, this, [this] { endMarks().setLocalData(new EndMark(this)); },
                Qt::DirectConnection);
            QObject::connect(this, &QObject::destroyed, [this] {
                std::lock_guard<std::mutex> lock(mutex);
                watched.erase(this);
            });
        }
    }
    own(this, priority);
}

bool QThread::wait(QDeadlineTimer deadline)
{
    static const auto own = qtOwn<bool (*)(QThread*, QDeadlineTimer)>("_ZN7QThread4waitE14QDeadlineTimer");
    const bool ended = own(this, deadline);
    if (ended)
        __tsan_acquire(this);
    return ended;
}

bool QThread::wait(unsigned long time)
{
    static const auto own = qtOwn<bool (*)(QThread*, unsigned long)>("_ZN7QThread4waitEm");
    const bool ended = own(this, time);
    if (ended)
        __tsan_acquire(this);
    return ended;
}

int main(int argc, char* argv[])
{
    TestSupport::initTestRun(argc, argv);
    TestSupport::installHandlerErrorCheck();
    SanitizedApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
