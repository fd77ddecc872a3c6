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
// Lane k holds point k of the group.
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
    static V Load(const double* a) { return _mm512_loadu_pd(a); }
    static void Store(double* a, V v) { _mm512_storeu_pd(a, v); }
    static double Last(V a) { // point 7: the high element of the highest quarter
        const __m128d top = _mm256_extractf128_pd(_mm512_extractf64x4_pd(a, 1), 1);
        return _mm_cvtsd_f64(_mm_unpackhi_pd(top, top));
    }
};
} // namespace

void MoveFreePoints8(double* x, double* y, const std::uint8_t* fixed, std::size_t n,
                     const TMoveRule& rule, TVector& direction) {
    MoveInLanes<TAvx512, TAvx2, TSse2>(x, y, fixed, n, rule, direction);
}

} // namespace growsim

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
