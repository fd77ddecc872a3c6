// The cycle: every active body's share of the energy and its growth in list order, then the
// division of the ripe ones; as one walk in order on one thread, or on the worker threads in
// passes that decide first, in order, which bodies ripen at their turns, then grow them in
// chunks side by side.
#include "model/Cromosome_u.h"

#include "common/Workers.h"
#include "model/FixedEnergy.h"
#include "model/Tuning.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>

namespace growsim {

namespace {

// Asks early for a body, or its points, whose turn comes soon. A cycle reads a body from its
// centre to its points, which lie on two cache lines at most: both ends. `Write`: for growth,
// which writes them too.
template <int Write = 0> void Prefetch(const TBody& body) {
    __builtin_prefetch(&body, Write);
    __builtin_prefetch(reinterpret_cast<const char*>(&body.Points + 1) - 1, Write);
}
void PrefetchPoints(const TBody& body) {
    const TBodyPoints& points = body.Points;
    if (points.empty()) return;
    __builtin_prefetch(points.X());
    __builtin_prefetch(points.Y());
    __builtin_prefetch(points.Prev());
}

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
// Growth moves this many bodies, then splits their edges, in order and on the threads alike: a
// body's move is a chain of square roots and divisions that waits on itself, and the moves of
// the next bodies fill the wait. Measured (the population on 15 cores, AVX-512): 5 to 7 % less
// time than a body at a time on one thread at 10^4 and 10^5 bodies, 8 to 64 alike; 12 % less
// on eight threads (energy 10000 for 1000 cycles).
constexpr std::size_t kMovedAhead = 16;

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

std::size_t ParallelGrowthFromSet() {
    return parallelGrowthFrom.load(std::memory_order_relaxed);
}

std::size_t ParallelGrowthFrom() {
    const std::size_t points = ParallelGrowthFromSet();
    return points == kParallelGrowthByThreads ? DefaultParallelGrowthFrom(WorkerThreads()) : points;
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
    // The bodies moved, their edges not yet split, and whether each stays active: its points
    // count once split.
    struct TMoved {
        TBody* Body;
        bool Kept;
    } moved[kMovedAhead];
    std::size_t inMoved = 0;
    const auto split = [&] {
        for (std::size_t m = 0; m < inMoved; ++m) {
            SplitLongEdges(*moved[m].Body);
            if (moved[m].Kept) points_ += moved[m].Body->PointCount();
        }
        inMoved = 0;
    };
    for (std::size_t k = 0; k < n; ++k) {
        if (k + kAhead < n) Prefetch(*Bodies[active_[k + kAhead]]);
        if (k + kAhead / 2 < n) PrefetchPoints(*Bodies[active_[k + kAhead / 2]]);
        const std::size_t i = active_[k];
        TBody& body = *Bodies[i];
        if (!body.Chromosome) continue;
        const TChromosome& c = *body.Chromosome;
        const double d = StepOf(shares(c.EWeight, TotalEWeight), body.PointCount());
        body.Energy += d;
        MoveOutline(body, d);
        // The ripening reads the energy alone: the split may wait.
        const bool ripe = body.Energy >= double(c.Threshold);
        if (ripe) {
            TotalEWeight -= c.EWeight;
            ripeAt_.push_back(i);
        } else {
            active_[kept++] = i;
            if (keepEnergy_) energy_ += FixedEnergy(body.Energy);
        }
        moved[inMoved++] = TMoved{&body, !ripe};
        if (inMoved == kMovedAhead) split();
    }
    split();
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

// The records beside the active bodies and their points by chunk, sized for the cycle; true
// where the records are to be read anew from the bodies.
bool TTask::SizeRecords(std::size_t chunks) {
    const std::size_t n = active_.size();
    ripens_.resize(n);
    chunkPoints_.assign(chunks, 0);
    cycle_.resize(n);
    growth_.resize(n);
    return !cycleKept_;
}

// The ordered loop's decisions alone, body by body with the weight as it stands at each: who
// ripens, and what each body holds (read anew unless kept from the last cycle) with its points
// by chunk. Every weight on the way holds the body's own EWeight, so it stays positive.
void TTask::DecideInOrder(TThreadedCycle& cycle) {
    const bool read = SizeRecords(cycle.Chunks);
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
    const bool read = SizeRecords(cycle.Chunks);
    chunkSums_.assign(cycle.Chunks, 0);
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
            // The bodies moved whose edges are not yet split, each with the place of its
            // record (kNoRecord: ripe): as in the walk in order, several moves go ahead.
            struct TMoved {
                std::size_t K, At;
            } moved[kMovedAhead];
            std::size_t inMoved = 0;
            const auto splitMoved = [&] {
                for (std::size_t m = 0; m < inMoved; ++m) {
                    const std::size_t k = moved[m].K, slot = moved[m].At;
                    TCycleBody& b = cycle_[k];
                    TGrowthRecord& g = growth_[k];
                    TPointBlock block{&hot, g.First, b.Points, g.Room};
                    if (SplitBlock(block, &spill.Store, &spill.Released))
                        spill.Moved.emplace_back(g.Body, slot);
                    g.First = block.First;
                    b.Points = block.Count;
                    g.Room = block.Room;
                    g.Body->Points.SetBlock(block);
                    if (slot == kNoRecord) continue;
                    points += std::int64_t(b.Points);
                    cycleNext_[slot] = b;
                    growthNext_[slot] = g;
                }
                inMoved = 0;
            };
            for (std::size_t k = from; k < to; ++k) {
                if (k + kAhead < to) {
                    const TGrowthRecord& ahead = growth_[k + kAhead];
                    Prefetch<1>(*ahead.Body);
                    __builtin_prefetch(hot.X() + ahead.First, 1);
                    __builtin_prefetch(hot.Y() + ahead.First, 1);
                    __builtin_prefetch(hot.Prev() + ahead.First);
                }
                if (ripens_[k] == kSpent) continue;
                TCycleBody& b = cycle_[k];
                const TGrowthRecord& g = growth_[k];
                const double d = StepOf(shares(b.W, w), b.Points);
                b.Energy += d;
                MoveBlock(TPointBlock{&hot, g.First, b.Points, g.Room}, *g.Body, d);
                g.Body->Energy = b.Energy;
                const bool ripe = next < ripeOrder_.size() && ripeOrder_[next] == k;
                if (ripe) {
                    w -= b.W;
                    ++next;
                    moved[inMoved++] = TMoved{k, kNoRecord};
                } else {
                    if (keep) held += FixedEnergy(b.Energy);
                    activeNext_[at] = active_[k] - next; // `next` ripe bodies lie before it
                    moved[inMoved++] = TMoved{k, at++};
                }
                if (inMoved == kMovedAhead) splitMoved();
            }
            splitMoved();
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
