// The system-wide event tap: claims the pad keys and side buttons while the
// mirroring app is frontmost and interception is on, tells arrow taps from
// holds, and toggles interception with control+option+M in every state.
#pragma once

#include <memory>
#include <optional>

#include "Console.h"
#include "platform/Platform.h"

namespace zembrin {

class KeyTap {
public:
    static KeyTap& shared();

    static constexpr double leftRepeatInterval = 0.6;

    std::optional<platform::TapHandle> tap;
    std::shared_ptr<platform::CancellableWork> rightTimer;
    bool rightLong = false;
    std::shared_ptr<platform::CancellableWork> leftTimer;
    bool leftLong = false;
    std::shared_ptr<platform::RepeatingTimer> leftRepeat;

    /// Installs the tap if needed; true when it exists afterwards.
    bool start();
    /// Abandons every key action in progress.
    void reset();
    /// Decides one key or button event: true swallows it.
    bool handle(const platform::Input& input);

private:
    void toggleInterception();
    void handleLeft(bool down, bool isRepeat);
    void handleRight(bool down, bool isRepeat);
};

/// The tap's callback: its owner is the KeyTap; true swallows the input.
bool keyTapCallback(const platform::Input& input, void* owner);

/// Where a pad key becomes a command: starts its gesture, then lights the key.
namespace Remote {
void perform(PadKey key);
}

}  // namespace zembrin
