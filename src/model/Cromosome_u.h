// The growth model: chromosomes and their links, the simulation, bodies with their outline
// rings, the growth cycle and division. Knows nothing of any GUI toolkit.
#pragma once

#include "common/MyFunc.h"
#include "common/Workers.h"
#include "model/BodyPoint.h"
#include "model/Lineage.h"
#include "model/PointStore.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

namespace growsim {

struct TChromosome;
class TBody;
class TTask;

using TCandidates = std::vector<TChromosome*>;

// Degrees per radian as the model counts them: the literal 57.3, not 180 / pi.
inline constexpr double kDegreesPerRadian = 57.3;

// One link: a piece into which a ripe body turns or divides.
struct TChromosomeConnection {
    std::int32_t DWeight; // the piece's share of the cut outline
    std::int32_t Angle;   // turning angle in degrees
    TCandidates Targets;  // candidate chromosomes in file order, not owned

    TChromosomeConnection(std::int32_t dweight, std::int32_t angle)
        : DWeight(dweight), Angle(angle) {}
};

// One kind of body.
struct TChromosome {
    std::int32_t RepeatLimit = std::numeric_limits<std::int32_t>::max();
    std::int32_t Index = 0;
    TColor Color;
    std::int32_t Threshold;
    std::int32_t EWeight;
    std::vector<std::unique_ptr<TChromosomeConnection>> Connections;
    double Spherical = 0.5;
    std::int64_t TotalDWeight = 0; // sum of the links' DWeight

    TChromosome(TColor color, std::int32_t threshold, std::int32_t eweight)
        : Color(color), Threshold(threshold), EWeight(eweight) {}

    TChromosomeConnection& GetConnection(std::size_t i) const { return *Connections.at(i); }
    std::size_t ConnectionCount() const { return Connections.size(); }
    void AddConnection(std::unique_ptr<TChromosomeConnection> link) {
        TotalDWeight += link->DWeight;
        Connections.push_back(std::move(link));
    }
};

// How often each chromosome has been assigned along a line of descent, indexed by the
// chromosome's Index. Only the chromosomes actually counted take memory: a body most often
// counts one chromosome only, and that count lies in the body itself; two or more take a block
// of their own, of as many entries as there are.
class TRepeatCounts {
public:
    struct TEntry {
        std::int32_t Index;
        std::int32_t Count; // more than 0
    };

    explicit TRepeatCounts(std::int32_t size = 0) : size_(size) {}
    TRepeatCounts(const TRepeatCounts& other);
    TRepeatCounts(TRepeatCounts&& other) noexcept;
    TRepeatCounts& operator=(const TRepeatCounts& other);
    TRepeatCounts& operator=(TRepeatCounts&& other) noexcept;
    ~TRepeatCounts() { Free(); }

    std::int32_t Size() const { return size_; }
    std::int32_t operator[](std::int32_t index) const;
    void Increment(std::int32_t index);
    // The count of `index` made `count` (0: none), as a state file restores it.
    void Set(std::int32_t index, std::int32_t count);

    // The non-zero entries, by index.
    const TEntry* begin() const { return n_ > 1 ? entries_.Many : &entries_.One; }
    const TEntry* end() const { return begin() + n_; }
    std::size_t HeapBytes() const { return n_ > 1 ? n_ * sizeof(TEntry) : 0; }

private:
    // The entries made a copy of these n, in order.
    void Keep(const TEntry* entries, std::uint32_t n);
    // Where the entry of `index` lies or would go, and whether it lies there.
    std::size_t Find(std::int32_t index) const;
    bool Holds(std::size_t k, std::int32_t index) const;
    // The count of `index`, whose entry lies or would go at k, made `count` (0: none).
    void Put(std::size_t k, std::int32_t index, std::int32_t count);
    // The entries now n: those of `many` where that is a block of two or more, else `one`.
    void Take(std::uint32_t n, TEntry* many, TEntry one);
    void Free() {
        if (n_ > 1) delete[] entries_.Many;
    }
    std::int32_t size_;
    std::uint32_t n_ = 0; // entries
    union TEntries {
        TEntry One; // while there is at most one
        TEntry* Many;
    };
    TEntries entries_{TEntry{}};
};

// One living or spent cell: a closed outline ring of points around a fixed centre. What growth
// reads and writes of a body comes first, the centre to the points, so that a cycle touches as
// few of its cache lines as it can.
class TBody {
public:
    double X;
    double Y;
    double DirX = 0.0;
    double DirY = 0.0;
    double Energy = 0.0;
    TChromosome* Chromosome = nullptr; // none: the body is inactive
    TBodyPoints Points;
    TRepeatCounts RepeatCounts;
    std::int64_t Id = -1; // given when it joins a simulation (TLineageEntry)

