/*
 * Checks that a call stack is appended to a message after a line break, and that ioPath carries
 * UTF-8 text unchanged through joining, the file system and conversion to an absolute path.
 */
#include "Korrin/CallStack.h"
#include "Korrin/ioPath.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace {

TEST(CallStack, AddStackPutsTheTextFirstThenALineBreak)
{
    EXPECT_EQ("FrameStretch\nstack", Korrin::AddStack("FrameStretch", "stack"));
    const std::string withStack = Korrin::AddStack("FrameStretch");
    // Searching backwards from position 0 can match just at the start, so this is a prefix test;
    // the stack after it varies.
    EXPECT_EQ(0u, withStack.rfind("FrameStretch\n", 0));
    EXPECT_FALSE(Korrin::GetCallStack().empty());
}

TEST(ioPath, NonAsciiPathsJoinAndReachTheFileSystem)
{
    const Korrin::ioPath folder(std::filesystem::temp_directory_path().string());
    const Korrin::ioPath file = folder / "Übung – 日本.txt";
    EXPECT_EQ(std::filesystem::temp_directory_path().string() + "/Übung – 日本.txt", file.utf8string());
    // The file is created through the native form and looked up through the UTF-8 form, so both
    // must name the same file.
    std::ofstream(file.native()) << "x";
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::u8path(file.utf8string())));
    std::filesystem::remove(file.native());

    Korrin::ioPath joined("a");
    joined /= Korrin::ioPath("b");
    EXPECT_EQ("a/b", joined.utf8string());
    EXPECT_EQ(std::filesystem::current_path().string() + "/a/b", joined.absolute_path().utf8string());
    EXPECT_TRUE(Korrin::ioPath().empty());
    // The cast picks the character pointer constructor, which must reject null with an exception.
    EXPECT_THROW(Korrin::ioPath(static_cast<const char*>(nullptr)), std::invalid_argument);
}

} // namespace
