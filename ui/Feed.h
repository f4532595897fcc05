// What a view shows, handed across as a value. A feed is made on the logic's
// thread with a function that reads the snapshot its view draws from (a look,
// a menu, a step). After each change of an object it observes it reads again,
// there, and hands a snapshot that differs to its view on the GUI thread. The
// notification comes before the change, so the read is queued behind it, and
// several changes in one piece of work make one read. The view never reads
// the logic; it copies the snapshot under the feed's own small lock, which
// nothing holds for longer than a copy.
#pragma once

#include <QObject>
#include <QPointer>
#include <atomic>
#include <concepts>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>

#include "GuiThread.h"
#include "Observable.h"

namespace zembrin::ui {

template <class S>
class Feed {
public:
    /// A feed that never changes (a view made without one).
    Feed() : Feed([] { return S{}; }) {}
    /// On the logic's thread: reads the first snapshot now.
    explicit Feed(std::function<S()> read) : state_(std::make_shared<State>()) {
        state_->read = std::move(read);
        state_->latest = state_->read();
    }

    /// On the logic's thread: reads again after every change of object, for as long as the feed lives.
    Feed& observe(Observable& object) {
        object.subscribe([weak = std::weak_ptr<State>(state_)] {
            if (auto state = weak.lock()) schedule(state);
        });
        return *this;
    }
    /// From any thread: reads again soon, whether or not anything observed changed.
    void readAgain() const {
        toLogic([weak = std::weak_ptr<State>(state_)] {
            if (auto state = weak.lock()) schedule(state);
        });
    }
    /// The snapshot last read; from any thread.
    S latest() const { return state_->copy(); }
    /// On the GUI thread: apply runs there with each new snapshot while receiver lives.
    void deliver(QObject* receiver, std::function<void(const S&)> apply) const {
        state_->receiver = receiver;
        state_->apply = std::move(apply);
    }

private:
    struct State {
        // The logic's thread only.
        std::function<S()> read;
        bool readQueued = false;
        // Either thread, under the lock.
        mutable std::mutex mutex;
        S latest{};
        // The GUI thread only (the flag is set on the logic's thread to queue one delivery).
        std::atomic<bool> deliveryQueued{false};
        QPointer<QObject> receiver;
        std::function<void(const S&)> apply;

        S copy() const {
            std::lock_guard lock(mutex);
            return latest;
        }
    };

    static void schedule(const std::shared_ptr<State>& state) {
        if (std::exchange(state->readQueued, true)) return;
        toLogicLater([weak = std::weak_ptr<State>(state)] {
            auto state = weak.lock();
            if (!state) return;
            state->readQueued = false;
            S next = state->read();
            {
                std::lock_guard lock(state->mutex);
                if constexpr (std::equality_comparable<S>)
                    if (next == state->latest) return;
                state->latest = std::move(next);
            }
            if (state->deliveryQueued.exchange(true)) return;
            onGui([weak] {
                auto state = weak.lock();
                if (!state) return;
                state->deliveryQueued = false;
                if (state->receiver && state->apply) state->apply(state->copy());
            });
        });
    }

    std::shared_ptr<State> state_;
};

}  // namespace zembrin::ui
