// Running the input thread ahead of ordinary programs. On a busy machine a
// thread that is due is not always run at once: a gesture step then comes late
// by however long another program keeps the processor. The lowest real-time
// priority puts the thread ahead of every ordinary program (and behind audio,
// which runs at higher real-time priorities), the way sound servers do. The
// system grants it directly when this process may raise itself (RLIMIT_RTPRIO
// or CAP_SYS_NICE), or through rtkit, the desktop's broker for it, on the
// system bus. Otherwise the thread keeps ordinary priority with short slices.
//
// A watchdog guards the desktop against a fault of ours: a real-time thread
// that runs a while without waiting for anything (RLIMIT_RTTIME) is put back
// to ordinary priority, and says so on stderr.
#pragma once

#include <sys/types.h>

#include <chrono>

namespace qtplatform {

enum class Priority {
    realtime,           ///< granted directly
    realtimeFromRtkit,  ///< granted by rtkit
    shortSlices,        ///< ordinary priority, woken promptly (Linux 6.12 and later)
    ordinary,           ///< as any thread
};

struct RealtimeWays {
    bool direct = true;
    bool rtkit = true;
    /// Processor time the thread may run without waiting before the watchdog demotes it.
    std::chrono::microseconds watchdog{100'000};
    /// How long to wait for rtkit's answer.
    std::chrono::milliseconds rtkitTimeout{1'000};
};

/// Raises the calling thread as far as the system allows by the given ways;
/// then, or if none works, asks for short slices.
Priority raiseThisThread(const RealtimeWays& ways = {});

/// Puts a thread the watchdog guards back to ordinary priority now (the
/// watchdog's own action; also for a thread that ends while raised).
void demoteRaisedThread();

}  // namespace qtplatform
