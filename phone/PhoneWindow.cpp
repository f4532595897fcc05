/*
 * Turns Qt mouse and wheel events into timed pointer events for the phone's rules, prints the
 * state lines that result and paints the feed with QPainter. An event gets its time from
 * eventTime, then goes through pointer either straight to apply or, with a link, into a queue that
 * deliver empties as arrivals come due. The input and timer paths end in after, which prints new
 * lines, sets the long-press and frame timers and asks for a repaint. Painting only reads the
 * phone's state at one instant, so changes of state belong on the event side. All times are
 * seconds on one clock started in the constructor.
 */
#include "PhoneWindow.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QWheelEvent>

#include <cmath>

namespace phone {

namespace {

const char* const series = "逆风归来";
// Indexed by episode - 1. The array takes its size from Feed::episodeCount, so a surplus title
// does not compile, while a missing one would be a null pointer.
const char* const titles[Feed::episodeCount] = {"雨夜重逢", "替嫁新娘", "身份曝光", "豪门晚宴", "一纸婚约", "旧日信物",
                                                "真假千金", "暗中相助", "当众退婚", "绝地反击", "神秘来电", "家族秘辛",
                                                "误会加深", "生日惊喜", "步步紧逼", "真相大白", "破镜难圆", "王者归来",
                                                "商战风云", "以牙还牙", "情断天涯", "深夜追踪", "幕后黑手", "峰回路转",
                                                "再度联手", "血脉相认", "最后通牒", "孤注一掷", "尘埃落定", "大结局"};

/// Each episode's own colour: hues a golden angle apart, so neighbours differ clearly.
QColor episodeColour(int episode, double value = 0.42) {
    // The fmod keeps the hue below 360, since fromHsvF takes a fraction of the circle from 0 to 1.
    // Episode 3 gives 412.524, which wraps to 52.524 degrees.
    const double hue = std::fmod(episode * 137.508, 360.0);
    return QColor::fromHsvF(static_cast<float>(hue / 360), 0.62f, static_cast<float>(value));
}

// Fractions of a second are cut off, not rounded: 75.9 shows as 01:15. Minutes do not roll over
// into hours.
QString timecode(double seconds) {
    const int s = static_cast<int>(seconds);
    return QString("%1:%2").arg(s / 60, 2, 10, QChar('0')).arg(s % 60, 2, 10, QChar('0'));
}

QFont sized(double pixels, bool bold = false) {
    // Noto Sans CJK has the bold faces a player's titles use; Micro Hei covers the same text.
    QFont f;
    // The families are tried in order. The size is set in pixels, not points, so that text keeps
    // its proportion to the window whatever the screen's DPI; the floor of 1 is there because Qt
    // refuses a pixel size of zero.
    f.setFamilies({QStringLiteral("Noto Sans CJK SC"), QStringLiteral("WenQuanYi Micro Hei")});
    f.setPixelSize(std::max(1, static_cast<int>(pixels)));
    f.setBold(bold);
    return f;
}

/// A rounded label with white text on a dark translucent ground, centred on `centre`.
void pill(QPainter& p, QPointF centre, const QString& text, double pixels) {
    p.setFont(sized(pixels, true));
    // The font must be on the painter before this, as the box is measured from it. With pixels =
    // 20 the box is 42 high and 32 wider than the text, and a corner radius of half the height
    // rounds its ends into semicircles.
    const QFontMetricsF metrics(p.font());
    const QSizeF size(metrics.horizontalAdvance(text) + pixels * 1.6, pixels * 2.1);
    const QRectF box(centre.x() - size.width() / 2, centre.y() - size.height() / 2, size.width(), size.height());
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 150));
    p.drawRoundedRect(box, size.height() / 2, size.height() / 2);
    p.setPen(Qt::white);
    p.drawText(box, Qt::AlignCenter, text);
}

// Two mirrored curves run from the bottom tip at c.y + r to the notch at c.y - 0.45r and back.
// Like the other glyphs here, it paints with whatever pen and brush the caller has set.
void heart(QPainter& p, QPointF c, double r) {
    QPainterPath path;
    path.moveTo(c.x(), c.y() + r);
    path.cubicTo(c.x() - r * 1.6, c.y() - r * 0.1, c.x() - r * 0.8, c.y() - r * 1.3, c.x(), c.y() - r * 0.45);
    path.cubicTo(c.x() + r * 0.8, c.y() - r * 1.3, c.x() + r * 1.6, c.y() - r * 0.1, c.x(), c.y() + r);
    p.drawPath(path);
}

