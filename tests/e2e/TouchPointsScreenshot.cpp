// Takes the README's picture of the touch points: a phone-like window (a dark
// picture with a video, captions and a progress bar) with Zembrin's marks over
// it, on a private Xvfb with openbox.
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
constexpr int width = 330, height = 716;  // 9:19.5, and room on the 800-high screen

void sleepFor(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

/// What a short-video app shows, roughly: a video across the middle, captions, a progress bar, side buttons.
void paintPhone(Display* d, Window window) {
    GC gc = XCreateGC(d, window, 0, nullptr);
    auto fill = [&](unsigned long colour, int x, int y, int w, int h) {
        XSetForeground(d, gc, colour);
        XFillRectangle(d, window, gc, x, y, w, h);
    };
    // In fractions of the picture, so the bar lies where the built-in profile seeks.
    auto at = [&](unsigned long colour, double x, double y, double w, double h) {
        fill(colour, static_cast<int>(x * width), static_cast<int>(y * height), static_cast<int>(w * width),
             static_cast<int>(h * height));
    };
    at(0x101014, 0, 0, 1, 1);
    at(0x3a3346, 0, 0.19, 1, 0.51);  // the video
    at(0x574b6a, 0.11, 0.29, 0.78, 0.31);
    for (int i = 0; i < 3; ++i) {  // the side buttons
        XSetForeground(d, gc, 0x8a8a96);
        XFillArc(d, window, gc, static_cast<int>(0.83 * width), static_cast<int>((0.54 + 0.08 * i) * height), 36, 36, 0,
                 360 * 64);
    }
    at(0xb0b0b8, 0.045, 0.77, 0.42, 0.013);  // a title and captions
    at(0x707078, 0.045, 0.795, 0.64, 0.01);
    at(0x707078, 0.045, 0.815, 0.53, 0.01);
    at(0x505058, 0.04, 0.875, 0.88, 0.004);  // the progress bar, played up to a third
    at(0xe0e0e0, 0.04, 0.875, 0.3, 0.004);
    at(0x2a2a30, 0, 0.925, 1, 0.075);  // the app's tab bar
    XFreeGC(d, gc);
    XSync(d, False);
}

QImage grab(Display* d, int x, int y, int w, int h) {
    XImage* image = XGetImage(d, DefaultRootWindow(d), x, y, w, h, AllPlanes, ZPixmap);
    if (!image) return {};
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
    testx::XServer server(true);
    if (!server.ok()) {
        std::fprintf(stderr, "could not start Xvfb\n");
        return 1;
    }
    e2e::Input input;
    Display* d = input.display();
    XSetWindowBackground(d, DefaultRootWindow(d), desktop);
    XClearWindow(d, DefaultRootWindow(d));

    e2e::Target phone("zembrin-target", 200, 30, width, height);
    XSetWindowBackground(d, phone.window(), 0x101014);
    if (!input.activate(phone.window())) {
        std::fprintf(stderr, "the phone-like window did not come up\n");
        return 1;
    }
    paintPhone(d, phone.window());
    e2e::Zembrin zembrin({"--show-points"}, {"showConsole=false"});
    if (!zembrin.waitReady(input) || !zembrin.waitClaiming(input, true)) {
        std::fprintf(stderr, "zembrin did not start:\n%s\n", zembrin.output().c_str());
        return 1;
    }
    sleepFor(1.5);  // the overlay shows with the first follow tick
    int x = 0, y = 0, w = 0, h = 0;
    phone.geometry(x, y, w, h);
    const QImage shot = grab(d, x, y, w, h);  // the phone's picture alone, as the user sees it
    zembrin.stop(SIGTERM);
    if (shot.isNull() || !shot.save(argv[1])) {
        std::fprintf(stderr, "could not write %s\n", argv[1]);
        return 1;
    }
    std::printf("%s: %dx%d\n", argv[1], shot.width(), shot.height());
    return 0;
}
