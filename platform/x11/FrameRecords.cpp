#include "platform/x11/FrameRecords.h"

#include <algorithm>
#include <functional>

namespace x11 {

namespace {
/// Shows each event already received (reading what waits on the socket, without waiting) to look,
/// in order, and leaves it queued for the listeners. look must make no Xlib call.
void peek(Display* display, const std::function<void(const XEvent&)>& look) {
    // A predicate that never matches: XCheckIfEvent reads what has arrived and shows it every queued
    // event once, taking none.
    auto show = [](Display*, XEvent* event, XPointer arg) -> Bool {
        (*reinterpret_cast<const std::function<void(const XEvent&)>*>(arg))(*event);
        return False;
    };
    XEvent unused;
    XCheckIfEvent(display, &unused, show,
                  reinterpret_cast<XPointer>(const_cast<std::function<void(const XEvent&)>*>(&look)));
}

// An ancestry deeper than this is no window manager's.
constexpr int deepest = 32;
}  // namespace

FrameRecords::FrameRecords(Connection& connection) : connection_(connection) {}

RootArea FrameRecords::area(const Record& record) {
    // Each window's inside starts past its border, and its x/y are counted from its parent's inside.
    RootArea area{0, 0, record.width, record.height, true};
    for (const Link& link : record.chain) {
        area.x += link.x + link.border;
        area.y += link.y + link.border;
        area.viewable = area.viewable && link.mapped;
    }
    return area;
}

std::optional<RootArea> FrameRecords::recorded(Window window) {
    auto it = records_.find(window);
    if (it == records_.end()) it = records_.emplace(window, Record{}).first;
    if (it->second.foreign) return std::nullopt;
    // A move the server has already reported may still wait unread: the answer must not be older.
    if (it->second.known) peek(connection_.display(), [this](const XEvent& event) { apply(event, false); });
    if (!it->second.known) {
        buildSoon();
        return std::nullopt;
    }
    return area(it->second);
}

void FrameRecords::apply(const XEvent& event, bool dispatched) {
    Window subject = None;
    switch (event.type) {
        case ConfigureNotify: subject = event.xconfigure.window; break;
        case GravityNotify: subject = event.xgravity.window; break;
        case MapNotify: subject = event.xmap.window; break;
        case UnmapNotify: subject = event.xunmap.window; break;
        case ReparentNotify: subject = event.xreparent.window; break;
        case DestroyNotify: subject = event.xdestroywindow.window; break;
        default: return;
    }
    bool dropped = false;
    for (auto it = records_.begin(); it != records_.end();) {
        Record& record = it->second;
        if (event.type == DestroyNotify && it->first == subject && dispatched &&
            (!record.known || event.xany.serial >= record.since)) {
            it = records_.erase(it);  // its id may come back on another window
            continue;
        }
        const Window window = it->first;
        ++it;
        // An event the server sent before the build's first request is in the build already.
        if (!record.known || event.xany.serial < record.since) continue;
        auto link = std::find_if(record.chain.begin(), record.chain.end(),
                                 [subject](const Link& l) { return l.window == subject; });
        if (link == record.chain.end()) continue;
        const auto drop = [&] {
            record.known = false;
            dropped = true;
        };
        if (event.xany.send_event) {
            // Anyone may send one. A window manager tells its client where it lies in root
            // coordinates; the frame's own event has said so already, so one that agrees changes
            // nothing, and one that does not means the record is not the server's.
            const XConfigureEvent& c = event.xconfigure;
            const RootArea now = area(record);
            const bool agrees = event.type == ConfigureNotify && subject == window && c.x + c.border_width == now.x &&
                                c.y + c.border_width == now.y && unsigned(c.width) == now.width &&
                                unsigned(c.height) == now.height;
            if (!agrees) drop();
            continue;
        }
        switch (event.type) {
            case ConfigureNotify:
                link->x = event.xconfigure.x;
                link->y = event.xconfigure.y;
                link->border = event.xconfigure.border_width;
                if (subject == window) {
                    record.width = unsigned(event.xconfigure.width);
                    record.height = unsigned(event.xconfigure.height);
                }
                break;
            case GravityNotify:  // moved by its parent's resize
                link->x = event.xgravity.x;
                link->y = event.xgravity.y;
                break;
            case MapNotify: link->mapped = true; break;
            case UnmapNotify: link->mapped = false; break;
            default: drop(); break;  // a new ancestry, or an ancestor gone: walked again
        }
    }
    // Looked-at events come again when dispatched, and the build is asked for then.
    if (dropped && dispatched) buildSoon();
}

void FrameRecords::buildSoon() {
    if (buildQueued_) return;
    buildQueued_ = true;
    // After the event or gesture at hand, on the connection's thread, which reads the events.
    QMetaObject::invokeMethod(
        &connection_,
        [this, alive = std::weak_ptr<int>(alive_)] {
            if (alive.expired()) return;
            buildQueued_ = false;
            buildWanted();
        },
        Qt::QueuedConnection);
}

void FrameRecords::buildWanted() {
    for (auto it = records_.begin(); it != records_.end();) {
        Record& record = it->second;
        if (record.known || record.foreign) {
            ++it;
            continue;
        }
        switch (build(it->first, record)) {
            case Built::kept: ++it; break;
            case Built::foreign:
                record.foreign = true;
                ++it;
                break;
            case Built::gone: it = records_.erase(it); break;
        }
    }
}

FrameRecords::Built FrameRecords::build(Window window, Record& record) {
    Display* display = connection_.display();
    const unsigned long since = NextRequest(display);
    std::vector<Link> chain;
    unsigned width = 0, height = 0;
    Window current = window;
    for (int depth = 0; depth < deepest; ++depth) {
        // Selected before reading, so that no change falls between the answer and the first event.
        // Nothing else of ours listens to these windows for more (the root, which does, is never
        // selected here).
        XSelectInput(display, current, StructureNotifyMask);
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display, current, &attributes)) return Built::gone;
        if (attributes.root != connection_.root()) return Built::foreign;
        Window root = None, parent = None;
        Window* children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(display, current, &root, &parent, &children, &count)) return Built::gone;
        if (children) XFree(children);
        if (chain.empty()) {
            width = unsigned(attributes.width);
            height = unsigned(attributes.height);
        }
        chain.push_back(
            {current, attributes.x, attributes.y, attributes.border_width, attributes.map_state != IsUnmapped});
        if (parent == connection_.root()) {
            // Changes made while walking have their events queued; they are applied before any answer.
            record = Record{true, false, since, std::move(chain), width, height};
            return Built::kept;
        }
        if (parent == None) return Built::gone;
        current = parent;
    }
    return Built::gone;
}

}  // namespace x11
