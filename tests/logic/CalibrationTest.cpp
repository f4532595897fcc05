/*
 * Checks how dragging a handle changes an AppProfile, and how a running calibration turns such
 * drags into played gestures and a saved profile. The first half works on plain values: a point in
 * an overlay rectangle goes in, a changed profile or a broken-rule flag comes out. The second half
 * drives the shared singletons on a simulated desktop, where time moves only through
 * desk.advance() and the posted finger events show what was played. Those tests call
 * startProgram() before starting a calibration, then drag, press keys, and save or cancel. Until a
 * save succeeds, the dragged points live in a draft apart from the settings in use.
 */
#include <string>
#include <vector>

#include "Actions.h"
#include "Calibration.h"
#include "Console.h"
#include "Fixture.h"
#include "KeyTap.h"
#include "Profiles.h"
#include "Settings.h"
#include "TouchPoints.h"

namespace zembrin::testing {
namespace {

using platform::Button;
using platform::FingerEvent;
using platform::Key;
using platform::Point;
using platform::Rect;

// ------------------------------------------------------------ the handles

const Rect picture{{0, 50}, {400, 800}};  // anywhere in the overlay

// One drag from the built-in profile. The point is in overlay coordinates, so with the picture
// starting at y 50 and 800 high, y 450 means (450 - 50) / 800 = 0.5.
struct DragCase {
    const char* what;
    Handle handle;
    Point at;  // in the overlay
    // A plain function pointer, so the lambdas given here cannot capture. Anything they compare
    // against has to arrive through before, which is how a case shows that a neighbouring field
    // kept its value.
    void (*expect)(const AppProfile& before, const AppProfile& after);
};

TEST(CalibrateTest, EachHandleMovesItsOwnFieldsAndStaysOnThePicture) {
    const AppProfile base = AppProfile::builtIn();  // swipe from y 0.80 up 0.66, to 0.14
    const DragCase cases[] = {
        {"play",
         Handle::play,
         {100, 450},
         [](const AppProfile&, const AppProfile& p) {
             // 100 / 400 = 0.25 across and (450 - 50) / 800 = 0.5 down.
             EXPECT_EQ(p.playPoint, (Point{0.25, 0.5}));
         }},
        {"play onto the bar below the picture",
         Handle::play,
         {-30, 860},
         [](const AppProfile&, const AppProfile& p) {
             // x -30 falls left of the picture and y 860 gives 810 / 800 = 1.0125, so both are
             // clamped into 0 to 1.
             EXPECT_EQ(p.playPoint, (Point{0, 1}));
         }},
        {"play onto the bar above the picture",
         Handle::play,
         {500, 10},
         [](const AppProfile&, const AppProfile& p) {
             EXPECT_EQ(p.playPoint, (Point{1, 0}));
         }},
        {"clean, rounded to the step",
         Handle::clean,
         {123.456, 600},
         [](const AppProfile&, const AppProfile& p) {
             // 123.456 / 400 = 0.30864 is kept to four decimals, while 550 / 800 = 0.6875 already
             // fits the step exactly.
             EXPECT_EQ(p.cleanPoint, (Point{0.3086, 0.6875}));
         }},
        {"hold",
         Handle::hold,
         {200, 250},
         [](const AppProfile&, const AppProfile& p) {
             EXPECT_EQ(p.holdPoint, (Point{0.5, 0.25}));
         }},
        {"the bar's line moves it up and down only",
         Handle::bar,
         {10, 690},
         [](const AppProfile& b, const AppProfile& p) {
             EXPECT_EQ(p.barY, 0.8);
             EXPECT_EQ(p.barLeft, b.barLeft);
             EXPECT_EQ(p.barRight, b.barRight);
         }},
        {"the left end moves along and with the line",
         Handle::barLeft,
         {40, 770},
         [](const AppProfile& b, const AppProfile& p) {
             EXPECT_EQ(p.barLeft, 0.1);
             EXPECT_EQ(p.barY, 0.9);
             EXPECT_EQ(p.barRight, b.barRight);
         }},
        {"the left end stops short of the right one",
         Handle::barLeft,
         {399, 770},
         [](const AppProfile& b, const AppProfile& p) {
             // The pointer at x 399 asks for 0.9975, which would pass the right end. The dragged
             // end gives way and the other one stays, so the bar keeps at least minBarWidth.
             EXPECT_NEAR(p.barLeft, b.barRight - Calibrate::minBarWidth, 1e-12);
         }},
        {"the right end stops short of the left one",
         Handle::barRight,
         {0, 770},
         [](const AppProfile& b, const AppProfile& p) {
             EXPECT_NEAR(p.barRight, b.barLeft + Calibrate::minBarWidth, 1e-12);
         }},
        {"the swipe's start moves with its end held",
         Handle::swipeStart,
         {300, 610},
         [](const AppProfile&, const AppProfile& p) {
             EXPECT_EQ(p.swipeStart, (Point{0.75, 0.7}));
             // The built-in end is 0.80 - 0.66 = 0.14. With the start now at 0.7 the travel has to
             // shrink to 0.56, otherwise moving the start would shift the end too.
             EXPECT_NEAR(p.swipeStart.y - p.swipeTravel, 0.14, 1e-12);
         }},
        {"the swipe's end sets the travel alone",
         Handle::swipeEnd,
         {300, 50},
         [](const AppProfile& b, const AppProfile& p) {
             EXPECT_EQ(p.swipeStart, b.swipeStart);
             // y 50 is the top of the picture, fraction 0, so the travel is the whole way up from
             // the start at 0.8. The pointer's x has no effect.
             EXPECT_NEAR(p.swipeTravel, 0.8, 1e-12);
         }},
        {"the swipe's end below its start travels nothing",
         Handle::swipeEnd,
         {300, 845},
         [](const AppProfile&, const AppProfile& p) { EXPECT_EQ(p.swipeTravel, 0); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const AppProfile after = Calibrate::moved(base, c.handle, picture, c.at);
        c.expect(base, after);
        // Nothing else moved, and the handle is where its gesture touches (or clamped there).
        const AppProfile others = Calibrate::placed(after, base);
        // placed() has to give back base although the handle has moved, so a drag that also
        // altered a field placed() does not take from base would show up here.
        EXPECT_EQ(others, base);
        // The swipe's end and the bar's two ends are left out of this check. For the others the
        // edge has to count as inside: play clamped to {0, 1} sits at (0, 850), the picture's
        // bottom left corner.
        if (c.handle != Handle::swipeEnd && c.handle != Handle::barLeft && c.handle != Handle::barRight) {
            const Point at = Calibrate::where(Touch::marks(after, picture), c.handle);
            EXPECT_TRUE(picture.contains(at));
        }
    }
}

// The profile stores the swipe as if it ran upwards, and a positive nextDirection mirrors it.
// Dragging from 0.25 to 0.95 of the height is therefore stored as start 1 - 0.25 = 0.75 with
// travel 0.7, the same numbers as an upward drag from 0.75 to 0.05. Both directions can then share
// one set of expectations, and the marks must turn the stored values back into the dragged path.
TEST(CalibrateTest, TheSwipeHandlesFollowTheNextEpisodesPathWhicheverWayItGoes) {
    for (double nextDirection : {-1.0, 1.0}) {
        SCOPED_TRACE(nextDirection);
        AppProfile p = AppProfile::builtIn();
        p.nextDirection = nextDirection;
        p = Calibrate::moved(p, Handle::swipeStart, picture, {100, 50 + (nextDirection < 0 ? 0.75 : 0.25) * 800});
        p = Calibrate::moved(p, Handle::swipeEnd, picture, {100, 50 + (nextDirection < 0 ? 0.05 : 0.95) * 800});
        EXPECT_NEAR(p.swipeStart.y, 0.75, 1e-12);
        EXPECT_NEAR(p.swipeTravel, 0.7, 1e-12);
        const Touch::Marks marks = Touch::marks(p, picture);
        EXPECT_EQ(Calibrate::where(marks, Handle::swipeStart), marks.next.from);
        EXPECT_NEAR(marks.next.from.y, 50 + (nextDirection < 0 ? 0.75 : 0.25) * 800, 1e-9);
        EXPECT_NEAR(marks.next.to.y, 50 + (nextDirection < 0 ? 0.05 : 0.95) * 800, 1e-9);
    }
}

// A swipe that is too short is blamed on its end, a bad position on its start. In the last case
// 0.7 - 0.72 = -0.02 lies above the picture, and it is still the start that gets marked, since the
// travel itself is long enough.
TEST(CalibrateTest, TheFlingRulesMarkTheHandleToBlame) {
    struct Case {
        const char* what;
        double startY, travel;
        bool start, end;
    } cases[] = {
        {"sound", 0.8, 0.66, false, false},
        {"too short", 0.8, 0.5, false, true},
        {"landing on the progress bar", 0.85, 0.66, true, false},
        {"running off the top", 0.7, 0.72, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        AppProfile p = AppProfile::builtIn();
        p.swipeStart.y = c.startY;
        p.swipeTravel = c.travel;
        EXPECT_EQ(Calibrate::broken(p, Handle::swipeStart), c.start);
        EXPECT_EQ(Calibrate::broken(p, Handle::swipeEnd), c.end);
        EXPECT_FALSE(Calibrate::broken(p, Handle::play));
        p.swipeStyle = SwipeStyle::scroll;  // no fling, no rule
        EXPECT_FALSE(Calibrate::broken(p, Handle::swipeStart) || Calibrate::broken(p, Handle::swipeEnd));
    }
}

// The line break in the comment must become a space; left as it is, "second line" would stand in
// the file as a line of its own without the comment sign.
TEST(ProfileFileChangesTest, OnlyTheChangedFieldsUnderOneCommentLineAndTheyReadBack) {
    const AppProfile base = AppProfile::builtIn();
    AppProfile p = base;
    p.playPoint = {0.25, 0.5};
    p.barY = 0.9;
    const std::string text = ProfileFile::format(p, base, "made here\nsecond line");
    EXPECT_EQ(text.rfind("# made here second line\n", 0), 0u) << text;
    EXPECT_NE(text.find("\nplayPoint = 0.25 0.5\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nbarY = 0.9\n"), std::string::npos) << text;
    // Counting " = " finds each written field, and works only because the comment line holds no
    // such text. Two changed fields must give two, so a field equal to base that was written
    // anyway is caught.
    int fields = 0;
    for (std::size_t at = text.find(" = "); at != std::string::npos; at = text.find(" = ", at + 1)) ++fields;
    EXPECT_EQ(fields, 2) << text;
    // Parsing starts from the same base the text was compared with, since the fields left out can
    // only come from there.
    auto parsed = ProfileFile::parse(text, base);
    EXPECT_FALSE(parsed.problem);
    EXPECT_EQ(parsed.profile, p);
}

// ------------------------------------------------------------ the service

class CalibrationTest : public ZembrinTest {
protected:
    /// A letterboxed mirroring window: 400 × 900 at (100, 50) around a 400 × 800 picture at y 100.
    static inline const Rect window{{100, 50}, {400, 900}};
    // Follows from the window and the aspect of 0.5 set in the constructor: 400 wide makes 800
    // high, and the spare 100 of the window's 900 is split into bars of 50, so the picture begins
    // at y 50 + 50 = 100.
    static inline const Rect onScreen{{100, 100}, {400, 800}};

    CalibrationTest() {
        Settings::shared().profile.pictureAspect = 0.5;
        desk.moveCursor({900, 700});
    }
    /// What start-up wires: the tap and the mirroring window's front state.
    void startProgram(bool mirrorInFront = true) {
        launchMirror(mirrorInFront, window);
        // Losing the front resets the tap.
        MirrorState::shared().onFrontChange = [](bool front) {
            if (!front) KeyTap::shared().reset();
        };
        MirrorState::shared().start();
        ASSERT_TRUE(KeyTap::shared().start());
        Calibration::shared().report = [this](const std::string& line) { said.push_back(line); };
        Profiles::shared().report = [this](const std::string& line) { said.push_back(line); };
    }
    Calibration& calibration() { return Calibration::shared(); }
    /// Drags a handle to a point of the picture, given as fractions.
    void dragTo(Handle handle, Point fraction) {
        // The overlay covers just the picture, so its rectangle starts at (0, 0) and not at the
        // screen position. Fraction {0.25, 0.3} becomes (100, 240) here and (200, 340) on the
        // screen.
        const Rect local = TouchPoints::shared().picture.get();
        calibration().drag(handle,
                           {local.minX() + fraction.x * local.width(), local.minY() + fraction.y * local.height()});
    }
    /// Where the program pressed and moved the finger since the last look.
    std::vector<Point> touches() {
        // Lifts are dropped, so a tap yields one point, and a swipe yields its path with the press
        // first and the last move at the end. Reading clears the records, so a second call without
        // a new gesture returns nothing.
        std::vector<Point> at;
        for (const auto& p : desk.posted())
            if (p.kind == sim::Posted::Kind::finger && p.finger != FingerEvent::up) at.push_back(p.point);
        desk.clearRecords();
        return at;
    }
    std::string savedText(const std::string& name) {
        auto read = desk.read(name, ProfileFile::maxBytes);
        return read.outcome == platform::FileRead::Outcome::ok ? read.bytes : "<none>";
    }
    // The simulated desktop returns true when the program takes the key for itself, so both halves
    // of the press must be kept from the phone.
    void tap(Key key) {
        EXPECT_TRUE(desk.keyDown(key));
        EXPECT_TRUE(desk.keyUp(key));
    }

    std::vector<std::string> said;
};

// The refusal must leave no trace except one reported line: no calibration, no overlay, and a
// space bar that still reaches the other application.
TEST_F(CalibrationTest, WithNoMirroringWindowInFrontItSaysSoOnceAndDoesNothing) {
    startProgram(false);
    activateOther();
    EXPECT_FALSE(calibration().start());
    EXPECT_FALSE(calibration().active());
    ASSERT_EQ(said.size(), 1u);
    EXPECT_NE(said[0].find("no mirroring window is in front"), std::string::npos);
    EXPECT_EQ(desk.overlay(), nullptr);
    EXPECT_FALSE(desk.keyDown(Key::space)) << "interception is on, but not for another window";
}

TEST_F(CalibrationTest, TheOverlayShowsWhileCalibratingAndGoesWithACancel) {
    startProgram();
    ASSERT_TRUE(calibration().start());
    ASSERT_NE(desk.overlay(), nullptr);
    EXPECT_TRUE(desk.overlay()->visible) << "the marks show although the user never asked for them";
    // In screen coordinates the picture starts at (100, 100). An origin of (0, 0) shows that the
    // overlay's own coordinates are used.
    EXPECT_EQ(TouchPoints::shared().picture.get(), (Rect{{0, 0}, {400, 800}}))
        << "the overlay covers the picture alone";
    dragTo(Handle::play, {0.25, 0.25});
    EXPECT_EQ(Calibration::profile().playPoint, (Point{0.25, 0.25}));
    EXPECT_EQ(Settings::shared().profile.playPoint, AppProfile::builtIn().playPoint) << "nothing in use yet";

    // Cancelling drops the draft without touching the settings or the stored files. Escape is
    // taken only while the calibration runs, so the same key passes through a moment later.
    EXPECT_TRUE(desk.keyDown(Key::escape));
    desk.keyUp(Key::escape);
    EXPECT_FALSE(calibration().active());
    EXPECT_FALSE(desk.overlay()->visible);
    EXPECT_EQ(Calibration::profile(), Settings::shared().profile) << "the marks are back";
    EXPECT_TRUE(desk.names().empty()) << "nothing written";
    EXPECT_FALSE(desk.keyDown(Key::escape)) << "Escape is the phone's again";

    TouchPoints::shared().show(true);  // marks the user shows stay after a calibration
    calibration().start();
    calibration().cancel();
    EXPECT_TRUE(desk.overlay()->visible);
}

TEST_F(CalibrationTest, EveryPadKeyPlaysItsGestureAtTheDraggedPoints) {
    startProgram();
    Settings::shared().enabled = false;  // calibrating needs no interception: the pad keys are its own
    ASSERT_TRUE(calibration().start());
    dragTo(Handle::play, {0.25, 0.3});
    dragTo(Handle::clean, {0.1, 0.95});
    dragTo(Handle::hold, {0.2, 0.6});
    dragTo(Handle::bar, {0.9, 0.7});
    dragTo(Handle::swipeStart, {0.3, 0.75});
    dragTo(Handle::swipeEnd, {0.9, 0.05});
    const AppProfile& draft = calibration().draft();
    // The expected points come from the draft and the screen rectangle, not the overlay's, because
    // the finger is posted in screen coordinates. Play at {0.25, 0.3} gives 100 + 0.25 * 400 = 200
    // and 100 + 0.3 * 800 = 340.
    const Touch::Marks marks = Touch::marks(draft, onScreen);
    EXPECT_EQ(marks.play, (Point{200, 340}));
    desk.clearRecords();

    tap(Key::space);
    desk.advance(1);
    EXPECT_EQ(touches(), (std::vector<Point>{marks.play}));
    tap(Key::f);
    desk.advance(1);
    EXPECT_EQ(touches(), (std::vector<Point>{marks.clean}));

    EXPECT_TRUE(desk.keyDown(Key::right));
    desk.advance(1);  // held past the long press
    EXPECT_EQ(touches(), (std::vector<Point>{marks.hold}));
    EXPECT_TRUE(desk.keyUp(Key::right));
    desk.advance(1);
    // Drops whatever the release posted, so the loop below starts with the quick press of the
    // right key, which seeks where the long press held.
    desk.clearRecords();

    for (const auto& [key, path] : {std::pair{Key::right, marks.seekForward}, std::pair{Key::left, marks.seekBack},
                                    std::pair{Key::down, marks.next}, std::pair{Key::up, marks.previous}}) {
        tap(key);
        // Lets each gesture run to its end before the next key, so that the last recorded point is
        // the end of this path.
        desk.advance(1);
        auto at = touches();
        ASSERT_FALSE(at.empty());
        EXPECT_EQ(at.front(), path.from);
        EXPECT_EQ(at.back(), path.to);
    }
    EXPECT_NEAR(marks.next.from.y, 100 + 0.75 * 800, 1e-9);
    EXPECT_NEAR(marks.next.to.y, 100 + 0.05 * 800, 1e-9);
    EXPECT_FALSE(desk.leftButtonHeld());

    // Other input is the phone's: side buttons, other keys, a pad key with a modifier.
    EXPECT_FALSE(desk.buttonDown(Button::back));
    EXPECT_FALSE(desk.buttonUp(Button::back));
    EXPECT_FALSE(desk.keyDown(Key::other));
    EXPECT_FALSE(desk.keyDown(Key::space, platform::modifier::shift));
    desk.advance(1);
    EXPECT_TRUE(touches().empty());
}

TEST_F(CalibrationTest, ASwipeThatBreaksTheFlingRulesNeverPlaysAndSaysWhy) {
    startProgram();
    ASSERT_TRUE(calibration().start());
    // The start stays at the built-in 0.8, so an end at 0.5 leaves 0.8 - 0.5 = 0.3. The later drag
    // to 0.1 gives 0.7, which the rules accept.
    dragTo(Handle::swipeEnd, {0.5, 0.5});  // 0.3 of travel: no page turns on that
    EXPECT_TRUE(Calibrate::broken(calibration().draft(), Handle::swipeEnd));
    desk.clearRecords();
    tap(Key::down);
    desk.advance(1);
    EXPECT_TRUE(touches().empty());
    EXPECT_NE(calibration().message().find("swipeTravel"), std::string::npos) << calibration().message();
    ASSERT_FALSE(said.empty());

    calibration().askName();  // nor can it be saved
    EXPECT_FALSE(calibration().asking());
    calibration().tryOut();
    desk.advance(1);
    EXPECT_TRUE(touches().empty());

    dragTo(Handle::swipeEnd, {0.5, 0.1});
    EXPECT_TRUE(calibration().message().empty()) << "a drag clears the complaint";
    calibration().tryOut();  // 试一下: the handle last dragged, a swipe
    desk.advance(1);
    EXPECT_FALSE(touches().empty());
}

TEST_F(CalibrationTest, SavingWritesOnlyTheMovedFieldsPutsThemInUseAndTheyOutlastARestart) {
    startProgram();
    ASSERT_TRUE(calibration().start());
    dragTo(Handle::play, {0.25, 0.3});
    // Moves two fields, the left end and the height of the line, so both barLeft and barY are
    // expected in the file.
    dragTo(Handle::barLeft, {0.1, 0.9});
    desk.keyDown(Key::enter);
    desk.keyUp(Key::enter);
    ASSERT_TRUE(calibration().asking());
    EXPECT_EQ(calibration().suggestedName(), "我的手机");
    EXPECT_FALSE(desk.keyDown(Key::space, platform::modifier::control));
    ASSERT_TRUE(calibration().save("我的手机"));

    const std::string text = savedText("我的手机");
    EXPECT_EQ(text.rfind("# Calibrated on the phone", 0), 0u) << text;
    EXPECT_NE(text.find("playPoint = 0.25 0.3\n"), std::string::npos) << text;
    EXPECT_NE(text.find("barLeft = 0.1\n"), std::string::npos) << text;
    EXPECT_NE(text.find("barY = 0.9\n"), std::string::npos) << text;
    // The fixture sets pictureAspect to 0.5 in the settings, which makes it a candidate for being
    // written by mistake.
    EXPECT_EQ(text.find("pictureAspect"), std::string::npos) << "this run's choices are not the profile's";
    EXPECT_EQ(text.find("holdPoint"), std::string::npos) << text;
    EXPECT_FALSE(calibration().active());
    EXPECT_EQ(Profiles::shared().inUse(), "我的手机");
    EXPECT_EQ(Settings::shared().profile.playPoint, (Point{0.25, 0.3}));

    restart();
    // Called without a name, so the profile has to be found from what the save left behind.
    Profiles::shared().start();
    EXPECT_EQ(Profiles::shared().inUse(), "我的手机");
    EXPECT_EQ(Settings::shared().profile.playPoint, (Point{0.25, 0.3}));
    EXPECT_EQ(Settings::shared().profile.barY, 0.9);
}

// Saving under the same name replaces the file, so fields that were not dragged must be written
// again. cooldown and holdPoint match the loaded profile, and comparing with that one instead of
// the built-in values would lose them.
TEST_F(CalibrationTest, AProfileFromAFileIsOfferedUnderItsNameAndKeepsItsOtherFields) {
    desk.writeProfileFile("pixel", "name = 我的 App\ncooldown = 0.6\nholdPoint = 0.7 0.55\n");
    startProgram();
    Profiles::shared().start("pixel");
    ASSERT_TRUE(calibration().start());
    EXPECT_EQ(calibration().suggestedName(), "pixel");
    dragTo(Handle::play, {0.4, 0.4});
    ASSERT_TRUE(calibration().save("pixel"));
    const std::string text = savedText("pixel");
    for (const char* line :
         {"name = 我的 App\n", "cooldown = 0.6\n", "holdPoint = 0.7 0.55\n", "playPoint = 0.4 0.4\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line << " in\n" << text;
    EXPECT_NE(text.find("starting from profile pixel"), std::string::npos) << text;
    EXPECT_EQ(Settings::shared().profile.cooldown, 0.6);
}

TEST_F(CalibrationTest, ANameThatIsNoProfileNameOrAFailedWriteKeepsTheCalibrationOpen) {
    startProgram();
    ASSERT_TRUE(calibration().start());
    dragTo(Handle::play, {0.25, 0.3});
    for (const std::string& name :
         std::vector<std::string>{"", "../escape", "a/b", ".hidden", "-x", "builtin", std::string(65, 'a')}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(calibration().save(name));
        EXPECT_TRUE(calibration().active());
        EXPECT_NE(calibration().message().find("cannot name a profile"), std::string::npos);
    }
    EXPECT_TRUE(desk.names().empty());

    desk.failProfileWrites("No space left on device");
    // Forgets what the refused names may have reported, so that the single line expected below
    // belongs to the failed write.
    said.clear();
    EXPECT_FALSE(calibration().save("mine"));
    EXPECT_TRUE(calibration().active());
    EXPECT_EQ(calibration().draft().playPoint, (Point{0.25, 0.3})) << "nothing lost";
    ASSERT_EQ(said.size(), 1u);
    EXPECT_NE(said[0].find("/sim/profiles/mine.conf: No space left on device"), std::string::npos) << said[0];
    EXPECT_EQ(Profiles::shared().inUse(), Profiles::builtInName);

    // An empty message turns the simulated failure off. The same draft is then saved without
    // another drag, which shows that a failed attempt can simply be repeated.
    desk.failProfileWrites("");
    EXPECT_TRUE(calibration().save("mine"));
    EXPECT_EQ(Profiles::shared().inUse(), "mine");
}

}  // namespace
}  // namespace zembrin::testing
