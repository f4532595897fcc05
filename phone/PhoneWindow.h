// The stand-in phone's window: a portrait screen that paints the feed and hands
// the left button (one finger) and the wheel to the phone's rules.
#pragma once

#include <QElapsedTimer>
#include <QPixmap>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <map>

#include "Phone.h"

namespace phone {

class PhoneWindow : public QWidget {
public:
    /// State lines go to `out`, one per change, flushed at once; `trace`, when given, gets every
    /// pointer event with its time.
    PhoneWindow(QSize size, std::FILE* out, std::FILE* trace = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent*) override {}  // its press came already
    void wheelEvent(QWheelEvent* event) override;

private:
    /// Seconds on this program's clock.
    double now() const;
    /// An input event's time on this program's clock (see eventTime in the .cpp).
    double eventTime(unsigned long timestamp);
    /// Prints the new lines, arms the long-press timer and repaints.
    void after();
    void note(const char* what, QPointF at, double t);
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
    double offset_ = 0;  // this clock minus the server's, in seconds
    bool synced_ = false;
    std::map<int, QPixmap> grounds_;
};

/// A portrait size of 9 : 19.5 that fits the available screen height.
QSize phoneSize(int availableHeight);

}  // namespace phone
