// The event services on X11: the tap as passive grabs (the pad keys on the
// mirroring window's top-level, the hotkey on the root), and synthetic input
// through XTest.
//
// A claimed press activates our passive grab; we end that grab at once, before
// the logic runs, and follow the key's release through XInput2 raw events,
// which reach us whatever grab is active. So keys typed while a claimed key is
// held go to the focused window, the hotkey leaves no modifier stuck there, and
// the pointer events we post while a side button is down are not delivered back
// to us. All grabs are asynchronous: a stopped Zembrin never freezes input.
#pragma once

#include <QTimer>

#include "platform/x11/X11Connection.h"  // Qt's headers before Xlib's macros

#include <X11/extensions/XInput2.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/Platform.h"
#include "platform/x11/Geometry.h"
#include "platform/x11/KeyMap.h"
#include "platform/x11/XTestCheck.h"

namespace x11 {

class Events final : public platform::EventServices {
public:
    /// A claimed press, or a key to pass on, older than this on the server's clock is dropped: far above
    /// the key latency measured on a real X server, well under the time a person takes to switch windows.
    static constexpr int32_t staleAfterMs = 500;

    /// geometry: between root pixels and the logic's global points.
    Events(Connection& connection, Geometry geometry);
    ~Events() override;

    /// Names the window whose pad keys are claimed now, or None (interception off, target not in front).
    /// The keys are grabbed on that window's top-level, so they are taken only while it has the focus.
    void setClaimPolicy(std::function<Window()> policy) { policy_ = std::move(policy); }
    /// Whether Enter and Escape are claimed too on that window (while the touch points are calibrated).
    void setCalibrationPolicy(std::function<bool()> policy) { calibrationPolicy_ = std::move(policy); }
    /// Installs or removes the pad grabs to follow the policy; cheap when nothing changes.
    void syncGrabs();
    /// Whether the pad keys and side buttons are grabbed right now.
    bool padGrabbed() const { return padGrabbed_; }
    /// Whether a synthetic left button is down (posted down, not yet up).
    bool leftButtonHeld() const { return leftHeld_; }
    /// Removes every grab and claims nothing more, for good (the program is ending).
    void releaseGrabs();
    /// Runs after each flush of synthetic input (a finger, a wheel click, a warp), on the logic's thread.
    void setPostedHook(std::function<void()> hook) { postedHook_ = std::move(hook); }

    std::optional<platform::TapHandle> createTap(platform::TapCallback callback, void* owner) override;
    void enableTap(platform::TapHandle tap, bool enable) override;
    bool tapIsEnabled(platform::TapHandle tap) override;
    std::optional<platform::Point> cursorPosition() override;
    bool postFinger(platform::FingerEvent type, platform::Point at) override;
    bool postLift(platform::Point at) override;
    bool postScroll(int32_t pixelDelta) override;
    void warpCursor(platform::Point to) override;
    bool canPostInput() override { return connection_.hasXTest(); }
    void askForInputRight() override {}  // X11 has no prompt for it
    std::optional<std::string> inputRightPage() override { return std::nullopt; }

private:
    void onEvent(XEvent& event);
    void onKeyPress(const XKeyEvent& key);
    void onKeyRelease(unsigned keycode);
    void onButtonPress(const XButtonEvent& button);
    void onButtonRelease(int source, unsigned detail);
    /// A side button of a physical pointer, from our grab on that device.
    void onDeviceButton(const XIDeviceEvent& device);
    /// Hands one event to the logic; false when the logic passed it on.
    bool deliver(const platform::Input& input);
    /// A press that our grab took but the logic passed on goes to the focused window after all.
    void replay(XEvent event);