void bubble(QPainter& p, QPointF c, double r) {
    QPainterPath path;
    path.addEllipse(c, r, r * 0.82);
    path.moveTo(c.x() - r * 0.5, c.y() + r * 0.6);
    path.lineTo(c.x() - r * 0.75, c.y() + r * 1.05);
    path.lineTo(c.x() - r * 0.1, c.y() + r * 0.78);
    // The tail starts and ends inside the ellipse. A painter path fills by the odd-even rule, so
    // without simplified() the overlap would show as a hole.
    p.drawPath(path.simplified());
}

void star(QPainter& p, QPointF c, double r) {
    QPolygonF points;
    for (int i = 0; i < 10; ++i) {
        // Starts at -90 degrees, which is straight up because y grows downwards, and steps by 36
        // degrees; even points lie on the outer radius, odd ones on the inner.
        const double a = -M_PI / 2 + i * M_PI / 5, radius = i % 2 ? r * 0.45 : r;
        points << QPointF(c.x() + radius * std::cos(a), c.y() + radius * std::sin(a));
    }
    p.drawPolygon(points);
}

// An arrow with its tip at the right and a tail that curves down to the lower left; closing the
// path draws the last edge of the head back to the tip.
void share(QPainter& p, QPointF c, double r) {
    QPainterPath path;
    path.moveTo(c.x() + r, c.y() - r * 0.1);
    path.lineTo(c.x() + r * 0.05, c.y() - r * 0.85);
    path.lineTo(c.x() + r * 0.05, c.y() - r * 0.4);
    path.cubicTo(c.x() - r * 0.7, c.y() - r * 0.3, c.x() - r, c.y() + r * 0.3, c.x() - r, c.y() + r * 0.8);
    path.cubicTo(c.x() - r * 0.6, c.y() + r * 0.3, c.x() - r * 0.2, c.y() + r * 0.2, c.x() + r * 0.05, c.y() + r * 0.2);
    path.lineTo(c.x() + r * 0.05, c.y() + r * 0.65);
    path.closeSubpath();
    p.drawPath(path);
}

}  // namespace

// Both results are whole pixels, with the width derived from the clamped height. An available
// height of 1080 gives 993, clamped to 845, and a width of 390; 768 gives 706 and a width of 326.
QSize phoneSize(int availableHeight) {
    // A 390 × 845 dp phone, smaller when the screen is not tall enough for it and a title bar.
    const int height = std::clamp(static_cast<int>(availableHeight * 0.92), 200, 845);
    return {static_cast<int>(std::lround(height * 9 / 19.5)), height};
}

PhoneWindow::PhoneWindow(QSize size, std::FILE* out, std::FILE* trace, std::optional<LinkSettings> link)
    : phone_(Screen{static_cast<double>(size.width()), static_cast<double>(size.height())}, 0),
      out_(out),
      trace_(trace) {
    // The phone was built with time 0 just before, so the clock has to start here, ahead of
    // anything that calls now().
    clock_.start();
    if (link) {
        link_.emplace(*link);
        if (trace_)
            std::fprintf(trace_, "link: %s, seed %llu\n", describe(*link).c_str(),
                         static_cast<unsigned long long>(link->seed));
    }
    // The phone's Screen takes its dimensions once, at construction, and pointer positions reach
    // it unscaled. The window must therefore keep this size; the cached grounds depend on it too.
    setFixedSize(size);
    setWindowTitle(QString("%1 · 短剧").arg(series));
    // Qt no longer clears the background, so paintEvent has to cover every pixel itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Whatever wakes the window first gives the phone what has arrived, so that the phone's time only
    // runs forward.
    connect(&frame_, &QTimer::timeout, this, [this] {
        // Events that have arrived go in before the timers run. If advance came first, a release
        // still waiting in the queue could be overtaken by the long press it should have
        // prevented.
        deliver();
        phone_.advance(now());
        after();
    });
    longPress_.setSingleShot(true);
    // A coarse timer may be off by some percent. Should a wake-up still come early, advance finds
    // nothing due and after() arms the timer again.
    longPress_.setTimerType(Qt::PreciseTimer);
    connect(&longPress_, &QTimer::timeout, this, [this] {
        deliver();
        if (trace_) std::fprintf(trace_, "%.4f long-press timer\n", now());
        phone_.advance(now());
        after();
    });
    arrivals_.setSingleShot(true);
    arrivals_.setTimerType(Qt::PreciseTimer);
    connect(&arrivals_, &QTimer::timeout, this, [this] {
        deliver();
        after();
    });
    // Prints the opening state line and starts the frame timer, without waiting for any input.
    after();
}

