// The stand-in phone's window: a portrait screen that paints the feed and hands
// the left button (one finger) and the wheel to the phone's rules.
#pragma once

#include <QElapsedTimer>
#include <QPixmap>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <deque>
#include <map>
#include <optional>

#include "Link.h"
#include "Phone.h"

namespace phone {

class PhoneWindow : public QWidget {
public:
    /// State lines go to `out`, one per change, flushed at once; `trace`, when given, gets every
    /// pointer event with its time. With a `link`, pointer events reach the phone as over that link.
    PhoneWindow(QSize size, std::FILE* out, std::FILE* trace = nullptr, std::optional<LinkSettings> link = {});

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent*) override {}  // its press came already
    void wheelEvent(QWheelEvent* event) override;

private:
    struct Pointer {
        enum class Kind { press, move, release, wheel } kind;
        QPointF at;
        double sent;      // when the event happened, on this program's clock
        double received;  // when the window got it
        double arrival;   // when it reaches the phone
    };

    /// Seconds on this program's clock.
    double now() const;
    /// An input event's time on this program's clock (see eventTime in the .cpp).
    double eventTime(unsigned long timestamp);
    /// Hands a pointer event to the phone, or to the link that takes it there.
    void pointer(Pointer::Kind kind, QPointF at, double sent);
    /// Gives the phone what the link has brought by now, in order, and waits for the next.
    void deliver();
    void apply(const Pointer& event, double t);
    /// Prints the new lines, arms the long-press timer and repaints.
    void after();
    void paintPage(QPainter& p, int episode, double top, const State& state, double now);
    void paintOverlay(QPainter& p, const State& state, double now);
    /// The episode's colour from top to bottom, painted once.
    const QPixmap& ground(int episode);

    QElapsedTimer clock_;
    Phone phone_;
    std::FILE* out_;
    std::FILE* trace_;
    QTimer frame_;
    QTimer longPress_;
    std::optional<Link> link_;
    std::deque<Pointer> inFlight_;  // handed to the link, not yet arrived
    QTimer arrivals_;
    double offset_ = 0;  // this clock minus the server's, in seconds
    bool synced_ = false;
    std::map<int, QPixmap> grounds_;
};

/// A portrait size of 9 : 19.5 that fits the available screen height.
QSize phoneSize(int availableHeight);

}  // namespace phone
