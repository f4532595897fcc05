// What the benchmarks read of a running process: its CPU time and its memory.
#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "Harness.h"

namespace bench {

inline void sleepFor(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

/// User plus system CPU seconds of a process so far.
inline double cpuSeconds(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), {});
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14) utime = std::stoull(field);
        if (i == 15) stime = std::stoull(field);
    }
    return double(utime + stime) / double(sysconf(_SC_CLK_TCK));
}

/// A line of /proc/PID/status ("VmRSS" resident, "VmHWM" its peak) in MB.
inline double statusMB(pid_t pid, const std::string& key = "VmRSS") {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.compare(0, key.size(), key) == 0 && line.size() > key.size() && line[key.size()] == ':')
            return std::stod(line.substr(key.size() + 1)) / 1024.0;
    return 0;
}

/// The process's share of one core over the next `seconds`, in percent.
inline double cpuPercentOver(pid_t pid, double seconds) {
    const double c0 = cpuSeconds(pid), t0 = e2e::now();
    sleepFor(seconds);
    return 100.0 * (cpuSeconds(pid) - c0) / (e2e::now() - t0);
}

}  // namespace bench
