// Where the outline points live: many bodies' points in one store, a field to an array (X, Y,
// the ring links and the fixed flag apart), each body's points one contiguous block of it. A
// body reads and writes its points through TBodyPoints, which hides where the block lies.
#pragma once

#include "model/BodyPoint.h"

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <vector>

namespace growsim {

// Blocks of points, handed out from the end. A block that is given back stays where it is,
// dead, until the owner lays the live blocks out anew (Rebuild).
class TPointStore {
public:
    // `large`: a store of many bodies, whose arrays lie apart and grow by half again; otherwise
    // one allocation for them all, of the room asked for.
    explicit TPointStore(bool large = true) : separate_(large) {}
    TPointStore(const TPointStore&) = delete;
    TPointStore& operator=(const TPointStore&) = delete;
    ~TPointStore();

    double* X() const { return x_; }
    double* Y() const { return y_; }
    TPointRef* Next() const { return next_; }
    TPointRef* Prev() const { return prev_; }
    std::uint8_t* Fixed() const { return fixed_; }

    std::size_t Size() const { return size_; } // the end of the last block
    std::size_t Dead() const { return dead_; } // in blocks given back
    std::size_t HeapBytes() const { return capacity_ * kBytesPerPoint; }

    // A block of `room` points at the end; the arrays may move.
    std::size_t Allocate(std::size_t room);
    void GiveBack(std::size_t room) { dead_ += room; }
    // Room for `points` in all without moving the arrays again.
    void Reserve(std::size_t points);
    // No blocks at all; the arrays stay for the next ones.
    void Clear() {
        size_ = 0;
        dead_ = 0;
    }

    TBodyPoint Get(std::size_t i) const {
        TBodyPoint p(fixed_[i] != 0, x_[i], y_[i]);
        p.Next = next_[i];
        p.Prev = prev_[i];
        return p;
    }
    void Set(std::size_t i, const TBodyPoint& p) {
        x_[i] = p.X;
        y_[i] = p.Y;
        next_[i] = p.Next;
        prev_[i] = p.Prev;
        fixed_[i] = p.Fixed;
    }
    // The blocks `moves` names ({First, Count, Room} each), laid out anew in their order from the
    // front, each First then where its block lies now; no other block is kept. The arrays are
    // made anew one at a time, so that this takes room for one more array only.
    struct TMove {
        std::size_t First;
        std::uint32_t Count;
        std::uint32_t Room;
    };
    void Rebuild(std::vector<TMove>& moves);
    // n points from `from` of `source` (this store too: the ranges must not overlap) to `to`.
    void CopyIn(std::size_t to, const TPointStore& source, std::size_t from, std::size_t n);

    static constexpr std::size_t kBytesPerPoint = 2 * sizeof(double) + 2 * sizeof(TPointRef) + 1;

private:
    void Grow(std::size_t capacity);
    void Free();

    double* x_ = nullptr;
    double* y_ = nullptr;
    TPointRef* next_ = nullptr;
    TPointRef* prev_ = nullptr;
    std::uint8_t* fixed_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
    std::size_t dead_ = 0;
    bool separate_;
};

// Where one body's points lie in a store: `Count` points from `First`, room for `Room`.
struct TPointBlock {
    TPointStore* Store;
    std::size_t First;
    std::uint32_t Count;
    std::uint32_t Room;
};

// One body's points as a span of each array: what the readers of a body read.
struct TPointsView {
    const double* X;
    const double* Y;
    const TPointRef* Next;
    const TPointRef* Prev;
    const std::uint8_t* Fixed;
    std::size_t Count;
};

// A body's points: a block of a store, its own store while the body is no simulation's, or of
// the simulation's stores once it joins one. Reads give points by value; writes go through the
// setters, point by point.
class TBodyPoints {
public:
    TBodyPoints() = default;
    TBodyPoints(const TBodyPoints& other); // a copy of its own
    TBodyPoints& operator=(const TBodyPoints& other);
    TBodyPoints(TBodyPoints&&) = delete;

