#include "WindowFreeze.h"

#include <QElapsedTimer>

#include <X11/Xlib.h>

#include <algorithm>
#include <poll.h>

namespace {

// Reads events until the answer to the ping `serial` comes; false when none came within two minutes.
bool awaitAnswer(Display* display, Atom ping, long serial, const QElapsedTimer& clock)
{
    while (clock.elapsed() < 120000) {
        while (XPending(display) > 0) {
            XEvent answer;
            XNextEvent(display, &answer);
            if (answer.type == ClientMessage && answer.xclient.format == 32 && Atom(answer.xclient.data.l[0]) == ping
                && answer.xclient.data.l[4] == serial)
                return true;
        }
        pollfd descriptor { ConnectionNumber(display), POLLIN, 0 };
        poll(&descriptor, 1, 5);
    }
    return false;
}

} // namespace

WindowFreeze::WindowFreeze(const QString& window)
    : window(window.toULong())
{
    worker = std::thread([this] { run(); });
}

WindowFreeze::~WindowFreeze()
{
    stop();
}

double WindowFreeze::stop()
{
    stopping = true;
    if (worker.joinable())
        worker.join();
    return answered > 0 ? longestMs : -1;
}

void WindowFreeze::run()
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return;
    const Window root = DefaultRootWindow(display);
    // The toolkit sends its answer to the root window, for the clients that watch its structure.
    XSelectInput(display, root, StructureNotifyMask | SubstructureNotifyMask);
    const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
    const Atom ping = XInternAtom(display, "_NET_WM_PING", False);
    long serial = 0;
    QElapsedTimer since;
    since.start();
    while (!stopping) {
        XEvent event {};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = protocols;
        event.xclient.format = 32;
        event.xclient.data.l[0] = long(ping);
        event.xclient.data.l[1] = CurrentTime; // a time the toolkit takes for no newer than the one it has
        event.xclient.data.l[2] = long(window);
        event.xclient.data.l[4] = ++serial; // tells this ping's answer from an earlier one's
        QElapsedTimer clock;
        clock.start();
        const double sentMs = double(since.nsecsElapsed()) / 1e6;
        XSendEvent(display, window, False, NoEventMask, &event);
        XFlush(display);
        if (!awaitAnswer(display, ping, serial, clock))
            break;
        const double delayMs = double(clock.nsecsElapsed()) / 1e6;
        longestMs = std::max(longestMs, delayMs);
        answerLog.push_back({ sentMs, delayMs });
        ++answered;
    }
    XCloseDisplay(display);
}
