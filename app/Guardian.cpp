#include "app/Guardian.h"

#include "platform/x11/XTestButton.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <initializer_list>

namespace zembrin::app {

namespace {

int ignoreError(Display*, XErrorEvent*) { return 0; }
int displayLost(Display*) { _exit(0); }

void closeFrom(unsigned first, unsigned last) {
    if (first > last) return;
    if (close_range(first, last, 0) == 0) return;
    rlimit files{};
    const rlim_t end = getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur != RLIM_INFINITY ? files.rlim_cur : 4096;
    for (rlim_t fd = first; fd <= last && fd < end; ++fd) close(static_cast<int>(fd));
}

/// Keeps standard error and the pipe's read end (returned, moved to 3 or above); standard input and
/// output become /dev/null, and every other descriptor Zembrin had at the fork is closed.
int keepOnlyThePipe(int readEnd, int writeEnd) {
    close(writeEnd);  // else the guardian would keep Zembrin's end open itself and never see the end
    const int kept = fcntl(readEnd, F_DUPFD, 3);
    const int null = open("/dev/null", O_RDWR);
    if (null >= 0) {
        dup2(null, STDIN_FILENO);
        dup2(null, STDOUT_FILENO);
    }
    if (kept < 0) _exit(1);
    closeFrom(3, static_cast<unsigned>(kept) - 1);
    closeFrom(static_cast<unsigned>(kept) + 1, ~0u);
    return kept;
}

[[noreturn]] void guard(int readEnd, int writeEnd) {
    prctl(PR_SET_NAME, "zembrin-guard");
    // A signal to the whole process group or session (Ctrl+C in the terminal, the terminal closing,
    // a logout) reaches the guardian with Zembrin, which may still be finishing a gesture: it must
    // outlast Zembrin, whose end ends it.
    for (int each : {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGPIPE, SIGTSTP, SIGTTIN, SIGTTOU}) signal(each, SIG_IGN);
    signal(SIGALRM, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    const int pipe = keepOnlyThePipe(readEnd, writeEnd);

    char byte;
    ssize_t got;
    do got = read(pipe, &byte, 1);
    while (got < 0 && errno == EINTR);
    if (got != 0) _exit(0);  // a byte: an orderly end, the buttons already up

    alarm(5);  // a display that does not answer cannot keep it
    if (Display* display = XOpenDisplay(nullptr)) {
        XSetErrorHandler(ignoreError);
        XSetIOErrorHandler(displayLost);
        if (x11::liftXTestButton(display, Button1))
            std::fputs("zembrin-guard: Zembrin ended with the left button down; released it.\n", stderr);
        XCloseDisplay(display);
    }
    _exit(0);
}

}  // namespace

Guardian::Guardian() {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) return;
    std::fflush(nullptr);  // nothing buffered before the fork is written twice
    const pid_t pid = fork();
    if (pid == 0) guard(ends[0], ends[1]);
    close(ends[0]);
    if (pid < 0) {
        close(ends[1]);
        return;
    }
    pid_ = pid;
    pipe_ = ends[1];
}

Guardian::~Guardian() {
    if (pipe_ < 0) return;
    signal(SIGPIPE, SIG_IGN);  // a guardian killed by hand is no reason to end otherwise than in order
    // An orderly end: the guardian then lifts nothing, since a copy started while this one drained
    // may hold the button by now.
    const char orderly = 1;
    [[maybe_unused]] const auto written = write(pipe_, &orderly, 1);
    close(pipe_);
    // Reaped, so that nothing of this run outlives it; one stopped by hand is not waited for long.
    for (int i = 0; i < 200 && waitpid(pid_, nullptr, WNOHANG) == 0; ++i) usleep(1000);
}

}  // namespace zembrin::app
