// Repeat counts, bodies and their outline rings, the simulation, its seed and its cycle. Growth
// of one body is in Growth.cpp, division of a ripe one in Division.cpp.
#include "model/Cromosome_u.h"

#include "common/ExactMath.h"
#include "common/Workers.h"
#include "model/Tuning.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

namespace growsim {

namespace {
// A body's energy on the grid of 2^-64, cut there: integers add up in any order to the same
// sum. Energies lie between 0 and a threshold (below 2^31); others count as 0.
__extension__ typedef unsigned __int128 TFixed;
TFixed FixedEnergy(double e) {
    if (!(e > 0) || !(e < 0x1p62)) return 0;
    std::uint64_t bits;
    std::memcpy(&bits, &e, sizeof bits);
    const int exponent = int(bits >> 52);
    if (exponent == 0) return 0; // subnormal: far below the grid
    const std::uint64_t mantissa =
        (bits & ((std::uint64_t(1) << 52) - 1)) | (std::uint64_t(1) << 52);
    const int shift = exponent - 1075 + 64; // e = mantissa * 2^(exponent - 1075)
    if (shift >= 0) return TFixed(mantissa) << shift;
    return shift <= -64 ? 0 : TFixed(mantissa >> -shift);
}

// Asks early for a body, or its points, whose turn comes soon: both ends, since neither a body
// nor its point list fits in one cache line.
void Prefetch(const TBody& body) {
    __builtin_prefetch(&body);
    __builtin_prefetch(reinterpret_cast<const char*>(&body + 1) - 1);
}
void PrefetchPoints(const TBody& body) {
    const TBodyPoints& points = body.Points;
    if (points.empty()) return;
    __builtin_prefetch(points.X());
    __builtin_prefetch(points.Y());
    __builtin_prefetch(points.Prev());
}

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

void TRepeatCounts::Set(std::int32_t index, std::int32_t count) {
    const auto at = FindEntry(begin(), end(), index) - begin();
    const bool found =
        at < std::ptrdiff_t(counts_.size()) && counts_[std::size_t(at)].first == index;
    if (count <= 0) {
        if (found) counts_.erase(counts_.begin() + at);
    } else if (found) {
        counts_[std::size_t(at)].second = count;
    } else {
        counts_.insert(counts_.begin() + at, {index, count});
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
    TBodyPoints& points = body.Points;
    const std::size_t n = points.size();
    const auto last = TPointRef(n) - 1;
    auto renamed = [last](TBodyPoint p) {
        if (p.Prev != kNoPoint) p.Prev = last - p.Prev;
        if (p.Next != kNoPoint) p.Next = last - p.Next;
        return p;
    };
    for (std::size_t i = 0, j = n; i < j--; ++i) {
        const TBodyPoint a = points[i], b = points[j];
        points.Set(i, renamed(b));
        points.Set(j, renamed(a));
    }
}

double CentroidAngle(const TBody& body) {
    double sx = 0.0, sy = 0.0;
    const TPointsView v = body.Points.View();
    for (std::size_t i = 0; i < v.Count; ++i) {
        sx += v.X[i];
        sy += v.Y[i];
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
        const TBodyPoint a = body.Points[std::size_t(p)];
        const TBodyPoint b = body.Points[std::size_t(a.Next)];
        twiceArea += a.X * b.Y - b.X * a.Y;
        p = a.Next;
    }
    return std::abs(twiceArea) / 2.0;
}

double OutlinePerimeter(const TBody& body) {
    double length = 0.0;
    TPointRef p = 0;
    for (std::size_t k = 0; k < body.PointCount(); ++k) {
        const TBodyPoint a = body.Points[std::size_t(p)];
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
    Place(*body);
    if (body->Id < 0) Register(*body, -1);
    if (body->Chromosome)
        TotalEWeight += body->Chromosome->EWeight;
    else
        spentPoints_ += body->PointCount();
    Bodies.push_back(std::move(body));
}

void TTask::AddBody(std::unique_ptr<TBody> body) {
    Register(*body, -1); // new to this simulation, whatever it was elsewhere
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
    hot_.Clear();
    cold_.Clear();
    TotalEWeight = 0;
    Cycle = 0;
    nextId_ = 0;
    lineage_.clear();
    turns_.clear();
    active_.clear();
    points_ = 0;
    spentPoints_ = 0;
    lastDivisions_ = 0;
    energy_ = 0;
    activeOf_.clear();
    indexedCount_ = 0;
    indexStale_ = false;
    cycleKept_ = false;
}

void TTask::IndexActive() {
    active_.clear();
    points_ = 0;
    spentPoints_ = 0;
    energy_ = 0;
    activeOf_.assign(Chromosomes.size(), 0);
    // Bodies that joined other than by the cycle take their blocks here.
    for (std::size_t i = 0; i < Bodies.size(); ++i) {
        Place(*Bodies[i]);
        if (Bodies[i]->Chromosome) {
            active_.push_back(i);
            points_ += Bodies[i]->PointCount();
            CountActive(*Bodies[i]);
        } else {
            spentPoints_ += Bodies[i]->PointCount();
        }
    }
    indexedCount_ = Bodies.size();
    indexStale_ = false;
    cycleKept_ = false;
}

const std::vector<std::size_t>& TTask::ActiveBodies() {
    if (indexStale_ || indexedCount_ != Bodies.size()) IndexActive();
    return active_;
}

std::size_t TTask::ActivePoints() {
    ActiveBodies();
    return points_;
}

std::size_t TTask::SpentPoints() {
    ActiveBodies();
    return spentPoints_;
}

const std::vector<std::size_t>& TTask::ActiveByChromosome() {
    ActiveBodies();
    return activeOf_;
}

double TTask::ActiveEnergy() {
    ActiveBodies();
    TEnergySum sum = energy_;
    if (!keepEnergy_) {
        sum = 0;
        for (std::size_t i : active_)
            sum += FixedEnergy(Bodies[i]->Energy);
    }
    return double(std::uint64_t(sum >> 64)) + double(std::uint64_t(sum)) * 0x1p-64;
}

void TTask::KeepActiveEnergy() {
    if (keepEnergy_) return;
    keepEnergy_ = true;
    indexStale_ = true; // the sum starts from a walk
}

void TTask::CountActive(const TBody& body) {
    const std::size_t k = std::size_t(body.Chromosome->Index);
    // A chromosome another simulation owns (a copy's bodies) still has its place.
    if (k >= activeOf_.size()) activeOf_.resize(k + 1, 0);
    ++activeOf_[k];
    energy_ += FixedEnergy(body.Energy);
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
// The defaults are TTuning's. Measured (a population from 10^3 to 10^4 bodies on 2 and on 15
// cores): below 8192 points a cycle is over before the workers have started.
std::atomic<std::size_t> parallelGrowthFrom{TTuning{}.ParallelGrowthFrom};
// Measured (a population of 10^4 to 10^6 bodies on 8 and 15 threads): one walk in order costs
// about the passes side by side at 5 * 10^4 active bodies, 40 % of them at 5 * 10^3.
std::atomic<std::size_t> ripeningInOrderUpTo{TTuning{}.RipeningInOrderUpTo};
// A chunk of growth holds at least this many points (fewer only when growth is asked on the
// threads for smaller colonies), and there are a few chunks per thread so that idle threads
// can steal from busy ones. The passes that only read the bodies take them in fixed chunks.
constexpr std::size_t kMinChunkPoints = 512;
constexpr std::size_t kChunksPerThread = 8;
constexpr std::size_t kBodiesPerChunk = 1024;

// What the ordered pass would find of a body: not ripe, perhaps ripe, surely ripe; or no
// longer active at all.
enum TRipens : std::uint8_t { kNotRipe, kMaybeRipe, kSurelyRipe, kSpent };

// A body's share of the cycle's energy, (EWeight * energy) / weight with the weight as it
// stands at its turn. Every body of one EWeight has the same share until the weight moves, so
// one division serves them all: the one before is kept.
class TShares {
public:
    explicit TShares(double energy) : energy_(energy) {}
    double operator()(std::int32_t w, std::int64_t weight) {
        if (!known_ || w != w_ || weight != weight_) {
            known_ = true;
            w_ = w;
            weight_ = weight;
            share_ = (double(w) * energy_) / double(weight);
        }
        return share_;
    }

private:
    double energy_;
    bool known_ = false;
    std::int32_t w_ = 0;
    std::int64_t weight_ = 0;
    double share_ = 0.0;
};

// The sequential loop's step and ripeness for a body with the given share.
double StepOf(double share, std::size_t points) {
    return share / double(points);
}
bool RipensWith(const auto& b, double share) {
    return b.Energy + StepOf(share, b.Points) >= double(b.Threshold);
}
} // namespace

void SetParallelGrowthFrom(std::size_t points) {
    parallelGrowthFrom.store(points, std::memory_order_relaxed);
}

std::size_t ParallelGrowthFrom() {
    return parallelGrowthFrom.load(std::memory_order_relaxed);
}

void SetRipeningInOrderUpTo(std::size_t bodies) {
    ripeningInOrderUpTo.store(bodies, std::memory_order_relaxed);
}

std::size_t RipeningInOrderUpTo() {
    return ripeningInOrderUpTo.load(std::memory_order_relaxed);
}

// One cycle is the loop "for each active body in list order: its share from the weight as it
// stands, grow, leave at once when ripe", then the division of the ripe bodies in list order,
// so that the division's generator draws the very same numbers.
void TTask::Step(double energy) {
    ++Cycle;
    if (indexStale_ || indexedCount_ != Bodies.size()) IndexActive();
    ripeAt_.clear();
    lastDivisions_ = 0;
    activeShifted_ = false;
    if (WorkerThreads() <= 1 || points_ < ParallelGrowthFrom() || !StepOnThreads(energy)) {
        cycleKept_ = false;
        GrowInOrder(energy);
    }
    if (!ripeAt_.empty()) DivideRipe();
    CompactHot();
}

void TTask::GrowInOrder(double energy) {
    std::size_t kept = 0;
    points_ = 0;
    energy_ = 0;
    // Bodies lie scattered on the heap: ask early for those further on.
    constexpr std::size_t kAhead = 8;
    const std::size_t n = active_.size();
    TShares shares(energy);
    for (std::size_t k = 0; k < n; ++k) {
        if (k + kAhead < n) Prefetch(*Bodies[active_[k + kAhead]]);
        if (k + kAhead / 2 < n) PrefetchPoints(*Bodies[active_[k + kAhead / 2]]);
        const std::size_t i = active_[k];
        TBody& body = *Bodies[i];
        if (!body.Chromosome) continue;
        const TChromosome& c = *body.Chromosome;
        const double d = StepOf(shares(c.EWeight, TotalEWeight), body.PointCount());
        body.Energy += d;
        GrowBy(body, d);
        if (body.Energy >= double(c.Threshold)) {
            TotalEWeight -= c.EWeight;
            ripeAt_.push_back(i);
        } else {
            active_[kept++] = i;
            points_ += body.PointCount();
            if (keepEnergy_) energy_ += FixedEnergy(body.Energy);
        }
    }
    active_.resize(kept);
}

TTask::TCycleBody TTask::CycleBodyOf(const TBody& body) const {
    if (!body.Chromosome) return TCycleBody{0.0, 0, 0, 0, true};
    const TChromosome& c = *body.Chromosome;
    return TCycleBody{body.Energy, c.Threshold, c.EWeight, std::uint32_t(body.PointCount()), false};
}

// The ordered loop's results without walking it body by body. A body's share only grows as
// the weight falls (every EWeight is positive and so is the energy), so whether it ripens at
// a weight is monotone in the weight: ripe at the weight of the cycle's start, it is ripe
// whatever comes before it. And no weight in the cycle falls below the fixed point L of
// "the start's weight less the EWeight of every body ripe at L". So the threads find the
// surely and the perhaps ripe bodies, the ordered walk visits only those, and every body then
// knows the weight at its turn and grows by the loop's very step. False, with nothing
// changed, where that does not hold: the ordered loop takes the cycle then.
bool TTask::StepOnThreads(double energy) {
    if (!(energy > 0.0) || TotalEWeight <= 0) return false;
    for (const auto& c : Chromosomes)
        if (c->EWeight <= 0) return false;
    const std::size_t n = active_.size();
    TThreadedCycle cycle{energy, TotalEWeight, TotalEWeight,
                         (n + kBodiesPerChunk - 1) / kBodiesPerChunk};
    if (n <= RipeningInOrderUpTo()) {
        DecideInOrder(cycle);
    } else {
        FindSurelyRipe(cycle);
        if (!FindPerhapsRipe(cycle)) {
            cycleKept_ = false;
            return false;
        }
        WalkTheCandidates(cycle);
    }
    GrowAtTheirTurns(cycle);
    return true;
}

std::pair<std::size_t, std::size_t> TTask::BodyChunk(std::size_t chunk) const {
    const std::size_t from = chunk * kBodiesPerChunk;
    return {from, std::min(active_.size(), from + kBodiesPerChunk)};
}

std::size_t TTask::FirstRipeFrom(std::size_t k) const {
    return std::size_t(std::lower_bound(ripeOrder_.begin(), ripeOrder_.end(), k) -
                       ripeOrder_.begin());
}

// The record of the k-th active body of a chunk ending at `to`, read from the body first when
// the cycle reads them anew.
const TTask::TCycleBody& TTask::RecordAt(std::size_t k, std::size_t to, bool read) {
    if (read) {
        if (k + 4 < to) Prefetch(*Bodies[active_[k + 4]]);
        cycle_[k] = CycleBodyOf(*Bodies[active_[k]]);
        growth_[k] = GrowthRecordOf(*Bodies[active_[k]]);
    }
    return cycle_[k];
}

// The k-th active body ripens with the weight as it stands, which it then leaves.
void TTask::TakeRipe(std::size_t k, std::int64_t start, std::int64_t& weight) {
    ripeOrder_.push_back(k);
    ripeBefore_.push_back(start - weight);
    ripeAt_.push_back(active_[k]);
    weight -= cycle_[k].W;
}

// Marks the active bodies from `from` to `to` spent, ripe or not, each with the weight as
// `weight()` gives it at its turn, tells `ripe` of each ripe one, and returns the points they
// hold.
template <typename Shares, typename Weight, typename Ripe>
std::size_t TTask::MarkRecords(std::size_t from, std::size_t to, bool read, Shares& shares,
                               Weight weight, Ripe ripe) {
    std::size_t points = 0;
    for (std::size_t k = from; k < to; ++k) {
        const TCycleBody& b = RecordAt(k, to, read);
        points += b.Points;
        if (b.Spent) {
            ripens_[k] = kSpent;
        } else if (RipensWith(b, shares(b.W, weight()))) {
            ripens_[k] = kSurelyRipe;
            ripe(k);
        } else {
            ripens_[k] = kNotRipe;
        }
    }
    return points;
}

// The ordered loop's decisions alone, body by body with the weight as it stands at each: who
// ripens, and what each body holds (read anew unless kept from the last cycle) with its points
// by chunk. Every weight on the way holds the body's own EWeight, so it stays positive.
void TTask::DecideInOrder(TThreadedCycle& cycle) {
    const std::size_t n = active_.size();
    ripens_.resize(n);
    chunkPoints_.assign(cycle.Chunks, 0);
    const bool read = !cycleKept_;
    cycle_.resize(n);
    growth_.resize(n);
    const double energy = cycle.Energy;
    const std::int64_t start = cycle.Start;
    ripeOrder_.clear();
    ripeBefore_.clear();
    ripeAt_.clear();
    std::int64_t weight = start;
    TShares shares(energy);
    for (std::size_t chunk = 0; chunk < cycle.Chunks; ++chunk) {
        const auto [from, to] = BodyChunk(chunk);
        chunkPoints_[chunk] = MarkRecords(
            from, to, read, shares, [&] { return weight; },
            [&](std::size_t k) { TakeRipe(k, start, weight); });
    }
    cycle.Weight = weight;
    TotalEWeight = weight;
}

// What each body holds (read anew unless kept from the last cycle), its points by chunk, and the
// bodies surely ripe: ripe at the cycle's starting weight.
void TTask::FindSurelyRipe(TThreadedCycle& cycle) {
    const std::size_t n = active_.size();
    ripens_.resize(n);
    chunkSums_.assign(cycle.Chunks, 0);
    chunkPoints_.assign(cycle.Chunks, 0);
    const bool read = !cycleKept_;
    cycle_.resize(n);
    growth_.resize(n);
    const double energy = cycle.Energy;
    const std::int64_t start = cycle.Start;
    ParallelFor(cycle.Chunks, [&](std::size_t chunk) {
        const auto [from, to] = BodyChunk(chunk);
        TShares shares(energy);
        std::int64_t sure = 0;
        chunkPoints_[chunk] = MarkRecords(
            from, to, read, shares, [&] { return start; },
            [&](std::size_t k) { sure += cycle_[k].W; });
        chunkSums_[chunk] = sure;
    });
    cycle.Weight = start;
    for (std::int64_t w : chunkSums_)
        cycle.Weight -= w;
}

// Down to the fixed point: the bodies ripe at the lowest weight the cycle can reach, which
// falls with every body found. False where that weight is not positive.
bool TTask::FindPerhapsRipe(TThreadedCycle& cycle) {
    const double energy = cycle.Energy;
    std::int64_t least = cycle.Weight;
    for (;;) {
        if (least <= 0) return false;
        ParallelFor(cycle.Chunks, [&](std::size_t chunk) {
            const auto [from, to] = BodyChunk(chunk);
            TShares shares(energy);
            std::int64_t found = 0;
            for (std::size_t k = from; k < to; ++k) {
                const TCycleBody& b = cycle_[k];
                if (ripens_[k] == kNotRipe && RipensWith(b, shares(b.W, least))) {
                    ripens_[k] = kMaybeRipe;
                    found += b.W;
                }
            }
            chunkSums_[chunk] = found;
        });
        std::int64_t found = 0;
        for (std::int64_t w : chunkSums_)
            found += w;
        if (found == 0) break;
        least -= found;
    }
    return true;
}

// The ordered walk over the candidates only, eight bodies a step where none is one: who
// ripens, in order, with the weight as it stands at each.
void TTask::WalkTheCandidates(TThreadedCycle& cycle) {
    const double energy = cycle.Energy;
    const std::int64_t start = cycle.Start;
    const std::size_t n = active_.size();
    ripeOrder_.clear();
    ripeBefore_.clear();
    ripeAt_.clear();
    std::int64_t weight = start;
    TShares shares(energy);
    for (std::size_t k = 0; k < n; ++k) {
        if (k % 8 == 0 && k + 8 <= n) {
            std::uint64_t eight;
            std::memcpy(&eight, &ripens_[k], sizeof eight);
            if (eight == 0) { // kNotRipe is 0
                k += 7;
                continue;
            }
        }
        const std::uint8_t r = ripens_[k];
        if (r == kNotRipe || r == kSpent) continue;
        const TCycleBody& b = cycle_[k];
        if (r == kSurelyRipe || RipensWith(b, shares(b.W, weight))) TakeRipe(k, start, weight);
    }
    cycle.Weight = weight;
    TotalEWeight = weight;
}

// Growth in chunks of about equal points, each body by the step of its turn. The ripe and the
// spent bodies leave the active ones on the way, and every position moves up by the ripe
// bodies before it in Bodies (they leave the list too): each chunk knows beforehand where its
// bodies go, so it writes them there itself, on the thread that has them at hand.
void TTask::GrowAtTheirTurns(const TThreadedCycle& cycle) {
    const double energy = cycle.Energy;
    const std::int64_t start = cycle.Start, weight = cycle.Weight;
    ChunkByPoints();
    const std::size_t chunks = chunkEnds_.size();
    chunkSums_.assign(chunks, 0);
    chunkEnergy_.assign(chunks, 0);
    chunkKept_.resize(chunks);
    std::size_t kept = 0;
    for (std::size_t c = 0; c < chunks; ++c) {
        const std::size_t from = c == 0 ? 0 : chunkEnds_[c - 1], to = chunkEnds_[c];
        chunkKept_[c] = kept; // where the chunk's bodies go
        kept += to - from - (FirstRipeFrom(to) - FirstRipeFrom(from));
        if (!cycleKept_) // records read anew: only these can be of spent bodies
            kept -= std::size_t(std::count(ripens_.begin() + std::ptrdiff_t(from),
                                           ripens_.begin() + std::ptrdiff_t(to), kSpent));
    }
    activeNext_.resize(kept);
    cycleNext_.resize(kept);
    growthNext_.resize(kept);
    while (spills_.size() < chunks)
        spills_.push_back(std::make_unique<TSpill>());
    TPointStore& hot = Hot();
    const bool keep = keepEnergy_;
    ParallelFor(
        chunks,
        [&](std::size_t chunk) {
            const std::size_t from = chunk == 0 ? 0 : chunkEnds_[chunk - 1], to = chunkEnds_[chunk];
            std::size_t next = FirstRipeFrom(from);
            std::size_t at = chunkKept_[chunk];
            TShares shares(energy);
            // The weight at the chunk's first body: less the EWeight of the ripe before it.
            std::int64_t w = next < ripeOrder_.size() ? start - ripeBefore_[next] : weight;
            std::int64_t points = 0;
            TFixed held = 0;
            TSpill& spill = *spills_[chunk];
            constexpr std::size_t kAhead = 16;
            for (std::size_t k = from; k < to; ++k) {
                if (k + kAhead < to) {
                    const TGrowthRecord& ahead = growth_[k + kAhead];
                    __builtin_prefetch(ahead.Body, 1);
                    __builtin_prefetch(hot.X() + ahead.First, 1);
                    __builtin_prefetch(hot.Y() + ahead.First, 1);
                    __builtin_prefetch(hot.Prev() + ahead.First);
                }
                if (ripens_[k] == kSpent) continue;
                TCycleBody& b = cycle_[k];
                TGrowthRecord& g = growth_[k];
                const double d = StepOf(shares(b.W, w), b.Points);
                b.Energy += d;
                TPointBlock block{&hot, g.First, b.Points, g.Room};
                const bool moved = GrowBlock(block, g.Shape, d, &spill.Store, &spill.Released);
                g.First = block.First;
                b.Points = block.Count;
                g.Room = block.Room;
                TBody& body = *g.Body;
                body.Energy = b.Energy;
                body.Points.SetBlock(block);
                const bool ripe = next < ripeOrder_.size() && ripeOrder_[next] == k;
                if (moved) spill.Moved.emplace_back(&body, ripe ? kNoRecord : at);
                if (ripe) {
                    w -= b.W;
                    ++next;
                } else {
                    points += std::int64_t(b.Points);
                    if (keep) held += FixedEnergy(b.Energy);
                    activeNext_[at] = active_[k] - next; // `next` ripe bodies lie before it
                    cycleNext_[at] = b;
                    growthNext_[at] = g;
                    ++at;
                }
            }
            chunkSums_[chunk] = points;
            chunkEnergy_[chunk] = held;
        },
        growthAffinity_);
    points_ = 0;
    for (std::int64_t p : chunkSums_)
        points_ += std::size_t(p);
    energy_ = 0;
    for (TFixed e : chunkEnergy_)
        energy_ += e;
    active_.swap(activeNext_);
    cycle_.swap(cycleNext_);
    growth_.swap(growthNext_);
    TakeSpills(chunks);
    activeShifted_ = true;
    cycleKept_ = true;
}

// Chunks of consecutive active bodies of about equal points: a few huge bodies among many
// small ones must not leave one thread with most of the work. Chunks end where the fixed
// chunks of kBodiesPerChunk end, unless one of those alone holds more than a chunk's share.
void TTask::ChunkByPoints() {
    std::size_t points = 0;
    for (std::size_t p : chunkPoints_)
        points += p;
    const std::size_t threads = std::size_t(WorkerThreads());
    const std::size_t least = std::min(kMinChunkPoints, ParallelGrowthFrom());
    const std::size_t target =
        std::max<std::size_t>({1, least, points / (threads * kChunksPerThread)});
    chunkEnds_.clear();
    std::size_t inChunk = 0;
    for (std::size_t c = 0; c < chunkPoints_.size(); ++c) {
        const std::size_t from = c * kBodiesPerChunk;
        const std::size_t to = std::min(cycle_.size(), from + kBodiesPerChunk);
        if (chunkPoints_[c] <= target) {
            inChunk += chunkPoints_[c];
        } else {
            for (std::size_t k = from; k < to; ++k) {
                inChunk += cycle_[k].Points;
                if (inChunk >= target && k + 1 < to) {
                    chunkEnds_.push_back(k + 1);
                    inChunk = 0;
                }
            }
        }
        if (inChunk >= target) {
            chunkEnds_.push_back(to);
            inChunk = 0;
        }
    }
    if (inChunk > 0) chunkEnds_.push_back(cycle_.size());
}

} // namespace growsim
