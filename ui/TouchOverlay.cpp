#include "TouchOverlay.h"

#include <QBitmap>
#include <QGuiApplication>
#include <QInputDialog>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "Calibration.h"
#include "ConsolePanel.h"
#include "GuiThread.h"
#include "Settings.h"
#include "Style.h"
#include "TouchPoints.h"
#include "platform/x11/X11Desktop.h"

namespace zembrin::ui {

namespace {

QPointF qt(platform::Point p) { return {p.x, p.y}; }

QColor hueColor(TouchMarkLook::Hue hue) {
    switch (hue) {
        case TouchMarkLook::Hue::touch: return QColor(255, 214, 10);  // the touches the user aims: yellow
        case TouchMarkLook::Hue::bar: return QColor(255, 255, 255);
        case TouchMarkLook::Hue::seek: return QColor(50, 210, 255);
        case TouchMarkLook::Hue::swipe: return QColor(52, 199, 89);
    }
    return Qt::white;
}

const QColor outline(0, 0, 0, 200);

// A line drawn twice, dark under bright, so it reads on any picture.
void stroke(QPainter& painter, const QPainterPath& path, const QColor& color, double width) {
    painter.strokePath(path, QPen(outline, width + 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.strokePath(path, QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
}

void paintLabel(QPainter& painter, const TouchMarkLook& mark, const QRectF& picture) {
    if (mark.label.empty()) return;
    const QFont font = systemFont(12, QFont::DemiBold);
    const QFontMetricsF metrics(font);
    const QString text = QString::fromStdString(mark.label);
    const QSizeF size(metrics.horizontalAdvance(text) + 10, metrics.height() + 4);
    QPointF corner;
    switch (mark.side) {
        case TouchMarkLook::Side::below: corner = {mark.labelAt.x - size.width() / 2, mark.labelAt.y}; break;
        case TouchMarkLook::Side::above:
            corner = {mark.labelAt.x - size.width() / 2, mark.labelAt.y - size.height()};
            break;
        case TouchMarkLook::Side::beside: corner = {mark.labelAt.x, mark.labelAt.y - size.height() / 2}; break;
    }
    // On the picture, however close to its edge the mark is.
    corner.setX(
        std::clamp(corner.x(), picture.left() + 2, std::max(picture.left() + 2, picture.right() - size.width() - 2)));
    corner.setY(
        std::clamp(corner.y(), picture.top() + 2, std::max(picture.top() + 2, picture.bottom() - size.height() - 2)));
    const QRectF box(corner, size);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 190));
    painter.drawRoundedRect(box, 5, 5);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(box, Qt::AlignCenter, text);
}

void paintArrow(QPainter& painter, const TouchMarkLook& mark) {
    const QColor color = hueColor(mark.hue);
    const QPointF from = qt(mark.at), to = qt(mark.to);
    QPainterPath line(from);
    line.lineTo(to);
    const double length = std::hypot(to.x() - from.x(), to.y() - from.y());
    if (length >= 1) {
        // A head of two strokes at the lifting end.
        const QPointF unit((to.x() - from.x()) / length, (to.y() - from.y()) / length);
        const QPointF across(-unit.y(), unit.x());
        const double head = std::min(9.0, length / 2);
        line.moveTo(to - unit * head + across * head * 0.7);
        line.lineTo(to);
        line.lineTo(to - unit * head - across * head * 0.7);
    }
    stroke(painter, line, color, 3);
    // Where the finger lands.
    painter.setPen(QPen(outline, 1.5));
    painter.setBrush(color);
    painter.drawEllipse(from, 4.5, 4.5);
}

void paintSpot(QPainter& painter, const TouchMarkLook& mark) {
    const QColor color = hueColor(mark.hue);
    const QPointF c = qt(mark.at);
    QPainterPath ring;
    ring.addEllipse(c, 10, 10);
    stroke(painter, ring, color, 3);
    // A dot on the very pixel the touch lands on.
    painter.setPen(Qt::NoPen);
    painter.setBrush(outline);
    painter.drawEllipse(c, 2.5, 2.5);
    painter.setBrush(color);
    painter.drawEllipse(c, 1.5, 1.5);
}

QColor handleColor(Handle handle) {
    switch (handle) {
        case Handle::play:
        case Handle::clean:
        case Handle::hold: return hueColor(TouchMarkLook::Hue::touch);
        case Handle::bar:
        case Handle::barLeft:
        case Handle::barRight: return hueColor(TouchMarkLook::Hue::bar);
        case Handle::swipeStart:
        case Handle::swipeEnd: return hueColor(TouchMarkLook::Hue::swipe);
    }
    return Qt::white;
}

const QColor brokenRed(255, 59, 48);

QRectF qt(const platform::Rect& r) { return {r.minX(), r.minY(), r.width(), r.height()}; }

/// Text in a dark pill, wrapped within `within`, its top-left corner there.
void paintNote(QPainter& painter, const QString& text, const QRectF& within, const QColor& color) {
    const QFont font = systemFont(12, QFont::DemiBold);
    painter.setFont(font);
    const QRectF fits = painter.boundingRect(within.adjusted(8, 4, -8, -4), Qt::TextWordWrap | Qt::AlignHCenter, text);
    const QRectF box = fits.adjusted(-8, -4, 8, 4);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 200));
    painter.drawRoundedRect(box, 6, 6);
    painter.setPen(color);
    painter.drawText(fits, Qt::TextWordWrap | Qt::AlignHCenter, text);
}

}  // namespace

