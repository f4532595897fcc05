#include "Profiles.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>
#include <variant>

#include "Context.h"
#include "TouchPoints.h"

namespace zembrin {

using platform::Point;

namespace ProfileFile {

namespace {

enum class Kind {
    text,      // non-empty, no control characters
    positive,  // a number above 0
    count,     // a whole number from 1 to maxSteps
    sign,      // 1 or -1
    fraction,  // from 0 to 1
    point,     // two fractions
    style,     // drag or scroll
    aspect,    // 0, or width ÷ height as a number or W:H
};

using Member = std::variant<std::string AppProfile::*, double AppProfile::*, int64_t AppProfile::*, Point AppProfile::*,
                            SwipeStyle AppProfile::*>;

struct Field {
    std::string_view key;
    Kind kind;
    Member member;
    std::string_view comment;
};

// In the record's order, which is also the order the format writes them in.
const std::array<Field, 19> fields{{
    {"id", Kind::text, &AppProfile::id, "what the profile is for"},
    {"name", Kind::text, &AppProfile::name, "the app's name, shown in the menu and on the console"},
    {"stepPixels", Kind::positive, &AppProfile::stepPixels, "scroll swipes: pixels per wheel step"},
    {"steps", Kind::count, &AppProfile::steps, "events in one swipe"},
    {"stepInterval", Kind::positive, &AppProfile::stepInterval, "seconds between a swipe's events"},
    {"nextDirection", Kind::sign, &AppProfile::nextDirection, "-1: the next episode is below (swipe up); 1: above"},
    {"cooldown", Kind::positive, &AppProfile::cooldown, "seconds from one swipe's start to the next one's"},
    {"seekSeconds", Kind::positive, &AppProfile::seekSeconds, "seconds one seek moves the video"},
    {"episodeSecs", Kind::positive, &AppProfile::episodeSecs, "seconds the whole progress bar stands for"},
    {"barY", Kind::fraction, &AppProfile::barY, "the progress bar's height on the picture"},
    {"barLeft", Kind::fraction, &AppProfile::barLeft, "the progress bar's left end"},
    {"barRight", Kind::fraction, &AppProfile::barRight, "the progress bar's right end"},
    {"playPoint", Kind::point, &AppProfile::playPoint, "play and pause: one click"},
    {"cleanPoint", Kind::point, &AppProfile::cleanPoint, "the clear-screen button: one click"},
    {"holdPoint", Kind::point, &AppProfile::holdPoint, "held down for fast playback"},
    {"swipeStyle", Kind::style, &AppProfile::swipeStyle, "drag: a touch fling; scroll: wheel steps"},
    {"swipeStart", Kind::point, &AppProfile::swipeStart,
     "drag swipes: where the finger lands for the next episode (the previous one: mirrored)"},
    {"swipeTravel", Kind::fraction, &AppProfile::swipeTravel, "drag swipes: how far the finger moves, of the height"},
    {"pictureAspect", Kind::aspect, &AppProfile::pictureAspect,
     "the phone picture's width:height (e.g. 9:20); 0: the window's own when first seen"},
}};

// A swipe is one gesture: far beyond this many events or this long, it is a mistake.
constexpr int64_t maxSteps = 1000;
constexpr double maxSwipeSeconds = 5;
constexpr std::size_t maxTextBytes = 100;

const Field* fieldNamed(std::string_view key) {
    for (const auto& field : fields)
        if (field.key == key) return &field;
    return nullptr;
}

std::string_view trim(std::string_view s) {
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

std::string quoted(std::string_view s) { return "\"" + std::string(s) + "\""; }

/// A finite number, or why the text is not one.
std::variant<double, std::string> number(std::string_view text) {
    std::string_view digits = text;
    if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
    double value = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size())
        return quoted(text) + " is not a number";
    if (std::isnan(value)) return std::string("NaN is not a number");
    if (!std::isfinite(value)) return quoted(text) + " is not a finite number";
    return value;
}

std::string shortest(double value) {
    std::array<char, 32> buffer{};
    auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    return error == std::errc() ? std::string(buffer.data(), end) : std::string("0");
}

std::optional<std::string> fractionProblem(double value) {
    if (value < 0 || value > 1) return shortest(value) + " is outside 0…1";
    return std::nullopt;
}

/// Reads one value into the profile; the problem otherwise.
std::optional<std::string> apply(const Field& field, std::string_view value, AppProfile& profile) {
    auto numberIn = [&](std::string_view text, double& out) -> std::optional<std::string> {
        auto parsed = number(text);
        if (auto* why = std::get_if<std::string>(&parsed)) return *why;
        out = std::get<double>(parsed);
        return std::nullopt;
    };
    double x = 0;
    switch (field.kind) {
        case Kind::text: {
            if (value.empty()) return std::string("is empty");
            if (value.size() > maxTextBytes) return "is longer than " + std::to_string(maxTextBytes) + " bytes";
            if (std::any_of(value.begin(), value.end(), [](char c) { return (c >= 0 && c < 0x20) || c == 0x7f; }))
                return std::string("has a control character");
            profile.*std::get<std::string AppProfile::*>(field.member) = std::string(value);
            return std::nullopt;
        }
        case Kind::positive:
            if (auto why = numberIn(value, x)) return why;
            if (!(x > 0)) return shortest(x) + " is not positive";
            profile.*std::get<double AppProfile::*>(field.member) = x;
            return std::nullopt;
        case Kind::count:
            if (auto why = numberIn(value, x)) return why;
            if (x != std::trunc(x)) return shortest(x) + " is not a whole number";
            if (!(x > 0)) return shortest(x) + " is not positive";
            if (x > maxSteps) return shortest(x) + " is more than " + std::to_string(maxSteps);
            profile.*std::get<int64_t AppProfile::*>(field.member) = static_cast<int64_t>(x);
            return std::nullopt;
        case Kind::sign:
            if (auto why = numberIn(value, x)) return why;
            if (x != 1 && x != -1) return shortest(x) + " is neither 1 nor -1";
            profile.*std::get<double AppProfile::*>(field.member) = x;
            return std::nullopt;
        case Kind::fraction:
            if (auto why = numberIn(value, x)) return why;
            if (auto why = fractionProblem(x)) return why;
            profile.*std::get<double AppProfile::*>(field.member) = x;
            return std::nullopt;
        case Kind::point: {
            // Two numbers apart by blanks, a comma, or both.
            std::vector<std::string_view> parts;
            std::size_t i = 0;
            while (i < value.size()) {
                const auto start = value.find_first_not_of(" \t,", i);
                if (start == std::string_view::npos) break;
                auto end = value.find_first_of(" \t,", start);
                if (end == std::string_view::npos) end = value.size();
                parts.push_back(value.substr(start, end - start));
                i = end;
            }
            if (parts.size() != 2) return quoted(value) + " is not two numbers (x y)";
            Point p;
            if (auto why = numberIn(parts[0], p.x)) return why;
            if (auto why = numberIn(parts[1], p.y)) return why;
            if (auto why = fractionProblem(p.x)) return "x " + *why;
            if (auto why = fractionProblem(p.y)) return "y " + *why;
            profile.*std::get<Point AppProfile::*>(field.member) = p;
            return std::nullopt;
        }
        case Kind::style:
            if (value != "drag" && value != "scroll") return quoted(value) + " is neither drag nor scroll";
            profile.*std::get<SwipeStyle AppProfile::*>(field.member) =
                value == "drag" ? SwipeStyle::drag : SwipeStyle::scroll;
            return std::nullopt;
        case Kind::aspect: {
            if (const auto colon = value.find(':'); colon != std::string_view::npos) {
                double w = 0, h = 0;
                if (auto why = numberIn(trim(value.substr(0, colon)), w)) return why;
                if (auto why = numberIn(trim(value.substr(colon + 1)), h)) return why;
                if (!(w > 0) || !(h > 0)) return quoted(value) + " is not two positive numbers";
                x = w / h;
                // Each finite, their ratio need not be: 1e308:1e-308 would lay every touch on one line.
                if (!std::isfinite(x) || !(x > 0)) return quoted(value) + " is not a ratio a screen can have";
            } else {
                if (auto why = numberIn(value, x)) return why;
                if (x < 0) return shortest(x) + " is negative";
            }
            profile.*std::get<double AppProfile::*>(field.member) = x;
            return std::nullopt;
        }
    }
    return std::nullopt;
}

std::string written(const Field& field, const AppProfile& profile) {
    switch (field.kind) {
        case Kind::text: return profile.*std::get<std::string AppProfile::*>(field.member);
        case Kind::count: return std::to_string(profile.*std::get<int64_t AppProfile::*>(field.member));
        case Kind::point: {
            const Point p = profile.*std::get<Point AppProfile::*>(field.member);
            return shortest(p.x) + " " + shortest(p.y);
        }
        case Kind::style:
            return profile.*std::get<SwipeStyle AppProfile::*>(field.member) == SwipeStyle::drag ? "drag" : "scroll";
        default: return shortest(profile.*std::get<double AppProfile::*>(field.member));
    }
}

}  // namespace

std::string Problem::describe() const {
    std::string text;
    if (line > 0) text = "line " + std::to_string(line);
    if (!field.empty()) text += (text.empty() ? "" : ", ") + std::string("field ") + field;
    return text.empty() ? what : text + ": " + what;
}

bool isUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        int more = 0;
        uint32_t code = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if (c >= 0xC2 && c <= 0xDF) {
            more = 1, code = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            more = 2, code = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            more = 3, code = c & 0x07;
        } else {
            return false;
        }
        if (i + static_cast<std::size_t>(more) >= text.size()) return false;
        for (int k = 1; k <= more; ++k) {
            const auto d = static_cast<unsigned char>(text[i + k]);
            if ((d & 0xC0) != 0x80) return false;
            code = (code << 6) | (d & 0x3F);
        }
        // Overlong forms, UTF-16 surrogates and code points past U+10FFFF are not UTF-8.
        if ((more == 2 && code < 0x800) || (more == 3 && (code < 0x10000 || code > 0x10FFFF)) ||
            (code >= 0xD800 && code <= 0xDFFF))
            return false;
        i += more + 1;
    }
    return true;
}

