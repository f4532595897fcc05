/*
 * Covers profile files and the profile in use. The first tests turn an AppProfile into text and
 * back with ProfileFile, where a bad text gives a Problem naming line and field. The later ones
 * run Profiles on a simulated desktop: start() or choose() picks a name, its file is read into the
 * profile that Settings holds, polling picks up edits, and messages go out through the report
 * callback. Gestures and the menu then follow that profile. Time is simulated, so an edited file
 * takes effect only after desk.advance().
 */
#include <gmock/gmock.h>

#include "Actions.h"
#include "App.h"
#include "Fixture.h"
#include "Profiles.h"
#include "Settings.h"

namespace zembrin::testing {
namespace {

using platform::Point;
using ::testing::HasSubstr;

// --- the file format --------------------------------------------------------

TEST(ProfileFileTest, WrittenProfileReadsBackWhole) {
    // Starts from the built-in profile and changes fields of each kind: text, whole number,
    // fraction, point, style and ratio. The values must also pass the checks in parse, or the
    // reading back would fail for another reason.
    AppProfile tuned = AppProfile::builtIn();
    tuned.id = "pixel-7";
    tuned.name = "红果短剧 Pixel";
    tuned.steps = 12;
    tuned.stepInterval = 0.02;
    tuned.nextDirection = 1;
    tuned.barY = 0.9;
    tuned.playPoint = {0.25, 0.1};
    tuned.swipeStyle = SwipeStyle::scroll;
    tuned.swipeStart = {0.4, 0.8};
    tuned.pictureAspect = 9.0 / 20;
    const std::string text = ProfileFile::format(tuned);
    // Parsed over a default AppProfile and not over tuned, so the changed values can come back
    // only through the text.
    auto parsed = ProfileFile::parse(text, AppProfile{});
    ASSERT_FALSE(parsed.problem) << parsed.problem->describe();
    EXPECT_EQ(parsed.profile, tuned);
    // The built-in profile as a file names every field, one line each.
    EXPECT_THAT(ProfileFile::format(AppProfile::builtIn()), HasSubstr("\nplayPoint = 0.5 0.45\n"));
    // The line breaks on both sides make this match a whole line, not a part of a longer one.
    EXPECT_THAT(ProfileFile::format(AppProfile::builtIn()), HasSubstr("\nswipeStyle = drag\n"));
}

// Each case edits a copy of the built-in profile by hand and expects parse to give the same, so a
// field the text does not name has to keep its built-in value.
TEST(ProfileFileTest, PartialFilesKeepTheBuiltInValuesAndAcceptEditorHabits) {
    const struct {
        const char* what;
        std::string text;
        std::function<void(AppProfile&)> expect;
    } cases[] = {
        {"empty", "", [](AppProfile&) {}},
        {"comments and blanks only", "# nothing yet\n\n   \n\t# indented\n", [](AppProfile&) {}},
        {"one point", "playPoint = 0.48 0.52\n",
         [](AppProfile& p) {
             p.playPoint = {0.48, 0.52};
         }},
        {"comma and no spaces", "holdPoint=0.8,0.6",
         [](AppProfile& p) {
             p.holdPoint = {0.8, 0.6};
         }},
        {"Windows line ends, byte-order mark",
         "\xEF\xBB\xBF"
         "barY = 0.9\r\nname = 抖音\r\n",
         [](AppProfile& p) {
             // In the text above, the byte-order mark stands in a literal of its own: a hex escape
             // takes in all hex digits that follow, and the b and a of barY are such digits.
             p.barY = 0.9;
             p.name = "抖音";
         }},
        {"plus sign, exponent, ends of the range", "barLeft = +0\nbarRight = 1\nseekSeconds = 1e1\n",
         [](AppProfile& p) {
             // Both ends of the range 0 to 1 are allowed, and 1e1 is read as 10.
             p.barLeft = 0;
             p.barRight = 1;
             p.seekSeconds = 10;
         }},
        {"ratio as W:H", "pictureAspect = 9:20", [](AppProfile& p) { p.pictureAspect = 9.0 / 20; }},
        {"ratio 0: the window's own", "pictureAspect = 0", [](AppProfile& p) { p.pictureAspect = 0; }},
        {"scroll swipes", "swipeStyle = scroll", [](AppProfile& p) { p.swipeStyle = SwipeStyle::scroll; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto parsed = ProfileFile::parse(c.text, AppProfile::builtIn());
        ASSERT_FALSE(parsed.problem) << parsed.problem->describe();
        AppProfile expected = AppProfile::builtIn();
        c.expect(expected);
        EXPECT_EQ(parsed.profile, expected);
    }
}

TEST(ProfileFileTest, EveryKindOfBadFileIsNamedByLineAndField) {
    const struct {
        const char* what;
        // A std::string, not a const char*, because the NUL case needs its length given: "id = a",
        // the NUL and "b" make 8 bytes, and a plain literal would end at the NUL.
        std::string text;
        ProfileFile::Problem problem;
    } cases[] = {
        {"unknown key", "barY = 0.8\nplaypoint = 0.5 0.5\n", {2, "playpoint", "no such field"}},
        {"fraction above 1", "# tuned\nbarY = 1.5\n", {2, "barY", "1.5 is outside 0…1"}},
        {"fraction below 0", "swipeTravel = -0.1", {1, "swipeTravel", "-0.1 is outside 0…1"}},
        {"point off the picture", "cleanPoint = 0.5 1.2", {1, "cleanPoint", "y 1.2 is outside 0…1"}},
        {"point with one number", "cleanPoint = 0.5", {1, "cleanPoint", "\"0.5\" is not two numbers (x y)"}},
        {"count of zero", "steps = 0", {1, "steps", "0 is not positive"}},
        {"negative count", "steps = -3", {1, "steps", "-3 is not positive"}},
        {"count with a fraction", "steps = 2.5", {1, "steps", "2.5 is not a whole number"}},
        {"endless swipe",
         "steps = 1000\nstepInterval = 0.5",
         {2, "stepInterval", "steps × stepInterval makes a swipe longer than 5 s"}},
        {"zero interval", "stepInterval = 0", {1, "stepInterval", "0 is not positive"}},
        {"negative cool-down", "cooldown = -1", {1, "cooldown", "-1 is not positive"}},
        {"NaN", "barY = nan", {1, "barY", "NaN is not a number"}},
        {"NaN in a point", "playPoint = 0.5 NaN", {1, "playPoint", "NaN is not a number"}},
        {"infinity", "episodeSecs = inf", {1, "episodeSecs", "\"inf\" is not a finite number"}},
        {"duplicated key", "barY = 0.8\n\nbarY = 0.9\n", {3, "barY", "set twice (first on line 1)"}},
        {"not UTF-8", "name = caf\xE9\n", {1, "name", "the text is not UTF-8"}},
        {"overlong UTF-8", "# \xC0\xAF\n", {1, "", "the text is not UTF-8"}},
        {"NUL byte", std::string("id = a\0b", 8), {1, "id", "the text has a NUL byte"}},
        {"too large",
         std::string(ProfileFile::maxBytes + 1, '#'),
         {0, "", "the file is larger than 64 KB: not a profile"}},
        {"no equals sign", "barY 0.8", {1, "", "\"barY 0.8\" is not \"field = value\""}},
        {"no key", " = 3", {1, "", "no field name before '='"}},
        {"empty value", "name =", {1, "name", "is empty"}},
        {"words for a number", "seekSeconds = five", {1, "seekSeconds", "\"five\" is not a number"}},
        {"direction not a sign", "nextDirection = 2", {1, "nextDirection", "2 is neither 1 nor -1"}},
        {"unknown swipe style", "swipeStyle = fling", {1, "swipeStyle", "\"fling\" is neither drag nor scroll"}},
        {"bar ends crossed", "barLeft = 0.95", {1, "barLeft", "barLeft (0.95) must lie left of barRight (0.92)"}},
        {"negative ratio", "pictureAspect = -1", {1, "pictureAspect", "-1 is negative"}},
        {"ratio beyond any number",
         "pictureAspect = 1e308:1e-308",
         {1, "pictureAspect", "\"1e308:1e-308\" is not a ratio a screen can have"}},
        // A drag swipe must turn a page on its distance alone should a slow link lose the fling.
        {"swipe too short",
         "# mine\nswipeTravel = 0.4",
         {2, "swipeTravel",
          "0.4 is under 0.65: a page must turn on the distance alone when a slow link loses the fling"}},
        {"swipe off the picture",
         "swipeTravel = 0.75\nswipeStart = 0.5 0.7",
         {2, "swipeStart", "y 0.7 leaves less room than swipeTravel (0.75): the finger would run off the picture"}},
        {"swipe off the picture by the built-in start",
         "swipeTravel = 0.85",
         {1, "swipeTravel",
          "swipeStart y 0.8 leaves less room than swipeTravel (0.85): the finger would run off the picture"}},
        {"swipe landing on the bar",
         "swipeStart = 0.5 0.9",
         {1, "swipeStart", "y 0.9 is below 0.8: the finger must land above the progress bar"}},
        {"swipe drawn out",
         "steps = 40\nstepInterval = 0.025",
         {2, "stepInterval", "the finger moves 0.66 of the picture per second, under 0.9: too slow for a fling"}},
        {"a scroll profile turned into a drag",
         "swipeTravel = 0.3\nswipeStyle = drag",
         {1, "swipeTravel",
          "0.3 is under 0.65: a page must turn on the distance alone when a slow link loses the fling"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto parsed = ProfileFile::parse(c.text, AppProfile::builtIn());
        // Ends the test here when a bad text was accepted, since the lines below read through the
        // optional.
        ASSERT_TRUE(parsed.problem);
        EXPECT_EQ(*parsed.problem, c.problem) << parsed.problem->describe();
        // Holds even where an earlier line was good: in the unknown-key case barY = 0.8 is dropped
        // along with the rest.
        EXPECT_EQ(parsed.profile, AppProfile::builtIn()) << "a bad file changes nothing";
    }
    EXPECT_EQ((ProfileFile::Problem{3, "barY", "1.5 is outside 0…1"}.describe()),
              "line 3, field barY: 1.5 is outside 0…1");
}

// A name becomes part of a file's path, as in /sim/profiles/mine.conf, so separators and a leading
// dot are refused. Dots further in and letters beyond ASCII are fine, but the text has to be
// UTF-8, which a lone \xE9 is not.
TEST(ProfileFileTest, NamesAreNeverPaths) {
    for (const char* good : {"pixel7", "红果-Pixel_7.v2", "a"}) EXPECT_TRUE(ProfileFile::isName(good)) << good;
    for (const char* bad : {"", "../x", "a/b", ".hidden", "-x", "a b", "a\\b", "caf\xE9", "a,b"})
        EXPECT_FALSE(ProfileFile::isName(bad)) << bad;
    EXPECT_FALSE(ProfileFile::isName(std::string(65, 'a')));
}

// --- the profile in use -----------------------------------------------------

class ProfilesTest : public ZembrinTest {
protected:
    // Messages are collected from the beginning, so a test also sees what start() reports.
    ProfilesTest() { useMessages(); }
    void useMessages() {
        Profiles::shared().report = [this](const std::string& m) { messages.push_back(m); };
    }
    // Ends one run of the program and begins the next. The desktop stays, and with it the profile
    // files and the stored choice. The callback is set again before a test calls start(), and
    // messages from the earlier run are kept in the list.
    void restartProgram() {
        restart();
        useMessages();
    }
    // Asks Settings::shared() on each call, so it also gives the current profile after a restart.
    static const AppProfile& profile() { return Settings::shared().profile; }
    // Reads the settings store and not Profiles, so it shows what the next run will find.
    static std::string storedChoice() { return Profiles::storedChoice(Context::current().platform().settingsStore); }
    std::vector<std::string> messages;
};

// Three runs over the same desktop: nothing stored, a name given on the command line, and no name
// again. The third can know pixel7 only from the store, which shows that the second run saved it.
TEST_F(ProfilesTest, StoredChoiceIsReadAtStartAndTheCommandLineReplacesIt) {
    desk.writeProfileFile("pixel7", "name = 红果 Pixel\nplayPoint = 0.5 0.4\n");
    desk.writeProfileFile("tablet", "barY = 0.95\n");

    Profiles::shared().start();  // nothing stored: the built-in profile
    EXPECT_EQ(Profiles::shared().chosen(), "builtin");
    EXPECT_EQ(profile(), AppProfile::builtIn());

    restartProgram();
    Profiles::shared().start("pixel7");  // --profile pixel7
    EXPECT_EQ(profile().name, "红果 Pixel");
    EXPECT_EQ(profile().playPoint, (Point{0.5, 0.4}));
    // The file does not set barY, so the built-in value shows through.
    EXPECT_EQ(profile().barY, AppProfile::builtIn().barY);
    EXPECT_EQ(storedChoice(), "pixel7");

    restartProgram();
    Profiles::shared().start();
    EXPECT_EQ(Profiles::shared().inUse(), "pixel7");
    EXPECT_EQ(profile().name, "红果 Pixel");
    // messages.front() is evaluated only when the check fails, so the empty list does no harm.
    EXPECT_TRUE(messages.empty()) << messages.front();
}

// Follows one file through a good edit, a bad one and a repair, with the last good profile in use
// throughout.
TEST_F(ProfilesTest, AnEditIsPickedUpWithinAPollAndABadEditKeepsTheLastGoodProfile) {
    desk.writeProfileFile("mine", "barY = 0.8\n");
    Profiles::shared().start("mine");
    ASSERT_EQ(profile().barY, 0.8);
    int notices = 0;
    // Subscribed after start(), so loading the file for the first time is not counted.
    Settings::shared().subscribe([&] { ++notices; });

    desk.writeProfileFile("mine", "barY = 0.85\n");
    desk.advance(Profiles::pollInterval);
    EXPECT_EQ(profile().barY, 0.85);
    EXPECT_EQ(notices, 1) << "the views hear of the new profile";

    // The second line is both a repeat and out of range; the repeat is what gets reported.
    desk.writeProfileFile("mine", "barY = 0.85\nbarY = 1.85\n");
    desk.advance(5 * Profiles::pollInterval);
    EXPECT_EQ(profile().barY, 0.85);
    EXPECT_EQ(messages, (std::vector<std::string>{
                            "Zembrin: profile file /sim/profiles/mine.conf, line 2, field barY: set twice (first on "
                            "line 1); keeping profile mine."}))
        << "one message, however many polls see the same file";

    // Counted after the bad text has been read. Polls go on, but they must notice that the file is
    // the same without reading its text again, even though that text was refused.
    const int reads = desk.profileReads();
    desk.advance(5 * Profiles::pollInterval);
    EXPECT_EQ(desk.profileReads(), reads) << "an unchanged file is not read again";

    // A message about a bad file is followed by one when it reads well again; the good edit
    // further up gave none.
    desk.writeProfileFile("mine", "barY = 0.7\n");
    desk.advance(Profiles::pollInterval);
    EXPECT_EQ(profile().barY, 0.7);
    // messages[1] below needs two entries.
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[1], "Zembrin: /sim/profiles/mine.conf reads well again; in use.");
}

// No earlier file was good in this run, so the built-in profile is what is kept and what the
// message names. Further polls must not repeat the message.
TEST_F(ProfilesTest, AnUnreadableOrBadFileAtStartLeavesTheBuiltInProfileWithOneMessage) {
    desk.writeProfileFile("locked", "barY = 0.8\n");
    desk.makeProfileFileUnreadable("locked");
    Profiles::shared().start("locked");
    desk.advance(3);
    EXPECT_EQ(profile(), AppProfile::builtIn());
    EXPECT_EQ(messages, (std::vector<std::string>{"Zembrin: profile file /sim/profiles/locked.conf: cannot be read "
                                                  "(Permission denied); keeping the built-in profile."}));
    EXPECT_EQ(storedChoice(), "locked") << "the choice is kept for when the file is fixed";
}

TEST_F(ProfilesTest, AStoredChoiceWhoseFileHasGoneFallsBackToTheBuiltInProfile) {
    desk.writeProfileFile("old", "barY = 0.8\n");
    // Stores the choice, so that the next run starts from a name whose file is gone.
    Profiles::shared().start("old");
    desk.removeProfileFile("old");
    restartProgram();
    Profiles::shared().start();
    desk.advance(3);
    EXPECT_EQ(profile(), AppProfile::builtIn());
    EXPECT_EQ(messages, (std::vector<std::string>{"Zembrin: the profile old chosen earlier is gone (no file "
                                                  "/sim/profiles/old.conf); using the built-in profile."}));

    // The choice is still old, but the menu has to show what is in use, and entry 0 is the
    // built-in profile.
    for (const auto& item : MenuContent::build()) {
        if (item.label == "选择配置") {
            EXPECT_EQ(item.selected(), 0) << "the check is on the profile in use";
        }
    }

    // The fallback does not give up the choice, so the missing file is still watched for. 0.75
    // differs from the earlier 0.8, which shows that the new text was read.
    desk.writeProfileFile("old", "barY = 0.75\n");  // put back: taken up again
    desk.advance(Profiles::pollInterval);
    EXPECT_EQ(profile().barY, 0.75);
}

// Two absences of different length. One missed poll leaves the profile in place without a message;
// five end in the built-in profile and one message.
TEST_F(ProfilesTest, TheChosenFileDeletedWhileRunningGivesTheBuiltInProfileOnceItStaysGone) {
    desk.writeProfileFile("mine", "barY = 0.8\n");
    Profiles::shared().start("mine");

    // Saved by moving the old file away and writing a new one: missing for one poll only.
    desk.removeProfileFile("mine");
    desk.advance(Profiles::pollInterval);
    desk.writeProfileFile("mine", "barY = 0.82\n");
    desk.advance(Profiles::pollInterval);
    // 0.82 and not 0.8 proves that the new file was read and the old profile not merely kept.
    EXPECT_EQ(profile().barY, 0.82);
    EXPECT_TRUE(messages.empty());

    desk.removeProfileFile("mine");
    desk.advance(5 * Profiles::pollInterval);
    EXPECT_EQ(profile(), AppProfile::builtIn());
    EXPECT_EQ(messages, (std::vector<std::string>{
                            "Zembrin: the profile file /sim/profiles/mine.conf is gone; using the built-in profile."}));
}

TEST_F(ProfilesTest, CommandLineChoicesLieOverEveryProfilePutInUse) {
    desk.writeProfileFile("mine", "swipeStyle = drag\npictureAspect = 0.5\nbarY = 0.8\n");
    auto& profiles = Profiles::shared();
    // Set before start(), which puts the first profile in use. The file asks for drag and 0.5, so
    // scroll and 0.45 can come only from these two.
    profiles.swipeStyle = SwipeStyle::scroll;
    profiles.pictureAspect = 0.45;
    profiles.start("mine");
    EXPECT_EQ(profile().swipeStyle, SwipeStyle::scroll);
    EXPECT_EQ(profile().pictureAspect, 0.45);

    // The new text no longer names the style or the ratio. Both must stay as chosen while barY
    // follows the file, so the choices are laid over each profile anew when it is read.
    desk.writeProfileFile("mine", "barY = 0.9\n");
    desk.advance(Profiles::pollInterval);
    EXPECT_EQ(profile().barY, 0.9);
    EXPECT_EQ(profile().swipeStyle, SwipeStyle::scroll);
    EXPECT_EQ(profile().pictureAspect, 0.45);

    // The built-in profile gets them as well, although it comes from no file.
    profiles.choose("builtin");
    EXPECT_EQ(profile().swipeStyle, SwipeStyle::scroll);
    EXPECT_EQ(profile().barY, AppProfile::builtIn().barY);
}

TEST_F(ProfilesTest, AnEditedFileMovesTheNextGesture) {
    desk.writeProfileFile("mine", "playPoint = 0.5 0.45\n");
    Profiles::shared().start("mine");
    launchMirror();  // 400 × 800 at (100, 50)
    Actions::shared().clickPlay();
    desk.advance(1);
    // The play point is a share of the picture: 100 + 0.5 × 400 = 300 across and 50 + 0.45 × 800 =
    // 410 down.
    EXPECT_EQ(desk.posted()[1].point, (Point{300, 410}));

    desk.writeProfileFile("mine", "playPoint = 0.25 0.5\n");
    // The poll has to run before the click, as the gesture uses the profile in force when it is
    // made.
    desk.advance(Profiles::pollInterval);
    // Otherwise index 1 would still be an event of the first click.
    desk.clearRecords();
    Actions::shared().clickPlay();
    desk.advance(1);
    // 100 + 0.25 × 400 = 200 and 50 + 0.5 × 800 = 450.
    EXPECT_EQ(desk.posted()[1].point, (Point{200, 450}));
}

// Takes the picker from listing the files through choosing, restarting and refusing a bad file,
// back to the built-in profile.
TEST_F(ProfilesTest, ThePickerOffersTheFilesAndStoresTheChoice) {
    desk.writeProfileFile("tablet", "name = 平板\n");
    desk.writeProfileFile("pixel7", "name = Pixel\n");
    // The name builtin is reserved for the built-in profile, so a file called that is left out of
    // the list. The two after it fail the rule for names.
    desk.writeProfileFile("builtin", "name = never offered\n");
    desk.writeProfileFile(".hidden", "name = not a name\n");
    desk.writeProfileFile("with space", "name = not a name either\n");
    Profiles::shared().start();
    // What --profile's "there is no profile" message lists too.
    EXPECT_EQ(Profiles::choosable(*os().profileFiles), (std::vector<std::string>{"pixel7", "tablet"}));

    // Builds the menu afresh on each call, so files written since are offered too.
    auto picker = [] {
        for (auto& item : MenuContent::build())
            if (item.label == "选择配置") return item;
        // The lambda has to return an item, so a missing picker is recorded as a failure and an
        // empty item given; an ASSERT would need a function without a result.
        ADD_FAILURE() << "no picker";
        return MenuItem{};
    };
    // Gives the whole label that begins with the fixed words. rfind from position 0 can match only
    // at the start, which makes it a prefix test.
    auto line = [] {
        for (auto& item : MenuContent::build())
            if (item.label.rfind("当前 App：", 0) == 0) return item.label;
        return std::string();
    };
    MenuItem menu = picker();
    EXPECT_EQ(menu.kind, MenuItem::Kind::picker);
    // The built-in profile comes first and the files follow by name, whatever order they were
    // written in, so tablet has index 2.
    EXPECT_EQ(menu.choices, (std::vector<std::string>{"内置配置", "pixel7", "tablet"}));
    EXPECT_EQ(menu.selected(), 0);
    EXPECT_EQ(line(), "当前 App：红果短剧");

    menu.select(2);
    EXPECT_EQ(Profiles::shared().chosen(), "tablet");
    // The item kept from before the choice answers with the new index, so selected() looks the
    // choice up when called.
    EXPECT_EQ(menu.selected(), 2);
    // Shows the name set inside the file, while the picker and the store use the file's own name.
    EXPECT_EQ(line(), "当前 App：平板");
    EXPECT_EQ(storedChoice(), "tablet");
    menu.select(7);  // no such choice: ignored
    EXPECT_EQ(Profiles::shared().chosen(), "tablet");

    restartProgram();
    Profiles::shared().start();
    EXPECT_EQ(line(), "当前 App：平板");
    EXPECT_EQ(picker().selected(), 2);

    desk.writeProfileFile("broken", "barY = 2\n");
    // Fetched again because the new file shifts the list: broken sorts before pixel7 and takes
    // index 1, which was pixel7 in the old item.
    menu = picker();
    menu.select(1);  // "broken": reported, and the profile in use stays
    EXPECT_EQ(line(), "当前 App：平板");
    // The choices before this one were good and the index 7 was passed over silently, so this is
    // the first message of the test.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_THAT(messages[0], HasSubstr("broken.conf, line 1, field barY: 2 is outside 0…1; keeping profile tablet"));

    picker().select(0);
    EXPECT_EQ(line(), "当前 App：红果短剧");
    EXPECT_EQ(storedChoice(), "builtin");
    // Taken after going back to the built-in profile, so that any later read would show.
    const int reads = desk.profileReads();
    desk.advance(10);
    EXPECT_EQ(desk.profileReads(), reads);
    EXPECT_EQ(desk.liveTimers(), 0u) << "the built-in profile needs no polling";
}

}  // namespace
}  // namespace zembrin::testing
