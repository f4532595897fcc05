#include "App.h"
#include "Context.h"
#include "Mirror.h"

namespace zembrin::Permissions {

void openMirroring() {
    auto& programs = os().programs;
    auto location = programs.programPath(Mirror::programId);
    // Not installed: nothing to open, but the user is told (by whoever shows this state) what to do.
    MirrorState::shared().notInstalled = !location;
    if (!location) return;
    // The default configuration launches the app, or brings it forward when it runs.
    programs.openProgram(*location);
}

void requestInputRight() {
    // Both steps always: a program that may post already sees no prompt but still gets the settings page.
    os().events.askForInputRight();
    if (auto page = os().events.inputRightPage()) os().programs.openPage(*page);
}

}  // namespace zembrin::Permissions
