#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include "platform/x11/X11Windows.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <algorithm>
#include <cctype>
#include <cstdio>

namespace x11 {

using platform::ProgramNotice;

namespace {
bool equalsIgnoringCase(const char* a, const std::string& b) {
    if (!a) return false;
    std::string s(a);
    return s.size() == b.size() && std::equal(s.begin(), s.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}
}  // namespace

Windows::Windows(Connection& connection, std::string mirrorIdentifier, std::string mirrorClass, LaunchCommand launch,
                 Geometry geometry)
    : connection_(connection),
      display_(connection.display()),
      mirrorIdentifier_(std::move(mirrorIdentifier)),
      mirrorClass_(std::move(mirrorClass)),
      launch_(std::move(launch)),
      geometry_(std::move(geometry)),
      frames_(connection) {
    focusPoll_.setTimerType(Qt::PreciseTimer);
    focusPoll_.setInterval(250);
    QObject::connect(&focusPoll_, &QTimer::timeout, [this] { compareActive(); });
    connection_.addListener([this](XEvent& event) { onEvent(event); });
    checkWindowManager();
    lastActive_ = queryActive();
    lastClients_ = queryClients();
}

// ------------------------------------------------------------ properties

std::optional<std::vector<unsigned long>> Windows::cardinals(Window window, Atom property, Atom type) {
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display_, window, property, 0, 4096, False, type, &actualType, &format, &count, &after,
                           &data) != Success) {
        return std::nullopt;
    }
    std::optional<std::vector<unsigned long>> values;
    if (data && actualType == type && format == 32) {
        auto* longs = reinterpret_cast<unsigned long*>(data);  // Xlib hands 32-bit items as longs
        values.emplace(longs, longs + count);
    }
    if (data) XFree(data);
    return values;
}

void Windows::checkWindowManager() {
    const Atom check = connection_.atom("_NET_SUPPORTING_WM_CHECK");
    Window found = None;
    if (auto root = cardinals(connection_.root(), check, XA_WINDOW); root && !root->empty()) {
        // The check window names itself when the manager is alive; a stale property does not count.
        auto self = cardinals((*root)[0], check, XA_WINDOW);
        if (self && !self->empty() && (*self)[0] == (*root)[0]) found = (*root)[0];
    }
    wmCheck_ = found;
    clientList_ = found && cardinals(connection_.root(), connection_.atom("_NET_CLIENT_LIST"), XA_WINDOW);
    long mask = PropertyChangeMask;
    if (!listsClients()) mask |= SubstructureNotifyMask;  // without a client list, maps and unmaps are the launches
    XSelectInput(display_, connection_.root(), mask);
    if (found)
        focusPoll_.stop();
    else if (!focusPoll_.isActive())
        focusPoll_.start();
    XFlush(display_);
}

std::vector<Window> Windows::clients() { return wmCheck_ ? lastClients_ : queryClients(); }

std::vector<Window> Windows::queryClients() {
    std::vector<Window> result;
    if (listsClients()) {
        if (auto list = cardinals(connection_.root(), connection_.atom("_NET_CLIENT_LIST"), XA_WINDOW))
            result.assign(list->begin(), list->end());
        return result;
    }
    Window rootReturn, parent;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display_, connection_.root(), &rootReturn, &parent, &children, &count)) return result;
    for (unsigned i = 0; i < count; ++i) {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display_, children[i], &attributes) || attributes.map_state != IsViewable ||
            attributes.override_redirect) {
            continue;
        }
        const Window client = clientIn(children[i]);
        if (client != None) result.push_back(client);
    }
    if (children) XFree(children);
    return result;
}

