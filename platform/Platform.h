// The services Zembrin asks of the operating system.
//
// The program's logic talks only to these interfaces. Input is in Zembrin's own
// words (the keys and buttons it tells apart, modifier bits, a finger down, move
// and up); each backend translates its native events at its own edge. Windows
// are what the mirror locator needs to know of them: which window of a running
// copy has the focus, which windows it has, front to back, and where each lies
// and whether it is shown. Nothing here includes a toolkit or OS header.
//
// Coordinates: every point and rectangle is global, in points: origin at the
// top-left of the primary display, x right, y down, as X11 and Qt count them
// (event positions, the mirror frame, window and display frames alike). The
// logic calls these from its one thread only, and every callback comes back on
// that thread (see ui/GuiThread.h for the other one).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace platform {

// ---------------------------------------------------------------- geometry

struct Point {
    double x = 0;
    double y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
    double width = 0;
    double height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

struct Rect {
    Point origin;
    Size size;

    double minX() const { return origin.x; }
    double minY() const { return origin.y; }
    double maxX() const { return origin.x + size.width; }
    double maxY() const { return origin.y + size.height; }
    double midX() const { return origin.x + size.width / 2; }
    double midY() const { return origin.y + size.height / 2; }
    double width() const { return size.width; }
    double height() const { return size.height; }
    /// Left and top (min) edges included, right and bottom (max) edges excluded.
    bool contains(Point p) const { return p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY(); }
    /// The rectangle shrunk by dx and dy on each side.
    Rect insetBy(double dx, double dy) const {
        return {{origin.x + dx, origin.y + dy}, {size.width - 2 * dx, size.height - 2 * dy}};
    }
    friend bool operator==(const Rect&, const Rect&) = default;
};

// ------------------------------------------------------------------- input

/// The keys Zembrin tells apart; every other key is `other`. Enter and Escape are claimed only while
/// the touch points are being calibrated.
enum class Key : uint8_t { other, left, right, up, down, space, f, m, enter, escape };

/// The modifiers held with a key or button, as bits (locks such as Caps Lock and NumLock are not among them).
namespace modifier {
inline constexpr uint32_t shift = 1u << 0;
inline constexpr uint32_t control = 1u << 1;
inline constexpr uint32_t alt = 1u << 2;
inline constexpr uint32_t super = 1u << 3;
inline constexpr uint32_t all = shift | control | alt | super;
}  // namespace modifier

/// The mouse buttons Zembrin tells apart: the middle one and the two side buttons (X11's 8 and 9).
enum class Button : uint8_t { other, middle, back, forward };

/// One key or button event as the tap sees it. A plain value: passing it on costs nothing.
struct Input {
    enum class Kind : uint8_t {
        keyDown,
        keyUp,
        buttonDown,
        buttonUp,
        tapOff,  // the desktop switched the tap off by itself; nothing else is set
    };
    Kind kind = Kind::keyDown;
    Key key = Key::other;
    Button button = Button::other;
    bool repeat = false;  // a key-down the keyboard repeats while the key is held
    uint32_t modifiers = 0;
};

/// The tap's callback, given the owner its tap was made with: true swallows the input (the window in
/// front never gets it), false passes it on.
using TapCallback = bool (*)(const Input& input, void* owner);

/// A tap the event services made; theirs to keep.
struct TapHandle {
    int id = 0;
    friend bool operator==(const TapHandle&, const TapHandle&) = default;
};

/// The one finger on the phone (the left button): it goes down, moves with the button held, goes up.
enum class FingerEvent : uint8_t { down, up, move };

class EventServices {
public:
    virtual ~EventServices() = default;
    /// Whether this program may post synthetic input (on X11: the XTest extension is present).
    virtual bool canPostInput() = 0;
    /// Asks the user for that right where the desktop has a prompt for it (X11 has none); canPostInput
    /// tells the answer.
    virtual void askForInputRight() = 0;
    /// The desktop's page where the user grants that right, if it has one (X11 has none).
    virtual std::optional<std::string> inputRightPage() = 0;
    /// Makes the tap that sees every key and button event before the window in front does, and may
    /// swallow it; callbacks come on the logic's thread. Off until switched on; nothing when refused.
    virtual std::optional<TapHandle> createTap(TapCallback callback, void* owner) = 0;
    /// Switches the tap on or off.
    virtual void enableTap(TapHandle tap, bool enable) = 0;
    /// Whether the tap is on.
    virtual bool tapIsEnabled(TapHandle tap) = 0;
    /// The cursor in global coordinates; nothing when the desktop cannot say.
    virtual std::optional<Point> cursorPosition() = 0;
    /// Puts the finger down, moves it or lifts it at a global point, as the left button of the shared
    /// pointer (as if from the hardware); false when it could not be posted.
    virtual bool postFinger(FingerEvent type, Point at) = 0;
    /// A last move with the left button down to a global point and the release there, delivered together.
    virtual bool postLift(Point at) {
        const bool moved = postFinger(FingerEvent::move, at);
        return postFinger(FingerEvent::up, at) && moved;
    }
    /// Scrolls by pixelDelta at the cursor, one step of a wheel swipe (on X11 a wheel click); false when it
    /// could not be posted.
    virtual bool postScroll(int32_t pixelDelta) = 0;
    /// Moves the cursor to a global point.
    virtual void warpCursor(Point to) = 0;
};

// ---------------------------------------------------------------- programs

using ProcessId = int32_t;

/// A running program: its process and, when the desktop can tell, which program it is.
struct RunningProgram {
    ProcessId pid = 0;
    std::optional<std::string> programId;
};

/// What the desktop announces: a program came to the front, one started, one ended.
enum class ProgramNotice { frontChanged, programStarted, programEnded };

class Programs {
public:
    virtual ~Programs() = default;
    /// The running copies of the program with this identifier, the one to drive first (may be empty).
    virtual std::vector<RunningProgram> runningCopies(std::string_view programId) = 0;
    /// The program whose window is in front, if any.
    virtual std::optional<RunningProgram> frontProgram() = 0;
    /// Calls handler on the logic's thread after each such notice, for the rest of the run.
    virtual void watch(ProgramNotice name, std::function<void()> handler) = 0;
    /// Where the program with this identifier is installed, if anywhere.
    virtual std::optional<std::string> programPath(std::string_view programId) = 0;
    /// Starts the program at path, or brings its window forward if it runs.
    virtual void openProgram(const std::string& path) = 0;
    /// Opens a page (a settings page's address) with its handler; false when it could not be opened.
    virtual bool openPage(const std::string& url) = 0;
};

// ----------------------------------------------------------------- windows

/// A window as the desktop names it (on X11, its id). A closed window's id may come back on a new one.
using WindowId = uint64_t;

/// Where a window's content lies, in global coordinates, and whether it is shown (it and every
/// window holding it mapped).
struct WindowPlace {
    Rect frame;
    bool shown = false;
    friend bool operator==(const WindowPlace&, const WindowPlace&) = default;
};

/// The windows of a running program, as the mirror locator needs them. Every answer is for now: a
/// window may close between two calls, and then has no place.
class ProgramWindows {
public:
    virtual ~ProgramWindows() = default;
    /// The copy's window that has the keyboard focus; nothing when no window of that copy has it.
    virtual std::optional<WindowId> focusedWindow(ProcessId pid) = 0;
    /// The copy's top-level windows, shown or not, front to back.
    virtual std::vector<WindowId> windowsOf(ProcessId pid) = 0;
    /// Where the window lies; nothing when it has gone, or lies on another screen than the
    /// program's. Asked at the start of every gesture, so answered without waiting on the
    /// desktop where the backend can, and never older than what the desktop has reported.
    virtual std::optional<WindowPlace> place(WindowId window) = 0;
};

// ------------------------------------------------------------ settings store

/// A value in the settings store, of whatever type something wrote there.
using StoredValue = std::variant<bool, int64_t, double, std::string, std::vector<std::string>>;

/// The store's boolean reading of any stored value: true for a non-zero number, for text whose first
/// character after blanks and an optional sign is Y, y, T, t or a digit 1-9; false for anything else.
bool storedBool(const StoredValue& value);

class SettingsStore {
public:
    virtual ~SettingsStore() = default;
    /// Sets the values keys read as until something is stored under them, for this run (never written).
    virtual void setFallbacks(const std::map<std::string, bool>& fallbacks) = 0;
    /// The stored value of key, or its fallback, or nothing.
    virtual std::optional<StoredValue> storedValue(const std::string& key) = 0;
    /// Stores a boolean under key, at once.
    virtual void storeBool(const std::string& key, bool value) = 0;
    /// Stores a text under key, at once.
    virtual void storeText(const std::string& key, const std::string& value) = 0;
    /// The boolean reading of key: stored value, else its fallback, else false.
    bool readBool(const std::string& key) {
        auto value = storedValue(key);
        return value ? storedBool(*value) : false;
    }
};

// ------------------------------------------------------------------ displays

struct Display {
    Rect frame;
    Rect workArea;  // the frame less the desktop's panels and docks (its work area)
    friend bool operator==(const Display&, const Display&) = default;
};

class Displays {
public:
    virtual ~Displays() = default;
    /// Every display; the first is the primary one. May be empty.
    virtual std::vector<Display> all() = 0;
    /// The display holding the window with keyboard focus, if any.
    virtual std::optional<Display> mainDisplay() = 0;
};

// ------------------------------------------------------ the loop and the clock

/// Work queued to run once after a delay, which can be cancelled before it runs.
class CancellableWork {
public:
    explicit CancellableWork(std::function<void()> action) : action_(std::move(action)) {}
    void cancel() { cancelled_ = true; }
    bool isCancelled() const { return cancelled_; }
    /// Runs the action unless cancelled; the loop calls this.
    void perform() {
        if (!cancelled_ && action_) action_();
    }

private:
    std::function<void()> action_;
    bool cancelled_ = false;
};

/// A repeating timer; stopping it ends further firings.
class RepeatingTimer {
public:
    virtual ~RepeatingTimer() = default;
    /// Stops the timer for good.
    virtual void stop() = 0;
    /// Whether it will still fire.
    virtual bool isRunning() const = 0;
};

class MainLoop {
public:
    virtual ~MainLoop() = default;
    /// Seconds since the system started (monotonic, not wall-clock).
    virtual double uptime() = 0;
    /// Queues an action on the logic's thread, to run after the current callback has returned.
    virtual void defer(std::function<void()> action) = 0;
    /// Queues a plain delayed action: it always runs, once, after `seconds`.
    virtual void after(double seconds, std::function<void()> action) = 0;
    /// Queues a cancellable delayed action to run after `seconds`.
    virtual void after(double seconds, std::shared_ptr<CancellableWork> work) = 0;
    /// Starts a repeating timer whose first firing comes one interval from now.
    virtual std::shared_ptr<RepeatingTimer> repeatEvery(double interval, std::function<void()> action) = 0;
};

// ---------------------------------------------------------------- windowing

/// The floating console panel: frameless, never taking the keyboard focus, on every
/// workspace. It hosts the console view.
class PanelWindow {
public:
    virtual ~PanelWindow() = default;
    /// The panel's frame.
    virtual Rect frame() = 0;
    /// Moves and sizes the panel; a shown panel is redrawn with its next frame.
    virtual void setFrame(Rect frame) = 0;
    /// Whether the panel is on screen.
    virtual bool isVisible() = 0;
    /// Shows the panel above other windows without taking the focus.
    virtual void showPanel() = 0;
    /// Hides the panel.
    virtual void hidePanel() = 0;
    /// The hosted content's preferred size.
    virtual Size contentSize() = 0;
};

/// The onboarding window: titled, closable, not resizable. Closing only hides it.
class OnboardingWindow {
public:
    virtual ~OnboardingWindow() = default;
    /// Centres the window on the screen.
    virtual void center() = 0;
    /// Shows it in front, with the keyboard focus.
    virtual void showFocused() = 0;
    /// Hides it.
    virtual void close() = 0;
    /// Whether it is on screen.
    virtual bool isVisible() = 0;
};

class Windowing {
public:
    virtual ~Windowing() = default;
    /// Creates the console panel (hidden) with its content, at contentRect.
    virtual std::unique_ptr<PanelWindow> createConsolePanel(Rect contentRect) = 0;
    /// Creates the touch-point overlay (hidden): drawn over the mirroring window, never focused, and
    /// letting every click through to the window beneath. It draws the marks itself; its content size is unused.
    virtual std::unique_ptr<PanelWindow> createTouchOverlay(Rect contentRect) = 0;
    /// Creates the onboarding window (hidden); onShown runs when its view first comes on screen.
    virtual std::unique_ptr<OnboardingWindow> createOnboardingWindow(Rect contentRect, const std::string& title,
                                                                     std::function<void()> onShown) = 0;
    /// Brings this program forward where the desktop knows such a thing (X11 does not: a window shown
    /// with showFocused asks for the focus itself).
    virtual void focusProgram() = 0;
    /// Quits the program the normal way: its loops end and it cleans up.
    virtual void quitProgram() = 0;
};

// --------------------------------------------------------------- login item

/// Starting this program when the user logs in.
class LoginItem {
public:
    virtual ~LoginItem() = default;
    /// Whether the program is registered to start at login.
    virtual bool isEnabled() = 0;
    /// Registers or unregisters it; false, after saying why, when that failed.
    virtual bool setEnabled(bool enabled) = 0;
};

// ------------------------------------------------------------ profile files

/// What identifies one version of a file: any edit or replacement changes it.
struct FileStamp {
    int64_t modifiedNanos = 0;
    int64_t size = 0;
    uint64_t inode = 0;
    friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

/// A file's contents, or why there are none.
struct FileRead {
    enum class Outcome { ok, missing, unreadable };  // not "Status": Xlib defines that as a macro
    Outcome outcome = Outcome::missing;
    std::string bytes;   // ok: at most the limit asked for plus one byte
    std::string reason;  // unreadable: the system's reason
};

/// The user's profiles: one file per profile, named after it, in one folder.
class ProfileFiles {
public:
    virtual ~ProfileFiles() = default;
    /// The file of the profile with this name, as shown to the user (whether or not it exists).
    virtual std::string pathOf(const std::string& name) = 0;
    /// The names of the profile files present, in no particular order.
    virtual std::vector<std::string> names() = 0;
    /// The current version of the file, or nothing when there is no such file.
    virtual std::optional<FileStamp> stamp(const std::string& name) = 0;
    /// Reads the file, never more than limit + 1 bytes.
    virtual FileRead read(const std::string& name, std::size_t limit) = 0;
    /// Writes the whole file at once (a reader sees the old text or the new, never a part); the
    /// system's reason when it could not. A backend that cannot write says so.
    virtual std::optional<std::string> write(const std::string& name, const std::string& bytes) {
        (void)name;
        (void)bytes;
        return std::string("profiles cannot be written here");
    }
};

// -------------------------------------------------------------- all together

/// Every service of one run, as the composition root chose them.
struct Platform {
    EventServices& events;
    Programs& programs;
    ProgramWindows& windows;
    SettingsStore& settingsStore;
    Displays& displays;
    MainLoop& loop;
    Windowing& windowing;
    /// Optional: without it, the program offers no start at login.
    LoginItem* loginItem = nullptr;
    /// Optional: without it, only the built-in profile exists.
    ProfileFiles* profileFiles = nullptr;
};

}  // namespace platform
