// The move of a body's free points, one lane width per file: the scalar rule, and the same
// rule on 2, 4 or 8 points at a time where the processor has the lanes. Every width does
// the very operations of the scalar rule in its order (+, -, *, / and sqrt, each rounded on
// its own, never fused), so every lane gives the scalar rule's bits. Private to the model.
#pragma once

#include "model/BodyPoint.h"

#include <cstddef>
#include <cstdint>

namespace growsim {

// What the move of one body's points needs, read once per body.
struct TMoveRule {
    double CX, CY;    // the centre
    bool Outward;     // no body direction: purely outward
    double S, DX, DY; // Spherical, and (1 - s) times the body's direction
    double Step;      // how far each free point moves
};

// Moves the free points of [0, n) in list order: X and Y of each in x and y, fixed where its
// flag is set. The arrays hold `room` points from x, y and `fixed` on (at least n): a move may
// read the points past n up to there, never write them. `direction` is the direction carried
// from point to point: a point at the centre moves along the one before it.
using TMoveFreePoints = void (*)(double* x, double* y, const std::uint8_t* fixed, std::size_t n,
                                 std::size_t room, const TMoveRule& rule, TVector& direction);
void MoveFreePoints1(double* x, double* y, const std::uint8_t* fixed, std::size_t n,
                     std::size_t room, const TMoveRule& rule, TVector& direction);
void MoveFreePoints2(double* x, double* y, const std::uint8_t* fixed, std::size_t n,
                     std::size_t room, const TMoveRule& rule, TVector& direction);
void MoveFreePoints4(double* x, double* y, const std::uint8_t* fixed, std::size_t n,
                     std::size_t room, const TMoveRule& rule, TVector& direction);
void MoveFreePoints8(double* x, double* y, const std::uint8_t* fixed, std::size_t n,
                     std::size_t room, const TMoveRule& rule, TVector& direction);

// What follows is compiled anew, with internal linkage, in each file that includes it: those
// files are built for different instruction sets and must share no code.
namespace {

// The direction rule for a point at (x, y): the outward unit vector, blended with the body's
// direction when it has one. False, with `direction` untouched, for a point at the centre.
inline bool DirectionAt(double x, double y, const TMoveRule& rule, TVector& direction) {
    double dx = x - rule.CX;
    double dy = y - rule.CY;
    double r = __builtin_sqrt(dx * dx + dy * dy);
    if (r == 0.0) return false;
    double ux = dx / r;
    double uy = dy / r;
    if (rule.Outward) {
        direction = {ux, uy};
        return true;
    }
    double bx = rule.S * ux + rule.DX;
    double by = rule.S * uy + rule.DY;
    double l = __builtin_sqrt(bx * bx + by * by);
    direction = l != 0.0 ? TVector{bx / l, by / l} : TVector{bx, by};
    return true;
}

// A free point moved by the scalar rule.
inline void MoveOne(double& x, double& y, const TMoveRule& rule, TVector& direction) {
    DirectionAt(x, y, rule, direction);
    x += direction.X * rule.Step;
    y += direction.Y * rule.Step;
}

// The rule broadcast to every lane of L.
template <typename L> struct TLaneRule {
    typename L::V CX, CY, S, DX, DY, Step;
    explicit TLaneRule(const TMoveRule& rule)
        : CX(L::Set(rule.CX)), CY(L::Set(rule.CY)), S(L::Set(rule.S)), DX(L::Set(rule.DX)),
          DY(L::Set(rule.DY)), Step(L::Set(rule.Step)) {}
};

// The L::W free points from x, y moved together; false, with nothing moved, where one of them
// lies at the centre or its blend cancels: the scalar rule takes the group then, so that the
// direction carried stays right.
template <typename L>
inline bool MoveGroup(double* x, double* y, const TMoveRule& rule, const TLaneRule<L>& lanes,
                      TVector& direction) {
    using V = typename L::V;
    const V xs = L::Load(x), ys = L::Load(y);
    const V dx = L::Sub(xs, lanes.CX), dy = L::Sub(ys, lanes.CY);
    const V r2 = L::Add(L::Mul(dx, dx), L::Mul(dy, dy));
    if (L::AnyZero(r2)) return false;
    const V r = L::Sqrt(r2);
    V vx = L::Div(dx, r), vy = L::Div(dy, r);
    if (!rule.Outward) {
        const V bx = L::Add(L::Mul(lanes.S, vx), lanes.DX);
        const V by = L::Add(L::Mul(lanes.S, vy), lanes.DY);
        const V l2 = L::Add(L::Mul(bx, bx), L::Mul(by, by));
        if (L::AnyZero(l2)) return false;
        const V l = L::Sqrt(l2);
        vx = L::Div(bx, l);
        vy = L::Div(by, l);
    }
    L::Store(x, L::Add(xs, L::Mul(vx, lanes.Step)));
    L::Store(y, L::Add(ys, L::Mul(vy, lanes.Step)));
    direction = {L::Last(vx), L::Last(vy)};
    return true;
}

// The free points of a run in groups of L::W, what is left over in the narrower lanes that
// follow, and the last few one by one.
template <typename L, typename... Narrower>
inline void MoveFreeRun(double* x, double* y, std::size_t n, const TMoveRule& rule,
                        TVector& direction) {
    std::size_t i = 0;
    if (n >= std::size_t(L::W)) {
        const TLaneRule<L> lanes(rule);
        for (; i + L::W <= n; i += L::W)
            if (!MoveGroup<L>(x + i, y + i, rule, lanes, direction))
                for (std::size_t k = i; k < i + L::W; ++k)
                    MoveOne(x[k], y[k], rule, direction);
    }
    if constexpr (sizeof...(Narrower) > 0) {
        MoveFreeRun<Narrower...>(x + i, y + i, n - i, rule, direction);
    } else {
        for (; i < n; ++i)
            MoveOne(x[i], y[i], rule, direction);
    }
}

// Each run of consecutive free points in groups as wide as the lanes go, then narrower; a
// fixed point neither moves nor turns the direction carried. Any split of a run into
// consecutive groups gives the scalar rule's result.
template <typename... Lanes>
inline void MoveInLanes(double* x, double* y, const std::uint8_t* fixed, std::size_t n,
                        const TMoveRule& rule, TVector& direction) {
    std::size_t i = 0;
    while (i < n) {
        if (fixed[i]) {
            ++i;
            continue;
        }
        std::size_t end = i + 1;
        while (end < n && !fixed[end])
            ++end;
        MoveFreeRun<Lanes...>(x + i, y + i, end - i, rule, direction);
        i = end;
    }
}

// The points of [0, n) in groups of L::W, each group's points loaded whole, free or fixed, and
// its free ones moved and stored: short runs of free points then cost one group instead of a
// group of each narrower width. The groups start at 0, L::W, ...; the last of them, where n
// holds a group, ends at n instead and leaves out the points of the group before, whose points
// it reads before that group stores them. Where n holds no group, the one group reads the room
// after n, which must hold it. A group with a free point at the centre, or whose blend cancels,
// takes the scalar rule along the direction the group before left. False, with nothing moved,
// where n and the room are shorter than a group. L gives besides: Free (the bits of the
// group's free points among its first m), StoreFree (the lanes of those bits), Zeros (the bits
// of the lanes that hold 0) and Lane (the value of one lane).
// The direction of the highest lane of `bits` (not 0).
template <typename L>
inline TVector LastFree(const typename L::V& x, const typename L::V& y, unsigned bits) {
    const int k = 31 - __builtin_clz(bits);
    return {L::Lane(x, k), L::Lane(y, k)};
}

template <typename L>
inline bool MoveInGroups(double* x, double* y, const std::uint8_t* fixed, std::size_t n,
                         std::size_t room, const TMoveRule& rule, TVector& direction) {
    using V = typename L::V;
    constexpr std::size_t W = std::size_t(L::W);
    if (n == 0) return true;
    const std::size_t groups = (n + W - 1) / W, lastAt = (groups - 1) * W;
    // Where the last group starts, and the bits of its lanes that the group before moves.
    std::size_t back = lastAt;
    unsigned shared = 0;
    if (n >= W) {
        back = n - W;
        shared = (1u << (lastAt - back)) - 1u;
    } else if (room < W) {
        return false;
    }
    const TLaneRule<L> lanes(rule);
    V lastX = lanes.Step, lastY = lanes.Step; // the directions of the last group in lanes
    unsigned last = 0; // and the bits of its free points; 0: `direction` holds it
    V xs = L::Load(x), ys = L::Load(y);
    for (std::size_t g = 0; g < groups; ++g) {
        const bool final = g + 1 == groups;
        const std::size_t at = final ? back : g * W;
        const unsigned free =
            final ? L::Free(fixed + at, n - at) & ~shared : L::Free(fixed + at, W);
        const V gx = xs, gy = ys;
        if (!final) { // the next group's points, before this one stores any
            const std::size_t next = g + 2 < groups ? at + W : back;
            xs = L::Load(x + next);
            ys = L::Load(y + next);
        }
        if (free == 0) continue;
        const V dx = L::Sub(gx, lanes.CX), dy = L::Sub(gy, lanes.CY);
        const V r2 = L::Add(L::Mul(dx, dx), L::Mul(dy, dy));
        bool scalar = (L::Zeros(r2) & free) != 0;
        V vx = dx, vy = dy;
        if (!scalar) {
            const V r = L::Sqrt(r2);
            vx = L::Div(dx, r);
            vy = L::Div(dy, r);
            if (!rule.Outward) {
                const V bx = L::Add(L::Mul(lanes.S, vx), lanes.DX);
                const V by = L::Add(L::Mul(lanes.S, vy), lanes.DY);
                const V l2 = L::Add(L::Mul(bx, bx), L::Mul(by, by));
                scalar = (L::Zeros(l2) & free) != 0;
                const V l = L::Sqrt(l2);
                vx = L::Div(bx, l);
                vy = L::Div(by, l);
            }
        }
        if (scalar) {
            if (last != 0) {
                direction = LastFree<L>(lastX, lastY, last);
                last = 0;
            }
            for (std::size_t k = 0; k < W; ++k)
                if ((free >> k) & 1u) MoveOne(x[at + k], y[at + k], rule, direction);
            continue;
        }
        L::StoreFree(x + at, free, L::Add(gx, L::Mul(vx, lanes.Step)));
        L::StoreFree(y + at, free, L::Add(gy, L::Mul(vy, lanes.Step)));
        lastX = vx;
        lastY = vy;
        last = free;
    }
    if (last != 0) direction = LastFree<L>(lastX, lastY, last);
    return true;
}

} // namespace
} // namespace growsim
