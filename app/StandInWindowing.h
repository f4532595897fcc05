// A plain stand-in for the Qt windowing of the views, used only while those
// views are not part of the build: an empty frameless panel and a bare
// onboarding window, so the program runs end to end.
#pragma once

#include <QWidget>
#include <memory>

#include "platform/Platform.h"

namespace zembrin::app {

class StandInWindowing final : public platform::Windowing {
public:
    std::unique_ptr<platform::PanelWindow> createConsolePanel(platform::Rect contentRect) override;
    std::unique_ptr<platform::OnboardingWindow> createOnboardingWindow(platform::Rect contentRect,
                                                                       const std::string& title,
                                                                       std::function<void()> onAppear) override;
    void activateApplication() override {}
    void terminateApplication() override;
};

}  // namespace zembrin::app
