/*
 * Runs child processes for tests and builds a private X display out of them. The constructor tries
 * high display numbers until an Xvfb child reports one through a pipe, exports it as DISPLAY, and
 * only then starts openbox, which inherits that variable through spawn. Two waits follow, for
 * openbox's announcement on the root window and for a probe window to be managed. Children are
 * reaped in waitExit alone; stop builds on it, and the destructor uses stop.
 */
#include "XServer.h"

#include <X11/Xlib.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <thread>

namespace testx {

// C linkage makes this the process's own environ, although it is declared inside testx.
extern "C" char** environ;

pid_t spawn(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnvironment,
            const std::string& output) {
    std::vector<std::string> environment;
    for (char** e = environ; *e; ++e) environment.emplace_back(*e);
    for (const auto& extra : extraEnvironment) {
        // The prefix keeps its '=', so "HOME=/x" replaces HOME but not HOMEPAGE. Entries must have
        // the form NAME=value.
        const auto name = extra.substr(0, extra.find('=') + 1);
        std::erase_if(environment, [&](const std::string& s) { return s.rfind(name, 0) == 0; });
        environment.push_back(extra);
    }
    // These pointers borrow from argv and environment, which stay alive until the exec. Building
    // them before the fork leaves the child little to do but redirect and exec.
    std::vector<char*> args, env;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (const auto& e : environment) env.push_back(const_cast<char*>(e.c_str()));
    env.push_back(nullptr);

    const pid_t pid = fork();
    if (pid == 0) {
        int out = open(output.empty() ? "/dev/null" : output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out >= 0) {
            dup2(out, 1);
            dup2(out, 2);
        }
        int in = open("/dev/null", O_RDONLY);
        if (in >= 0) dup2(in, 0);
        execvpe(args[0], args.data(), env.data());
        // _exit skips the exit handlers and stdio buffers copied from the parent. 127 is the
        // shell's code for a command that could not be run.
        _exit(127);
    }
    return pid;
}

std::optional<int> waitExit(pid_t pid, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (true) {
        int status = 0;
        const pid_t done = waitpid(pid, &status, WNOHANG);
        // Exit code 3 gives 3; death by SIGTERM gives -15.
        if (done == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
        if (done < 0) return -1;
        // Checked after the poll, so even a zero limit looks at the process once.
        if (std::chrono::steady_clock::now() > end) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

int stop(pid_t pid, int signal, std::chrono::milliseconds limit) {
    // kill reads 0 and negative pids as process groups, or as everything it may signal, so a
    // failed fork's -1 must not get there.
    if (pid <= 0) return -1;
    kill(pid, signal);
    if (auto code = waitExit(pid, limit)) return *code;
    kill(pid, SIGKILL);
    return waitExit(pid, std::chrono::seconds(5)).value_or(-SIGKILL);
}

namespace {

// ":N". Appended rather than built with operator+: GCC 12 warns falsely (-Wrestrict) on "…" + std::string&&.
std::string displayName(int n) {
    std::string name = ":";
    name += std::to_string(n);
    return name;
}

/// Starts Xvfb on display n; the display's name once it accepts connections, else empty.
std::string startXvfb(int n, const std::vector<std::string>& extra, pid_t& pid) {
    int fds[2];
    if (pipe(fds) != 0) return {};
    pid = fork();
    if (pid == 0) {
        close(fds[0]);
        int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
        // -noreset keeps the server's state when its last client disconnects. The pipe's write end
        // stays open across the exec, and its number goes to -displayfd.
        std::vector<std::string> args{
            "Xvfb",      displayName(n), "-displayfd", std::to_string(fds[1]), "-screen", "0", "1280x800x24",
            "-nolisten", "tcp",          "-noreset"};
        args.insert(args.end(), extra.begin(), extra.end());
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        execvp("Xvfb", argv.data());
        _exit(127);
    }
    // With the parent's copy still open, the read below would never see end of file when Xvfb
    // exits without writing.
    close(fds[1]);
    // Xvfb writes its display number once it accepts connections, or exits when the number is taken.
    std::string number;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    // The child is reaped here and pid becomes -1, so ok() turns false and the constructor can try
    // another number.
    if (number.empty()) {
        stop(pid, SIGKILL);
        pid = -1;
    }
    return number;
}
/// Openbox announces itself before it has finished starting, and a window mapped in that
/// moment was seen never to be managed. Ready means a probe window gets its WM_STATE.
void waitUntilManaging(Display* d) {
    const Atom state = XInternAtom(d, "WM_STATE", False);
    // Each attempt polls a new window for about half a second, since one missed during startup
    // stays unmanaged; 20 attempts make about 10 seconds.
    for (int attempt = 0; attempt < 20; ++attempt) {
        const Window probe = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 10, 10, 0, 0, 0);
        XMapWindow(d, probe);
        XSync(d, False);
        bool managed = false;
        for (int i = 0; i < 50 && !managed; ++i) {
            Atom type;
            int format;
            unsigned long n = 0, after;
            unsigned char* data = nullptr;
            XGetWindowProperty(d, probe, state, 0, 2, False, AnyPropertyType, &type, &format, &n, &after, &data);
            if (data) XFree(data);
            managed = n > 0;
            if (!managed) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        XDestroyWindow(d, probe);
        XSync(d, False);
        if (managed) return;
    }
}

}  // namespace

XServer::XServer(bool withWindowManager, const std::vector<std::string>& extraArguments) {
    // Other people's X servers may share this machine's socket namespace without
    // sharing /tmp: pick a high number that nobody answers on.
    std::string number;
    for (int attempt = 0; attempt < 40 && number.empty(); ++attempt) {
        // Gives 200 to 899. With pid 1000 and a time divisible by 700, the first try is 800 and
        // the next 529.
        const int n = 200 + static_cast<int>((getpid() * 7919u + attempt * 104729u + time(nullptr)) % 700);
        const std::string name = displayName(n);
        if (Display* taken = XOpenDisplay(name.c_str())) {
            XCloseDisplay(taken);
            continue;
        }
        number = startXvfb(n, extraArguments, xvfb_);
    }
    if (number.empty()) return;
    display_ = displayName(std::stoi(number));
    // Must come before spawn, which copies the environment as it is at that moment.
    setenv("DISPLAY", display_.c_str(), 1);
    if (withWindowManager) {
        openbox_ = spawn({"openbox", "--sm-disable"});
        // Ready once it has announced itself on the root window.
        Display* d = XOpenDisplay(display_.c_str());
        const Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False);
        for (int i = 0; i < 400; ++i) {
            Atom type;
            int format;
            unsigned long n = 0, after;
            unsigned char* data = nullptr;
            XGetWindowProperty(d, DefaultRootWindow(d), check, 0, 1, False, AnyPropertyType, &type, &format, &n, &after,
                               &data);
            if (data) XFree(data);
            if (n > 0) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        waitUntilManaging(d);
        XCloseDisplay(d);
    }
}

XServer::~XServer() {
    // Openbox goes first, while the server it is connected to still runs.
    if (openbox_ > 0) stop(openbox_);
    if (xvfb_ > 0) stop(xvfb_);
}

}  // namespace testx
