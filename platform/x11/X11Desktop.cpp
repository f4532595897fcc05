#include "platform/x11/X11Desktop.h"

#include <xcb/xcb.h>
#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QRegion>
#include <QSocketNotifier>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <vector>

// Xlib last: its macros (None, Bool, Status …) clash with Qt's names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/shape.h>

namespace x11::Desktop {

namespace {
Display* display() {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
    auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->display() : nullptr;
}
Atom atom(Display* dpy, const char* name) { return XInternAtom(dpy, name, False); }

/// The window of the system tray (the owner of _NET_SYSTEM_TRAY_S<screen>), or 0.
Window trayManager(Display* dpy) {
    QByteArray name = "_NET_SYSTEM_TRAY_S" + QByteArray::number(DefaultScreen(dpy));
    return XGetSelectionOwner(dpy, atom(dpy, name.constData()));
}

// Xlib and Qt share one connection: the tray's events come through Qt's reader.
// Goes with its owner, and its destructor takes it off the application.
class TrayWatch final : public QObject, public QAbstractNativeEventFilter {
public:
    TrayWatch(QObject* owner, std::function<void()> changed) : QObject(owner), changed_(std::move(changed)) {
        Display* dpy = display();
        manager_ = atom(dpy, "MANAGER");
        colours_ = atom(dpy, "_NET_SYSTEM_TRAY_COLORS");
        follow(dpy);
    }
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t") return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        const uint8_t kind = event->response_type & 0x7f;
        if (kind == XCB_CLIENT_MESSAGE &&
            reinterpret_cast<const xcb_client_message_event_t*>(event)->type == manager_) {
            // A tray (re)started. Qt selects the events it wants on it, replacing
            // ours, while it handles this message: follow the tray after that.
            QMetaObject::invokeMethod(
                this,
                [this] {
                    follow(display());
                    changed_();
                },
                Qt::QueuedConnection);
        } else if (kind == XCB_PROPERTY_NOTIFY) {
            const auto* p = reinterpret_cast<const xcb_property_notify_event_t*>(event);
            if (p->window == tray_ && p->atom == colours_)
                QMetaObject::invokeMethod(this, changed_, Qt::QueuedConnection);
        }
        return false;
    }

private:
    void follow(Display* dpy) {
        tray_ = trayManager(dpy);
        if (!tray_) return;
        // Add to what Qt already selects on that window, not replace it.
        XWindowAttributes attributes{};
        if (XGetWindowAttributes(dpy, tray_, &attributes))
            XSelectInput(dpy, tray_, attributes.your_event_mask | PropertyChangeMask);
        XFlush(dpy);
    }

    std::function<void()> changed_;
    Atom manager_ = 0, colours_ = 0;
    Window tray_ = 0;
};

// No window manager stacks an override-redirect window: one that raises a
// window to the very top (on a click, an activation, full screen) puts it above
// the panel and the touch points. Each follows the stacking on a connection of
// its own (Qt's would misread events of other windows selected on the root) and
// raises itself again when a managed window comes to lie right above any of
// them (they are often stacked together, one right above the other) or a new
// one is mapped. Windows that stack themselves (override-redirect: menus,
// tooltips, our own) are left alone: two of ours raising themselves over each
// other would never stop.
class StayAbove final : public QObject {
public:
    explicit StayAbove(QWidget* window) : QObject(window), window_(window) {
        own_ = XOpenDisplay(DisplayString(display()));
        if (!own_) return;
        ours().push_back(window);
        XSelectInput(own_, DefaultRootWindow(own_), SubstructureNotifyMask);
        XFlush(own_);
        auto* notifier = new QSocketNotifier(ConnectionNumber(own_), QSocketNotifier::Read, this);
        connect(notifier, &QSocketNotifier::activated, this, &StayAbove::read);
    }
    ~StayAbove() override {
        std::erase(ours(), window_);
        if (own_) XCloseDisplay(own_);
    }

private:
    /// Every window kept above, of this program.
    static std::vector<QWidget*>& ours() {
        static std::vector<QWidget*> windows;
        return windows;
    }
    static bool isOurs(Window id) {
        return id && std::any_of(ours().begin(), ours().end(),
                                 [id](QWidget* w) { return static_cast<Window>(w->internalWinId()) == id; });
    }

