// The point store's arrays and a body's block in it.
#include "model/PointStore.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>

namespace growsim {

namespace {
// Used for both the allocation and its release: memory from the aligned operator new has to go
// back through the aligned operator delete with the same value.
constexpr std::align_val_t kAlignment{64};

// Raw memory with no elements constructed: slots hold nothing readable until they are copied into
// or set.
template <typename T> T* NewArray(std::size_t n) {
    return static_cast<T*>(::operator new(n * sizeof(T), kAlignment));
}

template <typename T> void FreeArray(T* array) {
    ::operator delete(static_cast<void*>(array), kAlignment);
}

// The guard matters for a store with no arrays yet: memmove may not be given a null pointer, even
// for zero bytes.
template <typename T> void CopyArray(T* to, const T* from, std::size_t n) {
    if (n > 0) std::memmove(to, from, n * sizeof(T));
}

} // namespace

TPointStore::~TPointStore() {
    Free();
}

// In a small store x_ is the start of the single allocation, so releasing it releases all five
// arrays. Sizes are left alone, since Grow still needs size_ afterwards.
void TPointStore::Free() {
    if (!separate_) {
        ::operator delete(static_cast<void*>(x_), kAlignment);
    } else {
        FreeArray(x_);
        FreeArray(y_);
        FreeArray(next_);
        FreeArray(prev_);
        FreeArray(fixed_);
    }
    x_ = y_ = nullptr;
    next_ = prev_ = nullptr;
    fixed_ = nullptr;
}

namespace {
// An array of `capacity` Ts with the first `size` of `old` in it; `old` goes.
template <typename T> T* Regrown(T* old, std::size_t size, std::size_t capacity) {
    // Allocated before the old array is touched: if this throws, the caller's pointer is still
    // good.
    T* array = NewArray<T>(capacity);
    CopyArray(array, old, size);
    FreeArray(old);
    return array;
}
} // namespace

void TPointStore::Grow(std::size_t capacity) {
    if (separate_) {
        // One array at a time, so that a large store grows with room for one more array only.
        x_ = Regrown(x_, size_, capacity);
        y_ = Regrown(y_, size_, capacity);
        next_ = Regrown(next_, size_, capacity);
        prev_ = Regrown(prev_, size_, capacity);
        fixed_ = Regrown(fixed_, size_, capacity);
        // Set last: should a later array fail to allocate, those already regrown are merely longer
        // than capacity_ says.
        capacity_ = capacity;
        return;
    }
    // A small store: one allocation for the five arrays.
    auto rounded = [](std::size_t bytes) { return (bytes + 7) / 8 * 8; };
    // The order is x, y, next, prev, then the flags, with the links' total rounded up to a
    // multiple of 8 bytes (12 becomes 16).
    const std::size_t xBytes = capacity * sizeof(double);
    const std::size_t linkBytes = capacity * sizeof(TPointRef);
    const std::size_t bytes = 2 * xBytes + rounded(2 * linkBytes) + capacity;
    auto* memory = static_cast<std::byte*>(::operator new(bytes, kAlignment));
    auto* x = reinterpret_cast<double*>(memory);
    auto* y = reinterpret_cast<double*>(memory + xBytes);
    auto* next = reinterpret_cast<TPointRef*>(memory + 2 * xBytes);
    auto* prev = reinterpret_cast<TPointRef*>(memory + 2 * xBytes + linkBytes);
    auto* fixed = reinterpret_cast<std::uint8_t*>(memory + 2 * xBytes + rounded(2 * linkBytes));
    CopyArray(x, x_, size_);
    CopyArray(y, y_, size_);
    CopyArray(next, next_, size_);
    CopyArray(prev, prev_, size_);
    CopyArray(fixed, fixed_, size_);
    Free();
    x_ = x;
    y_ = y;
    next_ = next;
    prev_ = prev;
    fixed_ = fixed;
    capacity_ = capacity;
}

void TPointStore::Reserve(std::size_t points) {
    if (points > capacity_) Grow(points);
}

std::size_t TPointStore::Allocate(std::size_t room) {
    // size_ never exceeds capacity_, so this difference cannot wrap, as size_ + room could.
    if (room > capacity_ - size_) {
        if (room > (std::size_t(-1) / kBytesPerPoint) / 2 - size_) throw std::bad_alloc();
        // With 1000 of 1024 points used, a large store asked for 100 takes max(1100, 1536, 1024) =
        // 1536; a small one takes exactly 1100.
        Grow(separate_ ? std::max({size_ + room, capacity_ + capacity_ / 2, std::size_t(1024)})
                       : size_ + room);
    }
    const std::size_t first = size_;
    size_ += room;
    return first;
}

namespace {
template <typename T>
T* Rebuilt(T* old, const std::vector<TPointStore::TMove>& moves, std::size_t capacity) {
    T* array = NewArray<T>(capacity);
    std::size_t at = 0;
    for (const TPointStore::TMove& move : moves) {
        // Only the points in use are copied, but the position advances by the whole room, so each
        // block keeps its spare slots.
        CopyArray(array + at, old + move.First, move.Count);
        at += move.Room;
    }
    FreeArray(old);
    return array;
}
} // namespace

void TPointStore::Rebuild(std::vector<TMove>& moves) {
    std::size_t size = 0;
    for (const TMove& move : moves)
        size += move.Room;
    // An eighth is left spare for later blocks: 8000 points of room give a capacity of 9000.
    const std::size_t capacity = std::max<std::size_t>(size + size / 8, 1024);
    // Rebuilt frees each array by itself, which arrays sharing one allocation do not allow.
    if (!separate_) throw std::logic_error("a small store is never rebuilt");
    x_ = Rebuilt(x_, moves, capacity);
    y_ = Rebuilt(y_, moves, capacity);
    next_ = Rebuilt(next_, moves, capacity);
    prev_ = Rebuilt(prev_, moves, capacity);
    fixed_ = Rebuilt(fixed_, moves, capacity);
    // First changes only now, because all five copies above had to read from the old positions.
    std::size_t at = 0;
    for (TMove& move : moves) {
        move.First = at;
        at += move.Room;
    }
    size_ = size;
    capacity_ = capacity;
    dead_ = 0;
}

void TPointStore::CopyIn(std::size_t to, const TPointStore& source, std::size_t from,
                         std::size_t n) {
    CopyArray(x_ + to, source.x_ + from, n);
    CopyArray(y_ + to, source.y_ + from, n);
    CopyArray(next_ + to, source.next_ + from, n);
    CopyArray(prev_ + to, source.prev_ + from, n);
    CopyArray(fixed_ + to, source.fixed_ + from, n);
}

// ---- A body's block ----

TBodyPoints::TBodyPoints(const TBodyPoints& other) {
    *this = other;
}

TBodyPoints& TBodyPoints::operator=(const TBodyPoints& other) {
    if (this == &other) return *this;
    // The copy is complete before the old block is given up, so a failed allocation leaves this
    // body unchanged. Spare room is not copied: 10 points in a room of 19 get a room of 10.
    auto own = std::make_unique<TPointStore>(false);
    const std::size_t room = std::max<std::size_t>(other.count_, 1);
    own->Allocate(room);
    if (other.count_ > 0) own->CopyIn(0, *other.store_, other.first_, other.count_);
    if (store_ && !own_) store_->GiveBack(room_);
    own_ = std::move(own);
    store_ = own_.get();
    first_ = 0;
    count_ = other.count_;
    room_ = std::uint32_t(room);
    return *this;
}

TPointsView TBodyPoints::View() const {
    // Without a store the accessors would dereference null, so a body that has none gives an empty
    // view.
    if (!store_) return TPointsView{nullptr, nullptr, nullptr, nullptr, nullptr, 0};
    return TPointsView{X(), Y(), Next(), Prev(), Fixed(), count_};
}

void TBodyPoints::MoveTo(TPointStore& store, std::size_t room, std::size_t* released) {
    const std::size_t first = store.Allocate(room); // may move `store`'s arrays, not ours
    MoveInto(store, first, room, released);
}

void TBodyPoints::MoveInto(TPointStore& store, std::size_t first, std::size_t room,
                           std::size_t* released) {
    // Copied first, since resetting own_ below destroys the source arrays. Passing `released`
    // keeps the old store's shared dead count untouched while blocks are filled side by side.
    if (count_ > 0) store.CopyIn(first, *store_, first_, count_);
    if (own_)
        own_.reset();
    else if (released)
        *released += room_;
    else if (store_)
        store_->GiveBack(room_);
    store_ = &store;
    first_ = first;
    room_ = std::uint32_t(room);
}

void TBodyPoints::reserve(std::size_t n) {
    if (n <= room_) return;
    if (!store_ || own_) {
        // A store of its own grows in place.
        if (!own_) {
            own_ = std::make_unique<TPointStore>(false);
            store_ = own_.get();
        }
        own_->Reserve(n);
        // A store of its own holds one block from 0 whose room equals the store's size, so this
        // extends that block: from room 4 to 8 it allocates 4 more.
        own_->Allocate(n - own_->Size());
        room_ = std::uint32_t(n);
        return;
    }
    // The block lies among others' here, so it moves to the end. It is found by index, not
    // pointer, and so survives the arrays moving.
    MoveTo(*store_, n);
}

void TBodyPoints::push_back(const TBodyPoint& p) {
    // Room goes 0, 4, 8, 16, so repeated appends seldom copy the points.
    if (count_ == room_) reserve(std::max<std::size_t>(2 * std::size_t(room_), 4));
    store_->Set(first_ + count_, p);
    ++count_;
}

} // namespace growsim
