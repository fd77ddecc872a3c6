// Four points at a time with AVX2, the rest of a run two at a time. Built with -mavx2
// -mno-fma: called only where the processor has AVX2.
#include "model/GrowthLanes.h"
#include "model/GrowthLanesAvx2.h"
#include "model/GrowthLanesSse2.h"

namespace growsim {

void MoveFreePoints4(double* x, double* y, const std::uint8_t* fixed, std::size_t n, std::size_t,
                     const TMoveRule& rule, TVector& direction) {
    MoveInLanes<TAvx2, TSse2>(x, y, fixed, n, rule, direction);
}

} // namespace growsim