bool isName(std::string_view name) {
    if (name.empty() || name.size() > 64 || name.front() == '.' || name.front() == '-') return false;
    if (!isUtf8(name)) return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u >= 0x80 || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
               c == '_' || c == '.';
    });
}

Parsed parse(std::string_view text, const AppProfile& base) {
    Parsed result{base, std::nullopt};
    auto fail = [&](int line, std::string_view field, std::string what) {
        result.profile = base;
        result.problem = Problem{line, std::string(field), std::move(what)};
        return result;
    };
    if (text.size() > maxBytes)
        return fail(0, "", "the file is larger than " + std::to_string(maxBytes / 1024) + " KB: not a profile");
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);  // a byte-order mark some editors write

    std::map<std::string_view, int, std::less<>> seen;
    int number = 0;
    std::size_t at = 0;
    while (at <= text.size()) {
        auto end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(at, end - at);
        at = end + 1;
        ++number;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

        const auto equals = line.find('=');
        // The key, if the line has a readable one, names the field in a message about the line.
        const std::string_view key =
            equals == std::string_view::npos ? std::string_view{} : trim(line.substr(0, equals));
        const std::string_view known = fieldNamed(key) ? key : std::string_view{};
        if (!isUtf8(line)) return fail(number, known, "the text is not UTF-8");
        if (line.find('\0') != std::string_view::npos) return fail(number, known, "the text has a NUL byte");

        const std::string_view content = trim(line);
        if (content.empty() || content.front() == '#') continue;
        if (equals == std::string_view::npos) return fail(number, "", quoted(content) + " is not \"field = value\"");
        if (key.empty()) return fail(number, "", "no field name before '='");
        const Field* field = fieldNamed(key);
        if (!field) return fail(number, key, "no such field");
        if (auto [it, fresh] = seen.emplace(field->key, number); !fresh)
            return fail(number, key, "set twice (first on line " + std::to_string(it->second) + ")");
        if (auto why = apply(*field, trim(line.substr(equals + 1)), result.profile)) return fail(number, key, *why);
    }

    // Checks across fields, reported on the later of the two lines.
    auto lineOf = [&](std::string_view a, std::string_view b) -> std::pair<int, std::string_view> {
        const int la = seen.count(a) ? seen.at(a) : 0, lb = seen.count(b) ? seen.at(b) : 0;
        return la >= lb ? std::pair{la, a} : std::pair{lb, b};
    };
    const AppProfile& p = result.profile;
    if (!(p.barLeft < p.barRight)) {
        auto [line, field] = lineOf("barLeft", "barRight");
        return fail(line, field,
                    "barLeft (" + shortest(p.barLeft) + ") must lie left of barRight (" + shortest(p.barRight) + ")");
    }
    if (static_cast<double>(p.steps) * p.stepInterval > maxSwipeSeconds) {
        auto [line, field] = lineOf("steps", "stepInterval");
        return fail(line, field, "steps × stepInterval makes a swipe longer than " + shortest(maxSwipeSeconds) + " s");
    }
    if (auto problem = Touch::flingProblem(p)) {
        // Blamed on the field named if the file sets it, else on the last swipe field it sets.
        std::string_view field = problem->field;
        int line = seen.count(field) ? seen.at(field) : 0;
        if (!line)
            for (std::string_view other : {"swipeStyle", "swipeStart", "swipeTravel", "steps", "stepInterval"})
                if (seen.count(other) && seen.at(other) > line) line = seen.at(other), field = other;
        return fail(line, field, field == problem->field ? problem->what : problem->field + (" " + problem->what));
    }
    return result;
}

