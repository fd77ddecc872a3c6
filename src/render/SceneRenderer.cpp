#include "render/SceneRenderer.h"

#include <QPolygon>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <thread>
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

// Clips the segment a-b to the box [x0, x1] x [y0, y1] (Liang-Barsky); false when nothing of
// it is left.
bool ClipToBox(TPt& a, TPt& b, double x0, double x1, double y0, double y1) {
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
    if (!edge(-dx, a.X - x0) || !edge(dx, x1 - a.X) || !edge(-dy, a.Y - y0) || !edge(dy, y1 - a.Y))
        return false;
    TPt na{a.X + t0 * dx, a.Y + t0 * dy}, nb{a.X + t1 * dx, a.Y + t1 * dy};
    a = na, b = nb;
    return true;
}

bool ClipSegment(TPt& a, TPt& b) {
    return ClipToBox(a, b, -kGuard, kGuard, -kGuard, kGuard);
}

QPoint ToPoint(const TPt& p) {
    return QPoint(int(std::lround(p.X)), int(std::lround(p.Y)));
}

// A screen coordinate as an int, held within the guard box.
int PixelOf(double v) {
    return int(std::clamp(v, -kGuard, kGuard));
}

QRgb ToRgb(TColor c) {
    return qRgb(RedOf(c), GreenOf(c), BlueOf(c));
}

// What a body is drawn with. Points are whole pixels within the guard box.
class TCanvas {
public:
    virtual ~TCanvas() = default;
    // True when later shapes are drawn over earlier ones; false when the canvas is handed
    // the shapes front to back and keeps each pixel's first colour, which gives the same
    // picture while writing each pixel once.
    virtual bool BackToFront() const { return true; }
    // True when drawing in the box (pixels, edges included) can change no pixel any more.
    virtual bool Covered(int /*x0*/, int /*y0*/, int /*x1*/, int /*y1*/) const { return false; }
    virtual void Polygon(const QPolygon& points, TColor fill, TColor outline) = 0;
    virtual void Polyline(const QPolygon& points, TColor colour) = 0;
    // The circle of radius r inscribed in the box from (x - r, y - r) to (x + r, y + r).
    virtual void Circle(QPoint centre, int r, TColor fill, TColor outline) = 0;
    virtual void Line(QPoint a, QPoint b, TColor colour) = 0;
    // Dots of `colour`, the gaps between them in `gaps`.
    virtual void DottedLine(QPoint a, QPoint b, TColor colour, TColor gaps) = 0;
};

// Any paint device, through QPainter.
class TPainterCanvas : public TCanvas {
public:
    explicit TPainterCanvas(QPainter& painter) : p_(painter) {
        p_.setRenderHint(QPainter::Antialiasing, false);
    }
    void Polygon(const QPolygon& points, TColor fill, TColor outline) override {
        p_.setPen(QPen(QColor(ToRgb(outline)), 1));
        p_.setBrush(QColor(ToRgb(fill)));
        p_.drawPolygon(points, Qt::OddEvenFill);
    }
    void Polyline(const QPolygon& points, TColor colour) override {
        p_.setPen(QPen(QColor(ToRgb(colour)), 1));
        p_.drawPolyline(points);
    }
    void Circle(QPoint c, int r, TColor fill, TColor outline) override {
        p_.setPen(QPen(QColor(ToRgb(outline)), 1));
        p_.setBrush(QColor(ToRgb(fill)));
        p_.drawEllipse(QRect(c.x() - r, c.y() - r, 2 * r, 2 * r));
    }
    void Line(QPoint a, QPoint b, TColor colour) override {
        p_.setPen(QPen(QColor(ToRgb(colour)), 1));
        p_.drawLine(a, b);
    }
    void DottedLine(QPoint a, QPoint b, TColor colour, TColor gaps) override {
        p_.setPen(QPen(QColor(ToRgb(colour)), 1, Qt::DotLine));
        p_.setBackgroundMode(Qt::OpaqueMode);
        p_.setBackground(QColor(ToRgb(gaps)));
        p_.drawLine(a, b);
        p_.setBackgroundMode(Qt::TransparentMode);
    }

private:
    QPainter& p_;
};

