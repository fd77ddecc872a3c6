// Where a simulation keeps its bodies' points: the active bodies' store and the spent bodies',
// a body's block placed in the store of its kind, the active store laid out anew in the cycle's
// order, the blocks that growth on the threads moved aside taken back, and the pieces of a
// division given their blocks side by side.
#include "model/Cromosome_u.h"

#include "common/Workers.h"

#include <algorithm>

namespace growsim {

void TTask::Place(TBody& body) {
    TPointStore& store = body.Chromosome ? Hot() : cold_;
    if (body.Points.Store() == &store) return;
    const std::size_t n = body.Points.size();
    body.Points.MoveTo(store, body.Chromosome ? TBodyPoints::RoomFor(n) : n);
}

std::size_t TTask::PointStoreBytes() const {
    return hot_.HeapBytes() + cold_.HeapBytes();
}

std::size_t TTask::RecordBytes() const {
    const auto bytes = [](const auto& array) { return array.capacity() * sizeof(array[0]); };
    return bytes(Bodies) + bytes(bodiesNext_) + bytes(active_) + bytes(activeNext_) +
           bytes(cycle_) + bytes(cycleNext_) + bytes(growth_) + bytes(growthNext_) + bytes(ripens_);
}

void TTask::CompactHot() {
    // Measured (the population at 1.3 * 10^5 and 10^6 bodies): compacting at a quarter dead
    // costs more time than it saves memory.
    // Pieces placed in the blocks of the bodies they came from lie out of the cycle's order:
    // they count as dead blocks do.
    const std::size_t dead = hot_.Dead() + scattered_;
    if (dead < 4096 || 2 * dead < hot_.Size()) return;
    scattered_ = 0;
    // Where the blocks lie: from the records where they are kept, without reading a body.
    const std::size_t n = active_.size();
    moves_.resize(n);
    for (std::size_t k = 0; k < n; ++k) {
        const TPointBlock block = cycleKept_
                                      ? TPointBlock{&hot_, growth_[k].First, cycle_[k].Points, 0}
                                      : Bodies[active_[k]]->Points.Block();
        moves_[k] = {block.First, block.Count, std::uint32_t(TBodyPoints::RoomFor(block.Count))};
    }
    hot_.Rebuild(moves_);
    // Every body told where its block lies now, side by side.
    constexpr std::size_t kPerJob = 8192;
    ParallelFor((n + kPerJob - 1) / kPerJob, [&](std::size_t job) {
        for (std::size_t k = job * kPerJob; k < std::min(n, (job + 1) * kPerJob); ++k) {
            Bodies[active_[k]]->Points.SetBlock(
                {&hot_, moves_[k].First, moves_[k].Count, moves_[k].Room});
            if (cycleKept_) {
                growth_[k].First = moves_[k].First;
                growth_[k].Room = moves_[k].Room;
            }
        }
    });
}

void TTask::TakeSpills(std::size_t chunks) {
    TPointStore& hot = Hot();
    for (std::size_t c = 0; c < chunks && c < spills_.size(); ++c) {
        TSpill& spill = *spills_[c];
        hot.GiveBack(spill.Released);
        spill.Released = 0;
        if (spill.Moved.empty()) continue;
        const std::size_t base = hot.Allocate(spill.Store.Size());
        hot.CopyIn(base, spill.Store, 0, spill.Store.Size());
        for (const auto& [body, record] : spill.Moved) {
            body->Points.Rebase(hot, base + body->Points.First());
            if (record != kNoRecord) growth_[record].First = body->Points.First();
        }
        spill.Moved.clear();
        spill.Store.Clear();
    }
}

TTask::TGrowthRecord TTask::GrowthRecordOf(TBody& body) {
    const TPointBlock block = body.Points.Block();
    return TGrowthRecord{&body, block.First, block.Room};
}

// The pieces' points into the stores before they join the list: the blocks handed out in
// order, then filled side by side.
void TTask::PlacePieces(std::size_t ripe) {
    pieceBlocks_.resize(ripe);
    // Each divided body's own block takes its first active pieces, as many as fit in turn; what
    // it has left over is dead. Measured (the population to 1.3 * 10^5 bodies on 8 threads):
    // with every piece at the store's end instead, in the order the cycle grows them, the
    // process takes a third more memory for a sixth less time.
    std::size_t hot = 0, cold = 0;
    for (std::size_t i = 0; i < ripe; ++i) {
        const TPointBlock parent = ripe_[i]->Points.Block();
        const bool reused = !piecesOf_[i].empty() && parent.Store == &Hot();
        pieceBlocks_[i] = {hot, cold, reused ? parent.First : 0, reused ? parent.Room : 0};
        std::size_t inParent = 0;
        for (const auto& piece : piecesOf_[i]) {
            const std::size_t n = piece->PointCount();
            if (!piece->Chromosome)
                cold += n;
            else if (inParent + TBodyPoints::RoomFor(n) <= pieceBlocks_[i].ParentRoom)
                inParent += TBodyPoints::RoomFor(n);
            else
                hot += TBodyPoints::RoomFor(n);
        }
        if (reused) {
            scattered_ += inParent;
            Hot().GiveBack(parent.Room - inParent);
            ripe_[i]->Points.Drop();
        }
    }
    const std::size_t hotFirst = Hot().Allocate(hot), coldFirst = cold_.Allocate(cold);
    constexpr std::size_t kRipePerJob = 64;
    ParallelFor((ripe + kRipePerJob - 1) / kRipePerJob, [&](std::size_t job) {
        const std::size_t to = std::min(ripe, (job + 1) * kRipePerJob);
        std::size_t left = 0; // in the cut's own stores, which are cleared as a whole
        for (std::size_t i = job * kRipePerJob; i < to; ++i) {
            auto [h, c, parentFirst, parentRoom] = pieceBlocks_[i];
            std::size_t inParent = 0;
            for (const auto& piece : piecesOf_[i]) {
                TBodyPoints& points = piece->Points;
                const std::size_t n = points.size();
                if (piece->Chromosome) {
                    const std::size_t room = TBodyPoints::RoomFor(n);
                    if (inParent + room <= parentRoom) {
                        points.MoveInto(Hot(), parentFirst + inParent, room, &left);
                        inParent += room;
                    } else {
                        points.MoveInto(Hot(), hotFirst + h, room, &left);
                        h += room;
                    }
                } else {
                    points.MoveInto(cold_, coldFirst + c, n, &left);
                    c += n;
                }
            }
        }
    });
}

} // namespace growsim
