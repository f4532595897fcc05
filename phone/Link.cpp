/*
 * Works out when each event sent over a simulated link arrives, and builds the link's settings
 * from command-line options. The link holds one stall at a time and draws the next once time has
 * passed it, so send times may only move forward. Options are kept apart as optional values and
 * merged at the end, which lets a knob come before its preset.
 */
#include "Link.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace phone {

namespace {

constexpr double never = std::numeric_limits<double>::infinity();

struct Preset {
    const char* name;
    LinkSettings settings;
};

// A cable adds about a millisecond; Wi-Fi a few, with jitter of about one frame at 100 Hz and a stall of
// some tens of milliseconds now and then (power saving, a retransmission); a bad link much more of both.
const Preset presets[] = {
    {"usb", {0.001, 0.0005, 0, 0}},
    {"wifi", {0.004, 0.010, 0.050, 5}},
    {"bad", {0.010, 0.030, 0.100, 1}},
};

std::string milliseconds(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%g ms", seconds * 1000);
    return text;
}

std::optional<double> number(std::string_view text) {
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be a number, so an empty text or \"5ms\" is refused. The finite test is
    // needed because from_chars also reads \"inf\" and \"nan\".
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

}  // namespace

std::optional<LinkSettings> linkPreset(std::string_view name) {
    for (const Preset& p : presets) {
        if (name == p.name) return p.settings;
    }
    return std::nullopt;
}

std::string describe(const LinkSettings& s) {
    std::string text = "delay " + milliseconds(s.delay) + ", jitter " + milliseconds(s.jitter);
    if (s.stall <= 0 || s.stallEvery <= 0) return text + ", no stalls";
    char every[32];
    std::snprintf(every, sizeof every, "%g s", s.stallEvery);
    return text + ", stalls of about " + milliseconds(s.stall) + " every " + every;
}

// The initial stall ends at minus infinity, so the first query draws a real one. The changed seed
// keeps the stall stream from repeating the jitter stream.
Link::Link(LinkSettings settings)
    : settings_(settings),
      jitterRandom_(settings.seed),
      stallRandom_(settings.seed ^ 0x9e3779b97f4a7c15),
      stall_{-never, -never},
      lastSent_(-never),
      lastArrival_(-never) {
    // A stall that starts and ends at infinity lies after every event, so the drawing loop does
    // not run.
    if (settings_.stall <= 0 || settings_.stallEvery <= 0) stall_ = {never, never};
}

// The top 53 bits fill a double's precision and give a value from 0 up to but not including 1, so
// the logarithm taken of 1 minus it stays finite.
double Link::uniform(std::mt19937_64& random) {
    // The generator's output is fixed by the standard; the distributions are not, so the conversion is ours.
    return static_cast<double>(random() >> 11) * 0x1.0p-53;
}

Link::Stall Link::stallAfter(double t) {
    // After a long silence this may pass over several stalls. Those left behind are forgotten,
    // which is why t must not go back.
    while (stall_.end <= t) {
        // Stalls come at random (the quiet time between them is exponential) and last 0.5–1.5 × their mean.
        const double quiet = std::max(settings_.stallEvery - settings_.stall, 0.0);
        // The max turns the initial minus infinity into clock zero. With a stall of 0.05 s every 5
        // s the mean quiet is 4.95 s, and a draw of 0.5 gives about 3.43 s.
        const double start = std::max(stall_.end, 0.0) - quiet * std::log1p(-uniform(stallRandom_));
        stall_ = {start, start + settings_.stall * (0.5 + uniform(stallRandom_))};
    }
    return stall_;
}

double Link::send(double sent) {
    sent = std::max(sent, lastSent_);
    lastSent_ = sent;
    const Stall stall = stallAfter(sent);
    double arrival;
    // The stall returned ends after the send time, so having started already means the event falls
    // within it. With a stall from 10.00 to 10.06 and a delay of 0.004, events sent at 10.02 and
    // 10.05 both arrive at 10.064.
    if (stall.start <= sent) {
        arrival = stall.end + settings_.delay;  // held until the link comes back, then all of it at once
    } else {
        arrival = sent + settings_.delay + settings_.jitter * uniform(jitterRandom_);
    }
    // One stream: nothing overtakes what was sent before it.
    lastArrival_ = std::max(arrival, lastArrival_);
    return lastArrival_;
}

bool LinkOptions::isOption(std::string_view name) {
    return name == "--link" || name == "--link-delay" || name == "--link-jitter" || name == "--link-stall" ||
           name == "--link-stall-every" || name == "--link-seed";
}

std::string LinkOptions::set(std::string_view name, std::string_view value) {
    const std::string quoted = "\"" + std::string(value) + "\"";
    if (name == "--link") {
        preset_ = linkPreset(value);
        return preset_ ? "" : "--link takes usb, wifi or bad, not " + quoted;
    }
    if (name == "--link-seed") {
        std::uint64_t seed = 0;
        const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), seed);
        if (error != std::errc() || end != value.data() + value.size() || value.empty())
            return "--link-seed takes a whole number from 0 up, not " + quoted;
        seed_ = seed;
        return "";
    }
    if (name == "--link-stall-every") {
        const auto seconds = number(value);
        if (!seconds || *seconds <= 0 || *seconds > 3600)
            return "--link-stall-every takes seconds (more than 0, at most 3600), not " + quoted;
        stallEvery_ = *seconds;
        return "";
    }
    // These three share one range check and are given in milliseconds but stored in seconds: 25
    // becomes 0.025.
    std::optional<double>* knob = name == "--link-delay"    ? &delay_
                                  : name == "--link-jitter" ? &jitter_
                                  : name == "--link-stall"  ? &stall_
                                                            : nullptr;
    if (!knob) return std::string(name) + " is no link option";
    const auto ms = number(value);
    if (!ms || *ms < 0 || *ms > 10000) return std::string(name) + " takes milliseconds (0 to 10000), not " + quoted;
    *knob = *ms / 1000;
    return "";
}

std::optional<LinkSettings> LinkOptions::settings(std::string& error) const {
    error.clear();
    // Presence counts, not value: a delay of 0 given alone still makes a link.
    if (!preset_ && !delay_ && !jitter_ && !stall_ && !stallEvery_ && !seed_) return std::nullopt;
    LinkSettings s = preset_.value_or(LinkSettings{});
    s.delay = delay_.value_or(s.delay);
    s.jitter = jitter_.value_or(s.jitter);
    s.stall = stall_.value_or(s.stall);
    s.stallEvery = stallEvery_.value_or(s.stallEvery);
    s.seed = seed_.value_or(s.seed);
    // A stall length given without a preset or a spacing ends here, since the spacing is then 0.
    // The caller must look at the error text to tell this empty result from no options at all.
    if (s.stall > 0 && s.stallEvery <= s.stall) {
        error = "stalls of " + milliseconds(s.stall) + " need --link-stall-every, longer than a stall";
        return std::nullopt;
    }
    return s;
}

}  // namespace phone
