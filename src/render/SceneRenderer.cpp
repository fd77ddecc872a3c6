#include "SceneRenderer.h"

#include <QPolygon>
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace growsim {

namespace {

constexpr double kZoomFactor = 1.2;
constexpr int kTileSize = 80;
constexpr int kCellSize = 10;
// Screen coordinates are clipped to this box before they reach the painter, so that a view
// zoomed far in never hands it a coordinate it cannot hold; the box lies far outside any
// picture, so what is visible does not change.
constexpr double kGuard = 1 << 22;

QColor ToQColor(TColor c) {
    return QColor(RedOf(c), GreenOf(c), BlueOf(c));
}

struct TPt {
    double X, Y;
};

bool Finite(const TPt& p) {
    return std::isfinite(p.X) && std::isfinite(p.Y);
}

bool Inside(const TPt& p) {
    return p.X >= -kGuard && p.X <= kGuard && p.Y >= -kGuard && p.Y <= kGuard;
}

// Clips a closed polygon to the guard box: Sutherland-Hodgman, one edge of the box at a time.
std::vector<TPt> ClipPolygon(const std::vector<TPt>& in) {
    std::vector<TPt> poly = in, next;
    auto clipEdge = [&](auto inside, auto cross) {
        next.clear();
        for (std::size_t i = 0; i < poly.size(); ++i) {
            const TPt& a = poly[(i + poly.size() - 1) % poly.size()];
            const TPt& b = poly[i];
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
        return [x](const TPt& a, const TPt& b) {
            double t = (x - a.X) / (b.X - a.X);
            return TPt{x, a.Y + t * (b.Y - a.Y)};
        };
    };
    auto atY = [](double y) {
        return [y](const TPt& a, const TPt& b) {
            double t = (y - a.Y) / (b.Y - a.Y);
            return TPt{a.X + t * (b.X - a.X), y};
        };
    };
    clipEdge([](const TPt& p) { return p.X >= -kGuard; }, atX(-kGuard));
    clipEdge([](const TPt& p) { return p.X <= kGuard; }, atX(kGuard));
    clipEdge([](const TPt& p) { return p.Y >= -kGuard; }, atY(-kGuard));
    clipEdge([](const TPt& p) { return p.Y <= kGuard; }, atY(kGuard));
    return poly;
}

// Clips the segment a-b to the guard box (Liang-Barsky); false when nothing of it is left.
bool ClipSegment(TPt& a, TPt& b) {
    double t0 = 0, t1 = 1, dx = b.X - a.X, dy = b.Y - a.Y;
    auto edge = [&](double p, double q) {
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
    if (!edge(-dx, a.X + kGuard) || !edge(dx, kGuard - a.X) || !edge(-dy, a.Y + kGuard) ||
        !edge(dy, kGuard - a.Y))
        return false;
    TPt na{a.X + t0 * dx, a.Y + t0 * dy}, nb{a.X + t1 * dx, a.Y + t1 * dy};
    a = na, b = nb;
    return true;
}

QPoint ToPoint(const TPt& p) {
    return QPoint(int(std::lround(p.X)), int(std::lround(p.Y)));
}

void DrawLine(QPainter& painter, TPt a, TPt b) {
    if (!(Inside(a) && Inside(b)) && !ClipSegment(a, b)) return;
    painter.drawLine(ToPoint(a), ToPoint(b));
}

// Per-paint working storage, reused from body to body.
struct TScratch {
    std::vector<TPt> screen; // every ring point, mapped
    QPolygon polygon;        // without repeated neighbours
};

void DrawBody(QPainter& painter, const TBody& body, const TView& view, const TDrawSettings& s,
              TScratch& scratch) {
    const std::size_t n = body.PointCount();
    if (n == 0) return;
    auto& screen = scratch.screen;
    screen.clear();
    bool allInside = true, finite = true;
    double minX = std::numeric_limits<double>::infinity(), maxX = -minX, minY = minX, maxY = -minX;
    TPointRef p = 0;
    for (std::size_t k = 0; k < n; ++k) {
        const TBodyPoint& pt = body.Points[std::size_t(p)];
        TPt sp{view.ScreenX(pt.X), view.ScreenY(pt.Y)};
        allInside = allInside && Inside(sp);
        finite = finite && Finite(sp);
        minX = std::min(minX, sp.X), maxX = std::max(maxX, sp.X);
        minY = std::min(minY, sp.Y), maxY = std::max(maxY, sp.Y);
        screen.push_back(sp);
        p = pt.Next;
    }
    // A scale near the top of the range of reals can push points to infinity: such a body is
    // skipped rather than clipped.
    if (!finite) return;

    const TColor fill = FillColor(body, s.InActiveColor);
    const TColor outline = BlendColor(fill, 0, 0.5);
    const QColor fillColor = ToQColor(fill), outlineColor = ToQColor(outline);

    // A body wholly outside the picture leaves no pixel (its direction mark may still cross it).
    const double margin = 4; // the pen and the start circles reach past the outline
    const bool visible = maxX >= -margin && minX <= view.Width + margin && maxY >= -margin &&
                         minY <= view.Height + margin;
    painter.setPen(QPen(outlineColor, 1, Qt::SolidLine));
    if (visible) {
        std::vector<TPt> clipped;
        const std::vector<TPt>* outlinePoints = &screen;
        if (!allInside && !s.UseWire) {
            clipped = ClipPolygon(screen);
            outlinePoints = &clipped;
        }
        QPolygon& poly = scratch.polygon;
        poly.clear();
        if (s.UseWire && !allInside) {
            // Each edge of the outline, clipped on its own.
            painter.setBrush(Qt::NoBrush);
            for (std::size_t k = 0; k < n; ++k)
                DrawLine(painter, screen[k], screen[(k + 1) % n]);
        } else {
            for (const TPt& sp : *outlinePoints) {
                QPoint q = ToPoint(sp);
                if (poly.isEmpty() || poly.back() != q) poly.push_back(q);
            }
            if (s.UseWire) {
                poly.push_back(ToPoint(screen.front())); // closes the outline
                painter.drawPolyline(poly);
            } else if (!poly.isEmpty()) {
                painter.setBrush(fillColor);
                painter.drawPolygon(poly, Qt::OddEvenFill);
            }
        }
        if (s.UseWire && body.Chromosome) {
            // Where the ring starts and which way it runs: radii 1, 2 and 3.
            painter.setBrush(fillColor);
            for (std::size_t k = 0; k < 3; ++k) {
                const TPt& c = screen[k % n];
                if (!Inside(c)) continue;
                const int r = int(k) + 1;
                const QPoint centre = ToPoint(c);
                painter.drawEllipse(QRect(centre.x() - r, centre.y() - r, 2 * r, 2 * r));
            }
        }
    }

    if (s.ShowDirection && !(body.DirX == 0.0 && body.DirY == 0.0)) {
        const TPt from{view.ScreenX(body.X), view.ScreenY(body.Y)};
        const TPt to{view.ScreenX(body.X + 100.0 * body.DirX),
                     view.ScreenY(body.Y + 100.0 * body.DirY)};
        const TPt first = screen.front(); // the first listed point is the walk's start
        if (!Finite(from) || !Finite(to)) return;
        painter.setPen(QPen(QColor(255, 0, 0), 1, Qt::SolidLine));
        DrawLine(painter, from, to);
        // Dots in red, the gaps between them in the fill colour.
        painter.setPen(QPen(QColor(255, 0, 0), 1, Qt::DotLine));
        painter.setBackgroundMode(Qt::OpaqueMode);
        painter.setBackground(fillColor);
        DrawLine(painter, to, first);
        painter.setBackgroundMode(Qt::TransparentMode);
    }
}

} // namespace

namespace {

// An offset in pixels that an int holds; a pan beyond a billion pixels shows nothing anyway.
int ClampOffset(double v) {
    return std::isfinite(v) ? int(std::clamp(v, -1e9, 1e9)) : 0;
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

QImage MakeBackTile() {
    QImage tile(kTileSize, kTileSize, QImage::Format_RGB32);
    tile.fill(Qt::white);
    const QRgb grey = qRgb(235, 235, 235);
    for (int i = 0; i < kTileSize / kCellSize; ++i)
        for (int j = 0; j < kTileSize / kCellSize; ++j)
            if ((i + j) % 2 == 1)
                for (int y = kCellSize * j; y < kCellSize * j + kCellSize; ++y)
                    for (int x = kCellSize * i; x < kCellSize * i + kCellSize; ++x)
                        tile.setPixel(x, y, grey);
    return tile;
}

TColor FillColor(const TBody& body, TColor inActiveColor) {
    if (!body.Chromosome) return inActiveColor;
    const TChromosome& c = *body.Chromosome;
    // A threshold of 0 or less (only a hand-edited default gives one) counts as ripe.
    double t = c.Threshold > 0 ? std::min(body.Energy / double(c.Threshold), 1.0) : 1.0;
    return BlendColor(c.Color, inActiveColor, t);
}

void DrawScene(QPainter& painter, const TTask& task, const TView& view,
               const TDrawSettings& settings, const QImage& backTile) {
    painter.setRenderHint(QPainter::Antialiasing, false);
    // Tiles anchored at the top-left corner; the last column and row are cut at the edge.
    painter.setBrushOrigin(0, 0);
    painter.fillRect(QRect(0, 0, view.Width, view.Height), QBrush(backTile));
    TScratch scratch;
    for (const auto& body : task.Bodies)
        DrawBody(painter, *body, view, settings, scratch);
}

QImage RenderScene(const TTask& task, const TView& view, const TDrawSettings& settings,
                   const QImage& backTile) {
    QImage image(std::max(view.Width, 1), std::max(view.Height, 1), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    DrawScene(painter, task, view, settings, backTile);
    return image;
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

} // namespace growsim
