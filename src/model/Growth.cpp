// Growth of one body: the direction rule, the move of the free points (in lanes: GrowthLanes*.cpp,
// the width measured at the first cycle) and the split of long edges.
#include "model/Cromosome_u.h"
#include "model/GrowthLanes.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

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

std::atomic<int> growthLanes{0}; // 0: not forced, the fastest as measured

// The midpoint of the edge from a to its ring neighbour b, appended: ... b -> m -> a ... where
// b is a's Prev, ... a -> m -> b ... otherwise.
[[gnu::noinline]] void InsertMidpoint(TPointRef a, TPointRef b, TBody& body) {
    const TBodyPoint pa = body.Points[std::size_t(a)];
    const TBodyPoint pb = body.Points[std::size_t(b)];
    bool bIsPrev = pa.Prev == b;
    TPointRef m = body.AddPoint(TBodyPoint(false, (pa.X + pb.X) / 2.0, (pa.Y + pb.Y) / 2.0));
    if (bIsPrev) {
        body.SetPrev(a, m);
        body.SetNext(b, m);
    } else {
        body.SetNext(a, m);
        body.SetPrev(b, m);
    }
}

} // namespace

bool GrowthDirection(const TBodyPoint& point, const TBody& body, TVector& direction) {
    return DirectionAt(point.X, point.Y, MoveRuleOf(body, 0.0), direction);
}

namespace {

// What the processor has, less what GROWSIM_MAX_LANES hides (1, 2, 4 or 8: no wider than
// that), so that a machine without the wider lanes can be tried out on one with them.
int ProcessorGrowthLanes() {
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

int HiddenAbove() {
    const char* text = std::getenv("GROWSIM_MAX_LANES");
    if (!text) return 8;
    const std::string value(text);
    for (int lanes : {1, 2, 4, 8})
        if (value == std::to_string(lanes)) return lanes;
    return 8; // not a width: hides nothing (the runner refuses it)
}

// A small colony's worth of bodies as the cycle meets them: children of nine points whose two
// ends are fixed, some with a direction; a few larger free outlines; one long one. Each with
// the room a store gives it.
struct TCalibration {
    struct TPoints {
        std::vector<double> X, Y; // the room
        std::vector<std::uint8_t> Fixed;
        std::size_t Count = 0;
    };
    std::vector<TPoints> Bodies;
    std::vector<TMoveRule> Rules;

    TCalibration() {
        std::uint32_t state = 12345;
        auto next = [&] {
            state = state * 1664525u + 1013904223u;
            return double(state >> 8) / double(1 << 24) - 0.5;
        };
        auto add = [&](std::size_t n, bool ends, bool directed) {
            TPoints points;
            for (std::size_t k = 0; k < n; ++k) {
                points.Fixed.push_back(ends && (k == 0 || k + 1 == n));
                points.X.push_back(40.0 * next());
                points.Y.push_back(40.0 * next());
            }
            points.Count = n;
            const std::size_t room = TBodyPoints::RoomFor(n);
            points.X.resize(room, 0.0);
            points.Y.resize(room, 0.0);
            points.Fixed.resize(room, 1);
            Bodies.push_back(std::move(points));
            TMoveRule rule{next(), next(), !directed, 0.0, 0.0, 0.0, 1e-9};
            if (directed) rule = {rule.CX, rule.CY, false, 0.5, 0.3, 0.4, 1e-9};
            Rules.push_back(rule);
        };
        for (int k = 0; k < 48; ++k)
            add(9, true, k % 2 == 0);
        for (int k = 0; k < 4; ++k)
            add(40, false, k % 2 == 0);
        add(200, false, false);
    }

    // The least of a few timings of the move over all the bodies, sixteen times over.
    double Time(TMoveFreePoints move) {
        using TClock = std::chrono::steady_clock;
        const auto start = TClock::now();
        for (int round = 0; round < 16; ++round)
            for (std::size_t b = 0; b < Bodies.size(); ++b) {
                TVector direction{0.0, 0.0};
                TPoints& p = Bodies[b];
                move(p.X.data(), p.Y.data(), p.Fixed.data(), p.Count, p.X.size(), Rules[b],
                     direction);
            }
        return std::chrono::duration<double>(TClock::now() - start).count();
    }
};

// Every width there is, timed in turn a few times over on the calibration bodies; the widest
// wins only where it is clearly faster than the narrower ones, since a wide group gains nothing
// on the short runs of free points that most bodies have.
int FastestGrowthLanes() {
    std::vector<int> widths;
    for (int lanes : {1, 2, 4, 8})
        if (lanes <= WidestGrowthLanes()) widths.push_back(lanes);
    if (widths.size() == 1) return widths[0];
    TCalibration calibration;
    std::vector<double> best(widths.size(), 1e300);
    for (int round = 0; round < 7; ++round)
        for (std::size_t w = 0; w < widths.size(); ++w)
            best[w] = std::min(best[w], calibration.Time(MoverOf(widths[w])));
    std::size_t chosen = 0;
    for (std::size_t w = 1; w < widths.size(); ++w)
        if (best[w] < 0.97 * best[chosen]) chosen = w;
    return widths[chosen];
}

} // namespace

int WidestGrowthLanes() {
    static const int widest = std::min(ProcessorGrowthLanes(), HiddenAbove());
    return widest;
}

bool GrowthLanesHiddenAboveValid() {
    const char* text = std::getenv("GROWSIM_MAX_LANES");
    return !text || HiddenAbove() != 8 || std::string(text) == "8";
}

int MeasuredGrowthLanes() {
    static const int lanes = FastestGrowthLanes();
    return lanes;
}

bool SetGrowthLanes(int lanes) {
    if (lanes != 0 &&
        ((lanes != 1 && lanes != 2 && lanes != 4 && lanes != 8) || lanes > WidestGrowthLanes()))
        return false;
    growthLanes.store(lanes, std::memory_order_relaxed);
    return true;
}

int ForcedGrowthLanes() {
    return growthLanes.load(std::memory_order_relaxed);
}

int GrowthLanes() {
    int lanes = growthLanes.load(std::memory_order_relaxed);
    return lanes == 0 ? MeasuredGrowthLanes() : lanes;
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
    MoveOutline(body, d);
    SplitLongEdges(body);
}

namespace {
// A ring's points as growth changes them; `more(count, room)` moves them where `room` points
// fit and points the arrays there.
struct TGrowth {
    double* X;
    double* Y;
    TPointRef* Next;
    TPointRef* Prev;
    std::uint8_t* Fixed;
    std::size_t Room;
};

void MovePoints(double* x, double* y, const std::uint8_t* fixed, std::size_t n, std::size_t room,
                const TMoveRule& rule) {
    TVector direction{0.0, 0.0};
    MoverOf(GrowthLanes())(x, y, fixed, n, room, rule, direction);
}

// Each point's edge to its Prev, split at its midpoint m when long: ... prev -> m -> p ....
// Only p's Prev changes, so the tests further on read what they would have read before; the
// midpoints lie beyond n and wait for the next cycle.
template <typename More> std::size_t SplitPoints(TGrowth g, std::size_t n, More more) {
    std::size_t count = n;
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t b = std::size_t(g.Prev[i]);
        if (g.Fixed[i] && g.Fixed[b]) continue;
        double dx = g.X[i] - g.X[b];
        double dy = g.Y[i] - g.Y[b];
        if (!(dx * dx + dy * dy >= kSplitSquare)) continue;
        // Room for what the rest of the ring could still add.
        if (count == g.Room) g = more(count, TBodyPoints::RoomFor(count + (n - i)));
        const std::size_t m = count++;
        g.X[m] = (g.X[i] + g.X[b]) / 2.0;
        g.Y[m] = (g.Y[i] + g.Y[b]) / 2.0;
        g.Fixed[m] = 0;
        g.Prev[i] = TPointRef(m);
        g.Next[m] = TPointRef(i);
        g.Next[b] = TPointRef(m);
        g.Prev[m] = TPointRef(b);
    }
    return count;
}

TGrowth GrowthOf(TPointStore& store, std::size_t first, std::size_t room) {
    return TGrowth{store.X() + first,    store.Y() + first,     store.Next() + first,
                   store.Prev() + first, store.Fixed() + first, room};
}

TGrowth GrowthOf(TBodyPoints& points) {
    return TGrowth{points.X(),    points.Y(),     points.Next(),
                   points.Prev(), points.Fixed(), points.Room()};
}
} // namespace

