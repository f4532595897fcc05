#include "QtWindowing.h"

#include <QApplication>
#include <QWidget>

#include "Console.h"
#include "ConsolePanel.h"
#include "ConsoleView.h"
#include "Mirror.h"
#include "Onboarding.h"
#include "OnboardingWindow.h"
#include "Settings.h"
#include "TouchOverlay.h"

namespace zembrin::ui {

std::unique_ptr<platform::PanelWindow> QtWindowing::createConsolePanel(platform::Rect contentRect) {
    return std::make_unique<ConsolePanel>(contentRect, new ConsoleView());
}

std::unique_ptr<platform::PanelWindow> QtWindowing::createTouchOverlay(platform::Rect contentRect) {
    return std::make_unique<TouchOverlay>(contentRect);
}

std::unique_ptr<platform::OnboardingWindow> QtWindowing::createOnboardingWindow(platform::Rect contentRect,
                                                                                const std::string& title,
                                                                                std::function<void()> onAppear) {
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
    auto window = std::make_unique<OnboardingWindow>(contentRect, title, std::move(onAppear), std::move(source));
    window->observe(*ConsoleController::shared().model);
    window->observe(MirrorState::shared());
    window->observe(Settings::shared());
    if (auto* view = OnboardingController::shared().view()) {
        window->observe(*view);
    } else {
        OnboardingWindow* raw = window.get();
        QObject::connect(raw, &OnboardingWindow::appeared, raw, [raw] {
            if (auto* view = OnboardingController::shared().view()) raw->observe(*view);
        });
    }
    return window;
}

void QtWindowing::activateApplication() {
    // X11 has no application-wide activation: the window being shown asks for
    // the focus itself (makeKeyAndOrderFront).
}

void QtWindowing::terminateApplication() { QCoreApplication::quit(); }

}  // namespace zembrin::ui
