// Observable objects: every assignment to a published property first sends one
// will-change notification for the whole object, also when the value does not
// change, so views redraw from the current values.
#pragma once

#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

namespace zembrin {

class ObservableObject {
public:
    using Observer = std::function<void()>;
    using Token = int;

    ObservableObject() = default;
    ObservableObject(const ObservableObject&) = delete;
    ObservableObject& operator=(const ObservableObject&) = delete;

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
    void objectWillChange() {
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
/// value, then runs the optional did-set hook (the settings store writes there).
template <class T>
class Published {
public:
    using DidSet = std::function<void(const T&)>;

    Published(ObservableObject& owner, T initial, DidSet didSet = {})
        : owner_(owner), value_(std::move(initial)), didSet_(std::move(didSet)) {}
    Published(const Published&) = delete;

    Published& operator=(T value) {
        owner_.objectWillChange();
        value_ = std::move(value);
        if (didSet_) didSet_(value_);
        return *this;
    }
    Published& operator=(const Published& other) { return *this = other.value_; }

    const T& get() const { return value_; }
    operator const T&() const { return value_; }
    const T& operator*() const { return value_; }
    friend bool operator==(const Published& a, const T& b) { return a.value_ == b; }

private:
    ObservableObject& owner_;
    T value_;
    DidSet didSet_;
};

}  // namespace zembrin
