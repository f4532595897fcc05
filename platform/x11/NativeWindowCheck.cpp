#include "platform/x11/NativeWindowCheck.h"
#include <QObject>  // Qt before Xlib

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace x11 {

namespace {

std::string baseName(const std::string& path) { return path.substr(path.rfind('/') + 1); }

/// A file of NUL-separated strings (a process's arguments or environment).
std::string readAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace

NativeWindowCheck::NativeWindowCheck(Windows& windows, std::string program)
    : windows_(windows), name_(baseName(program)) {
    later_.setSingleShot(true);
    later_.setInterval(1000);
    QObject::connect(&later_, &QTimer::timeout, [this] { check(); });
    // Something that is no X11 window came to the front: a Wayland window, perhaps the mirror's.
    windows_.watch(platform::ProgramNotice::frontChanged, [this] {
        if (!windows_.frontProgram()) later_.start();
    });
    later_.start();
}

int NativeWindowCheck::check() {
    if (name_.empty() || !windows_.mirrorWindows().empty()) return 0;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string pidText = entry.path().filename().string();
        if (pidText.find_first_not_of("0123456789") != std::string::npos) continue;
        struct stat info {};
        if (stat(entry.path().c_str(), &info) != 0 || info.st_uid != getuid()) continue;
        const std::string arguments = readAll(entry.path() / "cmdline");
        if (baseName(arguments.substr(0, arguments.find('\0'))) != name_) continue;
        // One started for X11 (as Zembrin starts it) is an X11 client whose window is still to come.
        const std::string environment = '\0' + readAll(entry.path() / "environ");
        if (environment.find(std::string("\0SDL_VIDEODRIVER=x11\0", 21)) != std::string::npos) continue;
        const int pid = std::stoi(pidText);
        if (reported_.insert(pid).second)
            std::fprintf(stderr,
                         "Zembrin: %s (process %d) shows a native Wayland window, which X11 programs such as Zembrin "
                         "can neither see nor drive. Quit it and start it from Zembrin's menu (打开手机镜像), or "
                         "as SDL_VIDEODRIVER=x11 %s.\n",
                         name_.c_str(), pid, name_.c_str());
        return pid;
    }
    return 0;
}

}  // namespace x11