Window Windows::clientIn(Window topLevel) {
    // Breadth first, two levels down: a frame holds the client, or a wrapper that holds it.
    std::vector<Window> level{topLevel};
    for (int depth = 0; depth < 3 && !level.empty(); ++depth) {
        std::vector<Window> next;
        for (Window window : level) {
            XClassHint hint{};
            if (XGetClassHint(display_, window, &hint)) {
                XFree(hint.res_name);
                XFree(hint.res_class);
                return window;
            }
            if (depth == 2) continue;
            Window rootReturn, parent;
            Window* children = nullptr;
            unsigned count = 0;
            if (!XQueryTree(display_, window, &rootReturn, &parent, &children, &count)) continue;
            next.insert(next.end(), children, children + count);
            if (children) XFree(children);
        }
        level = std::move(next);
    }
    return None;
}

const Windows::Identity& Windows::identity(Window window) {
    auto known = identities_.find(window);
    if (known != identities_.end()) return known->second;
    // Told of the window's end before anything about a new window that reuses its id: the
    // cached answer dies with the window. Asked before reading, so no end is missed in between.
    // Never our own window (whose id a stale active window may name): that would replace its mask.
    if (window != connection_.ownWindow()) XSelectInput(display_, window, StructureNotifyMask);
    Identity id;
    XClassHint hint{};
    // A window that is gone, or has no class yet, is answered but not remembered.
    const bool readable = XGetClassHint(display_, window, &hint);
    if (readable) {
        id.mirror = equalsIgnoringCase(hint.res_name, mirrorClass_) || equalsIgnoringCase(hint.res_class, mirrorClass_);
        if (hint.res_class) id.windowClass = hint.res_class;
        XFree(hint.res_name);
        XFree(hint.res_class);
    }
    auto pid = cardinals(window, connection_.atom("_NET_WM_PID"), XA_CARDINAL);
    if (pid && !pid->empty() && (*pid)[0] > 0 && (*pid)[0] < 0x7fffffff)
        id.pid = static_cast<platform::ProcessId>((*pid)[0]);
    else  // a window that does not say its process stands for one of its own; negative ids never clash
        id.pid = -static_cast<platform::ProcessId>(window & 0x3fffffff) - 1;
    if (!readable) {
        unknown_ = id;
        return unknown_;
    }
    return identities_.emplace(window, id).first->second;
}

bool Windows::isMirrorWindow(Window window) { return identity(window).mirror; }

std::vector<Window> Windows::mirrorWindows() {
    std::vector<Window> result;
    for (Window window : clients())
        if (isMirrorWindow(window)) result.push_back(window);
    return result;
}

Window Windows::topLevelOf(Window window) {
    while (window != None && window != connection_.root()) {
        Window rootReturn, parent;
        Window* children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(display_, window, &rootReturn, &parent, &children, &count)) return None;
        if (children) XFree(children);
        if (parent == connection_.root()) return window;
        window = parent;
    }
    return None;
}

Window Windows::activeWindow() { return wmCheck_ ? lastActive_ : queryActive(); }

Window Windows::queryActive() {
    if (wmCheck_) {
        auto active = cardinals(connection_.root(), connection_.atom("_NET_ACTIVE_WINDOW"), XA_WINDOW);
        return active && !active->empty() ? (*active)[0] : None;  // 0 means none
    }
    Window focus = None;
    int revert = 0;
    XGetInputFocus(display_, &focus, &revert);
    if (focus == None || focus == PointerRoot) return None;
    return topLevelOf(focus);
}

std::optional<RootArea> Windows::kept(Window window) {
    // Only the mirroring windows are followed, theirs being the frame every gesture asks for; a
    // window is known as one before any gesture asks where it is (focusedWindow and windowsOf name it).
    auto known = identities_.find(window);
    if (known == identities_.end() || !known->second.mirror) return std::nullopt;
    return frames_.recorded(window);
}

