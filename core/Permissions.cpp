#include "App.h"
#include "Context.h"
#include "Mirror.h"

namespace zembrin::Permissions {

void openMirroring() {
    auto& workspace = os().workspace;
    auto location = workspace.programPath(Mirror::programId);
    // Not installed: nothing to open, but the user is told (by whoever shows this state) what to do.
    MirrorState::shared().notInstalled = !location;
    if (!location) return;
    // The default configuration launches the app, or brings it forward when it runs.
    workspace.openProgram(*location);
}

void requestInputRight() {
    // Both steps always: a program that may post already sees no prompt but still gets the settings page.
    os().events.canPostInputAsking(true);
    if (auto page = os().events.settingsPage()) os().workspace.openPage(*page);
}

}  // namespace zembrin::Permissions