// A 32-bit picture, written pixel by pixel: aliased even-odd fill of pixel centres, one-pixel
// lines stepped along their longer axis, circles from a distance rule. Shapes come front to
// back; a pixel once written is covered and keeps its colour, so each pixel is written once.
class TImageCanvas : public TCanvas {
public:
    // Draws rows y0 to y1 - 1 of a picture of 32-bit pixels, w wide, `stride` pixels a row.
    TImageCanvas(QRgb* bits, int stride, int w, int y0, int y1)
        : bits_(bits), stride_(stride), w_(w), y0_(y0), y1_(y1), words_((w_ + 63) / 64),
          covered_(std::size_t(words_) * std::size_t(y1 - y0), 0) {}

    bool BackToFront() const override { return false; }

    bool Covered(int x0, int y0, int x1, int y1) const override {
        x0 = std::max(x0, 0), y0 = std::max(y0, y0_);
        x1 = std::min(x1, w_ - 1), y1 = std::min(y1, y1_ - 1);
        if (x0 > x1 || y0 > y1) return true; // outside the rows drawn here
        const int w0 = x0 >> 6, w1 = x1 >> 6;
        const std::uint64_t first = ~std::uint64_t(0) << (x0 & 63);
        const std::uint64_t last = ~std::uint64_t(0) >> (63 - (x1 & 63));
        for (int y = y0; y <= y1; ++y) {
            const std::uint64_t* mask = Mask(y);
            for (int w = w0; w <= w1; ++w) {
                std::uint64_t need = ~std::uint64_t(0);
                if (w == w0) need &= first;
                if (w == w1) need &= last;
                if ((mask[w] & need) != need) return false;
            }
        }
        return true;
    }

    void Polygon(const QPolygon& points, TColor fill, TColor outline) override {
        // The outline lies over the fill, and each edge over the ones before it.
        const QRgb o = ToRgb(outline);
        const int n = int(points.size());
        for (int i = n - 1; i >= 0; --i)
            Segment(points[(i + n - 1) % n], points[i], o, 0);
        Fill(points, ToRgb(fill));
    }
    void Polyline(const QPolygon& points, TColor colour) override {
        const QRgb c = ToRgb(colour);
        for (int i = int(points.size()) - 2; i >= 0; --i)
            Segment(points[i], points[i + 1], c, 0);
    }
    void Circle(QPoint c, int r, TColor fill, TColor outline) override {
        const QRgb f = ToRgb(fill), o = ToRgb(outline);
        for (int dy = -r; dy <= r; ++dy)
            for (int dx = -r; dx <= r; ++dx) {
                const double d = std::sqrt(double(dx * dx + dy * dy));
                if (d < r - 0.5) {
                    Put(c.x() + dx, c.y() + dy, f);
                } else if (d < r + 0.5) {
                    Put(c.x() + dx, c.y() + dy, o);
                }
            }
    }
    void Line(QPoint a, QPoint b, TColor colour) override { Segment(a, b, ToRgb(colour), 0); }
    void DottedLine(QPoint a, QPoint b, TColor colour, TColor gaps) override {
        Segment(a, b, ToRgb(colour), ToRgb(gaps), true);
    }