std::optional<platform::WindowPlace> Windows::place(platform::WindowId id) {
    const auto window = static_cast<Window>(id);
    // Asked at the start of every gesture: from the record, without a request, where there is one.
    if (auto area = kept(window))
        return platform::WindowPlace{{pointsOf(*area), sizeOf(area->width, area->height)}, area->viewable};
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display_, window, &attributes)) return std::nullopt;  // gone
    int x = 0, y = 0;
    Window child;
    // Root coordinates of the content's corner (a window's own x/y are relative to its frame);
    // false for a window on another screen, whose place is not in ours.
    if (!XTranslateCoordinates(display_, window, connection_.root(), 0, 0, &x, &y, &child)) return std::nullopt;
    return platform::WindowPlace{
        {geometry_.toPoints({double(x), double(y)}), sizeOf(unsigned(attributes.width), unsigned(attributes.height))},
        attributes.map_state == IsViewable};
}

// ------------------------------------------------------------- programs

std::vector<platform::RunningProgram> Windows::runningCopies(std::string_view programId) {
    std::vector<platform::RunningProgram> result;
    if (programId != mirrorIdentifier_) return result;
    // The logic drives the first copy, and gestures belong to the window in front (two phones
    // are two copies): the active window's copy comes first, the others in client-list order.
    auto windows = mirrorWindows();
    auto front = std::find(windows.begin(), windows.end(), activeWindow());
    if (front != windows.end()) std::rotate(windows.begin(), front, front + 1);
    for (Window window : windows) {
        const platform::ProcessId pid = pidOf(window);
        if (std::none_of(result.begin(), result.end(), [pid](const auto& app) { return app.pid == pid; }))
            result.push_back({pid, mirrorIdentifier_});
    }
    return result;
}

std::optional<platform::RunningProgram> Windows::frontProgram() {
    const Window active = activeWindow();
    if (active == None) return std::nullopt;
    const Identity& id = identity(active);
    platform::RunningProgram app{id.pid, std::nullopt};
    if (id.mirror)
        app.programId = mirrorIdentifier_;
    else if (id.windowClass)
        app.programId = "x11." + *id.windowClass;
    return app;
}

void Windows::watch(ProgramNotice name, std::function<void()> handler) { observers_.emplace(name, std::move(handler)); }

void Windows::notify(ProgramNotice name) {
    auto [first, last] = observers_.equal_range(name);
    for (auto it = first; it != last; ++it) it->second();
}

void Windows::onEvent(XEvent& event) {
    frames_.apply(event);
    switch (event.type) {
        case PropertyNotify:
            if (event.xproperty.window != connection_.root()) break;
            if (event.xproperty.atom == connection_.atom("_NET_ACTIVE_WINDOW")) compareActive();
            if (event.xproperty.atom == connection_.atom("_NET_CLIENT_LIST")) {
                // A list that appears or goes switches between reading it and following the windows.
                if ((event.xproperty.state == PropertyNewValue) != clientList_) checkWindowManager();
                compareClients();
            }
            if (event.xproperty.atom == connection_.atom("_NET_SUPPORTING_WM_CHECK")) {
                checkWindowManager();
                compareClients();
                compareActive();
            }
            break;
        case DestroyNotify: identities_.erase(event.xdestroywindow.window); [[fallthrough]];
        case MapNotify:
        case UnmapNotify:
        case ReparentNotify:
            // Reported once for the root's children and once more for a window we follow ourselves.
            if (event.xany.window != connection_.root()) break;
            if (!listsClients()) compareClients();
            if (!wmCheck_) compareActive();
            break;
        default: break;
    }
}

void Windows::compareActive() {
    const Window active = queryActive();
    if (active == lastActive_) return;  // the manager re-announces the same window
    lastActive_ = active;
    notify(ProgramNotice::frontChanged);
}

void Windows::compareClients() {
    auto current = queryClients();
    auto listed = [](const std::vector<Window>& list, Window w) {
        return std::find(list.begin(), list.end(), w) != list.end();
    };
    const bool launched =
        std::any_of(current.begin(), current.end(), [&](Window w) { return !listed(lastClients_, w); });
    const bool ended =
        std::any_of(lastClients_.begin(), lastClients_.end(), [&](Window w) { return !listed(current, w); });
    if (wmCheck_) std::erase_if(identities_, [&](const auto& entry) { return !listed(current, entry.first); });
    lastClients_ = std::move(current);
    if (launched) notify(ProgramNotice::programStarted);
    if (ended) notify(ProgramNotice::programEnded);
}

