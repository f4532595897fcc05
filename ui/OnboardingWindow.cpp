/*
 * Draws the first-use page by hand and turns a click or key press on its one button into a call of
 * the source's press. State flows one way: the source's feed reports it, refresh picks the look
 * for the step and gives the mark tweens their targets, and paintEvent draws that look with the
 * tweens' current values. Painting and mouse hit tests both ask layout for the rectangles, so they
 * agree while the marks move. Pressing the button leaves the page as it is until the feed reports
 * another state.
 */
#include "OnboardingWindow.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <algorithm>

#include "GlyphPainter.h"
#include "Style.h"
#include "Symbols.h"

namespace zembrin::ui {

namespace {
constexpr double stackSpacing = 20;
constexpr double marksTopSpace = 28;
constexpr double markHeight = 8;
constexpr double markSpacing = 8;
constexpr double buttonBottomSpace = 24;
constexpr double buttonPadding = 16;

QFont titleFont() { return systemFont(18, QFont::DemiBold); }
QFont buttonFont() { return systemFont(13, QFont::Medium); }
QFont rowNameFont() { return systemFont(16, QFont::Medium); }

// Blends each channel, alpha included, in a straight line: t = 0 gives a, t = 1 gives b, and alpha
// 0.15 to 1 at t = 0.5 gives 0.575. t is not clamped here, so callers pass 0 to 1.
QColor mixColor(const QColor& a, const QColor& b, double t) {
    return QColor::fromRgbF(static_cast<float>(a.redF() + (b.redF() - a.redF()) * t),
                            static_cast<float>(a.greenF() + (b.greenF() - a.greenF()) * t),
                            static_cast<float>(a.blueF() + (b.blueF() - a.blueF()) * t),
                            static_cast<float>(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
}
}  // namespace

// Only the size of contentRect is used; center() sets the position. The title given here is the
// window's, not the one drawn on the page, which comes from the look.
OnboardingWindow::OnboardingWindow(platform::Rect contentRect, const std::string& title, std::function<void()> onShown,
                                   Source source)
    : QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint),
      onShown_(std::move(onShown)),
      source_(std::move(source)) {
    setWindowTitle(QString::fromStdString(title));
    // The application must keep running when this window was the last one open and the user closes
    // it.
    setAttribute(Qt::WA_QuitOnClose, false);
    // Not resizable: the page is drawn for exactly this size.
    setFixedSize(static_cast<int>(contentRect.width()), static_cast<int>(contentRect.height()));
    // The window has to take keyboard focus itself, as the button is painted and no child widget
    // receives Return or Space for it.
    setFocusPolicy(Qt::StrongFocus);
    const State state = source_.state.latest();
    // onboardingLook is asked only for steps 0 to 3; a state with step 7 is shown as step 3.
    step_ = std::clamp(state.step, 0, 3);
    look_ = onboardingLook(step_, state.mirrorMissing);
    for (int i = 0; i < 3; ++i) {
        // The tweens start at the current look's values, so there is nothing to animate until a
        // refresh sets other targets. They are created with this widget as their first argument
        // and never deleted here.
        markWidth_[i] = new Tween(this, look_.marks[i].width);
        markFill_[i] = new Tween(this, look_.marks[i].filled ? 1 : 0);
    }
    // Comes last because refresh dereferences the tweens. The delivered value is ignored: refresh
    // reads the latest one itself, so a late delivery can't bring back an older step.
    source_.state.deliver(this, [this](const State&) { refresh(); });
}

// The look switches at once, so title, picture and button change in one frame while the marks
// glide to their new widths and fills.
void OnboardingWindow::refresh() {
    const State state = source_.state.latest();
    step_ = std::clamp(state.step, 0, 3);
    look_ = onboardingLook(step_, state.mirrorMissing);
    for (int i = 0; i < 3; ++i) {
        markWidth_[i]->setTarget(look_.marks[i].width, motion::stepMarks);
        markFill_[i]->setTarget(look_.marks[i].filled ? 1 : 0, motion::stepMarks);
    }
    // The tweens concern the marks alone. A change such as mirrorMissing can leave all their
    // targets as they were and still replace the picture with a notice, so the page is repainted
    // here.
    update();
}

void OnboardingWindow::finishAnimations() {
    for (int i = 0; i < 3; ++i) {
        markWidth_[i]->finish();
        markFill_[i]->finish();
    }
}

// Hides QWidget::close, which is not virtual, and sends no close event. The object and appeared_
// survive, so showing the window again does not call onShown_ a second time.
void OnboardingWindow::close() { hide(); }

// The qualified name matters: a plain isVisible() would find this method and recurse without end.
bool OnboardingWindow::isVisible() { return QWidget::isVisible(); }

// Uses the area left free by panels and docks. For an area of 1920 × 1040 at the origin the centre
// is (959, 519), so a 460 × 340 window moves to (729, 349). Without a screen the window stays
// where it is.
void OnboardingWindow::center() {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    QRect area = screen->availableGeometry();
    QRect frame = frameGeometry();
    // Before the first showing the frame is not known yet: centre the content.
    QSize size = frame.isValid() && frame.width() >= width() ? frame.size() : this->size();
    move(area.center() - QPoint(size.width() / 2, size.height() / 2));
}

void OnboardingWindow::showFocused() {
    // The window must be visible before it can be activated, so show comes first.
    show();
    if (QGuiApplication::platformName() != QLatin1String("offscreen")) raise();
    activateWindow();
}

// Stacks marks, picture, title and button from the top and centres the whole, spaces above and
// below included. With a title 22 high the total is 320, so 10 points remain on each side: the
// marks start at y = 38, the picture at 66, the title at 236 and the button at 278. A taller title
// font moves everything.
OnboardingWindow::Layout OnboardingWindow::layout() const {
    Layout l;
    QFontMetricsF title(titleFont());
    double total = marksTopSpace + markHeight + stackSpacing + pictureHeight + stackSpacing + title.height() +
                   stackSpacing + buttonHeight + buttonBottomSpace;
    double y = (pageHeight - total) / 2 + marksTopSpace;

    // The marks keep their centred row while their widths animate.
    double marksWidth = 2 * markSpacing;
    // Uses the animated widths, not the targets; together with the two gaps between three marks
    // they give the row's width for this frame.
    for (int i = 0; i < 3; ++i) marksWidth += markWidth_[i]->value();
    double x = (pageWidth - marksWidth) / 2;
    for (int i = 0; i < 3; ++i) {
        l.marks[i] = QRectF(x, y, markWidth_[i]->value(), markHeight);
        x += markWidth_[i]->value() + markSpacing;
    }
    y += markHeight + stackSpacing;
    l.picture = QRectF(0, y, pageWidth, pictureHeight);
    y += pictureHeight + stackSpacing;
    double titleWidth = title.horizontalAdvance(QString::fromStdString(look_.title));
    l.title = QRectF((pageWidth - titleWidth) / 2, y, titleWidth, title.height());
    y += title.height() + stackSpacing;
    // The button is as wide as its text plus 16 on each side, so its clickable area changes with
    // the step.
    double buttonWidth =
        QFontMetricsF(buttonFont()).horizontalAdvance(QString::fromStdString(look_.button)) + 2 * buttonPadding;
    l.button = QRectF((pageWidth - buttonWidth) / 2, y, buttonWidth, buttonHeight);
    return l;
}

void OnboardingWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QPalette qp = this->palette();
    Palette palette = Palette::from(qp);
    painter.fillRect(rect(), qp.color(QPalette::Window));

