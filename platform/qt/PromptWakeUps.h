// Asks the kernel to run the calling thread soon after it wakes.
#pragma once

#include <sched.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <optional>

namespace qtplatform {

/// Runs the calling thread at ordinary priority with short slices: a thread
/// that runs briefly and asks for little is then run as soon as it wakes, ahead
/// of long-running work of the same priority (Linux 6.12 and later; older
/// kernels refuse, which changes nothing). No privilege is needed at the
/// thread's own nice level (a lower one needs the right to it); a thread that
/// resets its priority on fork must keep doing so. Returns whether the kernel
/// took it.
inline bool runOrdinaryWithShortSlices(bool resetOnFork = false, std::optional<int> nice = std::nullopt) {
    struct {  // the kernel's sched_attr, first version
        uint32_t size, policy;
        uint64_t flags;
        int32_t nice;
        uint32_t priority;
        uint64_t runtime, deadline, period;
    } attributes{};
    attributes.size = sizeof attributes;
    attributes.policy = SCHED_OTHER;
    attributes.flags = resetOnFork ? 0x01 : 0;  // SCHED_FLAG_RESET_ON_FORK
    errno = 0;
    const int own = getpriority(PRIO_PROCESS, 0);
    attributes.nice = nice ? *nice : errno == 0 ? own : 0;
    attributes.runtime = 100'000;  // 0.1 ms, the shortest slice allowed
    return syscall(SYS_sched_setattr, 0, &attributes, 0) == 0;
}

/// Short slices, and timer slack 1 ns: woken at the due time, not up to 50 µs
/// later. Returns whether the kernel took the short slices.
inline bool preferPromptWakeUps() {
    prctl(PR_SET_TIMERSLACK, 1UL, 0, 0, 0);
    return runOrdinaryWithShortSlices();
}

}  // namespace qtplatform