Feed<TouchState> TouchOverlay::feed() {
    Feed<TouchState> feed([] {
        const Calibration& calibration = Calibration::shared();
        CalibrationState state;
        if (calibration.active())
            state = {true,
                     calibration.current(),
                     calibration.message(),
                     calibration.asking(),
                     calibration.question(),
                     calibration.suggestedName()};
        // The gestures' own profile: the draft while calibrating.
        return TouchState{Calibration::profile(), TouchPoints::shared().picture.get(), state};
    });
    feed.observe(Settings::shared()).observe(TouchPoints::shared()).observe(Calibration::shared());
    return feed;
}

TouchOverlay::TouchOverlay(platform::Rect contentRect, Feed<TouchState> feed)
    // No Qt::WindowTransparentForInput: the input shape is ours to set, empty but while calibrating.
    : QWidget(nullptr, ConsolePanel::panelFlags()), frame_(contentRect), feed_(std::move(feed)) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_X11DoNotAcceptFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_QuitOnClose, false);
    // Where a compositor runs, the marks' soft edges and the labels' backing blend
    // with the picture; elsewhere the shape alone keeps the picture visible.
    if (x11::Desktop::compositing()) setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    setWindowTitle(QStringLiteral("Zembrin touch points"));
    setGeometry(ConsolePanel::toQt(contentRect));
    x11::Desktop::stayAbove(this);  // over the mirroring window, also after a click raises it
    feed_.deliver(this, [this](const TouchState&) { refresh(); });
    refresh();
}

void TouchOverlay::setFrame(platform::Rect frame) {
    frame_ = frame;
    setGeometry(ConsolePanel::toQt(frame));
    if (QWidget::isVisible()) update();
}

void TouchOverlay::showPanel() {
    (void)winId();  // the input shape is set before the window is mapped
    routeInput();
    show();
    routeInput();
    if (QGuiApplication::platformName() != QLatin1String("offscreen")) raise();
}

void TouchOverlay::refresh() {
    // Whole points from the picture's corner are whole pixels from it only at a whole scale: the
    // marks are placed on the pixels themselves.
    const TouchState state = feed_.latest();
    auto look = touchPointsLook(state.profile, state.picture, devicePixelRatioF());
    std::vector<HandleLook> handles;
    CalibrationBarLook bar;
    if (state.calibration.on) {
        handles = handlesLook(state.profile, state.picture, devicePixelRatioF(), state.calibration.current);
        bar = calibrationBarLook(state.picture, state.calibration.current);
        // The handles carry the labels.
        for (auto& mark : look) mark.label.clear();
    }
    if (look == look_ && state.picture == picture_ && state.calibration == calibration_ && handles == handles_ &&
        bar == bar_)
        return;
    if (state.calibration.on != calibration_.on) {
        setAttribute(Qt::WA_TransparentForMouseEvents, !state.calibration.on);
        dragging_.reset();
        pressedButton_.reset();
    }
    look_ = std::move(look);
    picture_ = state.picture;
    calibration_ = state.calibration;
    handles_ = std::move(handles);
    bar_ = bar;
    reshape();
    update();
    ask(state.calibration);
}

