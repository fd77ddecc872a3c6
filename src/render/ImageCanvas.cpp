/*
 * Rasterises shapes into one band of rows of a 32-bit picture, with a coverage bit for each pixel
 * deciding who owns it. Shapes are rounded to whole pixels and broken into lines, which reach the
 * picture through Put, and row runs, which reach it through Span; both skip covered pixels and
 * mark what they write. The first writer therefore wins, so whatever should appear on top must be
 * drawn first, and Background must come last because it fills what is left without marking it.
 * Picture rows are counted from the whole picture's top, mask rows from y0_.
 */
#include "render/ImageCanvas.h"

#include <algorithm>
#include <cmath>

namespace growsim::render {

void TImageCanvas::Polygon(const std::vector<TScreenPoint>& points, TColor fill, TColor outline) {
    RoundOutline(points, polygon_);
    const QPolygon& polygon = polygon_;
    // The outline lies over the fill, and each edge over the ones before it.
    const QRgb o = ToRgb(outline);
    const int n = int(polygon.size());
    // Since the first write wins, the edges go in before the fill and from last to first. For i =
    // 0 the index (i + n - 1) % n wraps to the last point, which closes the outline.
    for (int i = n - 1; i >= 0; --i)
        Segment(polygon[(i + n - 1) % n], polygon[i], o, 0);
    Fill(polygon, ToRgb(fill));
}

void TImageCanvas::Wire(const std::vector<TScreenPoint>& points, TColor colour) {
    if (points.empty()) return;
    RoundOutline(points, polygon_);
    polygon_.push_back(ToPoint(points.front())); // closed
    const QRgb c = ToRgb(colour);
    // Starts at size - 2 because each step joins point i to i + 1. A single point, doubled by the
    // closing one, still draws one pixel.
    for (int i = int(polygon_.size()) - 2; i >= 0; --i)
        Segment(polygon_[i], polygon_[i + 1], c, 0);
}

void TImageCanvas::Circle(TScreenPoint centre, int r, TColor fill, TColor outline) {
    const QPoint c = ToPoint(centre);
    const QRgb f = ToRgb(fill), o = ToRgb(outline);
    for (int dy = -r; dy <= r; ++dy)
        for (int dx = -r; dx <= r; ++dx) {
            // With r = 2, offset (1, 1) is 1.41 away and takes the fill, (2, 1) is 2.24 away and
            // takes the outline, and (2, 2) at 2.83 is left alone. Radius 0 gives one outline
            // pixel.
            const double d = std::sqrt(double(dx * dx + dy * dy));
            if (d < r - 0.5) {
                Put(c.x() + dx, c.y() + dy, f);
            } else if (d < r + 0.5) {
                Put(c.x() + dx, c.y() + dy, o);
            }
        }
}

void TImageCanvas::Line(TScreenPoint a, TScreenPoint b, TColor colour) {
    Segment(ToPoint(a), ToPoint(b), ToRgb(colour), 0);
}

void TImageCanvas::DottedLine(TScreenPoint a, TScreenPoint b, TColor colour, TColor gaps) {
    Segment(ToPoint(a), ToPoint(b), ToRgb(colour), ToRgb(gaps), true);
}

// The tiled background wherever no shape has drawn.
void TImageCanvas::Background(const QImage& tile) {
    const int tw = tile.width(), th = tile.height();
    if (tw <= 0 || th <= 0) return;
    // Each tile row repeated across the picture, once.
    std::vector<QRgb> bands(std::size_t(th) * std::size_t(w_));
    for (int ty = 0; ty < th; ++ty) {
        // The tile's rows are read as QRgb, so it must be in a 32-bit format.
        const auto* src = reinterpret_cast<const QRgb*>(tile.constScanLine(ty));
        QRgb* band = &bands[std::size_t(ty) * std::size_t(w_)];
        for (int x = 0; x < w_; x += tw)
            std::copy(src, src + std::min(tw, w_ - x), band + x);
    }
    for (int y = y0_; y < y1_; ++y) {
        // The tile row follows from the picture's row, not the band's, so the pattern continues
        // unbroken from one band to the next.
        const QRgb* band = &bands[std::size_t(y % th) * std::size_t(w_)];
        QRgb* row = bits_ + y * stride_;
        const std::uint64_t* mask = Mask(y);
        for (int word = 0; word < words_; ++word) {
            const int x0 = word << 6, x1 = std::min(w_, x0 + 64);
            std::uint64_t open = ~mask[word];
            // The last word may reach past the right edge: at width 100 it holds only 36 pixels,
            // and the other bits must be cleared or the loop would write beyond the row.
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

void TImageCanvas::Put(int x, int y, QRgb c) {
    // The cast turns a negative x into a huge value, so one comparison checks both sides. Lines
    // may step outside the band and rely on this test.
    if (unsigned(x) >= unsigned(w_) || y < y0_ || y >= y1_) return;
    std::uint64_t& word = Mask(y)[x >> 6];
    const std::uint64_t bit = std::uint64_t(1) << (x & 63);
    if (word & bit) return;
    word |= bit;
    bits_[y * stride_ + x] = c;
}

// Pixels from..to - 1 of row y that nothing covers yet.
void TImageCanvas::Span(int y, int from, int to, QRgb colour) {
    // There is no bounds check here: the caller must have clipped the run to the picture's width
    // and y to the band.
    QRgb* row = bits_ + y * stride_;
    std::uint64_t* mask = Mask(y);
    for (int x = from; x < to;) {
        const int word = x >> 6, bit = x & 63;
        const int end = std::min(to, (word + 1) << 6);
        const int count = end - x;
        // A run is split at word boundaries: pixels 60 to 69 become bits 60 to 63 of one word and
        // 0 to 5 of the next. A full word is handled apart because shifting a 64-bit value by 64
        // is undefined.
        const std::uint64_t bits =
            (count == 64 ? ~std::uint64_t(0) : ((std::uint64_t(1) << count) - 1)) << bit;
        std::uint64_t open = bits & ~mask[word];
        if (open == bits) {
            std::fill(row + x, row + end, colour);
        } else {
            // Runs of uncovered pixels within the word.
            while (open) {
                // With bits 2, 3, 5 and 6 open, first is 2 and run is 2; pixels 2 and 3 are
                // filled, the bits below 4 cleared, and the next turn finds 5 and 6.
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
void TImageCanvas::Fill(const QPolygon& points, QRgb colour) {
    const int n = int(points.size());
    if (n < 3) return;
    edges_.clear();
    // Starts as an empty range, so an outline with only level edges fills no row.
    int top = y1_, bottom = y0_ - 1;
    for (int i = 0, j = n - 1; i < n; j = i++) {
        const QPoint& a = points[j];
        const QPoint& b = points[i];
        if (a.y() == b.y()) continue; // crosses no row centre
        // Leaving out the lower end means that a corner shared by two edges is not counted twice:
        // an edge from y = 2 to 5 covers rows 2, 3 and 4, and the edge going on from 5 begins at
        // row 5. Each row thus meets an even number of edges.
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
    // active_ points into edges_, so it is emptied before use, and edges_ must not grow or be
    // reordered during the row loop.
    active_.clear();
    const int start = std::max(top, y0_);
    for (int y = start; y <= bottom; ++y) {
        while (next < edges_.size() && edges_[next].First <= y) {
            // An edge that ended above the band is passed over without becoming active.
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
            // Crossings at 2.0 and 5.0 give pixels 2, 3 and 4. Both ends round by the same rule,
            // so spans that meet at a crossing neither overlap nor leave a gap.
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

// A one-pixel line from a to b, both ends included; dotted lines take one pixel in three.
void TImageCanvas::Segment(QPoint a, QPoint b, QRgb colour, QRgb gap, bool dotted) {
    // Only the part near the picture is stepped through.
    TScreenPoint pa{double(a.x()), double(a.y())}, pb{double(b.x()), double(b.y())};
    int skip = 0;
    if (!NearPicture(a) || !NearPicture(b)) {
        TScreenPoint ca = pa, cb = pb;
        if (!ClipTo(ca, cb)) return;
        const int dx = std::abs(b.x() - a.x()), dy = std::abs(b.y() - a.y());
        const int steps = std::max(dx, dy);
        const double along = std::max(std::abs(ca.X - pa.X), std::abs(ca.Y - pa.Y));
        // Steps are counted from the true start a, not from the clipped point, so the pixels and
        // the dot pattern match those of the unclipped line in every band. From x = -1000 to 100
        // on a level line, clipping at -2 gives along = 998 and skip = 997; the spare step at each
        // end allows for rounding.
        skip = std::max(0, int(along) - 1);
        const double left = std::max(std::abs(cb.X - pa.X), std::abs(cb.Y - pa.Y));
        StepLine(a, b, colour, gap, dotted, skip, std::min(steps, int(left) + 1));
        return;
    }
    StepLine(a, b, colour, gap, dotted, 0,
             std::max(std::abs(b.x() - a.x()), std::abs(b.y() - a.y())));
}

bool TImageCanvas::NearPicture(QPoint p) const {
    // Must describe the same box as ClipTo. With both ends inside it, the whole line is inside and
    // needs no clipping.
    return p.x() >= -2 && p.x() <= w_ + 1 && p.y() >= y0_ - 2 && p.y() <= y1_ + 1;
}

bool TImageCanvas::ClipTo(TScreenPoint& a, TScreenPoint& b) const {
    return ClipToBox(a, b, -2, w_ + 1, y0_ - 2, y1_ + 1);
}

// Steps k = first .. last of the line from a to b along its longer axis: the pixel nearest
// the exact point k / steps of the way, halves rounded down, found incrementally.
void TImageCanvas::StepLine(QPoint a, QPoint b, QRgb colour, QRgb gap, bool dotted, int first,
                            int last) {
    const long long dx = b.x() - a.x(), dy = b.y() - a.y();
    const long long steps = std::max(std::abs(dx), std::abs(dy));
    // Also keeps the division below from dividing by zero.
    if (steps == 0) {
        Put(a.x(), a.y(), colour);
        return;
    }
    const long long d = 2 * steps;
    struct TAxis {
        long long q, r, inc;
    };
    auto start = [&](long long origin, long long delta) {
        // At step 0 the general formula reduces to quotient origin and remainder steps, so the
        // division is skipped.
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
    // Each axis keeps 0 <= r < d, with q the pixel. From (0, 0) to (4, 2), d is 8 and y's r starts
    // at 4 and grows by 4 a step, so y runs 0, 1, 1, 2, 2.
    for (int k = first; k <= last; ++k) {
        // Gap pixels are written too, and so cover what lies behind them.
        Put(int(x.q), int(y.q), !dotted || k % 3 == 0 ? colour : gap);
        advance(x);
        advance(y);
    }
}

long long TImageCanvas::FloorDiv(long long a, long long b) {
    // C++ division rounds towards zero, giving -3 for -7 / 2 where the floor is -4. Lines starting
    // left of or above the picture need the floor to keep the remainder from going negative.
    long long q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

} // namespace growsim::render