void MoveOutline(TBody& body, double d) {
    TBodyPoints& points = body.Points;
    MovePoints(points.X(), points.Y(), points.Fixed(), points.size(), points.Room(),
               MoveRuleOf(body, d));
}

void SplitLongEdges(TBody& body) {
    TBodyPoints& points = body.Points;
    const std::size_t count =
        SplitPoints(GrowthOf(points), points.size(), [&](std::size_t count, std::size_t room) {
            points.GrowInto(count);
            points.reserve(room);
            return GrowthOf(points);
        });
    points.GrowInto(count);
}

void MoveBlock(const TPointBlock& block, const TBody& body, double d) {
    const TPointStore& store = *block.Store;
    MovePoints(store.X() + block.First, store.Y() + block.First, store.Fixed() + block.First,
               block.Count, block.Room, MoveRuleOf(body, d));
}

bool SplitBlock(TPointBlock& block, TPointStore* spill, std::size_t* released) {
    bool moved = false;
    const std::size_t count =
        SplitPoints(GrowthOf(*block.Store, block.First, block.Room), block.Count,
                    [&](std::size_t count, std::size_t room) {
                        TPointStore& to = spill ? *spill : *block.Store;
                        const std::size_t first = to.Allocate(room); // may move `to`'s arrays
                        to.CopyIn(first, *block.Store, block.First, count);
                        if (released)
                            *released += block.Room;
                        else
                            block.Store->GiveBack(block.Room);
                        block = TPointBlock{&to, first, std::uint32_t(count), std::uint32_t(room)};
                        moved = true;
                        return GrowthOf(to, first, room);
                    });
    block.Count = std::uint32_t(count);
    return moved;
}

} // namespace growsim
