// Locking composed streams: while one thread holds a map and the lockable stream over it, other threads wait in
// every operation and the holding thread's own calls pass; handles released meanwhile are safe. Runs in the
// sanitized suite and in the ThreadSanitizer build.
#include "SyntheticStreams.h"

#include "Korrin/Core/CoreManager.h"
#include "Korrin/Proc/IFilter.h"
#include "Korrin/Proc/ISmartMap.h"
#include "Korrin/Proc/ImplNames.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <thread>

using namespace Korrin;
using namespace Korrin::Proc;
using namespace CompositionTestSupport;

namespace {

// A thread that reads one frame from a stream once started, and says what it got.
struct Reader
{
    explicit Reader(boost::intrusive_ptr<IStreamVideo> stream)
        : stream(std::move(stream))
    { }

    void Start()
    {
        done = std::async(std::launch::async, [this] {
            started.set_value();
            const auto frame = stream->Read();
            return frame ? Centre(*frame).r : -1;
        });
        started.get_future().wait();
        // Gives the thread time to reach the lock; the checks below hold however long it takes.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }

    bool Finished() { return done.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }

    boost::intrusive_ptr<IStreamVideo> stream;
    std::promise<void> started;
    std::future<int> done;
};

TEST(CompositionLocking, OtherThreadsWaitWhileTheLockingThreadSeeksAndReads)
{
    const auto map = NewMap();
    auto grey = map->AddStream(new SyntheticVideo(2 * kSecond, 100));
    auto white = map->AddStream(new SyntheticVideo(2 * kSecond, 250));
    white->SetPosition(kSecond);
    const auto lockable = IStreamVideoLockable::Create(map);

    lockable->Lock();
    map->Lock();
    Reader reader(lockable);
    reader.Start();
    map->RequestSeek(1500000, nullptr); // the locking thread passes, also through the lockable stream
    map->DoSeek();
    const auto own = lockable->Read();
    ASSERT_TRUE(own);
    EXPECT_EQ(250, Centre(*own).r);
    EXPECT_EQ(3 * kSecond, lockable->GetDuration());
    EXPECT_FALSE(reader.Finished()) << "the other thread waits";

    white = nullptr; // released while the reader waits
    EXPECT_EQ(2 * kSecond, map->GetDuration());
    map->RequestSeek(1500000, nullptr);
    map->DoSeek();
    EXPECT_FALSE(reader.Finished());
    map->Unlock();
    lockable->Unlock();
    EXPECT_EQ(100, reader.done.get()) << "after the unlock it reads the map as it is now";
}

TEST(CompositionLocking, AHandleReleasedOnAnotherThreadWaitsForTheUnlock)
{
    const auto map = NewMap();
    auto grey = map->AddStream(new SyntheticVideo(2 * kSecond, 100));
    map->Lock();
    map->Lock(); // the lock counts
    auto release = std::async(std::launch::async, [handle = std::move(grey)]() mutable { handle = nullptr; });
    EXPECT_EQ(std::future_status::timeout, release.wait_for(std::chrono::milliseconds(20)));
    EXPECT_EQ(2 * kSecond, map->GetDuration()) << "still placed: the release waits";
    map->Unlock();
    EXPECT_EQ(std::future_status::timeout, release.wait_for(std::chrono::milliseconds(0)));
    map->Unlock();
    release.get();
    EXPECT_EQ(0, map->GetDuration());

    auto wrongThread = std::async(std::launch::async, [&map] { map->Unlock(); });
    EXPECT_THROW(wrongThread.get(), std::logic_error);
}

TEST(CompositionLocking, ReadersOnSeveralThreadsTakeTurns)
{
    const auto map = NewMap();
    const auto grey = map->AddStream(new SyntheticVideo(4 * kSecond, 100));
    std::vector<std::future<int>> readers;
    for (int i = 0; i < 4; ++i)
        readers.push_back(std::async(std::launch::async, [&map] {
            int frames = 0;
            while (map->Read())
                ++frames;
            return frames;
        }));
    int total = 0;
    for (auto& reader : readers)
        total += reader.get();
    EXPECT_EQ(100, total) << "every frame read once, by one of them";
}

} // namespace
