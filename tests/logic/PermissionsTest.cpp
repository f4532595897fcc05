/*
 * Checks opening the mirroring app and asking for the input right. The simulated desktop records
 * the programs and pages opened and the prompts shown, while MirrorState holds whether the app is
 * running, in front or not installed; the tests compare both with what each Permissions call
 * should cause.
 */
#include "App.h"
#include "Fixture.h"
#include "Mirror.h"

namespace zembrin::testing {
namespace {

class PermissionsTest : public ZembrinTest {};

TEST_F(PermissionsTest, OpenMirroringOpensNothingWhenTheAppIsNotInstalledAndSaysSo) {
    Permissions::openMirroring();
    EXPECT_TRUE(desk.openedPrograms().empty());
    EXPECT_TRUE(desk.openedPages().empty());
    EXPECT_FALSE(desk.frontmostPid());
    EXPECT_TRUE(MirrorState::shared().notInstalled);
    // Installed meanwhile: the next try opens it and the notice goes.
    desk.install(std::string(Mirror::programId), "/usr/bin/scrcpy");
    Permissions::openMirroring();
    EXPECT_FALSE(MirrorState::shared().notInstalled);
    EXPECT_EQ(desk.openedPrograms().size(), 1u);
}

TEST_F(PermissionsTest, OpenMirroringLaunchesOrBringsForwardTheInstalledApp) {
    const std::string location = "/usr/bin/scrcpy";
    desk.install(std::string(Mirror::programId), location);
    // The running and front flags follow the desktop's notifications only from start() on, so it
    // comes before the first launch.
    MirrorState::shared().start();

    Permissions::openMirroring();  // not running: launched
    EXPECT_EQ(desk.openedPrograms(), std::vector<std::string>{location});
    EXPECT_TRUE(MirrorState::shared().isRunning);
    EXPECT_TRUE(MirrorState::shared().isFront);

    activateOther();
    Permissions::openMirroring();  // running in the background: brought forward, not launched again
    EXPECT_TRUE(MirrorState::shared().isFront);
    // A second launch would leave two copies, which the front flag alone could not show.
    EXPECT_EQ(desk.runningCopies(Mirror::programId).size(), 1u);
}

TEST_F(PermissionsTest, RequestInputRightPromptsAndOpensTheSettingsPageEvenWhenTrusted) {
    for (bool trusted : {false, true}) {
        SCOPED_TRACE(trusted ? "trusted" : "not trusted");
        desk.setTrusted(trusted);
        const int prompts = desk.prompts();
        const auto opened = desk.openedPages().size();
        Permissions::requestInputRight();
        // The records add up over both rounds, so counts are compared with those taken before the
        // call. A trusted program adds a page but no prompt.
        EXPECT_EQ(desk.prompts(), prompts + (trusted ? 0 : 1));
        ASSERT_EQ(desk.openedPages().size(), opened + 1);
        EXPECT_EQ(desk.openedPages().back(), "settings:input");
    }
    // A desktop with no such page (X11): the prompt alone, nothing opened.
    desk.setInputRightPage(std::nullopt);
    desk.setTrusted(false);
    const auto opened = desk.openedPages().size();
    Permissions::requestInputRight();
    EXPECT_EQ(desk.openedPages().size(), opened);
}

}  // namespace
}  // namespace zembrin::testing
