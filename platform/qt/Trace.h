// A timeline of what the program did, on the monotonic clock, for finding where
// a late key or gesture step came from. Switched on for a run by naming a file
// in ZEMBRIN_TRACE; written there when the program ends. Off, a mark costs one
// test of a flag. Marks are kept in a fixed buffer (no allocation, any thread);
// once it is full, later marks are dropped.
#pragma once

#include <time.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace trace {

inline int64_t nowNanos() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t{ts.tv_sec} * 1'000'000'000 + ts.tv_nsec;
}

struct Mark {
    int64_t at;        // ns, monotonic
    const char* what;  // a literal or a class name: never freed
    int64_t a, b;      // what the kind of mark says (a due time, a duration, an event type …)
};

class Log {
public:
    static Log& shared() {
        static Log log;
        return log;
    }
    bool on() const { return on_; }
    void add(int64_t at, const char* what, int64_t a, int64_t b) {
        const uint64_t i = next_.fetch_add(1, std::memory_order_relaxed);
        if (i < capacity) marks_[i] = {at, what, a, b};
    }
    /// Writes every mark, one per line: "at what a b" (ns).
    void write() {
        if (!on_ || written_.exchange(true)) return;
        std::FILE* out = std::fopen(path_, "w");
        if (!out) return;
        const uint64_t n = std::min<uint64_t>(next_.load(), capacity);
        for (uint64_t i = 0; i < n; ++i)
            std::fprintf(out, "%lld %s %lld %lld\n", static_cast<long long>(marks_[i].at), marks_[i].what,
                         static_cast<long long>(marks_[i].a), static_cast<long long>(marks_[i].b));
        std::fclose(out);
    }

private:
    static constexpr uint64_t capacity = 1 << 18;
    Log() : path_(std::getenv("ZEMBRIN_TRACE")) {
        on_ = path_ && *path_;
        if (on_) marks_.reset(new Mark[capacity]);  // left unwritten: pages are touched only as marks come
    }
    const char* path_;
    bool on_ = false;
    std::unique_ptr<Mark[]> marks_;
    std::atomic<uint64_t> next_{0};
    std::atomic<bool> written_{false};
};

/// Whether this run is traced.
inline bool on() {
    static const bool enabled = Log::shared().on();
    return enabled;
}

/// Marks a moment now.
inline void mark(const char* what, int64_t a = 0, int64_t b = 0) {
    if (on()) Log::shared().add(nowNanos(), what, a, b);
}

/// Marks a moment at a time already read.
inline void markAt(int64_t at, const char* what, int64_t a = 0, int64_t b = 0) {
    if (on()) Log::shared().add(at, what, a, b);
}

}  // namespace trace