std::string format(const AppProfile& profile) {
    std::string text =
        "# A Zembrin profile: where the gestures touch the phone's picture and how they\n"
        "# are timed. Positions are fractions of the picture (x from the left, y from the\n"
        "# top, 0…1); a point is \"x y\". Every line is optional: a field left out keeps\n"
        "# the built-in value.\n";
    for (const auto& field : fields) {
        text += "\n# ";
        text += field.comment;
        text += "\n";
        text += field.key;
        text += " = " + written(field, profile) + "\n";
    }
    return text;
}

std::string format(const AppProfile& profile, const AppProfile& base, std::string_view origin) {
    std::string text = "# ";
    for (char c : origin) text += c == '\n' || c == '\r' ? ' ' : c;  // one comment line, whatever it says
    text += "\n";
    for (const auto& field : fields) {
        const std::string value = written(field, profile);
        if (value == written(field, base)) continue;
        text += "\n# ";
        text += field.comment;
        text += "\n";
        text += field.key;
        text += " = " + value + "\n";
    }
    return text;
}

Loaded load(platform::ProfileFiles& files, const std::string& name) {
    Loaded loaded;
    const std::string path = files.pathOf(name);
    // The stamp first: an edit landing while we read shows as a newer stamp at the next look.
    loaded.stamp = files.stamp(name);
    auto read = files.read(name, maxBytes);
    switch (read.outcome) {
        case platform::FileRead::Outcome::missing: loaded.missing = true; return loaded;
        case platform::FileRead::Outcome::unreadable:
            loaded.problem = path + ": cannot be read (" + read.reason + ")";
            return loaded;
        case platform::FileRead::Outcome::ok: break;
    }
    auto parsed = parse(read.bytes, AppProfile::builtIn());
    if (parsed.problem) {
        loaded.problem = path + ", " + parsed.problem->describe();
        return loaded;
    }
    loaded.profile = parsed.profile;
    return loaded;
}

}  // namespace ProfileFile