    Layout l = layout();
    for (int i = 0; i < 3; ++i) {
        // An empty mark is the primary tone at 15 percent and a filled one the accent; the tween's
        // value moves between the two.
        QColor color = mixColor(palette.color(Tone::primary, 0.15), palette.accent, markFill_[i]->value());
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawRoundedRect(l.marks[i], markHeight / 2, markHeight / 2);
    }

    if (look_.notice.empty()) {
        paintPicture(painter, l.picture);
    } else {
        // The picture's place says why the button did nothing and what to do instead.
        painter.setFont(systemFont(13));
        painter.setPen(palette.color(Tone::primary));
        painter.drawText(l.picture.adjusted(40, 10, -40, -10), Qt::AlignCenter | Qt::TextWordWrap,
                         QString::fromStdString(look_.notice));
    }

    painter.setFont(titleFont());
    painter.setPen(palette.color(Tone::primary));
    // The title's rectangle is exactly as wide as the measured text. Four points more on each side
    // keep rounding from clipping the first or last letter.
    painter.drawText(l.title.adjusted(-4, 0, 4, 0), Qt::AlignCenter | Qt::TextSingleLine,
                     QString::fromStdString(look_.title));

    // Bordered prominent: filled in the accent colour; the skip button is the plain bordered kind.
    QColor fill, text, border = Qt::transparent;
    if (look_.prominent) {
        fill = palette.accent;
        text = Qt::white;
    } else {
        fill = palette.dark ? QColor(255, 255, 255, 40) : QColor(255, 255, 255);
        border = palette.dark ? QColor(255, 255, 255, 30) : QColor(0, 0, 0, 40);
        text = palette.color(Tone::primary);
    }
    // The held button darkens: a prominent fill through darker(120), which divides its brightness
    // by 1.2, a plain one by moving 12 percent towards the primary colour.
    if (buttonDown_) fill = look_.prominent ? fill.darker(120) : mixColor(fill, palette.primary, 0.12);
    // A border left transparent, as for the prominent button, means no pen at all.
    painter.setPen(border.alpha() ? QPen(border, 0.5) : Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(l.button, 6, 6);
    painter.setFont(buttonFont());
    painter.setPen(text);
    painter.drawText(l.button, Qt::AlignCenter | Qt::TextSingleLine, QString::fromStdString(look_.button));
}

// Each picture has its own size and is centred in the band, so none of them affects layout.
void OnboardingWindow::paintPicture(QPainter& painter, const QRectF& band) const {
    Palette palette = Palette::from(this->palette());
    QPointF c = band.center();
    switch (look_.picture) {
        case OnboardingLook::Picture::settingsRow: {
            // The row of the desktop's permission list the user is to switch on.
            const double pad = 18, spacing = 14, icon = 56;
            QString name = QStringLiteral("Zembrin");
            QFontMetricsF m(rowNameFont());
            QSizeF toggle = Symbols::switchSize(false);
            // Widths are summed first so the row can be centred: the fixed parts come to 120, to
            // which the name and the switch are added. The height is 18 + 56 + 18 = 92.
            double w = pad + icon + spacing + m.horizontalAdvance(name) + spacing + toggle.width() + pad;
            double h = pad + icon + pad;
            QRectF row(c.x() - w / 2, c.y() - h / 2, w, h);
            painter.setPen(Qt::NoPen);
            painter.setBrush(palette.color(Tone::primary, 0.06));
            painter.drawRoundedRect(row, 14, 14);
            QRectF iconRect(row.left() + pad, row.top() + pad, icon, icon);
            QIcon appIcon = QApplication::windowIcon();
            // Without an application icon a null one would leave a hole in the row, so a painted
            // icon takes its place.
            if (!appIcon.isNull())
                appIcon.paint(&painter, iconRect.toRect());
            else
                painter.drawImage(iconRect, GlyphPainter::appIcon(static_cast<int>(icon), palette.accent, 2));
            painter.setFont(rowNameFont());
            painter.setPen(palette.color(Tone::primary));
            painter.drawText(QRectF(iconRect.right() + spacing, row.top(), m.horizontalAdvance(name) + 2, h),
                             Qt::AlignLeft | Qt::AlignVCenter, name);
            QRectF toggleRect(row.right() - pad - toggle.width(), c.y() - toggle.height() / 2, toggle.width(),
                              toggle.height());
            Symbols::toggleSwitch(painter, toggleRect, true, false, palette.accent, palette.dark);
            break;
        }
        case OnboardingLook::Picture::phone: {
            QSizeF s = Symbols::phoneSize();
            Symbols::phone(painter, QRectF(c.x() - s.width() / 2, c.y() - s.height() / 2, s.width(), s.height()),
                           palette.accent);
            break;
        }
        case OnboardingLook::Picture::swipeHint: {
            const double spacing = 28;
            QSizeF pages = Symbols::stackedPagesSize();
            QSizeF cap(72, 64);
            // The pages and the key cap are centred as a pair: the width is the pages' plus 28
            // plus 72, and the pages begin at the left end of that.
            double w = pages.width() + spacing + cap.width();
            QRectF pagesRect(c.x() - w / 2, c.y() - pages.height() / 2, pages.width(), pages.height());
            Symbols::stackedPages(painter, pagesRect, palette.color(Tone::primary));
            QRectF capRect(pagesRect.right() + spacing, c.y() - cap.height() / 2, cap.width(), cap.height());
            painter.setPen(Qt::NoPen);
            painter.setBrush(palette.color(Tone::primary, 0.1));
            painter.drawRoundedRect(capRect, 12, 12);
            painter.setFont(systemFont(40, QFont::DemiBold));
            painter.setPen(palette.color(Tone::primary));
            painter.drawText(capRect, Qt::AlignCenter, QStringLiteral("↓"));
            break;
        }
        case OnboardingLook::Picture::checkmark: {
            QSizeF s = Symbols::checkmarkCircleSize();
            Symbols::checkmarkCircle(
                painter, QRectF(c.x() - s.width() / 2, c.y() - s.height() / 2, s.width(), s.height()), palette.green);
            break;
        }
    }
}

void OnboardingWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!appeared_) {
        // Set before the callback runs, so a further show event caused by onShown_ does not report
        // the first showing twice.
        appeared_ = true;
        if (onShown_) onShown_();
        emit appeared();
    }
    // Runs after onShown_ and appeared, so a state they changed is already on the page when it is
    // first painted.
    refresh();
    finishAnimations();  // the marks animate between steps, not on first showing
}

void OnboardingWindow::press() {
    if (source_.press) source_.press();
}

void OnboardingWindow::mousePressEvent(QMouseEvent* event) {
    // A press elsewhere or with another mouse button clears the flag, so the release that follows
    // does nothing.
    buttonDown_ = event->button() == Qt::LeftButton && layout().button.contains(event->position());
    if (buttonDown_) update();
}

void OnboardingWindow::mouseReleaseEvent(QMouseEvent* event) {
    bool wasDown = buttonDown_;
    buttonDown_ = false;
    update();
    // The button must be hit again on release: dragging off before letting go cancels. The flag is
    // already cleared, so whatever press() sets off finds the button up.
    if (wasDown && event->button() == Qt::LeftButton && layout().button.contains(event->position())) press();
}

void OnboardingWindow::keyPressEvent(QKeyEvent* event) {
    // The step's one button is the window's default button.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        press();
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace zembrin::ui
