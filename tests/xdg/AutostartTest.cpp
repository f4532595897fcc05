// The autostart entry in a temporary config directory: where it goes, what its
// Exec line says for awkward arguments, that the desktop tools accept it, and
// the failures a user can meet (no config folder, a folder that cannot be made).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include "platform/xdg/Autostart.h"

namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty string.
std::string read(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

/// desktop-file-validate's verdict: empty when the file passes, else what it said.
std::string validate(const fs::path& path) {
    const std::string tool = DESKTOP_FILE_VALIDATE;
    // The path is fixed at build time. A missing tool comes back as text, so the caller's
    // comparison with "" fails instead of passing unnoticed.
    if (tool.empty() || tool.ends_with("NOTFOUND")) return "desktop-file-validate is missing (scripts/setup.sh)";
    std::string said;
    FILE* pipe = popen(("'" + tool + "' '" + path.string() + "' 2>&1").c_str(), "r");
    char buffer[512];
    while (pipe && fgets(buffer, sizeof buffer, pipe)) said += buffer;
    // pclose gives a wait status, not the exit code: a tool that exits with 1 shows up as 256. A
    // pipe that never opened counts as -1.
    const int status = pipe ? pclose(pipe) : -1;
    // Any output is a failure, even with status 0, so mere warnings are caught too.
    return status == 0 && said.empty() ? "" : "exit " + std::to_string(status) + ": " + said;
}

// Points both variables that decide the config folder into a fresh temporary directory and puts
// them back afterwards, since the environment is shared by all tests in the process.
class Autostart : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the final name into this array, so it cannot be a string literal.
        char pattern[] = "/tmp/zembrin-xdg-XXXXXX";
        dir = mkdtemp(pattern);
        // Both values must be saved before the setenv calls below overwrite them.
        keep("XDG_CONFIG_HOME");
        keep("HOME");
        // Neither folder is created here, so a test that switches autostart on also covers making
        // them.
        setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
        setenv("HOME", (dir / "home").c_str(), 1);
    }
    void TearDown() override {
        for (const auto& [name, value] : saved) {
            // A variable that was unset is removed again rather than left empty.
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
        fs::remove_all(dir);
    }
    void keep(const std::string& name) {
        const char* value = std::getenv(name.c_str());
        // Copies the text, because the pointer from getenv may not survive the next setenv.
        saved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
    }

    fs::path dir;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
};

