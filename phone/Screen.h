// The short-drama app's screen as the stand-in phone lays it out: where the
// progress bar and the clear-screen control sit, as fractions of the screen.
// These are the app's own numbers; nothing here comes from the remote control.
#pragma once

namespace phone {

struct Point {
    double x = 0, y = 0;
};

/// Where a touch lands.
enum class Region { video, bar, clean };

struct Screen {
    // The progress bar's line and ends, and the clear-screen control's centre.
    static constexpr double barY = 0.876, barLeft = 0.04, barRight = 0.92;
    static constexpr double cleanX = 0.862, cleanY = 0.912;
    /// Half the height of the bar's touch band, dp (the line itself is 2 dp).
    static constexpr double barReach = 14;
    /// Half the side of the clear-screen control's touch square, dp.
    static constexpr double cleanReach = 18;

    double width = 360, height = 780;  // dp

    double barLeftX() const { return barLeft * width; }
    double barLength() const { return (barRight - barLeft) * width; }
    double barLineY() const { return barY * height; }
    Point clean() const { return {cleanX * width, cleanY * height}; }

    /// The control a touch starting here belongs to; the clear-screen control wins where both reach.
    Region regionAt(Point p) const {
        const Point c = clean();
        if (p.x >= c.x - cleanReach && p.x <= c.x + cleanReach && p.y >= c.y - cleanReach && p.y <= c.y + cleanReach)
            return Region::clean;
        if (p.x >= barLeftX() - barReach && p.x <= barLeftX() + barLength() + barReach &&
            p.y >= barLineY() - barReach && p.y <= barLineY() + barReach)
            return Region::bar;
        return Region::video;
    }
    /// The nearest point on the screen: a finger cannot be outside it.
    Point clamp(Point p) const {
        return {p.x < 0 ? 0 : p.x > width ? width : p.x, p.y < 0 ? 0 : p.y > height ? height : p.y};
    }
};

}  // namespace phone
