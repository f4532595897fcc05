// The composition root: reads the options, checks the display, builds the
// platform from the Qt and X11 backends, starts the program and runs Qt's loop.
#include <QApplication>
#include <QElapsedTimer>
#include <QIcon>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>

#include "platform/qt/QtDisplays.h"
#include "platform/qt/QtMainLoop.h"
#include "platform/qt/QtProfileFiles.h"
#include "platform/qt/QtSettingsFile.h"
#include "platform/qt/Trace.h"
#include "platform/x11/NativeWindowCheck.h"
#include "platform/x11/X11Events.h"
#include "platform/x11/X11Instance.h"
#include "platform/x11/X11Windows.h"
#include "platform/x11/XTestButton.h"
#include "platform/xdg/Autostart.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Actions.h"
#include "App.h"
#include "Calibration.h"
#include "Context.h"
#include "KeyTap.h"
#include "Mirror.h"
#include "Onboarding.h"
#include "Profiles.h"
#include "Settings.h"
#include "TouchPoints.h"
#include "app/Guardian.h"
#include "app/InputThread.h"
#include "app/Options.h"
#include "ui/Tray.h"

#include "ui/FrameClock.h"
#include "ui/GuiThread.h"
#include "ui/QtWindowing.h"

namespace {

int fail(const std::string& message) {
    std::fprintf(stderr, "Zembrin: %s\n", message.c_str());
    return 1;
}

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// A signal that would end the program only writes a byte; the loop does the work on the main thread.
int signalPipe[2] = {-1, -1};
void onSignal(int) {
    const char byte = 1;
    [[maybe_unused]] auto written = write(signalPipe[1], &byte, 1);
}

/// Every signal whose default is to end the program ends it in order instead: grabs dropped, gestures
/// finished, no button left down. Crashes are not among them (the guardian lifts the button then).
/// Installed while the program has one thread, before the input thread's watchdog takes SIGXCPU for
/// itself; a byte sent before the main loop reads the pipe waits there. A signal ignored from the
/// start stays ignored, as nohup and a script's background jobs (SIGINT) expect.
void stopOnSignals() {
    if (pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    std::vector<int> ending{SIGHUP,  SIGINT,    SIGQUIT, SIGPIPE, SIGTERM, SIGALRM, SIGUSR1,
                            SIGUSR2, SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ, SIGIO,   SIGPWR};
#ifdef SIGSTKFLT
    ending.push_back(SIGSTKFLT);
#endif
    for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) ending.push_back(s);
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int s : ending) {
        struct sigaction was {};
        if (sigaction(s, nullptr, &was) == 0 && was.sa_handler == SIG_DFL) sigaction(s, &action, nullptr);
    }
}

/// Whether this machine's process pid is stopped (by a signal or a debugger).
bool stoppedProcess(long pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), {});
    // "pid (name) S …": the name may hold spaces and parentheses, the state follows the last ')'.
    const auto close = text.rfind(')');
    if (close == std::string::npos || close + 2 >= text.size()) return false;
    const char state = text[close + 2];
    return state == 'T' || state == 't';
}

/// This run's command-line choices over a profile.
zembrin::Profiles overrides(const zembrin::app::Options& options) {
    zembrin::Profiles profiles;
    if (options.swipe)
        profiles.swipeStyle = *options.swipe == "scroll" ? zembrin::SwipeStyle::scroll : zembrin::SwipeStyle::drag;
    if (options.phoneRatio) profiles.pictureAspect = *options.phoneRatio;
    return profiles;
}

/// Prints the profile this run would use, in the file format, and what kept a file from being used.
int dumpProfile(const zembrin::app::Options& options, qtplatform::ProfileFolder& folder) {
    using namespace zembrin;
    qtplatform::SettingsFile settingsFile;
    const std::string name = options.profile.value_or(Profiles::storedChoice(settingsFile));
    AppProfile profile = AppProfile::builtIn();
    if (!name.empty() && name != Profiles::builtInName && ProfileFile::isName(name)) {
        auto loaded = ProfileFile::load(folder, name);
        if (loaded.profile)
            profile = *loaded.profile;
        else if (loaded.missing)
            std::fprintf(stderr, "Zembrin: there is no profile file %s; this is the built-in profile.\n",
                         folder.pathOf(name).c_str());
        else
            std::fprintf(stderr, "Zembrin: profile file %s; this is the built-in profile.\n", loaded.problem.c_str());
    }
    std::fputs(ProfileFile::format(overrides(options).withOverrides(profile)).c_str(), stdout);
    return 0;
}

