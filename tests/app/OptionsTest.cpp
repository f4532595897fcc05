// The command line, as a table of argument lists and what they mean.
#include <gtest/gtest.h>

#include "app/Options.h"

namespace zembrin::app {
namespace {

// Checks how an argument list becomes Options, and which arguments remain once the autostart
// option is taken out. Each row of the main table holds the arguments and the expected result,
// with defaults standing for what an empty command line gives, so a row names only what differs. A
// row with an error text is checked for that text alone; the others are compared field by field.
// Autostart has its own test, since it also covers the list that withoutAutostart returns.
struct Case {
    const char* name;
    std::vector<std::string> arguments;
    std::string error = {};  // a part of the message; empty: understood
    std::optional<std::string> swipe = std::nullopt;
    std::optional<double> ratio = std::nullopt;
    // This default and those below are expectations too: a row that leaves them out still asserts
    // that its options did not disturb these fields.
    std::string mirrorClass = "scrcpy";
    std::vector<std::string> command{"scrcpy"};
    std::optional<std::string> profile = std::nullopt;
    bool dumpProfile = false;
    bool showPoints = false;
    bool calibrate = false;
    bool realtime = true;
};

class OptionsTest : public ::testing::TestWithParam<Case> {};

TEST_P(OptionsTest, Parses) {
    const Case& c = GetParam();
    const Options o = parseOptions(c.arguments);
    // Only a part of the message is matched, so its wording may grow around that part. The return
    // skips the field checks, so a row with an error says nothing about the other fields.
    if (!c.error.empty()) {
        EXPECT_NE(o.error.find(c.error), std::string::npos) << o.error;
        return;
    }
    EXPECT_EQ(o.error, "");
    EXPECT_EQ(o.swipe, c.swipe);
    // Fatal on a mismatch, unlike the checks around it: the test stops here instead of
    // dereferencing an empty phoneRatio below.
    ASSERT_EQ(o.phoneRatio.has_value(), c.ratio.has_value());
    if (c.ratio) {
        // Compares within a few units in the last place, since the expected ratio may be rounded
        // differently from the parsed one; 1080x2400 should give 0.45.
        EXPECT_DOUBLE_EQ(*o.phoneRatio, *c.ratio);
    }
    EXPECT_EQ(o.mirrorClass, c.mirrorClass);
    EXPECT_EQ(o.mirrorCommand, c.command);
    EXPECT_EQ(o.profile, c.profile);
    EXPECT_EQ(o.dumpProfile, c.dumpProfile);
    EXPECT_EQ(o.showPoints, c.showPoints);
    EXPECT_EQ(o.calibrate, c.calibrate);
    EXPECT_EQ(o.realtime, c.realtime);
}

// Positional rows fill the fields in declaration order, hence the nullopt fillers before a ratio;
// rows with designators skip to the field they need, so reordering Case breaks both kinds. In
// mirror_and_command, the --swipe after the bare -- belongs to the command, and swipe is expected
// to stay unset. In the two extreme ratios, 1e308 / 1e-308 overflows to infinity and the reverse
// underflows to zero. The lambda turns each name into the test's name, so names must be unique and
// made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Options, OptionsTest,
    ::testing::Values(
        Case{"nothing", {}, ""}, Case{"swipe_drag", {"--swipe", "drag"}, "", "drag"},
        Case{"swipe_scroll_joined", {"--swipe=scroll"}, "", "scroll"},
        Case{"swipe_other", {"--swipe", "wheel"}, "--swipe takes drag or scroll"},
        Case{"swipe_missing", {"--swipe"}, "--swipe needs"}, Case{"swipe_empty", {"--swipe="}, "--swipe needs"},
        Case{"ratio", {"--phone-ratio", "9:19.5"}, "", std::nullopt, 9 / 19.5},
        Case{"ratio_by_x", {"--phone-ratio=1080x2400"}, "", std::nullopt, 0.45},
        Case{"ratio_zero", {"--phone-ratio", "0:20"}, "\"0:20\" is not two positive numbers"},
        Case{"ratio_words", {"--phone-ratio", "tall"}, "\"tall\" is not a number"},
        Case{"ratio_nan", {"--phone-ratio", "nan:2"}, "NaN is not a number"},
        // Each side finite, their ratio not: what the profile file refuses, in its words.
        Case{"ratio_infinite", {"--phone-ratio", "1e308:1e-308"}, "is not a ratio a screen can have"},
        Case{"ratio_vanishing", {"--phone-ratio", "1e-308:1e308"}, "is not a ratio a screen can have"},
        Case{"ratio_one_number", {"--phone-ratio", "0.45"}, "", std::nullopt, 0.45},
        Case{"mirror_and_command",
             {"--mirror", "other", "--", "other-mirror", "--swipe", "scroll"},
             "",
             std::nullopt,
             std::nullopt,
             "other",
             {"other-mirror", "--swipe", "scroll"}},
        Case{"unknown", {"--fast"}, "unknown option --fast"},
        Case{.name = "profile", .arguments = {"--profile", "pixel7"}, .profile = "pixel7"},
        Case{.name = "profile_joined_chinese", .arguments = {"--profile=红果-平板"}, .profile = "红果-平板"},
        Case{.name = "profile_path", .arguments = {"--profile", "../zembrin"}, .error = "not ../zembrin"},
        Case{.name = "profile_missing", .arguments = {"--profile"}, .error = "--profile needs"},
        Case{.name = "dump_with_profile_and_swipe",
             .arguments = {"--profile", "builtin", "--swipe", "scroll", "--dump-profile"},
             .swipe = "scroll",
             .profile = "builtin",
             .dumpProfile = true},
        Case{.name = "show_points", .arguments = {"--show-points"}, .showPoints = true},
        Case{.name = "calibrate", .arguments = {"--calibrate"}, .calibrate = true},
        Case{.name = "no_realtime", .arguments = {"--no-realtime"}, .realtime = false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Autostart, OnOrOffAndTheOptionsAnEntryPassesOn) {
    // autostart is an optional with three states: on, off and not given. Comparing it with false
    // fails for an empty optional, so the second check does tell off from absent.
    EXPECT_EQ(parseOptions({"--autostart", "on"}).autostart, true);
    EXPECT_EQ(parseOptions({"--swipe", "scroll", "--autostart=off"}).autostart, false);
    EXPECT_EQ(parseOptions({}).autostart, std::nullopt);
    // A wrong value and a missing one must both be answered with a message naming the two choices.
    for (const std::vector<std::string>& bad : {std::vector<std::string>{"--autostart", "yes"}, {"--autostart"}}) {
        EXPECT_NE(parseOptions(bad).error.find("on or off"), std::string::npos) << parseOptions(bad).error;
    }

    // Each pair gives a full command line and what should be left of it. Removal has to follow the
    // parser's reading rather than match text: in the third row the first --autostart is the value
    // of --mirror and stays, while the joined form after it goes.
    const struct {
        std::vector<std::string> given, kept;
    } cases[] = {
        {{"--autostart", "on", "--mirror", "x"}, {"--mirror", "x"}},
        {{"--autostart=on", "--swipe", "scroll"}, {"--swipe", "scroll"}},
        {{"--mirror", "--autostart", "--autostart=on"}, {"--mirror", "--autostart"}},  // a class, whatever it says
        {{"--phone-ratio", "9:20", "--autostart", "on", "--", "scrcpy", "--autostart", "on"},
         {"--phone-ratio", "9:20", "--", "scrcpy", "--autostart", "on"}},            // the command's own arguments stay
        {{"--calibrate", "--show-points", "--autostart", "on"}, {"--show-points"}},  // calibrating is for now
    };
    // The order of the remaining arguments is compared as well, since vectors are equal only
    // element by element.
    for (const auto& c : cases) EXPECT_EQ(withoutAutostart(c.given), c.kept);
}

}  // namespace
}  // namespace zembrin::app
