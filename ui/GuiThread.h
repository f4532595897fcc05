// The two threads and the one rule between them: the logic lives on the logic
// thread (the input thread in the program), widgets on the GUI thread, and
// neither touches the other's objects. What crosses is written here once:
// - work for the logic is queued to its thread (toLogic), work for a widget to
//   the GUI thread (onGui), held for a moment after a gesture's post;
// - every window the logic holds is a front: it keeps a record of what it was
//   told, hands each change to its widget on the GUI thread in the order told,
//   and answers the logic's questions from the record. The widget is made and
//   deleted on the GUI thread too;
// - what a view shows comes as a value (ui/Feed.h).
// Without a logic thread set (the view tests), the logic runs on the GUI thread.
#pragma once

#include <QEvent>
#include <QObject>
#include <QPointer>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

#include "platform/Platform.h"

namespace zembrin::ui {

/// Whether the caller runs on the GUI thread (the application object's).
bool onGuiThread();

/// Runs action on the GUI thread: at once when already there, else queued there after what was queued before.
void onGui(std::function<void()> action);

/// How long after a gesture's step the GUI thread hears of anything: by then the step has reached the
/// mirroring window (post → window p99 0.5–1 ms here), and a frame still ends long before the next step.
constexpr int holdAfterPostMs = 3;
/// On the logic's thread, as a gesture's event is posted: what the logic hands the GUI thread (a
/// snapshot, a window's change, the step's frame) waits for holdAfterPostMs, in order. Woken with the
/// step, the GUI thread and the X server's drawing of its frame would take the processors the X server
/// and the mirroring program need to take the step: on two processors, steps whose moment a snapshot
/// fell on reached the window late two to three times as often. A hold already running is not made
/// longer, so nothing waits more than holdAfterPostMs.
void holdGuiWork(int ms = holdAfterPostMs);
/// On the logic's thread: hands over what is held now (the hold's end, or the logic's).
void releaseGuiWork();

/// Makes anchor's thread the logic's: set once by the program before anything is queued. Nothing: the GUI thread.
void setLogicThread(QObject* anchor);
/// Whether the caller runs on the logic's thread.
bool onLogicThread();
/// Runs action on the logic's thread: at once when already there, else queued there in order.
void toLogic(std::function<void()> action);
/// Queues action on the logic's thread, also when already there: it runs after the current work.
void toLogicLater(std::function<void()> action);

/// Fails loudly (debug builds) when a widget gets an event off the GUI thread: Qt allows widgets on that
/// thread only, and one touched from another can crash at any time. Call it from the application's notify.
void checkWidgetThread(QObject* receiver, QEvent* event);

/// The widget behind a front, and whether it is on screen as far as anyone knows. Shared with the
/// actions queued for it, so none of them outlives what it needs.
template <class W>
class GuiSide {
public:
    /// Makes the widget on the GUI thread (at once when called there).
    explicit GuiSide(std::function<W*()> make) : state_(std::make_shared<State>()) {
        onGui([state = state_, make = std::move(make)] {
            if (state->gone) return;
            state->widget = make();
            state->watcher = std::make_unique<Watcher>(state);
            state->widget->installEventFilter(state->watcher.get());
            state->visible = state->widget->isVisible();
        });
    }
    ~GuiSide() {
        onGui([state = state_] {
            state->gone = true;
            delete state->widget.data();
            state->watcher.reset();
        });
    }
    GuiSide(const GuiSide&) = delete;
    GuiSide& operator=(const GuiSide&) = delete;

    /// Runs action with the widget on the GUI thread, in order; nothing if it is gone.
    void run(std::function<void(W&)> action) {
        onGui([state = state_, action = std::move(action)] {
            if (state->widget) action(*state->widget);
        });
    }
    /// The widget, when asked on the GUI thread once it is made; else nothing.
    W* widget() const { return onGuiThread() ? state_->widget.data() : nullptr; }
    /// On screen: as last asked for, until the widget itself shows or hides (the user may close it).
    bool visible() const { return state_->visible; }
    void setVisible(bool on) { state_->visible = on; }

private:
    struct State;
    /// Follows the widget's own showing and hiding.
    class Watcher : public QObject {
    public:
        explicit Watcher(const std::shared_ptr<State>& state) : state_(state) {}
        bool eventFilter(QObject*, QEvent* event) override {
            if (auto state = state_.lock()) {
                if (event->type() == QEvent::Show) state->visible = true;
                if (event->type() == QEvent::Hide) state->visible = false;
            }
            return false;
        }

    private:
        std::weak_ptr<State> state_;
    };
    struct State {
        QPointer<W> widget;
        std::unique_ptr<Watcher> watcher;
        std::atomic<bool> visible{false};
        bool gone = false;
    };
    std::shared_ptr<State> state_;
};

/// A panel window (the console, the touch-point overlay) driven from any thread.
template <class W>
class GuiPanel final : public platform::PanelWindow {
public:
    GuiPanel(platform::Rect frame, std::function<W*()> make) : frame_(frame), side_(std::move(make)) { measure(); }

    platform::Rect frame() override { return frame_; }
    void setFrame(platform::Rect frame) override {
        frame_ = frame;
        side_.run([frame](W& w) { w.setFrame(frame); });
        measure();
    }
    bool isVisible() override { return side_.visible(); }
    void showPanel() override {
        side_.setVisible(true);
        side_.run([](W& w) { w.showPanel(); });
    }
    void hidePanel() override {
        side_.setVisible(false);
        side_.run([](W& w) { w.hidePanel(); });
    }
    /// Off the GUI thread: as last measured, and measured again for the next question.
    platform::Size contentSize() override {
        if (W* w = side_.widget())
            store(w->contentSize());
        else
            measure();
        std::lock_guard lock(*contentSizeMutex_);
        return *contentSize_;
    }

    /// The widget, on the GUI thread.
    W* widget() const { return side_.widget(); }

private:
    void measure() {
        side_.run([measured = contentSize_, mutex = contentSizeMutex_](W& w) {
            const platform::Size size = w.contentSize();
            std::lock_guard lock(*mutex);
            *measured = size;
        });
    }
    void store(platform::Size size) {
        std::lock_guard lock(*contentSizeMutex_);
        *contentSize_ = size;
    }

    platform::Rect frame_;
    std::shared_ptr<platform::Size> contentSize_ = std::make_shared<platform::Size>();
    std::shared_ptr<std::mutex> contentSizeMutex_ = std::make_shared<std::mutex>();
    GuiSide<W> side_;
};

/// The onboarding window driven from any thread.
template <class W>
class GuiOnboarding final : public platform::OnboardingWindow {
public:
    explicit GuiOnboarding(std::function<W*()> make) : side_(std::move(make)) {}

    void center() override {
        side_.run([](W& w) { w.center(); });
    }
    void showFocused() override {
        side_.setVisible(true);
        side_.run([](W& w) { w.showFocused(); });
    }
    void close() override {
        side_.setVisible(false);
        side_.run([](W& w) { w.close(); });
    }
    bool isVisible() override { return side_.visible(); }

    /// The widget, on the GUI thread.
    W* widget() const { return side_.widget(); }

private:
    GuiSide<W> side_;
};

}  // namespace zembrin::ui
