// Threads named after their role: a thread started while its starter carries a name inherits it, which is how the
// worker threads a library starts from within a call get theirs; the caller gets its own name back afterwards.
#include "Korrin/Core/ThreadName.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

using namespace Korrin::Core;

namespace {

// The name a thread started now by the calling thread begins with.
std::string NameOfAThreadStartedNow()
{
    std::string name;
    std::thread([&name] { name = ThisThreadName(); }).join();
    return name;
}

} // namespace

TEST(ThreadName, ThreadsStartedUnderAScopedNameCarryItAndTheStarterGetsItsOwnBack)
{
    std::thread([] {
        NameThisThread("player-video");
        EXPECT_EQ("player-video", ThisThreadName());
        {
            const ScopedThreadName opening("decoder");
            EXPECT_EQ("decoder", ThisThreadName());
            EXPECT_EQ("decoder", NameOfAThreadStartedNow());
            {
                const ScopedThreadName nested("encoder");
                EXPECT_EQ("encoder", NameOfAThreadStartedNow());
            }
            EXPECT_EQ("decoder", ThisThreadName());
        }
        EXPECT_EQ("player-video", ThisThreadName());
        EXPECT_EQ("player-video", NameOfAThreadStartedNow());
    }).join();
}

TEST(ThreadName, ALongNameIsCutToWhatTheSystemKeeps)
{
    std::thread([] {
        NameThisThread("a-name-longer-than-fifteen-bytes");
        EXPECT_EQ("a-name-longer-t", ThisThreadName());
    }).join();
}
