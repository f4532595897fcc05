// Observable objects: every assignment to an observed property first sends one
// will-change notification for the whole object, also when the value does not
// change, so views redraw from the current values.
#pragma once

#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

namespace zembrin {

class Observable {
public:
    using Observer = std::function<void()>;
    using Token = int;

    Observable() = default;
    Observable(const Observable&) = delete;
    Observable& operator=(const Observable&) = delete;

    /// Registers an observer of the will-change notification; the token removes it.
    Token subscribe(Observer observer) {
        observers_.emplace_back(++lastToken_, std::move(observer));
        return lastToken_;
    }
    void unsubscribe(Token token) {
        for (auto& entry : observers_)
            if (entry.first == token) entry.second = nullptr;
    }
    /// Sends the will-change notification to every observer.
    void notifyWillChange() {
        // Index loop: an observer may subscribe while we notify.
        for (std::size_t i = 0; i < observers_.size(); ++i)
            if (observers_[i].second) {
                auto observer = observers_[i].second;
                observer();
            }
    }

private:
    std::vector<std::pair<Token, Observer>> observers_;
    Token lastToken_ = 0;
};

/// A property of an observable object: assigning notifies the owner, sets the
/// value, then runs the optional after-set hook (the settings store writes there).
template <class T>
class Observed {
public:
    using AfterSet = std::function<void(const T&)>;

    Observed(Observable& owner, T initial, AfterSet afterSet = {})
        : owner_(owner), value_(std::move(initial)), afterSet_(std::move(afterSet)) {}
    Observed(const Observed&) = delete;

    Observed& operator=(T value) {
        owner_.notifyWillChange();
        value_ = std::move(value);
        if (afterSet_) afterSet_(value_);
        return *this;
    }
    Observed& operator=(const Observed& other) { return *this = other.value_; }

    const T& get() const { return value_; }
    operator const T&() const { return value_; }
    const T& operator*() const { return value_; }
    friend bool operator==(const Observed& a, const T& b) { return a.value_ == b; }

private:
    Observable& owner_;
    T value_;
    AfterSet afterSet_;
};

}  // namespace zembrin