    /// newly: no grab of these keys was in place just before, so a key down now was pressed before
    /// it; renewing grabs (a new keymap, a retry) must not take a press still in our queue for that.
    void grabHotkey(bool grab, bool newly = true);
    void grabPad(bool grab, bool newly = true);
    void grabPointerDevices(bool grab);
    /// Sends the grabs (or ungrabs) of these keys on that window, unmodified with each lock; unchecked.
    void requestKeyGrabs(const std::vector<unsigned long>& syms, bool grab, Window keys);
    /// Takes those of the keys that are down now as held since before their grab.
    void followKeysAlreadyDown(const std::vector<unsigned long>& syms);
    /// The window's ancestor just below the root (the window itself when no manager framed it).
    Window topLevelOf(Window window);
    /// The slave pointers whose side buttons are grabbed on the device: all but our own XTest device.
    std::vector<int> physicalPointers();
    void reportConflict(const std::string& name);
    /// Whether an event's server time is too old to act on: it waited while Zembrin was stopped or hung.
    bool stale(Time time);
    /// The server's time now, estimated from our clock; calibrated by a round trip when asked.
    Time serverNow(bool calibrate);
    /// Sends a batch of grabs and reports each key another program holds, once; a refusal is retried.
    /// False when a key grab's window no longer exists.
    bool grabChecked(const std::function<void()>& grabs);
    /// The window the pad keys were grabbed on has been destroyed.
    void padWindowGone();
    void loadModifierMasks();
    /// Reads the keymap the notices announced, and renews the grabs if their codes or modifier bits changed.
    void onMappingChanged();
    /// What the key grabs are made of: the claimed keys' and the hotkey's codes, and the modifier bits.
    std::vector<unsigned> grabbedKeys() const;
    /// The keysyms the pad grabs are made of now.
    std::vector<unsigned long> padKeysyms() const;
    void moveTo(platform::Point global);
    /// Flushes what was just posted, marks it in the trace with code, and runs the posted hook.
    void flushPosted(int code);

    Connection& connection_;
    Display* display_;
    Geometry geometry_;
    std::function<Window()> policy_;
    ModifierMasks masks_;
    std::vector<unsigned> lockCombos_;
    std::vector<XMappingEvent> mappingNotices_;                   // announced, not read yet
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);  // for calls queued to the connection
    std::vector<unsigned> keysGrabbed_;                           // what the key grabs were made of (grabbedKeys())

    platform::TapCallback callback_ = nullptr;
    void* owner_ = nullptr;
    bool tapCreated_ = false;
    bool running_ = false;  // the source is in the loop
    bool enabled_ = false;
    bool ended_ = false;  // releaseGrabs was called
    bool hotkeyGrabbed_ = false;
    std::function<bool()> calibrationPolicy_;
    std::function<void()> postedHook_;
    bool calibrationGrabbed_ = false;  // the pad grabs include Enter and Escape
    bool padGrabbed_ = false;
    Window padWindow_ = None;   // the window whose keys are claimed
    Window keysWindow_ = None;  // where the pad's key grabs are: padWindow_'s top-level (grabPad)

    /// Claimed keys now down (by X keycode), with the flags of their press: the release belongs to
    /// that press, so a modifier pressed meanwhile cannot strand a hold. A key whose press came
    /// too late is held quietly: its repeats and release are taken and dropped.
    struct HeldKey {
        uint32_t modifiers = 0;
        bool quiet = false;
    };
    std::map<unsigned, HeldKey> heldKeys_;
    /// A button as raw events name it: the device it came from and its physical number.
    using PhysicalButton = std::pair<int, unsigned>;
    /// A side button down on the shared pointer: its press waits for its release (see onButtonPress).
    struct HeldButton {
        unsigned mapped = 0;  // the number its press had
        XButtonEvent press{};
    };
    std::map<PhysicalButton, HeldButton> heldButtons_;
    std::set<int> grabbedDevices_;
    /// Side buttons down on a grabbed device: (device, button) → whether the logic passed the press on.
    std::map<PhysicalButton, bool> deviceButtons_;
    struct RawPress {
        Time time = 0;
        int source = 0;
        unsigned detail = 0;
    } lastRawPress_;
    bool leftHeld_ = false;
    /// Where the pointer was at the key press the logic is handling, while that
    /// still holds (no move of ours since): the logic asks before its first event.
    std::optional<std::pair<int, int>> pointerAtKey_;
    unsigned long lastMoveRequest_ = 0;  // the serial of our last pointer move
    /// The pixel the last warp moved to, until the next move or post: a press or drag posted right there
    /// needs no move of its own, which on the phone would be a second touch sample at the same place.
    std::optional<std::pair<int, int>> warpedTo_;

    std::map<unsigned long, std::string> grabRequests_;  // request serial → what it grabbed
    std::set<std::string> reportedConflicts_;
    /// A refused grab is tried again now and then: the other program may let go.
    QTimer retry_;
    /// Whether our posted moves arrive at all (they may not under Wayland).
    XTestCheck xtestCheck_;
    long serverOffset_ = 0;  // server time − our monotonic milliseconds
    bool calibrated_ = false;
};

}  // namespace x11
