// The console's floating panel: frameless, above normal windows, on every
// workspace, never taking the keyboard focus and never activating the program,
// so the mirroring window stays frontmost when the panel shows or is clicked.
// The user cannot move it; placement alone does.
// Used on the GUI thread only; the logic reaches it through a GuiPanel.
#pragma once

#include <QRegion>
#include <QWidget>

#include "platform/Platform.h"

namespace zembrin::ui {

class ConsoleView;

class ConsolePanel : public QWidget, public platform::PanelWindow {
    Q_OBJECT
public:
    /// The window flags that keep the panel out of the focus chain and the window manager's way.
    static Qt::WindowFlags panelFlags();

    /// A hidden panel hosting content (taken over), at contentRect.
    ConsolePanel(platform::Rect contentRect, ConsoleView* content);

    platform::Rect frame() override { return frame_; }
    void setFrame(platform::Rect frame) override;
    bool isVisible() override;
    void showPanel() override;
    void hidePanel() override;
    platform::Size contentSize() override;

    ConsoleView* content() const { return content_; }

    /// A global rectangle (from the primary display's corner) → Qt's, from the root's corner.
    static QRect toQt(platform::Rect frame);
    static platform::Rect fromQt(const QRect& rect);
    /// Without a compositor: the window's shape, the card's rounded rectangle in whole pixels.
    static QRegion cornerMask(QSize size);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    ConsoleView* content_;
    platform::Rect frame_;
};

}  // namespace zembrin::ui