/// Everything of the program that lives on the input thread: the platform's backends, the logic's context
/// and services, and the orderly stop on a signal. Made, run and destroyed on that thread.
struct Logic {
    Logic(x11::Connection& connection, const x11::Geometry& geometry, const zembrin::app::Options& options)
        : events(connection, geometry),
          windows(connection, std::string(zembrin::Mirror::programId), options.mirrorClass,
                  x11::LaunchCommand{options.mirrorCommand}, geometry) {
        // Under Wayland, a mirroring program showing a native Wayland window is out of our sight: say so.
        if (!environment("WAYLAND_DISPLAY").empty() || environment("XDG_SESSION_TYPE") == "wayland")
            nativeWindowCheck = std::make_unique<x11::NativeWindowCheck>(windows, options.mirrorCommand.front());
    }

    /// Builds the logic on these services and wires it to the backends.
    void start(platform::Displays& displays, platform::Windowing& windowing, platform::LoginItem& autostart,
               platform::ProfileFiles& profileFolder, const zembrin::app::Options& options, x11::Instance& instance) {
        using namespace zembrin;
        services = std::make_unique<platform::Platform>(platform::Platform{
            events, windows, windows, settingsFile, displays, loop, windowing, &autostart, &profileFolder});
        context = std::make_unique<Context>(*services);
        program = std::make_unique<ZembrinApp>();

        // The pad keys are grabbed only while interception is on (or the touch points are calibrated) and
        // the mirroring window is in front, on that window; Enter and Escape too while calibrating.
        events.setClaimPolicy([this] {
            const bool claim = (Settings::shared().enabled.get() || Calibration::shared().active()) &&
                               MirrorState::shared().isFront.get();
            return claim ? windows.activeWindow() : Window(None);
        });
        events.setCalibrationPolicy([] { return Calibration::shared().active(); });
        auto sync = [this] { loop.defer([this] { events.syncGrabs(); }); };
        Settings::shared().subscribe(sync);
        MirrorState::shared().subscribe(sync);
        Calibration::shared().subscribe(sync);
        // Another mirroring window in front, or a new one with a closed one's id: the grabs move to it.
        windows.watch(platform::ProgramNotice::frontChanged, sync);
        windows.watch(platform::ProgramNotice::programStarted, sync);

        // The command line's swipe and ratio lie over whichever profile is in use, also after a reload.
        auto& profiles = Profiles::shared();
        const Profiles given = overrides(options);
        profiles.swipeStyle = given.swipeStyle;
        profiles.pictureAspect = given.pictureAspect;
        profiles.start(options.profile);
        if (options.showPoints) TouchPoints::shared().shown = true;

        // A mirroring program that cannot be opened is reported once each time it is found missing.
        auto& mirror = MirrorState::shared();
        mirror.subscribe([this, &mirror, command = options.mirrorCommand.front()] {
            loop.defer([this, &mirror, command] {  // observers hear of a change before it is made
                if (mirror.notInstalled.get() && !reportedMissing)
                    std::fprintf(stderr,
                                 "Zembrin: cannot open the phone mirror: \"%s\" is not installed or not executable. "
                                 "Install scrcpy (apt install scrcpy), name another mirroring program with "
                                 "\"-- COMMAND\", or try the stand-in phone: scripts/run --demo\n",
                                 command.c_str());
                reportedMissing = mirror.notInstalled.get();
            });
        });

        instance.onShowRequest([] { OnboardingController::shared().show(); });
        instance_ = &instance;

        drain.setTimerType(Qt::PreciseTimer);
        drain.setInterval(10);
        QObject::connect(&drain, &QTimer::timeout, [this] { drainStep(); });
        if (signalPipe[0] >= 0) {
            signalNotifier = std::make_unique<QSocketNotifier>(signalPipe[0], QSocketNotifier::Read);
            QObject::connect(signalNotifier.get(), &QSocketNotifier::activated, [this] {
                char buffer[16];
                while (read(signalPipe[0], buffer, sizeof buffer) > 0) {
                }
                stop();
            });
        }
    }

    /// Ending on a signal: claim nothing more, let go of a held button, let running gestures finish (they
    /// put the cursor back), then leave with 0.
    void stop() {
        if (stopping) return;
        stopping = true;
        instance_->release();  // a new start while gestures drain is a copy of its own
        events.releaseGrabs();
        zembrin::KeyTap::shared().reset();  // ends a hold: button up, cursor back where it was
        stopClock.start();
        drain.start();
    }

    /// The last steps of the program on this thread: no grab kept, no button left down.
    void letGo() {
        drain.stop();
        events.releaseGrabs();
        if (events.leftButtonHeld())
            events.postFinger(platform::FingerEvent::up, events.cursorPosition().value_or(platform::Point{}));
    }