double PhoneWindow::now() const { return static_cast<double>(clock_.nsecsElapsed()) / 1e9; }

// Velocities are measured on the X server's timestamps, as Android measures them
// on the events' own times: a motion delivered late (or folded into the next by
// the toolkit) still counts when it happened. The server's clock is mapped onto
// ours by the smallest delay seen, which is the delivery of the quickest event.
double PhoneWindow::eventTime(unsigned long timestamp) {
    // The server's timestamps are milliseconds from an origin of its own, so only differences
    // between them mean anything until offset_ is applied.
    const double local = now(), server = static_cast<double>(timestamp) / 1000;
    // Zero means the event carries no server time. It takes the local time and leaves the offset
    // alone, which a false zero would spoil.
    if (timestamp == 0) return local;
    if (!synced_ || local - server < offset_ || server + offset_ > local + 1) offset_ = local - server;
    synced_ = true;
    // Say server 100.100 is seen at local 2.105, the smallest delay so far: the offset is -97.995.
    // An event stamped 100.200 but handled at 2.230 is then dated 2.205, so its 25 ms of extra
    // delay do not distort the velocity.
    return std::min(server + offset_, local);
}

// Without a link the event acts at once, under the time it happened. With one, the link sets the
// arrival time and the event joins the queue; calling deliver straight away either hands it over,
// if already due, or arms the timer for it.
void PhoneWindow::pointer(Pointer::Kind kind, QPointF at, double sent) {
    Pointer event{kind, at, sent, now(), sent};
    if (!link_) {
        apply(event, sent);
    } else {
        event.arrival = link_->send(sent);
        inFlight_.push_back(event);
        deliver();
    }
    after();
}

void PhoneWindow::deliver() {
    if (!link_) return;
    const double t = now();
    // Only the front is examined, so events keep the order they were sent in: one with an earlier
    // arrival time still waits for those ahead of it.
    while (!inFlight_.empty() && inFlight_.front().arrival <= t) {
        // Android stamps an injected event when it arrives: that is the time the phone measures with.
        const Pointer event = inFlight_.front();
        // Removed before apply runs, hence the copy above rather than a reference into the queue.
        inFlight_.pop_front();
        apply(event, event.arrival);
    }
    if (inFlight_.empty()) {
        arrivals_.stop();
    } else {
        // Rounded up to whole milliseconds so that the timer does not fire just short of the
        // arrival: 12.3 ms left becomes 13. An arrival already past gives 0.
        arrivals_.start(std::max(0, static_cast<int>(std::ceil((inFlight_.front().arrival - t) * 1000))));
    }
}

void PhoneWindow::apply(const Pointer& event, double t) {
    // Indexed by Pointer::Kind, so the order must match that enum.
    static const char* const names[] = {"press", "move", "release", "wheel"};
    const char* name = names[static_cast<int>(event.kind)];
    if (trace_ && link_) {
        std::fprintf(trace_, "%.4f %s %.1f,%.1f (sent %.4f, received %.4f)\n", t, name, event.at.x(), event.at.y(),
                     event.sent, event.received);
    } else if (trace_) {
        std::fprintf(trace_, "%.4f %s %.1f,%.1f (arrived %.4f)\n", t, name, event.at.x(), event.at.y(), event.received);
    }
    const Point p{event.at.x(), event.at.y()};
    switch (event.kind) {
        case Pointer::Kind::press: phone_.press(p, t); break;
        case Pointer::Kind::move: phone_.move(p, t); break;
        case Pointer::Kind::release: phone_.release(p, t); break;
        case Pointer::Kind::wheel: phone_.wheel(t); break;
    }
}

