// Two points at a time with SSE2: the lanes of GrowthLanes2.cpp, and the narrowest step of the
// wider files. Compiled anew, with internal linkage, in each file that includes it.
#pragma once

#include "model/BodyPoint.h"

#include <emmintrin.h>

namespace growsim {
namespace {
// Lane k holds point k of the group.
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
    static V Load(const double* a) { return _mm_loadu_pd(a); }
    static void Store(double* a, V v) { _mm_storeu_pd(a, v); }
    static double Last(V a) { return _mm_cvtsd_f64(_mm_unpackhi_pd(a, a)); }
};
} // namespace
} // namespace growsim
