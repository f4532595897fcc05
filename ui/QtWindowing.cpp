#include "QtWindowing.h"

#include <QApplication>
#include <QWidget>

#include "Console.h"
#include "ConsolePanel.h"
#include "ConsoleView.h"
#include "GuiThread.h"
#include "Mirror.h"
#include "Onboarding.h"
#include "OnboardingWindow.h"
#include "Settings.h"
#include "TouchOverlay.h"

namespace zembrin::ui {

// Each window is made, changed and deleted on the GUI thread, whichever thread the logic asks from.

std::unique_ptr<platform::PanelWindow> QtWindowing::createConsolePanel(platform::Rect contentRect) {
    auto source = ConsoleView::sourceOf(ConsoleController::shared().model, Settings::shared());
    return std::make_unique<GuiPanel<ConsolePanel>>(
        contentRect, [contentRect, source] { return new ConsolePanel(contentRect, new ConsoleView(source)); });
}

std::unique_ptr<platform::PanelWindow> QtWindowing::createTouchOverlay(platform::Rect contentRect) {
    return std::make_unique<GuiPanel<TouchOverlay>>(
        contentRect, [contentRect, feed = TouchOverlay::feed()] { return new TouchOverlay(contentRect, feed); });
}

std::unique_ptr<platform::OnboardingWindow> QtWindowing::createOnboardingWindow(platform::Rect contentRect,
                                                                                const std::string& title,
                                                                                std::function<void()> onShown) {
    // The page's step reads the controller's view state, which exists before its window.
    Feed<OnboardingWindow::State> state([] {
        auto* view = OnboardingController::shared().view();
        return OnboardingWindow::State{view ? view->step() : 0, MirrorState::shared().notInstalled.get()};
    });
    state.observe(*ConsoleController::shared().model).observe(MirrorState::shared()).observe(Settings::shared());
    if (auto* view = OnboardingController::shared().view()) state.observe(*view);
    OnboardingWindow::Source source{state, [] {
                                        toLogic([] {
                                            if (auto* view = OnboardingController::shared().view()) view->pressButton();
                                        });
                                    }};
    auto appear = [onShown] {
        if (onShown) toLogic(onShown);
    };
    return std::make_unique<GuiOnboarding<OnboardingWindow>>(
        [contentRect, title, appear, source] { return new OnboardingWindow(contentRect, title, appear, source); });
}

void QtWindowing::focusProgram() {
    // X11 has no application-wide activation: the window being shown asks for
    // the focus itself (showFocused).
}

void QtWindowing::quitProgram() {
    // Asked on the logic's thread: the GUI thread's loop ends when it next runs.
    QMetaObject::invokeMethod(
        qApp, [] { QCoreApplication::quit(); }, Qt::QueuedConnection);
}

}  // namespace zembrin::ui
