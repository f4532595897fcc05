// zembrin-phone: a stand-in for a short-drama app on an Android phone seen
// through a mirroring window. It prints its state as JSON lines on stdout.
#include <QApplication>
#include <QScreen>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "PhoneWindow.h"

namespace {

// The text breaks off at the presets' heading because printUsage adds one line for each preset
// below it.
const char* const usage =
    "Usage: zembrin-phone [--trace] [--link usb|wifi|bad] [--link-delay MS] [--link-jitter MS]\n"
    "                     [--link-stall MS] [--link-stall-every S] [--link-seed N]\n"
    "\n"
    "A stand-in phone: a short-drama player of 30 episodes in a portrait window\n"
    "(class zembrin-phone). The left button is one finger, with Android's touch\n"
    "rules; the wheel does not turn pages. Every change of state prints one line:\n"
    "  {\"episode\":N,\"playing\":true|false,\"position\":S,\"speed\":1|2,\"clear\":true|false}\n"
    "\n"
    "  --trace               also write every pointer event, with its times, to stderr\n"
    "\n"
    "Pointer events reach the phone at once, or as over a slow link:\n"
    "  --link NAME           a preset: usb, wifi or bad (below)\n"
    "  --link-delay MS       every event this late\n"
    "  --link-jitter MS      and up to this much later, at random, in the order sent\n"
    "  --link-stall MS       now and then nothing gets through for about this long,\n"
    "                        then all that was sent meanwhile arrives at once\n"
    "  --link-stall-every S  seconds between stalls, on average\n"
    "  --link-seed N         another run of random figures (the same N, the same run)\n"
    "The knobs change the preset's figures; without --link, a perfect link's. The presets:\n";

void printUsage(std::FILE* to) {
    std::fputs(usage, to);
    // The result of linkPreset is dereferenced unchecked, so a name listed here must be one it
    // knows.
    for (const char* name : {"usb", "wifi", "bad"})
        std::fprintf(to, "  %-5s %s\n", name, phone::describe(*phone::linkPreset(name)).c_str());
}

}  // namespace

// Options are read in full before the application object is built, so --help and a bad option end
// the run without needing a display: status 0 for help, 2 for a usage error.
int main(int argc, char** argv) {
    bool trace = false;
    phone::LinkOptions linkOptions;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            printUsage(stdout);
            return 0;
        }
        if (std::strcmp(argv[i], "--trace") == 0) {
            trace = true;
            continue;
        }
        if (phone::LinkOptions::isOption(argv[i])) {
            // A link option takes whatever follows as its value, even another option's name: in
            // --link-delay --trace, the text --trace goes to set and tracing stays off.
            if (i + 1 == argc) {
                std::fprintf(stderr, "zembrin-phone: %s needs a value (see --help)\n", argv[i]);
                return 2;
            }
            const std::string error = linkOptions.set(argv[i], argv[i + 1]);
            if (!error.empty()) {
                std::fprintf(stderr, "zembrin-phone: %s\n", error.c_str());
                return 2;
            }
            // Steps over the value: with --link wifi --trace, i goes from 1 to 2 here and the loop
            // takes it on to 3.
            ++i;
            continue;
        }
        std::fprintf(stderr, "zembrin-phone: unknown option %s\n\n", argv[i]);
        printUsage(stderr);
        return 2;
    }
    std::string error;
    // Asked once the loop has gathered the options; error must start empty, as any text in it
    // counts as failure.
    const auto link = linkOptions.settings(error);
    if (!error.empty()) {
        std::fprintf(stderr, "zembrin-phone: %s\n", error.c_str());
        return 2;
    }
    // One window pixel is one dp, and the window's class is ours whatever the binary is called.
    setenv("QT_QPA_PLATFORM", "xcb", 0);
    // A last argument of 0 keeps a value the user has already set, while 1 replaces it.
    // QApplication picks its platform and scaling during construction, so both must be in the
    // environment by then.
    setenv("QT_ENABLE_HIGHDPI_SCALING", "0", 0);
    setenv("RESOURCE_NAME", "zembrin-phone", 1);
    QApplication application(argc, argv);
    QApplication::setApplicationName("zembrin-phone");
    QApplication::setDesktopFileName("zembrin-phone");
    unsetenv("RESOURCE_NAME");

    const QScreen* screen = QApplication::primaryScreen();
    // Without a screen, 800 stands in for the usable height.
    const int available = screen ? screen->availableGeometry().height() : 800;
    // Declared after the application object, so it is destroyed first, as Qt needs for windows.
    phone::PhoneWindow window(phone::phoneSize(available), stdout, trace ? stderr : nullptr, link);
    window.show();
    return QApplication::exec();
}
