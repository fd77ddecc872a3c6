// The move of a body's free points, one lane width per file: the scalar rule, and the same
// rule on 2, 4 or 8 points at a time where the processor has the lanes. Every width does
// the very operations of the scalar rule in its order (+, -, *, / and sqrt, each rounded on
// its own, never fused), so every lane gives the scalar rule's bits. Private to the model.
#pragma once

#include "model/BodyPoint.h"

#include <cstddef>

namespace growsim {

// What the move of one body's points needs, read once per body.
struct TMoveRule {
    double CX, CY;    // the centre
    bool Outward;     // no body direction: purely outward
    double S, DX, DY; // Spherical, and (1 - s) times the body's direction
    double Step;      // how far each free point moves
};

// Moves the free points of points[0, n) in list order. `direction` is the direction carried
// from point to point: a point at the centre moves along the one before it.
using TMoveFreePoints = void (*)(TBodyPoint* points, std::size_t n, const TMoveRule& rule,
                                 TVector& direction);
void MoveFreePoints1(TBodyPoint* points, std::size_t n, const TMoveRule& rule, TVector& direction);
void MoveFreePoints2(TBodyPoint* points, std::size_t n, const TMoveRule& rule, TVector& direction);
void MoveFreePoints4(TBodyPoint* points, std::size_t n, const TMoveRule& rule, TVector& direction);
void MoveFreePoints8(TBodyPoint* points, std::size_t n, const TMoveRule& rule, TVector& direction);

// What follows is compiled anew, with internal linkage, in each file that includes it: those
// files are built for different instruction sets and must share no code.
namespace {

// The direction rule for one point: the outward unit vector, blended with the body's
// direction when it has one. False, with `direction` untouched, for a point at the centre.
inline bool DirectionAt(const TBodyPoint& point, const TMoveRule& rule, TVector& direction) {
    double dx = point.X - rule.CX;
    double dy = point.Y - rule.CY;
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

inline void MoveOne(TBodyPoint& p, const TMoveRule& rule, TVector& direction) {
    if (p.Fixed) return;
    DirectionAt(p, rule, direction);
    p.X += direction.X * rule.Step;
    p.Y += direction.Y * rule.Step;
}

// The rule broadcast to every lane of L.
template <typename L> struct TLaneRule {
    typename L::V CX, CY, S, DX, DY, Step;
    explicit TLaneRule(const TMoveRule& rule)
        : CX(L::Set(rule.CX)), CY(L::Set(rule.CY)), S(L::Set(rule.S)), DX(L::Set(rule.DX)),
          DY(L::Set(rule.DY)), Step(L::Set(rule.Step)) {}
};

// The L::W points of a group moved together; false, with nothing moved, where one of them lies
// at the centre or its blend cancels: the scalar rule takes the group then, so that the
// direction carried stays right.
template <typename L>
inline bool MoveGroup(TBodyPoint* group, const TMoveRule& rule, const TLaneRule<L>& lanes,
                      TVector& direction) {
    using V = typename L::V;
    V xs, ys;
    L::Load(group, xs, ys);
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
    L::Store(group, L::Add(xs, L::Mul(vx, lanes.Step)), L::Add(ys, L::Mul(vy, lanes.Step)));
    direction = {L::Last(vx), L::Last(vy)};
    return true;
}

// The free points of a run in groups of L::W, what is left over in the narrower lanes that
// follow, and the last few one by one.
template <typename L, typename... Narrower>
inline void MoveFreeRun(TBodyPoint* points, std::size_t n, const TMoveRule& rule,
                        TVector& direction) {
    std::size_t i = 0;
    if (n >= std::size_t(L::W)) {
        const TLaneRule<L> lanes(rule);
        for (; i + L::W <= n; i += L::W) {
            TBodyPoint* group = points + i;
            if (!MoveGroup<L>(group, rule, lanes, direction))
                for (int k = 0; k < L::W; ++k)
                    MoveOne(group[k], rule, direction);
        }
    }
    if constexpr (sizeof...(Narrower) > 0) {
        MoveFreeRun<Narrower...>(points + i, n - i, rule, direction);
    } else {
        for (; i < n; ++i)
            MoveOne(points[i], rule, direction);
    }
}

// Each run of consecutive free points in groups as wide as the lanes go, then narrower; a
// fixed point neither moves nor turns the direction carried. Any split of a run into
// consecutive groups gives the scalar rule's result.
template <typename... Lanes>
inline void MoveInLanes(TBodyPoint* points, std::size_t n, const TMoveRule& rule,
                        TVector& direction) {
    std::size_t i = 0;
    while (i < n) {
        if (points[i].Fixed) {
            ++i;
            continue;
        }
        std::size_t end = i + 1;
        while (end < n && !points[end].Fixed)
            ++end;
        MoveFreeRun<Lanes...>(points + i, end - i, rule, direction);
        i = end;
    }
}

} // namespace
} // namespace growsim