void TouchOverlay::ask(const CalibrationState& state) {
    if (!state.on || !state.asking) {
        if (question_) question_->close();
        return;
    }
    if (state.question == asked_) return;
    asked_ = state.question;
    if (question_) question_->close();
    // Its own top-level window, which takes the keyboard: Enter saves, Esc goes back to calibrating.
    auto* dialog = new QInputDialog(nullptr, Qt::Dialog | Qt::WindowStaysOnTopHint);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAttribute(Qt::WA_QuitOnClose, false);
    dialog->setWindowTitle(QStringLiteral("保存配置"));
    dialog->setLabelText(QStringLiteral("配置名称（字母、数字、- _ .）："));
    dialog->setTextValue(QString::fromStdString(state.suggestedName));
    dialog->setOkButtonText(QStringLiteral("保存"));
    dialog->setCancelButtonText(QStringLiteral("取消"));
    connect(dialog, &QInputDialog::textValueSelected,
            [](const QString& name) { toLogic([name = name.toStdString()] { Calibration::shared().save(name); }); });
    connect(dialog, &QDialog::rejected, [] { toLogic([] { Calibration::shared().declineName(); }); });
    question_ = dialog;
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

void TouchOverlay::routeInput() {
    if (!calibration_.on) return x11::Desktop::passInput(this);
    QRegion region;
    const int reach = static_cast<int>(handleReach);
    for (const auto& h : handles_) {
        const QPoint c(static_cast<int>(std::round(h.at.x)), static_cast<int>(std::round(h.at.y)));
        region += QRegion(c.x() - reach, c.y() - reach, 2 * reach, 2 * reach, QRegion::Ellipse);
    }
    region += qt(bar_.bar).toAlignedRect();
    // The very pixel each gesture touches stays the phone's, so trying one reaches it and not a handle;
    // a person's press lands there seldom, and then acts as a tap on the phone.
    for (const auto& h : handles_)
        region -= QRegion(static_cast<int>(std::floor(h.at.x)), static_cast<int>(std::floor(h.at.y)), 1, 1);
    x11::Desktop::takeInputIn(this, region);
}

void TouchOverlay::mousePressEvent(QMouseEvent* event) {
    if (!calibration_.on || event->button() != Qt::LeftButton) return;
    const platform::Point p{event->position().x(), event->position().y()};
    for (std::size_t i = 0; i < bar_.buttonRects.size(); ++i)
        if (bar_.buttonRects[i].contains(p)) {
            pressedButton_ = i;
            return;
        }
    dragging_ = handleAt(handles_, p);
    if (!dragging_) return;
    for (const auto& h : handles_)
        if (h.handle == *dragging_) grip_ = {h.at.x - p.x, h.at.y - p.y};
}

void TouchOverlay::mouseMoveEvent(QMouseEvent* event) {
    if (!dragging_) return;
    const platform::Point at{event->position().x() + grip_.x, event->position().y() + grip_.y};
    toLogic([handle = *dragging_, at] { Calibration::shared().drag(handle, at); });
}

void TouchOverlay::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    if (dragging_) {
        mouseMoveEvent(event);
        dragging_.reset();
    }
    // On the release, not the press: a gesture tried while the user's own button is down would be lost.
    const auto pressed = std::exchange(pressedButton_, std::nullopt);
    const platform::Point p{event->position().x(), event->position().y()};
    if (!pressed || !bar_.buttonRects[*pressed].contains(p)) return;
    switch (CalibrationBarLook::buttons[*pressed]) {
        case CalibrationBarLook::Button::tryOut: toLogic([] { Calibration::shared().tryOut(); }); break;
        case CalibrationBarLook::Button::save: toLogic([] { Calibration::shared().askName(); }); break;
        case CalibrationBarLook::Button::cancel: toLogic([] { Calibration::shared().cancel(); }); break;
    }
}

