// The directional pad: a faint disc, four arrow buttons around the play/pause
// button, captions above and below and two-line captions at the sides. It
// draws the console model's snapshot (lit keys, the long-press ring, the hold
// titles) and sends clicks on its buttons to the remote dispatch on the logic's thread.
#pragma once

#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <optional>

#include "Console.h"
#include "Feed.h"
#include "Looks.h"
#include "Style.h"
#include "Tween.h"

namespace zembrin::ui {

/// What the pad draws: its look and how its long-press ring fills.
struct PadState {
    PadLook look;
    Motion ringFill;
    friend bool operator==(const PadState&, const PadState&) = default;
};

class PadView : public QWidget {
    Q_OBJECT
public:
    static constexpr int padWidth = 236;
    static constexpr int padHeight = 192;
    static constexpr double arrowOffset = 48;
    static constexpr double arrowDiameter = 40;
    static constexpr double centerDiameter = 48;
    static constexpr double sideFrameWidth = 46;
    static constexpr double sideOffset = 95;

    using Perform = std::function<void(PadKey)>;

    /// Draws from feed; a click calls perform on the GUI thread.
    PadView(Feed<PadState> feed, Perform perform, QWidget* parent = nullptr);
    /// On the logic's thread: the pad of model (the console controller's by default), clicks to the remote.
    explicit PadView(std::shared_ptr<ConsoleModel> model = nullptr, QWidget* parent = nullptr);

    /// On the logic's thread: the snapshots of model's pad, with the settings' long-press time.
    static Feed<PadState> feedOf(std::shared_ptr<ConsoleModel> model);
    /// Clicks queued to the remote dispatch on the logic's thread.
    static Perform remote();

    /// Where clicks go; the remote dispatch unless replaced.
    void setPerform(Perform perform) { perform_ = std::move(perform); }
    /// The card's opacity for the pad (interception off, idle card), multiplied into every stroke.
    void setOpacity(double opacity);
    double opacity() const { return opacity_; }

    QSize sizeHint() const override { return {padWidth, padHeight}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

    /// Moves the animations towards the feed's latest look.
    void refresh();
    /// Ends every running animation at its target (screenshots, tests).
    void finishAnimations();

    const PadLook& look() const { return look_; }
    /// How lit an arrow or the centre (play) is, from 0 to 1; its fill and scale follow.
    const Tween& litTween(PadKey key) const { return *lit_.at(static_cast<std::size_t>(key)); }
    /// The trim end of the left or right arrow's progress ring.
    const Tween& ringTween(PadKey key) const { return key == PadKey::left ? *ringLeft_ : *ringRight_; }

    /// The button under a point: an arrow or play, inside its circle.
    std::optional<PadKey> buttonAt(QPointF point) const;
    /// The centre of a button, in the widget.
    static QPointF buttonCentre(PadKey key);
    /// All a button may draw: its circle, ring, glyph and shadow.
    static QRect buttonArea(PadKey key);
    /// Where a side caption (title and hint) is drawn.
    QRectF sideCaptionRect(PadKey key) const;
    /// All a caption above or below the pad (dy from the centre) may draw.
    static QRect captionRect(const CaptionLook& caption, double dy);
    /// All the side caption of the left or right arrow may draw.
    QRect sideCaptionArea(PadKey key) const;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void paintArrow(QPainter& painter, const Palette& palette, PadKey key) const;
    void paintCenter(QPainter& painter, const Palette& palette) const;
    void paintCaption(QPainter& painter, const Palette& palette, const CaptionLook& caption, double dy) const;
    void paintSideCaption(QPainter& painter, const Palette& palette, const SideCaptionLook& caption, PadKey key) const;
    /// Measures the captions of the current look (text shaping, which a lit key's frame need not repeat).
    void measureCaptions();

    Feed<PadState> feed_;
    Perform perform_;
    PadLook look_;
    // All each caption of look_ may draw: top, bottom, left, right.
    std::array<QRect, 4> captionAreas_;
    double opacity_ = 1;
    std::array<Tween*, 5> lit_{};  // up, down, left, right, play
    Tween* ringLeft_;
    Tween* ringRight_;
    std::optional<PadKey> pressedButton_;
};

}  // namespace zembrin::ui
