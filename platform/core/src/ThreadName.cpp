/*
 * Sets and reads the calling thread's name, and lets a scope rename the thread and put the old
 * name back. A ScopedThreadName must end on the thread that made it.
 */
#include "Korrin/Core/ThreadName.h"

#include <pthread.h>

#include <cstring>

namespace Korrin {
namespace Core {

namespace {

constexpr std::size_t kLongestName = 15; // Linux's limit, without the terminating zero

} // namespace

void NameThisThread(const char* name)
{
    // The zeroed extra byte keeps the name terminated when strncpy fills all 15.
    char cut[kLongestName + 1] = {};
    std::strncpy(cut, name, kLongestName);
    pthread_setname_np(pthread_self(), cut);
}

std::string ThisThreadName()
{
    char name[kLongestName + 1] = {};
    if (pthread_getname_np(pthread_self(), name, sizeof(name)) != 0)
        return std::string();
    return name;
}

ScopedThreadName::ScopedThreadName(const char* name)
    : m_previous(ThisThreadName())
{
    NameThisThread(name);
}

ScopedThreadName::~ScopedThreadName()
{
    if (!m_previous.empty())
        NameThisThread(m_previous.c_str());
}

} // namespace Core
} // namespace Korrin
