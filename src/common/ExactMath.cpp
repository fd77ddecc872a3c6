#include "common/ExactMath.h"

#include <mpfr.h>

#include <cmath>
#include <cstdint>
#include <initializer_list>

namespace growsim {

namespace {

// One counter per thread, so no locking is needed and no thread sees another's count. WithMpfr is
// the only place that raises it and ExactMathSlowCalls the only one that reads it.
thread_local std::uint64_t slowCalls = 0;

// ---- The slow path: MPFR at 53 bits, with the exponent range and subnormals of a double ----

// MPFR keeps caches (its constants, its pools) per thread and frees them only when asked: a
// thread that used it asks as it ends, so that the worker threads of a pool that is made anew
// leave nothing behind.
struct TMpfrCaches {
    // Runs at thread exit for a thread that has passed through WithMpfr. The local flag limits the
    // release to the caches of the thread that is ending, so threads still computing keep theirs.
    ~TMpfrCaches() { mpfr_free_cache2(MPFR_FREE_LOCAL_CACHE); }
};

// Runs one MPFR computation as if its target were a double. The callable receives r already
// initialised to 53 bits, must leave its result there rounded to nearest, and must return MPFR's
// ternary value for that last rounding. WithMpfr owns r; whatever else the callable initialises it
// must clear itself.
template <typename F> double WithMpfr(F compute) {
    // Constructed the first time a thread gets here, which is what registers the destructor. A
    // thread whose calls all succeed on the quick path never creates it. The cast to void below
    // only marks the otherwise unread variable as used.
    thread_local TMpfrCaches caches;
    (void)caches;
    // Counts computations, not calls from outside: an ExactSinCos whose two results both fall back
    // raises this by two.
    ++slowCalls;
    // The exponent range is an MPFR setting that outlives this call, so it is saved here and put
    // back at the end. Without that, later MPFR work with numbers outside a double's range would
    // overflow or underflow.
    const mpfr_exp_t emin = mpfr_get_emin(), emax = mpfr_get_emax();
    // MPFR takes significands in [1/2, 1), so its exponents are one higher than those in the usual
    // 1.xxx form. The smallest positive double, 2^-1074, is 1/2 * 2^-1073, hence this minimum.
    mpfr_set_emin(-1073);
    // By the same convention the largest double, just under 2^1024, has exponent 1024. Anything
    // that rounds beyond it becomes an infinity, as it would in a double.
    mpfr_set_emax(1024);
    mpfr_t r;
    // 53 bits is the precision of a normal double, so the rounding done by the callable is already
    // the final one for normal results. A higher precision here would add a second rounding in
    // mpfr_get_d.
    mpfr_init2(r, 53);
    // The ternary value tells whether r was rounded up, down or not at all. It has to be kept for
    // the next step, which cannot recover it from r.
    const int inexact = compute(r);
    // A subnormal double has fewer than 53 bits, so a tiny result must be rounded a second time.
    // Rounding twice can go wrong when the first rounding lands on a tie; the ternary value tells
    // MPFR on which side the true value lay, and the outcome is that of a single rounding. Results
    // in the normal range pass through unchanged.
    mpfr_subnormalize(r, inexact, MPFR_RNDN);
    // Exact: after the two steps above r already holds a value that a double can represent.
    const double value = mpfr_get_d(r, MPFR_RNDN);
    mpfr_clear(r);
    // Restored only after r has been converted and cleared, so that no step on r runs under the
    // caller's range.
    mpfr_set_emin(emin);
    mpfr_set_emax(emax);
    return value;
}

// Handles whatever the quick path declines: arguments from 2^24 up, arguments very near a multiple
// of pi/2, results too close to a rounding boundary, and infinities and NaN, for both of which
// MPFR yields NaN.
double SlowSin(double x) {
    return WithMpfr([x](mpfr_t r) {
        mpfr_set_d(r, x, MPFR_RNDN); // exact: 53 bits hold any double
        // MPFR allows the operand and the result to be the same variable. Because the load before
        // it was exact, the ternary value returned here describes the rounding of the sine of x
        // itself, as WithMpfr requires.
        return mpfr_sin(r, r, MPFR_RNDN);
    });
}

// Kept apart from SlowSin because the rounding test is made separately for each of the two
// results: often only one of them needs this path.
double SlowCos(double x) {
    return WithMpfr([x](mpfr_t r) {
        mpfr_set_d(r, x, MPFR_RNDN);
        return mpfr_cos(r, r, MPFR_RNDN);
    });
}

// Covers the whole domain of atan2, including what Atan2Approx refuses: zeros of either sign,
// infinities, NaN and extreme quotients. This is also where subnormal results arise, for instance
// y = 2^-1074 with x = 1, and so where the subnormal rounding in WithMpfr matters.
double SlowAtan2(double y, double x) {
    return WithMpfr([y, x](mpfr_t r) {
        mpfr_t my, mx;
        // Two operands need two variables of their own, besides the r that WithMpfr supplies. At
        // 53 bits both loads are exact, so the quotient y / x is never rounded before the arc
        // tangent is taken.
        mpfr_init2(my, 53);
        mpfr_init2(mx, 53);
        mpfr_set_d(my, y, MPFR_RNDN);
        mpfr_set_d(mx, x, MPFR_RNDN);
        // The ternary value is stored rather than returned at once, because my and mx must be
        // cleared first; WithMpfr clears only r.
        const int inexact = mpfr_atan2(r, my, mx, MPFR_RNDN);
        mpfr_clear(my);
        mpfr_clear(mx);
        return inexact;
    });
}

// ---- Double-double arithmetic: a value hi + lo with |lo| at most half an ulp of hi ----
// Every operation below is exact or rounds each product and sum on its own; the build never
// contracts a * b + c into one rounding.

struct TDD {
    // The value is the unevaluated sum of the two. Hi alone is the value rounded to a double, and
    // Lo carries roughly the next 53 bits. Code that builds a pair by hand or changes Lo must pass
    // it through FastTwoSum to restore that relation.
    double Hi, Lo;
};

// Gives the rounded sum and its exact rounding error, whichever operand is larger. With a = 1 and
// b = 2^-60, s is 1, bb is 0, and the second member becomes 2^-60, so nothing is lost.
// Algebraically the error expression is zero, so a compiler allowed to reorder floating-point sums
// would destroy it.
TDD TwoSum(double a, double b) {
    const double s = a + b;
    const double bb = s - a;
    return {s, (a - (s - bb)) + (b - bb)};
}

// Needs |a| >= |b| (or a = 0).
TDD FastTwoSum(double a, double b) {
    // Half the work of TwoSum, at the price of the order of operands. With a = 1 and b = 2^-60 the
    // pair is {1, 2^-60}; the other way round, s - a is 1 - 2^-60, which rounds to 1, and the low
    // part comes out as 0. Callers here pass a high part first and a much smaller correction
    // second.
    const double s = a + b;
    return {s, b - (s - a)};
}

// Veltkamp's split: a = hi + lo with hi and lo of at most 26 significant bits each.
[[gnu::always_inline]] inline void Split(double a, double& hi, double& lo) {
    // This product is 2^27 times larger than a and must not overflow. The operands seen here stay
    // far below that point: the largest are the divisors in Atan2Approx, limited to 2^900, which
    // gives about 2^927.
    const double c = 134217729.0 * a; // 2^27 + 1
    // The rounding in the inner subtraction is what cuts a to its upper bits. Simplified as
    // algebra, hi would equal a and lo would be 0, and the partial products in TwoProd would no
    // longer be exact.
    hi = c - (c - a);
    lo = a - hi;
}

// Dekker's product: a * b = p + e exactly.
[[gnu::always_inline]] inline TDD TwoProd(double a, double b) {
    // The halves have at most 26 bits, so each of the four partial products fits a double exactly.
    // Take a = b = 1 + 2^-30: p is 1 + 2^-29, and the halves are 1 and 2^-30.
    const double p = a * b;
    double ah, al, bh, bl;
    Split(a, ah, al);
    Split(b, bh, bl);
    // The largest product meets -p first, so that each partial sum is small enough to stay exact.
    // In the example above the sums run -2^-29, -2^-30, 0 and finally 2^-60, which is exactly what
    // p lacks.
    return {p, ((ah * bh - p) + ah * bl + al * bh) + al * bl};
}

// Exact, and it keeps the relation between the two parts. Subtraction is written throughout as Add
// with a negated operand.
TDD Neg(TDD a) {
    return {-a.Hi, -a.Lo};
}

// a + b where they do not cancel (a result of at least about half the larger): relative
// error below 2^-104.
TDD Add(TDD a, TDD b) {
    // The high parts are added without error; only the sums of low parts round. If the high parts
    // cancelled, those roundings would stay the same size while the result shrank, and the
    // relative error would grow. Reduce, where heavy cancellation does occur, therefore uses the
    // overload that takes a plain double.
    TDD s = TwoSum(a.Hi, b.Hi);
    s.Lo += a.Lo + b.Lo;
    return FastTwoSum(s.Hi, s.Lo);
}

// a + b, whatever they cancel: the high parts' sum is exact, so the error is below 2^-104 of
// the larger operand.
TDD Add(TDD a, double b) {
    // With a plain double on the right there is only one low part to bring in, hence a single
    // inexact sum before the pair is normalised again. Reduce relies on this for its subtractions,
    // and SinCosReduced for its last small term.
    TDD s = TwoSum(a.Hi, b);
    s.Lo += a.Lo;
    return FastTwoSum(s.Hi, s.Lo);
}

// The nearest integer for |v| < 2^51 in the default rounding: adding 1.5 * 2^52 leaves no
// fraction bits.
double RoundToInteger(double v) {
    // Between 2^52 and 2^53 neighbouring doubles are 1 apart, so the addition itself rounds v to
    // an integer and the subtraction recovers it: 2.7 gives 3, and the tie 2.5 goes to the even 2.
    // The factor 1.5 keeps the sum in that interval for negative v too. Folding the two operations
    // together would return v unchanged.
    constexpr double kShift = 0x1.8p52;
    return (v + kShift) - kShift;
}

// The product of the high parts is kept exactly, and the two cross products are added to its low
// part. The product of the two low parts is left out: it is only about 2^-106 of the result, below
// the precision kept.
TDD Mul(TDD a, TDD b) {
    TDD p = TwoProd(a.Hi, b.Hi);
    p.Lo += a.Hi * b.Lo + a.Lo * b.Hi;
    return FastTwoSum(p.Hi, p.Lo);
}

using exact_math_detail::TApprox;

// Ziv's rounding test. The true value lies within a relative distance y.Bound of y; when both
// ends of that interval (widened twice over, for the roundings of the test itself) round to
// the same double, that double is the correctly rounded value. Otherwise 0 and false.
bool RoundsSurely(const exact_math_detail::TApprox& y, double& result) {
    // With the usual bound of 2^-67 this is 2^-66 of the value. The interval tested is then
    // between 2^-13 and 2^-12 of the gap between neighbouring doubles, so for evenly spread values
    // only about one in several thousand fails and goes on to MPFR.
    const double e = 2.0 * y.Bound * std::fabs(y.Hi);
    // The low part is combined with e before the high part is added, so the one rounding that
    // decides the result is the outer sum. Adding y.Hi first would round twice.
    const double low = y.Hi + (y.Lo - e);
    const double high = y.Hi + (y.Lo + e);
    if (low != high) return false;
    result = low;
    return true;
}

// ---- Sine and cosine ----

// pi/2 in four parts of at most 28 significant bits: k times a part is exact for |k| < 2^25.
constexpr double kHalfPi1 = 0x1.921fb54000000p+0;
constexpr double kHalfPi2 = 0x1.10b4612000000p-30;
// The signs belong to the values: the first two parts together slightly exceed pi/2, and the first
// three still do, so the last two parts correct downwards. Reduce subtracts all four the same way
// and must not treat them as magnitudes.
constexpr double kHalfPi3 = -0x1.676733a000000p-60;
constexpr double kHalfPi4 = -0x1.d1fc8f8000000p-89; // the four leave less than 2^-117
// Used only to choose k, so its own rounding does no harm. Near a half it may select the
// neighbouring integer, but Reduce subtracts that same k, and the effect is merely an r slightly
// beyond pi/4, for which the sine table has a spare entry.
constexpr double kTwoOverPi = 0x1.45f306dc9c883p-1;
// Beyond this the reduction's quotient no longer fits the parts above.
constexpr double kReductionLimit = 0x1p24;
constexpr double kQuarterPi = 0x1.921fb54442d18p-1;

// x = k pi/2 + r with |r| at most a little over pi/4, and a bound on |r|'s absolute error.
struct TReduced {
    // The reduced argument as a pair, since its low part still matters to a result that must be
    // good to 2^-67.
    TDD R;
    std::int64_t Quadrant; // k mod 4
    // Exactly zero when x was small enough to need no reduction, and positive otherwise.
    // SinCosApprox uses that difference to tell the two cases apart.
    double AbsError;
};

// Expects a finite x below kReductionLimit in magnitude, which SinCosApprox checks. For x = 3 the
// quotient is about 1.91, so k is 2, r is 3 - pi, about -0.1416, and the quadrant is 2; the sine
// is then -sin r, about 0.1411.
TReduced Reduce(double x) {
    // Within a quarter of pi the argument is taken as it is, without error. This keeps small
    // arguments accurate in relative terms, where a reduction error would count against a tiny
    // sine.
    if (std::fabs(x) <= kQuarterPi) return {{x, 0.0}, 0, 0.0};
    // Below the limit of 2^24, |k| stays under about 1.07 * 10^7. That is less than 2^25, so the
    // products with the parts of pi/2 below are exact.
    const double k = RoundToInteger(x * kTwoOverPi);
    // The largest part goes first, so the main cancellation happens between two exact numbers and
    // TwoSum keeps all of the difference. The smaller parts then refine what is left; subtracting
    // them from x earlier would lose them in its rounding.
    TDD r = TwoSum(x, -(k * kHalfPi1));
    r = Add(r, -(k * kHalfPi2));
    r = Add(r, -(k * kHalfPi3));
    r = Add(r, -(k * kHalfPi4));
    // The parts miss pi/2 by less than 2^-117, so k of them by less than 2^-92; each Add
    // rounds by less than 2^-104 of its result.
    const double error = 0x1p-92 + 0x1p-101 * std::fabs(r.Hi);
    // The remainder in C++ takes the sign of the dividend, so a negative k needs the shift by 4 to
    // become an index. For k = -3 the steps give -3, then 1, then 1, the same quadrant as k = 1.
    const auto q = std::int64_t(k);
    return {r, ((q % 4) + 4) % 4, error};
}

// sin(i/256) and cos(i/256) to 106 bits, and atan(i/256) (kAtanTable, used further on).
struct TSinCos {
    // Both values are stored for the same angle because the addition formulas for either function
    // need the two together.
    TDD Sin, Cos;
};
#include "common/ExactMathTables.inc"

// sin r and cos r for |r| <= pi/4 + 2^-30, r = a + b with a = i/256 from the table and
// |b| <= 1/512: sin(a + b) = sin a + cos a b + (sin a (cos b - 1) + cos a (sin b - b)), and
// cos(a + b) = cos a - sin a b + (cos a (cos b - 1) - sin a (sin b - b)). The two short
// series (|cos b - 1| <= 2^-19, |sin b - b| <= 2^-20.5 |b|) are small enough to be summed in
// double. Both results are within 2^-67 of their value, relative: the truncations are below
// 2^-80, the double sums' roundings and the neglected low parts below 2^-69 of sin a and of
// cos a (|sin(a + b)| is at least half of sin a) and 2^-70 of b (no more than the result
// when a = 0), and each double-double step below 2^-103.
void SinCosReduced(TDD r, TDD& sine, TDD& cosine) {
    // Chooses the nearest table angle. For r near -0.1416 the product is about -36.2, so i is -36,
    // the table angle is -0.140625 and b is about -0.00097.
    const double i = RoundToInteger(r.Hi * 256.0);
    const TSinCos& e = kSinCosTable[int(std::fabs(i))];
    // Sine is odd and cosine even, so for a negative i only the sine changes sign and the cosine
    // is used as stored.
    const TDD sa = i < 0 ? Neg(e.Sin) : e.Sin;
    const TDD& ca = e.Cos;
    const TDD b = TwoSum(r.Hi - i / 256.0, r.Lo); // r.Hi - a is exact: they lie within 2x
    // Only the high part of b enters the two series. Their sums are so small beside the result
    // that the neglected low part stays within the error stated above.
    const double b2 = b.Hi * b.Hi;
    // This is sin b - b, that is -b^3/6 + b^5/120 - b^7/5040. The leading b is left out on
    // purpose: it is multiplied by the table cosine in full pair precision below.
    const double ds = -(b.Hi * b2) * (1.0 / 6.0 - b2 * (1.0 / 120.0 - b2 * (1.0 / 5040.0)));
    // This is cos b - 1, from -b^2/2 to b^8/40320. At the largest |b|, 1/512, it is about -2^-19,
    // so its rounding in double lies far below the last bits of the result.
    const double dc = -b2 * (0.5 - b2 * (1.0 / 24.0 - b2 * (1.0 / 720.0 - b2 * (1.0 / 40320.0))));
    // The table value and the product with b carry the precision and are combined as pairs. The
    // correction is added last as one plain double, because its rounding error is small in
    // proportion to its own small size.
    sine = Add(Add(sa, Mul(ca, b)), sa.Hi * dc + ca.Hi * ds);
    cosine = Add(Add(ca, Neg(Mul(sa, b))), ca.Hi * dc - sa.Hi * ds);
}

// The part of the bound that does not depend on the argument. SinCosApprox adds the share caused
// by the reduction on top; a change to the table or to either series would have to keep within
// this figure.
constexpr double kSinCosError = 0x1p-67;

} // namespace

namespace exact_math_detail {

// Returns approximations with their bounds, or false with both outputs left unset. ExactSinCos
// calls it only for |x| from 2^-27 up, so an unreduced argument is never zero when the error is
// divided by r.
bool SinCosApprox(double x, TApprox& sine, TApprox& cosine) {
    // The comparison is negated so that NaN, which compares false with everything, is refused
    // along with the large values.
    if (!(std::fabs(x) < kReductionLimit)) return false; // large, infinite or NaN
    const TReduced red = Reduce(x);
    const double r = std::fabs(red.R.Hi);
    // Very near a multiple of pi/2 the reduced argument almost vanishes, while its absolute error
    // stays near 2^-92, so the relative bound on sin r would become too wide to be useful.
    // Arguments that needed no reduction carry no such error and may be this small.
    if (red.AbsError > 0.0 && !(r > 0x1p-30)) return false;
    TDD sr, cr;
    SinCosReduced(red.R, sr, cr);
    // x = k pi/2 + r: sin x is sin r, cos r, -sin r, -cos r by k mod 4, cos x one step on.
    const TDD values[4] = {sr, cr, Neg(sr), Neg(cr)};
    // Already brought into 0 to 3 by Reduce, so it can index the four values directly.
    const std::int64_t q = red.Quadrant;
    const TDD& s = values[q];
    // The wrap matters in quadrant 3, where cos x is sin r, the first entry again.
    const TDD& c = values[(q + 1) % 4];
    // An error d in r moves sin r by at most d (relative: d / |sin r| <= 1.2 d / |r|) and
    // cos r by at most d |sin r| (relative to cos r >= 0.7: under 1.2 d).
    const double errorSinR = kSinCosError + 1.2 * red.AbsError / r;
    // Unlike the bound for sin r, this one needs no division by r: the cosine is near its maximum
    // when r is small, so the reduction error stays harmless there.
    const double errorCosR = kSinCosError + 1.2 * red.AbsError;
    // In odd quadrants the two functions trade places, and the bounds must follow the values. For
    // q = 1, sin x was taken from cos r and therefore gets errorCosR; mixing them up could let
    // RoundsSurely accept a wrong double near a zero.
    const bool sinFromSinR = q % 2 == 0;
    sine = {s.Hi, s.Lo, sinFromSinR ? errorSinR : errorCosR};
    cosine = {c.Hi, c.Lo, sinFromSinR ? errorCosR : errorSinR};
    return true;
}

} // namespace exact_math_detail

namespace {

// ---- The arc tangent ----

// atan(i/256) to 106 bits: kAtanTable, included with the sine and cosine tables.
constexpr TDD kPi = {0x1.921fb54442d18p+1, 0x1.1a62633145c07p-53};
constexpr TDD kHalfPi = {0x1.921fb54442d18p+0, 0x1.1a62633145c07p-54};

// atan t = atan c + atan u, u = (t - c) / (1 + t c), c = i/256 nearest t, |u| <= 1/512:
// atan u = u + (atan u - u), the short series (at most 2^-19.5 |u|) summed in double. The
// result is within 2^-67 of atan t, relative: the truncation is below 2^-88, the series'
// roundings and its neglected low part below 2^-70 of u (and |u| is at most atan t), the
// quotients and each double-double step below 2^-100.
} // namespace

namespace exact_math_detail {

// Works on magnitudes first, bringing the quotient into (0, 1], and restores the quadrant at the
// end. For y = 2 and x = -1 the quotient is 0.5 with arc tangent about 0.4636; undoing the
// exchange gives 1.1071, and the negative x gives pi less that, 2.0344. Returns false, with result
// unset, when the operands are refused.
bool Atan2Approx(double y, double x, TApprox& result) {
    const double ax = std::fabs(x), ay = std::fabs(y);
    // Zeros, infinities, NaN and quotients near the ends of the range go the slow way.
    if (!(ax >= 0x1p-900 && ax <= 0x1p900 && ay >= 0x1p-900 && ay <= 0x1p900)) return false;
    // Dividing the smaller magnitude by the larger keeps t at most 1, which is where the table
    // ends. The exchange is undone later through atan(1/t) = pi/2 - atan t.
    const bool swap = ay > ax;
    const double n = swap ? ax : ay, d = swap ? ay : ax;
    // t = n / d, 0 < t <= 1: the quotient, and the quotient of its exact remainder.
    const double q = n / d;
    // The exact product shows how far the rounded quotient misses n. The limits on the operands
    // keep the split in TwoProd from overflowing, even at d = 2^900.
    const TDD qd = TwoProd(q, d);
    // Dividing the remainder by d supplies the next bits of the quotient. For n = 1 and d = 3, q
    // falls short of 1/3, the remainder is 2^-54, and the low part is a third of that.
    const TDD t = FastTwoSum(q, ((n - qd.Hi) - qd.Lo) / d); // n - qd.Hi is exact
    // Very small quotients, including those that underflowed to zero, are left to MPFR. The test
    // looks at magnitudes only, so y = 2^-61 with x = -1 is refused as well, although its result
    // is close to pi.
    if (!(t.Hi >= 0x1p-60)) return false;
    // As t lies in (0, 1], i runs from 0 to 256 and always hits an entry of kAtanTable. No sign
    // has to be handled here, unlike in SinCosReduced.
    const double i = RoundToInteger(t.Hi * 256.0);
    // When the nearest table angle is zero, t is at most 1/512 and is itself the argument of the
    // series, so the second division is skipped.
    TDD u = t;
    if (i != 0.0) {
        const double c = i / 256.0;
        const TDD num = TwoSum(t.Hi - c, t.Lo); // exact difference: within 2x
        // Builds 1 + t c as a pair. Both terms are positive, so nothing cancels and the sum lies
        // between 1 and 2.
        TDD den = TwoProd(t.Hi, c);
        den.Lo += t.Lo * c;
        den = Add(TDD{1.0, 0.0}, den);
        // The same scheme as for t: a rounded quotient first, then a correction from its
        // remainder.
        const double uh = num.Hi / den.Hi;
        const TDD p = TwoProd(uh, den.Hi);
        // What the first quotient leaves of the numerator. The low parts of both numerator and
        // denominator enter here, because uh was computed from the high parts alone. If t falls
        // exactly on a table angle, as 0.5 does for i = 128, the numerator is zero and so is u.
        const double rest = (((num.Hi - p.Hi) - p.Lo) + num.Lo) - uh * den.Lo;
        u = FastTwoSum(uh, rest / den.Hi);
    }
    const double u2 = u.Hi * u.Hi;
    // This is atan u - u, that is -u^3/3 + u^5/5 - u^7/7 + u^9/9. As with the sine, the leading u
    // is left out and added as a pair on the next line.
    const double du = -(u.Hi * u2) * (1.0 / 3.0 - u2 * (1.0 / 5.0 - u2 * (1.0 / 7.0 - u2 / 9.0)));
    // The small terms are joined first and then added to the table value, which is exactly zero
    // for i = 0, so that case needs no branch of its own.
    TDD a = Add(kAtanTable[int(i)], Add(u, du));
    // These steps only add to a value no larger than their result, so the relative error
    // stays that of atan t.
    if (swap) a = Add(kHalfPi, Neg(a));
    // The order of these three steps is fixed: undo the exchange, reflect for a negative x, and
    // apply the sign of y last, since it flips the finished angle. Comparing with zero is enough
    // because zeros of either sign were refused at the top.
    if (x < 0.0) a = Add(kPi, Neg(a));
    if (y < 0.0) a = Neg(a);
    // The same relative bound for all accepted arguments. RoundsSurely relies on it, so it must
    // not be smaller than the real error.
    result = {a.Hi, a.Lo, 0x1p-67};
    return true;
}

} // namespace exact_math_detail

namespace {} // namespace

// Computes the cosine too and drops it. A cosine that fails the rounding test therefore costs an
// MPFR computation here and counts as one, even though only the sine was asked for.
double ExactSin(double x) {
    double s, c;
    ExactSinCos(x, s, c);
    return s;
}

// The counterpart of ExactSin, with the same cost for the unused half. Code that needs both values
// saves work by calling ExactSinCos once.
double ExactCos(double x) {
    double s, c;
    ExactSinCos(x, s, c);
    return c;
}

// Shares one argument reduction and one table lookup between the two results, then rounds each on
// its own. NaN passes the first comparison as false, is refused by SinCosApprox and comes back
// from MPFR as NaN in both outputs.
void ExactSinCos(double x, double& sine, double& cosine) {
    // Below 2^-27, sin x rounds to x (x^3/6 is under half an ulp) and cos x to 1.
    if (std::fabs(x) < 0x1p-27) {
        // Returning x itself also preserves the sign of a zero. For the cosine, x^2/2 is below
        // 2^-55 here, less than half the gap under 1.
        sine = x;
        cosine = 1.0;
        return;
    }
    exact_math_detail::TApprox s, c;
    // When this is false, s and c hold no values. The short circuits on the next two lines make
    // sure they are not read.
    const bool fast = exact_math_detail::SinCosApprox(x, s, c);
    // Falls back for the sine alone if only its test fails; a cosine that passed keeps its quick
    // result. RoundsSurely writes its output only on success, so on failure the assignment here is
    // what sets it.
    if (!fast || !RoundsSurely(s, sine)) sine = SlowSin(x);
    if (!fast || !RoundsSurely(c, cosine)) cosine = SlowCos(x);
}

// Takes y before x, as the standard atan2 does, and gives the angle in the full range from -pi to
// pi.
double ExactAtan2(double y, double x) {
    exact_math_detail::TApprox a;
    double result;
    // The order of the two conditions matters: a is filled only when the approximation succeeds,
    // and result only when the rounding test does. In every other case neither is used, and MPFR
    // starts again from y and x.
    if (exact_math_detail::Atan2Approx(y, x, a) && RoundsSurely(a, result)) return result;
    return SlowAtan2(y, x);
}

// Gives the calling thread's total since it started; nothing resets it. To measure a piece of
// work, read it before and after on the same thread and take the difference.
std::uint64_t ExactMathSlowCalls() {
    return slowCalls;
}

} // namespace growsim
