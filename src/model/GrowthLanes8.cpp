// Eight points at a time with AVX-512F, the rest of a run four and then two at a time. Built
// with -mavx512f: called only where the processor has AVX-512F.
#include "model/GrowthLanes.h"

// GCC 12's AVX-512 intrinsics start from a deliberately undefined vector, which its own
// warning about uninitialised values then reports inside the header.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include "model/GrowthLanesAvx2.h"
#include "model/GrowthLanesSse2.h"

#include <immintrin.h>

namespace growsim {

namespace {
// Lanes hold group[0], group[4], group[1], group[5], ...: the unpacks work within quarters.
struct TAvx512 {
    static constexpr int W = 8;
    using V = __m512d;
    static V Set(double a) { return _mm512_set1_pd(a); }
    static V Add(V a, V b) { return _mm512_add_pd(a, b); }
    static V Sub(V a, V b) { return _mm512_sub_pd(a, b); }
    static V Mul(V a, V b) { return _mm512_mul_pd(a, b); }
    static V Div(V a, V b) { return _mm512_div_pd(a, b); }
    static V Sqrt(V a) { return _mm512_sqrt_pd(a); }
    static bool AnyZero(V a) { return _mm512_cmp_pd_mask(a, _mm512_setzero_pd(), _CMP_EQ_OQ) != 0; }
    // Four points' (X, Y) halves, group[first] in the lowest quarter.
    static V Quarters(const TBodyPoint* group, int first) {
        const __m256d low =
            _mm256_set_m128d(_mm_loadu_pd(&group[first + 1].X), _mm_loadu_pd(&group[first].X));
        const __m256d high =
            _mm256_set_m128d(_mm_loadu_pd(&group[first + 3].X), _mm_loadu_pd(&group[first + 2].X));
        return _mm512_insertf64x4(_mm512_castpd256_pd512(low), high, 1);
    }
    static void StoreQuarters(TBodyPoint* group, int first, V v) {
        const __m256d low = _mm512_castpd512_pd256(v), high = _mm512_extractf64x4_pd(v, 1);
        _mm_storeu_pd(&group[first].X, _mm256_castpd256_pd128(low));
        _mm_storeu_pd(&group[first + 1].X, _mm256_extractf128_pd(low, 1));
        _mm_storeu_pd(&group[first + 2].X, _mm256_castpd256_pd128(high));
        _mm_storeu_pd(&group[first + 3].X, _mm256_extractf128_pd(high, 1));
    }
    static void Load(TBodyPoint* group, V& xs, V& ys) {
        const V a = Quarters(group, 0), b = Quarters(group, 4);
        xs = _mm512_unpacklo_pd(a, b);
        ys = _mm512_unpackhi_pd(a, b);
    }
    static void Store(TBodyPoint* group, V xs, V ys) {
        StoreQuarters(group, 0, _mm512_unpacklo_pd(xs, ys));
        StoreQuarters(group, 4, _mm512_unpackhi_pd(xs, ys));
    }
    static double Last(V a) { // group[7]: the high element of the highest quarter
        const __m128d top = _mm256_extractf128_pd(_mm512_extractf64x4_pd(a, 1), 1);
        return _mm_cvtsd_f64(_mm_unpackhi_pd(top, top));
    }
};
} // namespace

void MoveFreePoints8(TBodyPoint* points, std::size_t n, const TMoveRule& rule, TVector& direction) {
    MoveInLanes<TAvx512, TAvx2, TSse2>(points, n, rule, direction);
}

} // namespace growsim

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
