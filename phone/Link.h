// The way from the mirroring program to the phone, as a slow link makes it: each
// event is late by a base delay plus some jitter, in the order it was sent (the
// link is one TCP stream), and now and then the link stalls, so that what was
// sent meanwhile arrives in one bunch when it comes back. Android stamps an
// injected event when it arrives, so these are the times the phone sees.
// Plain C++ on a clock the caller gives (seconds); seeded, so runs repeat.
#pragma once

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <string_view>

namespace phone {

struct LinkSettings {
    static constexpr std::uint64_t defaultSeed = 1;

    double delay = 0;       // s, every event
    double jitter = 0;      // s, at most this much more, evenly spread
    double stall = 0;       // s, a stall's mean length (each lasts 0.5 to 1.5 times it); 0: none
    double stallEvery = 0;  // s, the mean time from one stall's start to the next's
    std::uint64_t seed = defaultSeed;
};

/// "usb", "wifi" or "bad".
std::optional<LinkSettings> linkPreset(std::string_view name);
/// "delay 4 ms, jitter 10 ms, stalls of 50 ms every 5 s" or "…, no stalls".
std::string describe(const LinkSettings& settings);

class Link {
public:
    struct Stall {
        double start, end;  // nothing gets through from start until end
    };

    explicit Link(LinkSettings settings = {});

    /// When an event handed to the link at `sent` arrives. Events are handed over in the order they were
    /// sent; a `sent` earlier than the last one counts as sent with it.
    double send(double sent);
    /// The first stall that ends after t (none when it never stalls: both ends infinite). t never goes back.
    Stall stallAfter(double t);

    const LinkSettings& settings() const { return settings_; }

private:
    double uniform(std::mt19937_64& random);

    LinkSettings settings_;
    // Jitter and stalls draw from streams of their own, so when the link stalls does not depend on how
    // many events went through it.
    std::mt19937_64 jitterRandom_, stallRandom_;
    Stall stall_;
    double lastSent_ = 0, lastArrival_ = 0;
};

/// The link's command-line options: a preset (--link usb|wifi|bad) and knobs that change its figures
/// (--link-delay MS, --link-jitter MS, --link-stall MS, --link-stall-every S, --link-seed N).
class LinkOptions {
public:
    static bool isOption(std::string_view name);
    /// Takes one option's value: an empty string when it is good, else what is wrong with it.
    std::string set(std::string_view name, std::string_view value);
    /// The link the options describe, or none when no option was given. The knobs change the preset's
    /// figures, whatever their order; without a preset they change a perfect link's. Sets `error` when the
    /// figures do not fit together.
    std::optional<LinkSettings> settings(std::string& error) const;

private:
    std::optional<LinkSettings> preset_;
    std::optional<double> delay_, jitter_, stall_, stallEvery_;
    std::optional<std::uint64_t> seed_;
};

}  // namespace phone
