// Takes the README's pictures of the real program on a private Xvfb with
// openbox, with the stand-in phone as the mirroring window:
// - demo.png: the phone and Zembrin's console side by side while the right
//   arrow is held (the phone plays at 2×, the console shows the held key);
// - touch-points.png: the phone's picture with Zembrin's touch points over it,
//   and touch-points-2x.png the same on a desktop at twice the scale;
// - calibrate.png: calibrating, with the play handle dragged to another spot;
// - tray-menu.png and tray-menu-profiles.png: the menu, opened from the icon in a tray of the
//   XEmbed kind, with each of its submenus open; and
//   tooltip.png: the console with the pointer resting on its switch, each also at 2×.
//
//   e2e_screenshots OUT_DIR
#include <QImage>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>

#include "Harness.h"
#include "XServer.h"

namespace {

constexpr unsigned long desktop = 0x2b2f36;  // a plain desktop behind the windows

void sleepFor(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

/// A rectangle of the screen; an empty one is the whole screen cropped to what differs
/// from the desktop, with a margin.
QImage grab(Display* d, QRect area = {}) {
    const Window root = DefaultRootWindow(d);
    XWindowAttributes a;
    XGetWindowAttributes(d, root, &a);
    XImage* image = XGetImage(d, root, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
    if (!image) return {};
    if (area.isEmpty()) {
        int left = a.width, top = a.height, right = 0, bottom = 0;
        for (int y = 0; y < a.height; ++y) {
            for (int x = 0; x < a.width; ++x) {
                if ((XGetPixel(image, x, y) & 0xffffff) == desktop) continue;
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
        }
        const int margin = 24;
        area = QRect(QPoint(left - margin, top - margin), QPoint(right + margin, bottom + margin));
    }
    const QImage screen(reinterpret_cast<const uchar*>(image->data), a.width, a.height, image->bytes_per_line,
                        QImage::Format_RGB32);
    QImage shot = screen.copy(area.intersected(QRect(0, 0, a.width, a.height)));
    XDestroyImage(image);
    return shot;
}

/// A window's content area in root coordinates.
QRect contentArea(Display* d, Window window) {
    XWindowAttributes attributes;
    Window child;
    int x = 0, y = 0;
    if (!XGetWindowAttributes(d, window, &attributes)) return {};
    if (!XTranslateCoordinates(d, window, DefaultRootWindow(d), 0, 0, &x, &y, &child)) return {};
    return {x, y, attributes.width, attributes.height};
}

/// Starts the phone and Zembrin aimed at it, lets `pose` arrange the scene, and saves its picture.
bool take(e2e::Input& input, const std::string& file, const std::vector<std::string>& arguments,
          const std::vector<std::string>& settings, const std::function<QImage(Window, pid_t)>& pose) {
    e2e::Phone phone;
    const Window window = phone.window(input, 15);
    if (!phone.waitLines(1, 15) || !window || !input.activate(window)) {
        std::fprintf(stderr, "the phone did not start:\n%s\n", phone.output().c_str());
        return false;
    }
    std::vector<std::string> all{"--mirror", "zembrin-phone"};
    all.insert(all.end(), arguments.begin(), arguments.end());
    e2e::Zembrin zembrin(all, settings);
    if (!zembrin.waitReady(input) || !zembrin.waitClaiming(input, true)) {
        std::fprintf(stderr, "zembrin did not start:\n%s\n", zembrin.output().c_str());
        return false;
    }
    const QImage shot = pose(window, zembrin.pid());
    zembrin.stop(SIGTERM);
    phone.stop(SIGTERM);
    if (shot.isNull() || !shot.save(QString::fromStdString(file))) {
        std::fprintf(stderr, "could not write %s\n", file.c_str());
        return false;
    }
    std::printf("%s: %dx%d\n", file.c_str(), shot.width(), shot.height());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: e2e_screenshots OUT_DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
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

    bool ok = take(input, dir + "/demo.png", {}, {}, [&](Window, pid_t) {
        sleepFor(4.5);  // some way into the episode
        input.key("Right", true);
        sleepFor(1.2);  // the phone's long press came at 0.7 s; the console's ring has filled
        QImage shot = grab(d);
        input.key("Right", false);
        return shot;
    });
    ok &= take(input, dir + "/touch-points.png", {"--show-points"}, {"showConsole=false"}, [&](Window window, pid_t) {
        sleepFor(1.5);                           // the overlay shows with the first follow tick
        return grab(d, contentArea(d, window));  // the phone's picture, as the user sees it
    });
    ok &= take(input, dir + "/calibrate.png", {"--calibrate"}, {"showConsole=false"}, [&](Window window, pid_t) {
        sleepFor(1.0);
        const QRect picture = contentArea(d, window);
        // The play handle, taken a little off its centre and dragged up and to the left.
        const QPoint from(picture.x() + picture.width() / 2 + 5, picture.y() + picture.height() * 45 / 100 + 4);
        const QPoint to(picture.x() + picture.width() * 3 / 10 + 5, picture.y() + picture.height() * 35 / 100 + 4);
        input.moveTo(from.x(), from.y());
        sleepFor(0.1);
        input.button(1, true);
        for (int i = 1; i <= 10; ++i) {
            input.moveTo(from.x() + (to.x() - from.x()) * i / 10, from.y() + (to.y() - from.y()) * i / 10);
            sleepFor(0.03);
        }
        input.button(1, false);
        input.moveTo(5, 5);
        sleepFor(0.5);
        return grab(d, picture);
    });
    // The marks are drawn in points: at 2× they sit on the same pixels, twice as large.
    e2e::setDesktopScale(2);
    ok &=
        take(input, dir + "/touch-points-2x.png", {"--show-points"}, {"showConsole=false"}, [&](Window window, pid_t) {
            sleepFor(1.5);
            return grab(d, contentArea(d, window));
        });
    e2e::setDesktopScale(1);
    // The tooltip and the tray menu at 1× and 2×: Qt draws them at the desktop's scale.
    for (int at : {1, 2}) {
        e2e::setDesktopScale(at);
        const std::string suffix = at == 1 ? "" : "-2x";
        ok &= take(input, dir + "/tooltip" + suffix + ".png", {}, {}, [&](Window, pid_t pid) {
            sleepFor(1.0);                          // the console docks with the first follow tick
            const auto shown = e2e::popupsOf(pid);  // no menu is open: the console alone
            if (shown.empty()) return QImage();
            const QRect panel(shown[0].x, shown[0].y, shown[0].width, shown[0].height);
            // The header's switch: 12 points in from the right, 10 from the top, 26 × 15.
            input.moveTo(panel.right() - (12 + 13) * at, panel.top() + (10 + 8) * at);
            sleepFor(1.5);  // a tooltip waits for the pointer to rest
            return grab(d, panel.adjusted(-20, -10, 200 * at, -panel.height() + 90 * at));
        });
        e2e::TrayHost tray(0xf0f0f0, std::nullopt);
        // The menu with each of its submenus open: the console's side, and the profiles.
        for (const auto& [name, down] : {std::pair{"tray-menu", 60}, std::pair{"tray-menu-profiles", 128}}) {
            ok &= take(input, dir + "/" + name + suffix + ".png", {}, {"showConsole=false"},
                       [&, down = down](Window window, pid_t) {
                           if (!tray.waitIcon(10)) return QImage();
                           int x = 0, y = 0;
                           tray.iconCentre(x, y);
                           // Only the tray and the open menu on the desktop: the phone steps aside.
                           XUnmapWindow(d, window);
                           XSync(d, False);
                           input.moveTo(x, y);
                           input.button(1, true);
                           input.button(1, false);
                           sleepFor(1.0);
                           input.moveTo(x + 40 * at, y + down * at);  // resting on the submenu's item
                           sleepFor(0.8);
                           QImage shot = grab(d);
                           input.tap("Escape");
                           input.tap("Escape");
                           XMapWindow(d, window);
                           XSync(d, False);
                           return shot;
                       });
        }
    }
    e2e::setDesktopScale(1);
    return ok ? 0 : 1;
}
