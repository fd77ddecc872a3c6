#include "model/Cromosome_u.h"

#include "common/ExactMath.h"

#include <algorithm>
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
// Degrees per radian as the model counts them.
constexpr double kDegreesPerRadian = 57.3;
constexpr double kSeedRadius = 20.0;
constexpr int kSeedPoints = 12;
} // namespace

// ---- Repeat counts ----

namespace {
const TRepeatCounts::TEntry* FindEntry(const TRepeatCounts::TEntry* first,
                                       const TRepeatCounts::TEntry* last, std::int32_t index) {
    return std::lower_bound(first, last, index,
                            [](const auto& entry, std::int32_t i) { return entry.first < i; });
}
} // namespace

std::int32_t TRepeatCounts::operator[](std::int32_t index) const {
    const TEntry* it = FindEntry(begin(), end(), index);
    return it != end() && it->first == index ? it->second : 0;
}

void TRepeatCounts::Increment(std::int32_t index) {
    const auto at = FindEntry(begin(), end(), index) - begin();
    if (at < std::ptrdiff_t(counts_.size()) && counts_[std::size_t(at)].first == index) {
        ++counts_[std::size_t(at)].second;
    } else {
        counts_.insert(counts_.begin() + at, {index, 1});
    }
}

// ---- Bodies ----

TBody::TBody(const TTask& task, const TBody* parent, double x, double y,
             const TCandidates* candidates)
    : X(x), Y(y), RepeatCounts(parent ? parent->RepeatCounts
                                      : TRepeatCounts(std::int32_t(task.ChromosomeCount()))) {
    SelectChromosome(candidates);
}

void TBody::SelectChromosome(const TCandidates* candidates) {
    if (candidates) {
        for (TChromosome* c : *candidates) {
            if (RepeatCounts[c->Index] < c->RepeatLimit) {
                SetChromosome(c);
                return;
            }
        }
    }
    SetChromosome(nullptr);
}

void TBody::SetChromosome(TChromosome* chromosome) {
    Chromosome = chromosome;
    if (chromosome) RepeatCounts.Increment(chromosome->Index);
}

void LinkRing(TBody& body) {
    auto n = TPointRef(body.PointCount());
    for (TPointRef i = 1; i < n; ++i)
        body.SetPrev(i, i - 1);
    body.SetNext(n - 1, 0);
}

void ReversePoints(TBody& body) {
    // Positions are the ring's references, so every neighbour is renamed with its point.
    auto& points = body.Points;
    std::reverse(points.begin(), points.end());
    auto last = TPointRef(points.size()) - 1;
    for (TBodyPoint& p : points) {
        if (p.Prev != kNoPoint) p.Prev = last - p.Prev;
        if (p.Next != kNoPoint) p.Next = last - p.Next;
    }
}

double CentroidAngle(const TBody& body) {
    double sx = 0.0, sy = 0.0;
    for (const TBodyPoint& p : body.Points) {
        sx += p.X;
        sy += p.Y;
    }
    if (body.Points.empty()) return 0.0;
    auto n = double(body.Points.size());
    double mx = sx / n;
    double my = sy / n;
    return ExactAtan2(mx - body.X, my - body.Y);
}

double OutlineArea(const TBody& body) {
    double twiceArea = 0.0;
    TPointRef p = 0;
    for (std::size_t k = 0; k < body.PointCount(); ++k) {
        const TBodyPoint& a = body.Points[std::size_t(p)];
        const TBodyPoint& b = body.Points[std::size_t(a.Next)];
        twiceArea += a.X * b.Y - b.X * a.Y;
        p = a.Next;
    }
    return std::abs(twiceArea) / 2.0;
}

double OutlinePerimeter(const TBody& body) {
    double length = 0.0;
    TPointRef p = 0;
    for (std::size_t k = 0; k < body.PointCount(); ++k) {
        const TBodyPoint& a = body.Points[std::size_t(p)];
        length += Distance(a, body.Points[std::size_t(a.Next)]);
        p = a.Next;
    }
    return length;
}

// ---- Growth ----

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

// ---- The simulation ----

TRandom& ProcessRandom() {
    static TRandom random;
    return random;
}

TTask::~TTask() {
    // Bodies go before the chromosomes they refer to.
    Bodies.clear();
    Chromosomes.clear();
}

void TTask::AddBody(std::unique_ptr<TBody> body) {
    if (body->Chromosome) TotalEWeight += body->Chromosome->EWeight;
    Bodies.push_back(std::move(body));
}

std::size_t TTask::AddChromosome(std::unique_ptr<TChromosome> chromosome) {
    chromosome->Index = std::int32_t(Chromosomes.size());
    Chromosomes.push_back(std::move(chromosome));
    return Chromosomes.size() - 1;
}

void TTask::ClearBodies() {
    Bodies.clear();
    TotalEWeight = 0;
}