// Safe to call as often as needed: takeLines empties the phone's list, so a line is printed once,
// and the timers are worked out afresh from the current state.
void PhoneWindow::after() {
    for (const std::string& line : phone_.takeLines()) {
        if (trace_) std::fprintf(trace_, "%.4f state %s\n", now(), line.c_str());
        std::fputs(line.c_str(), out_);
        std::fputc('\n', out_);
        std::fflush(out_);
    }
    if (auto due = phone_.deadline()) {
        // Rounded up for the same reason as in deliver. A deadline that has already passed starts
        // a zero timer, which fires on the next turn of the event loop.
        longPress_.start(std::max(0, static_cast<int>(std::ceil((*due - now()) * 1000))));
    } else {
        longPress_.stop();
    }
    // Paint continuously only while something moves: a sliding page smoothly, the video's slow
    // lights and running timecode at a calmer rate, a fading glyph or hint in between.
    const double t = now();
    const State state = phone_.state(t);
    int interval = 0;
    // The comparison is exact, so a page at rest must scroll to precisely its episode number; the
    // slightest remainder would keep the window painting at the fastest rate.
    if (phone_.scroll(t) != state.episode) {
        // The glyph's fade ends at 0.8 s, but the check below runs to 1 s, so that a frame is
        // still painted after the glyph has gone.
        interval = 16;
    } else if (t - phone_.toggledAt() < 1 || phone_.wheelHint(t)) {
        interval = 33;
    } else if (state.playing) {
        interval = 66;
    }
    // Starting a running QTimer resets its countdown. As after() also runs for pointer moves,
    // restarting it each time could keep pushing the next frame away; it is started only when
    // stopped or when the rate changes.
    if (interval == 0) {
        frame_.stop();
    } else if (!frame_.isActive() || frame_.interval() != interval) {
        frame_.start(interval);
    }
    // Only schedules a paint. Qt merges several requests into one paintEvent, and a paused,
    // settled page is repainted here even though the frame timer is stopped.
    update();
}

void PhoneWindow::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;  // the right and middle buttons are Back and Home
    pointer(Pointer::Kind::press, event->position(), eventTime(event->timestamp()));
}

// A drag that began in the window goes on reporting after it leaves, so positions may be negative
// or beyond the size; the recognizer clamps them to the screen.
void PhoneWindow::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton)) return;
    pointer(Pointer::Kind::move, event->position(), eventTime(event->timestamp()));
}

void PhoneWindow::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    pointer(Pointer::Kind::release, event->position(), eventTime(event->timestamp()));
}

void PhoneWindow::wheelEvent(QWheelEvent* event) {
    event->accept();
    pointer(Pointer::Kind::wheel, event->position(), eventTime(event->timestamp()));
}

void PhoneWindow::paintEvent(QPaintEvent*) {
    // The clock is read once and passed down, so that pages, bar and fades all show the same
    // instant.
    const double t = now();
    const State state = phone_.state(t);
    const double scroll = phone_.scroll(t);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), Qt::black);
    // The pager: every page that shows, the current one with its live state.
    const int first = static_cast<int>(std::floor(scroll));
    // With scroll 3.25 and a height of 845, episode 3 sits at -211.25 and episode 4 at 633.75. At
    // exactly 3, episode 4 lands on the bottom edge and is skipped. Beyond the first or last
    // episode the black ground shows.
    for (int episode = first; episode <= first + 1; ++episode) {
        if (episode < 1 || episode > Feed::episodeCount) continue;
        const double top = (episode - scroll) * height();
        if (top >= height() || top <= -height()) continue;
        // A neighbouring page shares only the cleared-screen flag with the live state, so its
        // overlay appears or vanishes together with the current page's.
        State shown{episode, false, 0, 1, state.clear};
        if (episode == state.episode) shown = state;
        paintPage(p, episode, top, shown, t);
    }
    if (phone_.wheelHint(t)) pill(p, QPointF(width() / 2.0, height() * 0.62), "滚轮不会翻页", width() * 0.045);
}

const QPixmap& PhoneWindow::ground(int episode) {
    // At most two pages show at once; their grounds are kept, as a player keeps decoded frames.
    if (grounds_.size() > 4) grounds_.clear();
    // Inserts a null pixmap for a new episode, which is then painted below. The reference returned
    // stays valid until a later call clears the map, so use it at once and do not keep it.
    QPixmap& pixmap = grounds_[episode];
    if (pixmap.isNull()) {
        pixmap = QPixmap(size());
        QPainter p(&pixmap);
        QLinearGradient gradient(0, 0, 0, height());
        gradient.setColorAt(0, episodeColour(episode, 0.55));
        gradient.setColorAt(1, episodeColour(episode, 0.18));
        p.fillRect(pixmap.rect(), gradient);
    }
    return pixmap;
}

