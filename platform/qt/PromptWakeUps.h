// Asks the kernel to run the calling thread soon after it wakes.
#pragma once

#include <sched.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace qtplatform {

/// Short slices: a thread that runs briefly and asks for little is then run as
/// soon as it wakes, ahead of long-running work of the same priority (Linux
/// 6.12 and later; older kernels refuse, which changes nothing). No privilege
/// is needed. Timer slack 1 ns: woken at the due time, not up to 50 µs later.
/// Returns whether the kernel took the short slices.
inline bool preferPromptWakeUps() {
    prctl(PR_SET_TIMERSLACK, 1UL, 0, 0, 0);
    struct {  // the kernel's sched_attr, first version
        uint32_t size, policy;
        uint64_t flags;
        int32_t nice;
        uint32_t priority;
        uint64_t runtime, deadline, period;
    } attributes{};
    attributes.size = sizeof attributes;
    attributes.policy = SCHED_OTHER;
    errno = 0;
    const int nice = getpriority(PRIO_PROCESS, 0);
    attributes.nice = errno == 0 ? nice : 0;
    attributes.runtime = 100'000;  // 0.1 ms, the shortest slice allowed
    return syscall(SYS_sched_setattr, 0, &attributes, 0) == 0;
}

}  // namespace qtplatform
