// How long a window of the program goes without answering, as a desktop tells a frozen window: the window is pinged
// (the window manager's _NET_WM_PING) one ping after another from a thread of the benchmark's own, on a connection of
// its own to the X server named by DISPLAY, and each answer's delay is kept. The toolkit answers a ping on its
// interface thread when it reads its next event, so the longest delay is the longest time that thread was busy with
// the events and the work before it.
#pragma once

#include <QString>

#include <atomic>
#include <thread>
#include <vector>

class WindowFreeze
{
public:
    // Starts pinging the window (an X window id as xdotool prints it).
    explicit WindowFreeze(const QString& window);
    ~WindowFreeze();
    WindowFreeze(const WindowFreeze&) = delete;
    WindowFreeze& operator=(const WindowFreeze&) = delete;

    // Stops pinging once the ping on its way is answered (at most two minutes); the longest delay of an answer in
    // milliseconds, or -1 when no ping was answered.
    double stop();

    // One answered ping: when it was sent, in milliseconds from the start, and how long its answer took.
    struct Answer
    {
        double sentMs;
        double delayMs;
    };
    // Every ping answered, in order; read once stopped.
    const std::vector<Answer>& answers() const { return answerLog; }

private:
    void run();

    const unsigned long window;
    std::thread worker;
    std::atomic<bool> stopping { false };
    double longestMs = 0; // written by the worker only, read once it ended
    int answered = 0;
    std::vector<Answer> answerLog; // written by the worker only, read once it ended
};
