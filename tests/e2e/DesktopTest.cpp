// The program as a desktop program: starting at login from the command line,
// with the options it was given, in a temporary config directory.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "Harness.h"

namespace {

namespace fs = std::filesystem;

TEST(Desktop, AutostartOnWritesAnEntryWithTheGivenOptionsAndOffRemovesIt) {
    char pattern[] = "/tmp/zembrin-autostart-XXXXXX";
    const fs::path config = mkdtemp(pattern);
    const fs::path entry = config / "autostart/zembrin.desktop";
    const std::vector<std::string> environment{"XDG_CONFIG_HOME=" + config.string()};
    std::string out;

    // No display is needed for this.
    ASSERT_EQ(e2e::runToEnd({"env", "-u", "DISPLAY", ZEMBRIN_BINARY, "--mirror", "zembrin-target", "--autostart", "on",
                             "--", "scrcpy", "--max-size", "1024"},
                            environment, out),
              0)
        << out;
    EXPECT_THAT(out, ::testing::HasSubstr(entry.string()));
    std::ifstream in(entry);
    std::stringstream text;
    text << in.rdbuf();
    const std::string binary = fs::canonical(ZEMBRIN_BINARY).string();
    EXPECT_THAT(text.str(),
                ::testing::HasSubstr("\nExec=" + binary + " --mirror zembrin-target -- scrcpy --max-size 1024\n"));

    EXPECT_EQ(e2e::runToEnd({ZEMBRIN_BINARY, "--autostart=off"}, environment, out), 0) << out;
    EXPECT_FALSE(fs::exists(entry));
    EXPECT_EQ(e2e::runToEnd({ZEMBRIN_BINARY, "--autostart", "maybe"}, environment, out), 2);
    EXPECT_THAT(out, ::testing::HasSubstr("--autostart takes on or off"));
    fs::remove_all(config);
}

}  // namespace
