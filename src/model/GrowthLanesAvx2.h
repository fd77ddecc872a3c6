// Four points at a time with AVX2: the lanes of GrowthLanes4.cpp, and a step of the AVX-512
// file. Compiled anew, with internal linkage, in each file that includes it.
#pragma once

#include "model/BodyPoint.h"

#include <immintrin.h>

namespace growsim {
namespace {
// Lanes hold group[0], group[2], group[1], group[3]: the 256-bit unpacks work within halves.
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
    static void Load(TBodyPoint* group, V& xs, V& ys) {
        const V a = _mm256_set_m128d(_mm_loadu_pd(&group[1].X), _mm_loadu_pd(&group[0].X));
        const V b = _mm256_set_m128d(_mm_loadu_pd(&group[3].X), _mm_loadu_pd(&group[2].X));
        xs = _mm256_unpacklo_pd(a, b);
        ys = _mm256_unpackhi_pd(a, b);
    }
    static void Store(TBodyPoint* group, V xs, V ys) {
        const V a = _mm256_unpacklo_pd(xs, ys), b = _mm256_unpackhi_pd(xs, ys);
        _mm_storeu_pd(&group[0].X, _mm256_castpd256_pd128(a));
        _mm_storeu_pd(&group[1].X, _mm256_extractf128_pd(a, 1));
        _mm_storeu_pd(&group[2].X, _mm256_castpd256_pd128(b));
        _mm_storeu_pd(&group[3].X, _mm256_extractf128_pd(b, 1));
    }
    static double Last(V a) { // group[3]: the high element of the high half
        const __m128d high = _mm256_extractf128_pd(a, 1);
        return _mm_cvtsd_f64(_mm_unpackhi_pd(high, high));
    }
};
} // namespace
} // namespace growsim
