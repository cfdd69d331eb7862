// Names the threads this program starts after their role ("player-video", "decoder"), so a stack dump or `top -H`
// tells who is who. Linux keeps at most 15 bytes of a name; longer names are cut.
#pragma once

#include <string>

namespace Korrin {
namespace Core {

// Names the calling thread.
void NameThisThread(const char* name);
// The calling thread's name; empty when it can not be read.
std::string ThisThreadName();

// Names the calling thread for its life and gives it back its name on leaving. A thread inherits the name of the
// thread that starts it: FFmpeg's codecs and other libraries start their own worker threads from within the calls
// that open them, so the opening is done under the name their workers should carry.
class ScopedThreadName
{
public:
    explicit ScopedThreadName(const char* name);
    ~ScopedThreadName();
    ScopedThreadName(const ScopedThreadName&) = delete;
    ScopedThreadName& operator=(const ScopedThreadName&) = delete;

private:
    std::string m_previous;
};

} // namespace Core
} // namespace Korrin
