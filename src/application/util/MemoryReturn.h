// Gives the memory a closed project left behind back to the system on a thread of its own: the descriptions of its
// files that no source uses any more, the memory kept for pictures to come and the free pages the C library keeps in
// its arenas. Trimming a large heap takes most of a second, which on the interface thread froze the window. A request
// returns at once; one made while a return runs brings one more after it, never two at once. The thread ends with its
// last return. Destroying the object waits for a return under way and drops one asked for but not begun.
#pragma once

#include <functional>
#include <mutex>
#include <thread>

class MemoryReturn
{
public:
    // Runs `work` for each return; by default `giveBack`.
    explicit MemoryReturn(std::function<void()> work = &MemoryReturn::giveBack);
    ~MemoryReturn();
    MemoryReturn(const MemoryReturn&) = delete;
    MemoryReturn& operator=(const MemoryReturn&) = delete;

    // Asks for a return; returns at once. Any thread.
    void request();

    // Lets go of the unused file descriptions, frees the memory the picture pools keep and trims the free pages of
    // every arena of the C library; any thread.
    static void giveBack();

private:
    void run();

    const std::function<void()> work;
    std::mutex mutex;
    bool running = false; // the worker has not yet left its last return
    bool again = false; // a return is asked for while one runs
    bool stopping = false;
    std::thread worker; // the latest worker, joined by the next request or the destructor
};
