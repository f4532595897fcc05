// zembrin-phone: a stand-in for a short-drama app on an Android phone seen
// through a mirroring window. It prints its state as JSON lines on stdout.
#include <QApplication>
#include <QScreen>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "PhoneWindow.h"

namespace {

const char* const usage =
    "Usage: zembrin-phone [--trace]\n"
    "\n"
    "A stand-in phone: a short-drama player of 30 episodes in a portrait window\n"
    "(class zembrin-phone). The left button is one finger, with Android's touch\n"
    "rules; the wheel does not turn pages. Every change of state prints one line:\n"
    "  {\"episode\":N,\"playing\":true|false,\"position\":S,\"speed\":1|2,\"clear\":true|false}\n"
    "\n"
    "  --trace   also write every pointer event, with its time, to stderr\n";

}  // namespace

int main(int argc, char** argv) {
    bool trace = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(usage, stdout);
            return 0;
        }
        if (std::strcmp(argv[i], "--trace") == 0) {
            trace = true;
            continue;
        }
        std::fprintf(stderr, "zembrin-phone: unknown option %s\n\n%s", argv[i], usage);
        return 2;
    }
    // One window pixel is one dp, and the window's class is ours whatever the binary is called.
    setenv("QT_QPA_PLATFORM", "xcb", 0);
    setenv("QT_ENABLE_HIGHDPI_SCALING", "0", 0);
    setenv("RESOURCE_NAME", "zembrin-phone", 1);
    QApplication application(argc, argv);
    QApplication::setApplicationName("zembrin-phone");
    QApplication::setDesktopFileName("zembrin-phone");
    unsetenv("RESOURCE_NAME");

    const QScreen* screen = QApplication::primaryScreen();
    const int available = screen ? screen->availableGeometry().height() : 800;
    phone::PhoneWindow window(phone::phoneSize(available), stdout, trace ? stderr : nullptr);
    window.show();
    return QApplication::exec();
}
