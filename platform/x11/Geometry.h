// Between the root window's pixels and the points the program works in. The
// views follow the desktop's scale (Qt's device-independent pixels are the
// points), so a point is one pixel at 1× and two at 2×; gestures and the mirror
// frame cross this edge, and nowhere else is converted.
#pragma once

#include <functional>
#include <type_traits>
#include <utility>

#include "platform/Platform.h"

namespace x11 {

struct Geometry {
    /// A root pixel as a global point (origin at the primary display's top-left).
    std::function<platform::Point(platform::Point)> toPoints;
    /// A global point as a root pixel, not rounded.
    std::function<platform::Point(platform::Point)> toPixels;
    /// Pixels per point, for sizes (one scale for every display: X11 has one Xft.dpi).
    std::function<double()> pixelsPerPoint;

    /// One pixel per point, global points counted from the primary display's corner in the root.
    Geometry() : Geometry([] { return platform::Point{}; }) {}
    template <class Origin, class = std::enable_if_t<std::is_invocable_r_v<platform::Point, Origin>>>
    Geometry(Origin originOfPrimary)
        : toPoints([originOfPrimary](platform::Point p) {
              const platform::Point o = originOfPrimary();
              return platform::Point{p.x - o.x, p.y - o.y};
          }),
          toPixels([originOfPrimary](platform::Point p) {
              const platform::Point o = originOfPrimary();
              return platform::Point{p.x + o.x, p.y + o.y};
          }),
          pixelsPerPoint([] { return 1.0; }) {}
    Geometry(std::function<platform::Point(platform::Point)> toPoints,
             std::function<platform::Point(platform::Point)> toPixels, std::function<double()> pixelsPerPoint)
        : toPoints(std::move(toPoints)), toPixels(std::move(toPixels)), pixelsPerPoint(std::move(pixelsPerPoint)) {}
};

}  // namespace x11
