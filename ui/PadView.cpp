/*
 * Paints the pad from a stored look and reports a button once it is clicked. The feed delivers
 * snapshots; refresh compares each with the look on show, moves the tweens of keys and rings and
 * asks for a repaint of changed captions, and paintEvent draws the parts that touch the repainted
 * area. Caption rectangles are measured ahead into captionAreas_, which must always match look_,
 * because painting uses them to decide what to skip. Clicks go out through perform_ and never
 * touch the look: a key lights up when a later snapshot says so.
 */
#include "PadView.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <cmath>

#include "KeyTap.h"
#include "Settings.h"
#include "Symbols.h"

namespace zembrin::ui {

namespace {
double mix(double a, double b, double t) { return a + (b - a) * t; }

// Measures the advance width and line height, not the inked pixels. Slanted or antialiased edges
// can reach past it, which is why the callers add margins.
QSizeF textSize(const QFont& f, const QString& text) {
    QFontMetricsF m(f);
    return {m.horizontalAdvance(text), m.height()};
}
}  // namespace

// A null model stands for the shared controller's. The snapshot function holds the model by shared
// pointer, so it stays alive as long as that function does. Both the model and the settings are
// observed, since the look comes from one and the ring's fill time from the other.
Feed<PadState> PadView::feedOf(std::shared_ptr<ConsoleModel> model) {
    if (!model) model = ConsoleController::shared().model;
    Feed<PadState> feed([model] { return PadState{padLook(*model), motion::ringFill(Settings::shared())}; });
    feed.observe(*model).observe(Settings::shared());
    return feed;
}

PadView::Perform PadView::remote() {
    // The key is captured by value because the inner call may run after this one has returned.
    return [](PadKey key) { toLogic([key] { Remote::perform(key); }); };
}

PadView::PadView(std::shared_ptr<ConsoleModel> model, QWidget* parent)
    : PadView(feedOf(std::move(model)), remote(), parent) {}

PadView::PadView(Feed<PadState> feed, Perform perform, QWidget* parent)
    : QWidget(parent), feed_(std::move(feed)), perform_(std::move(perform)) {
    setFixedSize(padWidth, padHeight);
    setMouseTracking(false);
    look_ = feed_.latest().look;
    // A key's numeric value is its index in lit_, so these five values must lie between 0 and 4
    // without repeats. Each tween starts at the current look, so a key that is lit already appears
    // lit without animating.
    for (PadKey key : {PadKey::up, PadKey::down, PadKey::left, PadKey::right, PadKey::play}) {
        bool lit = key == PadKey::play ? look_.center.lit : look_.arrow(key).lit;
        lit_[static_cast<std::size_t>(key)] = new Tween(this, lit ? 1 : 0);
        // Gives the tween the rectangle it has to repaint, so an animated key does not redraw the
        // whole pad.
        lit_[static_cast<std::size_t>(key)]->setArea([key] { return buttonArea(key); });
    }
    ringLeft_ = new Tween(this, 0);
    ringRight_ = new Tween(this, 0);
    ringLeft_->setArea([] { return buttonArea(PadKey::left); });
    ringRight_->setArea([] { return buttonArea(PadKey::right); });
    // Needed before the first paint, which skips captions by these areas, and before the first
    // refresh, which takes them as the old positions.
    measureCaptions();
    // Connected last, because refresh uses the tweens and caption areas set up above.
    feed_.deliver(this, [this](const PadState&) { refresh(); });
}

void PadView::setOpacity(double opacity) {
    if (opacity == opacity_) return;
    opacity_ = opacity;
    // The opacity applies to everything drawn, so here the whole widget is repainted.
    update();
}

// look_ must hold the old look until the ring changes and caption differences have been worked out
// from it; only then is it replaced.
void PadView::refresh() {
    const PadState state = feed_.latest();
    const PadLook& next = state.look;
    const Motion ringFill = state.ringFill;
    for (PadKey key : {PadKey::up, PadKey::down, PadKey::left, PadKey::right})
        lit_[static_cast<std::size_t>(key)]->setTarget(next.arrow(key).lit ? 1 : 0, motion::keyPress);
    lit_[static_cast<std::size_t>(PadKey::play)]->setTarget(next.center.lit ? 1 : 0, motion::keyPress);

    // The ring restarts empty each time the key lights and fills over the
    // long-press threshold, closing just as the hold begins; it vanishes at once.
    for (PadKey key : {PadKey::left, PadKey::right}) {
        Tween& ring = key == PadKey::left ? *ringLeft_ : *ringRight_;
        // Only a change of ringRunning counts. While it stays true, further snapshots leave the
        // ring filling undisturbed; restarting on each would keep it from ever closing.
        bool was = look_.arrow(key).ringRunning, now = next.arrow(key).ringRunning;
        if (now && !was) ring.restart(0, 1, ringFill);
        if (!now && was) ring.jump(0);
    }
    // The lit keys and rings repaint their own areas as they animate; a
    // changed caption repaints where it was and where it now is, and the rest
    // of the pad is left alone.
    const std::array<bool, 4> changed{next.top != look_.top, next.bottom != look_.bottom, next.left != look_.left,
                                      next.right != look_.right};
    look_ = next;
    if (changed == std::array<bool, 4>{}) return;
    const auto before = captionAreas_;
    measureCaptions();
    QRect dirty;
    for (std::size_t i = 0; i < changed.size(); ++i)
        if (changed[i]) dirty |= before[i] | captionAreas_[i];
    // The old area is included so that a long caption replaced by a short one leaves no remains.
    // The union of QRects is their bounding box, so a change of both side captions repaints the
    // middle between them too.
    update(dirty);
}

// Must run after any change of look_ or font. With an outdated area paintEvent could skip a
// caption or cut it short. The offsets of 84 are the same ones paintEvent passes to paintCaption.
void PadView::measureCaptions() {
    captionAreas_ = {captionRect(look_.top, -84), captionRect(look_.bottom, 84), sideCaptionArea(PadKey::left),
                     sideCaptionArea(PadKey::right)};
}

// Uses the same font and box as paintCaption, and the two must change together. A text of 60 × 15
// at dy = -84 is centred on (118, 12), so its box is x 88 to 148 and y 4.5 to 19.5; with margins
// and rounding outwards the area is x 84 to 152 and y 2 to 22.
QRect PadView::captionRect(const CaptionLook& caption, double dy) {
    QSizeF size =
        textSize(systemFont(12, caption.bold ? QFont::Bold : QFont::Normal), QString::fromStdString(caption.text));
    QRectF box(padWidth / 2.0 - size.width() / 2, padHeight / 2.0 + dy - size.height() / 2, size.width(),
               size.height());
    return box.adjusted(-4, -2, 4, 2).toAlignedRect();
}

// The margin of 6 covers the 4 points by which paintSideCaption widens its text boxes.
QRect PadView::sideCaptionArea(PadKey key) const { return sideCaptionRect(key).adjusted(-6, -2, 6, 2).toAlignedRect(); }

void PadView::finishAnimations() {
    for (Tween* tween : lit_) tween->finish();
    ringLeft_->finish();
    ringRight_->finish();
}

// The pad's centre is (118, 96), so up is at (118, 48) and left at (70, 96). Play takes the
// default branch.
QPointF PadView::buttonCentre(PadKey key) {
    QPointF c(padWidth / 2.0, padHeight / 2.0);
    switch (key) {
        case PadKey::up: return c + QPointF(0, -arrowOffset);
        case PadKey::down: return c + QPointF(0, arrowOffset);
        case PadKey::left: return c + QPointF(-arrowOffset, 0);
        case PadKey::right: return c + QPointF(arrowOffset, 0);
        default: return c;
    }
}

QRect PadView::buttonArea(PadKey key) {
    // The play button's shadow sits one point down; a few points spare cover antialiasing.
    const double reach = (key == PadKey::play ? centerDiameter : arrowDiameter) / 2 + 4;
    const QPointF c = buttonCentre(key);
    return QRectF(c.x() - reach, c.y() - reach, 2 * reach, 2 * reach).toAlignedRect();
}

// The circles can't overlap, as an arrow is 48 points from play and their radii add up to 44, so
// the order of the keys doesn't matter. The rim counts as inside, and the square's corners do not.
std::optional<PadKey> PadView::buttonAt(QPointF point) const {
    for (PadKey key : {PadKey::up, PadKey::down, PadKey::left, PadKey::right, PadKey::play}) {
        double radius = (key == PadKey::play ? centerDiameter : arrowDiameter) / 2;
        QPointF d = point - buttonCentre(key);
        if (d.x() * d.x() + d.y() * d.y() <= radius * radius) return key;
    }
    return std::nullopt;
}

QRectF PadView::sideCaptionRect(PadKey key) const {
    const SideCaptionLook& caption = key == PadKey::left ? look_.left : look_.right;
    QSizeF title =
        textSize(systemFont(11.5, caption.bold ? QFont::Bold : QFont::Normal), QString::fromStdString(caption.title));
    QSizeF hint = textSize(systemFont(9.5), QString::fromStdString(caption.hint));
    // The wider line sets the width, and the narrower one is centred under or over it when
    // painted.
    double w = std::max(title.width(), hint.width());
    double h = title.height() + 1 + hint.height();
    double cx = padWidth / 2.0;
    double top = padHeight / 2.0 - h / 2;
    // The frames end 72 points from the centre; the captions keep their natural
    // width and grow away from the pad when wider than the frame.
    double inner = sideOffset - sideFrameWidth / 2;
    // The edge facing the pad is fixed, at x = 46 on the left and 190 on the right. A left caption
    // 40 wide therefore covers x 6 to 46.
    if (key == PadKey::left) return {cx - inner - w, top, w, h};
    return {cx + inner, top, w, h};
}

void PadView::paintEvent(QPaintEvent* event) {
    const QRect dirty = event->rect();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const Palette palette = Palette::from(this->palette());
    // Dimmed as a whole (interception off, the card idle): the disc must not show through the keys.
    paintLayer(painter, QRectF(dirty), opacity_, [&](QPainter& painter) {
        // The lambda's painter hides the outer one of the same name, so all drawing goes to the
        // painter paintLayer hands in.
        QPointF c(padWidth / 2.0, padHeight / 2.0);
        // The disc, its hairline stroked inside the edge.
        painter.setPen(Qt::NoPen);
        painter.setBrush(palette.color(Tone::primary, 0.07));
        painter.drawEllipse(c, 70, 70);
        painter.setPen(QPen(palette.color(Tone::primary, 0.1), 0.5));
        painter.setBrush(Qt::NoBrush);
        // Half of the 0.5 stroke lies outside its path, so a radius of 69.75 puts the outer edge
        // at exactly 70.
        painter.drawEllipse(c, 69.75, 69.75);

        // Parts outside the repainted area are skipped: one lit key repaints only its own circle.
        for (PadKey key : {PadKey::up, PadKey::down, PadKey::left, PadKey::right})
            if (dirty.intersects(buttonArea(key))) paintArrow(painter, palette, key);
        // Play is painted after the arrows, so it lies on top where shapes meet.
        if (dirty.intersects(buttonArea(PadKey::play))) paintCenter(painter, palette);
        // Text is measured and shaped only where the area asks for it.
        if (dirty.intersects(captionAreas_[0])) paintCaption(painter, palette, look_.top, -84);
        if (dirty.intersects(captionAreas_[1])) paintCaption(painter, palette, look_.bottom, 84);
        if (dirty.intersects(captionAreas_[2])) paintSideCaption(painter, palette, look_.left, PadKey::left);
        if (dirty.intersects(captionAreas_[3])) paintSideCaption(painter, palette, look_.right, PadKey::right);
    });
}

// One value drives the whole press: at t = 0.5 the scale is 0.95 and the fill opacity 0.1205. The
// ring and chevron are drawn under the same transform and shrink with the disc.
void PadView::paintArrow(QPainter& painter, const Palette& palette, PadKey key) const {
    double t = litTween(key).value();
    painter.save();
    // Moving the origin first makes the scale work about the button's own centre; the other way
    // round the offset would shrink too.
    painter.translate(buttonCentre(key));
    double scale = mix(1, 0.9, t);
    painter.scale(scale, scale);
    painter.setPen(Qt::NoPen);
    painter.setBrush(palette.color(Tone::primary, mix(0.001, 0.24, t)));
    painter.drawEllipse(QPointF(0, 0), arrowDiameter / 2, arrowDiameter / 2);

    if ((key == PadKey::left || key == PadKey::right) && look_.arrow(key).ringRunning) {
        double trim = ringTween(key).value();
        // Inset by one point so the 2-point stroke's outer edge meets the frame;
        // from the top, clockwise (Qt angles run counter-clockwise, hence negative).
        QRectF ring(-19, -19, 38, 38);
        QPen pen(palette.color(Tone::accent), 2, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin);
        pen.setMiterLimit(10);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        // Qt counts arcs in sixteenths of a degree, so 90 * 16 is twelve o'clock. A trim of 0.25
        // spans -1440, a quarter turn that ends at three o'clock. At 0 nothing is drawn, as the
        // round caps could leave a dot.
        if (trim > 0) painter.drawArc(ring, 90 * 16, -static_cast<int>(std::round(trim * 360 * 16)));
    }
    Symbols::Direction direction = key == PadKey::up     ? Symbols::Direction::up
                                   : key == PadKey::down ? Symbols::Direction::down
                                   : key == PadKey::left ? Symbols::Direction::left
                                                         : Symbols::Direction::right;
    Symbols::chevron(painter, QPointF(0, 0), direction, palette.color(Tone::primary));
    painter.restore();
}

void PadView::paintCenter(QPainter& painter, const Palette& palette) const {
    double t = litTween(PadKey::play).value();
    // A default CenterLook supplies the unlit opacities. The lit state enters through the tween
    // alone: at t = 1 the fill is 0.26, the shadow is gone and the scale is 0.92.
    const CenterLook rest;
    double fill = mix(rest.fillOpacity, 0.26, t);
    double shadow = mix(rest.shadowOpacity, 0, t);
    double scale = mix(1, 0.92, t);
    double r = centerDiameter / 2;
    painter.save();
    painter.translate(buttonCentre(PadKey::play));
    painter.scale(scale, scale);
    // The drop shadow is the disc's alone, one point down: a sharp copy of the
    // glyph and label under them (a shadow without its blur) reads as doubled ink.
    QFont small = systemFont(9);
    QFontMetricsF m(small);
    QSizeF glyph = Symbols::playPauseSize();
    double h = glyph.height() + 1 + m.height();
    double top = -h / 2;
    // Draws glyph and label as one block, one point apart, centred on the given point by its full
    // height.
    auto content = [&](QPointF at, const QColor& glyphColor, const QColor& textColor) {
        Symbols::playPause(painter, QRectF(at.x() - glyph.width() / 2, at.y() + top, glyph.width(), glyph.height()),
                           glyphColor);
        painter.setFont(small);
        painter.setPen(textColor);
        painter.drawText(QRectF(at.x() - r, at.y() + top + glyph.height() + 1, 2 * r, m.height()), Qt::AlignCenter,
                         QStringLiteral("space"));
    };
    QColor shade = QColor::fromRgbF(0, 0, 0, static_cast<float>(shadow));
    painter.setPen(Qt::NoPen);
    if (shadow > 0) {
        QColor discShade = shade;
        // The shadow is weakened by the disc's own opacity, as a faint disc casts a faint shadow:
        // 0.2 at a fill of 0.1 gives 0.02. It is painted before the disc and so lies under it.
        discShade.setAlphaF(static_cast<float>(shadow * fill));
        painter.setBrush(discShade);
        painter.drawEllipse(QPointF(0, 1), r, r);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(palette.color(Tone::primary, fill));
    painter.drawEllipse(QPointF(0, 0), r, r);
    content(QPointF(0, 0), palette.color(Tone::primary), palette.color(Tone::secondary));
    painter.restore();
}

void PadView::paintCaption(QPainter& painter, const Palette& palette, const CaptionLook& caption, double dy) const {
    QFont f = systemFont(12, caption.bold ? QFont::Bold : QFont::Normal);
    QString text = QString::fromStdString(caption.text);
    QSizeF size = textSize(f, text);
    QRectF box(padWidth / 2.0 - size.width() / 2, padHeight / 2.0 + dy - size.height() / 2, size.width(),
               size.height());
    painter.setFont(f);
    painter.setPen(palette.color(caption.tone));
    // The 2 points of slack keep rounding from clipping the text and stay inside the 4 that
    // captionRect allows.
    painter.drawText(box.adjusted(-2, 0, 2, 0), Qt::AlignCenter | Qt::TextSingleLine, text);
}

void PadView::paintSideCaption(QPainter& painter, const Palette& palette, const SideCaptionLook& caption,
                               PadKey key) const {
    QRectF box = sideCaptionRect(key);
    QFont titleFont = systemFont(11.5, caption.bold ? QFont::Bold : QFont::Normal);
    QFont hintFont = systemFont(9.5);
    double titleHeight = QFontMetricsF(titleFont).height();
    painter.setFont(titleFont);
    painter.setPen(palette.color(caption.tone));
    painter.drawText(QRectF(box.left() - 4, box.top(), box.width() + 8, titleHeight),
                     Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine, QString::fromStdString(caption.title));
    painter.setFont(hintFont);
    painter.setPen(palette.hint);
    // The hint gets what is left of the box below the title and the one-point gap, which is its
    // own line height.
    painter.drawText(QRectF(box.left() - 4, box.top() + titleHeight + 1, box.width() + 8,
                            box.bottom() - box.top() - titleHeight - 1),
                     Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine, QString::fromStdString(caption.hint));
}

void PadView::mousePressEvent(QMouseEvent* event) {
    // A press with another mouse button, or outside the circles, replaces the remembered key with
    // nothing and so cancels a click under way.
    pressedButton_ = event->button() == Qt::LeftButton ? buttonAt(event->position()) : std::nullopt;
    event->accept();
}

void PadView::mouseReleaseEvent(QMouseEvent* event) {
    // A button acts when the press and the release land on it, as a click does.
    auto pressed = pressedButton_;
    pressedButton_.reset();
    // Press on left and release on play does nothing. Moves in between are not followed, so
    // leaving the button and coming back still counts as a click.
    if (event->button() != Qt::LeftButton || !pressed || buttonAt(event->position()) != pressed) return;
    if (perform_) perform_(*pressed);
}

void PadView::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange) {
        // A new font changes the text sizes, so the areas are measured again before the repaint
        // relies on them. Colours need no such step, as paintEvent reads the palette each time.
        measureCaptions();
        update();
    }
    QWidget::changeEvent(event);
}

}  // namespace zembrin::ui
