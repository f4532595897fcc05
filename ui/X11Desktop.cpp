#include "X11Desktop.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

// Xlib last: its macros (None, Bool, Status …) clash with Qt's names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace zembrin::ui::X11Desktop {

namespace {
Display* display() {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
    auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->display() : nullptr;
}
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

}  // namespace zembrin::ui::X11Desktop
