#include "platform/xdg/Autostart.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "Profiles.h"

namespace xdg {

namespace fs = std::filesystem;

std::optional<std::string> configHome() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config && config[0] == '/') return std::string(config);  // a relative value is to be ignored
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return std::string(home) + "/.config";
    return std::nullopt;
}

std::optional<std::string> execArgument(const std::string& argument) {
    static constexpr std::string_view reserved = " \t\n\"'\\><~|&;$*?#()`";
    // A desktop entry is UTF-8 text: launchers refuse an entry whose Exec line is not.
    if (!zembrin::ProfileFile::isUtf8(argument)) return std::nullopt;
    bool quote = argument.empty();
    std::string inner;
    for (char c : argument) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return std::nullopt;
        if (reserved.find(c) != std::string_view::npos) quote = true;
        if (c == '"' || c == '`' || c == '$' || c == '\\') inner += '\\';
        if (c == '%') inner += '%';  // a lone % would start a field code
        inner += c;
    }
    return quote ? '"' + inner + '"' : inner;
}

std::optional<std::string> autostartEntry(const std::vector<std::string>& argv) {
    if (argv.empty()) return std::nullopt;
    // GLib looks the program up as the Exec line names it, its %% not yet undone, so a program whose
    // path holds a % is never found there: env, found on every system, runs it instead.
    std::string exec = argv.front().find('%') != std::string::npos ? "env" : "";
    for (const auto& argument : argv) {
        auto quoted = execArgument(argument);
        if (!quoted) return std::nullopt;
        if (!exec.empty()) exec += ' ';
        exec += *quoted;
    }
    // The Exec value is a string value too: its backslashes are escaped once more.
    std::string value;
    for (char c : exec) {
        if (c == '\\') value += '\\';
        value += c;
    }
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Zembrin\n"
           "Name[zh_CN]=Zembrin 短视频遥控\n"
           "Comment=Keyboard and mouse side buttons as a remote control for a phone-mirroring window\n"
           "Comment[zh_CN]=用键盘和鼠标侧键遥控手机镜像窗口里的短视频 App\n"
           "Exec=" +
           value +
           "\n"
           "Icon=zembrin\n"
           "Terminal=false\n"
           "StartupNotify=false\n"
           "X-GNOME-Autostart-enabled=true\n";
}

std::string currentExecutable() {
    std::error_code error;
    std::string path = fs::read_symlink("/proc/self/exe", error).string();
    if (error) return {};
    // An executable replaced while it runs (a package upgrade) reads "… (deleted)"; the path still names it.
    static constexpr std::string_view deleted = " (deleted)";
    if (path.size() > deleted.size() && path.ends_with(deleted)) path.resize(path.size() - deleted.size());
    return path;
}

std::optional<std::string> Autostart::path() {
    auto config = configHome();
    if (!config) return std::nullopt;
    return *config + "/autostart/zembrin.desktop";
}

bool Autostart::isEnabled() {
    auto entry = path();
    std::error_code error;
    return entry && fs::is_regular_file(*entry, error);
}

bool Autostart::setEnabled(bool enabled) {
    auto entry = path();
    if (!entry) {
        std::fprintf(stderr, "Zembrin: neither XDG_CONFIG_HOME nor HOME is set, so there is no autostart folder.\n");
        return false;
    }
    std::error_code error;
    if (!enabled) {
        fs::remove(*entry, error);  // no entry is no error
        if (error) {
            std::fprintf(stderr, "Zembrin: could not remove %s: %s.\n", entry->c_str(), error.message().c_str());
            return false;
        }
        return true;
    }
    auto text = autostartEntry(command_);
    if (!text) {
        std::fprintf(stderr,
                     "Zembrin: an argument holds a control character or text that is not UTF-8, which an "
                     "autostart entry cannot carry; nothing was written.\n");
        return false;
    }
    fs::create_directories(fs::path(*entry).parent_path(), error);
    // Written beside the entry and renamed over it, so a session starting meanwhile never reads half of it.
    const std::string partial = *entry + ".partial-" + std::to_string(getpid());
    {
        errno = 0;
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out << *text;
        out.close();
        if (!error && !out) error = std::error_code(errno ? errno : EIO, std::generic_category());
    }
    if (!error) fs::rename(partial, *entry, error);
    if (error) {
        std::error_code ignored;
        fs::remove(partial, ignored);
        std::fprintf(stderr, "Zembrin: could not write %s: %s.\n", entry->c_str(), error.message().c_str());
        return false;
    }
    return true;
}

}  // namespace xdg
