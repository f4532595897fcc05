/*
 * Checks how the mirroring app's window is found, against a simulated desktop. Mirror first picks
 * a running copy, then takes that copy's focused window if it is shown and large enough, and
 * otherwise its main window. FocusedWindowTest covers the first choice and the fallback from it,
 * MainWindowTest the ranking within the fallback, and the plain tests the front check and the
 * steps joined. The desktop records the questions put to it; as a frame can come out the same
 * either way, tests read that record to see which way was taken.
 */
#include <algorithm>
#include <functional>

#include "Fixture.h"
#include "Mirror.h"

namespace zembrin::testing {
namespace {

using platform::ProcessId;
using platform::Rect;
using platform::WindowId;

class MirrorTest : public ZembrinTest {
protected:
    // Compares only the question's name, not the window or process it was about. The record builds
    // up until clearRecords(), so a check that something was not asked must come before any step
    // that may ask it.
    bool asked(std::string_view question) const {
        return std::any_of(desk.windowQueries().begin(), desk.windowQueries().end(),
                           [&](const auto& q) { return q.first == question; });
    }
};

TEST_F(MirrorTest, NotRunning) {
    EXPECT_FALSE(Mirror::app());
    EXPECT_FALSE(Mirror::frame());
    EXPECT_FALSE(Mirror::isFront());
}

// Each program launched here takes the front from the one before, so a single desktop passes
// through the cases in turn.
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

// The copy launched first has no window, while the second is in front and has one of the usual
// size. frame() must still be empty: the search does not go on to the next copy.
TEST_F(MirrorTest, OnlyTheFirstRunningCopyIsExamined) {
    desk.launch(mirrorPid, std::string(Mirror::programId));
    desk.launch(43, std::string(Mirror::programId), true);
    const WindowId second = desk.addWindow(43, mirrorFrame);
    ASSERT_TRUE(Mirror::app());
    EXPECT_EQ(Mirror::app()->pid, mirrorPid);
    EXPECT_FALSE(Mirror::frame());
    // Without this the loop below would pass on an empty record.
    ASSERT_FALSE(desk.windowQueries().empty());
    // The subject of a "place" question is a window, that of the others a process, so the two are
    // compared with different ids.
    for (const auto& [question, subject] : desk.windowQueries()) {
        if (question == "place")
            EXPECT_NE(subject, int64_t(second));
        else
            EXPECT_EQ(subject, mirrorPid) << question;
    }
}

// --- The focused window, case by case ------------------------------------
// The copy is in front with one window at mirrorFrame, which has the focus.

struct FocusCase {
    // Becomes part of the test's name, so it must be unique in its table and hold only letters,
    // digits and underscores.
    const char* name;
    // Runs once the copy is in front, before Mirror is asked anything, and gets the window
    // launchMirror made. The 42 in the scripts has to be the same process as mirrorPid, which the
    // test asks about.
    std::function<void(sim::SimDesktop&, WindowId window)> script;
    std::optional<Rect> focused;  // what focusedWindow gives
    std::optional<Rect> located;  // what locate gives: the main window when focusedWindow gives nothing
};

class FocusedWindowTest : public MirrorTest, public ::testing::WithParamInterface<FocusCase> {};

// Asks focusedWindow directly and then locate, which must agree with it when it has an answer and
// turn to the main window when it has none.
TEST_P(FocusedWindowTest, Rule) {
    WindowId window = launchMirror(true);
    GetParam().script(desk, window);
    auto focused = Mirror::focusedWindow(mirrorPid);
    // Reduces the answer to its frame, so that a missing window and a wrong one both fail the same
    // comparison.
    EXPECT_EQ(focused ? std::optional(focused->frame) : std::nullopt, GetParam().focused);
    // Drops the questions focusedWindow has just caused, so the last check judges locate alone.
    desk.clearRecords();
    auto located = Mirror::locate();
    EXPECT_EQ(located ? std::optional(located->frame) : std::nullopt, GetParam().located);
    // The main window is looked for exactly when the focused one does not do.
    EXPECT_EQ(asked("windowsOf"), !GetParam().focused);
}

const Rect phone{{100, 50}, {400, 800}};  // the fixture's mirrorFrame
// Smaller than phone, 180,000 against 320,000 in area, so it is the main window only where phone
// is closed, hidden or on another screen.
const Rect other{{10, 20}, {300, 600}};

// Each case gives the focused frame and then the located one. Equal frames mean the focused window
// was good enough, an empty first value with a frame after it means the main window stepped in,
// and two empty values mean neither way found a window.
INSTANTIATE_TEST_SUITE_P(
    Mirror, FocusedWindowTest,
    ::testing::Values(FocusCase{"focused_window", [](auto&, auto) {}, phone, phone},
                      FocusCase{"no_window_focused_main_used",
                                [](sim::SimDesktop& d, WindowId) {
                                    // Both windows are shown and neither has the focus, so area
                                    // decides: phone's 320,000 beats other's 180,000.
                                    d.addWindow(42, other);
                                    d.focusWindow(42, std::nullopt);
                                },
                                std::nullopt, phone},
                      FocusCase{"nothing_focused_and_nothing_shown",
                                [](sim::SimDesktop& d, WindowId w) {
                                    d.focusWindow(42, std::nullopt);
                                    d.setWindowShown(w, false);
                                },
                                std::nullopt, std::nullopt},
                      FocusCase{"focused_window_closed_before_it_was_asked_about_main_used",
                                [](sim::SimDesktop& d, WindowId w) {
                                    // Gives the fallback something to find once w is gone; without
                                    // it the case could not tell a fallback from finding nothing.
                                    d.addWindow(42, other);
                                    d.focusWindow(42, w);  // the focus stays named on the closed window for a moment
                                    d.removeWindow(w);
                                },
                                std::nullopt, other},
                      FocusCase{"focused_window_unmapped_has_a_place_but_is_not_taken",
                                [](sim::SimDesktop& d, WindowId w) {
                                    // The hidden window still has the larger frame, so a choice by
                                    // place and size alone would give phone.
                                    d.setWindowShown(w, false);
                                    d.addWindow(42, other);
                                },
                                std::nullopt, other},
                      FocusCase{"another_program_in_front",
                                [](sim::SimDesktop& d, WindowId) {
                                    // The editor's window lies at other, so getting phone shows
                                    // that locate neither needs the copy in front nor takes the
                                    // front program's window.
                                    d.launch(77, "org.example.editor", true);
                                    d.addWindow(77, other);
                                },
                                std::nullopt, phone},
                      FocusCase{"focused_window_on_another_screen",
                                [](sim::SimDesktop& d, WindowId w) { d.moveToOtherScreen(w); }, std::nullopt,
                                std::nullopt},
                      FocusCase{"focused_window_closes_while_asked_about",
                                [](sim::SimDesktop& d, WindowId w) { d.closeWhenAsked(w); }, std::nullopt,
                                std::nullopt},
                      FocusCase{"focused_window_on_another_screen_another_shown",
                                [](sim::SimDesktop& d, WindowId w) {
                                    d.moveToOtherScreen(w);
                                    d.addWindow(42, other);
                                },
                                std::nullopt, other},
                      FocusCase{"focused_window_unmapped_alone",
                                [](sim::SimDesktop& d, WindowId w) { d.setWindowShown(w, false); }, std::nullopt,
                                std::nullopt},
                      FocusCase{"focused_window_without_area",
                                [](sim::SimDesktop& d, WindowId w) {
                                    // Zero area fails both ways: it is under the floor for a
                                    // focused window, and a main window has to have some area.
                                    d.setWindowFrame(w, {{100, 50}, {0, 0}});
                                },
                                std::nullopt, std::nullopt},
                      FocusCase{"window_at_the_screens_origin",
                                [](sim::SimDesktop& d, WindowId w) {
                                    // A position of 0, 0 is a real place and must not be taken for
                                    // a missing one.
                                    d.setWindowFrame(w, {{0, 0}, {400, 800}});
                                },
                                Rect{{0, 0}, {400, 800}}, Rect{{0, 0}, {400, 800}}},
                      FocusCase{"a_new_one_pixel_window_is_below_the_floor_but_all_there_is",
                                [](sim::SimDesktop& d, WindowId w) {
                                    // One point a side is too small for a focused window, but the
                                    // area is above zero, so as the only window it is still the
                                    // main one.
                                    d.setWindowFrame(w, {{100, 50}, {1, 1}});
                                },
                                std::nullopt, Rect{{100, 50}, {1, 1}}},
                      FocusCase{"width_at_the_floor",
                                [](sim::SimDesktop& d, WindowId w) {
                                    // The floor is 50 on each side and must be exceeded: a width
                                    // of exactly 50 fails despite the height of 800, while 50.5 by
                                    // 51 in the last case passes.
                                    d.setWindowFrame(w, {{0, 0}, {50, 800}});
                                },
                                std::nullopt, Rect{{0, 0}, {50, 800}}},
                      FocusCase{"height_at_the_floor_a_smaller_window_above_it_wins",
                                [](sim::SimDesktop& d, WindowId w) {
                                    // 2000 × 50 is 100,000 and 60 × 60 only 3,600, yet the second
                                    // wins: for the main window, being above the floor on both
                                    // sides counts before area.
                                    d.setWindowFrame(w, {{0, 0}, {2000, 50}});
                                    d.addWindow(42, {{10, 20}, {60, 60}});
                                },
                                std::nullopt, Rect{{10, 20}, {60, 60}}},
                      FocusCase{"just_above_the_floor",
                                [](sim::SimDesktop& d, WindowId w) { d.setWindowFrame(w, {{-5, 7}, {50.5, 51}}); },
                                Rect{{-5, 7}, {50.5, 51}}, Rect{{-5, 7}, {50.5, 51}}}),
    [](const auto& info) { return std::string(info.param.name); });

// --- The main window: the copy's windows, front to back --------------------

enum class Fact { shown, unmapped, onAnotherScreen, closesWhenAsked };

// Members left out of a case take the defaults, a shown window of the copy. A case that sets pid
// must spell out fact first, since the members are filled in order.
struct Given {
    Rect frame;
    Fact fact = Fact::shown;
    // The process the test launches and asks about; a window with another value must not be
    // considered.
    ProcessId pid = 42;
};

const Rect big{{0, 0}, {300, 700}};
// Area 810,000 against 210,000 for big. The cases give it to windows that must lose, so a choice
// by size alone would fail them.
const Rect huge{{0, 0}, {900, 900}};
// 20 × 10 is under the floor on both sides, so it wins only where nothing above the floor is
// usable.
const Rect small{{5, 5}, {20, 10}};

struct MainCase {
    const char* name;
    // Frontmost first; the tie case depends on this order.
    std::vector<Given> windows;
    std::optional<Rect> frame;
};

class MainWindowTest : public MirrorTest, public ::testing::WithParamInterface<MainCase> {};

// Asks mainWindow directly, without the focused window being tried first. launch gives the copy no
// window, which leaves the case's list as the whole set.
TEST_P(MainWindowTest, Rule) {
    desk.launch(42, std::string(Mirror::programId));
    for (const Given& given : GetParam().windows) {
        const WindowId window = desk.addWindow(given.pid, given.frame);
        // The window is added first and changed afterwards, as these calls need its id.
        if (given.fact == Fact::unmapped) desk.setWindowShown(window, false);
        if (given.fact == Fact::onAnotherScreen) desk.moveToOtherScreen(window);
        if (given.fact == Fact::closesWhenAsked) desk.closeWhenAsked(window);
    }
    auto found = Mirror::mainWindow(42);
    EXPECT_EQ(found ? std::optional(found->frame) : std::nullopt, GetParam().frame);
    // The frame cannot tell whose window it is, so the owner is checked as well.
    if (found) {
        EXPECT_EQ(found->pid, 42);
    }
}

// The cases pin down a ranking. Windows that are hidden, elsewhere, closing, without area or of
// another process drop out; those above the floor come before the rest; then the larger area wins;
// then the one in front. In the tie case 200 × 100 and 100 × 200 are both 20,000, so the first
// listed is taken.
INSTANTIATE_TEST_SUITE_P(
    Mirror, MainWindowTest,
    ::testing::Values(
        MainCase{"every_window_closes_while_asked_about",
                 {{big, Fact::closesWhenAsked}, {small, Fact::closesWhenAsked}},
                 std::nullopt},
        MainCase{"no_windows", {}, std::nullopt}, MainCase{"one_tiny_window_is_taken", {{small}}, small},
        MainCase{"a_window_closed_while_asked_about_is_skipped", {{huge, Fact::closesWhenAsked}, {big}}, big},
        MainCase{"other_process", {{big, Fact::shown, 41}}, std::nullopt},
        MainCase{"a_window_naming_no_process_is_a_copy_of_its_own", {{big, Fact::shown, -7}}, std::nullopt},
        MainCase{"on_another_screen", {{big, Fact::onAnotherScreen}}, std::nullopt},
        MainCase{"another_copys_larger_window_is_not_looked_at", {{huge, Fact::shown, 43}, {small}}, small},
        MainCase{"fractional_points_of_a_scaled_desktop",
                 {{{{0.5, 0.5}, {300.5, 700.5}}}},
                 Rect{{0.5, 0.5}, {300.5, 700.5}}},
        MainCase{"unmapped", {{big, Fact::unmapped}}, std::nullopt},
        MainCase{"a_larger_unmapped_window_loses",
                 {{huge, Fact::unmapped}, {{{1, 1}, {100, 100}}}},
                 Rect{{1, 1}, {100, 100}}},
        MainCase{"on_another_screen_behind_a_small_one", {{small}, {big, Fact::onAnotherScreen}}, small},
        MainCase{"unmapped_or_elsewhere_never_chosen",
                 {{big, Fact::unmapped}, {huge, Fact::onAnotherScreen}, {small}},
                 small},
        MainCase{"closes_while_asked_about_alone", {{big, Fact::closesWhenAsked}}, std::nullopt},
        MainCase{"unmapped_and_closing", {{big, Fact::unmapped}, {huge, Fact::closesWhenAsked}}, std::nullopt},
        MainCase{"zero_height", {{{{0, 0}, {300, 0}}}}, std::nullopt},
        MainCase{"zero_width_behind_a_tiny_one", {{small}, {{{0, 0}, {0, 900}}}}, small},
        MainCase{"zero_area_never_taken", {{{{0, 0}, {0, 500}}}}, std::nullopt},
        MainCase{"largest_wins", {{small}, {big}, {{{1, 1}, {100, 100}}}}, big},
        MainCase{
            "tie_goes_to_the_one_in_front", {{{{1, 1}, {200, 100}}}, {{{2, 2}, {100, 200}}}}, Rect{{1, 1}, {200, 100}}},
        MainCase{"above_the_floor_before_a_larger_one_at_it",
                 {{{{0, 0}, {2000, 50}}}, {{{10, 20}, {60, 60}}}},
                 Rect{{10, 20}, {60, 60}}},
        MainCase{"unusable_ones_skipped", {{huge, Fact::closesWhenAsked}, {big, Fact::unmapped}, {small}}, small}),
    [](const auto& info) { return std::string(info.param.name); });

// Takes one desktop through the steps of frame() and locate(). The record is not cleared here, so
// the check that the window list was not asked for has to come before the first fallback.
TEST_F(MirrorTest, FrameComposition) {
    WindowId window = launchMirror(true);
    EXPECT_EQ(Mirror::frame(), mirrorFrame);
    EXPECT_FALSE(asked("windowsOf"));

    // No window of the copy has the focus: the main window decides.
    desk.focusWindow(mirrorPid, std::nullopt);
    // The same frame comes out as before, so only the record shows that the main window gave it.
    EXPECT_EQ(Mirror::frame(), mirrorFrame);
    EXPECT_TRUE(asked("windowsOf"));

    // A small focused window falls back to the largest shown window, however small.
    desk.focusWindow(mirrorPid, window);
    // 20 × 10 is under the floor of 50, so the focused window is refused; as the only shown window
    // it then comes back as the main one.
    desk.setWindowFrame(window, small);
    EXPECT_EQ(Mirror::frame(), small);
    // … and to a larger one where there is one, which is then the located window.
    const WindowId larger = desk.addWindow(mirrorPid, big);
    // The next line reads through the result, so an empty one has to end the test here.
    ASSERT_TRUE(Mirror::locate());
    EXPECT_EQ(Mirror::locate()->window, larger);
    // Left in place, it would be found below while the other window is hidden.
    desk.removeWindow(larger);

    // Unmapped and nothing focused: nothing.
    desk.focusWindow(mirrorPid, std::nullopt);
    desk.setWindowShown(window, false);
    EXPECT_FALSE(Mirror::frame());

    // A window that moved is found at its new place on the next call.
    desk.setWindowShown(window, true);
    desk.setWindowFrame(window, {{600, 40}, {390, 820}});
    EXPECT_EQ(Mirror::frame(), (Rect{{600, 40}, {390, 820}}));
}

}  // namespace
}  // namespace zembrin::testing
