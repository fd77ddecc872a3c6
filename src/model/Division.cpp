// Division of a ripe body: it stops, turns into another kind, or is cut along its outline
// into one child per link around an inactive remnant; and the cycle's division of all its ripe
// bodies, which leave the list and whose results join it.
#include "model/Cromosome_u.h"

#include "common/ExactMath.h"
#include "common/Workers.h"

#include <algorithm>
#include <new>

namespace growsim {

namespace {
constexpr double kMaxChildPoints = 2147483646.0; // the last point of a child comes on top
// From this many ripe bodies in a cycle on the threads, they are cut side by side.
constexpr std::size_t kRipeOnThreads = 32;
// Measured (a population of 10^5 and 10^6 bodies on 8 and 15 threads): from this many bodies
// after the first ripe one, the list closes its gaps on the threads, in jobs of at most
// kBodiesPerMove bodies.
constexpr std::size_t kBodiesMovedOnThreads = 32768;
constexpr std::size_t kBodiesPerMove = 8192;
} // namespace

void TTask::Divide(std::unique_ptr<TBody> body) {
    Settle(std::move(body));
    indexStale_ = true;
}

void TTask::Settle(std::unique_ptr<TBody> body) {
    body->Energy = 0.0;
    const std::size_t links = body->Chromosome->ConnectionCount();
    if (links == 0) {
        body->SetChromosome(nullptr);
        body->DirX = 0.0;
        body->DirY = 0.0;
        Ended(*body, TFate::Spent);
        Append(std::move(body));
    } else if (links == 1) {
        const std::int32_t from = body->Chromosome->Index;
        body->SelectChromosome(&body->Chromosome->GetConnection(0).Targets);
        if (keepLineage_) {
            const std::int32_t to = body->Chromosome ? body->Chromosome->Index : -1;
            if (to != from) turns_.push_back(TTurn{body->Id, Cycle, from, to});
            if (to < 0) Ended(*body, TFate::Spent);
        }
        Append(std::move(body));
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
                                 const TCandidates& candidates, double length,
                                 TPointStore* points) {
    auto child = std::make_unique<TBody>(task, &old, 0.0, 0.0, &candidates);
    double rounded = RoundHalfEven(length / 10.0 + 1.0);
    // A ring's links hold positions up to 2^31 - 1, and a child of more points than that would
    // need some 50 GB: out of reach, and said as any want of memory is (a length that is not
    // a number, from coordinates far beyond any run's, likewise).
    if (!(rounded < kMaxChildPoints)) throw std::bad_alloc();
    auto count = rounded < 2.0 ? std::size_t(2) : std::size_t(rounded);
    double step = length / double(count);
    if (points)
        child->Points.StartIn(*points, count + 1);
    else
        child->Points.reserve(count + 1);
    child->AddPoint(cut.Front().Clone());
    for (std::size_t i = 0; i < count; ++i)
        child->AddPoint(CutAlong(cut, step));
    const std::size_t end = child->Points.size() - 1;
    child->Points.SetFixed(0, true);
    child->Points.SetFixed(end, true);
    const TBodyPoint first = child->Points.front();
    const TBodyPoint last = child->Points.back();
    child->X = (last.X + first.X) / 2.0;
    child->Y = (last.Y + first.Y) / 2.0;
    return child;
}

namespace {

// The draw of a free start point on the outline. Where the outline is cut does not depend on
// the point drawn, but the draw counts: the generator's state moves on.
TPointRef DrawStartPoint(const TBody& body, TRandom& random) {
    const TPointsView pts = body.Points.View();
    TPointRef start;
    do {
        start = TPointRef(random.RandomBelow(std::uint32_t(pts.Count)));
    } while (pts.Fixed[std::size_t(start)]);
    return start;
}

// The free stretch of the outline around `start`, in ring order, and the fixed points that
// close it: the first met walking backward (A) and its ring neighbour (B); both are the same
// point when only one is fixed, and there are none on an outline with no fixed point.
struct TOutlineWalk {
    bool HasFixed = false;
    TPointRef A = kNoPoint, B = kNoPoint;
};

TOutlineWalk WalkFreeStretch(const TBody& body, TPointRef start, std::vector<TPointRef>& walk) {
    const TPointsView pts = body.Points.View();
    const std::size_t n = pts.Count;
    // Backward from the start (collected in reverse), then the fixed run, then forward.
    walk.clear();
    TPointRef cur = start;
    while (!pts.Fixed[std::size_t(cur)] && walk.size() < n) {
        walk.push_back(cur);
        cur = pts.Prev[std::size_t(cur)];
    }
    std::reverse(walk.begin(), walk.end());
    TOutlineWalk w;
    std::size_t fixedCount = 0;
    while (pts.Fixed[std::size_t(cur)] && fixedCount < n) {
        if (fixedCount == 0) w.A = cur;
        if (fixedCount == 1) w.B = cur;
        ++fixedCount;
        cur = pts.Prev[std::size_t(cur)];
    }
    w.HasFixed = fixedCount > 0;
    if (fixedCount == 1) w.B = w.A;
    cur = pts.Next[std::size_t(start)];
    while (!pts.Fixed[std::size_t(cur)] && walk.size() < n) {
        walk.push_back(cur);
        cur = pts.Next[std::size_t(cur)];
    }
    return w;
}

// The open polyline the children are laid along: from A over the free stretch to B, or, on an
// outline with no fixed point, the whole outline opened at the first listed point and run
// against the ring, back to a copy of its start.
void LayOutCut(const TBody& body, const TOutlineWalk& w, const std::vector<TPointRef>& walk,
               TCut& cut) {
    const TBodyPoints& pts = body.Points;
    cut.Points.clear();
    cut.Head = 0;
    if (!w.HasFixed) {
        const std::size_t n = pts.size();
        cut.Points.reserve(n + 1);
        TPointRef p = 0;
        for (std::size_t k = 0; k < n; ++k) {
            cut.Points.push_back(pts[std::size_t(p)]);
            p = cut.Points.back().Prev;
        }
        cut.Points.push_back(cut.Points.front().Clone());
        return;
    }
    cut.Points.reserve(walk.size() + 2);
    cut.Points.push_back(pts[std::size_t(w.A)].Clone());
    for (TPointRef p : walk)
        cut.Points.push_back(pts[std::size_t(p)]);
    cut.Points.push_back(pts[std::size_t(w.B)].Clone());
}

// The cut's length, summed in cut order.
double CutLength(const TCut& cut) {
    double total = 0.0;
    for (std::size_t k = 1; k < cut.Points.size(); ++k)
        total += Distance(cut.Points[k - 1], cut.Points[k]);
    return total;
}

// Whether a child's point list runs the wrong way and must be reversed: with anchors, when its
// first point lies nearer B than A; without, when it lies farther from the first child's last
// point than from that child's first (the first child is never reversed).
bool RunsBackward(const TBody& child, std::size_t k, const TBody& firstChild, bool hasFixed,
                  const TBodyPoint& anchorA, const TBodyPoint& anchorB) {
    const TBodyPoint first = child.Points.front();
    if (hasFixed) return Distance(first, anchorB) < Distance(first, anchorA);
    return k != 0 &&
           Distance(first, firstChild.Points.back()) > Distance(first, firstChild.Points.front());
}

// A child's direction: the angle from the old centre to its centre (with anchors) or to its
// points' mean, turned by the link's angle to the side chosen by one turned probe.
TVector ChildDirection(const TBody& child, const TBody& old, bool hasFixed, std::int32_t angle) {
    double h = hasFixed ? ExactAtan2(child.X - old.X, child.Y - old.Y) : CentroidAngle(child);
    TVector dir;
    ExactSinCos(h, dir.X, dir.Y);
    if (angle == 0) return dir;
    const TBodyPoint f = child.Points.front();
    const double turn = double(angle) / kDegreesPerRadian;
    TVector turnedDir;
    ExactSinCos(h + turn, turnedDir.X, turnedDir.Y);
    const TBodyPoint turned(false, child.X + turnedDir.X, child.Y + turnedDir.Y);
    const TBodyPoint straight(false, child.X + dir.X, child.Y + dir.Y);
    const double dt = Distance(turned, f);
    const double ds = Distance(straight, f);
    if ((dt < ds && angle > 0) || (dt > ds && angle < 0)) {
        h = h - turn;
        ExactSinCos(h, dir.X, dir.Y);
        return dir;
    }
    return turnedDir; // the direction of h + turn, drawn above
}

} // namespace

void TTask::Split(std::unique_ptr<TBody> body) {
    const TPointRef start = DrawStartPoint(*body, *random_);
    pieces_.clear();
    splitWork_.Points.Clear(); // the last split's pieces have joined the stores
    CutFrom(*body, start, splitWork_, pieces_);
    AppendPieces(*body, pieces_);
}

// The pieces of a divided body join the list in order, each its piece in the family tree; the
// body itself ends there.
void TTask::AppendPieces(TBody& divided, std::vector<std::unique_ptr<TBody>>& pieces) {
    for (auto& piece : pieces) {
        Register(*piece, divided.Id);
        Append(std::move(piece));
    }
    pieces.clear();
    Ended(divided, TFate::Divided);
    divided.Points.Release();
}

// Everything of the split after the draw: reads only the old body, so ripe bodies can be cut
// side by side once their start points are drawn in order.
void TTask::CutFrom(const TBody& body, TPointRef start, TSplitWork& work,
                    std::vector<std::unique_ptr<TBody>>& pieces) const {
    const TOutlineWalk walk = WalkFreeStretch(body, start, work.Walk);
    LayOutCut(body, walk, work.Walk, work.Cut);
    const double total = CutLength(work.Cut);
    const TBodyPoint anchorA =
        walk.HasFixed ? body.Points[std::size_t(walk.A)] : TBodyPoint(false, 0, 0);
    const TBodyPoint anchorB =
        walk.HasFixed ? body.Points[std::size_t(walk.B)] : TBodyPoint(false, 0, 0);

    // One child per link, along consecutive stretches of the cut.
    const TChromosome& chromosome = *body.Chromosome;
    const std::size_t links = chromosome.ConnectionCount();
    const std::size_t firstChild = pieces.size();
    for (std::size_t k = 0; k < links; ++k) {
        const TChromosomeConnection& link = chromosome.GetConnection(k);
        const double length = (double(link.DWeight) * total) / double(chromosome.TotalDWeight);
        pieces.push_back(MakeChild(*this, body, work.Cut, link.Targets, length, &work.Points));
    }
    const std::unique_ptr<TBody>* children = pieces.data() + firstChild;
    auto child = [&](std::size_t k) -> TBody& { return *children[k]; };

    if (walk.HasFixed || links > 2)
        pieces.push_back(MakeRemnant(body, children, links, work.Points));
    children = pieces.data() + firstChild; // the push may have moved them

    for (std::size_t k = 0; k < links; ++k) {
        TBody& c = child(k);
        if (c.Chromosome) {
            if (RunsBackward(c, k, child(0), walk.HasFixed, anchorA, anchorB)) ReversePoints(c);
            const TVector dir =
                ChildDirection(c, body, walk.HasFixed, chromosome.GetConnection(k).Angle);
            c.DirX = dir.X;
            c.DirY = dir.Y;
        }
        LinkRing(c);
    }
    // The old body and every point of the cut go; the children own points of their own.
}

std::unique_ptr<TBody> TTask::MakeRemnant(const TBody& old, const std::unique_ptr<TBody>* children,
                                          std::size_t links, TPointStore& points) const {
    // The inactive body between the chords: the children's first points, then the last one's
    // last point.
    auto remnant = std::make_unique<TBody>(*this, &old, old.X, old.Y, nullptr);
    remnant->Points.StartIn(points, links + 1);
    for (std::size_t k = 0; k < links; ++k)
        remnant->AddPoint(children[k]->Points.front().Clone());
    remnant->AddPoint(children[links - 1]->Points.back().Clone());
    LinkRing(*remnant);
    return remnant;
}

void TTask::SettleOnThreads() {
    // The draws in order, as the ordered division makes them; only a cut body draws.
    const std::size_t n = ripe_.size();
    starts_.assign(n, kNoPoint);
    for (std::size_t i = 0; i < n; ++i)
        if (ripe_[i]->Chromosome->ConnectionCount() >= 2)
            starts_[i] = DrawStartPoint(*ripe_[i], *random_);
    if (piecesOf_.size() < n) piecesOf_.resize(n);
    constexpr std::size_t kRipePerJob = 16;
    const std::size_t jobs = (n + kRipePerJob - 1) / kRipePerJob;
    while (splitWorks_.size() < jobs)
        splitWorks_.push_back(std::make_unique<TSplitWork>());
    ParallelFor(jobs, [&](std::size_t job) {
        TSplitWork& work = *splitWorks_[job];
        work.Points.Clear(); // the pieces of the last cycle have joined the stores
        const std::size_t to = std::min(n, (job + 1) * kRipePerJob);
        for (std::size_t i = job * kRipePerJob; i < to; ++i) {
            piecesOf_[i].clear();
            if (starts_[i] != kNoPoint) CutFrom(*ripe_[i], starts_[i], work, piecesOf_[i]);
        }
    });
    PlacePieces(n);
    // The results in order, as the ordered division appends them.
    for (std::size_t i = 0; i < n; ++i) {
        if (starts_[i] == kNoPoint) {
            Settle(std::move(ripe_[i]));
            continue;
        }
        AppendPieces(*ripe_[i], piecesOf_[i]);
    }
}

// The ripe bodies' places in Bodies are empty: every body after one moves up by the ripe
// bodies before it. A long list moves on the threads, in chunks, into the second list, which
// then takes its place; a short one moves in place from the first ripe body on.
void TTask::CloseRipeGaps() {
    const std::size_t n = Bodies.size(), from = ripeAt_.front();
    // Growth asked on the threads for small colonies takes this on the threads too.
    const std::size_t least = std::min(kBodiesMovedOnThreads, ParallelGrowthFrom());
    const std::size_t perJob = std::clamp<std::size_t>(ParallelGrowthFrom(), 64, kBodiesPerMove);
    if (WorkerThreads() <= 1 || n - from < least) {
        Bodies.erase(std::remove(Bodies.begin() + std::ptrdiff_t(from), Bodies.end(), nullptr),
                     Bodies.end());
        return;
    }
    bodiesNext_.resize(n - ripeAt_.size());
    ParallelFor((n + perJob - 1) / perJob, [&](std::size_t chunk) {
        const std::size_t a = chunk * perJob, b = std::min(n, a + perJob);
        // The ripe bodies before the chunk, each an empty place.
        std::size_t shift =
            std::size_t(std::lower_bound(ripeAt_.begin(), ripeAt_.end(), a) - ripeAt_.begin());
        for (std::size_t j = a; j < b; ++j) {
            if (!Bodies[j]) {
                ++shift;
                continue;
            }
            bodiesNext_[j - shift] = std::move(Bodies[j]);
        }
    });
    Bodies.swap(bodiesNext_);
}

void TTask::DivideRipe() {
    ripe_.clear();
    for (std::size_t i : ripeAt_) {
        lastDivisions_ += Bodies[i]->Chromosome->ConnectionCount() >= 2;
        --activeOf_[std::size_t(Bodies[i]->Chromosome->Index)]; // it leaves the active ones
        ripe_.push_back(std::move(Bodies[i]));
    }
    CloseRipeGaps();
    // An active body moves up by the ripe bodies before it (done already on the threads).
    if (!activeShifted_) {
        std::size_t before = 0;
        for (std::size_t& i : active_) {
            while (before < ripeAt_.size() && ripeAt_[before] < i)
                ++before;
            i -= before;
        }
    }
    const std::size_t first = Bodies.size();
    if (activeShifted_ && ripe_.size() >= kRipeOnThreads) {
        SettleOnThreads();
    } else {
        for (auto& body : ripe_)
            Settle(std::move(body));
    }
    ripe_.clear();
    for (std::size_t i = first; i < Bodies.size(); ++i)
        if (Bodies[i]->Chromosome) {
            active_.push_back(i);
            points_ += Bodies[i]->PointCount();
            CountActive(*Bodies[i]);
            if (cycleKept_) {
                cycle_.push_back(CycleBodyOf(*Bodies[i]));
                growth_.push_back(GrowthRecordOf(*Bodies[i]));
            }
        }
    indexedCount_ = Bodies.size();
}

} // namespace growsim
