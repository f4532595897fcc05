// The touch points drawn over the phone's picture: a window that takes no
// focus and no input (every click goes through to the mirroring window under
// it), shaped to its marks so that, with or without a compositor, only the
// marks cover the picture. Its frame crosses this class's edge in screen
// coordinates, as the console panel's does.
#pragma once

#include <QWidget>
#include <vector>

#include "Feed.h"
#include "Looks.h"
#include "Settings.h"
#include "platform/Platform.h"

namespace zembrin::ui {

/// What the marks are drawn from: the profile in use and where the phone's picture lies in the overlay.
struct TouchState {
    AppProfile profile;
    platform::Rect picture;
    friend bool operator==(const TouchState&, const TouchState&) = default;
};

class TouchOverlay : public QWidget, public platform::PanelWindow {
    Q_OBJECT
public:
    /// A hidden overlay at contentRect, drawing the marks from feed.
    TouchOverlay(platform::Rect contentRect, Feed<TouchState> feed);
    /// On the logic's thread: the settings' profile over TouchPoints' picture.
    static Feed<TouchState> feed();

    platform::Rect frame() override { return frame_; }
    void setFrame(platform::Rect frame, bool display) override;
    bool isVisible() override { return QWidget::isVisible(); }
    void orderFrontRegardless() override;
    void orderOut() override { hide(); }
    platform::Size fittingSize() override { return frame_.size; }

    /// Takes the feed's latest profile and picture; repaints and reshapes when the marks moved.
    void refresh();
    const std::vector<TouchMarkLook>& look() const { return look_; }
    /// Paints the marks; the shape is whatever this paints.
    static void paint(QPainter& painter, const std::vector<TouchMarkLook>& marks, const QRectF& picture);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void reshape();

    platform::Rect frame_;
    Feed<TouchState> feed_;
    platform::Rect picture_;
    std::vector<TouchMarkLook> look_;
};

}  // namespace zembrin::ui
