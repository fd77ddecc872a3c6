// Growth of one body: the direction rule, the move of the free points (in lanes, as wide as
// the processor has: GrowthLanes*.cpp) and the split of long edges.
#include "model/Cromosome_u.h"
#include "model/GrowthLanes.h"

#include <atomic>
#include <cmath>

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

// The part of the direction rule read once per body.
TMoveRule MoveRuleOf(const TBody& body, double step) {
    TMoveRule rule{body.X, body.Y, body.DirX == 0.0 && body.DirY == 0.0, 0.0, 0.0, 0.0, step};
    if (!rule.Outward) {
        rule.S = body.Chromosome->Spherical;
        rule.DX = (1.0 - rule.S) * body.DirX;
        rule.DY = (1.0 - rule.S) * body.DirY;
    }
    return rule;
}

TMoveFreePoints MoverOf(int lanes) {
    switch (lanes) {
#if defined(__x86_64__)
    case 8:
        return MoveFreePoints8;
    case 4:
        return MoveFreePoints4;
#endif
#if defined(__SSE2__)
    case 2:
        return MoveFreePoints2;
#endif
    default:
        return MoveFreePoints1;
    }
}

std::atomic<int> growthLanes{0}; // 0: not chosen yet, the widest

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
    return DirectionAt(point, MoveRuleOf(body, 0.0), direction);
}

int WidestGrowthLanes() {
#if defined(__x86_64__)
    if (__builtin_cpu_supports("avx512f")) return 8;
    if (__builtin_cpu_supports("avx2")) return 4;
#endif
#if defined(__SSE2__)
    return 2;
#else
    return 1;
#endif
}

bool SetGrowthLanes(int lanes) {
    if (lanes == 0) lanes = WidestGrowthLanes();
    if ((lanes != 1 && lanes != 2 && lanes != 4 && lanes != 8) || lanes > WidestGrowthLanes())
        return false;
    growthLanes.store(lanes, std::memory_order_relaxed);
    return true;
}

int GrowthLanes() {
    int lanes = growthLanes.load(std::memory_order_relaxed);
    return lanes == 0 ? WidestGrowthLanes() : lanes;
}

void SplitEdge(TPointRef a, TPointRef b, TBody& body) {
    if (Distance(body.Points[std::size_t(a)], body.Points[std::size_t(b)]) >= kSplitLength)
        InsertMidpoint(a, b, body);
}

void Grow(TBody& body, double share) {
    const double d = share / double(body.PointCount());
    body.Energy += d;
    GrowBy(body, d);
}

void GrowBy(TBody& body, double d) {
    const std::size_t n = body.PointCount();
    TVector direction{0.0, 0.0};
    MoverOf(GrowthLanes())(body.Points.data(), n, MoveRuleOf(body, d), direction);

    // Midpoints appended here lie beyond n and wait for the next cycle.
    for (std::size_t i = 0; i < n; ++i) {
        const TBodyPoint& p = body.Points[i];
        const TBodyPoint& prev = body.Points[std::size_t(p.Prev)];
        if (p.Fixed && prev.Fixed) continue;
        double dx = p.X - prev.X;
        double dy = p.Y - prev.Y;
        if (dx * dx + dy * dy >= kSplitSquare) InsertMidpoint(TPointRef(i), p.Prev, body);
    }
}

} // namespace growsim