    std::size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    TBodyPoint operator[](std::size_t i) const { return store_->Get(first_ + i); }
    TBodyPoint front() const { return (*this)[0]; }
    TBodyPoint back() const { return (*this)[count_ - 1]; }
    TPointsView View() const;

    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = TBodyPoint;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = TBodyPoint;
        const_iterator() = default;
        const_iterator(const TBodyPoints* points, std::size_t i) : points_(points), i_(i) {}
        TBodyPoint operator*() const { return (*points_)[i_]; }
        const_iterator& operator++() {
            ++i_;
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator was = *this;
            ++i_;
            return was;
        }
        bool operator==(const const_iterator& other) const { return i_ == other.i_; }

    private:
        const TBodyPoints* points_ = nullptr;
        std::size_t i_ = 0;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, count_}; }

    void push_back(const TBodyPoint& p);
    // No points yet, and a block of `room` at the end of `store` to take them.
    void StartIn(TPointStore& store, std::size_t room) {
        own_.reset();
        first_ = store.Allocate(room);
        store_ = &store;
        count_ = 0;
        room_ = std::uint32_t(room);
    }
    void reserve(std::size_t n);
    void clear() { count_ = 0; }

    void Set(std::size_t i, const TBodyPoint& p) { store_->Set(first_ + i, p); }
    void SetXY(std::size_t i, double x, double y) {
        store_->X()[first_ + i] = x;
        store_->Y()[first_ + i] = y;
    }
    void SetNext(std::size_t i, TPointRef p) { store_->Next()[first_ + i] = p; }
    void SetPrev(std::size_t i, TPointRef p) { store_->Prev()[first_ + i] = p; }
    void SetFixed(std::size_t i, bool fixed) { store_->Fixed()[first_ + i] = fixed; }
    // The block as it stands, for growth: X, Y and the flags from the block's first point.
    double* X() const { return store_->X() + first_; }
    double* Y() const { return store_->Y() + first_; }
    TPointRef* Next() const { return store_->Next() + first_; }
    TPointRef* Prev() const { return store_->Prev() + first_; }
    std::uint8_t* Fixed() const { return store_->Fixed() + first_; }

    // Where the block lies, and what it has room for.
    const TPointStore* Store() const { return store_; }
    TPointBlock Block() const { return TPointBlock{store_, first_, count_, room_}; }
    // The block as growth left it, in the store the points already lie in (never one of its own).
    void SetBlock(const TPointBlock& block) {
        store_ = block.Store;
        first_ = block.First;
        count_ = block.Count;
        room_ = block.Room;
    }
    std::size_t First() const { return first_; }
    std::size_t Room() const { return room_; }
    bool OwnStore() const { return own_ != nullptr; }

    // The points moved to a new block of `room` (at least size()) at the end of `store`. The old
    // block is given back to its store, or its room added to `released` for the caller to give
    // back later (a store of its own just goes).
    void MoveTo(TPointStore& store, std::size_t room, std::size_t* released = nullptr);
    // The same into a block of `store` already handed out, from `first`: blocks apart can be
    // filled side by side.
    void MoveInto(TPointStore& store, std::size_t first, std::size_t room,
                  std::size_t* released = nullptr);
    // The block now lies at `first` of `store`, where the points were copied to.
    void Rebase(TPointStore& store, std::size_t first) {
        store_ = &store;
        first_ = first;
    }
    // No points any more, and the block taken over by others: nothing given back.
    void Drop() {
        store_ = nullptr;
        first_ = 0;
        count_ = 0;
        room_ = 0;
    }
    // No points any more: the block goes back to its store.
    void Release() {
        if (store_ && !own_) store_->GiveBack(room_);
        own_.reset();
        Drop();
    }
    // Grows the count into the room the block already has.
    void GrowInto(std::size_t count) { count_ = std::uint32_t(count); }
    // The room a block of `count` points gets when it is made or moved: half as much again, so
    // that growth seldom has to move it.
    static std::size_t RoomFor(std::size_t count) { return count + count / 2 + 4; }

private:
    TPointStore* store_ = nullptr;
    std::unique_ptr<TPointStore> own_;
    std::size_t first_ = 0;
    std::uint32_t count_ = 0;
    std::uint32_t room_ = 0;
};

} // namespace growsim