    // The tiled background wherever no shape has drawn.
    void Background(const QImage& tile) {
        const int tw = tile.width(), th = tile.height();
        if (tw <= 0 || th <= 0) return;
        // Each tile row repeated across the picture, once.
        std::vector<QRgb> bands(std::size_t(th) * std::size_t(w_));
        for (int ty = 0; ty < th; ++ty) {
            const auto* src = reinterpret_cast<const QRgb*>(tile.constScanLine(ty));
            QRgb* band = &bands[std::size_t(ty) * std::size_t(w_)];
            for (int x = 0; x < w_; x += tw)
                std::copy(src, src + std::min(tw, w_ - x), band + x);
        }
        for (int y = y0_; y < y1_; ++y) {
            const QRgb* band = &bands[std::size_t(y % th) * std::size_t(w_)];
            QRgb* row = bits_ + y * stride_;
            const std::uint64_t* mask = Mask(y);
            for (int word = 0; word < words_; ++word) {
                const int x0 = word << 6, x1 = std::min(w_, x0 + 64);
                std::uint64_t open = ~mask[word];
                if (x1 - x0 < 64) open &= (std::uint64_t(1) << (x1 - x0)) - 1;
                if (open == ~std::uint64_t(0)) {
                    std::copy(band + x0, band + x1, row + x0);
                    continue;
                }
                while (open) {
                    const int x = x0 + __builtin_ctzll(open);
                    row[x] = band[x];
                    open &= open - 1;
                }
            }
        }
    }

private:
    std::uint64_t* Mask(int y) { return &covered_[std::size_t(y - y0_) * std::size_t(words_)]; }
    const std::uint64_t* Mask(int y) const {
        return &covered_[std::size_t(y - y0_) * std::size_t(words_)];
    }

    void Put(int x, int y, QRgb c) {
        if (unsigned(x) >= unsigned(w_) || y < y0_ || y >= y1_) return;
        std::uint64_t& word = Mask(y)[x >> 6];
        const std::uint64_t bit = std::uint64_t(1) << (x & 63);
        if (word & bit) return;
        word |= bit;
        bits_[y * stride_ + x] = c;
    }

    // Pixels from..to - 1 of row y that nothing covers yet.
    void Span(int y, int from, int to, QRgb colour) {
        QRgb* row = bits_ + y * stride_;
        std::uint64_t* mask = Mask(y);
        for (int x = from; x < to;) {
            const int word = x >> 6, bit = x & 63;
            const int end = std::min(to, (word + 1) << 6);
            const int count = end - x;
            const std::uint64_t bits =
                (count == 64 ? ~std::uint64_t(0) : ((std::uint64_t(1) << count) - 1)) << bit;
            std::uint64_t open = bits & ~mask[word];
            if (open == bits) {
                std::fill(row + x, row + end, colour);
            } else {
                // Runs of uncovered pixels within the word.
                while (open) {
                    const int first = __builtin_ctzll(open);
                    const std::uint64_t from = open >> first;
                    const int run = ~from == 0 ? 64 - first : __builtin_ctzll(~from);
                    std::fill_n(row + (word << 6) + first, run, colour);
                    open &= run + first >= 64 ? 0 : ~std::uint64_t(0) << (first + run);
                }
            }
            mask[word] |= bits;
            x = end;
        }
    }