    qtplatform::MainLoop loop;
    qtplatform::SettingsFile settingsFile;
    x11::Events events;
    x11::Windows windows;
    std::unique_ptr<x11::NativeWindowCheck> nativeWindowCheck;
    std::unique_ptr<platform::Platform> services;
    std::unique_ptr<zembrin::Context> context;
    std::unique_ptr<zembrin::ZembrinApp> program;

private:
    void drainStep() {
        const bool busy = zembrin::Actions::shared().busy();
        if ((busy || stopClock.elapsed() < 120) && stopClock.elapsed() < 1000) return;  // a click ends by 0.1 s
        if (events.leftButtonHeld()) {
            auto at = events.cursorPosition().value_or(platform::Point{});
            events.postFinger(platform::FingerEvent::up, at);
        }
        drain.stop();
        QMetaObject::invokeMethod(
            qApp, [] { QApplication::exit(0); }, Qt::QueuedConnection);
    }

    bool reportedMissing = false;
    x11::Instance* instance_ = nullptr;
    bool stopping = false;
    QElapsedTimer stopClock;
    QTimer drain;
    std::unique_ptr<QSocketNotifier> signalNotifier;
};

}  // namespace

int main(int argc, char** argv) {
    using namespace zembrin;
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const app::Options options = app::parseOptions(arguments);
    if (!options.error.empty()) {
        std::fprintf(stderr, "zembrin: %s\n\n%s", options.error.c_str(), app::usage().c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(app::usage().c_str(), stdout);
        return 0;
    }
    if (options.version) {
        std::printf("zembrin %s\n", ZEMBRIN_VERSION);
        return 0;
    }
    qtplatform::ProfileFolder profileFolder;
    if (options.profile && *options.profile != Profiles::builtInName && !profileFolder.stamp(*options.profile)) {
        std::string names;
        for (const auto& name : Profiles::choosable(profileFolder)) names += " " + name;
        std::fprintf(stderr, "zembrin: there is no profile %s: %s does not exist. Profiles:%s%s\n",
                     options.profile->c_str(), profileFolder.pathOf(*options.profile).c_str(),
                     names.empty() ? " none yet; --dump-profile prints one to start from" : names.c_str(),
                     names.empty() ? "" : " (and builtin)");
        return 2;
    }
    if (options.dumpProfile) return dumpProfile(options, profileFolder);

    // Start at login: the entry runs this executable with the options it was given.
    std::vector<std::string> startCommand = app::withoutAutostart(arguments);
    startCommand.insert(startCommand.begin(), xdg::currentExecutable());
    xdg::Autostart autostart(startCommand);
    if (options.autostart) {
        if (!autostart.setEnabled(*options.autostart)) return 1;
        if (*options.autostart)
            std::printf("Zembrin starts at login: %s\n", xdg::Autostart::path().value_or("").c_str());
        else
            std::printf("Zembrin no longer starts at login.\n");
        return 0;
    }

    if (environment("DISPLAY").empty()) {
        if (!environment("WAYLAND_DISPLAY").empty())
            return fail(
                "this is a Wayland session without X11 (DISPLAY is not set). Zembrin works with X11 windows only: "
                "log in to an X11 session (e.g. \"GNOME on Xorg\"), or enable Xwayland and run the mirroring program "
                "as an X11 client (SDL_VIDEODRIVER=x11 scrcpy), then start Zembrin again.");
        return fail("no X display: DISPLAY is not set. Start Zembrin inside an X11 session.");
    }
    // Forked before any thread, Qt and the X connection; dismissed when main returns (see app/Guardian.h).
    app::Guardian guardian;
    stopOnSignals();
    std::string reason;
    auto connection = x11::Connection::open(nullptr, reason);
    if (!connection) return fail(reason + ". Start Zembrin inside an X11 session.");
    if (!connection->hasXTest())
        return fail("the X server has no XTest extension, which Zembrin needs to send clicks and scrolls.");
    if (connection->xiOpcode() < 0)
        return fail("the X server lacks XInput 2.1, which Zembrin needs to follow claimed keys.");
    // One copy per display: a second start has the first show its window, and ends.
    x11::Instance instance(*connection);
    const auto claim = instance.claim();
    if (claim != x11::Instance::Claim::first && (options.profile || options.showPoints))
        std::printf(
            "The running copy keeps its profile and touch points: choose them in its menu (\"选择配置\", "
            "\"显示触点\").\n");
    switch (claim) {
        case x11::Instance::Claim::first: break;
        case x11::Instance::Claim::shown:
            std::printf("Zembrin is already running on this display; it shows its window now.\n");
            return 0;
        case x11::Instance::Claim::noAnswer: {
            // Not running in any useful sense: say so, and how to go on.
            const auto pid = instance.otherPid();
            if (!pid) {
                std::fprintf(stderr,
                             "Zembrin: another copy holds this display but does not answer (stopped?). Continue it "
                             "(fg, or kill -CONT) or end it, then start Zembrin again.\n");
                return 1;
            }
            const char* state = stoppedProcess(*pid) ? "stopped" : "not answering";
            std::fprintf(stderr,
                         "Zembrin: another copy (process %ld) holds this display but is %s. Continue it (kill -CONT "
                         "%ld) or end it (kill %ld), then start Zembrin again.\n",
                         *pid, state, *pid, *pid);
            return 1;
        }
    }
    // A finger left down on the XTest pointer (a run killed together with its guardian, another
    // program's XTest press) would take this run's first press for its lift: it goes up now, and
    // not before this copy owns the display, or a second start would cut the running copy's gesture.
    if (x11::liftXTestButton(connection->display(), Button1))
        std::fprintf(stderr, "Zembrin: the left button was still down on the XTest pointer; released it.\n");
    if (environment("XDG_SESSION_TYPE") == "wayland")
        std::fprintf(stderr,
                     "Zembrin: this is a Wayland session; only X11 windows can be watched and driven. Run the "
                     "mirroring program as an X11 client (SDL_VIDEODRIVER=x11 scrcpy); Zembrin starts it that way.\n");

    // Qt on the same X display. Its device-independent pixels are the points the
    // program works in, at the desktop's scale; qtplatform::Displays converts
    // them to and from X pixels for the X11 backends.
    setenv("QT_QPA_PLATFORM", "xcb", 0);
    app::Application application(argc, argv);
    QApplication::setApplicationName("zembrin");
    QApplication::setDesktopFileName("zembrin");  // the installed desktop entry and its icon
    QApplication::setWindowIcon(QIcon::fromTheme("zembrin"));
    QApplication::setQuitOnLastWindowClosed(false);
    // Made before the input thread, so that it outlives the logic that tells it of each step.
    ui::FrameClock frames;

    // The logic, and everything that grabs, posts or times a gesture, lives on the input thread: made
    // there, run there and ended there. The GUI thread shows the views (see ui/GuiThread.h).
    app::InputThread input(options.realtime);
    ui::setLogicThread(input.anchor());
    connection->moveToThread(&input);
    const x11::Geometry geometry(&qtplatform::Displays::toPoints, &qtplatform::Displays::toPixels,
                                 &qtplatform::Displays::pixelsPerPoint);
    std::unique_ptr<Logic> logic;
    input.call([&] {
        logic = std::make_unique<Logic>(*connection, geometry, options);
        logic->loop.setAfterTimedAction([&frames] { frames.stepPosted(); });
        logic->events.setPostedHook([] { ui::holdGuiWork(); });
    });
    // QScreen belongs to the GUI thread: the displays are read here and kept for the input thread.
    qtplatform::Displays displays([&logic] { return logic->windows.focusedWindowFrame(); });
    ui::QtWindowing windowing;
    input.call([&] { logic->start(displays, windowing, autostart, profileFolder, options, instance); });
    // The menu's content is built on the input thread; the tray shows it here.
    ui::Tray::Source traySource;
    input.call([&] { traySource = ui::Tray::sourceOf(); });
    auto tray = std::make_unique<ui::Tray>(traySource);
    // What calibration has to tell (no mirroring window in front, a failed save) also reaches a user
    // who started Zembrin from a launcher and sees no terminal.
    input.call([&, shown = QPointer<ui::Tray>(tray.get())] {
        zembrin::Calibration::shared().report = [shown](const std::string& message) {
            std::fprintf(stderr, "%s\n", message.c_str());
            ui::onGui([shown, message] {
                if (shown) shown->notify(message);
            });
        };
    });

    input.call([&] {
        connection->startReading();
        logic->loop.defer([&logic] { logic->program->appDelegate().applicationDidFinishLaunching(); });
        // Once the delegate has looked for the mirroring window.
        if (options.calibrate) logic->loop.defer([] { zembrin::Calibration::shared().start(); });
    });
    const int code = QApplication::exec();
    tray.reset();
    traySource = {};
    input.call([&] {  // the notifiers and the logic go on their own thread, before the application object
        connection->stopReading();
        logic->loop.stop();
        logic->letGo();
        logic.reset();
        ui::releaseGuiWork();  // the windows it let go of, held after its last post
    });
    QCoreApplication::sendPostedEvents();  // the windows the logic let go of are deleted on this thread
    input.quit();
    input.wait();
    trace::Log::shared().write();
    return code;
}
