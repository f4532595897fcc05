/*
 * Turns the state of the model, the settings and the profile into plain values that say what to
 * draw, keeping nothing between calls. The pad, console and onboarding functions choose among
 * fixed numbers and texts. The touch marks and the calibration handles both start from
 * Touch::marks and are moved to pixel centres by the same rounding, so they agree on where a touch
 * lands. A press is then matched against the finished handle list, so handleAt must be given the
 * list that is on screen.
 */
#include "Looks.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "TouchPoints.h"

namespace zembrin::ui {

namespace {
// The arrows go by this, the captions by model.isLit: a change to the rule here does not reach the
// captions.
bool held(const ConsoleModel& model, PadKey key) { return model.pressed.get() == key || model.holding.get() == key; }
}  // namespace

PadLook padLook(const ConsoleModel& model) {
    PadLook look;
    for (PadKey key : {PadKey::up, PadKey::down, PadKey::left, PadKey::right}) {
        // The key's own value is the index, unchecked here, so these four keys must keep the
        // values 0 to 3.
        ArrowLook& arrow = look.arrows[static_cast<std::size_t>(key)];
        arrow.lit = held(model, key);
        arrow.fillOpacity = arrow.lit ? 0.24 : 0.001;
        arrow.scale = arrow.lit ? 0.9 : 1;
        arrow.ringRunning = arrow.lit && (key == PadKey::left || key == PadKey::right);
    }
    look.center.lit = model.pressed.get() == PadKey::play;
    look.center.fillOpacity = look.center.lit ? 0.26 : 0.1;
    look.center.shadowOpacity = look.center.lit ? 0 : 0.2;
    look.center.scale = look.center.lit ? 0.92 : 1;

    auto caption = [&](std::string text, PadKey key) {
        bool lit = model.isLit(key);
        return CaptionLook{std::move(text), lit, lit ? Tone::primary : Tone::secondary};
    };
    look.top = caption("上一集", PadKey::up);
    look.bottom = caption("下一集", PadKey::down);

    auto side = [&](std::string title, std::string hint, PadKey key) {
        bool lit = model.isLit(key);
        return SideCaptionLook{std::move(title), std::move(hint), lit, lit ? Tone::primary : Tone::secondary};
    };
    // The titles change on a hold alone: a press that has not become one keeps “后退” or “快进”.
    bool holdingLeft = model.holding.get() == PadKey::left;
    bool holdingRight = model.holding.get() == PadKey::right;
    look.left = side(holdingLeft ? "连退中" : "后退", "按住连退", PadKey::left);
    look.right = side(holdingRight ? "2× 播放" : "快进", "按住 2×", PadKey::right);
    return look;
}

ConsoleLook consoleLook(const ConsoleModel& model, const Settings& settings) {
    ConsoleLook look;
    look.cardOpacity = model.active.get() ? 1 : 0.6;
    look.switchOn = settings.enabled.get();
    look.padOpacity = look.switchOn ? 1 : 0.35;
    look.padTakesMouse = look.switchOn;
    look.appName = "· " + settings.profile.name;
    look.cleanTone = model.isLit(PadKey::clearScreen) ? Tone::primary : Tone::secondary;
    look.showListButton = settings.showSystemKeys.get();
    look.listButtonFill = model.showSystem.get() ? 0.2 : 0.07;
    // With showSystemKeys off, the list goes away together with its button even while showSystem
    // is still true.
    look.showList = settings.showSystemKeys.get() && model.showSystem.get();
    return look;
}

OnboardingLook onboardingLook(int step, bool mirrorMissing) {
    step = std::clamp(step, 0, 3);
    OnboardingLook look;
    // Step 3 has no mark of its own, so the third stays the wide one and all three are filled. At
    // step 1 the widths are 8, 22, 8 and the first two are filled.
    int current = std::min(step, 2);
    for (int i = 0; i < 3; ++i) look.marks[i] = MarkLook{i == current ? 22.0 : 8.0, i <= step};
    switch (step) {
        case 0:
            look.picture = OnboardingLook::Picture::settingsRow;
            look.title = "打开「辅助功能」开关";
            look.button = "去打开";
            break;
        case 1:
            look.picture = OnboardingLook::Picture::phone;
            look.title = "打开手机镜像";
            look.button = "打开手机镜像";
            // Only this page uses mirrorMissing; on the others the notice stays empty.
            if (mirrorMissing)
                look.notice =
                    "没有找到镜像程序 scrcpy。请先安装它（sudo apt install scrcpy），再点一次“打开手机镜像”。"
                    "手边没有手机？可以用 scripts/run --demo 打开替身手机试试。";
            break;
        case 2:
            look.picture = OnboardingLook::Picture::swipeHint;
            look.title = "切到手机镜像，按一下 ↓";
            look.button = "跳过";
            look.prominent = false;
            break;
        default:
            look.picture = OnboardingLook::Picture::checkmark;
            look.title = "可以开始刷剧了";
            look.button = "完成";
            break;
    }
    return look;
}

// ---------------------------------------------------------- touch points

namespace {
using platform::Point;

// Without a precision, to_chars writes the shortest text that reads back as the same value, with a
// point whatever the locale: 10 gives “10秒”, 2.5 gives “2.5秒”.
std::string seconds(double value) {
    std::array<char, 32> buffer{};
    auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    return (error == std::errc() ? std::string(buffer.data(), end) : std::string("?")) + "秒";
}
}  // namespace

std::vector<TouchMarkLook> touchPointsLook(const AppProfile& profile, const platform::Rect& picture,
                                           double pixelsPerPoint) {
    // The centre of the pixel a touch at p lands on: the pointer goes to the nearest whole pixel.
    const double scale = pixelsPerPoint > 0 ? pixelsPerPoint : 1;
    // At 2 pixels per point, x = 10.3 becomes round(20.6) = 21, then 21.5 / 2 = 10.75. Pass each
    // point through once only: at 1 pixel per point 10 becomes 10.5, and a second pass would move
    // it on to 11.5.
    auto pixel = [scale](Point p) {
        return Point{(std::round(p.x * scale) + 0.5) / scale, (std::round(p.y * scale) + 0.5) / scale};
    };
    using Shape = TouchMarkLook::Shape;
    using Hue = TouchMarkLook::Hue;
    using Side = TouchMarkLook::Side;
    const Touch::Marks m = Touch::marks(profile, picture);
    // Labels go below a point in the upper part of the picture and above it lower down, so they stay on it.
    auto side = [&](Point p) { return p.y > picture.minY() + 0.75 * picture.height() ? Side::above : Side::below; };
    auto spot = [&](Point p, std::string label) {
        const Point c = pixel(p);
        // The border lies three quarters of the way down: in a picture starting at y = 100 and 800
        // high it is 700, so a centre at 699.5 is labelled below and one at 700.5 above.
        const Side s = side(c);
        return TouchMarkLook{
            Shape::spot, Hue::touch, c, c, std::move(label), {c.x, c.y + (s == Side::below ? 14 : -14)}, s};
    };
    // Rounds both ends itself, so it takes the path as Touch::marks gives it; labelAt is used as
    // it comes.
    auto arrow = [&](Hue hue, const Touch::Path& path, std::string label, Point labelAt, Side s) {
        return TouchMarkLook{Shape::arrow, hue, pixel(path.from), pixel(path.to), std::move(label), labelAt, s};
    };

    std::vector<TouchMarkLook> marks;
    marks.push_back(spot(m.play, "播放/暂停"));
    marks.push_back(spot(m.clean, "清屏"));
    marks.push_back(spot(m.hold, "长按倍速"));

    const Point left = pixel(m.barLeft), right = pixel(m.barRight);
    marks.push_back({Shape::line, Hue::bar, left, right, "进度条", {left.x, left.y - 16}, Side::above});
    // Both seek labels take their height from this one start, which keeps them level, while each
    // takes its x from the end of its own seek.
    const Point seekFrom = pixel(m.seekForward.from);
    marks.push_back(arrow(Hue::seek, m.seekBack, "-" + seconds(profile.seekSeconds),
                          {pixel(m.seekBack.to).x, seekFrom.y + 12}, Side::below));
    marks.push_back(arrow(Hue::seek, m.seekForward, "+" + seconds(profile.seekSeconds),
                          {pixel(m.seekForward.to).x, seekFrom.y + 12}, Side::below));

    if (profile.swipeStyle == SwipeStyle::drag) {
        // Each label beside its arrow's upper end, with the way the finger goes: the two
        // paths often lie on one line, the previous episode's the mirror of the next one's,
        // and their lower ends reach down among the controls at the bottom of the picture.
        for (const auto& [path, name] : {std::pair{m.next, "下一集"}, std::pair{m.previous, "上一集"}}) {
            // y grows downwards, so a path from y = 600 to 300 goes up: it gets “↑” and its label
            // sits at 300.5 at one pixel per point. A level path counts as down.
            const bool up = path.to.y < path.from.y;
            const Point top = pixel(up ? path.to : path.from);
            const std::string label = std::string(name) + (up ? " ↑" : " ↓");
            marks.push_back(arrow(Hue::swipe, path, label, {top.x + 12, top.y}, Side::beside));
        }
    } else {
        // One mark stands for both directions here. spot() gives it the touch hue, so it is
        // recoloured to match the arrows of the drag style.
        TouchMarkLook wheel = spot(m.scroll, "滚轮翻集");
        wheel.hue = Hue::swipe;
        marks.push_back(wheel);
    }
    return marks;
}

std::vector<HandleLook> handlesLook(const AppProfile& profile, const platform::Rect& picture, double pixelsPerPoint,
                                    Handle current) {
    const double scale = pixelsPerPoint > 0 ? pixelsPerPoint : 1;
    // The same rounding as in touchPointsLook. Change both together, or a handle no longer sits on
    // the mark it places.
    auto pixel = [scale](Point p) {
        return Point{(std::round(p.x * scale) + 0.5) / scale, (std::round(p.y * scale) + 0.5) / scale};
    };
    const Touch::Marks marks = Touch::marks(profile, picture);
    // Filled in the order of allHandles, which handleAt reads as the drawing order. When the
    // scroll style leaves the swipe handles out and current is one of them, no entry is marked
    // current.
    std::vector<HandleLook> handles;
    for (Handle handle : allHandles) {
        // A scroll swipe has no path to place.
        if ((handle == Handle::swipeStart || handle == Handle::swipeEnd) && profile.swipeStyle != SwipeStyle::drag)
            continue;
        handles.push_back({handle, pixel(Calibrate::where(marks, handle)), Calibrate::label(handle),
                           Calibrate::broken(profile, handle), handle == current});
    }
    return handles;
}

std::optional<Handle> handleAt(const std::vector<HandleLook>& handles, Point p) {
    std::optional<Handle> nearest;
    // Starting from the reach makes it the limit as well: a handle 13.9 away is taken, one exactly
    // 14 away is not, and an empty list gives nothing.
    double best = handleReach;
    // The last drawn lies on top: of two equally near, it wins.
    for (auto it = handles.rbegin(); it != handles.rend(); ++it) {
        const double d = std::hypot(it->at.x - p.x, it->at.y - p.y);
        // Strictly less keeps the first of two equal distances, which on this backward walk is the
        // later handle; with <= the one underneath would win.
        if (d < best) best = d, nearest = it->handle;
    }
    return nearest;
}

CalibrationBarLook calibrationBarLook(const platform::Rect& picture, Handle current) {
    CalibrationBarLook look;
    // At the top, over the phone's status bar, where an app puts no control a user needs while calibrating.
    const double buttonWidth = 64, buttonHeight = 28, gap = 6, padding = 6;
    // Comes to 216 × 40. In a picture 400 wide starting at x = 0, the bar's left edge is then 200
    // - 108 = 92.
    const double width = 3 * buttonWidth + 2 * gap + 2 * padding, height = buttonHeight + 2 * padding;
    const double left = std::round(picture.midX() - width / 2),
                 top = std::round(picture.minY() + 0.01 * picture.height());
    look.bar = {{left, top}, {width, height}};
    // The buttons start 6, 76 and 146 from the bar's left edge; the last ends at 210, which leaves
    // the same padding of 6 on the right.
    for (std::size_t i = 0; i < look.buttonRects.size(); ++i)
        look.buttonRects[i] = {{left + padding + static_cast<double>(i) * (buttonWidth + gap), top + padding},
                               {buttonWidth, buttonHeight}};
    look.hint = std::string("拖动触点；按键或「试一下」试") + Calibrate::label(current);
    // Inset by 8 on each side; a picture narrower than 16 gives a width of 0 rather than a
    // negative one.
    look.note = {{picture.minX() + 8, top + height + 6}, {std::max(0.0, picture.width() - 16), 40}};
    return look;
}

}  // namespace zembrin::ui
