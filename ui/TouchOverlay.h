// The touch points drawn over the phone's picture: a window that takes no
// focus and no input (every click goes through to the mirroring window under
// it), shaped to its marks so that, with or without a compositor, only the
// marks cover the picture. Its frame crosses this class's edge in screen
// coordinates, as the console panel's does. While the user calibrates, it
// takes the pointer on its handles and its bar of buttons only, sends each
// drag and click to the calibration, and asks for the profile's name.
#pragma once

#include <QInputDialog>
#include <QPointer>
#include <QWidget>
#include <optional>
#include <vector>

#include "Feed.h"
#include "Looks.h"
#include "Settings.h"
#include "platform/Platform.h"

namespace zembrin::ui {

/// What the calibration shows: nothing when it is not on.
struct CalibrationState {
    bool on = false;
    Handle current = Handle::play;
    std::string message;
    bool asking = false;
    int question = 0;
    std::string suggestedName;
    friend bool operator==(const CalibrationState&, const CalibrationState&) = default;
};

/// What the marks are drawn from: the profile the gestures use and where the phone's picture lies in the overlay.
struct TouchState {
    AppProfile profile;
    platform::Rect picture;
    CalibrationState calibration;
    friend bool operator==(const TouchState&, const TouchState&) = default;
};

class TouchOverlay : public QWidget, public platform::PanelWindow {
    Q_OBJECT
public:
    /// A hidden overlay at contentRect, drawing the marks from feed.
    TouchOverlay(platform::Rect contentRect, Feed<TouchState> feed);
    /// On the logic's thread: the gestures' profile over TouchPoints' picture, and the calibration.
    static Feed<TouchState> feed();

    platform::Rect frame() override { return frame_; }
    void setFrame(platform::Rect frame) override;
    bool isVisible() override { return QWidget::isVisible(); }
    void showPanel() override;
    void hidePanel() override { hide(); }
    platform::Size contentSize() override { return frame_.size; }

    /// Takes the feed's latest profile and picture; repaints and reshapes when the marks moved.
    void refresh();
    const std::vector<TouchMarkLook>& look() const { return look_; }
    const std::vector<HandleLook>& handles() const { return handles_; }
    /// Paints the marks; the shape is whatever this paints.
    static void paint(QPainter& painter, const std::vector<TouchMarkLook>& marks, const QRectF& picture);
    /// Paints the handles, the bar of buttons and the calibration's message over the marks.
    static void paintCalibration(QPainter& painter, const std::vector<HandleLook>& handles,
                                 const CalibrationBarLook& bar, const std::string& message, const QRectF& picture);
    /// The name question, while one is open (for the tests).
    QInputDialog* question() const { return question_.data(); }

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void reshape();
    /// Where the window takes the pointer: nowhere, or while calibrating its handles and bar.
    void routeInput();
    void ask(const CalibrationState& state);

    platform::Rect frame_;
    Feed<TouchState> feed_;
    platform::Rect picture_;
    std::vector<TouchMarkLook> look_;
    CalibrationState calibration_;
    std::vector<HandleLook> handles_;
    CalibrationBarLook bar_;
    std::optional<Handle> dragging_;
    std::optional<std::size_t> pressedButton_;  // a bar button acts when the press that began on it ends there
    platform::Point grip_;                      // from the pointer to the dragged handle's centre
    QPointer<QInputDialog> question_;
    int asked_ = 0;  // the last question opened
};

}  // namespace zembrin::ui