void PhoneWindow::paintPage(QPainter& p, int episode, double top, const State& state, double now) {
    const double w = width(), h = height();
    p.save();
    p.translate(0, top);
    // The lights can reach past the page. On a 390 × 845 screen their radius is 175.5 and a centre
    // can rise to 152.1, so without the clip one could spill about 23 pixels onto the page above.
    p.setClipRect(QRectF(0, 0, w, h));

    // The video: the episode's colour with soft lights that drift as it plays.
    p.drawPixmap(0, 0, ground(episode));
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 3; ++i) {
        // The drift follows the position in the episode, not the clock, so the lights freeze while
        // the position stands still. The offsets by i keep the three on separate paths.
        const double s = state.position, r = w * 0.45;
        const QPointF c(w * (0.5 + 0.34 * std::sin(s * 0.45 + i * 2.1)),
                        h * (0.4 + 0.22 * std::sin(s * 0.31 + i * 1.3)));
        QRadialGradient light(c, r);
        light.setColorAt(0, QColor(255, 255, 255, 60));
        light.setColorAt(1, QColor(255, 255, 255, 0));
        p.setBrush(light);
        p.drawEllipse(c, r, r);
    }
    p.setPen(QColor(255, 255, 255, 235));
    p.setFont(sized(w * 0.24, true));
    p.drawText(QRectF(0, h * 0.2, w, h * 0.22), Qt::AlignCenter, QString::number(episode));
    p.setFont(sized(w * 0.075, true));
    p.drawText(QRectF(0, h * 0.4, w, h * 0.07), Qt::AlignCenter, QString::fromUtf8(titles[episode - 1]));

    if (!state.clear) paintOverlay(p, state, now);

    // The progress bar stays even on a cleared screen.
    const Screen& screen = phone_.screen();
    // The preview belongs to the live episode, so a neighbouring page visible at the same time
    // keeps its own bar.
    const auto preview = state.episode == phone_.state(now).episode ? phone_.scrubPreview() : std::nullopt;
    const double shown = preview.value_or(state.position);
    const double line = preview ? 4 : 2, y = screen.barLineY(), x0 = screen.barLeftX();
    // Clamped so that the knob cannot leave the line. At a width of 390 the line starts at 15.6
    // and is 343.2 long, which puts the middle of an episode at 187.2.
    const double x1 = x0 + screen.barLength() * std::clamp(shown / Feed::episodeSecs, 0.0, 1.0);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 70));
    p.drawRoundedRect(QRectF(x0, y - line / 2, screen.barLength(), line), line / 2, line / 2);
    p.setBrush(QColor(255, 255, 255, 230));
    p.drawRoundedRect(QRectF(x0, y - line / 2, x1 - x0, line), line / 2, line / 2);
    p.drawEllipse(QPointF(x1, y), line * 2, line * 2);
    if (preview) {
        p.setPen(Qt::white);
        p.setFont(sized(w * 0.09, true));
        p.drawText(QRectF(0, h * 0.62, w, h * 0.08), Qt::AlignCenter,
                   timecode(*preview) + " / " + timecode(Feed::episodeSecs));
    }
    p.restore();
}

