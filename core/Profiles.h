// Profiles the user keeps as files: the text format (read and written here,
// with no file access, so it is checked on plain text), and the service that
// puts the chosen profile in use, stores the choice, and reads the file again
// when it is edited.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Settings.h"
#include "platform/Platform.h"

namespace zembrin {

namespace ProfileFile {
/// A profile is a few hundred bytes; a file past this size is something else.
inline constexpr std::size_t maxBytes = 64 * 1024;

/// What is wrong with a file: where (line 0: the file as a whole; no field: the line as a whole) and what.
struct Problem {
    int line = 0;
    std::string field;
    std::string what;
    /// "line 3, field barY: …", or as much of it as applies.
    std::string describe() const;
    friend bool operator==(const Problem&, const Problem&) = default;
};

/// A file's profile: every key it names over the base profile, or the first problem.
struct Parsed {
    AppProfile profile;
    std::optional<Problem> problem;
};

/// Reads "key = value" lines: blank lines and lines starting with '#' are skipped; keys are the
/// profile's field names, each at most once; points are two numbers; swipeStyle is drag or scroll.
Parsed parse(std::string_view text, const AppProfile& base);
/// The profile in the file format, every field with a comment; parse(format(p), anything) gives p back.
std::string format(const AppProfile& profile);
/// Only the fields that differ from base, each with its comment, under a first comment line saying where
/// the file came from; parse(format(p, base, origin), base) gives p back.
std::string format(const AppProfile& profile, const AppProfile& base, std::string_view origin);
/// Whether a profile can have this name: letters (any script), digits, '-', '_' and '.', at most 64 bytes,
/// neither starting with '.' or '-'. A name is never a path.
bool isName(std::string_view name);
/// Whether text is well-formed UTF-8.
bool isUtf8(std::string_view text);

/// A profile read from its file.
struct Loaded {
    std::optional<AppProfile> profile;  // nothing when the file is missing or bad
    std::optional<platform::FileStamp> stamp;
    bool missing = false;
    std::string problem;  // for the user: "PATH, line 3, field barY: …"; empty when read well or missing
};
/// Reads and parses the named file over the built-in profile.
Loaded load(platform::ProfileFiles& files, const std::string& name);
}  // namespace ProfileFile

/// The profile in use: the built-in one, or the one in the file the user chose.
class Profiles {
public:
    static Profiles& shared();

    /// The built-in profile's name for choosing it; a file of this name is never offered.
    static constexpr std::string_view builtInName = "builtin";
    /// The chosen file is looked at this often for edits.
    static constexpr double pollInterval = 1.0;
    /// The settings store's key for the choice.
    static constexpr const char* storeKey = "profile";

    /// This run's command-line choices, laid over every profile put in use.
    std::optional<SwipeStyle> swipeStyle;
    std::optional<double> pictureAspect;
    /// Receives each message for the user (one line, no newline); standard error when empty.
    std::function<void(const std::string&)> report;

    /// Puts the given or else the stored choice in use and starts watching its file.
    void start(const std::optional<std::string>& choice = std::nullopt);
    /// Chooses a profile by name (the built-in one by builtInName) and stores the choice.
    void choose(const std::string& name);
    /// Reads the chosen file again when it changed since it was last read.
    void poll();
    /// The chosen profile's name.
    const std::string& chosen() const { return chosen_; }
    /// The name of the profile whose values are in use (the chosen one, unless it is bad or gone).
    const std::string& inUse() const { return inUse_; }
    /// What the picker offers: the built-in profile, then the files' names in byte order.
    std::vector<std::string> available();
    /// The profile files in the folder that can be chosen by name, sorted (the built-in one not among them).
    static std::vector<std::string> choosable(platform::ProfileFiles& files);
    /// The given profile with this run's command-line choices over it.
    AppProfile withOverrides(AppProfile profile) const;
    /// The stored choice ("" when none or unreadable).
    static std::string storedChoice(platform::SettingsStore& store);

private:
    void say(const std::string& message);
    void use(const AppProfile& profile, const std::string& name);
    /// Reads the chosen file; first: at start, when a bad or missing file leaves the built-in profile in use.
    void read(bool first);
    /// Polls the chosen file while one is chosen.
    void watch();
    std::string inUseText() const;

    std::string chosen_{builtInName};
    std::string inUse_{builtInName};
    std::optional<platform::FileStamp> stamp_;
    bool reported_ = false;  // the chosen file's current version was reported bad
    int missingPolls_ = 0;   // polls in a row that found the chosen file gone
    std::shared_ptr<platform::RepeatingTimer> pollTimer_;
};

}  // namespace zembrin
