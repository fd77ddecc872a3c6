// Four points at a time with AVX2: the lanes of GrowthLanes4.cpp, and a step of the AVX-512
// file. Compiled anew, with internal linkage, in each file that includes it.
#pragma once

#include "model/BodyPoint.h"

#include <immintrin.h>

namespace growsim {
namespace {
// Lane k holds point k of the group.
struct TAvx2 {
    static constexpr int W = 4;
    using V = __m256d;
    static V Set(double a) { return _mm256_set1_pd(a); }
    static V Add(V a, V b) { return _mm256_add_pd(a, b); }
    static V Sub(V a, V b) { return _mm256_sub_pd(a, b); }
    static V Mul(V a, V b) { return _mm256_mul_pd(a, b); }
    static V Div(V a, V b) { return _mm256_div_pd(a, b); }
    static V Sqrt(V a) { return _mm256_sqrt_pd(a); }
    static bool AnyZero(V a) {
        return _mm256_movemask_pd(_mm256_cmp_pd(a, _mm256_setzero_pd(), _CMP_EQ_OQ)) != 0;
    }
    static V Load(const double* a) { return _mm256_loadu_pd(a); }
    static void Store(double* a, V v) { _mm256_storeu_pd(a, v); }
    static double Last(V a) { // point 3: the high element of the high half
        const __m128d high = _mm256_extractf128_pd(a, 1);
        return _mm_cvtsd_f64(_mm_unpackhi_pd(high, high));
    }
};
} // namespace
} // namespace growsim
