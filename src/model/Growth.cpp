// Growth of one body: the direction rule, the move of the free points (two at a time where
// the processor has two lanes) and the split of long edges. Only +, -, *, / and sqrt, each
// rounded on its own, so every lane gives the scalar rule's very bits.
#include "model/Cromosome_u.h"

#include <cmath>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace growsim {

namespace {
// An edge of this length or longer is split by growth.
constexpr double kSplitLength = 10.0;
// The square root is correctly rounded and never decreasing, so sqrt(q) >= 10 holds exactly
// for the squared lengths q from the least double whose root rounds to 10 on: comparing q with
// it decides a split exactly as comparing the length would, without taking the root.
const double kSplitSquare = [] {
    double q = kSplitLength * kSplitLength;
    while (std::sqrt(std::nextafter(q, 0.0)) >= kSplitLength)
        q = std::nextafter(q, 0.0);
    return q;
}();
} // namespace

namespace {

// The direction rule of GrowthDirection with the body's part read once per body: the outward
// unit vector, blended with the body's direction when it has one.
struct TDirectionRule {
    double CX, CY;    // the centre
    bool Outward;     // no body direction: purely outward
    double S, DX, DY; // Spherical, and (1 - s) times the body's direction

    explicit TDirectionRule(const TBody& body)
        : CX(body.X), CY(body.Y), Outward(body.DirX == 0.0 && body.DirY == 0.0), S(0), DX(0),
          DY(0) {
        if (!Outward) {
            S = body.Chromosome->Spherical;
            DX = (1.0 - S) * body.DirX;
            DY = (1.0 - S) * body.DirY;
        }
    }

    bool operator()(const TBodyPoint& point, TVector& direction) const {
        double dx = point.X - CX;
        double dy = point.Y - CY;
        double r = std::sqrt(dx * dx + dy * dy);
        if (r == 0.0) return false;
        double ux = dx / r;
        double uy = dy / r;
        if (Outward) {
            direction = {ux, uy};
            return true;
        }
        double bx = S * ux + DX;
        double by = S * uy + DY;
        double l = std::sqrt(bx * bx + by * by);
        direction = l != 0.0 ? TVector{bx / l, by / l} : TVector{bx, by};
        return true;
    }
};

// The split itself, once SplitEdge has found the edge long enough.
[[gnu::noinline]] void InsertMidpoint(TPointRef a, TPointRef b, TBody& body) {
    const TBodyPoint& pa = body.Points[std::size_t(a)];
    const TBodyPoint& pb = body.Points[std::size_t(b)];
    bool bIsPrev = pa.Prev == b;
    TPointRef m = body.AddPoint(TBodyPoint(false, (pa.X + pb.X) / 2.0, (pa.Y + pb.Y) / 2.0));
    if (bIsPrev) { // ... b -> m -> a ...
        body.SetPrev(a, m);
        body.SetNext(b, m);
    } else { // ... a -> m -> b ...
        body.SetNext(a, m);
        body.SetPrev(b, m);
    }
}

} // namespace

bool GrowthDirection(const TBodyPoint& point, const TBody& body, TVector& direction) {
    return TDirectionRule(body)(point, direction);
}

void SplitEdge(TPointRef a, TPointRef b, TBody& body) {
    if (Distance(body.Points[std::size_t(a)], body.Points[std::size_t(b)]) >= kSplitLength)
        InsertMidpoint(a, b, body);
}

void Grow(TBody& body, double share) {
    const std::size_t n = body.PointCount();
    const double d = share / double(n);
    body.Energy += d;

    const TDirectionRule rule(body);
    TVector direction{0.0, 0.0};
    TBodyPoint* points = body.Points.data();
    auto move = [&](TBodyPoint& p) {
        if (p.Fixed) return;
        rule(p, direction);
        p.X += direction.X * d;
        p.Y += direction.Y * d;
    };
    std::size_t i = 0;
#if defined(__SSE2__)
    // Two free points at a time. Square roots, quotients, products and sums are exactly
    // rounded in both lanes, so each point gets the very value of the scalar rule; a pair with
    // a point at the centre or a cancelling blend takes the scalar path.
    const __m128d cx = _mm_set1_pd(rule.CX), cy = _mm_set1_pd(rule.CY);
    const __m128d s = _mm_set1_pd(rule.S), bdx = _mm_set1_pd(rule.DX), bdy = _mm_set1_pd(rule.DY);
    const __m128d step = _mm_set1_pd(d), zero = _mm_setzero_pd();
    // Pairs of consecutive free points in list order; fixed points neither move nor change
    // the direction carried from point to point, so skipping them keeps the order.
    auto nextFree = [&](std::size_t from) {
        while (from < n && points[from].Fixed)
            ++from;
        return from;
    };
    for (i = nextFree(0); i < n;) {
        const std::size_t j = nextFree(i + 1);
        if (j >= n) break;
        TBodyPoint& p0 = points[i];
        TBodyPoint& p1 = points[j];
        i = nextFree(j + 1);
        const __m128d a = _mm_loadu_pd(&p0.X), b = _mm_loadu_pd(&p1.X);
        const __m128d xs = _mm_unpacklo_pd(a, b), ys = _mm_unpackhi_pd(a, b);
        const __m128d dx = _mm_sub_pd(xs, cx), dy = _mm_sub_pd(ys, cy);
        const __m128d r2 = _mm_add_pd(_mm_mul_pd(dx, dx), _mm_mul_pd(dy, dy));
        if (_mm_movemask_pd(_mm_cmpeq_pd(r2, zero))) {
            move(p0);
            move(p1);
            continue;
        }
        const __m128d r = _mm_sqrt_pd(r2);
        __m128d vx = _mm_div_pd(dx, r), vy = _mm_div_pd(dy, r);
        if (!rule.Outward) {
            const __m128d bx = _mm_add_pd(_mm_mul_pd(s, vx), bdx);
            const __m128d by = _mm_add_pd(_mm_mul_pd(s, vy), bdy);
            const __m128d l2 = _mm_add_pd(_mm_mul_pd(bx, bx), _mm_mul_pd(by, by));
            if (_mm_movemask_pd(_mm_cmpeq_pd(l2, zero))) {
                move(p0);
                move(p1);
                continue;
            }
            const __m128d l = _mm_sqrt_pd(l2);
            vx = _mm_div_pd(bx, l);
            vy = _mm_div_pd(by, l);
        }
        const __m128d nx = _mm_add_pd(xs, _mm_mul_pd(vx, step));
        const __m128d ny = _mm_add_pd(ys, _mm_mul_pd(vy, step));
        _mm_storeu_pd(&p0.X, _mm_unpacklo_pd(nx, ny));
        _mm_storeu_pd(&p1.X, _mm_unpackhi_pd(nx, ny));
        direction = {_mm_cvtsd_f64(_mm_unpackhi_pd(vx, vx)),
                     _mm_cvtsd_f64(_mm_unpackhi_pd(vy, vy))};
    }
#endif
    for (; i < n; ++i)
        move(points[i]);

    // Midpoints appended here lie beyond n and wait for the next cycle.
    for (i = 0; i < n; ++i) {
        const TBodyPoint& p = body.Points[i];
        const TBodyPoint& prev = body.Points[std::size_t(p.Prev)];
        if (p.Fixed && prev.Fixed) continue;
        double dx = p.X - prev.X;
        double dy = p.Y - prev.Y;
        if (dx * dx + dy * dy >= kSplitSquare) InsertMidpoint(TPointRef(i), p.Prev, body);
    }
}

} // namespace growsim
