// Starting at login the freedesktop way: an entry in $XDG_CONFIG_HOME/autostart,
// which the session runs when the user logs in. Plain files; no toolkit.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/Platform.h"

namespace xdg {

/// `$XDG_CONFIG_HOME` when it is an absolute path, else `$HOME/.config`; nothing when neither is set.
std::optional<std::string> configHome();

/// One argument as an Exec line carries it: quoted when it holds a reserved character, `%` doubled.
/// Nothing for an argument with a control character or that is not UTF-8, which an Exec line cannot carry.
std::optional<std::string> execArgument(const std::string& argument);

/// The autostart entry that runs argv (program first; through env when its path holds a %, which GLib
/// cannot start directly); nothing when an argument cannot be written.
std::optional<std::string> autostartEntry(const std::vector<std::string>& argv);

/// The running program's own executable, as an absolute path (empty when unknown).
std::string currentExecutable();

class Autostart final : public platform::LoginItem {
public:
    /// command: what the entry runs, the program first, as an absolute path.
    explicit Autostart(std::vector<std::string> command) : command_(std::move(command)) {}

    /// Where the entry lies (read afresh from the environment), or nothing without a config directory.
    static std::optional<std::string> path();

    /// Whether the entry exists.
    bool isEnabled() override;
    /// Writes (atomically) or removes the entry; on failure says why on stderr and returns false.
    bool setEnabled(bool enabled) override;

private:
    std::vector<std::string> command_;
};

}  // namespace xdg
