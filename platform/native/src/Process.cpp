/*
 * Recognizes a running copy of this program through the /proc tree and can signal it to end.
 * ForceTerminate() sends nothing until HoldsInstance() has accepted the process.
 */
#include "Korrin/Native/Process.h"

#include <csignal>
#include <limits>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace Korrin {
namespace Native {

namespace {

std::string executableOf(const std::string& procDir)
{
    char buffer[4096];
    // readlink() adds no terminating zero, so the returned length bounds the string; a failure
    // gives an empty one.
    const ssize_t length = ::readlink((procDir + "/exe").c_str(), buffer, sizeof(buffer) - 1);
    return length > 0 ? std::string(buffer, size_t(length)) : std::string();
}

} // namespace

bool HoldsInstance(qint64 pid)
{
    // The upper bound keeps the later cast to pid_t from turning a large number into another
    // process's id.
    if (pid <= 1 || pid > std::numeric_limits<pid_t>::max())
        return false;
    const std::string procDir = "/proc/" + std::to_string(pid);
    struct stat info
    {
    };
    if (::stat(procDir.c_str(), &info) != 0 || info.st_uid != ::getuid())
        return false;
    const std::string theirs = executableOf(procDir);
    // Without the empty test, two unreadable links would compare as equal.
    return !theirs.empty() && theirs == executableOf("/proc/self");
}

bool ForceTerminate(qint64 pid)
{
    if (pid == qint64(::getpid()) || !HoldsInstance(pid))
        return false;
    return ::kill(pid_t(pid), SIGTERM) == 0;
}

} // namespace Native
} // namespace Korrin
