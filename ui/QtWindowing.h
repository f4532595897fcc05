// The windowing services on Qt: the console panel hosting the console view, the
// touch-point overlay, the onboarding window drawing the onboarding state,
// activation and quitting.
#pragma once

#include "platform/Platform.h"

namespace zembrin::ui {

class QtWindowing final : public platform::Windowing {
public:
    std::unique_ptr<platform::PanelWindow> createConsolePanel(platform::Rect contentRect) override;
    std::unique_ptr<platform::PanelWindow> createTouchOverlay(platform::Rect contentRect) override;
    std::unique_ptr<platform::OnboardingWindow> createOnboardingWindow(platform::Rect contentRect,
                                                                       const std::string& title,
                                                                       std::function<void()> onShown) override;
    void focusProgram() override;
    void quitProgram() override;
};

}  // namespace zembrin::ui