TBody& TTask::Seed(std::size_t index) {
    ClearBodies();
    auto body = std::make_unique<TBody>(*this, nullptr, 0.0, 0.0, nullptr);
    body->SetChromosome(&GetChromosome(index));
    TBody& seed = *body;
    AddBody(std::move(body));
    seed.Points.reserve(kSeedPoints);
    for (int k = 0; k < kSeedPoints; ++k) {
        double theta = double(30 * k) / kDegreesPerRadian;
        double sine, cosine;
        ExactSinCos(theta, sine, cosine);
        seed.AddPoint(TBodyPoint(false, kSeedRadius * sine, kSeedRadius * cosine));
    }
    LinkRing(seed);
    return seed;
}

void TTask::Step(double energy) {
    ripe_.clear();
    const std::size_t n = Bodies.size();
    // Bodies lie scattered on the heap: while one grows, ask for a body further ahead and for
    // the points of a body asked for earlier.
    constexpr std::size_t kAhead = 16;
    for (std::size_t i = 0; i < n; ++i) {
        if (i + kAhead < n) __builtin_prefetch(Bodies[i + kAhead].get());
        if (i + kAhead / 2 < n) __builtin_prefetch(Bodies[i + kAhead / 2]->Points.data());
        TBody* body = Bodies[i].get();
        if (!body->Chromosome) continue;
        const TChromosome& c = *body->Chromosome;
        double share = (double(c.EWeight) * energy) / double(TotalEWeight);
        Grow(*body, share);
        if (body->Energy >= double(c.Threshold)) {
            TotalEWeight -= c.EWeight;
            ripe_.push_back(std::move(Bodies[i]));
        }
    }
    if (ripe_.empty()) return;
    Bodies.erase(std::remove(Bodies.begin(), Bodies.end(), nullptr), Bodies.end());
    for (auto& body : ripe_)
        Divide(std::move(body));
    ripe_.clear();
}

void TTask::Divide(std::unique_ptr<TBody> body) {
    body->Energy = 0.0;
    const std::size_t links = body->Chromosome->ConnectionCount();
    if (links == 0) {
        body->SetChromosome(nullptr);
        body->DirX = 0.0;
        body->DirY = 0.0;
        AddBody(std::move(body));
    } else if (links == 1) {
        body->SelectChromosome(&body->Chromosome->GetConnection(0).Targets);
        AddBody(std::move(body));
    } else {
        Split(std::move(body));
    }
}

TBodyPoint CutAlong(TCut& cut, double x) {
    TBodyPoint p = cut.Points[cut.Head++];
    double cx, cy;
    for (;;) {
        if (cut.Empty()) {
            cx = p.X;
            cy = p.Y;
            break;
        }
        const TBodyPoint& q = cut.Front();
        double a = Distance(p, q);
        if (a >= x) {
            double t = a == 0.0 ? 0.0 : x / a;
            cx = (1.0 - t) * p.X + t * q.X;
            cy = (1.0 - t) * p.Y + t * q.Y;
            break;
        }
        x -= a;
        p = q;
        ++cut.Head;
    }
    // The cut now starts at the cut point; at least one entry before Head is free to hold it.
    cut.Points[--cut.Head] = TBodyPoint(false, cx, cy);
    return TBodyPoint(false, cx, cy);
}

std::unique_ptr<TBody> MakeChild(const TTask& task, const TBody& old, TCut& cut,
                                 const TCandidates& candidates, double length) {
    auto child = std::make_unique<TBody>(task, &old, 0.0, 0.0, &candidates);
    double rounded = RoundHalfEven(length / 10.0 + 1.0);
    auto count = rounded < 2.0 ? std::size_t(2) : std::size_t(rounded);
    double step = length / double(count);
    child->Points.reserve(count + 1);
    child->AddPoint(cut.Front().Clone());
    for (std::size_t i = 0; i < count; ++i)
        child->AddPoint(CutAlong(cut, step));
    TBodyPoint& first = child->Points.front();
    TBodyPoint& last = child->Points.back();
    first.Fixed = true;
    last.Fixed = true;
    child->X = (last.X + first.X) / 2.0;
    child->Y = (last.Y + first.Y) / 2.0;
    return child;
}