// ------------------------------------------------------------------ service

Profiles& Profiles::shared() { return Context::current().service<Profiles>(); }

std::string Profiles::storedChoice(platform::SettingsStore& store) {
    auto value = store.storedValue(storeKey);
    const auto* text = value ? std::get_if<std::string>(&*value) : nullptr;
    return text ? *text : std::string();
}

AppProfile Profiles::withOverrides(AppProfile profile) const {
    if (swipeStyle) profile.swipeStyle = *swipeStyle;
    if (pictureAspect) profile.pictureAspect = *pictureAspect;
    return profile;
}

void Profiles::say(const std::string& message) {
    if (report)
        report(message);
    else
        std::fprintf(stderr, "%s\n", message.c_str());
}

std::string Profiles::inUseText() const { return inUse_ == builtInName ? "the built-in profile" : "profile " + inUse_; }

void Profiles::use(const AppProfile& profile, const std::string& name) {
    inUse_ = name;
    auto& settings = Settings::shared();
    settings.notifyWillChange();  // the menu and the views redraw from the new profile
    settings.profile = withOverrides(profile);
}

std::vector<std::string> Profiles::choosable(platform::ProfileFiles& files) {
    std::vector<std::string> names;
    for (auto& name : files.names())
        if (name != builtInName && ProfileFile::isName(name)) names.push_back(std::move(name));
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> Profiles::available() {
    std::vector<std::string> names{std::string(builtInName)};
    if (auto* files = os().profileFiles) {
        auto found = choosable(*files);
        names.insert(names.end(), found.begin(), found.end());
    }
    return names;
}

void Profiles::start(const std::optional<std::string>& choice) {
    std::string name = choice ? *choice : storedChoice(os().settingsStore);
    if (choice) os().settingsStore.storeText(storeKey, name);
    auto* files = os().profileFiles;
    if (name.empty() || !ProfileFile::isName(name) || !files) name = std::string(builtInName);
    chosen_ = name;
    use(AppProfile::builtIn(), std::string(builtInName));
    if (chosen_ != builtInName) read(true);
    watch();
}

void Profiles::watch() {
    // Only a chosen file is looked at; the built-in profile needs no timer.
    if (chosen_ == builtInName) {
        if (pollTimer_) pollTimer_->stop();
        pollTimer_.reset();
        return;
    }
    if (pollTimer_) return;
    auto self = Context::current().weak<Profiles>();
    pollTimer_ = os().loop.repeatEvery(pollInterval, [self] {
        if (auto profiles = self.lock()) profiles->poll();
    });
}

void Profiles::choose(const std::string& name) {
    if (name != builtInName && (!ProfileFile::isName(name) || !os().profileFiles)) return;
    chosen_ = name;
    os().settingsStore.storeText(storeKey, name);
    stamp_.reset();
    reported_ = false;
    missingPolls_ = 0;
    watch();
    if (name == builtInName) return use(AppProfile::builtIn(), name);
    read(false);
}

void Profiles::read(bool first) {
    auto loaded = ProfileFile::load(*os().profileFiles, chosen_);
    stamp_ = loaded.stamp;
    missingPolls_ = 0;
    if (loaded.profile) {
        if (reported_) say("Zembrin: " + os().profileFiles->pathOf(chosen_) + " reads well again; in use.");
        reported_ = false;
        return use(*loaded.profile, chosen_);
    }
    if (loaded.missing) {
        const std::string path = os().profileFiles->pathOf(chosen_);
        say(first ? "Zembrin: the profile " + chosen_ + " chosen earlier is gone (no file " + path +
                        "); using the built-in profile."
                  : "Zembrin: there is no profile file " + path + "; keeping " + inUseText() + ".");
        reported_ = true;
        return;
    }
    say("Zembrin: profile file " + loaded.problem + "; keeping " + inUseText() + ".");
    reported_ = true;
}

void Profiles::poll() {
    if (chosen_ == builtInName || !os().profileFiles) return;
    auto stamp = os().profileFiles->stamp(chosen_);
    if (!stamp) {
        // Editors that save by moving the old file away leave it missing for a moment: only a file
        // still gone a poll later is gone.
        if (!stamp_ || ++missingPolls_ < 2) return;
        stamp_.reset();
        missingPolls_ = 0;
        if (inUse_ == chosen_) {
            say("Zembrin: the profile file " + os().profileFiles->pathOf(chosen_) +
                " is gone; using the built-in profile.");
            use(AppProfile::builtIn(), std::string(builtInName));
        }
        reported_ = true;
        return;
    }
    missingPolls_ = 0;
    if (stamp_ && *stamp == *stamp_) return;
    read(false);
}

}  // namespace zembrin