    // A new body with the parent's counts (or zeros) that picks its chromosome from the
    // candidates (none given: inactive). It is not yet part of the simulation.
    TBody(const TTask& task, const TBody* parent, double x, double y,
          const TCandidates* candidates);

    void SelectChromosome(const TCandidates* candidates);
    void SetChromosome(TChromosome* chromosome);

    TPointRef AddPoint(const TBodyPoint& point) {
        Points.push_back(point);
        return TPointRef(Points.size() - 1);
    }
    std::size_t PointCount() const { return Points.size(); }

    // Points[point].Prev := p, and p's Next := point. Former neighbours are not unlinked.
    void SetPrev(TPointRef point, TPointRef p) {
        Points.SetPrev(std::size_t(point), p);
        if (p != kNoPoint) Points.SetNext(std::size_t(p), point);
    }
    // Points[point].Next := p, and p's Prev := point. Former neighbours are not unlinked.
    void SetNext(TPointRef point, TPointRef p) {
        Points.SetNext(std::size_t(point), p);
        if (p != kNoPoint) Points.SetPrev(std::size_t(p), point);
    }
};

inline double Distance(const TBodyPoint& a, const TBodyPoint& b) {
    double dx = a.X - b.X;
    double dy = a.Y - b.Y;
    return std::sqrt(dx * dx + dy * dy);
}

// Links the points into one ring in list order: 0 -> 1 -> ... -> n-1 -> 0.
void LinkRing(TBody& body);
// Reverses the point list; every point keeps its ring neighbours.
void ReversePoints(TBody& body);
// The angle atan2(dx, dy) from the centre to the mean of the points; 0 without points.
double CentroidAngle(const TBody& body);
// The area the outline ring encloses (shoelace rule, walked along Next from the first point)
// and the ring's length.
double OutlineArea(const TBody& body);
double OutlinePerimeter(const TBody& body);

// The direction in which a free point moves now. Leaves `direction` as it is and returns
// false when the point lies exactly at the centre.
bool GrowthDirection(const TBodyPoint& point, const TBody& body, TVector& direction);
// Inserts the midpoint of the edge between ring neighbours a and b when it is 10 or longer.
void SplitEdge(TPointRef a, TPointRef b, TBody& body);
// Grows one active body by its share of the cycle's energy: its energy gains the share over
// its point count, d, and GrowBy moves and splits by d.
void Grow(TBody& body, double share);
void GrowBy(TBody& body, double d);
// GrowBy's two steps: the move of the free points by d, then the split of the long edges. A
// cycle moves several bodies before it splits their edges, so that the processor works on the
// moves of several bodies at once.
void MoveOutline(TBody& body, double d);
void SplitLongEdges(TBody& body);

// The growth of a block of a simulation's store by d in the same two steps, as GrowBy grows a
// body's points; `body` gives the centre, the direction and the Spherical. A block that needs more
// room for its split moves to the end of `spill` (its own store where none is given), its room
// added to `released` (given back where none is given); true where it moved.
void MoveBlock(const TPointBlock& block, const TBody& body, double d);
bool SplitBlock(TPointBlock& block, TPointStore* spill, std::size_t* released);

// How many free points move at a time: up to 1 (the scalar rule), 2 (SSE2) or 4 (AVX2), each
// run of free points in groups as wide as fit and the rest narrower, or 8 (AVX-512F), a body's
// points in whole groups of eight, free or fixed; every width gives the same bits. Unless set, the
// width that moved a small colony's points fastest when first asked (MeasuredGrowthLanes);
// SetGrowthLanes(0) goes back to that, and a width the processor lacks is refused (false). The
// environment variable GROWSIM_MAX_LANES (1, 2, 4 or 8) hides the wider widths as if the processor
// lacked them; the runner refuses other values (GrowthLanesHiddenAboveValid false).
int WidestGrowthLanes();
int MeasuredGrowthLanes();
int ForcedGrowthLanes(); // 0: none forced
bool GrowthLanesHiddenAboveValid();
bool SetGrowthLanes(int lanes);
int GrowthLanes();

// The cycle grows its bodies on the worker threads (common/Workers.h) once its active bodies
// hold at least this many points; below it a thread costs more than it saves. 0: always. These
// and the lanes are set all at once through model/Tuning.h, which holds their defaults. What
// was set may be kParallelGrowthByThreads (model/Tuning.h): the default for the threads in use,
// which ParallelGrowthFrom gives.
void SetParallelGrowthFrom(std::size_t points);
std::size_t ParallelGrowthFromSet();
std::size_t ParallelGrowthFrom();
// On the threads, a cycle with at most this many active bodies settles who ripens by one walk
// over them all in order, which costs less than the passes that find the ripe ones side by
// side until the colony is large. 0: those passes always.
void SetRipeningInOrderUpTo(std::size_t bodies);
std::size_t RipeningInOrderUpTo();

// The division's random generator: one per process, starting at 0, never reseeded.
struct TRandom {
    std::uint32_t RandomState = 0;
    // An integer from 0 to n - 1 (n at least 1).
    std::uint32_t RandomBelow(std::uint32_t n) {
        RandomState = RandomState * 134775813u + 1u;
        return std::uint32_t((std::uint64_t(n) * RandomState) >> 32);
    }
};
TRandom& ProcessRandom();

// An open polyline along an old outline that division consumes from its front.
struct TCut {
    std::vector<TBodyPoint> Points;
    std::size_t Head = 0; // Points before Head are consumed
    bool Empty() const { return Head == Points.size(); }
    std::size_t Size() const { return Points.size() - Head; }
    const TBodyPoint& Front() const { return Points[Head]; }
};

// A new free point at arc length x from the start of the cut, which then starts there.
TBodyPoint CutAlong(TCut& cut, double x);
// A child of `length` along the front of the cut; not yet in the simulation, ring unlinked.
// Its points in a block of `points` where one is given, in a store of its own otherwise.
std::unique_ptr<TBody> MakeChild(const TTask& task, const TBody& old, TCut& cut,
                                 const TCandidates& candidates, double length,
                                 TPointStore* points = nullptr);

// The simulation: owns its chromosomes and its bodies.
class TTask {
public:
    std::int64_t TotalEWeight = 0; // EWeight summed over the active bodies
    std::int64_t Cycle = 0;        // the cycles run since the seed (as a state sets it)
    std::vector<std::unique_ptr<TBody>> Bodies;
    std::vector<std::unique_ptr<TChromosome>> Chromosomes;