    // Fills the pixels whose centres lie inside by the even-odd rule.
    void Fill(const QPolygon& points, QRgb colour) {
        const int n = int(points.size());
        if (n < 3) return;
        edges_.clear();
        int top = y1_, bottom = y0_ - 1;
        for (int i = 0, j = n - 1; i < n; j = i++) {
            const QPoint& a = points[j];
            const QPoint& b = points[i];
            if (a.y() == b.y()) continue; // crosses no row centre
            const QPoint& up = a.y() < b.y() ? a : b;
            const QPoint& down = a.y() < b.y() ? b : a;
            // Rows whose centre y + 0.5 lies in [up.y, down.y).
            TEdge e{up.y(), down.y() - 1, double(up.x()), double(up.y()),
                    double(down.x() - up.x()) / double(down.y() - up.y())};
            top = std::min(top, e.First);
            bottom = std::max(bottom, e.Last);
            edges_.push_back(e);
        }
        bottom = std::min(bottom, y1_ - 1);
        // An active edge list: edges enter at their first row and leave after their last.
        std::sort(edges_.begin(), edges_.end(),
                  [](const TEdge& a, const TEdge& b) { return a.First < b.First; });
        std::size_t next = 0;
        active_.clear();
        const int start = std::max(top, y0_);
        for (int y = start; y <= bottom; ++y) {
            while (next < edges_.size() && edges_[next].First <= y) {
                if (edges_[next].Last >= y) active_.push_back(&edges_[next]);
                ++next;
            }
            std::size_t kept = 0;
            for (const TEdge* e : active_)
                if (e->Last >= y) active_[kept++] = e;
            active_.resize(kept);
            const double cy = y + 0.5;
            const std::size_t count = active_.size();
            if (count == 2) { // the common case, kept in registers
                double a = active_[0]->X + (cy - active_[0]->Y) * active_[0]->Slope;
                double b = active_[1]->X + (cy - active_[1]->Y) * active_[1]->Slope;
                if (a > b) std::swap(a, b);
                const int from = std::max(int(std::ceil(a - 0.5)), 0);
                const int to = std::min(int(std::ceil(b - 0.5)), w_);
                if (from < to) Span(y, from, to, colour);
                continue;
            }
            xs_.resize(count);
            double* xs = xs_.data();
            for (std::size_t k = 0; k < count; ++k) {
                const TEdge* e = active_[k];
                xs[k] = e->X + (cy - e->Y) * e->Slope;
            }
            std::sort(xs, xs + count);
            for (std::size_t k = 0; k + 1 < count; k += 2) {
                // Pixels whose centre x + 0.5 lies in [left, right).
                const int from = std::max(int(std::ceil(xs[k] - 0.5)), 0);
                const int to = std::min(int(std::ceil(xs[k + 1] - 0.5)), w_);
                if (from < to) Span(y, from, to, colour);
            }
        }
    }

    struct TEdge {
        int First, Last; // rows
        double X, Y, Slope;
    };

    // A one-pixel line from a to b, both ends included; dotted lines take one pixel in three.
    void Segment(QPoint a, QPoint b, QRgb colour, QRgb gap, bool dotted = false) {
        // Only the part near the picture is stepped through.
        TPt pa{double(a.x()), double(a.y())}, pb{double(b.x()), double(b.y())};
        int skip = 0;
        if (!NearPicture(a) || !NearPicture(b)) {
            TPt ca = pa, cb = pb;
            if (!ClipTo(ca, cb)) return;
            const int dx = std::abs(b.x() - a.x()), dy = std::abs(b.y() - a.y());
            const int steps = std::max(dx, dy);
            const double along = std::max(std::abs(ca.X - pa.X), std::abs(ca.Y - pa.Y));
            skip = std::max(0, int(along) - 1);
            const double left = std::max(std::abs(cb.X - pa.X), std::abs(cb.Y - pa.Y));
            StepLine(a, b, colour, gap, dotted, skip, std::min(steps, int(left) + 1));
            return;
        }
        StepLine(a, b, colour, gap, dotted, 0,
                 std::max(std::abs(b.x() - a.x()), std::abs(b.y() - a.y())));
    }

    bool NearPicture(QPoint p) const {
        return p.x() >= -2 && p.x() <= w_ + 1 && p.y() >= y0_ - 2 && p.y() <= y1_ + 1;
    }

    bool ClipTo(TPt& a, TPt& b) const { return ClipToBox(a, b, -2, w_ + 1, y0_ - 2, y1_ + 1); }

