// Repeat counts, bodies and their outline rings, the simulation, its seed and its cycle. Growth
// of one body is in Growth.cpp, division of a ripe one in Division.cpp.
#include "model/Cromosome_u.h"

#include "common/ExactMath.h"

#include <algorithm>
#include <cmath>

namespace growsim {

namespace {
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

} // namespace growsim