    // The division draws from `random`; the program passes the process generator.
    explicit TTask(TRandom& random = ProcessRandom()) : random_(&random) {}
    ~TTask();
    TTask(const TTask&) = delete;
    TTask& operator=(const TTask&) = delete;

    TBody& GetBody(std::size_t i) const { return *Bodies.at(i); }
    TChromosome& GetChromosome(std::size_t i) const { return *Chromosomes.at(i); }
    std::size_t BodyCount() const { return Bodies.size(); }
    std::size_t ChromosomeCount() const { return Chromosomes.size(); }

    // Bodies changes through these, Seed and Step; after any other change of the list or of a
    // body's chromosome, energy or points call Reindex before the next Step.
    void AddBody(std::unique_ptr<TBody> body);
    void Reindex() { indexStale_ = true; }
    std::size_t AddChromosome(std::unique_ptr<TChromosome> chromosome);
    bool HasActive() const { return TotalEWeight != 0; }
    void ClearBodies();

    // Empties the simulation and seeds one circular body of the chromosome at `index`.
    TBody& Seed(std::size_t index);
    // One growth cycle with the given amount of energy, division included.
    void Step(double energy);
    // What becomes of a ripe body that has already left Bodies and TotalEWeight.
    void Divide(std::unique_ptr<TBody> body);

    TRandom& Random() const { return *random_; }

    // What a census reads without walking any body, kept up to date by the cycle as it goes:
    // the positions in Bodies of the active bodies in list order, the points they hold, the
    // points of the spent bodies, the active bodies of each chromosome (by Index), and the
    // energy the active bodies hold. Each brings the index up to date first when Bodies
    // changed other than by the cycle.
    const std::vector<std::size_t>& ActiveBodies();
    std::size_t ActivePoints();
    std::size_t SpentPoints();
    const std::vector<std::size_t>& ActiveByChromosome();
    // The exact sum of the energies, each cut to a multiple of 2^-64, rounded to a double: the
    // same whatever the order of the terms, and so for every thread count. The cycle adds it
    // up as it goes once asked to keep it (a series does); until then it is a walk.
    double ActiveEnergy();
    void KeepActiveEnergy();
    // The ripe bodies the last Step cut into pieces (those with two or more links).
    std::size_t LastDivisions() const { return lastDivisions_; }