void TTask::Split(std::unique_ptr<TBody> body) {
    const std::vector<TBodyPoint>& pts = body->Points;
    const std::size_t n = pts.size();

    // S1: a free start point; the cut below does not depend on it, but the draw counts.
    TPointRef start;
    do {
        start = TPointRef(random_->RandomBelow(std::uint32_t(n)));
    } while (pts[std::size_t(start)].Fixed);

    // S2: the free run backward from the start point (collected in reverse).
    walk_.clear();
    TPointRef cur = start;
    while (!pts[std::size_t(cur)].Fixed && walk_.size() < n) {
        walk_.push_back(cur);
        cur = pts[std::size_t(cur)].Prev;
    }
    std::reverse(walk_.begin(), walk_.end());
    // S3: the fixed run, A then B.
    TPointRef fixedRun[2] = {kNoPoint, kNoPoint};
    std::size_t fixedCount = 0;
    while (pts[std::size_t(cur)].Fixed && fixedCount < n) {
        if (fixedCount < 2) fixedRun[fixedCount] = cur;
        ++fixedCount;
        cur = pts[std::size_t(cur)].Prev;
    }
    const bool hasFixed = fixedCount > 0;
    if (fixedCount == 1) fixedRun[1] = fixedRun[0];
    // S4: the free run forward.
    cur = pts[std::size_t(start)].Next;
    while (!pts[std::size_t(cur)].Fixed && walk_.size() < n) {
        walk_.push_back(cur);
        cur = pts[std::size_t(cur)].Next;
    }

    // S5: the cut's ends.
    TCut& cut = cut_;
    cut.Points.clear();
    cut.Head = 0;
    if (!hasFixed) {
        // The whole outline, opened at the first listed point and run against the ring.
        cut.Points.reserve(n + 1);
        TPointRef p = 0;
        for (std::size_t k = 0; k < n; ++k) {
            cut.Points.push_back(pts[std::size_t(p)]);
            p = pts[std::size_t(p)].Prev;
        }
        cut.Points.push_back(cut.Points.front().Clone());
    } else {
        cut.Points.reserve(walk_.size() + 2);
        cut.Points.push_back(pts[std::size_t(fixedRun[0])].Clone());
        for (TPointRef p : walk_)
            cut.Points.push_back(pts[std::size_t(p)]);
        cut.Points.push_back(pts[std::size_t(fixedRun[1])].Clone());
    }
    const TBodyPoint anchorA = hasFixed ? pts[std::size_t(fixedRun[0])] : TBodyPoint(false, 0, 0);
    const TBodyPoint anchorB = hasFixed ? pts[std::size_t(fixedRun[1])] : TBodyPoint(false, 0, 0);

    // S6: the cut's length, summed in cut order.
    double total = 0.0;
    for (std::size_t k = 1; k < cut.Points.size(); ++k)
        total += Distance(cut.Points[k - 1], cut.Points[k]);

    // S7: one child per link, along consecutive stretches of the cut.
    const TChromosome& chromosome = *body->Chromosome;
    const std::size_t links = chromosome.ConnectionCount();
    const std::size_t firstChild = Bodies.size();
    for (std::size_t k = 0; k < links; ++k) {
        const TChromosomeConnection& link = chromosome.GetConnection(k);
        double length = (double(link.DWeight) * total) / double(chromosome.TotalDWeight);
        AddBody(MakeChild(*this, *body, cut, link.Targets, length));
    }
    auto child = [&](std::size_t k) -> TBody& { return *Bodies[firstChild + k]; };

    // S8: the inactive remnant between the chords.
    if (hasFixed || links > 2) {
        auto remnant = std::make_unique<TBody>(*this, body.get(), body->X, body->Y, nullptr);
        remnant->Points.reserve(links + 1);
        for (std::size_t k = 0; k < links; ++k)
            remnant->AddPoint(child(k).Points.front().Clone());
        remnant->AddPoint(child(links - 1).Points.back().Clone());
        LinkRing(*remnant);
        AddBody(std::move(remnant));
    }

    // S9 to S11: orientation, direction and ring of every child.
    for (std::size_t k = 0; k < links; ++k) {
        TBody& c = child(k);
        if (c.Chromosome) {
            const TBodyPoint& first = c.Points.front();
            bool reverse;
            if (hasFixed) {
                reverse = Distance(first, anchorB) < Distance(first, anchorA);
            } else {
                const TBody& c0 = child(0);
                reverse = k != 0 &&
                          Distance(first, c0.Points.back()) > Distance(first, c0.Points.front());
            }
            if (reverse) ReversePoints(c);

            const TBodyPoint& f = c.Points.front();
            double h = hasFixed ? ExactAtan2(c.X - body->X, c.Y - body->Y) : CentroidAngle(c);
            TVector dir;
            ExactSinCos(h, dir.X, dir.Y);
            const std::int32_t a = chromosome.GetConnection(k).Angle;
            if (a != 0) {
                const double turn = double(a) / kDegreesPerRadian;
                TVector turnedDir;
                ExactSinCos(h + turn, turnedDir.X, turnedDir.Y);
                TBodyPoint turned(false, c.X + turnedDir.X, c.Y + turnedDir.Y);
                TBodyPoint straight(false, c.X + dir.X, c.Y + dir.Y);
                double dt = Distance(turned, f);
                double ds = Distance(straight, f);
                if ((dt < ds && a > 0) || (dt > ds && a < 0)) {
                    h = h - turn;
                    ExactSinCos(h, dir.X, dir.Y);
                } else {
                    h = h + turn;
                    dir = turnedDir; // the direction of this very angle, drawn above
                }
            }
            c.DirX = dir.X;
            c.DirY = dir.Y;
        }
        LinkRing(c);
    }
    // S12: the old body and every point of the cut go; the children own points of their own.
}

} // namespace growsim
