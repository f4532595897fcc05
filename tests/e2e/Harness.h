// What the end-to-end tests and benchmarks drive: a target window of their own
// that records everything it receives (with the time it arrived), input
// injected through XTest, and the real zembrin between the two.
#pragma once

#include <sys/types.h>

#include <array>
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// Xlib's types only; its macros stay out of this header.
typedef struct _XDisplay Display;
typedef unsigned long XID;

namespace e2e {

/// Seconds on the monotonic clock.
double now();

/// The window manager's active window on this connection, or 0.
XID activeWindow(Display* display);
/// The window holding the keyboard focus.
XID inputFocus(Display* display);

struct Received {
    double time;
    int type;         // KeyPress 2, KeyRelease 3, ButtonPress 4, ButtonRelease 5, MotionNotify 6
    unsigned detail;  // keycode or button
    int x, y;         // in the window
};

/// A top-level window with a class, recording what reaches it on its own thread.
class Target {
public:
    /// pid: the process the window names (_NET_WM_PID); 0 names the test's own.
    Target(const char* windowClass, int x, int y, int width, int height, long pid = 0);
    ~Target();
    XID window() const { return window_; }
    std::vector<Received> received();
    void clear();
    /// Waits until a received event satisfies the predicate; false after the limit.
    bool waitFor(const std::function<bool(const std::vector<Received>&)>& done, double seconds = 3);
    /// The content area in root coordinates.
    void geometry(int& x, int& y, int& width, int& height);
    /// Moves and resizes through the window manager.
    void moveResize(int x, int y, int width, int height);

private:
    void run();
    Display* display_;
    XID window_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::vector<Received> received_;
};

/// A system tray of the XEmbed kind (GNOME Flashback, MATE, Xfce and others):
/// owns the tray selection, docks icons into its own window, and may state its
/// foreground colour (_NET_SYSTEM_TRAY_COLORS) as GNOME's and MATE's do.
class TrayHost {
public:
    /// background and foreground as 0xRRGGBB; no foreground: the host says nothing about its colours.
    TrayHost(unsigned long background, std::optional<unsigned long> foreground);
    ~TrayHost();
    /// Waits until an icon has docked and is shown; its window, or 0.
    XID waitIcon(double seconds = 5);
    /// The docked icon's centre on the root window.
    void iconCentre(int& x, int& y);
    /// The icon's pixels as shown (0xRRGGBB, row by row) and its width.
    std::vector<unsigned long> iconPixels(int& width);
    /// The host changes its stated foreground colour, as on a switch between light and dark themes.
    void setForeground(unsigned long foreground);

private:
    void run();
    Display* display_;
    XID window_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<XID> icon_{0};
};

/// XTest input and window-manager requests from a connection of its own.
class Input {
public:
    Input();
    ~Input();
    Display* display() { return display_; }
    unsigned keycode(const char* keysymName);
    void key(const char* keysymName, bool down);
    void tap(const char* keysymName) {
        key(keysymName, true);
        key(keysymName, false);
    }
    void button(unsigned button, bool down);
    void moveTo(int x, int y);
    void cursor(int& x, int& y);
    /// Asks the window manager to activate the window and waits until it is active.
    bool activate(XID window);
    /// Whether another client holds a passive grab on this key (unmodified, or with the modifiers given),
    /// on the window given or a window holding it up to its top-level (0: the root).
    bool keyGrabbedByOthers(const char* keysymName, unsigned modifiers = 0, XID window = 0);
    /// The window manager's active window, or 0.
    XID activeWindow();

private:
    Display* display_;
};

/// The real program, started by pid with its settings in a temporary XDG config directory.
class Zembrin {
public:
    /// settings: lines of the INI file's [General] section ("onboarded=true" is always added);
    /// files: (path under the config directory, text) written before the program starts.
    explicit Zembrin(const std::vector<std::string>& extraArguments = {}, const std::vector<std::string>& settings = {},
                     const std::vector<std::pair<std::string, std::string>>& files = {});
    ~Zembrin();
    pid_t pid() const { return pid_; }
    /// Waits until the hotkey is grabbed, i.e. the tap is in place.
    bool waitReady(Input& input, double seconds = 10);
    /// Waits until the pad keys are (or are no longer) claimed; they are claimed on the active window.
    bool waitClaiming(Input& input, bool claiming, double seconds = 5);
    /// Sends a signal and waits for the exit; the exit code (or -signal).
    int stop(int signal, double limitSeconds = 5);
    /// Waits for the program to end by itself: its exit code, or nothing while it still runs.
    std::optional<int> waitExit(double seconds);
    /// What the program wrote to stdout and stderr.
    std::string output() const;
    const std::string& configDirectory() const { return config_; }

private:
    pid_t pid_ = -1;
    std::string config_;
    std::string outputFile_;
};

/// Sets the desktop's scale as a desktop at that many times 96 dpi does (Xft.dpi in the
/// root's resources); programs started afterwards follow it. 1 removes the setting.
void setDesktopScale(double scale);

/// Splits the screen into RandR monitors (x, y, width, height each), the first one primary,
/// as a desktop with several displays has them.
void setMonitors(const std::vector<std::array<int, 4>>& monitors);

/// One state line of the stand-in phone, with the time it arrived.
struct PhoneState {
    double time;
    int episode;
    bool playing;
    double position;
    int speed;
    bool clear;
};

/// The real stand-in phone, started by pid; its state lines are read as they come, on a thread.
class Phone {
public:
    explicit Phone(const std::vector<std::string>& arguments = {});
    ~Phone();
    pid_t pid() const { return pid_; }
    /// Every state line so far.
    std::vector<PhoneState> states();
    /// Waits until there are at least `count` state lines; false after the limit.
    bool waitLines(size_t count, double seconds = 5);
    /// Its top-level window, once the window manager lists it (0 after the limit).
    XID window(Input& input, double seconds = 5);
    /// What it wrote to stderr, and any stdout line that is not a state.
    std::string output();
    int stop(int signal, double limitSeconds = 5);

private:
    void read();
    pid_t pid_ = -1;
    int pipe_ = -1;
    std::string errorFile_;
    std::thread reader_;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::vector<PhoneState> states_;
    std::string other_;
};

/// The top-level window whose WM_CLASS instance or class is `windowClass`, or 0.
XID findWindow(Display* display, const char* windowClass);

/// A shown override-redirect top-level window of a process (its console, its open menus) and where it is.
struct Popup {
    XID window;
    int x, y, width, height;
};
/// Every shown override-redirect top-level window whose _NET_WM_PID is pid, on a connection of its own
/// (a menu may close meanwhile: such errors are ignored).
std::vector<Popup> popupsOf(pid_t pid);

/// Runs a program to its end (limit 20 s): exit code and combined output.
int runToEnd(const std::vector<std::string>& argv, const std::vector<std::string>& environment, std::string& output);

/// Whether the XTest pointer (the device XTest input on this connection goes through) holds the
/// button, by that device's own state as XInput2 reports it; a real mouse's button does not count.
bool xtestButtonDown(Display* display, unsigned button);

}  // namespace e2e