std::optional<std::string> Windows::programPath(std::string_view programId) {
    if (programId != mirrorIdentifier_ || launch_.argv.empty()) return std::nullopt;
    const QString program = QString::fromStdString(launch_.argv.front());
    QString path = program.contains('/') ? program : QStandardPaths::findExecutable(program);
    if (path.isEmpty() || !QFileInfo(path).isExecutable()) return std::nullopt;
    return path.toStdString();
}

void Windows::openProgram(const std::string& path) {
    auto running = mirrorWindows();
    if (!running.empty()) {
        const Window window = running.front();
        if (wmCheck_) {
            XEvent message{};
            message.xclient.type = ClientMessage;
            message.xclient.window = window;
            message.xclient.message_type = connection_.atom("_NET_ACTIVE_WINDOW");
            message.xclient.format = 32;
            message.xclient.data.l[0] = 2;  // from a pager: managers honour it without focus-stealing checks
            message.xclient.data.l[1] = CurrentTime;
            XSendEvent(display_, connection_.root(), False, SubstructureRedirectMask | SubstructureNotifyMask,
                       &message);
        } else {
            XRaiseWindow(display_, window);
            XSetInputFocus(display_, window, RevertToParent, CurrentTime);
        }
        XFlush(display_);
        return;
    }
    QProcess process;
    process.setProgram(QString::fromStdString(path));
    QStringList arguments;
    for (size_t i = 1; i < launch_.argv.size(); ++i) arguments << QString::fromStdString(launch_.argv[i]);
    process.setArguments(arguments);
    // Grabs see X11 clients only: on a Wayland desktop, SDL programs such as scrcpy must open an X11 window.
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert("SDL_VIDEODRIVER", "x11");
    process.setProcessEnvironment(environment);
    process.setStandardInputFile(QProcess::nullDevice());
    if (!process.startDetached())
        std::fprintf(stderr, "Zembrin: could not start the mirroring program %s.\n", path.c_str());
}

bool Windows::openPage(const std::string&) { return false; }  // no settings page stands behind any URL here

// ------------------------------------------------------- program windows

std::optional<platform::WindowId> Windows::focusedWindow(platform::ProcessId pid) {
    const Window active = activeWindow();
    if (active == None || !isMirrorWindow(active) || pidOf(active) != pid) return std::nullopt;
    return active;
}

std::vector<platform::WindowId> Windows::windowsOf(platform::ProcessId pid) {
    std::vector<platform::WindowId> result;
    for (Window window : mirrorWindows())
        if (pidOf(window) == pid) result.push_back(window);
    if (result.size() < 2) return result;
    // Several: front to back as the manager stacks them (bottom to top in its list); those it does
    // not list, and all of them without such a list, stay in client-list order behind.
    auto stacking = cardinals(connection_.root(), connection_.atom("_NET_CLIENT_LIST_STACKING"), XA_WINDOW);
    if (!stacking) return result;
    auto depth = [&](platform::WindowId window) {
        auto at = std::find(stacking->rbegin(), stacking->rend(), window);
        return std::distance(stacking->rbegin(), at);
    };
    std::stable_sort(result.begin(), result.end(), [&](auto a, auto b) { return depth(a) < depth(b); });
    return result;
}

// ---------------------------------------------------------------- focus

std::optional<platform::Rect> Windows::focusedWindowFrame() {
    Window focus = None;
    int revert = 0;
    XGetInputFocus(display_, &focus, &revert);
    if (focus == None || focus == PointerRoot) return std::nullopt;
    const Window top = topLevelOf(focus);
    if (top == None) return std::nullopt;
    auto where = place(top);
    if (!where || !where->shown) return std::nullopt;
    return where->frame;
}

}  // namespace x11
