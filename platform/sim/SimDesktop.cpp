/*
 * Stands in for a whole desktop in memory, with programs, windows, an input tap, displays,
 * settings and profile files, on a clock that moves only when told to. Nothing runs by itself:
 * deferred actions, delays and timer ticks wait in one queue, and advance() runs them in due order
 * while stepping nowNanos_. Input goes through the tap callback first and is recorded as delivered
 * unless swallowed, after which the work that is due runs. What the program under it posts, asks
 * or opens is kept in records and counters for inspection. endProgram() drops what belonged to the
 * running program and keeps the desktop, so another run can start on the same settings and files.
 */
#include "platform/sim/SimDesktop.h"

#include <algorithm>
#include <cmath>

namespace sim {

using namespace platform;

// Holds only the state of a repeating timer. The ticking is done by the closure made in
// repeatEvery(), which looks at running at each tick, so stop() takes effect without touching the
// queue.
class SimDesktop::Timer final : public RepeatingTimer {
public:
    Timer(int64_t interval, std::function<void()> action) : interval(interval), action(std::move(action)) {}
    void stop() override { running = false; }
    bool isRunning() const override { return running; }

    int64_t interval;
    std::function<void()> action;
    bool running = true;
};

SimDesktop::SimDesktop() : platform_{*this, *this, *this, *this, *this, *this, *this, nullptr, this} {
    // One 1440 × 900 display with a 25-point top panel, as a plain laptop desktop has.
    displays_ = {{{{0, 0}, {1440, 900}}, {{0, 25}, {1440, 875}}}};
    // An index into displays_, not a copy, so mainDisplay() checks it against the size at each
    // call.
    mainDisplay_ = 0;
}

SimDesktop::~SimDesktop() = default;

// ------------------------------------------------------------------ clock

int64_t SimDesktop::toNanos(double seconds) {
    if (!(seconds > 0)) return 0;  // negative or NaN delays run at once
    // Rounded rather than cut off, so a product that lands just under a whole nanosecond is not
    // one short: 0.25 s gives 250,000,000.
    return static_cast<int64_t>(std::llround(seconds * 1e9));
}

double SimDesktop::now() const { return static_cast<double>(nowNanos_) / 1e9; }

void SimDesktop::enqueue(int64_t due, std::function<void()> action, std::shared_ptr<CancellableWork> work,
                         bool timerTick) {
    // The sequence number settles ties: of two items due at the same nanosecond, the one queued
    // first runs first.
    queue_.push_back({due, sequence_++, std::move(action), std::move(work), timerTick});
}

// Runs everything due up to the target, including what the actions themselves queue on the way.
// With an item due at 0.3 s that asks for another 0.5 s later, one advance(1.0) from zero runs
// both, at 0.3 and 0.8, and ends at 1.0. An action that keeps queueing work for the current
// instant would keep this loop from ending.
void SimDesktop::advance(double seconds) {
    const int64_t target = nowNanos_ + toNanos(seconds);
    for (;;) {
        auto next = std::min_element(queue_.begin(), queue_.end(), [](const Queued& a, const Queued& b) {
            return std::tie(a.due, a.sequence) < std::tie(b.due, b.sequence);
        });
        if (next == queue_.end() || next->due > target) break;
        // Taken out of the queue before it runs, because the action may queue more or clear the
        // queue, either of which would leave the iterator dangling.
        Queued item = std::move(*next);
        queue_.erase(next);
        // The clock stands at the item's own due time while it runs, so now() and any delay asked
        // for inside the action count from there, not from the target.
        nowNanos_ = std::max(nowNanos_, item.due);
        if (item.work)
            item.work->perform();
        else if (item.action)
            item.action();
    }
    // An action may itself have advanced the clock beyond this call's target; the maximum keeps
    // time from running backwards.
    nowNanos_ = std::max(nowNanos_, target);
}

// A time already past does not move the clock, but still runs what is due now.
void SimDesktop::advanceTo(double time) {
    double delta = time - now();
    advance(delta > 0 ? delta : 0);
}

// Cancelled work stays in the queue until its due time, so it is left out of the count here, as
// are timer ticks, which would otherwise keep the count above zero while any timer runs.
std::size_t SimDesktop::pendingActions() const {
    return static_cast<std::size_t>(std::count_if(queue_.begin(), queue_.end(), [](const Queued& item) {
        return !item.timerTick && !(item.work && item.work->isCancelled());
    }));
}

std::size_t SimDesktop::liveTimers() const {
    return static_cast<std::size_t>(
        std::count_if(timers_.begin(), timers_.end(), [](const auto& timer) { return timer->running; }));
}

// Queued even though it is due at once: the action runs after the caller's current step, behind
// whatever was queued earlier for the same instant.
void SimDesktop::defer(std::function<void()> action) { enqueue(nowNanos_, std::move(action)); }

void SimDesktop::after(double seconds, std::function<void()> action) {
    enqueue(nowNanos_ + toNanos(seconds), std::move(action));
}

void SimDesktop::after(double seconds, std::shared_ptr<CancellableWork> work) {
    // The action stays empty; advance() looks at the work first and calls perform() on it.
    enqueue(nowNanos_ + toNanos(seconds), nullptr, std::move(work));
}

std::shared_ptr<RepeatingTimer> SimDesktop::repeatEvery(double interval, std::function<void()> action) {
    // At least one nanosecond: with an interval of zero each tick would queue the next at the same
    // instant, and advance() would never get past it.
    auto timer = std::make_shared<Timer>(std::max<int64_t>(toNanos(interval), 1), std::move(action));
    timers_.push_back(timer);
    // Each tick queues the next one interval after its own due time, so ticks never drift.
    std::weak_ptr<Timer> weak = timer;
    // The tick function refers to itself only weakly, since a strong reference would be a cycle
    // that never frees it. The queued entry holds the strong one, so the function lives as long as
    // a tick is waiting or running.
    auto tick = std::make_shared<std::function<void(int64_t)>>();
    *tick = [this, weak, tickRef = std::weak_ptr<std::function<void(int64_t)>>(tick)](int64_t due) {
        auto timer = weak.lock();
        auto self = tickRef.lock();
        // A stopped timer ends here: its last queued tick comes due, queues no successor, and the
        // function is released with it.
        if (!timer || !timer->running || !self) return;
        // The next tick is queued before the action runs, so an action that advances the clock
        // finds it in place, and one that calls stop() turns it into a tick that does nothing.
        // With an interval of 100 ms from zero, the ticks are due at 100, 200 and 300 ms.
        enqueue(
            due + timer->interval, [self, due, interval = timer->interval] { (*self)(due + interval); }, nullptr, true);
        timer->action();
    };
    int64_t first = nowNanos_ + timer->interval;
    enqueue(
        first, [tick, first] { (*tick)(first); }, nullptr, true);
    return timer;
}

// ----------------------------------------------------------- applications

const SimDesktop::App* SimDesktop::findApp(ProcessId pid) const {
    // The pointer leads into apps_ and holds only until a program is added or removed.
    for (const auto& app : apps_)
        if (app.pid == pid) return &app;
    return nullptr;
}

void SimDesktop::post(ProgramNotice name) {
    auto range = observers_.equal_range(name);
    // Each handler is copied into the queue instead of being called here, so one that calls
    // watch() cannot disturb this walk through the observers.
    for (auto it = range.first; it != range.second; ++it) defer(it->second);
    runDue();
}

void SimDesktop::launch(ProcessId pid, std::optional<std::string> programId, bool activateIt) {
    // A pid already present keeps the programId it was first given, though programStarted is
    // posted all the same.
    if (!findApp(pid)) apps_.push_back({pid, std::move(programId)});
    post(ProgramNotice::programStarted);
    if (activateIt) activate(pid);
}

// frontChanged is posted even when the program was in front already; an unknown pid changes
// nothing.
void SimDesktop::activate(ProcessId pid) {
    if (!findApp(pid)) return;
    frontmost_ = pid;
    post(ProgramNotice::frontChanged);
}

void SimDesktop::terminate(ProcessId pid) {
    auto it = std::find_if(apps_.begin(), apps_.end(), [&](const App& app) { return app.pid == pid; });
    if (it == apps_.end()) return;
    // The program, its windows, its focus entry and its place in front all go before the notice,
    // so handlers see the desktop without it. No other program is brought forward, and no
    // frontChanged is posted.
    apps_.erase(it);
    std::erase_if(windows_, [&](const SimWindow& w) { return w.pid == pid; });
    focus_.erase(pid);
    if (frontmost_ == pid) frontmost_.reset();
    post(ProgramNotice::programEnded);
}

void SimDesktop::install(std::string programId, std::string path) {
    installed_[std::move(programId)] = std::move(path);
}

std::vector<RunningProgram> SimDesktop::runningCopies(std::string_view programId) {
    std::vector<RunningProgram> result;
    for (const auto& app : apps_)
        if (app.programId && *app.programId == programId) result.push_back({app.pid, app.programId});
    return result;
}

std::optional<RunningProgram> SimDesktop::frontProgram() {
    if (!frontmost_) return std::nullopt;
    const App* app = findApp(*frontmost_);
    if (!app) return std::nullopt;
    return RunningProgram{app->pid, app->programId};
}

void SimDesktop::watch(ProgramNotice name, std::function<void()> handler) {
    observers_.emplace(name, std::move(handler));
}

std::optional<std::string> SimDesktop::programPath(std::string_view programId) {
    auto it = installed_.find(std::string(programId));
    if (it == installed_.end()) return std::nullopt;
    return it->second;
}

void SimDesktop::openProgram(const std::string& path) {
    // The path is recorded even if no installed program matches it. The first match is brought
    // forward if a copy is running, and otherwise launched under a new pid.
    openedPrograms_.push_back(path);
    for (const auto& [program, location] : installed_) {
        if (location != path) continue;
        auto running = runningCopies(program);
        if (!running.empty()) {
            activate(running.front().pid);
        } else {
            ProcessId pid = nextPid_++;
            launch(pid, program, true);
        }
        return;
    }
}

bool SimDesktop::openPage(const std::string& url) {
    openedPages_.push_back(url);
    return true;
}

// ---------------------------------------------------------------- windows

WindowId SimDesktop::addWindow(ProcessId pid, Rect frame, std::optional<WindowId> id) {
    // The counter moves on even when an id is given, because the argument is evaluated either way:
    // with the counter at 7, adding a window with id 40 returns 40, and the next one without an id
    // gets 8.
    const WindowId given = id.value_or(nextWindowId_++);
    windows_.push_back({given, pid, frame, true});
    return given;
}

void SimDesktop::setWindowFrame(WindowId id, Rect frame) {
    for (auto& w : windows_)
        if (w.id == id) w.frame = frame;
}

// Without a frame, place() answers nothing, while windowsOf() still lists the window.
// setWindowFrame() brings it back.
void SimDesktop::moveToOtherScreen(WindowId id) {
    for (auto& w : windows_)
        if (w.id == id) w.frame.reset();
}

void SimDesktop::setWindowShown(WindowId id, bool shown) {
    for (auto& w : windows_)
        if (w.id == id) w.shown = shown;
}

// The window goes at the next place() call for it, which plays out a window that closes between
// being listed and being looked up.
void SimDesktop::closeWhenAsked(WindowId id) {
    for (auto& w : windows_)
        if (w.id == id) w.closesWhenAsked = true;
}

void SimDesktop::removeWindow(WindowId id) {
    std::erase_if(windows_, [&](const SimWindow& w) { return w.id == id; });
}

std::optional<WindowId> SimDesktop::focusedWindow(ProcessId pid) {
    // Logged before any check, so questions that get no answer count too.
    windowQueries_.emplace_back("focusedWindow", pid);
    if (frontmost_ != pid) return std::nullopt;
    // An entry in focus_ comes first; without one, the program's earliest added window still
    // present is taken.
    if (auto given = focus_.find(pid); given != focus_.end()) return given->second;
    for (const auto& w : windows_)
        if (w.pid == pid) return w.id;
    return std::nullopt;
}

std::vector<WindowId> SimDesktop::windowsOf(ProcessId pid) {
    windowQueries_.emplace_back("windowsOf", pid);
    std::vector<WindowId> result;
    for (const auto& w : windows_)
        if (w.pid == pid) result.push_back(w.id);
    return result;
}

std::optional<WindowPlace> SimDesktop::place(WindowId window) {
    windowQueries_.emplace_back("place", static_cast<int64_t>(window));
    auto w = std::find_if(windows_.begin(), windows_.end(), [&](const SimWindow& w) { return w.id == window; });
    if (w == windows_.end()) return std::nullopt;
    if (w->closesWhenAsked) {
        windows_.erase(w);
        return std::nullopt;
    }
    if (!w->frame) return std::nullopt;
    return WindowPlace{*w->frame, w->shown};
}

void SimDesktop::askForInputRight() {
    // Counts a prompt only while the right is missing.
    if (!trusted_) ++prompts_;
}

// ------------------------------------------------------------------ input

bool SimDesktop::deliver(Input input) {
    bool swallowed = false;
    if (tap_ && tapEnabled_ && tapCallback_) {
        // inCallback_ is up just for this call, so that record() can mark events posted from
        // within the callback.
        inCallback_ = true;
        swallowed = tapCallback_(input, tapOwner_);
        inCallback_ = false;
    }
    // The front program is read after the callback, so a change made by it shows in the record.
    if (!swallowed) delivered_.push_back({now(), input, frontmost_});
    runDue();  // what the callback queued runs after it has returned
    return swallowed;
}

bool SimDesktop::keyDown(Key key, uint32_t modifiers, bool repeat) {
    return deliver({Input::Kind::keyDown, key, Button::other, repeat, modifiers});
}

bool SimDesktop::keyUp(Key key, uint32_t modifiers) {
    return deliver({Input::Kind::keyUp, key, Button::other, false, modifiers});
}

bool SimDesktop::buttonDown(Button button, uint32_t modifiers) {
    return deliver({Input::Kind::buttonDown, Key::other, button, false, modifiers});
}

bool SimDesktop::buttonUp(Button button, uint32_t modifiers) {
    return deliver({Input::Kind::buttonUp, Key::other, button, false, modifiers});
}

void SimDesktop::disableTap() {
    if (!tap_ || !tapEnabled_) return;
    // Switched off before the callback hears of it, so a callback that answers by calling
    // enableTap() leaves the tap on. The handle stays valid throughout.
    tapEnabled_ = false;
    if (tapCallback_) tapCallback_(Input{Input::Kind::tapOff}, tapOwner_);
    runDue();
}

// Clears the event and query logs only; counters, opened pages and programs, and stored settings
// stay.
void SimDesktop::clearRecords() {
    posted_.clear();
    delivered_.clear();
    windowQueries_.clear();
}

// ----------------------------------------------------------------- events

std::optional<TapHandle> SimDesktop::createTap(TapCallback callback, void* owner) {
    if (!trusted_ || failTap_) return std::nullopt;
    ++tapsCreated_;
    // The count serves as the handle, so each new tap replaces the previous one and an old handle
    // no longer matches in enableTap() or tapIsEnabled().
    tap_ = TapHandle{tapsCreated_};
    tapCallback_ = callback;
    tapOwner_ = owner;
    tapEnabled_ = false;  // off until switched on
    return tap_;
}

void SimDesktop::enableTap(TapHandle tap, bool enable) {
    if (tap_ && *tap_ == tap) tapEnabled_ = enable;
}

bool SimDesktop::tapIsEnabled(TapHandle tap) { return tap_ && *tap_ == tap && tapEnabled_; }

std::optional<Point> SimDesktop::cursorPosition() {
    if (failEvents_ || failCursor_) return std::nullopt;
    return cursor_;
}

// Stores cursor_ as it stands at the call, so postFinger() and warpCursor() move the pointer first
// and their entries show the new position.
void SimDesktop::record(Posted::Kind kind, Point point, FingerEvent type, int32_t delta) {
    posted_.push_back({now(), kind, type, point, delta, cursor_, inCallback_});
}

bool SimDesktop::postFinger(FingerEvent type, Point at) {
    // A failed post leaves the pointer, the held button and the record as they were.
    if (failEvents_) return false;
    cursor_ = at;  // a posted mouse event moves the pointer to its location
    if (type == FingerEvent::down) leftHeld_ = true;
    if (type == FingerEvent::up) leftHeld_ = false;
    record(Posted::Kind::finger, at, type);
    return true;
}

bool SimDesktop::postScroll(int32_t pixelDelta) {
    if (failEvents_) return false;
    // The finger type is only a filler here; leftHeld_ is changed in postFinger(), not by
    // recording.
    record(Posted::Kind::scroll, cursor_, FingerEvent::down, pixelDelta);
    return true;
}

void SimDesktop::warpCursor(Point to) {
    cursor_ = to;
    record(Posted::Kind::warp, to);
}

// --------------------------------------------------------------- displays

void SimDesktop::setDisplays(std::vector<Display> displays, std::optional<std::size_t> main) {
    displays_ = std::move(displays);
    mainDisplay_ = main;
}

std::optional<Display> SimDesktop::mainDisplay() {
    // setDisplays() takes the index unchecked, so index 1 with a single display gives no main
    // display here.
    if (!mainDisplay_ || *mainDisplay_ >= displays_.size()) return std::nullopt;
    return displays_[*mainDisplay_];
}

// --------------------------------------------------------------- defaults

void SimDesktop::setFallbacks(const std::map<std::string, bool>& fallbacks) {
    // Merges into the fallbacks already set; a key given again takes the newer value.
    for (const auto& [key, value] : fallbacks) fallbacks_[key] = value;
}

std::optional<StoredValue> SimDesktop::storedValue(const std::string& key) {
    // A stored value wins over a fallback. storedSetting() looks at stored values alone, which
    // tells a saved setting from a default.
    if (auto it = persisted_.find(key); it != persisted_.end()) return it->second;
    if (auto it = fallbacks_.find(key); it != fallbacks_.end()) return StoredValue{it->second};
    return std::nullopt;
}

void SimDesktop::storeBool(const std::string& key, bool value) {
    persisted_[key] = value;
    // Every store is logged, even of an unchanged value; storeText() adds nothing to this log.
    writes_.emplace_back(key, value);
}

void SimDesktop::storeText(const std::string& key, const std::string& value) { persisted_[key] = value; }

std::optional<StoredValue> SimDesktop::storedSetting(const std::string& key) const {
    auto it = persisted_.find(key);
    if (it == persisted_.end()) return std::nullopt;
    return it->second;
}

// -------------------------------------------------------------- windowing

namespace {
// A window that is only a view of its record. The desktop holds the same record, so the frame,
// visibility and call counts can still be read after the window object is gone.
class SimPanel final : public PanelWindow {
public:
    explicit SimPanel(std::shared_ptr<PanelRecord> record) : r(std::move(record)) {}
    Rect frame() override { return r->frame; }
    void setFrame(Rect frame) override {
        r->frame = frame;
        ++r->setFrameCalls;
    }
    bool isVisible() override { return r->visible; }
    void showPanel() override {
        r->visible = true;
        ++r->showCalls;
    }
    void hidePanel() override {
        r->visible = false;
        ++r->hideCalls;
    }
    Size contentSize() override { return r->contentSize; }

private:
    std::shared_ptr<PanelRecord> r;
};

class SimOnboardingWindow final : public OnboardingWindow {
public:
    explicit SimOnboardingWindow(std::shared_ptr<OnboardingRecord> record) : r(std::move(record)) {}
    void center() override { r->centered = true; }
    void showFocused() override {
        r->visible = true;
        ++r->shows;
        if (!r->appeared) {
            // Set before the call, so an onShown that shows the window again does not start itself
            // anew. Later shows, even after close(), do not call it.
            r->appeared = true;
            if (r->onShown) r->onShown();
        }
    }
    void close() override {
        r->visible = false;
        ++r->closes;
    }
    bool isVisible() override { return r->visible; }

private:
    std::shared_ptr<OnboardingRecord> r;
};
}  // namespace

namespace {
/// A panel-like window whose record the desktop keeps in `records`.
std::unique_ptr<PanelWindow> recordedPanel(std::vector<std::shared_ptr<PanelRecord>>& records, Rect contentRect) {
    auto record = std::make_shared<PanelRecord>();
    record->frame = contentRect;
    // Kept apart from frame, which setFrame() changes later.
    record->createdWith = contentRect;
    records.push_back(record);
    return std::make_unique<SimPanel>(record);
}
}  // namespace

std::unique_ptr<PanelWindow> SimDesktop::createConsolePanel(Rect contentRect) {
    return recordedPanel(panels_, contentRect);
}

std::unique_ptr<PanelWindow> SimDesktop::createTouchOverlay(Rect contentRect) {
    return recordedPanel(overlays_, contentRect);
}

std::unique_ptr<OnboardingWindow> SimDesktop::createOnboardingWindow(Rect contentRect, const std::string& title,
                                                                     std::function<void()> onShown) {
    auto record = std::make_shared<OnboardingRecord>();
    record->contentRect = contentRect;
    record->title = title;
    record->onShown = std::move(onShown);
    onboarding_.push_back(record);
    return std::make_unique<SimOnboardingWindow>(record);
}

void SimDesktop::closeOnboardingWindow() {
    if (auto* window = onboardingWindow()) {
        // Leaves the same marks in the record as the window's own close().
        window->visible = false;
        ++window->closes;
    }
}

// -------------------------------------------------------------------- run

// ---------------------------------------------------------- profile files

void SimDesktop::writeProfileFile(const std::string& name, std::string bytes) {
    auto& file = profileFiles_[name];
    file.bytes = std::move(bytes);
    // One counter serves all files, so writing the same bytes again still gives a new version, and
    // stamp() shows the change although the size is equal.
    file.version = ++profileVersions_;
}

std::optional<std::string> SimDesktop::write(const std::string& name, const std::string& bytes) {
    // A set failure text is returned as the error and the file stays untouched; an empty result
    // means the write succeeded.
    if (!profileWriteFailure_.empty()) return profileWriteFailure_;
    writeProfileFile(name, bytes);
    return std::nullopt;
}

std::vector<std::string> SimDesktop::names() {
    std::vector<std::string> names;
    for (const auto& entry : profileFiles_) names.push_back(entry.first);
    return names;
}

std::optional<platform::FileStamp> SimDesktop::stamp(const std::string& name) {
    auto it = profileFiles_.find(name);
    if (it == profileFiles_.end()) return std::nullopt;
    return platform::FileStamp{it->second.version, static_cast<int64_t>(it->second.bytes.size()), 1};
}

platform::FileRead SimDesktop::read(const std::string& name, std::size_t limit) {
    // Counts every attempt, including those on missing or unreadable files.
    ++profileReads_;
    auto it = profileFiles_.find(name);
    if (it == profileFiles_.end()) return {};
    if (it->second.unreadable) return {platform::FileRead::Outcome::unreadable, "", "Permission denied"};
    // Hands back up to one byte more than the limit, so a caller can tell a file that is too long
    // from one that just fits: with a limit of 4, a 10-byte file gives 5 bytes and a 4-byte file
    // gives 4.
    return {platform::FileRead::Outcome::ok, it->second.bytes.substr(0, limit + 1), ""};
}

// Stored settings, profile files, programs, windows and displays stay, as do the records.
void SimDesktop::endProgram() {
    queue_.clear();
    // The flag is lowered before the list is cleared because a caller may still hold a timer,
    // which must then report that it has stopped.
    for (auto& timer : timers_) timer->running = false;
    timers_.clear();
    observers_.clear();
    tap_.reset();
    tapEnabled_ = false;
    tapCallback_ = nullptr;
    tapOwner_ = nullptr;
    fallbacks_.clear();
    for (auto& record : onboarding_) record->onShown = nullptr;  // the view went with the program
    // The window server lets go of a button whose poster has gone.
    leftHeld_ = false;
}

}  // namespace sim