void TouchOverlay::paintCalibration(QPainter& painter, const std::vector<HandleLook>& handles,
                                    const CalibrationBarLook& bar, const std::string& message, const QRectF& picture) {
    painter.setRenderHint(QPainter::Antialiasing);
    for (const auto& h : handles) {
        const QPointF c = qt(h.at);
        const QColor color = h.broken ? brokenRed : handleColor(h.handle);
        // A disc the size of a fingertip, open in the middle so the point itself shows.
        QPainterPath ring;
        ring.addEllipse(c, 11, 11);
        ring.addEllipse(c, 4, 4);
        painter.setPen(QPen(outline, h.current ? 3 : 1.5));
        QColor fill = color;
        fill.setAlpha(h.current ? 235 : 190);
        painter.setBrush(fill);
        painter.drawPath(ring);
        painter.setPen(Qt::NoPen);
        painter.setBrush(outline);
        painter.drawEllipse(c, 1.5, 1.5);
    }
    for (const auto& h : handles) {
        // The bar's ends labelled above it, clear of the swipe's start; the others below their handle.
        const bool onBar = h.handle == Handle::barLeft || h.handle == Handle::barRight;
        TouchMarkLook label{TouchMarkLook::Shape::spot,
                            TouchMarkLook::Hue::touch,
                            h.at,
                            h.at,
                            h.label,
                            {h.at.x, h.at.y + (onBar ? -16 : 16)},
                            onBar ? TouchMarkLook::Side::above : TouchMarkLook::Side::below};
        paintLabel(painter, label, picture);
    }

    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(20, 20, 22, 225));
    painter.drawRoundedRect(qt(bar.bar), 9, 9);
    painter.setFont(systemFont(13, QFont::DemiBold));
    for (std::size_t i = 0; i < bar.buttonRects.size(); ++i) {
        const bool save = CalibrationBarLook::buttons[i] == CalibrationBarLook::Button::save;
        painter.setPen(Qt::NoPen);
        painter.setBrush(save ? QColor(10, 132, 255) : QColor(255, 255, 255, 46));
        painter.drawRoundedRect(qt(bar.buttonRects[i]), 6, 6);
        painter.setPen(Qt::white);
        painter.drawText(qt(bar.buttonRects[i]), Qt::AlignCenter, QString::fromStdString(bar.labels[i]));
    }
    const bool problem = !message.empty();
    paintNote(painter, QString::fromStdString(problem ? message : bar.hint), qt(bar.note),
              problem ? QColor(255, 140, 130) : QColor(235, 235, 235));
}

void TouchOverlay::paint(QPainter& painter, const std::vector<TouchMarkLook>& marks, const QRectF& picture) {
    painter.setRenderHint(QPainter::Antialiasing);
    // Lines first, so the rings and labels lie on top of them.
    for (const auto& mark : marks) {
        if (mark.shape == TouchMarkLook::Shape::line) {
            QPainterPath bar(qt(mark.at));
            bar.lineTo(qt(mark.to));
            stroke(painter, bar, hueColor(mark.hue), 2);
        }
    }
    for (const auto& mark : marks)
        if (mark.shape == TouchMarkLook::Shape::arrow) paintArrow(painter, mark);
    for (const auto& mark : marks)
        if (mark.shape == TouchMarkLook::Shape::spot) paintSpot(painter, mark);
    for (const auto& mark : marks) paintLabel(painter, mark, picture);
}

void TouchOverlay::reshape() {
    // The window is exactly the painted pixels: the rest of it is not there at all.
    QImage image(std::max(1, width()), std::max(1, height()), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        const platform::Rect& p = picture_;
        paint(painter, look_, QRectF(p.minX(), p.minY(), p.width(), p.height()));
        if (calibration_.on) paintCalibration(painter, handles_, bar_, calibration_.message, qt(p));
    }
    // Half-covered edge pixels are left out: without a compositor they would show the window's own colour.
    const QBitmap shape = QBitmap::fromImage(image.createAlphaMask(Qt::ThresholdAlphaDither));
    setMask(shape);
    routeInput();
}

void TouchOverlay::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (testAttribute(Qt::WA_TranslucentBackground)) {
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(rect(), Qt::transparent);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    const platform::Rect& p = picture_;
    paint(painter, look_, QRectF(p.minX(), p.minY(), p.width(), p.height()));
    if (calibration_.on) paintCalibration(painter, handles_, bar_, calibration_.message, qt(p));
}

}  // namespace zembrin::ui
