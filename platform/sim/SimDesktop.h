// A simulated desktop: a deterministic implementation of every platform service
// on a virtual clock, with a small API to script the world (applications,
// windows, keys and buttons, displays) and to read what
// the program did (posted events and warps with their times, defaults writes,
// opened URLs). It is the test double for all of the program's logic.
//
// Time: the clock counts whole nanoseconds, so 19 steps of 15 ms land exactly on
// 285 ms. `now()` is seconds since the program started; the uptime the program
// reads adds a boot offset, as on a real machine that has been up for a while.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/Platform.h"

namespace sim {

using platform::Point;
using platform::ProcessId;
using platform::Rect;

/// One thing the program did to the pointer, with when and where the cursor was after it.
struct Posted {
    enum class Kind { finger, scroll, warp };
    double time = 0;
    Kind kind = Kind::warp;
    platform::FingerEvent finger = platform::FingerEvent::down;  // fingers only
    Point point;                                                 // finger and warp: the target; scroll: the cursor
    int32_t delta = 0;                                           // scroll only
    Point cursor;                                                // cursor after the event
    bool inCallback = false;                                     // posted while the tap callback ran
};

/// An input event that passed the tap and reached the frontmost application.
struct Delivered {
    double time = 0;
    platform::Input input;
    std::optional<ProcessId> frontmost;
};

struct SimWindow {
    platform::WindowId id = 0;
    ProcessId pid = 0;
    std::optional<Rect> frame;  // global coordinates; nothing: no place to answer (on another screen)
    bool shown = true;
    bool closesWhenAsked = false;
};

/// What happened to the console panel.
struct PanelRecord {
    Rect frame;
    bool visible = false;
    platform::Size contentSize{260, 266};  // the content's preferred size; a test may change it
    int setFrameCalls = 0;
    int showCalls = 0;
    int hideCalls = 0;
    Rect createdWith;
};

/// What happened to the onboarding window.
struct OnboardingRecord {
    Rect contentRect;
    std::string title;
    bool visible = false;
    bool centered = false;
    bool appeared = false;
    int shows = 0;
    int closes = 0;
    std::function<void()> onShown;
};

class SimDesktop final : public platform::EventServices,
                         public platform::Programs,
                         public platform::ProgramWindows,
                         public platform::SettingsStore,
                         public platform::Displays,
                         public platform::MainLoop,
                         public platform::Windowing,
                         public platform::ProfileFiles {
public:
    SimDesktop();
    ~SimDesktop() override;
    SimDesktop(const SimDesktop&) = delete;

    platform::Platform& platform() { return platform_; }

    // ------------------------------------------------------------ the clock
    /// Seconds since the program started.
    double now() const;
    /// The uptime at the program's start.
    static constexpr double bootUptime = 1000.0;
    /// Moves the clock forward, running every action that falls due, in time order (ties in queue order).
    void advance(double seconds);
    /// Advances to an absolute program time (no-op if already past).
    void advanceTo(double time);
    /// Runs the actions due now (queued with no delay).
    void runDue() { advance(0); }
    /// Queued one-shot actions that will still do something (cancelled ones excluded).
    std::size_t pendingActions() const;
    /// Repeating timers that are still running.
    std::size_t liveTimers() const;

    // ------------------------------------------------------- applications
    /// Starts an application (posts the launch notification); optionally makes it frontmost.
    void launch(ProcessId pid, std::optional<std::string> programId, bool activate = false);
    /// Makes the application frontmost (posts the activation notification).
    void activate(ProcessId pid);
    /// Ends the application and its windows (posts the termination notification).
    void terminate(ProcessId pid);
    /// Leaves no application frontmost (posts nothing).
    void clearFrontmost() { frontmost_.reset(); }
    /// Makes an application installed, so it can be located and opened.
    void install(std::string programId, std::string path);
    std::optional<ProcessId> frontmostPid() const { return frontmost_; }
    /// Pages opened with openPage, and program paths opened with openProgram.
    const std::vector<std::string>& openedPages() const { return openedPages_; }
    const std::vector<std::string>& openedPrograms() const { return openedPrograms_; }

    // ------------------------------------------------------------ windows
    /// Adds a window behind the application's others, with a fresh id or a closed window's. While
    /// the application is frontmost, its first window has the focus unless focusWindow said otherwise.
    platform::WindowId addWindow(ProcessId pid, Rect frame, std::optional<platform::WindowId> id = {});
    void setWindowFrame(platform::WindowId id, Rect frame);
    /// Moves the window to another screen, where it has no place in the program's coordinates.
    void moveToOtherScreen(platform::WindowId id);
    /// The window closes the moment the program asks where it is (after listing it).
    void closeWhenAsked(platform::WindowId id);
    /// Maps or unmaps the window.
    void setWindowShown(platform::WindowId id, bool shown);
    /// Closes the window. A focus given to it stays named, as a window manager's may for a moment.
    void removeWindow(platform::WindowId id);
    /// Which window of the application has the focus while it is frontmost: any id, even a closed
    /// window's or another application's, or none.
    void focusWindow(ProcessId pid, std::optional<platform::WindowId> id) { focus_[pid] = id; }
    /// Every window question the program asked, as (question, process or window asked about).
    const std::vector<std::pair<std::string, int64_t>>& windowQueries() const { return windowQueries_; }

    // ----------------------------------------------------- posting input
    void setTrusted(bool trusted) { trusted_ = trusted; }
    /// The page where the user grants the right to post input; nothing for a desktop without one.
    void setInputRightPage(std::optional<std::string> page) { inputRightPage_ = std::move(page); }
    /// How often the system's permission prompt was shown.
    int prompts() const { return prompts_; }

    // -------------------------------------------------------------- input
    /// Presses a key; true when the tap swallowed it. Afterwards, work queued by the callback runs.
    bool keyDown(platform::Key key, uint32_t modifiers = 0, bool repeat = false);
    bool keyUp(platform::Key key, uint32_t modifiers = 0);
    /// Presses or releases an extra mouse button (numbered as the logic sees them: 2 middle, 3, 4 …).
    bool buttonDown(platform::Button button, uint32_t modifiers = 0);
    bool buttonUp(platform::Button button, uint32_t modifiers = 0);
    /// The desktop switches the tap off by itself and tells the callback.
    void disableTap();
    /// The user moves the mouse.
    void moveCursor(Point to) { cursor_ = to; }
    Point cursor() const { return cursor_; }
    /// Events that reached applications.
    const std::vector<Delivered>& delivered() const { return delivered_; }
    /// What the program posted and warped.
    const std::vector<Posted>& posted() const { return posted_; }
    void clearRecords();
    /// Posting fails (asking for the cursor, fingers and scrolls).
    void failPosting(bool fail) { failEvents_ = fail; }
    /// Only asking for the cursor fails.
    void failCursorQuery(bool fail) { failCursor_ = fail; }
    /// Tap creation is refused even when trusted.
    void failTapCreation(bool fail) { failTap_ = fail; }
    bool tapInstalled() const { return tap_.has_value(); }
    bool tapOn() const { return tap_.has_value() && tapEnabled_; }
    int tapsCreated() const { return tapsCreated_; }
    /// Whether the tap callback is running right now.
    bool inTapCallback() const { return inCallback_; }
    /// Whether a synthetic left button is down.
    bool leftButtonHeld() const { return leftHeld_; }

    // ----------------------------------------------------------- displays
    /// Displays in platform order (first = primary); main = index of the main display, if any.
    void setDisplays(std::vector<platform::Display> displays, std::optional<std::size_t> main = 0);

    // ----------------------------------------------------------- settings
    /// Writes a raw value into the persisted store, as another program might.
    void storeSetting(const std::string& key, platform::StoredValue value) { persisted_[key] = std::move(value); }
    std::optional<platform::StoredValue> storedSetting(const std::string& key) const;
    /// Every storeBool the program made, in order.
    const std::vector<std::pair<std::string, bool>>& settingWrites() const { return writes_; }

    // ------------------------------------------------------ profile files
    /// The folder the simulated profile files live in, for messages.
    static constexpr const char* profileFolder = "/sim/profiles/";
    /// Writes (or overwrites) a profile file: a new version, whatever its text.
    void writeProfileFile(const std::string& name, std::string bytes);
    void removeProfileFile(const std::string& name) { profileFiles_.erase(name); }
    /// The file is there but cannot be read (a permission or a device error).
    void makeProfileFileUnreadable(const std::string& name) { profileFiles_[name].unreadable = true; }
    /// Makes the program's writes fail with this reason (empty: they succeed again).
    void failProfileWrites(std::string reason) { profileWriteFailure_ = std::move(reason); }
    /// How often the program read a profile file.
    int profileReads() const { return profileReads_; }

    // ---------------------------------------------------------- windowing
    /// The touch-point overlay, once the program created it (nullptr before).
    PanelRecord* overlay() { return overlays_.empty() ? nullptr : overlays_.back().get(); }
    /// The console panel, once the program created it (nullptr before).
    PanelRecord* panel() { return panels_.empty() ? nullptr : panels_.back().get(); }
    int panelsCreated() const { return static_cast<int>(panels_.size()); }
    OnboardingRecord* onboardingWindow() { return onboarding_.empty() ? nullptr : onboarding_.back().get(); }
    int onboardingWindowsCreated() const { return static_cast<int>(onboarding_.size()); }
    /// The user clicks the onboarding window's close button.
    void closeOnboardingWindow();
    int activations() const { return activations_; }
    int terminations() const { return terminations_; }

    // ------------------------------------------------------------ the run
    /// The program ended: its queued work, timers, observers, tap and fallbacks go;
    /// the world and the persisted defaults stay. The clock goes on.
    void endProgram();

    // ------------------------------------------------ platform interfaces
    std::optional<platform::TapHandle> createTap(platform::TapCallback callback, void* owner) override;
    void enableTap(platform::TapHandle tap, bool enable) override;
    bool tapIsEnabled(platform::TapHandle tap) override;
    std::optional<Point> cursorPosition() override;
    bool postFinger(platform::FingerEvent type, Point at) override;
    bool postScroll(int32_t pixelDelta) override;
    void warpCursor(Point to) override;
    bool canPostInput() override { return trusted_; }
    void askForInputRight() override;
    std::optional<std::string> inputRightPage() override { return inputRightPage_; }

    std::vector<platform::RunningProgram> runningCopies(std::string_view programId) override;
    std::optional<platform::RunningProgram> frontProgram() override;
    void watch(platform::ProgramNotice name, std::function<void()> handler) override;
    std::optional<std::string> programPath(std::string_view programId) override;
    void openProgram(const std::string& path) override;
    bool openPage(const std::string& url) override;

    std::optional<platform::WindowId> focusedWindow(ProcessId pid) override;
    std::vector<platform::WindowId> windowsOf(ProcessId pid) override;
    std::optional<platform::WindowPlace> place(platform::WindowId window) override;

    void setFallbacks(const std::map<std::string, bool>& fallbacks) override;
    std::optional<platform::StoredValue> storedValue(const std::string& key) override;
    void storeBool(const std::string& key, bool value) override;
    void storeText(const std::string& key, const std::string& value) override;

    std::vector<platform::Display> all() override { return displays_; }
    std::optional<platform::Display> mainDisplay() override;

    double uptime() override { return bootUptime + now(); }
    void defer(std::function<void()> action) override;
    void after(double seconds, std::function<void()> action) override;
    void after(double seconds, std::shared_ptr<platform::CancellableWork> work) override;
    std::shared_ptr<platform::RepeatingTimer> repeatEvery(double interval, std::function<void()> action) override;

    std::unique_ptr<platform::PanelWindow> createConsolePanel(Rect contentRect) override;
    std::unique_ptr<platform::PanelWindow> createTouchOverlay(Rect contentRect) override;
    std::unique_ptr<platform::OnboardingWindow> createOnboardingWindow(Rect contentRect, const std::string& title,
                                                                       std::function<void()> onShown) override;
    void focusProgram() override { ++activations_; }
    void quitProgram() override { ++terminations_; }

    std::string pathOf(const std::string& name) override { return profileFolder + name + ".conf"; }
    std::optional<std::string> write(const std::string& name, const std::string& bytes) override;
    std::vector<std::string> names() override;
    std::optional<platform::FileStamp> stamp(const std::string& name) override;
    platform::FileRead read(const std::string& name, std::size_t limit) override;

private:
    struct App {
        ProcessId pid;
        std::optional<std::string> programId;
    };
    struct Queued {
        int64_t due;
        uint64_t sequence;
        std::function<void()> action;
        std::shared_ptr<platform::CancellableWork> work;  // set for cancellable actions
        bool timerTick = false;
    };
    class Timer;

    static int64_t toNanos(double seconds);
    void enqueue(int64_t due, std::function<void()> action, std::shared_ptr<platform::CancellableWork> work = nullptr,
                 bool timerTick = false);
    void post(platform::ProgramNotice name);
    bool deliver(platform::Input input);
    void record(Posted::Kind kind, Point point, platform::FingerEvent type = platform::FingerEvent::down,
                int32_t delta = 0);
    const App* findApp(ProcessId pid) const;

    platform::Platform platform_;
    int64_t nowNanos_ = 0;
    uint64_t sequence_ = 0;
    std::vector<Queued> queue_;
    std::vector<std::shared_ptr<Timer>> timers_;

    std::vector<App> apps_;
    std::optional<ProcessId> frontmost_;
    std::map<std::string, std::string> installed_;  // program identifier -> path
    std::multimap<platform::ProgramNotice, std::function<void()>> observers_;
    std::vector<std::string> openedPages_;
    std::vector<std::string> openedPrograms_;
    ProcessId nextPid_ = 5000;

    std::vector<SimWindow> windows_;  // front to back
    platform::WindowId nextWindowId_ = 100;
    std::map<ProcessId, std::optional<platform::WindowId>> focus_;
    std::vector<std::pair<std::string, int64_t>> windowQueries_;

    bool trusted_ = true;
    int prompts_ = 0;
    std::optional<std::string> inputRightPage_ = std::string("settings:input");

    std::optional<platform::TapHandle> tap_;
    bool tapEnabled_ = false;
    platform::TapCallback tapCallback_ = nullptr;
    void* tapOwner_ = nullptr;
    int tapsCreated_ = 0;
    bool failEvents_ = false;
    bool failCursor_ = false;
    bool failTap_ = false;
    Point cursor_{10, 10};
    bool leftHeld_ = false;
    bool inCallback_ = false;
    std::vector<Posted> posted_;
    std::vector<Delivered> delivered_;

    std::vector<platform::Display> displays_;
    std::optional<std::size_t> mainDisplay_;

    std::vector<std::shared_ptr<PanelRecord>> panels_;
    std::vector<std::shared_ptr<PanelRecord>> overlays_;
    std::vector<std::shared_ptr<OnboardingRecord>> onboarding_;
    int activations_ = 0;
    int terminations_ = 0;

    std::map<std::string, platform::StoredValue> persisted_;
    std::map<std::string, bool> fallbacks_;
    std::vector<std::pair<std::string, bool>> writes_;

    struct ProfileFile {
        std::string bytes;
        int64_t version = 0;
        bool unreadable = false;
    };
    std::map<std::string, ProfileFile> profileFiles_;
    int64_t profileVersions_ = 0;
    int profileReads_ = 0;
    std::string profileWriteFailure_;
};

}  // namespace sim
