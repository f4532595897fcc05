/*
 * Draws the console card and turns clicks on it into commands. What it shows comes from look_, a
 * copy of the feed's latest snapshot: layoutFor works out the rectangles from it, and painting,
 * hit testing, tooltips and the size hint share them, so a control is clicked where it is drawn. A
 * new snapshot makes refresh retarget the tweens, replace look_ and ask for a repaint. A click
 * changes nothing here: it calls one of the source's functions, and its effect comes back as the
 * next snapshot.
 */
#include "ConsoleView.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>
#include <algorithm>

#include "GlyphPainter.h"
#include "KeyCap.h"
#include "KeyTap.h"
#include "PadView.h"
#include "Style.h"
#include "Symbols.h"
#include "SystemKeysView.h"

namespace zembrin::ui {

namespace {
constexpr double headerSpacing = 6;
constexpr double glyphSize = 13;
constexpr double listButtonSize = 24;
constexpr double cleanSpacing = 5;
constexpr double listGap = 4;  // extra room above the list

const QString toggleTip = QStringLiteral("开关快捷键（Ctrl+Alt+M）");
const QString listTip = QStringLiteral("手机镜像自带快捷键");

double textHeight(const QFont& f) { return QFontMetricsF(f).height(); }
double textWidth(const QFont& f, const QString& s) { return QFontMetricsF(f).horizontalAdvance(s); }

// The CJK font draws "·" a full em wide, off centre: the header draws its own dot in a narrow slot.
constexpr double dotSlot = 8;
const QString dotPrefix = QStringLiteral("· ");

/// The look's app name without its leading dot, and whether it had one.
std::pair<QString, bool> undotted(const std::string& appName) {
    // "· Notes" gives {"Notes", true}; "Notes" comes back whole with false. The space belongs to
    // the prefix, so a name that starts with a bare dot keeps it.
    QString text = QString::fromStdString(appName);
    const bool dotted = text.startsWith(dotPrefix);
    return {dotted ? text.mid(dotPrefix.size()) : text, dotted};
}
// Measuring in layoutFor and drawing in the paint methods both take their fonts from here; if they
// differed, the text would no longer fit its rectangles.
QFont titleFont() { return systemFont(12, QFont::DemiBold); }
QFont captionFont() { return systemFont(12); }
}  // namespace

ConsoleView::Source ConsoleView::sourceOf(std::shared_ptr<ConsoleModel> model, Settings& settings) {
    // The closures below share ownership of the model but hold settings by reference, so the
    // settings must outlive the source and every view made from it.
    if (!model) model = ConsoleController::shared().model;
    Source source;
    source.look = Feed<ConsoleLook>([model, &settings] { return consoleLook(*model, settings); });
    // The look is computed from both objects, so both are observed; a change in an unobserved one
    // would not reach the card until something else caused a read.
    source.look.observe(*model).observe(settings);
    source.pad = PadView::feedOf(model);
    source.perform = PadView::remote();
    // The current value is read inside the queued work, not at the click, so two quick clicks flip
    // the setting twice instead of both writing the same value.
    source.toggle = [&settings] { toLogic([&settings] { settings.enabled = !settings.enabled.get(); }); };
    source.toggleList = [model] { toLogic([model] { model->showSystem = !model->showSystem.get(); }); };
    source.hover = [model](bool inside) { toLogic([model, inside] { model->hover(inside); }); };
    return source;
}

ConsoleView::ConsoleView(std::shared_ptr<ConsoleModel> model, Settings* settings, QWidget* parent)
    : ConsoleView(sourceOf(std::move(model), settings ? *settings : Settings::shared()), parent) {}

ConsoleView::ConsoleView(Source source, QWidget* parent) : QWidget(parent), source_(std::move(source)) {
    // Read before the tweens are made, so that they start at the current values and the card does
    // not animate on its first show.
    look_ = source_.look.latest();
    pad_ = new PadView(source_.pad, source_.perform, this);
    cardOpacity_ = new Tween(this, look_.cardOpacity);
    listReveal_ = new Tween(this, look_.showList ? 1 : 0);
    listButtonFill_ = new Tween(this, look_.listButtonFill);
    // A function rather than a fixed rectangle, because the button's place depends on the look and
    // is empty while the look hides it.
    listButtonFill_->setArea([this] { return layout().listButton.toAlignedRect().adjusted(-4, -4, 4, 4); });
    setMouseTracking(true);
    // The delivered snapshot is ignored: refresh copies the feed's latest itself, so it can be
    // called at any time, as it is just below.
    source_.look.deliver(this, [this](const ConsoleLook&) { refresh(); });
    // The pad is a child widget: it repaints itself as the card fades.
    connect(cardOpacity_, &Tween::changed, this,
            [this] { pad_->setOpacity(cardOpacity_->value() * look_.padOpacity); });
    // Gives the pad its first opacity, mouse handling and geometry. The resize comes after it
    // because the size hint depends on look_.
    refresh();
    resize(sizeHint());
}

void ConsoleView::setPerform(Perform perform) {
    // The clear-screen button calls this copy and the pad calls its own, so both are replaced. The
    // copy must come before the move, which leaves perform unspecified.
    source_.perform = perform;
    pad_->setPerform(std::move(perform));
}

void ConsoleView::setBackdropMode(VisualEffectBackground::Mode mode) {
    backdrop_ = mode;
    update();
}

ConsoleView::Layout ConsoleView::layoutFor(bool listShown) const {
    // Stacks header, pad, bottom row and list from the top down, with y as the running edge. The
    // list's state is a parameter, not read from look_, so that paintEvent can ask where the list
    // lies after the look has already closed it.
    Layout l;
    const double left = margins.left(), right = cardWidth - margins.right();
    double y = margins.top();

    QFont title = titleFont(), caption = captionFont();
    const auto [appName, dotted] = undotted(look_.appName);
    QSizeF toggle = Symbols::switchSize(true);
    // The header is as tall as its tallest item and the others are centred in it: in a header 21
    // high, the glyph of 13 starts (21 - 13) / 2 = 4 below the top.
    double header = std::max({glyphSize, textHeight(title), textHeight(caption), toggle.height()});
    double x = left;
    l.glyph = QRectF(x, y + (header - glyphSize) / 2, glyphSize, glyphSize);
    x += glyphSize + headerSpacing;
    l.title =
        QRectF(x, y + (header - textHeight(title)) / 2, textWidth(title, QStringLiteral("Zembrin")), textHeight(title));
    x = l.title.right() + headerSpacing;
    // Placed from the right edge before the name is measured, since the name gets only what is
    // left between title and switch.
    l.toggle = QRectF(right - toggle.width(), y + (header - toggle.height()) / 2, toggle.width(), toggle.height());
    // A long name stops short of the switch (and is cut with "…" there).
    const double room = std::max(0.0, l.toggle.left() - headerSpacing - x);
    const double nameWidth = (dotted ? dotSlot : 0) + textWidth(caption, appName);
    l.appName = QRectF(x, y + (header - textHeight(caption)) / 2, std::min(nameWidth, room), textHeight(caption));
    y += header + spacing;

    l.pad = QRectF(left, y, PadView::padWidth, PadView::padHeight);
    y += PadView::padHeight + spacing;

    QSizeF cap = KeyCap::size(QStringLiteral("F"));
    double cleanText = textWidth(caption, QStringLiteral("清屏"));
    double row = std::max(cap.height(), textHeight(caption));
    // The button can make the row taller, so the card's height depends on showListButton even with
    // the list closed; refresh counts it as a size change for that reason.
    if (look_.showListButton) row = std::max(row, listButtonSize);
    l.clean = QRectF(left, y + (row - std::max(cap.height(), textHeight(caption))) / 2,
                     cap.width() + cleanSpacing + cleanText, std::max(cap.height(), textHeight(caption)));
    if (look_.showListButton)
        l.listButton = QRectF(right - listButtonSize, y + (row - listButtonSize) / 2, listButtonSize, listButtonSize);
    y += row;

    if (listShown) {
        // The list starts 4 + 4 = 8 below the bottom row, twice the gap between the other parts.
        y += spacing + listGap;
        l.listOrigin = QPointF(left, y);
        y += SystemKeysView().height(right - left);
    }
    l.height = y + margins.bottom();
    return l;
}

ConsoleView::Layout ConsoleView::layout() const { return layoutFor(look_.showList); }

// Rounded up, as a fraction lost here would be cut from the bottom margin.
QSize ConsoleView::sizeHint() const { return {cardWidth, static_cast<int>(std::ceil(layout().height))}; }

void ConsoleView::refresh() {
    ConsoleLook next = source_.look.latest();
    // Most notifications are key presses, which only the pad shows: the card stays as it is.
    const bool changed = next != look_;
    // Must be worked out before look_ is overwritten. These two fields are the ones in the look
    // that layoutFor's height depends on.
    bool sizeChanged = next.showList != look_.showList || next.showListButton != look_.showListButton;
    cardOpacity_->setTarget(next.cardOpacity, motion::cardFade);
    listReveal_->setTarget(next.showList ? 1 : 0, motion::listToggle);
    listButtonFill_->setTarget(next.listButtonFill, motion::listToggle);
    look_ = next;
    // Interception off: the pad dims and lets the mouse through to the card.
    pad_->setAttribute(Qt::WA_TransparentForMouseEvents, !look_.padTakesMouse);
    // Set here as well as on the tween's change, because padOpacity can change while the card's
    // opacity stands still. The two multiply: a card at 0.5 with a pad at 0.4 gives 0.2.
    pad_->setOpacity(cardOpacity_->value() * look_.padOpacity);
    pad_->setGeometry(layout().pad.toRect());
    // Only announces the new size hint; the widget keeps its size until its container resizes it.
    if (sizeChanged) updateGeometry();
    if (changed) update();
}

void ConsoleView::finishAnimations() {
    cardOpacity_->finish();
    listReveal_->finish();
    listButtonFill_->finish();
    pad_->finishAnimations();
}

void ConsoleView::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    Palette palette = Palette::from(this->palette());
    double opacity = cardOpacity_->value();