    // Steps k = first .. last of the line from a to b along its longer axis: the pixel nearest
    // the exact point k / steps of the way, halves rounded down, found incrementally.
    void StepLine(QPoint a, QPoint b, QRgb colour, QRgb gap, bool dotted, int first, int last) {
        const long long dx = b.x() - a.x(), dy = b.y() - a.y();
        const long long steps = std::max(std::abs(dx), std::abs(dy));
        if (steps == 0) {
            Put(a.x(), a.y(), colour);
            return;
        }
        const long long d = 2 * steps;
        struct TAxis {
            long long q, r, inc;
        };
        auto start = [&](long long origin, long long delta) {
            if (first == 0) return TAxis{origin, steps, 2 * delta}; // (2 o s + s) / 2 s = o + 1/2
            const long long num = 2 * (origin * steps + delta * first) + steps;
            const long long q = FloorDiv(num, d);
            return TAxis{q, num - q * d, 2 * delta};
        };
        TAxis x = start(a.x(), dx), y = start(a.y(), dy);
        auto advance = [d](TAxis& t) {
            t.r += t.inc; // |inc| <= d: one correction at most
            if (t.r >= d) {
                t.r -= d, ++t.q;
            } else if (t.r < 0) {
                t.r += d, --t.q;
            }
        };
        for (int k = first; k <= last; ++k) {
            Put(int(x.q), int(y.q), !dotted || k % 3 == 0 ? colour : gap);
            advance(x);
            advance(y);
        }
    }

    static long long FloorDiv(long long a, long long b) {
        long long q = a / b;
        return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
    }

    QRgb* bits_;
    int stride_, w_, y0_, y1_, words_;
    std::vector<std::uint64_t> covered_; // one bit a pixel: already drawn
    std::vector<double> xs_;
    std::vector<TEdge> edges_;
    std::vector<const TEdge*> active_;
};

// Per-paint working storage, reused from body to body.
struct TScratch {
    std::vector<TPt> screen; // every ring point, mapped
    std::vector<TPt> clipped;
    QPolygon polygon; // without repeated neighbours
};

// Where a body lands on screen: the box around its points (the view mapping keeps order, so
// the box of the mapped points is the mapped box) and the rows its direction mark spans.
struct TBodyBox {
    double MinX, MaxX, MinY, MaxY;
    bool Finite; // false: a scale near the top of the range of reals, the body is skipped
    double MarkMinY, MarkMaxY; // empty (min > max) without a mark
};

TBodyBox BoxOf(const TBody& body, const TView& view, const TDrawSettings& s) {
    double wx0 = std::numeric_limits<double>::infinity(), wx1 = -wx0, wy0 = wx0, wy1 = -wx0;
    for (const TBodyPoint& pt : body.Points) {
        wx0 = std::min(wx0, pt.X), wx1 = std::max(wx1, pt.X);
        wy0 = std::min(wy0, pt.Y), wy1 = std::max(wy1, pt.Y);
    }
    TBodyBox box{
        view.ScreenX(wx0), view.ScreenX(wx1), view.ScreenY(wy0), view.ScreenY(wy1), true, 1, 0};
    box.Finite =
        !body.Points.empty() && Finite({box.MinX, box.MinY}) && Finite({box.MaxX, box.MaxY});
    if (box.Finite && s.ShowDirection && !(body.DirX == 0.0 && body.DirY == 0.0)) {
        const double ys[3] = {view.ScreenY(body.Y), view.ScreenY(body.Y + 100.0 * body.DirY),
                              view.ScreenY(body.Points[0].Y)};
        box.MarkMinY = std::min({ys[0], ys[1], ys[2]});
        box.MarkMaxY = std::max({ys[0], ys[1], ys[2]});
    }
    return box;
}

