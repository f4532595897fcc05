// Takes the README's picture of the demo: the stand-in phone and Zembrin's
// console side by side on a private Xvfb with openbox, while the right arrow is
// held (the phone plays at 2×, the console shows the held key).
//
//   demo_screenshot OUT.png
#include <QImage>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstdio>

#include "Harness.h"
#include "XServer.h"

namespace {

constexpr unsigned long desktop = 0x2b2f36;  // a plain desktop behind the two windows

void sleepFor(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

/// The whole screen, cropped to what differs from the desktop, with a margin.
QImage grab(Display* d) {
    const Window root = DefaultRootWindow(d);
    XWindowAttributes a;
    XGetWindowAttributes(d, root, &a);
    XImage* image = XGetImage(d, root, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
    if (!image) return {};
    int left = a.width, top = a.height, right = 0, bottom = 0;
    for (int y = 0; y < a.height; ++y) {
        for (int x = 0; x < a.width; ++x) {
            if ((XGetPixel(image, x, y) & 0xffffff) == desktop) continue;
            left = std::min(left, x), right = std::max(right, x);
            top = std::min(top, y), bottom = std::max(bottom, y);
        }
    }
    QImage screen(reinterpret_cast<const uchar*>(image->data), a.width, a.height, image->bytes_per_line,
                  QImage::Format_RGB32);
    const int margin = 24;
    const QRect box = QRect(QPoint(left - margin, top - margin), QPoint(right + margin, bottom + margin))
                          .intersected(QRect(0, 0, a.width, a.height));
    QImage cropped = screen.copy(box);
    XDestroyImage(image);
    return cropped;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: demo_screenshot OUT.png\n");
        return 2;
    }
    testx::XServer server(true);
    if (!server.ok()) {
        std::fprintf(stderr, "could not start Xvfb\n");
        return 1;
    }
    e2e::Input input;
    Display* d = input.display();
    XSetWindowBackground(d, DefaultRootWindow(d), desktop);
    XClearWindow(d, DefaultRootWindow(d));
    XSync(d, False);

    e2e::Phone phone;
    const XID window = phone.window(input, 15);
    if (!phone.waitLines(1, 15) || !window || !input.activate(window)) {
        std::fprintf(stderr, "the phone did not start:\n%s\n", phone.output().c_str());
        return 1;
    }
    e2e::Zembrin zembrin({"--mirror", "zembrin-phone"});
    if (!zembrin.waitReady(input) || !zembrin.waitClaiming(input, true)) {
        std::fprintf(stderr, "zembrin did not start:\n%s\n", zembrin.output().c_str());
        return 1;
    }
    sleepFor(4.5);  // some way into the episode
    input.key("Right", true);
    sleepFor(1.2);  // the phone's long press came at 0.7 s; the console's ring has filled
    const QImage shot = grab(d);
    input.key("Right", false);
    zembrin.stop(SIGTERM);
    if (shot.isNull() || !shot.save(argv[1])) {
        std::fprintf(stderr, "could not write %s\n", argv[1]);
        return 1;
    }
    std::printf("%s: %dx%d\n", argv[1], shot.width(), shot.height());
    return 0;
}