// Draws in page coordinates and relies on the translation and clip that paintPage has set, so it
// slides with its page.
void PhoneWindow::paintOverlay(QPainter& p, const State& state, double now) {
    const double w = width(), h = height();
    const Screen& screen = phone_.screen();
    p.setPen(Qt::white);

    // Top tabs.
    p.setFont(sized(w * 0.045));
    p.setPen(QColor(255, 255, 255, 170));
    p.drawText(QRectF(0, h * 0.045, w * 0.47, h * 0.04), Qt::AlignRight | Qt::AlignVCenter, "追剧");
    p.setPen(Qt::white);
    p.setFont(sized(w * 0.048, true));
    p.drawText(QRectF(w * 0.53, h * 0.045, w * 0.47, h * 0.04), Qt::AlignLeft | Qt::AlignVCenter, "推荐");
    p.fillRect(QRectF(w * 0.545, h * 0.087, w * 0.07, 2.5), Qt::white);

    // The actions column.
    const double r = w * 0.045, x = w * 0.9;
    const char* counts[] = {"12.8万", "3021", "收藏", "分享"};
    for (int i = 0; i < 4; ++i) {
        const QPointF c(x, h * (0.48 + i * 0.085));
        p.setPen(Qt::NoPen);
        p.setBrush(i == 0 ? QColor(255, 70, 90) : QColor(255, 255, 255, 235));
        if (i == 0) heart(p, c, r);
        if (i == 1) bubble(p, c, r);
        if (i == 2) star(p, c, r);
        if (i == 3) share(p, c, r);
        p.setPen(Qt::white);
        p.setFont(sized(w * 0.032));
        p.drawText(QRectF(c.x() - w * 0.1, c.y() + r * 1.1, w * 0.2, w * 0.05), Qt::AlignCenter, counts[i]);
    }

    // Title block above the bar.
    const double left = screen.barLeftX();
    p.setFont(sized(w * 0.05, true));
    p.drawText(QRectF(left, h * 0.745, w * 0.75, h * 0.04), Qt::AlignLeft | Qt::AlignVCenter,
               QString("@%1").arg(series));
    p.setFont(sized(w * 0.04));
    p.drawText(QRectF(left, h * 0.785, w * 0.75, h * 0.035), Qt::AlignLeft | Qt::AlignVCenter,
               QString("第%1集 | %2").arg(state.episode).arg(QString::fromUtf8(titles[state.episode - 1])));
    p.setPen(QColor(255, 255, 255, 190));
    p.setFont(sized(w * 0.034));
    p.drawText(QRectF(left, h * 0.82, w * 0.75, h * 0.035), Qt::AlignLeft | Qt::AlignVCenter,
               QString("全%1集 · 已完结  选集 ›").arg(Feed::episodeCount));

    // The running timecode under the bar.
    p.setPen(Qt::white);
    p.setFont(sized(w * 0.036));
    p.drawText(QRectF(left, screen.barLineY() + h * 0.015, w * 0.5, h * 0.035), Qt::AlignLeft | Qt::AlignVCenter,
               timecode(state.position) + " / " + timecode(Feed::episodeSecs));

    // The clear-screen control: a frame with its corners pulled out.
    const QPointF c(screen.clean().x, screen.clean().y);
    // The frame is drawn smaller than the square that takes the touch: 14.4 against 18 on each
    // side of the centre.
    const double k = Screen::cleanReach * 0.8;
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 110));
    p.drawRoundedRect(QRectF(c.x() - k, c.y() - k, 2 * k, 2 * k), 6, 6);
    p.setPen(QPen(Qt::white, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // With k = 14.4, a is 7.92 and b is 2.88. Each corner sends two strokes of 5.04 inwards,
    // leaving a gap of 5.76 between facing strokes.
    const double a = k * 0.55, b = k * 0.2;
    for (int sx : {-1, 1}) {
        for (int sy : {-1, 1}) {
            const QPointF corner(c.x() + sx * a, c.y() + sy * a);
            p.drawLine(corner, corner - QPointF(sx * (a - b), 0));
            p.drawLine(corner, corner - QPointF(0, sy * (a - b)));
        }
    }

    // Play state in the middle; a pause glyph fades out after playing resumes.
    const QPointF middle(w / 2, h * 0.55);
    const double size = w * 0.09;
    if (!state.playing) {
        QPolygonF play;
        play << QPointF(middle.x() - size * 0.7, middle.y() - size) << QPointF(middle.x() + size, middle.y())
             << QPointF(middle.x() - size * 0.7, middle.y() + size);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 170));
        p.drawPolygon(play);
    } else if (now - phone_.toggledAt() < 0.8) {
        // Fades from 170 to nothing over 0.8 s, so 0.4 s after the toggle it is 85. The condition
        // above keeps the alpha from going negative.
        const int alpha = static_cast<int>(170 * (1 - (now - phone_.toggledAt()) / 0.8));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, alpha));
        p.drawRect(QRectF(middle.x() - size * 0.6, middle.y() - size, size * 0.4, size * 2));
        p.drawRect(QRectF(middle.x() + size * 0.2, middle.y() - size, size * 0.4, size * 2));
    }

    if (state.speed == 2) pill(p, QPointF(w / 2, h * 0.14), "2× 倍速播放中 ▶▶", w * 0.042);
}

}  // namespace phone