    // A lit key of the pad repaints a small area of the card behind it: away
    // from the rounded corners and the edge, the card there is a plain fill,
    // and the parts elsewhere need not be drawn at all.
    const QRect dirty = event->rect();
    QRectF card(0, 0, width(), height());
    // The two rectangles form a cross that leaves out the four corners and a 1-point edge. On a
    // card 260 by 300, an area from x 12 to 40 and y 50 to 70 fails the first (x must be at least
    // 16) but lies in the second (x 1 to 259, y 16 to 284), so it counts as interior.
    const bool interior = card.adjusted(cornerRadius, 1, -cornerRadius, -1).contains(dirty) ||
                          card.adjusted(1, cornerRadius, -1, -cornerRadius).contains(dirty);
    QPainterPath shape;
    if (interior)
        shape.addRect(QRectF(dirty));
    else
        shape.addRoundedRect(card, cornerRadius, cornerRadius);
    // Takes the opacity itself, so it stays outside the layer below; inside, it would be dimmed
    // twice.
    VisualEffectBackground::paint(painter, shape, palette, backdrop_, opacity);
    if (interior)
        painter.setClipRect(dirty);
    else
        painter.setClipPath(shape);

    // The card's content dims as a whole when it idles: no shape shows through another.
    const Layout l = layout();
    paintLayer(painter, QRectF(dirty), opacity, [&](QPainter& painter) {
        // The 4-point margin also catches ink that spills past the measured rectangles, which
        // would otherwise be left half repainted.
        const QRectF header = l.glyph.united(l.title).united(l.appName).united(l.toggle).adjusted(-4, -4, 4, 4);
        if (dirty.intersects(header.toAlignedRect())) paintHeader(painter, palette, l);
        if (dirty.intersects(l.clean.adjusted(-4, -4, 4, 4).toAlignedRect())) paintClean(painter, palette, l);
        if (look_.showListButton && dirty.intersects(l.listButton.adjusted(-4, -4, 4, 4).toAlignedRect()))
            paintListButton(painter, palette, l);

        // The list fades in and out; while it fades out its room stays until the
        // panel takes the new size.
        const double reveal = listReveal_->value();
        // Without the list button the list is not drawn, whatever the tween's value. The open
        // layout is asked for explicitly because during the fade-out layout() has no list and its
        // listOrigin is still (0, 0).
        if (reveal > 0 && look_.showListButton) {
            Layout open = layoutFor(true);
            if (dirty.bottom() >= open.listOrigin.y() - 4) {
                painter.setOpacity(reveal);
                SystemKeysView().paint(painter, open.listOrigin, cardWidth - margins.left() - margins.right(), palette);
                painter.setOpacity(1);
            }
        }
    });

