// The first-use window "欢迎使用Zembrin": a fixed 460 × 340 page of three step
// marks, a picture, a title and one button, drawn from the onboarding step.
// It is titled and closable, not resizable; closing only hides it.
#pragma once

#include <QWidget>
#include <array>
#include <functional>
#include <string>

#include "Feed.h"
#include "Looks.h"
#include "Tween.h"
#include "platform/Platform.h"

namespace zembrin::ui {

class OnboardingWindow : public QWidget, public platform::OnboardingWindow {
    Q_OBJECT
public:
    static constexpr int pageWidth = 460;
    static constexpr int pageHeight = 340;
    static constexpr double pictureHeight = 150;
    static constexpr double buttonHeight = 28;

    /// What the page is drawn from: the step, and whether opening the mirroring program found it missing.
    struct State {
        int step = 0;
        bool mirrorMissing = false;
        friend bool operator==(const State&, const State&) = default;
    };
    /// Where the page's state comes from and what its button does (on the GUI thread).
    struct Source {
        Feed<State> state;
        std::function<void()> press;
    };

    /// onShown runs on the GUI thread when the window first comes on screen.
    OnboardingWindow(platform::Rect contentRect, const std::string& title, std::function<void()> onShown,
                     Source source);

    void center() override;
    void showFocused() override;
    void close() override;
    bool isVisible() override;

    QSize sizeHint() const override { return {pageWidth, pageHeight}; }

    void refresh();
    void finishAnimations();

    int step() const { return step_; }
    const OnboardingLook& look() const { return look_; }
    const Tween& markWidth(int i) const { return *markWidth_.at(static_cast<std::size_t>(i)); }
    const Tween& markFill(int i) const { return *markFill_.at(static_cast<std::size_t>(i)); }

    struct Layout {
        std::array<QRectF, 3> marks;
        QRectF picture;  // the 150-point band; the picture is centred in it
        QRectF title;
        QRectF button;
    };
    Layout layout() const;

signals:
    /// The view came on screen for the first time.
    void appeared();

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void paintPicture(QPainter& painter, const QRectF& band) const;
    void press();

    std::function<void()> onShown_;
    Source source_;
    int step_ = 0;
    OnboardingLook look_;
    std::array<Tween*, 3> markWidth_{};
    std::array<Tween*, 3> markFill_{};
    bool appeared_ = false;
    bool buttonDown_ = false;
};

}  // namespace zembrin::ui
