// The input path on a thread of its own. The keys (Zembrin's X connection), the
// timers (the main loop's timer descriptor) and the synthetic events they post
// are handled there, in a Qt event loop that paints nothing; Qt's GUI thread
// paints the views and runs the tray, the onboarding window and the menus. The
// logic stays single-threaded in effect: every event either thread handles
// holds the logic lock, except the console panel's painting, which reads only
// the views' own state. So a paint never delays a key or a gesture step.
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
    /// Runs action on the input thread and waits for it; the caller must not hold the logic lock.
    void call(const std::function<void()>& action);

protected:
    void run() override;

private:
    bool realtime_;
    QObject anchor_;  // lives on the thread, to queue calls to it
};

/// Qt's application object: every event it dispatches, on any thread, holds the
/// logic lock, except the painting of windows that paint without the logic.
/// With ZEMBRIN_TRACE set, each event is marked with its receiver, type and
/// duration, and every wait for the lock longer than 20 µs.
class Application : public QApplication {
public:
    Application(int& argc, char** argv) : QApplication(argc, argv) {}
    bool notify(QObject* receiver, QEvent* event) override;
    /// Runs on the GUI thread after each event it handled holding the lock, still holding it.
    void setAfterLogic(std::function<void()> hook) { afterLogic_ = std::move(hook); }

private:
    std::function<void()> afterLogic_;
};

}  // namespace zembrin::app