TEST(ExecLine, ArgumentsAreQuotedOnlyWhenTheyMustBe) {
    // nullopt means the argument is refused. Spaces, quotes and shell characters bring double
    // quotes around the argument; inside them only the double quote, $, backquote and backslash
    // get a backslash. A % is doubled without needing quotes.
    const struct {
        std::string argument;
        std::optional<std::string> written;
    } cases[] = {
        {"/usr/bin/zembrin", "/usr/bin/zembrin"},
        {"--mirror=scrcpy", "--mirror=scrcpy"},
        {"", "\"\""},
        {"a b", "\"a b\""},
        {"it's", "\"it's\""},
        {"50%", "50%%"},  // a lone % would be a field code
        {"say \"hi\"", R"("say \"hi\"")"},
        {"$HOME", R"("\$HOME")"},
        {"`id`", R"("\`id\`")"},
        {"a\\b", R"("a\\b")"},
        {"a;b|c&d", "\"a;b|c&d\""},
        {"line\nbreak", std::nullopt},
        {"tab\there", std::nullopt},
        {"caf\xE9", std::nullopt},  // not UTF-8: launchers refuse the whole entry
        {"红果", "红果"},
    };
    for (const auto& [argument, written] : cases) {
        SCOPED_TRACE(argument);
        EXPECT_EQ(xdg::execArgument(argument), written);
    }
}

TEST_F(Autostart, OnWritesAValidEntryThatRunsTheCommandAndOffRemovesIt) {
    const fs::path entry = dir / "config/autostart/zembrin.desktop";
    xdg::Autostart autostart({"/opt/Zem brin/zembrin", "--mirror", "scrcpy", "--", "scrcpy", "--window-title=a\\b"});
    EXPECT_EQ(xdg::Autostart::path(), entry.string());
    EXPECT_FALSE(autostart.isEnabled());

    ASSERT_TRUE(autostart.setEnabled(true));  // the folders are made on the way
    EXPECT_TRUE(autostart.isEnabled());
    // The single backslash in the last argument becomes two, then four in the file; the C++
    // literal below spells those four as eight.
    const std::string text = read(entry);
    // The backslash is escaped for the quoting and once more for the string value.
    EXPECT_THAT(text,
                ::testing::HasSubstr(
                    "\nExec=\"/opt/Zem brin/zembrin\" --mirror scrcpy -- scrcpy \"--window-title=a\\\\\\\\b\"\n"));
    EXPECT_THAT(text, ::testing::HasSubstr("\nName[zh_CN]="));
    EXPECT_EQ(validate(entry), "");
    // Looks for any other file in the folder, such as a temporary one left over from writing.
    EXPECT_TRUE(std::none_of(fs::directory_iterator(entry.parent_path()), fs::directory_iterator(), [&](const auto& e) {
        return e.path() != entry;
    })) << "nothing left beside the entry";

    ASSERT_TRUE(autostart.setEnabled(true));  // again: replaced, still one entry
    EXPECT_EQ(read(entry), text);

    ASSERT_TRUE(autostart.setEnabled(false));
    EXPECT_FALSE(fs::exists(entry));
    EXPECT_FALSE(autostart.isEnabled());
    EXPECT_TRUE(autostart.setEnabled(false)) << "removing an entry that is not there is no failure";
}

// GLib looks up the program as the Exec line names it, without undoing %%: a program whose path holds
// a % is started through env, and GLib's own launcher starts it with every argument as given.
TEST_F(Autostart, AProgramWhosePathHoldsAPercentSignStartsThroughEnv) {
    // The folder name holds both a space and a %, so the path needs quoting and doubling at once.
    const fs::path folder = dir / "50% off", program = folder / "zembrin", ran = dir / "ran";
    fs::create_directories(folder);
    // The script writes each argument followed by a bar, which shows where one ends and the next
    // begins. The unnamed stream closes at the end of this statement, so the script is complete
    // before it is launched.
    std::ofstream(program) << "#!/bin/sh\nprintf '%s|' \"$@\" > '" << ran.string() << "'\n";
    fs::permissions(program, fs::perms::owner_all);
    xdg::Autostart autostart({program.string(), "--mirror", "a%b c"});
    ASSERT_TRUE(autostart.setEnabled(true));
    const fs::path entry = dir / "config/autostart/zembrin.desktop";
    EXPECT_THAT(read(entry),
                ::testing::HasSubstr("\nExec=env \"" + dir.string() + "/50%% off/zembrin\" --mirror \"a%%b c\"\n"));
    EXPECT_EQ(validate(entry), "");

    // Skipping comes only after the entry's text and validity have been checked, so those checks
    // count even without gio.
    const std::string gio = GIO;
    if (gio.empty() || gio.ends_with("NOTFOUND")) GTEST_SKIP() << "gio is missing (scripts/setup.sh)";
    ASSERT_EQ(std::system(("'" + gio + "' launch '" + entry.string() + "' >/dev/null 2>&1").c_str()), 0);
    // The launcher may return before the program has run, so this waits up to 2 seconds, 100 times
    // 20 ms.
    for (int i = 0; i < 100 && !fs::exists(ran); ++i) usleep(20000);
    // Two bars mean two arguments: "a%b c" arrived whole, with its doubled % back to one.
    EXPECT_EQ(read(ran), "--mirror|a%b c|");
}

// A relative value and an unset variable must lead to the same path under HOME.
TEST_F(Autostart, ARelativeConfigHomeIsIgnoredForHomeDotConfig) {
    setenv("XDG_CONFIG_HOME", "relative/config", 1);
    EXPECT_EQ(xdg::Autostart::path(), (dir / "home/.config/autostart/zembrin.desktop").string());
    unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(xdg::Autostart::path(), (dir / "home/.config/autostart/zembrin.desktop").string());
}

TEST_F(Autostart, FailuresAreSaidAndLeaveNoEntry) {
    // nullopt unsets the variable. HOME is unset in every case, so there is no second folder to
    // fall back on.
    const struct {
        const char* what;
        std::optional<std::string> configHome;
        std::optional<std::string> home;
        std::vector<std::string> command;
        const char* said;
    } cases[] = {
        {"no folder at all", std::nullopt, std::nullopt, {"/usr/bin/zembrin"}, "neither XDG_CONFIG_HOME nor HOME"},
        {"a file where the folder should be",
         (dir / "file/config").string(),
         std::nullopt,
         {"/usr/bin/zembrin"},
         "could not write"},
        {"an argument an entry cannot carry",
         (dir / "config").string(),
         std::nullopt,
         {"/usr/bin/zembrin", "a\nb"},
         "control character"},
        {"an argument that is not UTF-8",
         (dir / "config").string(),
         std::nullopt,
         {"/usr/bin/zembrin", "--mirror", "caf\xE9"},
         "not UTF-8"},
    };
    // A regular file at this path makes the second case's config folder, file/config, impossible
    // to create.
    std::ofstream(dir / "file") << "not a folder";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.configHome ? setenv("XDG_CONFIG_HOME", c.configHome->c_str(), 1) : unsetenv("XDG_CONFIG_HOME");
        c.home ? setenv("HOME", c.home->c_str(), 1) : unsetenv("HOME");
        xdg::Autostart autostart(c.command);
        ::testing::internal::CaptureStderr();
        // Runs between capturing stderr and reading it back, so the message checked next belongs
        // to this case alone.
        EXPECT_FALSE(autostart.setEnabled(true));
        EXPECT_THAT(::testing::internal::GetCapturedStderr(), ::testing::HasSubstr(c.said));
        EXPECT_FALSE(autostart.isEnabled());
    }
    // The last two cases had a usable folder and were refused for their arguments, so this is
    // where a partly written entry would show.
    EXPECT_FALSE(fs::exists(dir / "config/autostart/zembrin.desktop"));
}

}  // namespace