    void read() {
        const Window self = static_cast<Window>(window_->internalWinId());
        bool covered = false;
        while (XPending(own_)) {
            XEvent event;
            XNextEvent(own_, &event);
            if (event.type == ConfigureNotify)
                covered |= !event.xconfigure.override_redirect && isOurs(event.xconfigure.above);
            else if (event.type == MapNotify)
                covered |= event.xmap.window != self && !event.xmap.override_redirect;
        }
        if (covered && self && window_->isVisible()) {
            XRaiseWindow(own_, self);
            XFlush(own_);
        }
    }

    QWidget* window_;
    Display* own_ = nullptr;
};

}  // namespace

bool active() { return display() != nullptr; }

bool compositing() {
    Display* dpy = display();
    if (!dpy) return false;
    // A compositing manager owns the selection _NET_WM_CM_S<screen>.
    QByteArray name = "_NET_WM_CM_S" + QByteArray::number(DefaultScreen(dpy));
    Atom selection = XInternAtom(dpy, name.constData(), False);
    return XGetSelectionOwner(dpy, selection) != 0;
}

void requestBlurBehind(QWidget* window) {
    Display* dpy = display();
    if (!dpy || !window) return;
    Window id = static_cast<Window>(window->winId());
    // An empty region asks for the whole window.
    Atom blur = XInternAtom(dpy, "_KDE_NET_WM_BLUR_BEHIND_REGION", False);
    XChangeProperty(dpy, id, blur, XA_CARDINAL, 32, PropModeReplace, nullptr, 0);
    XFlush(dpy);
}

void stayAbove(QWidget* window) {
    if (display() && window) new StayAbove(window);
}

std::optional<QColor> trayForeground() {
    Display* dpy = display();
    if (!dpy) return std::nullopt;
    const Window tray = trayManager(dpy);
    if (!tray) return std::nullopt;
    // Foreground, error, warning, success: red, green, blue of 16 bits each.
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::optional<QColor> colour;
    if (XGetWindowProperty(dpy, tray, atom(dpy, "_NET_SYSTEM_TRAY_COLORS"), 0, 12, False, XA_CARDINAL, &type, &format,
                           &count, &after, &data) == Success &&
        data && format == 32 && count >= 3) {
        const auto* rgb = reinterpret_cast<const unsigned long*>(data);
        colour = QColor::fromRgba64(static_cast<quint16>(rgb[0]), static_cast<quint16>(rgb[1]),
                                    static_cast<quint16>(rgb[2]));
    }
    if (data) XFree(data);
    return colour;
}

void watchTray(QObject* owner, std::function<void()> changed) {
    if (!display() || !owner) return;
    qApp->installNativeEventFilter(new TrayWatch(owner, std::move(changed)));
}

void takeInputIn(QWidget* window, const QRegion& region) {
    Display* dpy = display();
    if (!dpy || !window || !window->internalWinId()) return;
    int event = 0, error = 0;
    if (!XShapeQueryExtension(dpy, &event, &error)) return;
    const double scale = window->devicePixelRatioF();
    std::vector<XRectangle> rects;
    for (const QRect& r : region) {
        const int x = static_cast<int>(std::floor(r.x() * scale)), y = static_cast<int>(std::floor(r.y() * scale));
        const int right = static_cast<int>(std::ceil((r.x() + r.width()) * scale));
        const int bottom = static_cast<int>(std::ceil((r.y() + r.height()) * scale));
        rects.push_back({static_cast<short>(x), static_cast<short>(y), static_cast<unsigned short>(right - x),
                         static_cast<unsigned short>(bottom - y)});
    }
    XShapeCombineRectangles(dpy, static_cast<Window>(window->internalWinId()), ShapeInput, 0, 0, rects.data(),
                            static_cast<int>(rects.size()), ShapeSet, Unsorted);
    XFlush(dpy);
}

void passInput(QWidget* window) {
    Display* dpy = display();
    if (!dpy || !window || !window->internalWinId()) return;
    int event = 0, error = 0;
    if (!XShapeQueryExtension(dpy, &event, &error)) return;
    XShapeCombineRectangles(dpy, static_cast<Window>(window->internalWinId()), ShapeInput, 0, 0, nullptr, 0, ShapeSet,
                            Unsorted);
    XFlush(dpy);
}

}  // namespace x11::Desktop
