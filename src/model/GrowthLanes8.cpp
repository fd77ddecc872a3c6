// Eight points at a time with AVX-512F, a body's points in whole groups (MoveInGroups); a body
// whose points and room are both shorter than a group each run of free points four and then
// two at a time. Built with -mavx512f: called only where the processor has AVX-512F.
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
    static V Load(const double* a) { return _mm512_loadu_pd(a); }
    // Reads all eight flags from `fixed`: the room holds them.
    static unsigned Free(const std::uint8_t* fixed, std::size_t m) {
        std::uint64_t flags;
        __builtin_memcpy(&flags, fixed, sizeof flags);
        const __m512i wide = _mm512_cvtepu8_epi64(_mm_cvtsi64_si128(std::int64_t(flags)));
        return unsigned(_mm512_testn_epi64_mask(wide, wide)) & ((1u << m) - 1u);
    }
    static void StoreFree(double* a, unsigned free, V v) {
        _mm512_mask_storeu_pd(a, __mmask8(free), v);
    }
    static unsigned Zeros(V a) { return _mm512_cmp_pd_mask(a, _mm512_setzero_pd(), _CMP_EQ_OQ); }
    static double Lane(V a, int k) {
        alignas(64) double lane[8];
        _mm512_store_pd(lane, a);
        return lane[k];
    }
};
} // namespace

void MoveFreePoints8(double* x, double* y, const std::uint8_t* fixed, std::size_t n,
                     std::size_t room, const TMoveRule& rule, TVector& direction) {
    if (!MoveInGroups<TAvx512>(x, y, fixed, n, room, rule, direction))
        MoveInLanes<TAvx2, TSse2>(x, y, fixed, n, rule, direction);
}

} // namespace growsim

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
