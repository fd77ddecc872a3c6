#include "render/View.h"

#include "common/MyFunc.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace growsim {

namespace {

// Each zoom step multiplies or divides the scale by this.
constexpr double kZoomFactor = 1.2;
// A pan beyond a billion pixels shows nothing anyway.
constexpr double kMaxOffset = 1e9;

// An offset in pixels that an int holds.
int ClampOffset(double v) {
    return std::isfinite(v) ? int(std::clamp(v, -kMaxOffset, kMaxOffset)) : 0;
}

// The zoom steps about the centre: the world point under the centre stays there.
void Rescale(TView& view, double scale) {
    // A step that would leave the range of reals is not taken, so zooming back always
    // returns to where the view was.
    if (!std::isfinite(scale) || scale <= 0.0) return;
    double wx = view.OffsetX / view.Scale, wy = view.OffsetY / view.Scale;
    view.Scale = scale;
    view.OffsetX = ClampOffset(RoundHalfEven(wx * view.Scale));
    view.OffsetY = ClampOffset(RoundHalfEven(wy * view.Scale));
}

} // namespace

void TView::ZoomAt(int x, int y, bool in) {
    const double scale = in ? Scale * kZoomFactor : Scale / kZoomFactor;
    if (!std::isfinite(scale) || scale <= 0.0) return;
    const double wx = (x - OriginX()) / Scale, wy = (y - OriginY()) / Scale;
    Scale = scale;
    OffsetX = ClampOffset(RoundHalfEven(x - double(Width / 2) - wx * Scale));
    OffsetY = ClampOffset(RoundHalfEven(y - double(Height / 2) - wy * Scale));
}

void TView::ZoomIn() {
    Rescale(*this, Scale * kZoomFactor);
}

void TView::ZoomOut() {
    Rescale(*this, Scale / kZoomFactor);
}

void TView::Pan(int dx, int dy) {
    OffsetX = ClampOffset(double(OffsetX) + dx);
    OffsetY = ClampOffset(double(OffsetY) + dy);
}

std::string ZoomText(double scale) {
    return FloatToFixedStr(scale * 100.0, 1, 1) + "%";
}

TView FitView(const TTask& task, int width, int height, int margin) {
    TView view;
    view.Width = width;
    view.Height = height;
    double minX = std::numeric_limits<double>::infinity(), maxX = -minX, minY = minX, maxY = -minX;
    for (const auto& b : task.Bodies)
        for (const TBodyPoint& p : b->Points) {
            minX = std::min(minX, p.X), maxX = std::max(maxX, p.X);
            minY = std::min(minY, p.Y), maxY = std::max(maxY, p.Y);
        }
    if (!(minX <= maxX)) return view;
    const double w = std::max(1.0, double(width - 2 * margin));
    const double h = std::max(1.0, double(height - 2 * margin));
    const double spanX = std::max(maxX - minX, 1e-9), spanY = std::max(maxY - minY, 1e-9);
    view.Scale = std::min(w / spanX, h / spanY);
    const double cx = (minX + maxX) / 2, cy = (minY + maxY) / 2;
    view.OffsetX = ClampOffset(-RoundHalfEven(view.Scale * cx));
    view.OffsetY = ClampOffset(-RoundHalfEven(view.Scale * cy));
    return view;
}

std::size_t BodyAt(const TTask& task, const TView& view, double x, double y) {
    // The body drawn last lies on top.
    for (std::size_t i = task.BodyCount(); i-- > 0;) {
        const TBody& body = task.GetBody(i);
        const std::size_t n = body.PointCount();
        if (n < 3) continue;
        bool inside = false;
        TPointRef p = 0;
        for (std::size_t k = 0; k < n; ++k) {
            const TBodyPoint& a = body.Points[std::size_t(p)];
            const TBodyPoint& b = body.Points[std::size_t(a.Next)];
            const double ax = view.ScreenX(a.X), ay = view.ScreenY(a.Y);
            const double bx = view.ScreenX(b.X), by = view.ScreenY(b.Y);
            if ((ay > y) != (by > y) && x < ax + (y - ay) * (bx - ax) / (by - ay)) inside = !inside;
            p = a.Next;
        }
        if (inside) return i;
    }
    return task.BodyCount();
}

} // namespace growsim
