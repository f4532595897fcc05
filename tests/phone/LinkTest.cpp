// The slow link between the mirroring program and the stand-in phone, on
// virtual time: its order, jitter, stalls and seed, its command-line options,
// and what a stall does to gestures. Screen 360 × 780 dp as in TouchTest: the
// pager takes a drag 16 dp from the down point and turns, without a fling,
// past 0.6 of the page (468 dp).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "Link.h"
#include "Phone.h"

namespace phone {
namespace {

const LinkSettings usb = *linkPreset("usb"), wifi = *linkPreset("wifi"), bad = *linkPreset("bad");

/// Send times 0–2 ms apart, now and then the same twice or a little earlier than the last (the server's clock
/// mapped onto the phone's can step back).
std::vector<double> sendTimes(int count) {
    std::mt19937 random(7);
    std::vector<double> times;
    double t = 0.5;
    for (int i = 0; i < count; ++i) {
        t += (random() % 5) * 0.0005;
        times.push_back(random() % 50 == 0 ? t - 0.003 : t);
    }
    return times;
}

TEST(Link, KeepsTheOrderEventsWereSentIn) {
    LinkSettings scattered = wifi;
    scattered.jitter = 0.05;  // far more than the time between events
    for (const LinkSettings& settings : {usb, wifi, bad, scattered}) {
        Link link(settings);
        double last = -1;
        for (const double sent : sendTimes(20000)) {
            const double arrival = link.send(sent);
            ASSERT_GE(arrival, last) << describe(settings) << " at " << sent;
            ASSERT_GE(arrival, sent + settings.delay) << describe(settings) << " at " << sent;
            last = arrival;
        }
    }
}

TEST(Link, EachEventIsLateByTheDelayAndAtMostTheJitterMore) {
    for (const LinkSettings& settings : {usb, LinkSettings{0.004, 0.010}, LinkSettings{0.010, 0.030}}) {
        Link link(settings);
        double least = 1, most = 0;
        for (int i = 0; i < 2000; ++i) {
            // Further apart than the jitter, so that the order holds no event back.
            const double sent = i * 0.05, late = link.send(sent) - sent;
            least = std::min(least, late);
            most = std::max(most, late);
        }
        EXPECT_GE(least, settings.delay) << describe(settings);
        EXPECT_LE(most, settings.delay + settings.jitter + 1e-12) << describe(settings);
        // The jitter is spread over its range, not stuck at one end.
        EXPECT_LT(least, settings.delay + settings.jitter * 0.1) << describe(settings);
        EXPECT_GT(most, settings.delay + settings.jitter * 0.9) << describe(settings);
    }
}

TEST(Link, WhatIsSentDuringAStallArrivesTogetherWhenItEnds) {
    for (const LinkSettings& settings : {wifi, bad}) {
        Link link(settings), schedule(settings);  // one seed, one schedule, however many events are sent
        int stalls = 0, held = 0;
        double lastStallEnd = -1;
        for (int i = 0; i < 30000; ++i) {
            const double sent = i * 0.002;
            const Link::Stall stall = schedule.stallAfter(sent);
            const double arrival = link.send(sent);
            if (stall.start > sent) {
                EXPECT_LE(arrival, sent + settings.delay + settings.jitter + 1e-12) << sent;
                continue;
            }
            EXPECT_DOUBLE_EQ(arrival, stall.end + settings.delay) << describe(settings) << " at " << sent;
            ++held;
            if (stall.end != lastStallEnd) {
                ++stalls;
                lastStallEnd = stall.end;
                EXPECT_GE(stall.end - stall.start, settings.stall * 0.5) << sent;
                EXPECT_LT(stall.end - stall.start, settings.stall * 1.5) << sent;
            }
        }
        // 60 s of sending: about one stall per stallEvery.
        const double expected = 60 / settings.stallEvery;
        EXPECT_GT(stalls, expected * 0.5) << describe(settings);
        EXPECT_LT(stalls, expected * 1.5) << describe(settings);
        EXPECT_GT(held, stalls) << describe(settings);
    }
}

TEST(Link, NeverStallsWithoutStalls) {
    Link link(usb);
    EXPECT_TRUE(std::isinf(link.stallAfter(0).start));
    EXPECT_LE(link.send(1e6), 1e6 + usb.delay + usb.jitter);
}

TEST(Link, TheSeedRepeatsARun) {
    auto run = [](LinkSettings settings) {
        Link link(settings);
        std::vector<double> arrivals;
        for (int i = 0; i < 3000; ++i) arrivals.push_back(link.send(i * 0.003));
        return arrivals;
    };
    LinkSettings seeded = bad, other = bad;
    seeded.seed = LinkSettings::defaultSeed;
    other.seed = 12345;
    EXPECT_EQ(run(bad), run(bad));
    EXPECT_EQ(run(bad), run(seeded));
    EXPECT_NE(run(bad), run(other));
}

TEST(LinkOptions, ArgumentsMakeTheLinkOrSayWhatIsWrong) {
    struct Case {
        std::vector<const char*> arguments;  // name, value, name, value …
        std::optional<LinkSettings> link;
        std::string error;  // part of it
    };
    LinkSettings badJittery = bad, perfectSeeded, slowLink, usbStalling = usb;
    badJittery.jitter = 0.002;
    perfectSeeded.seed = 42;
    slowLink.jitter = 0.0125;
    usbStalling.stall = 0.05;
    usbStalling.stallEvery = 2;
    const std::vector<Case> cases = {
        {{}, std::nullopt, ""},
        {{"--link", "wifi"}, wifi, ""},
        {{"--link-jitter", "2", "--link", "bad"}, badJittery, ""},  // a knob changes the preset, in any order
        {{"--link-seed", "42"}, perfectSeeded, ""},
        {{"--link-jitter", "12.5"}, slowLink, ""},
        {{"--link", "usb", "--link-stall", "50", "--link-stall-every", "2"}, usbStalling, ""},
        {{"--link", "lte"}, std::nullopt, "--link takes usb, wifi or bad, not \"lte\""},
        {{"--link", ""}, std::nullopt, "--link takes usb, wifi or bad"},
        {{"--link-jitter", "10ms"}, std::nullopt, "--link-jitter takes milliseconds"},
        {{"--link-delay", "-1"}, std::nullopt, "--link-delay takes milliseconds"},
        {{"--link-stall", "nan"}, std::nullopt, "--link-stall takes milliseconds"},
        {{"--link-jitter", "20000"}, std::nullopt, "(0 to 10000)"},
        {{"--link-stall-every", "0"}, std::nullopt, "--link-stall-every takes seconds"},
        {{"--link-seed", "-3"}, std::nullopt, "--link-seed takes a whole number"},
        {{"--link-seed", "1.5"}, std::nullopt, "--link-seed takes a whole number"},
        {{"--link", "usb", "--link-stall", "50"}, std::nullopt, "need --link-stall-every"},
        {{"--link-stall", "200", "--link-stall-every", "0.1"}, std::nullopt, "longer than a stall"},
    };
    for (const Case& c : cases) {
        std::string what;
        for (const char* a : c.arguments) what += std::string(a) + " ";
        LinkOptions options;
        std::string error;
        for (size_t i = 0; i + 1 < c.arguments.size() && error.empty(); i += 2) {
            EXPECT_TRUE(LinkOptions::isOption(c.arguments[i])) << what;
            error = options.set(c.arguments[i], c.arguments[i + 1]);
        }
        std::optional<LinkSettings> link;
        if (error.empty()) link = options.settings(error);
        if (c.error.empty()) {
            EXPECT_EQ(error, "") << what;
        } else {
            EXPECT_THAT(error, ::testing::HasSubstr(c.error)) << what;
        }
        ASSERT_EQ(link.has_value(), c.link.has_value()) << what;
        if (!link) continue;
        EXPECT_DOUBLE_EQ(link->delay, c.link->delay) << what;
        EXPECT_DOUBLE_EQ(link->jitter, c.link->jitter) << what;
        EXPECT_DOUBLE_EQ(link->stall, c.link->stall) << what;
        EXPECT_DOUBLE_EQ(link->stallEvery, c.link->stallEvery) << what;
        EXPECT_EQ(link->seed, c.link->seed) << what;
    }
    EXPECT_FALSE(LinkOptions::isOption("--linked"));
}

// ------------------------------------------------------- gestures over a link

struct Event {
    char what;  // d down, m move, u up
    double t, y;
};

/// A straight drag along the middle of the screen: down at t0, a move every 10 ms, up where it ends.
std::vector<Event> drag(double t0, double seconds, double fromY, double toY) {
    std::vector<Event> events{{'d', t0, fromY}};
    const int n = std::max(1, static_cast<int>(seconds / 0.01 + 0.5));
    for (int i = 1; i <= n; ++i) events.push_back({'m', t0 + seconds * i / n, fromY + (toY - fromY) * i / n});
    events.push_back({'u', t0 + seconds, toY});
    return events;
}

/// Sends the events through the link and hands each to the phone at its arrival, stamped with it.
void play(Phone& phone, Link& link, const std::vector<Event>& events) {
    for (const Event& e : events) {
        const double t = link.send(e.t);
        phone.advance(t);
        const Point p{180, e.y};
        if (e.what == 'd') phone.press(p, t);
        if (e.what == 'm') phone.move(p, t);
        if (e.what == 'u') phone.release(p, t);
    }
}

const Screen screen{360, 780};

TEST(LinkGestures, AStallTakesAShortFlingsSpeedButNotALongDragsDistance) {
    // A link whose stalls last 50–150 ms, with little jitter: a stall's bunch comes well over 40 ms after
    // what went before it.
    const LinkSettings stalling{0.003, 0.005, 0.1, 2};
    struct Case {
        const char* name;
        LinkSettings link;
        double since;  // s from the start of the link's first stall after 3 s (without stalls: from 3 s)
        double seconds, fromY, toY;
        int turn;
    };
    const std::vector<Case> cases = {
        {"a short fast fling turns a page over a cable", usb, 0, 0.04, 600, 480, 1},
        {"the same fling sent inside a stall loses its page", stalling, 0, 0.04, 600, 480, 0},
        {"a fling whose end a stall holds back loses its page", stalling, -0.03, 0.05, 600, 450, 0},
        {"a fast drag well past 0.6 of the page and the slop, sent inside a stall, turns one page", stalling, 0, 0.04,
         700, 150, 1},
        {"a fast drag well past 0.6 whose end a stall holds back turns one page", stalling, -0.2, 0.25, 700, 100, 1},
        {"a slow drag well past 0.6 across a stall turns one page", stalling, -1, 2, 700, 150, 1},
        {"the same the other way turns one page back", stalling, -1, 2, 100, 650, -1},
    };
    for (const Case& c : cases) {
        Link schedule(c.link), link(c.link);
        const double start = c.link.stall > 0 ? schedule.stallAfter(3).start : 3;
        Phone phone(screen, 0);
        play(phone, link, drag(0.2, 0.5, 700, 100));  // to episode 2, so that there is a page either way
        ASSERT_EQ(phone.state(1).episode, 2) << c.name;
        play(phone, link, drag(start + c.since, c.seconds, c.fromY, c.toY));
        EXPECT_EQ(phone.state(start + 3).episode, 2 + c.turn) << c.name;
    }
}

TEST(LinkGestures, OnABadLinkEveryDragWellPastTheTurningPointTurnsExactlyOnePage) {
    for (std::uint64_t seed : {1, 2, 3, 4, 5}) {
        LinkSettings settings = bad;
        settings.seed = seed;
        Link link(settings);
        Phone phone(screen, 0);
        for (int i = 0; i < 20; ++i) play(phone, link, drag(1 + i * 0.7, 0.3, 700, 100));
        EXPECT_EQ(phone.state(20).episode, 21) << "seed " << seed;
    }
}

}  // namespace
}  // namespace phone