    // The family tree, kept from the call on: every body that joins the list from then gets a
    // record (those already in it one each, as founders at the cycle now), and the cycle
    // records how each ends and turns. A body's record is Lineage()[body.Id].
    void KeepLineage();
    bool KeepsLineage() const { return keepLineage_; }
    const std::vector<TLineageEntry>& Lineage() const { return lineage_; }
    const std::vector<TTurn>& Turns() const { return turns_; }
    // The records as a state holds them, for the bodies whose ids it gave them.
    void RestoreLineage(std::vector<TLineageEntry> lineage, std::vector<TTurn> turns);

    // Where the bodies' points lie: those of the active bodies in one store, each block with
    // room to grow, those of the spent ones (which never change again) in another. The bytes
    // the two hold, dead blocks included.
    std::size_t PointStoreBytes() const;
    // The bytes of what the cycle keeps besides: the body list, the index of the active bodies,
    // and the records of the cycle on the threads, each array with the room it has.
    std::size_t RecordBytes() const;

private:
    // A ripe body with two or more links, cut into its children and a remnant.
    void Split(std::unique_ptr<TBody> body);
    // What a split needs besides the old body, reused from split to split.
    struct TSplitWork {
        std::vector<TPointRef> Walk;
        TCut Cut;
        TPointStore Points; // the pieces' points until they join the simulation's stores
    };
    void CutFrom(const TBody& body, TPointRef start, TSplitWork& work,
                 std::vector<std::unique_ptr<TBody>>& pieces) const;
    std::unique_ptr<TBody> MakeRemnant(const TBody& old, const std::unique_ptr<TBody>* children,
                                       std::size_t links, TPointStore& points) const;
    // The ripe bodies of a cycle on the threads: the draws in order, the cuts side by side.
    void SettleOnThreads();
    void PlacePieces(std::size_t ripe);

    // What the cycle on the threads needs of an active body, kept beside active_ from cycle
    // to cycle so that deciding who ripens never touches the bodies themselves.
    struct TCycleBody {
        double Energy;          // as the body holds it
        std::int32_t Threshold; // ripe at this energy
        std::int32_t W;         // EWeight
        std::uint32_t Points;
        bool Spent; // no longer active (never in a record kept from the last cycle)
    };
    // And beside it what growth reads and writes besides: where the body's points lie, and
    // the body itself, whose shape (centre, direction) growth reads and which it brings up to
    // date (its energy, where its points lie).
    struct TGrowthRecord {
        TBody* Body;
        std::size_t First;
        std::uint32_t Room;
    };
    TCycleBody CycleBodyOf(const TBody& body) const;
    static TGrowthRecord GrowthRecordOf(TBody& body);
    const TCycleBody& RecordAt(std::size_t k, std::size_t to, bool read);
    void TakeRipe(std::size_t k, std::int64_t start, std::int64_t& weight);
    template <typename Shares, typename Weight, typename Ripe>
    std::size_t MarkRecords(std::size_t from, std::size_t to, bool read, Shares& shares,
                            Weight weight, Ripe ripe);
    // One cycle on the threads, in its steps.
    struct TThreadedCycle {
        double Energy;
        std::int64_t Start;  // TotalEWeight at the cycle's start
        std::int64_t Weight; // the lowest weight found so far; at the end, TotalEWeight
        std::size_t Chunks;  // of kBodiesPerChunk active bodies
    };
    bool SizeRecords(std::size_t chunks);
    void DecideInOrder(TThreadedCycle& cycle);
    void FindSurelyRipe(TThreadedCycle& cycle);
    bool FindPerhapsRipe(TThreadedCycle& cycle);
    void WalkTheCandidates(TThreadedCycle& cycle);
    void GrowAtTheirTurns(const TThreadedCycle& cycle);
    std::pair<std::size_t, std::size_t> BodyChunk(std::size_t chunk) const;
    std::size_t FirstRipeFrom(std::size_t k) const; // in ripeOrder_
    void IndexActive();
    void GrowInOrder(double energy);
    bool StepOnThreads(double energy);
    void ChunkByPoints();
    void DivideRipe();
    void CloseRipeGaps();
    void Append(std::unique_ptr<TBody> body);
    void Settle(std::unique_ptr<TBody> body);
    // A body's points to the store of its kind (active or spent) where they lie elsewhere.
    void Place(TBody& body);
    TPointStore& Hot() { return hot_; }
    // The active bodies' blocks laid out anew in their order once the dead blocks and the
    // pieces placed out of order take half the store: the cost of a cycle stays linear in its
    // points.
    void CompactHot();
    // The blocks that growth on the threads moved to a chunk's spill store, into the store.
    void TakeSpills(std::size_t chunks);
    // A new body's id, and its record where the lineage is kept; `parent` -1: none.
    void Register(TBody& body, std::int64_t parent);
    void AppendPieces(TBody& divided, std::vector<std::unique_ptr<TBody>>& pieces);
    void Ended(const TBody& body, TFate fate);

