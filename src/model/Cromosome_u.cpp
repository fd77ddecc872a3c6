// Repeat counts, bodies and their outline rings, the simulation, its seed and its cycle. Growth
// of one body is in Growth.cpp, division of a ripe one in Division.cpp.
#include "model/Cromosome_u.h"

#include "common/ExactMath.h"
#include "common/Workers.h"

#include <algorithm>
#include <atomic>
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

void TTask::Append(std::unique_ptr<TBody> body) {
    if (body->Chromosome) TotalEWeight += body->Chromosome->EWeight;
    Bodies.push_back(std::move(body));
}

void TTask::AddBody(std::unique_ptr<TBody> body) {
    Append(std::move(body));
    indexStale_ = true;
}

std::size_t TTask::AddChromosome(std::unique_ptr<TChromosome> chromosome) {
    chromosome->Index = std::int32_t(Chromosomes.size());
    Chromosomes.push_back(std::move(chromosome));
    return Chromosomes.size() - 1;
}

void TTask::ClearBodies() {
    Bodies.clear();
    TotalEWeight = 0;
    active_.clear();
    points_ = 0;
    indexedCount_ = 0;
    indexStale_ = false;
}

void TTask::IndexActive() {
    active_.clear();
    points_ = 0;
    for (std::size_t i = 0; i < Bodies.size(); ++i)
        if (Bodies[i]->Chromosome) {
            active_.push_back(i);
            points_ += Bodies[i]->PointCount();
        }
    indexedCount_ = Bodies.size();
    indexStale_ = false;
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

namespace {
// Measured: below this many points a cycle is over before the workers have started.
std::atomic<std::size_t> parallelGrowthFrom{32768};
// A chunk of growth holds at least this many points (fewer only when growth is asked on the
// threads for smaller colonies), and there are a few chunks per thread so that idle threads
// can steal from busy ones.
constexpr std::size_t kMinChunkPoints = 2048;
constexpr std::size_t kChunksPerThread = 8;
} // namespace

void SetParallelGrowthFrom(std::size_t points) {
    parallelGrowthFrom.store(points, std::memory_order_relaxed);
}

std::size_t ParallelGrowthFrom() {
    return parallelGrowthFrom.load(std::memory_order_relaxed);
}

// One cycle is the loop "for each active body in list order: its share from the weight as it
// stands, grow, leave at once when ripe", then the division of the ripe bodies in list order,
// so that the division's generator draws the very same numbers. Growth reads only the body
// itself, and the energy a body gains is known before it moves: with threads, an ordered
// pass first settles every body's step, energy and ripeness, then the bodies grow side by
// side.
void TTask::Step(double energy) {
    if (indexStale_ || indexedCount_ != Bodies.size()) IndexActive();
    ripeAt_.clear();
    if (WorkerThreads() > 1 && points_ >= ParallelGrowthFrom()) {
        growing_.clear();
        ForEachActive(energy, [this](TBody& body, double d) {
            growing_.push_back({&body, d, body.PointCount()});
        });
        GrowAll();
    } else {
        ForEachActive(energy, [](TBody& body, double d) { GrowBy(body, d); });
    }
    if (!ripeAt_.empty()) DivideRipe();
}

template <typename Grow> void TTask::ForEachActive(double energy, Grow grow) {
    std::size_t kept = 0;
    points_ = 0;
    // Bodies lie scattered on the heap: ask early for those further on.
    constexpr std::size_t kAhead = 8;
    const std::size_t n = active_.size();
    for (std::size_t k = 0; k < n; ++k) {
        if (k + kAhead < n) __builtin_prefetch(Bodies[active_[k + kAhead]].get());
        if (k + kAhead / 2 < n) __builtin_prefetch(Bodies[active_[k + kAhead / 2]]->Points.data());
        const std::size_t i = active_[k];
        TBody& body = *Bodies[i];
        if (!body.Chromosome) continue;
        const TChromosome& c = *body.Chromosome;
        double share = (double(c.EWeight) * energy) / double(TotalEWeight);
        const double d = share / double(body.PointCount());
        body.Energy += d;
        grow(body, d);
        if (body.Energy >= double(c.Threshold)) {
            TotalEWeight -= c.EWeight;
            ripeAt_.push_back(i);
        } else {
            active_[kept++] = i;
            points_ += body.PointCount();
        }
    }
    active_.resize(kept);
}

void TTask::GrowAll() {
    // Chunks of consecutive bodies of about equal points: a few huge bodies among many small
    // ones must not leave one thread with most of the work.
    std::size_t points = 0;
    for (const TGrowthStep& g : growing_)
        points += g.Points;
    const std::size_t threads = std::size_t(WorkerThreads());
    const std::size_t least = std::min(kMinChunkPoints, ParallelGrowthFrom());
    const std::size_t target = std::max(least, points / (threads * kChunksPerThread));
    chunkEnds_.clear();
    std::size_t inChunk = 0;
    for (std::size_t k = 0; k < growing_.size(); ++k) {
        inChunk += growing_[k].Points;
        if (inChunk >= target) {
            chunkEnds_.push_back(k + 1);
            inChunk = 0;
        }
    }
    if (inChunk > 0) chunkEnds_.push_back(growing_.size());
    ParallelFor(chunkEnds_.size(), [this](std::size_t chunk) {
        constexpr std::size_t kAhead = 4;
        const std::size_t end = chunkEnds_[chunk];
        for (std::size_t k = chunk == 0 ? 0 : chunkEnds_[chunk - 1]; k < end; ++k) {
            if (k + kAhead < end) __builtin_prefetch(growing_[k + kAhead].Body);
            if (k + kAhead / 2 < end)
                __builtin_prefetch(growing_[k + kAhead / 2].Body->Points.data());
            GrowBy(*growing_[k].Body, growing_[k].Step);
        }
    });
}

void TTask::DivideRipe() {
    ripe_.clear();
    for (std::size_t i : ripeAt_)
        ripe_.push_back(std::move(Bodies[i]));
    // Only the list from the first ripe body on moves up.
    Bodies.erase(
        std::remove(Bodies.begin() + std::ptrdiff_t(ripeAt_.front()), Bodies.end(), nullptr),
        Bodies.end());
    // An active body moves up by the ripe bodies before it.
    std::size_t before = 0;
    for (std::size_t& i : active_) {
        while (before < ripeAt_.size() && ripeAt_[before] < i)
            ++before;
        i -= before;
    }
    const std::size_t first = Bodies.size();
    for (auto& body : ripe_)
        Settle(std::move(body));
    ripe_.clear();
    for (std::size_t i = first; i < Bodies.size(); ++i)
        if (Bodies[i]->Chromosome) {
            active_.push_back(i);
            points_ += Bodies[i]->PointCount();
        }
    indexedCount_ = Bodies.size();
}

} // namespace growsim
