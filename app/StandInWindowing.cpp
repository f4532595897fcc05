/*
 * Implements the windowing interface with two bare Qt widgets: a console panel and an onboarding
 * window, both without content. The caller owns each window through its unique_ptr and gets it
 * hidden; closing or ordering out only hides it again, so it can be shown once more. The panel's
 * frames cross the interface in bottom-left coordinates and are flipped to and from Qt's here.
 */
#include "app/StandInWindowing.h"

#include <QApplication>
#include <QScreen>

namespace zembrin::app {

namespace {
// Screen coordinates (bottom-left origin, y up) against Qt's top-left ones.
QRect toQt(const platform::Rect& r) {
    // The flip uses the primary screen's full height. At 1080, a rect with y 100 and height 266
    // has its top edge at 366 and lands at Qt y 714; fromQt gives 1080 - 714 - 266 = 100 back.
    // Fractions are cut off by int().
    const int h = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry().height() : 0;
    return QRect(int(r.minX()), int(h - r.maxY()), int(r.width()), int(r.height()));
}
platform::Rect fromQt(const QRect& r) {
    const int h = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry().height() : 0;
    return {{double(r.x()), double(h - r.y() - r.height())}, {double(r.width()), double(r.height())}};
}

class Panel final : public platform::PanelWindow {
public:
    explicit Panel(platform::Rect rect) {
        // The panel must not take the focus: main's claim policy grabs the keys only while the
        // mirroring window is in front.
        widget_.setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                               Qt::WindowDoesNotAcceptFocus);
        widget_.setAttribute(Qt::WA_ShowWithoutActivating);
        widget_.setGeometry(toQt(rect));
    }
    platform::Rect frame() override { return fromQt(widget_.geometry()); }
    void setFrame(platform::Rect frame, bool) override { widget_.setGeometry(toQt(frame)); }
    bool isVisible() override { return widget_.isVisible(); }
    void orderFrontRegardless() override { widget_.show(); }
    void orderOut() override { widget_.hide(); }
    platform::Size fittingSize() override { return {260, 266}; }

private:
    QWidget widget_;
};

class Onboarding final : public platform::OnboardingWindow {
public:
    Onboarding(platform::Rect rect, const std::string& title, std::function<void()> onAppear)
        : onAppear_(std::move(onAppear)) {
        widget_.resize(int(rect.width()), int(rect.height()));
        widget_.setWindowTitle(QString::fromStdString(title));
    }
    void center() override {
        if (auto* screen = QGuiApplication::primaryScreen())
            widget_.move(screen->availableGeometry().center() - widget_.rect().center());
    }
    void makeKeyAndOrderFront() override {
        widget_.show();
        widget_.raise();
        widget_.activateWindow();
        // Emptied before it is called, so onAppear runs at the first showing only, even if it
        // shows the window again itself.
        if (onAppear_) std::exchange(onAppear_, nullptr)();
    }
    void close() override { widget_.hide(); }
    bool isVisible() override { return widget_.isVisible(); }

private:
    QWidget widget_;
    std::function<void()> onAppear_;
};
}  // namespace

std::unique_ptr<platform::PanelWindow> StandInWindowing::createConsolePanel(platform::Rect contentRect) {
    return std::make_unique<Panel>(contentRect);
}

std::unique_ptr<platform::OnboardingWindow> StandInWindowing::createOnboardingWindow(platform::Rect contentRect,
                                                                                     const std::string& title,
                                                                                     std::function<void()> onAppear) {
    return std::make_unique<Onboarding>(contentRect, title, std::move(onAppear));
}

// Only asks the event loop to end: the caller goes on running, and the cleanup after exec() still
// takes place.
void StandInWindowing::terminateApplication() { QApplication::quit(); }

}  // namespace zembrin::app
