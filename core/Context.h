// One run's set of services. The program's services are reached as
// `Settings::shared()`, `KeyTap::shared()` …; each of those asks the current
// context, which creates the service on first use and keeps it until the
// context ends. Tests make a fresh context on a fresh simulated desktop, so no
// state leaks from one test into the next.
//
// The logic has one thread: the one that made its context. Every service is
// reached through current(), which (in debug builds) fails at once when asked
// from another thread, so a view or a backend that reaches into the logic off
// its thread is caught the first time it runs, not when it happens to race.
#pragma once

#include <array>
#include <cassert>
#include <cstddef>
#include <memory>
#include <thread>
#include <vector>

#include "platform/Platform.h"

namespace zembrin {

class Context {
public:
    /// Becomes the current context until destroyed.
    explicit Context(platform::Platform& platform);
    ~Context();
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    /// The current context; there must be one, and the caller must be on its thread.
    static Context& current() {
        assert(current_ && "no Zembrin context");
        assert(current_->thread_ == std::this_thread::get_id() && "the logic reached from another thread");
        return *current_;
    }
    static bool exists() { return current_ != nullptr; }

    platform::Platform& platform() { return platform_; }

    /// The one instance of T in this run, created on first use.
    template <class T>
    T& service() {
        auto& slot = slots_[slotOf<T>()];
        if (!slot) {
            auto made = std::make_shared<T>();
            slot = made;
            order_.push_back(made);
            return *made;
        }
        return *static_cast<T*>(slot.get());
    }
    /// A weak reference to T's instance (created if needed), for callbacks that must not keep it alive.
    template <class T>
    std::weak_ptr<T> weak() {
        service<T>();
        return std::static_pointer_cast<T>(slots_[slotOf<T>()]);
    }

private:
    static constexpr std::size_t maxServices = 16;
    static std::size_t nextSlot();
    template <class T>
    static std::size_t slotOf() {
        static const std::size_t slot = nextSlot();
        return slot;
    }

    platform::Platform& platform_;
    std::thread::id thread_ = std::this_thread::get_id();
    std::array<std::shared_ptr<void>, maxServices> slots_{};
    std::vector<std::shared_ptr<void>> order_;  // creation order, for teardown in reverse
    Context* previous_;
    static inline Context* current_ = nullptr;
};

/// The platform services of the current run.
inline platform::Platform& os() { return Context::current().platform(); }

}  // namespace zembrin
