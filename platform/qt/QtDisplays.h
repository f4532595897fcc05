// Displays from QScreen, in screen coordinates: origin at the bottom-left of
// the primary display, y up. Qt's own geometry is top-left and y down.
#pragma once

#include <QRect>

#include "platform/Platform.h"

namespace qtplatform {

class Displays final : public platform::Displays {
public:
    std::vector<platform::Display> screens() override;
    std::optional<platform::Display> mainScreen() override;

    /// Where the primary display's top-left corner lies in Qt's (root) coordinates.
    static platform::Point originOfPrimary();
    /// A rectangle in Qt's coordinates, in screen coordinates relative to a primary display.
    static platform::Rect toScreen(const QRect& rect, const QRect& primary);
};

}  // namespace qtplatform
