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
    return std::make_unique<GuiPanel<ConsolePanel>>(
        contentRect, [contentRect] { return new ConsolePanel(contentRect, new ConsoleView()); });
}

std::unique_ptr<platform::PanelWindow> QtWindowing::createTouchOverlay(platform::Rect contentRect) {
    return std::make_unique<GuiPanel<TouchOverlay>>(contentRect,
                                                    [contentRect] { return new TouchOverlay(contentRect); });
}

std::unique_ptr<platform::OnboardingWindow> QtWindowing::createOnboardingWindow(platform::Rect contentRect,
                                                                                const std::string& title,
                                                                                std::function<void()> onAppear) {
    return std::make_unique<GuiOnboarding<OnboardingWindow>>([contentRect, title, onAppear] {
        // The step is read from the controller's view state when drawing, so the
        // window never holds on to it.
        OnboardingWindow::Source source{
            [] {
                auto* view = OnboardingController::shared().view();
                return view ? view->step() : 0;
            },
            [] {
                if (auto* view = OnboardingController::shared().view()) view->pressButton();
            },
            [] { return MirrorState::shared().notInstalled.get(); },
        };
        auto* window = new OnboardingWindow(contentRect, title, onAppear, std::move(source));
        window->observe(*ConsoleController::shared().model);
        window->observe(MirrorState::shared());
        window->observe(Settings::shared());
        if (auto* view = OnboardingController::shared().view()) {
            window->observe(*view);
        } else {
            QObject::connect(window, &OnboardingWindow::appeared, window, [window] {
                if (auto* view = OnboardingController::shared().view()) window->observe(*view);
            });
        }
        return window;
    });
}

void QtWindowing::activateApplication() {
    // X11 has no application-wide activation: the window being shown asks for
    // the focus itself (makeKeyAndOrderFront).
}

void QtWindowing::terminateApplication() { QCoreApplication::quit(); }

}  // namespace zembrin::ui
