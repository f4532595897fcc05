#include <algorithm>
#include <functional>

#include "Fixture.h"
#include "Mirror.h"

namespace zembrin::testing {
namespace {

using platform::AXElement;
using platform::Point;
using platform::Rect;
using platform::Size;
using platform::WindowDictionary;
using platform::WindowListEntry;
using platform::WindowValue;
namespace ax = platform::ax_error;

class MirrorTest : public ZembrinTest {
protected:
    bool asked(std::string_view attribute) const {
        return std::any_of(desk.axQueries().begin(), desk.axQueries().end(),
                           [&](const auto& q) { return q.second == attribute; });
    }
};

TEST_F(MirrorTest, NotRunning) {
    EXPECT_FALSE(Mirror::app());
    EXPECT_FALSE(Mirror::frame());
    EXPECT_FALSE(Mirror::isFront());
}

TEST_F(MirrorTest, FrontmostRules) {
    EXPECT_FALSE(Mirror::isFront());  // no frontmost application
    desk.launch(7, std::nullopt, true);
    EXPECT_FALSE(Mirror::isFront());  // frontmost without an identifier
    desk.launch(8, "Mirror", true);
    EXPECT_FALSE(Mirror::isFront());  // case matters
    desk.launch(9, "mirror.helper", true);
    EXPECT_FALSE(Mirror::isFront());  // whole string
    launchMirror(true);
    EXPECT_TRUE(Mirror::isFront());
    desk.activate(7);
    EXPECT_FALSE(Mirror::isFront());
}

TEST_F(MirrorTest, OnlyTheFirstRunningCopyIsExamined) {
    desk.launch(mirrorPid, std::string(Mirror::programId));
    desk.launch(43, std::string(Mirror::programId));
    desk.addWindow(43, mirrorFrame);
    ASSERT_TRUE(Mirror::app());
    EXPECT_EQ(Mirror::app()->processIdentifier, mirrorPid);
    EXPECT_FALSE(Mirror::frame());
    for (const auto& query : desk.axQueries()) EXPECT_EQ(query.first.pid, mirrorPid);
}

// --- The accessibility path, case by case --------------------------------

struct AxCase {
    const char* name;
    std::function<void(sim::SimDesktop&, uint64_t window)> script;
    std::optional<Rect> frame;  // what axFrame gives
    bool mainAsked;
};

class AxFrameTest : public MirrorTest, public ::testing::WithParamInterface<AxCase> {};

TEST_P(AxFrameTest, Rule) {
    uint64_t window = launchMirror(false);
    GetParam().script(desk, window);
    EXPECT_EQ(Mirror::axFrame(mirrorPid), GetParam().frame);
    EXPECT_EQ(asked(platform::ax_attribute::mainWindow), GetParam().mainAsked);
}

const Rect other{{10, 20}, {300, 600}};
constexpr AXElement app{42, 0};

INSTANTIATE_TEST_SUITE_P(
    Mirror, AxFrameTest,
    ::testing::Values(
        AxCase{"focused_window", [](auto&, auto) {}, Rect{{100, 50}, {400, 800}}, false},
        AxCase{"focused_fails_main_used",
               [](sim::SimDesktop& d, uint64_t) {
                   uint64_t main = d.addWindow(42, other);
                   d.setAXAnswer(42, 0, "focusedWindow", ax::noValue, std::nullopt);
                   d.setAXAnswer(42, 0, "mainWindow", ax::success, AXElement{42, main});
               },
               other, true},
        AxCase{"both_fail",
               [](sim::SimDesktop& d, uint64_t) {
                   d.setAXAnswer(42, 0, "focusedWindow", ax::failure, std::nullopt);
                   d.setAXAnswer(42, 0, "mainWindow", ax::cannotComplete, std::nullopt);
               },
               std::nullopt, true},
        AxCase{"focused_succeeds_empty_main_never_asked",
               [](sim::SimDesktop& d, uint64_t) { d.setAXAnswer(42, 0, "focusedWindow", ax::success, std::nullopt); },
               std::nullopt, false},
        AxCase{"focused_failure_with_a_value_is_still_a_failure",
               [](sim::SimDesktop& d, uint64_t w) {
                   d.setAXAnswer(42, 0, "focusedWindow", ax::failure, AXElement{42, w});
                   d.setAXAnswer(42, 0, "mainWindow", ax::noValue, std::nullopt);
               },
               std::nullopt, true},
        AxCase{"focused_value_is_text",
               [](sim::SimDesktop& d, uint64_t) {
                   d.setAXAnswer(42, 0, "focusedWindow", ax::success, std::string("window"));
               },
               std::nullopt, false},
        AxCase{"focused_value_is_a_point",
               [](sim::SimDesktop& d, uint64_t) {
                   d.setAXAnswer(42, 0, "focusedWindow", ax::success, Point{1, 2});
               },
               std::nullopt, false},
        AxCase{"position_fails",
               [](sim::SimDesktop& d, uint64_t w) { d.setAXAnswer(42, w, "position", ax::failure, std::nullopt); },
               std::nullopt, false},
        AxCase{"size_fails",
               [](sim::SimDesktop& d, uint64_t w) { d.setAXAnswer(42, w, "size", ax::attributeUnsupported, Size{}); },
               std::nullopt, false},
        AxCase{"position_empty",
               [](sim::SimDesktop& d, uint64_t w) { d.setAXAnswer(42, w, "position", ax::success, std::nullopt); },
               std::nullopt, false},
        AxCase{"size_empty",
               [](sim::SimDesktop& d, uint64_t w) { d.setAXAnswer(42, w, "size", ax::success, std::nullopt); },
               std::nullopt, false},
        AxCase{"position_unreadable_keeps_zero_origin",
               [](sim::SimDesktop& d, uint64_t w) {
                   d.setAXAnswer(42, w, "position", ax::success, Size{5, 5});
               },
               Rect{{0, 0}, {400, 800}}, false},
        AxCase{"size_unreadable_is_below_the_floor",
               [](sim::SimDesktop& d, uint64_t w) { d.setAXAnswer(42, w, "size", ax::success, 400.0); }, std::nullopt,
               false},
        AxCase{"width_at_the_floor",
               [](sim::SimDesktop& d, uint64_t w) {
                   d.setWindowFrame(w, {{0, 0}, {50, 800}});
               },
               std::nullopt, false},
        AxCase{"height_at_the_floor",
               [](sim::SimDesktop& d, uint64_t w) {
                   d.setWindowFrame(w, {{0, 0}, {800, 50}});
               },
               std::nullopt, false},
        AxCase{"just_above_the_floor",
               [](sim::SimDesktop& d, uint64_t w) {
                   d.setWindowFrame(w, {{-5, 7}, {50.5, 51}});
               },
               Rect{{-5, 7}, {50.5, 51}}, false}),
    [](const auto& info) { return std::string(info.param.name); });

// --- The window-list path -------------------------------------------------

WindowListEntry entry(platform::ProcessId pid, int64_t layer, Rect bounds) {
    return sim::SimDesktop::windowEntry(pid, layer, bounds);
}
WindowListEntry with(WindowListEntry e, const char* key, std::optional<WindowValue> value) {
    if (value)
        (*e)[key] = *value;
    else
        e->erase(key);
    return e;
}
WindowValue dictionary(WindowDictionary d) { return {std::make_shared<const WindowDictionary>(std::move(d))}; }

const Rect big{{0, 0}, {300, 700}};
const Rect small{{5, 5}, {20, 10}};

struct ListCase {
    const char* name;
    std::optional<std::vector<WindowListEntry>> list;
    std::optional<Rect> frame;
};

class WindowListFrameTest : public MirrorTest, public ::testing::WithParamInterface<ListCase> {};

TEST_P(WindowListFrameTest, Rule) {
    desk.setWindowList(GetParam().list);
    EXPECT_EQ(Mirror::windowListFrame(42), GetParam().frame);
}

INSTANTIATE_TEST_SUITE_P(
    Mirror, WindowListFrameTest,
    ::testing::Values(
        ListCase{"no_list", std::nullopt, std::nullopt},
        ListCase{"empty_list", std::vector<WindowListEntry>{}, std::nullopt},
        ListCase{"one_tiny_window_is_taken", std::vector{entry(42, 0, small)}, small},
        ListCase{"an_entry_that_is_not_a_dictionary", std::vector{entry(42, 0, big), WindowListEntry{}}, std::nullopt},
        ListCase{"other_process", std::vector{entry(41, 0, big)}, std::nullopt},
        ListCase{"owner_missing", std::vector{with(entry(42, 0, big), "ownerPid", std::nullopt)}, std::nullopt},
        ListCase{"owner_is_text", std::vector{with(entry(42, 0, big), "ownerPid", WindowValue{std::string("42")})},
                 std::nullopt},
        ListCase{"owner_beyond_32_bits",
                 std::vector{with(entry(42, 0, big), "ownerPid", WindowValue{int64_t{42} + (int64_t{1} << 32)})},
                 std::nullopt},
        ListCase{"owner_as_whole_real", std::vector{with(entry(42, 0, big), "ownerPid", WindowValue{42.0})}, big},
        ListCase{"layer_missing", std::vector{with(entry(42, 0, big), "layer", std::nullopt)}, std::nullopt},
        ListCase{"layer_fractional", std::vector{with(entry(42, 0, big), "layer", WindowValue{0.5})}, std::nullopt},
        ListCase{"layer_is_boolean", std::vector{with(entry(42, 0, big), "layer", WindowValue{false})}, std::nullopt},
        ListCase{"other_layers_never_chosen", std::vector{entry(42, 3, big), entry(42, 25, big), entry(42, 0, small)},
                 small},
        ListCase{"bounds_missing", std::vector{with(entry(42, 0, big), "bounds", std::nullopt)}, std::nullopt},
        ListCase{"bounds_not_a_dictionary", std::vector{with(entry(42, 0, big), "bounds", WindowValue{int64_t{5}})},
                 std::nullopt},
        ListCase{"bounds_without_height",
                 std::vector{
                     with(entry(42, 0, big), "bounds", dictionary({{"X", {0.0}}, {"Y", {0.0}}, {"Width", {300.0}}}))},
                 std::nullopt},
        ListCase{"bounds_with_text",
                 std::vector{
                     with(entry(42, 0, big), "bounds",
                          dictionary({{"X", {0.0}}, {"Y", {0.0}}, {"Width", {std::string("3")}}, {"Height", {9.0}}}))},
                 std::nullopt},
        ListCase{"zero_area_never_taken", std::vector{entry(42, 0, {{0, 0}, {0, 500}})}, std::nullopt},
        ListCase{"largest_wins",
                 std::vector{entry(42, 0, small), entry(42, 0, big), entry(42, 0, {{1, 1}, {100, 100}})}, big},
        ListCase{"tie_goes_to_the_earlier",
                 std::vector{entry(42, 0, {{1, 1}, {200, 100}}), entry(42, 0, {{2, 2}, {100, 200}})},
                 Rect{{1, 1}, {200, 100}}},
        ListCase{"malformed_entries_skipped",
                 std::vector{with(entry(42, 0, big), "layer", std::nullopt), entry(42, 0, small)}, small}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MirrorTest, FrameComposition) {
    uint64_t window = launchMirror(false);
    EXPECT_EQ(Mirror::frame(), mirrorFrame);
    EXPECT_EQ(desk.windowListCopies(), 0);

    // The accessibility path gives nothing: the window list decides.
    desk.setAXAnswer(mirrorPid, 0, "focusedWindow", ax::success, std::nullopt);
    EXPECT_EQ(Mirror::frame(), mirrorFrame);
    EXPECT_EQ(desk.windowListCopies(), 1);

    // A small accessibility window falls back to the largest listed window, however small.
    desk.clearRecords();
    desk.setAXAnswer(mirrorPid, 0, "focusedWindow", ax::success, AXElement{mirrorPid, window});
    desk.setWindowFrame(window, small);
    EXPECT_EQ(Mirror::frame(), small);

    // Hidden (off screen) and no accessibility answer: nothing.
    desk.setAXAnswer(mirrorPid, 0, "focusedWindow", ax::success, std::nullopt);
    desk.setWindowOnScreen(window, false);
    EXPECT_FALSE(Mirror::frame());

    // A window that moved is found at its new place on the next call.
    desk.setWindowOnScreen(window, true);
    desk.setWindowFrame(window, {{600, 40}, {390, 820}});
    EXPECT_EQ(Mirror::frame(), (Rect{{600, 40}, {390, 820}}));
}

}  // namespace
}  // namespace zembrin::testing
