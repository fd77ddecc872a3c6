// One outline point and a direction: the data the growth lanes work on. Plain data, so that
// files built for other instruction sets can use it without sharing any code.
#pragma once

#include <cstdint>

namespace growsim {

// The position of a point in its body's point list; kNoPoint for "no neighbour".
using TPointRef = std::int32_t;
inline constexpr TPointRef kNoPoint = -1;

// One outline point. Prev and Next are positions in the owning body's point list. The flag
// shares a word with Prev, so a point takes 24 bytes.
struct TBodyPoint {
    double X;
    double Y;
    TPointRef Next = kNoPoint;
    TPointRef Prev : 31 = kNoPoint;
    bool Fixed : 1; // does not move; an edge between two fixed points is never split

    TBodyPoint(bool fixed, double x, double y) : X(x), Y(y), Fixed(fixed) {}
    // The same position and flag, unlinked.
    TBodyPoint Clone() const { return TBodyPoint(Fixed, X, Y); }
};
static_assert(sizeof(TBodyPoint) == 24);

struct TVector {
    double X;
    double Y;
};

} // namespace growsim
