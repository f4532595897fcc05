// Where the mirroring window is, kept from structure events rather than asked
// for at every gesture: the window and each of its ancestors up to the root
// report their moves, resizes, maps and reparents, and the content area in root
// pixels follows. Anything the record cannot follow exactly drops it, and the
// caller asks the server until it is built again.
#pragma once

// Qt before Xlib: Xlib's macros break Qt's headers.
#include "platform/x11/X11Connection.h"

#include <X11/Xlib.h>

#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace x11 {

/// A window's content area in root pixels, and whether it and every ancestor are mapped.
struct RootArea {
    int x = 0, y = 0;
    unsigned width = 0, height = 0;
    bool viewable = false;
    friend bool operator==(const RootArea&, const RootArea&) = default;
};

class FrameRecords {
public:
    explicit FrameRecords(Connection& connection);
    FrameRecords(const FrameRecords&) = delete;

    /// The window's content area as the server last reported it, after applying the events already
    /// received (read without waiting; no request). Nothing when no sure record is kept: the window
    /// is then followed, its record built on Qt's loop soon after, and the caller asks the server.
    std::optional<RootArea> recorded(Window window);
    /// Every event read from the connection, in order.
    void apply(const XEvent& event) { apply(event, true); }
    /// Stops following a window.
    void forget(Window window) { records_.erase(window); }
    /// Builds the record of every followed window that has none: selects the structure events of the
    /// window and its ancestors, then reads where each lies (round trips).
    void buildWanted();

private:
    /// One window of the ancestry: its outer corner in its parent and its border.
    struct Link {
        Window window = None;
        int x = 0, y = 0, border = 0;
        bool mapped = false;
    };
    struct Record {
        bool known = false;       // false: followed, but not built yet or dropped since
        bool foreign = false;     // on another screen than the connection's: never kept
        unsigned long since = 0;  // the first request of the build: older events are in it already
        std::vector<Link> chain;  // the window, then its ancestors up to a child of the root
        unsigned width = 0, height = 0;
    };
    enum class Built { kept, gone, foreign };

    /// dispatched: the event leaves the queue now (else it is only looked at, and comes again).
    void apply(const XEvent& event, bool dispatched);
    Built build(Window window, Record& record);
    void buildSoon();
    static RootArea area(const Record& record);

    Connection& connection_;
    std::map<Window, Record> records_;
    bool buildQueued_ = false;
    std::shared_ptr<int> alive_ = std::make_shared<int>();  // a queued build outliving us does nothing
};

}  // namespace x11
