// Sine, cosine and the two-argument arc tangent, correctly rounded to nearest for every double
// argument: the one result that every correct implementation on every processor gives, so a
// run grows the same colony everywhere. The platform's own functions may differ in the last
// bit from one processor (or one library version) to the next.
//
// A fast path evaluates each function in double-double arithmetic (only +, -, * and /, each
// rounded on its own) with a proven bound on its error, and returns the rounded result when
// the bound shows it to be the correctly rounded one; the rare rest, and the special values,
// are computed with MPFR.
#pragma once

#include <cstdint>

namespace growsim {

double ExactSin(double x);
double ExactCos(double x);
// Both at once, for the price of little more than one.
void ExactSinCos(double x, double& sine, double& cosine);
// atan2(y, x) with C's special values: signed zeros, infinities, NaN.
double ExactAtan2(double y, double x);

// How many calls of this thread took the slow path so far, for benchmarks and tests.
std::uint64_t ExactMathSlowCalls();

// The fast path's approximations, open to the tests that hold them against their bounds.
namespace exact_math_detail {
// Hi + Lo, within Bound * |Hi| of the true value.
struct TApprox {
    double Hi, Lo, Bound;
};
// False where the fast path does not apply (the slow one then decides).
bool SinCosApprox(double x, TApprox& sine, TApprox& cosine);
bool Atan2Approx(double y, double x, TApprox& result);
} // namespace exact_math_detail

} // namespace growsim
