// Repeat counts, bodies and their outline rings, the simulation and its seed. The cycle is in
// Cycle.cpp, growth of one body in Growth.cpp, division of a ripe one in Division.cpp.
#include "model/Cromosome_u.h"

#include "common/ExactMath.h"
#include "model/FixedEnergy.h"

#include <algorithm>
#include <cmath>

namespace growsim {

namespace {
constexpr double kSeedRadius = 20.0;
// Seed steps by a literal 30 degrees, so twelve points go round once; another count would need
// another step.
constexpr int kSeedPoints = 12;
} // namespace

// ---- Repeat counts ----

TRepeatCounts::TRepeatCounts(const TRepeatCounts& other) : size_(other.size_) {
    // n_ is still 0 from its initialiser here, so the Free inside Take finds no block to delete.
    Keep(other.begin(), other.n_);
}

TRepeatCounts::TRepeatCounts(TRepeatCounts&& other) noexcept
    : size_(other.size_), n_(other.n_), entries_(other.entries_) {
    // The block now has two holders; a count of 0 keeps the source's destructor from deleting it.
    other.n_ = 0;
}

TRepeatCounts& TRepeatCounts::operator=(const TRepeatCounts& other) {
    if (this != &other) {
        // Before size_, so that a failed allocation leaves the target wholly as it was.
        Keep(other.begin(), other.n_);
        size_ = other.size_;
    }
    return *this;
}

TRepeatCounts& TRepeatCounts::operator=(TRepeatCounts&& other) noexcept {
    if (this != &other) {
        Free();
        size_ = other.size_;
        n_ = other.n_;
        entries_ = other.entries_;
        other.n_ = 0;
    }
    return *this;
}

void TRepeatCounts::Keep(const TEntry* entries, std::uint32_t n) {
    TEntry* many = n > 1 ? new TEntry[n] : nullptr; // first: should it fail, nothing changed
    if (many) std::copy(entries, entries + n, many);
    Take(n, many, n == 1 ? entries[0] : TEntry{});
}

// `many` must be a block exactly when n is above 1, because begin() and Free judge by n_ alone
// which union member is live. For the same reason Free runs while n_ still describes the old
// entries.
void TRepeatCounts::Take(std::uint32_t n, TEntry* many, TEntry one) {
    Free();
    n_ = n;
    if (many)
        entries_.Many = many;
    else
        entries_.One = one;
}

// A binary search, which relies on the entries being sorted by Index. With entries for 2 and 5,
// index 3 gives 1 (where it would go) and 9 gives 2, which is one past the end, so callers ask
// Holds before reading.
std::size_t TRepeatCounts::Find(std::int32_t index) const {
    const TEntry* at = std::lower_bound(
        begin(), end(), index, [](const TEntry& entry, std::int32_t i) { return entry.Index < i; });
    return std::size_t(at - begin());
}

bool TRepeatCounts::Holds(std::size_t k, std::int32_t index) const {
    return k < n_ && begin()[k].Index == index;
}

std::int32_t TRepeatCounts::operator[](std::int32_t index) const {
    const std::size_t k = Find(index);
    return Holds(k, index) ? begin()[k].Count : 0;
}

void TRepeatCounts::Increment(std::int32_t index) {
    const std::size_t k = Find(index);
    Put(k, index, Holds(k, index) ? begin()[k].Count + 1 : 1);
}

void TRepeatCounts::Set(std::int32_t index, std::int32_t count) {
    Put(Find(index), index, count);
}

// Overwrites in place where it can; otherwise the entry count changes by one and the storage may
// change kind. With entries {2,1} and {5,3}, setting index 5 to 0 leaves n at 1: {2,1} goes back
// into the body and the block is freed.
void TRepeatCounts::Put(std::size_t k, std::int32_t index, std::int32_t count) {
    const bool found = Holds(k, index);
    if (found && count > 0) {
        (n_ > 1 ? entries_.Many : &entries_.One)[k].Count = count;
        return;
    }
    // Keeps the rule that a stored count is above 0: clearing an absent entry adds nothing.
    if (!found && count <= 0) return;
    // An entry in or out: the entries laid out anew, in the body or in a block of their own.
    const TEntry* from = begin();
    const std::uint32_t n = found ? n_ - 1 : n_ + 1;
    TEntry* many = n > 1 ? new TEntry[n] : nullptr;
    TEntry one{};
    TEntry* to = many ? many : &one;
    std::copy(from, from + k, to);
    if (found) {
        std::copy(from + k + 1, from + n_, to + k);
    } else {
        to[k] = TEntry{index, count};
        std::copy(from + k, from + n_, to + k + 1);
    }
    // Last, because `from` points into the storage that Take frees or overwrites.
    Take(n, many, one);
}

// ---- Bodies ----

TBody::TBody(const TTask& task, const TBody* parent, double x, double y,
             const TCandidates* candidates)
    : X(x), Y(y), RepeatCounts(parent ? parent->RepeatCounts
                                      : TRepeatCounts(std::int32_t(task.ChromosomeCount()))) {
    SelectChromosome(candidates);
}

// The first candidate still under its limit wins, so list order is priority. With a RepeatLimit of
// 2 a chromosome is taken at counts 0 and 1 and passed over at 2; if all are used up, the body
// becomes inactive.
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

// Every assignment counts, even of the chromosome the body already has. The limit is not checked
// here; only SelectChromosome does that.
void TBody::SetChromosome(TChromosome* chromosome) {
    Chromosome = chromosome;
    if (chromosome) RepeatCounts.Increment(chromosome->Index);
}

void LinkRing(TBody& body) {
    auto n = TPointRef(body.PointCount());
    for (TPointRef i = 1; i < n; ++i)
        body.SetPrev(i, i - 1);
    // Closes the ring; a single point becomes its own neighbour. The body needs at least one
    // point, since n - 1 must be a position.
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
    // For n = 4 this swaps 0 with 3 and 1 with 2. For n = 3 the middle point meets itself, and is
    // still renamed just once, because both writes start from the copies a and b.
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
    // Guards the division by the point count below.
    if (body.Points.empty()) return 0.0;
    auto n = double(body.Points.size());
    double mx = sx / n;
    double my = sy / n;
    // The x offset comes first, so the angle is measured from the +Y axis towards +X, matching
    // Seed's sine for X and cosine for Y.
    return ExactAtan2(mx - body.X, my - body.Y);
}

double OutlineArea(const TBody& body) {
    double twiceArea = 0.0;
    TPointRef p = 0;
    // Bounded by the point count, so an empty body reads nothing. Each point must have its Next
    // linked.
    for (std::size_t k = 0; k < body.PointCount(); ++k) {
        const TBodyPoint a = body.Points[std::size_t(p)];
        const TBodyPoint b = body.Points[std::size_t(a.Next)];
        twiceArea += a.X * b.Y - b.X * a.Y;
        p = a.Next;
    }
    // The sum's sign depends on which way the ring runs; the area does not.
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
    // An id already given is kept, along with whatever record was made for it.
    if (body->Id < 0) Register(*body, -1);
    if (body->Chromosome)
        TotalEWeight += body->Chromosome->EWeight;
    else
        spentPoints_ += body->PointCount();
    // The active index is not extended here; the changed list size alone makes ActiveBodies
    // rebuild it.
    Bodies.push_back(std::move(body));
}

void TTask::AddBody(std::unique_ptr<TBody> body) {
    Register(*body, -1); // new to this simulation, whatever it was elsewhere
    Append(std::move(body));
    // Comparing sizes would miss one body removed and another added; the flag does not.
    indexStale_ = true;
}

std::size_t TTask::AddChromosome(std::unique_ptr<TChromosome> chromosome) {
    // Index must equal the position in Chromosomes, since repeat counts and activeOf_ are looked
    // up by it.
    chromosome->Index = std::int32_t(Chromosomes.size());
    Chromosomes.push_back(std::move(chromosome));
    return Chromosomes.size() - 1;
}

// Chromosomes, the random generator's state and the choices to keep lineage or energy survive. The
// index counts as up to date for the empty list, so activeOf_ stays empty until the next walk.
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

// Rebuilds the index from a full walk. TotalEWeight is not recomputed, and the cycle's records are
// dropped because they ran parallel to the old active_.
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
    // Changes to a body's energy, points or chromosome leave the size alone, and so need Reindex
    // to be seen.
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
    // The upper 64 bits are the whole part, the lower 64 the fraction: 2.5 is held as 2 and 2^63,
    // and 2^63 * 2^-64 gives back 0.5.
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
    // Assigned directly, so RepeatLimit does not apply, though the count becomes 1. It must
    // precede AddBody, which adds the EWeight and files the body as active or spent. A bad index
    // throws with the simulation already emptied.
    body->SetChromosome(&GetChromosome(index));
    TBody& seed = *body;
    AddBody(std::move(body));
    // The points arrive after the body has joined; the stale flag AddBody set makes the next query
    // count them.
    seed.Points.reserve(kSeedPoints);
    for (int k = 0; k < kSeedPoints; ++k) {
        // With 57.3 the angles fall slightly short: k = 3 gives 1.57068 rather than pi / 2, so
        // that point's Y is about 0.002, not 0.
        double theta = double(30 * k) / kDegreesPerRadian;
        double sine, cosine;
        ExactSinCos(theta, sine, cosine);
        seed.AddPoint(TBodyPoint(false, kSeedRadius * sine, kSeedRadius * cosine));
    }
    LinkRing(seed);
    return seed;
}

} // namespace growsim
