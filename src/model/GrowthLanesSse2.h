// Two points at a time with SSE2: the lanes of GrowthLanes2.cpp, and the narrowest step of the
// wider files. Compiled anew, with internal linkage, in each file that includes it.
#pragma once

#include "model/BodyPoint.h"

#include <emmintrin.h>

namespace growsim {
namespace {
// Lane k holds group[k]: loads and stores pair the points' (X, Y) halves.
struct TSse2 {
    static constexpr int W = 2;
    using V = __m128d;
    static V Set(double a) { return _mm_set1_pd(a); }
    static V Add(V a, V b) { return _mm_add_pd(a, b); }
    static V Sub(V a, V b) { return _mm_sub_pd(a, b); }
    static V Mul(V a, V b) { return _mm_mul_pd(a, b); }
    static V Div(V a, V b) { return _mm_div_pd(a, b); }
    static V Sqrt(V a) { return _mm_sqrt_pd(a); }
    static bool AnyZero(V a) { return _mm_movemask_pd(_mm_cmpeq_pd(a, _mm_setzero_pd())) != 0; }
    static void Load(TBodyPoint* group, V& xs, V& ys) {
        const V a = _mm_loadu_pd(&group[0].X), b = _mm_loadu_pd(&group[1].X);
        xs = _mm_unpacklo_pd(a, b);
        ys = _mm_unpackhi_pd(a, b);
    }
    static void Store(TBodyPoint* group, V xs, V ys) {
        _mm_storeu_pd(&group[0].X, _mm_unpacklo_pd(xs, ys));
        _mm_storeu_pd(&group[1].X, _mm_unpackhi_pd(xs, ys));
    }
    static double Last(V a) { return _mm_cvtsd_f64(_mm_unpackhi_pd(a, a)); }
};
} // namespace
} // namespace growsim
