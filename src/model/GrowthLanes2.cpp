// The scalar move, and two points at a time with SSE2.
#include "model/GrowthLanes.h"

#if defined(__SSE2__)
#include "model/GrowthLanesSse2.h"
#endif

namespace growsim {

void MoveFreePoints1(double* x, double* y, const std::uint8_t* fixed, std::size_t n, std::size_t,
                     const TMoveRule& rule, TVector& direction) {
    for (std::size_t i = 0; i < n; ++i)
        if (!fixed[i]) MoveOne(x[i], y[i], rule, direction);
}

#if defined(__SSE2__)
void MoveFreePoints2(double* x, double* y, const std::uint8_t* fixed, std::size_t n, std::size_t,
                     const TMoveRule& rule, TVector& direction) {
    MoveInLanes<TSse2>(x, y, fixed, n, rule, direction);
}
#endif

} // namespace growsim
