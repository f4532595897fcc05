// A private X server for tests: Xvfb (and optionally openbox) started by pid on
// a free display number, stopped by pid with a time limit. Also a process
// helper for the program under test.
#pragma once

#include <signal.h>
#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace testx {

/// Starts a program with an argument vector (no shell); stdout and stderr to files when given.
pid_t spawn(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnvironment = {},
            const std::string& output = {});
/// Sends a signal and waits for the process to end; SIGKILL after the limit. The exit code, or -signal.
int stop(pid_t pid, int signal = SIGTERM, std::chrono::milliseconds limit = std::chrono::seconds(5));
/// Waits for the process to end by itself; nothing if it is still running after the limit.
std::optional<int> waitExit(pid_t pid, std::chrono::milliseconds limit);

class XServer {
public:
    /// Starts Xvfb on a free display (1280 × 800) and sets DISPLAY; withWindowManager also starts openbox.
    /// extraArguments go to Xvfb (e.g. "-extension", "XTEST").
    explicit XServer(bool withWindowManager = false, const std::vector<std::string>& extraArguments = {});
    ~XServer();
    XServer(const XServer&) = delete;

    const std::string& display() const { return display_; }
    bool ok() const { return xvfb_ > 0; }
    pid_t windowManager() const { return openbox_; }

private:
    std::string display_;
    pid_t xvfb_ = -1;
    pid_t openbox_ = -1;
};

}  // namespace testx
