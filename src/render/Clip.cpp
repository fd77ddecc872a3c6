/*
 * Cuts polygons and segments down to a box, interpolating linearly where an edge crosses a side. A
 * polygon goes through four passes, one for each side of the guard box, each working on the output
 * of the one before; a segment instead has a parameter range narrowed from both ends.
 */
#include "render/Clip.h"

namespace growsim::render {

std::vector<TScreenPoint> ClipPolygon(const std::vector<TScreenPoint>& in) {
    std::vector<TScreenPoint> poly = in, next;
    auto clipEdge = [&](auto inside, auto cross) {
        next.clear();
        for (std::size_t i = 0; i < poly.size(); ++i) {
            const TScreenPoint& a = poly[(i + poly.size() - 1) % poly.size()];
            const TScreenPoint& b = poly[i];
            bool ia = inside(a), ib = inside(b);
            if (ib) {
                if (!ia) next.push_back(cross(a, b));
                next.push_back(b);
            } else if (ia) {
                next.push_back(cross(a, b));
            }
        }
        poly.swap(next);
    };
    auto atX = [](double x) {
        return [x](const TScreenPoint& a, const TScreenPoint& b) {
            // Called only when a and b lie on different sides of the line, so the divisor is not
            // 0.
            double t = (x - a.X) / (b.X - a.X);
            return TScreenPoint{x, a.Y + t * (b.Y - a.Y)};
        };
    };
    auto atY = [](double y) {
        return [y](const TScreenPoint& a, const TScreenPoint& b) {
            double t = (y - a.Y) / (b.Y - a.Y);
            return TScreenPoint{a.X + t * (b.X - a.X), y};
        };
    };
    clipEdge([](const TScreenPoint& p) { return p.X >= -kGuard; }, atX(-kGuard));
    clipEdge([](const TScreenPoint& p) { return p.X <= kGuard; }, atX(kGuard));
    clipEdge([](const TScreenPoint& p) { return p.Y >= -kGuard; }, atY(-kGuard));
    clipEdge([](const TScreenPoint& p) { return p.Y <= kGuard; }, atY(kGuard));
    return poly;
}

bool ClipToBox(TScreenPoint& a, TScreenPoint& b, double x0, double x1, double y0, double y1) {
    double t0 = 0, t1 = 1, dx = b.X - a.X, dy = b.Y - a.Y;
    auto edge = [&](double p, double q) {
        // Going from (0, 0) to (10, 0) in a box with x from 2 to 8, edge(-10, -2) raises t0 to 0.2
        // and edge(10, 8) lowers t1 to 0.8, leaving (2, 0) to (8, 0). A segment parallel to a side
        // has p = 0 and passes if it lies within that side.
        if (p == 0) return q >= 0;
        double r = q / p;
        if (p < 0) {
            if (r > t1) return false;
            t0 = std::max(t0, r);
        } else {
            if (r < t0) return false;
            t1 = std::min(t1, r);
        }
        return true;
    };
    if (!edge(-dx, a.X - x0) || !edge(dx, x1 - a.X) || !edge(-dy, a.Y - y0) || !edge(dy, y1 - a.Y))
        return false;
    TScreenPoint na{a.X + t0 * dx, a.Y + t0 * dy}, nb{a.X + t1 * dx, a.Y + t1 * dy};
    a = na, b = nb;
    return true;
}

} // namespace growsim::render
