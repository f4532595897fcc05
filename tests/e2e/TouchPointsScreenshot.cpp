// Takes the README's picture of the touch points: the stand-in phone with
// Zembrin's marks over it, on a private Xvfb with openbox.
//
//   touch_points_screenshot OUT.png
#include <QImage>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <thread>

#include "Harness.h"
#include "XServer.h"

namespace {

constexpr unsigned long desktop = 0x2b2f36;

void sleepFor(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

/// A window's content area in root coordinates.
bool contentArea(Display* d, Window window, int& x, int& y, int& w, int& h) {
    // The attributes give x and y relative to the window's parent, which under a window manager
    // may be its frame, so only the size is taken from them. Translating the window's own 0,0 to
    // the root gives the screen position.
    XWindowAttributes attributes;
    Window child;
    if (!XGetWindowAttributes(d, window, &attributes)) return false;
    if (!XTranslateCoordinates(d, window, DefaultRootWindow(d), 0, 0, &x, &y, &child)) return false;
    w = attributes.width;
    h = attributes.height;
    return true;
}

QImage grab(Display* d, int x, int y, int w, int h) {
    // Reading from the root rather than the phone's window brings in the marks lying over it. The
    // rectangle must lie wholly on the screen, or the X server answers with a BadMatch error.
    XImage* image = XGetImage(d, DefaultRootWindow(d), x, y, w, h, AllPlanes, ZPixmap);
    if (!image) return {};
    // The inner QImage only borrows the XImage's buffer, so the deep copy has to be made before
    // XDestroyImage frees it.
    QImage shot =
        QImage(reinterpret_cast<const uchar*>(image->data), w, h, image->bytes_per_line, QImage::Format_RGB32).copy();
    XDestroyImage(image);
    return shot;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: touch_points_screenshot OUT.png\n");
        return 2;
    }
    // Declared before the input, phone and Zembrin, so it is destroyed after them on every return.
    testx::XServer server(true);
    if (!server.ok()) {
        std::fprintf(stderr, "could not start Xvfb\n");
        return 1;
    }
    e2e::Input input;
    Display* d = input.display();
    XSetWindowBackground(d, DefaultRootWindow(d), desktop);
    // A new background does not show until the window is cleared.
    XClearWindow(d, DefaultRootWindow(d));

    e2e::Phone phone;
    const Window window = phone.window(input);
    if (!window || !input.activate(window)) {
        std::fprintf(stderr, "the stand-in phone did not come up:\n%s\n", phone.output().c_str());
        return 1;
    }
    e2e::Zembrin zembrin({"--mirror", "zembrin-phone", "--show-points"}, {"showConsole=false"});
    if (!zembrin.waitReady(input) || !zembrin.waitClaiming(input, true)) {
        std::fprintf(stderr, "zembrin did not start:\n%s\n", zembrin.output().c_str());
        return 1;
    }
    sleepFor(1.5);  // the overlay shows with the first follow tick
    int x = 0, y = 0, w = 0, h = 0;
    // Taken while both programs still run; a failed lookup gives a null image, which the check
    // before saving turns into exit code 1.
    const QImage shot =
        contentArea(d, window, x, y, w, h) ? grab(d, x, y, w, h) : QImage();  // the phone's picture, as seen
    zembrin.stop(SIGTERM);
    phone.stop(SIGTERM);
    if (shot.isNull() || !shot.save(argv[1])) {
        std::fprintf(stderr, "could not write %s\n", argv[1]);
        return 1;
    }
    std::printf("%s: %dx%d\n", argv[1], shot.width(), shot.height());
    return 0;
}
