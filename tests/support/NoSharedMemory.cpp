#include "NoSharedMemory.h"

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace NoSharedMemory {

namespace {

#if defined(__x86_64__)
constexpr unsigned Architecture = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr unsigned Architecture = AUDIT_ARCH_AARCH64;
#else
#error "No seccomp architecture known for this processor"
#endif

constexpr unsigned short Load = BPF_LD | BPF_W | BPF_ABS;
constexpr unsigned short IfEqual = BPF_JMP | BPF_JEQ | BPF_K;
constexpr unsigned short Return = BPF_RET | BPF_K;

} // namespace

bool takeAway()
{
    // The four calls of System V shared memory fail as if the kernel had none; a process of another architecture
    // (which this one never becomes) is stopped rather than let through unfiltered.
    sock_filter program[] = {
        BPF_STMT(Load, offsetof(seccomp_data, arch)),
        BPF_JUMP(IfEqual, Architecture, 1, 0),
        BPF_STMT(Return, SECCOMP_RET_KILL_PROCESS),
        BPF_STMT(Load, offsetof(seccomp_data, nr)),
        BPF_JUMP(IfEqual, __NR_shmget, 4, 0),
        BPF_JUMP(IfEqual, __NR_shmat, 3, 0),
        BPF_JUMP(IfEqual, __NR_shmctl, 2, 0),
        BPF_JUMP(IfEqual, __NR_shmdt, 1, 0),
        BPF_STMT(Return, SECCOMP_RET_ALLOW),
        BPF_STMT(Return, SECCOMP_RET_ERRNO | (ENOSYS & SECCOMP_RET_DATA)),
    };
    const sock_fprog filter = { static_cast<unsigned short>(sizeof(program) / sizeof(program[0])), program };
    // Without new privileges an unprivileged process may filter itself.
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) {
        std::fprintf(stderr, "PR_SET_NO_NEW_PRIVS refused: %s\n", std::strerror(errno));
        return false;
    }
    // Every thread of the process gets the filter, also those Qt or the sanitizers started before.
    if (syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, SECCOMP_FILTER_FLAG_TSYNC, &filter) != 0) {
        std::fprintf(stderr, "seccomp filter refused: %s\n", std::strerror(errno));
        return false;
    }
    return true;
}

} // namespace NoSharedMemory
