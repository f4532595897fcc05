// Window tracking on X11: the mirroring program's running copies (by window
// class, one per _NET_WM_PID), the frontmost window (EWMH, else the input
// focus), each copy's windows front to back (the manager's stacking order),
// where a window's content lies in global coordinates (kept from structure
// events for the mirroring windows), and the three notices about programs
// from root property changes. A window that vanishes mid-call has no answer.
#pragma once

#include <QTimer>

#include <X11/Xlib.h>

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/Platform.h"
#include "platform/x11/FrameRecords.h"
#include "platform/x11/Geometry.h"
#include "platform/x11/X11Connection.h"

namespace x11 {

/// What runs when the mirroring program is opened and is not running yet: an argument vector, no shell.
struct LaunchCommand {
    std::vector<std::string> argv{"scrcpy"};
};

class Windows final : public platform::Programs, public platform::ProgramWindows {
public:
    /// mirrorIdentifier is the logic's name for the mirroring app; mirrorClass its X window class.
    Windows(Connection& connection, std::string mirrorIdentifier, std::string mirrorClass, LaunchCommand launch,
            Geometry geometry);

    /// Whether an EWMH window manager is running (else the input focus stands for the active window).
    bool hasWindowManager() const { return wmCheck_ != None; }
    /// The mirroring program's client windows, in client-list order.
    std::vector<Window> mirrorWindows();
    /// Whether a window's WM_CLASS instance or class equals the mirror class, ignoring case.
    bool isMirrorWindow(Window window);
    /// The active top-level client window, or None.
    Window activeWindow();

    // Programs
    std::vector<platform::RunningProgram> runningCopies(std::string_view programId) override;
    std::optional<platform::RunningProgram> frontProgram() override;
    void watch(platform::ProgramNotice name, std::function<void()> handler) override;
    std::optional<std::string> programPath(std::string_view programId) override;
    void openProgram(const std::string& path) override;
    bool openPage(const std::string& url) override;

    // ProgramWindows: the mirroring program's windows only, the ones the locator asks about.
    std::optional<platform::WindowId> focusedWindow(platform::ProcessId pid) override;
    std::vector<platform::WindowId> windowsOf(platform::ProcessId pid) override;
    std::optional<platform::WindowPlace> place(platform::WindowId window) override;

    /// Where the top-level window holding the keyboard focus lies, in global points; nothing without one.
    std::optional<platform::Rect> focusedWindowFrame();

private:
    void onEvent(XEvent& event);
    void notify(platform::ProgramNotice name);
    void checkWindowManager();
    void compareClients();
    void compareActive();

    /// What does not change in a window's life: its class and its process, read once.
    struct Identity {
        bool mirror = false;
        platform::ProcessId pid = 0;
        std::optional<std::string> windowClass;
    };
    const Identity& identity(Window window);

    /// The client list and the active window: kept from root property changes under a window
    /// manager (events arrive in order, so they are current when a key is handled), else queried.
    /// A manager that keeps no client list (weston's Xwayland one) has its top-level windows
    /// followed instead, through their maps and unmaps, like having no manager at all.
    std::vector<Window> clients();
    std::vector<Window> queryClients();
    Window queryActive();
    std::optional<std::vector<unsigned long>> cardinals(Window window, Atom property, Atom type);
    platform::ProcessId pidOf(Window window) { return identity(window).pid; }
    /// A mirroring window's content area from its record, without a request; nothing when the
    /// window is not known as one or its record is not sure (the server is asked then).
    std::optional<RootArea> kept(Window window);
    platform::Point pointsOf(const RootArea& area) { return geometry_.toPoints({double(area.x), double(area.y)}); }
    platform::Size sizeOf(unsigned width, unsigned height) {
        const double scale = geometry_.pixelsPerPoint();
        return {width / scale, height / scale};
    }
    Window topLevelOf(Window window);
    /// The client window of a top-level one: itself when it has a class, else the first window
    /// with a class inside it (a manager's frame); None when there is none.
    Window clientIn(Window topLevel);
    /// Whether the client list is read from the manager's _NET_CLIENT_LIST.
    bool listsClients() const { return wmCheck_ != None && clientList_; }

    Connection& connection_;
    Display* display_;
    std::string mirrorIdentifier_;
    std::string mirrorClass_;
    LaunchCommand launch_;
    Geometry geometry_;
    FrameRecords frames_;  // the mirroring windows' frames, once asked for

    Window wmCheck_ = None;
    bool clientList_ = false;  // the manager keeps _NET_CLIENT_LIST
    Window lastActive_ = None;
    std::vector<Window> lastClients_;
    std::map<Window, Identity> identities_;  // until the window's DestroyNotify
    Identity unknown_;                       // the answer for a window whose class cannot be read
    std::multimap<platform::ProgramNotice, std::function<void()>> observers_;
    QTimer focusPoll_;  // only without a window manager, which would announce focus changes
};

}  // namespace x11