    TRandom* random_;
    // Where the cycle finds the active bodies without touching the spent ones: their positions
    // in Bodies, in list order. Made anew when Bodies changed other than by the cycle.
    std::vector<std::size_t> active_;
    std::size_t points_ = 0;      // in the active bodies at the last cycle
    std::size_t spentPoints_ = 0; // in the inactive bodies, which never change again
    __extension__ typedef unsigned __int128 TEnergySum; // fixed point, 64 fractional bits
    TEnergySum energy_ = 0;                             // of the active bodies
    bool keepEnergy_ = false;                           // energy_ is kept by the cycle
    std::vector<std::size_t> activeOf_;                 // active bodies by chromosome
    std::vector<TEnergySum> chunkEnergy_;
    void CountActive(const TBody& body);
    std::size_t lastDivisions_ = 0;
    std::size_t indexedCount_ = 0;
    bool indexStale_ = false;
    // Working storage reused from cycle to cycle.
    std::vector<TCycleBody> cycle_;     // beside active_ while cycleKept_
    std::vector<TGrowthRecord> growth_; // likewise
    std::vector<TGrowthRecord> growthNext_;
    bool cycleKept_ = false;
    bool activeShifted_ = false; // active_ already holds the positions after the division
    std::vector<std::size_t> activeNext_;
    std::vector<TCycleBody> cycleNext_;
    std::vector<std::uint8_t> ripens_;     // per active body: a TRipens
    std::vector<std::int64_t> chunkSums_;  // per chunk: the weight found ripe, or points
    std::vector<std::size_t> chunkPoints_; // per chunk of kBodiesPerChunk: the points
    std::vector<std::size_t> ripeOrder_;   // positions in active_ of the ripe, in order
    std::vector<std::int64_t> ripeBefore_; // EWeight of the ripe before each of those
    std::vector<std::size_t> ripeAt_;      // their positions in Bodies
    std::vector<std::size_t> chunkEnds_;
    std::vector<std::size_t> chunkKept_; // per chunk of growth: where its kept bodies go
    TWorkAffinity growthAffinity_;       // which thread grew which chunk
    std::vector<std::unique_ptr<TBody>> ripe_;
    std::vector<std::unique_ptr<TBody>> bodiesNext_; // Bodies' place while it closes its gaps
    TSplitWork splitWork_;
    std::vector<std::unique_ptr<TBody>> pieces_;
    std::vector<TPointRef> starts_;
    std::vector<std::vector<std::unique_ptr<TBody>>> piecesOf_;
    struct TPieceBlocks {
        std::size_t Hot, Cold;               // where a ripe body's pieces start at the stores' ends
        std::size_t ParentFirst, ParentRoom; // and its own block, which takes them first
    };
    std::vector<TPieceBlocks> pieceBlocks_;
    TPointStore hot_;           // the active bodies' points
    TPointStore cold_;          // the spent bodies' points
    std::size_t scattered_ = 0; // the room of the pieces placed out of the cycle's order
    std::vector<TPointStore::TMove> moves_;
    struct TSpill {
        TPointStore Store;
        std::vector<std::pair<TBody*, std::size_t>> Moved; // and its record, or kNoRecord
        std::size_t Released = 0;
    };
    static constexpr std::size_t kNoRecord = std::size_t(-1);
    std::vector<std::unique_ptr<TSpill>> spills_;         // per chunk of growth
    std::vector<std::unique_ptr<TSplitWork>> splitWorks_; // per job of the cuts side by side
    std::int64_t nextId_ = 0;
    bool keepLineage_ = false;
    std::vector<TLineageEntry> lineage_;
    std::vector<TTurn> turns_;
};

// The rule of the window's timer and of the runner: a cycle runs only while the simulation has
// an active body, and the run pauses once the body count has reached the limit.
inline bool CycleMayRun(const TTask& task) {
    return task.HasActive();
}
inline bool AtBodyLimit(const TTask& task, std::int64_t limit) {
    return std::int64_t(task.BodyCount()) >= limit;
}

} // namespace growsim
