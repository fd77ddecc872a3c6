// Screen points and the guard box: coordinates are clipped to a box far outside any picture
// before they reach a canvas, so that a view zoomed far in never hands one a coordinate it
// cannot hold, while what is visible does not change.
#pragma once

#include <QPoint>
#include <algorithm>
#include <cmath>
#include <vector>

namespace growsim::render {

// Half the side of the guard box, in pixels.
inline constexpr double kGuard = 1 << 22;

// A mapped point, in pixels, not yet rounded.
struct TScreenPoint {
    double X, Y;
};

// Both coordinates are finite (a scale near the top of the range of reals gives infinities).
inline bool IsFinite(const TScreenPoint& p) {
    return std::isfinite(p.X) && std::isfinite(p.Y);
}

inline bool InGuardBox(const TScreenPoint& p) {
    return p.X >= -kGuard && p.X <= kGuard && p.Y >= -kGuard && p.Y <= kGuard;
}

// Clips a closed polygon to the guard box: Sutherland-Hodgman, one edge of the box at a time.
std::vector<TScreenPoint> ClipPolygon(const std::vector<TScreenPoint>& in);

// Clips the segment a-b to the box [x0, x1] x [y0, y1] (Liang-Barsky); false when nothing of
// it is left.
bool ClipToBox(TScreenPoint& a, TScreenPoint& b, double x0, double x1, double y0, double y1);

// Clips the segment a-b to the guard box; false when nothing of it is left.
inline bool ClipSegment(TScreenPoint& a, TScreenPoint& b) {
    return ClipToBox(a, b, -kGuard, kGuard, -kGuard, kGuard);
}

inline QPoint ToPoint(const TScreenPoint& p) {
    return QPoint(int(std::lround(p.X)), int(std::lround(p.Y)));
}

// A screen coordinate as an int, held within the guard box.
inline int PixelOf(double v) {
    return int(std::clamp(v, -kGuard, kGuard));
}

} // namespace growsim::render