    if (interior) return;  // the hairline runs along the edge
    painter.setClipping(false);
    // The hairline is drawn outside the layer, so it needs the card's opacity of its own.
    painter.setOpacity(opacity);
    painter.setPen(QPen(palette.color(Tone::primary, 0.12), 0.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(card.adjusted(0.25, 0.25, -0.25, -0.25), cornerRadius - 0.25, cornerRadius - 0.25);
}

void ConsoleView::paintHeader(QPainter& painter, const Palette& palette, const Layout& l) const {
    GlyphPainter::paint(painter, l.glyph, palette.color(Tone::primary));
    painter.setFont(titleFont());
    painter.setPen(palette.color(Tone::primary));
    // The rectangle is exactly as wide as the measured text and drawText clips to it, so 2 points
    // of slack keep the last letter whole.
    painter.drawText(l.title.adjusted(0, 0, 2, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     QStringLiteral("Zembrin"));
    const QFont caption = captionFont();
    const QColor ink = palette.color(Tone::secondary);
    const auto [name, dotted] = undotted(look_.appName);
    QRectF room = l.appName;
    // Extends to the switch instead of ending at the measured width, so that rounding cannot elide
    // a name that fits.
    room.setRight(l.toggle.left() - headerSpacing);
    if (dotted) {
        // On the middle of the lower-case letters, like a Latin middle dot.
        const QFontMetricsF m(caption);
        const double baseline = room.top() + (room.height() - m.height()) / 2 + m.ascent();
        painter.setPen(Qt::NoPen);
        painter.setBrush(ink);
        // The centre is 8 / 2 - 1 = 3 into the slot, so the dot covers 1.9 to 4.1 and leaves a
        // little more room before the name than after the title.
        painter.drawEllipse(QPointF(room.left() + dotSlot / 2 - 1, baseline - m.xHeight() / 2), 1.1, 1.1);
        room.setLeft(room.left() + dotSlot);
    }
    painter.setFont(caption);
    painter.setPen(ink);
    painter.drawText(room, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     fittedName(name, caption, room.width()));
    Symbols::toggleSwitch(painter, l.toggle, look_.switchOn, true, palette.accent, palette.dark);
}

QString ConsoleView::fittedName(const QString& name, const QFont& font, double room) {
    return QFontMetricsF(font).elidedText(name, Qt::ElideRight, room);
}

void ConsoleView::paintClean(QPainter& painter, const Palette& palette, const Layout& l) const {
    QColor clean = palette.color(look_.cleanTone);
    QSizeF cap = KeyCap::size(QStringLiteral("F"));
    // Cap width and spacing must match those in layoutFor, or the drawing drifts away from the
    // area that takes the click.
    KeyCap::paint(painter, QPointF(l.clean.left(), l.clean.center().y() - cap.height() / 2), QStringLiteral("F"), clean,
                  palette);
    painter.setFont(captionFont());
    painter.setPen(clean);
    painter.drawText(QRectF(l.clean.left() + cap.width() + cleanSpacing, l.clean.top(),
                            l.clean.width() - cap.width() - cleanSpacing + 2, l.clean.height()),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, QStringLiteral("清屏"));
}

void ConsoleView::paintListButton(QPainter& painter, const Palette& palette, const Layout& l) const {
    painter.setPen(Qt::NoPen);
    painter.setBrush(palette.color(Tone::primary, listButtonFill_->value()));
    painter.drawEllipse(l.listButton);
    painter.setFont(systemFont(13));
    painter.setPen(palette.color(Tone::primary));
    painter.drawText(l.listButton, Qt::AlignCenter, QStringLiteral("⌘"));
}

ConsoleView::Control ConsoleView::controlAt(QPointF point) const {
    Layout l = layout();
    if (l.toggle.adjusted(-2, -2, 2, 2).contains(point)) return Control::toggle;
    if (l.clean.contains(point)) return Control::clean;
    if (look_.showListButton) {
        // The button is round, so the corners of its square do not count: the limit is 24 * 24 / 4
        // = 144, and a point 10 right and 8 down of the centre gives 164 and misses.
        QPointF d = point - l.listButton.center();
        if (d.x() * d.x() + d.y() * d.y() <= listButtonSize * listButtonSize / 4) return Control::list;
    }
    return Control::none;
}

void ConsoleView::mousePressEvent(QMouseEvent* event) {
    // Remembers where the press began; a press of another button cancels a pending one. Accepting
    // the event keeps it from going on to the parent widget.
    pressedControl_ = event->button() == Qt::LeftButton ? controlAt(event->position()) : Control::none;
    event->accept();
}

void ConsoleView::mouseReleaseEvent(QMouseEvent* event) {
    Control pressed = pressedControl_;
    pressedControl_ = Control::none;
    // As with a normal button, a click counts only if it ends on the control where it began;
    // sliding off before letting go cancels it.
    if (event->button() != Qt::LeftButton || pressed == Control::none || controlAt(event->position()) != pressed)
        return;
    switch (pressed) {
        case Control::toggle:
            // Each command may be empty, as in a default-made Source; the click then does nothing.
            if (source_.toggle) source_.toggle();
            break;
        case Control::clean:
            if (source_.perform) source_.perform(PadKey::clearScreen);
            break;
        case Control::list:
            if (source_.toggleList) source_.toggleList();
            break;
        case Control::none: break;
    }
}

void ConsoleView::enterEvent(QEnterEvent* event) {
    if (source_.hover) source_.hover(true);
    QWidget::enterEvent(event);
}

void ConsoleView::leaveEvent(QEvent* event) {
    if (source_.hover) source_.hover(false);
    QWidget::leaveEvent(event);
}

bool ConsoleView::event(QEvent* event) {
    // The controls are painted, not widgets of their own, so the tip is chosen by position here.
    // The rectangle passed along makes Qt hide the tip once the pointer leaves that control.
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        Control control = controlAt(help->pos());
        if (control == Control::toggle) {
            QToolTip::showText(help->globalPos(), toggleTip, this, layout().toggle.toRect());
        } else if (control == Control::list) {
            QToolTip::showText(help->globalPos(), listTip, this, layout().listButton.toRect());
        } else {
            QToolTip::hideText();
            event->ignore();
        }
        return true;
    }
    return QWidget::event(event);
}

void ConsoleView::resizeEvent(QResizeEvent* event) {
    // The pad's place comes from the layout, not from the widget's new size: it does not stretch
    // with the card.
    pad_->setGeometry(layout().pad.toRect());
    QWidget::resizeEvent(event);
}

}  // namespace zembrin::ui
