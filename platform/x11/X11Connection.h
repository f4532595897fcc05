// Zembrin's own Xlib connection: opened once, read through a socket notifier on
// Qt's event loop (Qt's own connection is never read from), with X errors
// caught and kept instead of ending the process.
#pragma once

// Qt before Xlib: Xlib's macros (None, Bool, KeyPress …) break Qt's headers.
#include <QObject>
#include <QSocketNotifier>

#include <X11/Xlib.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace x11 {

/// One X protocol error as the server reported it.
struct XError {
    Display* display = nullptr;
    unsigned long serial = 0;
    unsigned char code = 0;
    unsigned char request = 0;
};

class Connection : public QObject {
    Q_OBJECT
public:
    /// Opens the display (nullptr: $DISPLAY); nothing and a reason when it cannot be opened.
    static std::unique_ptr<Connection> open(const char* name, std::string& reason);
    ~Connection() override;

    Display* display() const { return display_; }
    Window root() const { return root_; }
    /// An interned atom, cached.
    Atom atom(const char* name);

    /// Called with every event read from the connection, in order.
    void addListener(std::function<void(XEvent&)> listener) { listeners_.push_back(std::move(listener)); }
    /// Starts reading on Qt's loop (done at once when the application object already exists).
    void startReading();
    /// Stops reading (before the application object goes).
    void stopReading();
    /// Reads and dispatches every event already received or waiting on the socket.
    void pump();

    /// Sends the requests and waits for their answers: the errors they caused, whatever error
    /// handler another library has installed meanwhile.
    std::vector<XError> check(const std::function<void()>& requests);

    /// An unmapped window of our own (created on first use), which hears its property changes.
    Window ownWindow();
    /// The server's time now, from a round trip; CurrentTime (0) if the server does not answer.
    Time serverTime();

    /// Whether the XTest extension is present (XTest is the only way to post input).
    bool hasXTest() const { return hasXTest_; }
    /// The XInput2 opcode, or -1 when XI 2.1 or later is missing.
    int xiOpcode() const { return xiOpcode_; }

private:
    explicit Connection(Display* display);
    static std::vector<XError>& errors();
    static int onError(Display* display, XErrorEvent* error);

    Display* display_;
    Window root_;
    Window own_ = None;
    std::map<std::string, Atom> atoms_;
    std::vector<std::function<void(XEvent&)>> listeners_;
    std::unique_ptr<QSocketNotifier> notifier_;
    bool hasXTest_ = false;
    int xiOpcode_ = -1;
};

}  // namespace x11