void DrawBody(TCanvas& canvas, const TBody& body, const TView& view, const TDrawSettings& s,
              TScratch& scratch, const TBodyBox& box) {
    const std::size_t n = body.PointCount();
    if (n == 0 || !box.Finite) return;
    const double minX = box.MinX, maxX = box.MaxX, minY = box.MinY, maxY = box.MaxY;
    const bool allInside = Inside({minX, minY}) && Inside({maxX, maxY});

    const TColor fill = FillColor(body, s.InActiveColor);
    const TColor outline = BlendColor(fill, 0, 0.5);

    // A body wholly outside the picture, or wholly under what is drawn over it, leaves no pixel
    // (its direction mark may still show).
    const double margin = 4; // the pen and the start circles reach past the outline
    const bool visible = maxX >= -margin && minX <= view.Width + margin && maxY >= -margin &&
                         minY <= view.Height + margin &&
                         !canvas.Covered(PixelOf(minX - margin), PixelOf(minY - margin),
                                         PixelOf(maxX + margin), PixelOf(maxY + margin));
    auto& screen = scratch.screen;
    screen.clear();
    if (visible) {
        // The outline walks the ring from the first listed point.
        TPointRef p = 0;
        for (std::size_t k = 0; k < n; ++k) {
            const TBodyPoint& pt = body.Points[std::size_t(p)];
            screen.push_back({view.ScreenX(pt.X), view.ScreenY(pt.Y)});
            p = pt.Next;
        }
    }
    const bool forward = canvas.BackToFront();

    // Back to front: the shape, the three start circles, the direction line, its dotted tail.
    auto shape = [&] {
        QPolygon& poly = scratch.polygon;
        poly.clear();
        if (s.UseWire && !allInside) {
            // Each edge of the outline, clipped on its own; later edges over earlier ones.
            for (std::size_t i = 0; i < n; ++i) {
                const std::size_t k = forward ? i : n - 1 - i;
                TPt a = screen[k], b = screen[(k + 1) % n];
                if ((Inside(a) && Inside(b)) || ClipSegment(a, b))
                    canvas.Line(ToPoint(a), ToPoint(b), outline);
            }
            return;
        }
        const std::vector<TPt>* outlinePoints = &screen;
        if (!allInside) {
            scratch.clipped = ClipPolygon(screen);
            outlinePoints = &scratch.clipped;
        }
        for (const TPt& sp : *outlinePoints) {
            QPoint q = ToPoint(sp);
            if (poly.isEmpty() || poly.back() != q) poly.push_back(q);
        }
        if (s.UseWire) {
            poly.push_back(ToPoint(screen.front())); // closes the outline
            canvas.Polyline(poly, outline);
        } else if (!poly.isEmpty()) {
            canvas.Polygon(poly, fill, outline);
        }
    };
    auto circles = [&] {
        // Where the ring starts and which way it runs: radii 1, 2 and 3.
        for (std::size_t i = 0; i < 3; ++i) {
            const std::size_t k = forward ? i : 2 - i;
            const TPt& c = screen[k % n];
            if (Inside(c)) canvas.Circle(ToPoint(c), int(k) + 1, fill, outline);
        }
    };
    const bool mark = s.ShowDirection && !(body.DirX == 0.0 && body.DirY == 0.0);
    const TPt from{view.ScreenX(body.X), view.ScreenY(body.Y)};
    const TPt to{view.ScreenX(body.X + 100.0 * body.DirX),
                 view.ScreenY(body.Y + 100.0 * body.DirY)};
    const TColor red = MakeRGB(255, 0, 0);
    auto line = [&] {
        TPt a = from, b = to;
        if ((Inside(a) && Inside(b)) || ClipSegment(a, b)) canvas.Line(ToPoint(a), ToPoint(b), red);
    };
    auto tail = [&] {
        TPt a = to, b{view.ScreenX(body.Points[0].X), view.ScreenY(body.Points[0].Y)};
        if ((Inside(a) && Inside(b)) || ClipSegment(a, b))
            canvas.DottedLine(ToPoint(a), ToPoint(b), red, fill);
    };
    const bool drawMark = mark && Finite(from) && Finite(to);
    const bool drawCircles = visible && s.UseWire && body.Chromosome;
    if (forward) {
        if (visible) shape();
        if (drawCircles) circles();
        if (drawMark) line(), tail();
    } else {
        if (drawMark) tail(), line();
        if (drawCircles) circles();
        if (visible) shape();
    }
}

// Back to front, for a painter on any device.
void DrawBodies(TCanvas& canvas, const TTask& task, const TView& view,
                const TDrawSettings& settings) {
    TScratch scratch;
    for (const auto& body : task.Bodies)
        DrawBody(canvas, *body, view, settings, scratch, BoxOf(*body, view, settings));
}

