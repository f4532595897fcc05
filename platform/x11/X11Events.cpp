#include "platform/x11/X11Events.h"

#include <QObject>

#include "platform/qt/Trace.h"

#include <X11/XKBlib.h>
#include <X11/Xproto.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

namespace x11 {

using platform::Input;

namespace {
const char* nameOfKeysym(unsigned long sym) {
    switch (sym) {
        case 0xff51: return "← (Left)";
        case 0xff53: return "→ (Right)";
        case 0xff52: return "↑ (Up)";
        case 0xff54: return "↓ (Down)";
        case 0x0020: return "space";
        case 0x0066: return "F";
        case 0xff0d: return "Enter";
        case 0xff8d: return "Enter (keypad)";
        case 0xff1b: return "Esc";
        default: return "a key";
    }
}
}  // namespace

Events::Events(Connection& connection, Geometry geometry)
    : connection_(connection),
      display_(connection.display()),
      geometry_(std::move(geometry)),
      xtestCheck_(connection.display(), connection.root()) {
    loadModifierMasks();
    keysGrabbed_ = grabbedKeys();
    connection_.addListener([this](XEvent& event) { onEvent(event); });
    retry_.setSingleShot(true);
    retry_.setTimerType(Qt::PreciseTimer);
    retry_.setInterval(2000);
    QObject::connect(&retry_, &QTimer::timeout, [this] {
        if (hotkeyGrabbed_) {
            hotkeyGrabbed_ = false;
            grabHotkey(true, false);
        }
        if (padGrabbed_) {
            grabPointerDevices(false);
            grabPad(true, false);
        }
    });
}

Events::~Events() { releaseGrabs(); }

std::vector<unsigned> Events::grabbedKeys() const {
    std::vector<unsigned> keys{masks_.alt};
    keys.insert(keys.end(), lockCombos_.begin(), lockCombos_.end());
    for (unsigned long sym : claimedKeysyms) keys.push_back(XKeysymToKeycode(display_, sym));
    for (unsigned long sym : calibrationKeysyms) keys.push_back(XKeysymToKeycode(display_, sym));
    keys.push_back(XKeysymToKeycode(display_, hotkeyKeysym));
    return keys;
}

std::vector<unsigned long> Events::padKeysyms() const {
    std::vector<unsigned long> syms(std::begin(claimedKeysyms), std::end(claimedKeysyms));
    if (calibrationGrabbed_) syms.insert(syms.end(), std::begin(calibrationKeysyms), std::end(calibrationKeysyms));
    return syms;
}

void Events::loadModifierMasks() {
    ModifierRows rows;
    if (XModifierKeymap* map = XGetModifierMapping(display_)) {
        for (int row = 0; row < 8; ++row)
            for (int i = 0; i < map->max_keypermod; ++i) {
                KeyCode code = map->modifiermap[row * map->max_keypermod + i];
                if (code) rows[row].push_back(XkbKeycodeToKeysym(display_, code, 0, 0));
            }
        XFreeModifiermap(map);
    }
    masks_ = modifierMasks(rows);
    lockCombos_ = lockCombinations(masks_);
}

// ------------------------------------------------------------------ the tap

std::optional<platform::TapHandle> Events::createTap(platform::TapCallback callback, void* owner) {
    // Posting needs XTest, and following claimed keys XInput 2: without them there is no tap.
    if (!connection_.hasXTest() || connection_.xiOpcode() < 0) return std::nullopt;
    callback_ = callback;
    owner_ = owner;
    tapCreated_ = true;
    if (running_) return platform::TapHandle{1};
    running_ = true;
    // Repeats arrive as presses only, so a press of a key already down is an auto-repeat.
    Bool supported = False;
    XkbSetDetectableAutoRepeat(display_, True, &supported);
    // Releases of claimed keys and buttons reach the focused window after we end
    // our grab; raw events tell us about them whatever grab is active.
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    // Raw presses are read and dropped: the server writes one the moment it takes a press, before it
    // works out our grab and writes the grab's focus events to the window manager, so the input thread
    // is already waking while the server gets there, and a claimed press is mostly in the same read.
    XISetMask(bits, XI_RawKeyPress);
    XISetMask(bits, XI_RawKeyRelease);
    XISetMask(bits, XI_RawButtonPress);  // a press's physical button, which its release names
    XISetMask(bits, XI_RawButtonRelease);
    XIEventMask mask{XIAllMasterDevices, sizeof(bits), bits};
    // A mouse plugged in or out: its side buttons are grabbed or forgotten.
    unsigned char hierarchy[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(hierarchy, XI_HierarchyChanged);
    XIEventMask devices{XIAllDevices, sizeof(hierarchy), hierarchy};
    XIEventMask masks[] = {mask, devices};
    XISelectEvents(display_, connection_.root(), masks, 2);
    serverNow(true);
    return platform::TapHandle{1};
}

void Events::enableTap(platform::TapHandle, bool enable) {
    // Once ending, nothing is grabbed again: the watchdog still ticks while gestures drain.
    if (!running_ || ended_) return;
    enabled_ = enable;
    grabHotkey(enable);
    syncGrabs();
}

bool Events::tapIsEnabled(platform::TapHandle) { return enabled_; }

void Events::syncGrabs() {
    const Window want = enabled_ && policy_ ? policy_() : None;
    const bool calibration = want != None && calibrationPolicy_ && calibrationPolicy_();
    if (want == padWindow_ && (want != None) == padGrabbed_ && calibration == calibrationGrabbed_) return;
    const bool was = padGrabbed_;
    if (was && want == padWindow_) {
        // Only Enter and Escape come or go. The pad keys stay grabbed meanwhile, so a space typed
        // as calibration ends still reaches the logic rather than the phone as a plain key.
        calibrationGrabbed_ = calibration;
        const std::vector<unsigned long> syms(std::begin(calibrationKeysyms), std::end(calibrationKeysyms));
        if (calibration) followKeysAlreadyDown(syms);  // Enter or Escape already down is held, not pressed
        if (!grabChecked([&] { requestKeyGrabs(syms, calibration, keysWindow_); })) {
            grabPad(false);  // gone meanwhile: grabbed again at the next change
            padWindow_ = None;
        }
        return;
    }
    if (padGrabbed_) grabPad(false);
    padWindow_ = want;
    calibrationGrabbed_ = calibration;
    if (want == None) return;
    grabPad(true, !was);
}

void Events::padWindowGone() {
    // Its grabs went with it. X may give its id to the next window, even the next mirroring
    // window: nothing counts as grabbed there until grabbed again.
    grabPad(false);
    padWindow_ = None;
    syncGrabs();
}

void Events::releaseGrabs() {
    ended_ = true;
    enabled_ = false;  // and claim nothing more
    retry_.stop();
    if (padGrabbed_) grabPad(false);
    if (hotkeyGrabbed_) grabHotkey(false);
    XFlush(display_);
}

void Events::grabHotkey(bool grab, bool newly) {
    if (grab == hotkeyGrabbed_) return;
    hotkeyGrabbed_ = grab;
    const KeyCode m = XKeysymToKeycode(display_, hotkeyKeysym);
    if (!m) return;
    if (grab && newly) followKeysAlreadyDown({hotkeyKeysym});
    grabChecked([&] {
        for (unsigned shift : {0u, unsigned(ShiftMask)})
            for (unsigned locks : lockCombos_) {
                const unsigned modifiers = ControlMask | masks_.alt | shift | locks;
                if (grab) {
                    grabRequests_[NextRequest(display_)] = "Ctrl+Alt+M";
                    XGrabKey(display_, m, modifiers, connection_.root(), False, GrabModeAsync, GrabModeAsync);
                } else {
                    XUngrabKey(display_, m, modifiers, connection_.root());
                }
            }
    });
}

void Events::grabPad(bool grab, bool newly) {
    padGrabbed_ = grab;
    const Window root = connection_.root();
    // The keys on the mirroring window's top-level (its frame under a reparenting manager), not the
    // root: a passive key grab then activates only while the focus is in that window, so a stopped
    // or hung Zembrin takes no key typed elsewhere. Not on the window itself: a grab on the focus
    // window ends with a FocusOut there (mode Ungrab, detail Nonlinear), which KWin takes for the
    // window losing the focus; it drops the activation and sends no key to Xwayland any more. From
    // the frame, the window sees only Ancestor and Pointer details, as when a shortcut on the root ends.
    if (grab) keysWindow_ = padWindow_ != None ? topLevelOf(padWindow_) : root;
    const Window keys = keysWindow_ != None ? keysWindow_ : root;
    const std::vector<unsigned long> syms = padKeysyms();
    if (grab && newly) followKeysAlreadyDown(syms);
    const bool windowThere = grabChecked([&] {
        if (grab && keys != root) XSelectInput(display_, keys, StructureNotifyMask);  // to hear of its end
        requestKeyGrabs(syms, grab, keys);
        for (unsigned button : claimedButtons) {
            if (grab) {
                grabRequests_[NextRequest(display_)] = "mouse button " + std::to_string(button);
                XGrabButton(display_, button, AnyModifier, root, False, ButtonPressMask | ButtonReleaseMask,
                            GrabModeAsync, GrabModeAsync, None, None);
            } else {
                XUngrabButton(display_, button, AnyModifier, root);
            }
        }
    });
    grabPointerDevices(grab);
    if (!grab) keysWindow_ = None;
    if (grab && !windowThere) {  // gone before we could grab there: grabbed at the next change
        grabPad(false);
        padWindow_ = None;
    }
}

void Events::requestKeyGrabs(const std::vector<unsigned long>& syms, bool grab, Window keys) {
    const Window root = connection_.root();
    for (unsigned long sym : syms) {
        const KeyCode code = XKeysymToKeycode(display_, sym);
        if (!code) continue;
        // Unmodified only: with a real modifier held the key passes untouched.
        for (unsigned locks : lockCombos_) {
            if (grab) {
                grabRequests_[NextRequest(display_)] = nameOfKeysym(sym);
                XGrabKey(display_, code, locks, keys, False, GrabModeAsync, GrabModeAsync);
                if (keys != root) {
                    // Another program's grab on the root would win over ours on the window
                    // (the outermost grab activates): look for one by grabbing there a moment.
                    grabRequests_[NextRequest(display_)] = nameOfKeysym(sym);
                    XGrabKey(display_, code, locks, root, False, GrabModeAsync, GrabModeAsync);
                    XUngrabKey(display_, code, locks, root);
                }
            } else {
                XUngrabKey(display_, code, locks, keys);  // a window already gone has no grabs left
            }
        }
    }
}

Window Events::topLevelOf(Window window) {
    // A few round trips, once a grab: a manager's frame nests the window two or three levels deep.
    // Under our error handler: the window may be gone already.
    const Window root = connection_.root();
    Window found = window;
    connection_.check([&] {
        for (Window at = window;;) {
            Window parent = None, treeRoot = None, *children = nullptr;
            unsigned count = 0;
            const bool known = XQueryTree(display_, at, &treeRoot, &parent, &children, &count);
            if (children) XFree(children);
            if (!known) return;  // gone: the grab on the window itself fails and says so
            if (parent == root || parent == None) {
                found = at;
                return;
            }
            at = parent;
        }
    });
    return found;
}

std::vector<int> Events::physicalPointers() {
    // Every pointer except the XTest device our own clicks and scrolls go through (attached to our
    // pointer and marked by the server): grabbing that one would take our own gestures.
    int ours = 0;
    XIGetClientPointer(display_, None, &ours);
    const Atom xtest = connection_.atom("XTEST Device");
    std::vector<int> found;
    int count = 0;
    XIDeviceInfo* devices = XIQueryDevice(display_, XIAllDevices, &count);
    for (int i = 0; i < count; ++i) {
        const XIDeviceInfo& device = devices[i];
        if (device.use != XISlavePointer || !device.enabled) continue;
        if (device.attachment == ours) {
            int properties = 0;
            Atom* names = XIListProperties(display_, device.deviceid, &properties);
            const bool isXTest = names && std::find(names, names + properties, xtest) != names + properties;
            if (names) XFree(names);
            if (isXTest) continue;
        }
        found.push_back(device.deviceid);
    }
    if (devices) XIFreeDeviceInfo(devices);
    return found;
}

void Events::grabPointerDevices(bool grab) {
    // The side buttons of each physical pointer are grabbed on the device itself (XInput2). The
    // device is then taken off the cursor until the button is released, so its press and release
    // come to us alone, while the pointer our XTest events move is untouched.
    XIGrabModifiers modifiers{static_cast<int>(XIAnyModifier), 0};
    if (!grab) {
        connection_.check([&] {
            for (int device : grabbedDevices_)
                for (unsigned button : claimedButtons)
                    XIUngrabButton(display_, device, static_cast<int>(button), connection_.root(), 1, &modifiers);
        });
        grabbedDevices_.clear();
        return;
    }
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(bits, XI_ButtonPress);
    XISetMask(bits, XI_ButtonRelease);
    for (int device : physicalPointers()) {
        if (!grabbedDevices_.insert(device).second) continue;
        XIEventMask mask{device, sizeof(bits), bits};
        for (unsigned button : claimedButtons) {
            const int failed = XIGrabButton(display_, device, static_cast<int>(button), connection_.root(), None,
                                            XIGrabModeAsync, XIGrabModeAsync, False, &mask, 1, &modifiers);
            if (failed > 0) reportConflict("mouse button " + std::to_string(button));
        }
    }
}

void Events::followKeysAlreadyDown(const std::vector<unsigned long>& syms) {
    // A key held while its grab goes in (the mirroring window came to the front, or interception
    // was switched on, with an arrow down) is held, not pressed: the grab takes its next
    // auto-repeat, which must stay a repeat, and its release ends it as usual. Asked before the
    // grab: a key pressed after it is a real press, which the grab brings us.
    char keys[32] = {};
    XQueryKeymap(display_, keys);
    Window root, child;
    int rx, ry, wx, wy;
    unsigned state = 0;
    XQueryPointer(display_, connection_.root(), &root, &child, &rx, &ry, &wx, &wy, &state);
    for (unsigned long sym : syms)
        if (const KeyCode code = XKeysymToKeycode(display_, sym); code && (keys[code / 8] & (1 << (code % 8))))
            heldKeys_.try_emplace(code, HeldKey{modifiersOf(state, masks_)});
}

Time Events::serverNow(bool calibrate) {
    const long local = static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
    if (calibrate || !calibrated_) {
        if (const Time server = connection_.serverTime(); server != CurrentTime) {
            serverOffset_ = static_cast<long>(server) - local;
            calibrated_ = true;
        }
    }
    return static_cast<Time>(static_cast<uint32_t>(local + serverOffset_));
}

bool Events::stale(Time time) {
    // The estimate costs nothing; only an event that looks old is checked with a round trip.
    auto age = [time](Time now) { return static_cast<int32_t>(static_cast<uint32_t>(now - time)); };
    const int32_t estimated = age(serverNow(false));
    if (!calibrated_) return false;                 // no server time to compare with: act on it
    if (estimated < 0) serverOffset_ -= estimated;  // the server's clock runs ahead of the estimate
    if (estimated <= staleAfterMs) return false;
    return age(serverNow(true)) > staleAfterMs;
}

bool Events::grabChecked(const std::function<void()>& grabs) {
    // Each batch waits for its answers: a refusal must be seen now, on this connection.
    bool windowGone = false;
    for (const XError& error : connection_.check(grabs)) {
        windowGone = windowGone || (error.code == BadWindow && error.request == X_GrabKey);
        if (error.code != BadAccess || (error.request != X_GrabKey && error.request != X_GrabButton)) continue;
        auto what = grabRequests_.find(error.serial);
        reportConflict(what != grabRequests_.end() ? what->second : "a key");
    }
    grabRequests_.clear();
    return !windowGone;
}

void Events::reportConflict(const std::string& name) {
    retry_.start();
    if (reportedConflicts_.insert(name).second)
        std::fprintf(stderr,
                     "Zembrin: another program already holds %s on this display, so Zembrin cannot claim it; "
                     "free it in that program's shortcuts to use it here.\n",
                     name.c_str());
}

// ------------------------------------------------------------------ events

void Events::onEvent(XEvent& event) {
    switch (event.type) {
        case KeyPress:
            // Keys typed in the moment between our grab and its end came to us: pass them on.
            if (keyOf(XkbKeycodeToKeysym(display_, event.xkey.keycode, 0, 0)))
                onKeyPress(event.xkey);
            else if (!stale(event.xkey.time))  // never late into a window the user has moved on to
                replay(event);
            break;
        case KeyRelease:
            if (heldKeys_.count(event.xkey.keycode))
                onKeyRelease(event.xkey.keycode);
            else if (!stale(event.xkey.time))
                replay(event);  // a release the focused window would otherwise miss (a modifier, say)
            break;
        case ButtonPress: onButtonPress(event.xbutton); break;
        case ButtonRelease: {  // our grab was still active: no raw event for this one
            auto held = std::find_if(heldButtons_.begin(), heldButtons_.end(),
                                     [&](const auto& entry) { return entry.second.mapped == event.xbutton.button; });
            if (held != heldButtons_.end()) onButtonRelease(held->first.first, held->first.second);
            break;
        }
        case DestroyNotify:
            if (padGrabbed_ && event.xdestroywindow.window == keysWindow_) padWindowGone();
            break;
        case MappingNotify:
            if (event.xmapping.request == MappingModifier || event.xmapping.request == MappingKeyboard) {
                // Notices come in bursts (one per part of the keymap changed): the
                // keymap is read once for all of them, after the events queued with them.
                const bool pending = !mappingNotices_.empty();
                mappingNotices_.push_back(event.xmapping);
                // Queued behind the events read with them.
                if (!pending)
                    QMetaObject::invokeMethod(
                        &connection_,
                        [this, alive = std::weak_ptr<bool>(alive_)] {
                            if (!alive.expired()) onMappingChanged();
                        },
                        Qt::QueuedConnection);
            }
            break;
        case GenericEvent:
            if (event.xcookie.extension == connection_.xiOpcode() && event.xcookie.data) {
                if (event.xcookie.evtype == XI_ButtonPress || event.xcookie.evtype == XI_ButtonRelease) {
                    onDeviceButton(*static_cast<const XIDeviceEvent*>(event.xcookie.data));
                    break;
                }
                if (event.xcookie.evtype == XI_HierarchyChanged && padGrabbed_) {
                    grabPointerDevices(false);
                    grabPointerDevices(true);
                    break;
                }
                const auto* raw = static_cast<const XIRawEvent*>(event.xcookie.data);
                if (event.xcookie.evtype == XI_RawKeyRelease) onKeyRelease(raw->detail);
                if (event.xcookie.evtype == XI_RawButtonPress)
                    lastRawPress_ = {raw->time, raw->sourceid, static_cast<unsigned>(raw->detail)};
                if (event.xcookie.evtype == XI_RawButtonRelease) onButtonRelease(raw->sourceid, raw->detail);
            }
            break;
        default: break;
    }
}

void Events::onMappingChanged() {
    for (XMappingEvent& notice : std::exchange(mappingNotices_, {})) XRefreshKeyboardMapping(&notice);
    loadModifierMasks();
    // X announces a keymap whenever input switches keyboards (an injected key, a
    // second keyboard), almost always the one before: the grabs are renewed only
    // when what they are made of changed, which spares the key behind the notice
    // a round trip per batch of grabs.
    std::vector<unsigned> keys = grabbedKeys();
    if (keys == keysGrabbed_) return;
    keysGrabbed_ = std::move(keys);
    // The new keymap no longer names the codes the grabs were made with: end
    // every key grab of ours as it stands, then grab anew.
    XUngrabKey(display_, AnyKey, AnyModifier, connection_.root());
    if (keysWindow_ != None) XUngrabKey(display_, AnyKey, AnyModifier, keysWindow_);
    const bool pad = padGrabbed_, hotkey = hotkeyGrabbed_;
    if (pad) grabPad(false);
    if (hotkey) grabHotkey(false);
    if (hotkey) grabHotkey(true, false);
    if (pad) grabPad(true, false);
}

void Events::onKeyPress(const XKeyEvent& key) {
    trace::mark("key", key.keycode, static_cast<int64_t>(key.time));
    // End the grab before anything else: from here on the user's other keys and
    // this key's release go to the focused window, not to us.
    XUngrabKeyboard(display_, CurrentTime);
    XFlush(display_);
    const auto code = keyOf(XkbKeycodeToKeysym(display_, key.keycode, 0, 0));
    if (!code) return;
    auto held = heldKeys_.find(key.keycode);
    const bool repeat = held != heldKeys_.end();
    const uint32_t modifiers = modifiersOf(key.state, masks_);
    // A press that waited while Zembrin was stopped or hung is dropped, gesture and all: the user
    // has likely moved on, and the mirroring window may no longer be where the gesture would go.
    if (!repeat) held = heldKeys_.emplace(key.keycode, HeldKey{modifiers, stale(key.time)}).first;
    if (held->second.quiet) return;
    const Input event{Input::Kind::keyDown, *code, platform::Button::other, repeat, modifiers};
    // A gesture asks where the cursor is before its first event. The press says
    // where it was, which spares a round trip to the server ahead of that event,
    // unless a move of ours was made after the press (the press then came with
    // a serial from before that move's request).
    if (key.same_screen && key.serial >= lastMoveRequest_) pointerAtKey_ = std::pair{key.x_root, key.y_root};
    const bool taken = deliver(event);
    pointerAtKey_.reset();
    if (!taken && !repeat) {
        XEvent copy;
        copy.xkey = key;
        replay(copy);
    }
}

void Events::onKeyRelease(unsigned keycode) {
    auto held = heldKeys_.find(keycode);
    if (held == heldKeys_.end()) return;  // not a press we took, or already seen as raw
    const HeldKey key = held->second;
    heldKeys_.erase(held);
    const auto code = keyOf(XkbKeycodeToKeysym(display_, keycode, 0, 0));
    if (code && !key.quiet) deliver({Input::Kind::keyUp, *code, platform::Button::other, false, key.modifiers});
}

void Events::onButtonPress(const XButtonEvent& button) {
    // Our pointer grab would take the very events we are about to post: end it first.
    XUngrabPointer(display_, CurrentTime);
    XFlush(display_);
    // Raw events name the physical button, core events the mapped one; a remapped pointer
    // (xinput set-button-map) tells them apart. The raw press of the same input comes just
    // before, with the same time: its number is the one the raw release will carry.
    const bool paired = lastRawPress_.time == button.time;
    const PhysicalButton physical{paired ? lastRawPress_.source : 0, paired ? lastRawPress_.detail : button.button};
    if (heldButtons_.count(physical) || stale(button.time)) return;  // a late press is dropped, its release too
    // The press reaches the logic with its release. While this button is down on the
    // pointer our gestures post through, a window given our left press sees two buttons
    // and loses the drag's moves and lift (a finger left down on the phone). Only side
    // buttons of the shared pointer (xdotool, a device we could not grab) come this way;
    // a grabbed mouse's never reach the pointer at all (onDeviceButton).
    heldButtons_.emplace(physical, HeldButton{button.button, button});
}

void Events::onButtonRelease(int source, unsigned detail) {
    auto held = heldButtons_.find({source, detail});
    if (held == heldButtons_.end()) held = heldButtons_.find({0, detail});  // a press without its raw event
    if (held == heldButtons_.end()) return;
    const HeldButton button = held->second;
    heldButtons_.erase(held);
    const Input down{Input::Kind::buttonDown, platform::Key::other, buttonOf(button.mapped), false,
                     modifiersOf(button.press.state, masks_)};
    if (!deliver(down)) {
        // Passed on: the window had the release already, so it gets the press and a release after it.
        XEvent copy;
        copy.xbutton = button.press;
        replay(copy);
        copy.xbutton.type = ButtonRelease;
        replay(copy);
    }
    deliver({Input::Kind::buttonUp, platform::Key::other, buttonOf(button.mapped)});
}

void Events::onDeviceButton(const XIDeviceEvent& device) {
    // Press and release both come from our grab on the device, numbered alike (its mapping applied).
    const unsigned button = static_cast<unsigned>(device.detail);
    XEvent core{};
    core.xbutton.type = device.evtype == XI_ButtonPress ? ButtonPress : ButtonRelease;
    core.xbutton.display = display_;
    core.xbutton.root = device.root;
    core.xbutton.time = device.time;
    core.xbutton.x_root = static_cast<int>(device.root_x);
    core.xbutton.y_root = static_cast<int>(device.root_y);
    core.xbutton.state = static_cast<unsigned>(device.mods.effective);
    core.xbutton.button = button;
    core.xbutton.same_screen = True;
    if (device.evtype == XI_ButtonPress) {
        if (deviceButtons_.count({device.sourceid, button}) || stale(device.time)) return;
        const bool passed = !deliver({Input::Kind::buttonDown, platform::Key::other, buttonOf(button), false,
                                      modifiersOf(core.xbutton.state, masks_)});
        deviceButtons_[{device.sourceid, button}] = passed;
        if (passed) replay(core);
        return;
    }
    auto held = deviceButtons_.find({device.sourceid, button});
    if (held == deviceButtons_.end()) return;
    const bool passed = held->second;
    deviceButtons_.erase(held);
    deliver({Input::Kind::buttonUp, platform::Key::other, buttonOf(button)});
    if (passed) replay(core);  // the window had the press: it gets the release too
}

bool Events::deliver(const Input& input) {
    if (!callback_ || !enabled_) return false;
    const bool passed = !callback_(input, owner_);
    // The logic may have switched interception or seen the target lose the front.
    syncGrabs();
    return !passed;
}

void Events::replay(XEvent event) {
    // For keys our grab took that are not ours after all: typed while the grab
    // was active, or passed on by the logic because state changed meanwhile.
    // The key is already down in the server, so XTest cannot send it again; a
    // sent event to the window that should have had it is the remaining way.
    Window target = None;
    const bool key = event.type == KeyPress || event.type == KeyRelease;
    if (key) {
        int revert;
        XGetInputFocus(display_, &target, &revert);
        if (target == None || target == PointerRoot) return;
        event.xkey.window = target;
        event.xkey.subwindow = None;
    } else {
        Window root, child = connection_.root();
        int rx, ry, wx, wy;
        unsigned mask;
        while (child != None) {
            target = child;
            if (!XQueryPointer(display_, target, &root, &child, &rx, &ry, &wx, &wy, &mask)) return;
        }
        event.xbutton.window = target;
        event.xbutton.subwindow = None;
        event.xbutton.x = wx;
        event.xbutton.y = wy;
    }
    const long mask = event.type == KeyPress      ? KeyPressMask
                      : event.type == KeyRelease  ? KeyReleaseMask
                      : event.type == ButtonPress ? ButtonPressMask
                                                  : ButtonReleaseMask;
    XSendEvent(display_, target, True, mask, &event);
    XFlush(display_);
}

// ------------------------------------------------------------------ posting

std::optional<platform::Point> Events::cursorPosition() {
    if (pointerAtKey_) return geometry_.toPoints({double(pointerAtKey_->first), double(pointerAtKey_->second)});
    Window root, child;
    int rx, ry, wx, wy;
    unsigned mask;
    const int64_t asked = trace::on() ? trace::nowNanos() : 0;
    if (!XQueryPointer(display_, connection_.root(), &root, &child, &rx, &ry, &wx, &wy, &mask)) return std::nullopt;
    if (asked) trace::mark("query", asked);
    return geometry_.toPoints({double(rx), double(ry)});
}

void Events::moveTo(platform::Point global) {
    const platform::Point pixel = geometry_.toPixels(global);
    // Through XTest rather than XWarpPointer, so moves and button events share one ordered input path.
    const int x = static_cast<int>(std::lround(pixel.x)), y = static_cast<int>(std::lround(pixel.y));
    warpedTo_.reset();
    pointerAtKey_.reset();
    lastMoveRequest_ = NextRequest(display_);
    XTestFakeMotionEvent(display_, -1, x, y, CurrentTime);
    xtestCheck_.posted(x, y);
}

bool Events::postFinger(platform::FingerEvent type, platform::Point at) {
    if (!connection_.hasXTest()) return false;
    const platform::Point pixel = geometry_.toPixels(at);
    if (warpedTo_ != std::pair{static_cast<int>(std::lround(pixel.x)), static_cast<int>(std::lround(pixel.y))})
        moveTo(at);
    warpedTo_.reset();
    switch (type) {
        case platform::FingerEvent::down:
            XTestFakeButtonEvent(display_, Button1, True, CurrentTime);
            leftHeld_ = true;
            break;
        case platform::FingerEvent::up:
            XTestFakeButtonEvent(display_, Button1, False, CurrentTime);
            leftHeld_ = false;
            break;
        case platform::FingerEvent::move: break;  // the move with the button down is the drag
    }
    // The trace's codes for a press, a release and a drag move (tools/trace-report.py reads them).
    flushPosted(type == platform::FingerEvent::down ? 1 : type == platform::FingerEvent::up ? 2 : 6);
    return true;
}

// The release request follows the move in one flush: nothing can come between them.
bool Events::postLift(platform::Point at) { return postFinger(platform::FingerEvent::up, at); }

bool Events::postScroll(int32_t pixelDelta) {
    if (!connection_.hasXTest()) return false;
    warpedTo_.reset();
    const unsigned button = wheelButtonFor(pixelDelta);
    if (button) {
        XTestFakeButtonEvent(display_, button, True, CurrentTime);
        XTestFakeButtonEvent(display_, button, False, CurrentTime);
        flushPosted(100 + static_cast<int>(button));
    }
    return true;
}

void Events::warpCursor(platform::Point to) {
    moveTo(to);
    const platform::Point pixel = geometry_.toPixels(to);
    warpedTo_ = std::pair{static_cast<int>(std::lround(pixel.x)), static_cast<int>(std::lround(pixel.y))};
    flushPosted(200);
}

void Events::flushPosted(int code) {
    XFlush(display_);
    trace::mark("post", code);
    if (postedHook_) postedHook_();
}

}  // namespace x11
