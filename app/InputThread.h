// The input thread: the program's logic lives here, with the keys (Zembrin's X
// connection), the timers (the main loop's timer descriptor) and the synthetic
// events they post, in a Qt event loop that paints nothing. Qt's GUI thread
// paints the views and runs the tray, the onboarding window and the menus from
// snapshots, and queues their commands here (ui/GuiThread.h). Nothing is shared
// but those values, so there is no lock: a paint or an open menu never delays a
// key or a gesture step.
#pragma once

#include <QApplication>
#include <QThread>
#include <functional>

namespace zembrin::app {

class InputThread : public QThread {
public:
    /// Starts the thread; realtime: ask for the lowest real-time priority (see platform/qt/Realtime.h).
    explicit InputThread(bool realtime);
    /// Quits the thread's loop and waits for it.
    ~InputThread() override;
    /// Runs action on the input thread and waits for it.
    void call(const std::function<void()>& action);
    /// An object living on the thread, to queue work to it.
    QObject* anchor() { return &anchor_; }

protected:
    void run() override;

private:
    bool realtime_;
    QObject anchor_;  // lives on the thread, to queue calls to it
};

/// Qt's application object. In debug builds it fails at once when a widget gets
/// an event off the GUI thread. With ZEMBRIN_TRACE set, each event is marked with
/// its receiver, type and duration.
class Application : public QApplication {
public:
    Application(int& argc, char** argv) : QApplication(argc, argv) {}
    bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace zembrin::app