std::atomic<int> renderThreadLimit{0};

// How many threads draw a picture of `rows` rows: each takes a band of rows.
int RenderThreads(int rows) {
    int limit = renderThreadLimit.load();
    if (limit <= 0) limit = int(std::min(8u, std::max(1u, std::thread::hardware_concurrency())));
    return std::clamp(rows / 32, 1, limit);
}

// Runs job(k) for k = 0 .. count - 1, on `threads` threads.
template <typename Job> void InParallel(int threads, int count, Job job) {
    if (threads <= 1 || count <= 1) {
        for (int k = 0; k < count; ++k)
            job(k);
        return;
    }
    std::vector<std::thread> pool;
    std::atomic<int> next{0};
    for (int t = 0; t < std::min(threads, count); ++t)
        pool.emplace_back([&] {
            for (int k; (k = next.fetch_add(1)) < count;)
                job(k);
        });
    for (std::thread& t : pool)
        t.join();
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
    // Tiles anchored at the top-left corner; the last column and row are cut at the edge.
    painter.setBrushOrigin(0, 0);
    painter.fillRect(QRect(0, 0, view.Width, view.Height), QBrush(backTile));
    TPainterCanvas canvas(painter);
    DrawBodies(canvas, task, view, settings);
}

void DrawScene(QImage& image, const TTask& task, const TView& view, const TDrawSettings& settings,
               const QImage& backTile) {
    if (image.format() != QImage::Format_RGB32) image = image.convertToFormat(QImage::Format_RGB32);
    const QImage tile = backTile.convertToFormat(QImage::Format_RGB32);
    QRgb* bits = reinterpret_cast<QRgb*>(image.bits()); // detaches here, before any thread
    const int w = image.width(), h = image.height(), stride = image.bytesPerLine() / 4;
    const int threads = RenderThreads(h);
    const auto& bodies = task.Bodies;

    // Every pixel lies in one band of rows, and each band draws the bodies front to back on
    // its own, so the picture does not depend on how many threads draw it.
    std::vector<TBodyBox> boxes(bodies.size());
    constexpr int kChunk = 2048;
    InParallel(threads, int((bodies.size() + kChunk - 1) / kChunk), [&](int c) {
        const std::size_t end = std::min(bodies.size(), std::size_t(c + 1) * kChunk);
        for (std::size_t i = std::size_t(c) * kChunk; i < end; ++i) {
            // Bodies lie scattered on the heap: ask for the points of one further on.
            if (i + 8 < end) __builtin_prefetch(bodies[i + 8]->Points.data());
            boxes[i] = BoxOf(*bodies[i], view, settings);
        }
    });
    InParallel(threads, threads, [&](int band) {
        const int y0 = h * band / threads, y1 = h * (band + 1) / threads;
        TImageCanvas canvas(bits, stride, w, y0, y1);
        TScratch scratch;
        const double margin = 4; // pens and start circles reach past the outline
        for (std::size_t i = bodies.size(); i-- > 0;) {
            const TBodyBox& box = boxes[i];
            const bool shape = box.MaxY >= y0 - margin && box.MinY <= y1 + margin;
            const bool mark = box.MarkMaxY >= y0 - margin && box.MarkMinY <= y1 + margin;
            if (shape || mark) DrawBody(canvas, *bodies[i], view, settings, scratch, box);
        }
        // Tiles anchored at the top-left corner, under everything drawn.
        canvas.Background(tile);
    });
}

QImage RenderScene(const TTask& task, const TView& view, const TDrawSettings& settings,
                   const QImage& backTile) {
    QImage image(std::max(view.Width, 1), std::max(view.Height, 1), QImage::Format_RGB32);
    image.fill(Qt::white);
    DrawScene(image, task, view, settings, backTile);
    return image;
}

void SetRenderThreads(int threads) {
    renderThreadLimit.store(threads);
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
