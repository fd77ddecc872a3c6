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
// flag is set. `direction` is the direction carried from point to point: a point at the centre
// moves along the one before it.
using TMoveFreePoints = void (*)(double* x, double* y, const std::uint8_t* fixed, std::size_t n,
                                 const TMoveRule& rule, TVector& direction);
void MoveFreePoints1(double* x, double* y, const std::uint8_t* fixed, std::size_t n,
                     const TMoveRule& rule, TVector& direction);
void MoveFreePoints2(double* x, double* y, const std::uint8_t* fixed, std::size_t n,
                     const TMoveRule& rule, TVector& direction);
void MoveFreePoints4(double* x, double* y, const std::uint8_t* fixed, std::size_t n,
                     const TMoveRule& rule, TVector& direction);
void MoveFreePoints8(double* x, double* y, const std::uint8_t* fixed, std::size_t n,
                     const TMoveRule& rule, TVector& direction);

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

} // namespace
} // namespace growsim
