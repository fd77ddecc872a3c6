/*
 * Computes sine, cosine and the two-argument arc tangent so that the result is the double nearest
 * to the true value. Each call first makes a quick approximation as a sum of two doubles, from a
 * table entry plus a short series, together with a bound on its relative error. A rounding test
 * then decides whether that bound leaves only one possible double. If it leaves more, or if the
 * argument is outside the quick path's range, the same function is computed again by MPFR at 53
 * bits. The error bounds hold only while sums and products are rounded to nearest and evaluated in
 * the order written. The only state kept between calls is per thread: a counter of MPFR
 * computations and the release of MPFR's caches.
 */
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

// sin(i/256) and cos(i/256) for i = 0 ... 202, to 106 bits.
struct TSinCos {
    // Both values are stored for the same angle because the addition formulas for either function
    // need the two together.
    TDD Sin, Cos;
};
// Indexed directly by i, with only angles from zero up stored; SinCosReduced restores the sign.
// The last entry is for 202/256, about 0.789, just beyond pi/4 at about 0.785, which leaves room
// for an r slightly over pi/4. The accuracy stated for SinCosReduced rests on both halves of each
// entry.
constexpr TSinCos kSinCosTable[203] = {
    {{0x0.0p+0, 0x0.0p+0}, {0x1.0000000000000p+0, 0x0.0p+0}},
    {{0x1.ffffaaaaaeeefp-9, -0x1.2b12b0ce9b237p-65}, {0x1.ffff000015555p-1, 0x1.27d27df7df7bbp-55}},
    {{0x1.fffeaaaaeeeefp-8, -0x1.e45e2ec67b77cp-62}, {0x1.fffc000155552p-1, 0x1.f4a01a0196daep-55}},
    {{0x1.7ffdc00103330p-7, -0x1.15efa2be503dbp-61},
     {0x1.fff70006bffe0p-1, -0x1.9984c57e6cfb8p-55}},
    {{0x1.fffaaaaeeeed5p-7, -0x1.2ab639a9f0776p-63}, {0x1.fff000155549fp-1, 0x1.28a28a03a5ef3p-55}},
    {{0x1.3ffacab12d517p-6, 0x1.519b3218acccfp-60}, {0x1.ffe700341529fp-1, -0x1.b3bc25e3e4cb3p-57}},
    {{0x1.7ff7001033255p-6, 0x1.efe2b51527336p-64}, {0x1.ffdc006bff7e6p-1, 0x1.ae6dae86977bdp-55}},
    {{0x1.bff1b57858e83p-6, 0x1.df20c232a4f03p-60}, {0x1.ffcf00c8140e9p-1, -0x1.c3e3e857e2d30p-55}},
    {{0x1.ffeaaaeeee86fp-6, -0x1.cd406fb224ae2p-60},
     {0x1.ffc00155527d3p-1, -0x1.3b54492d89b5bp-55}},
    {{0x1.1ff0d03d81efcp-5, 0x1.b74e4aa1f4c7fp-59}, {0x1.ffaf0222ba3bdp-1, -0x1.426013ff0feb7p-57}},
    {{0x1.3feb2b12d45d5p-5, 0x1.4ec54203d1c11p-60}, {0x1.ff9c03414a7bap-1, 0x1.991f4be6c59bfp-57}},
    {{0x1.5fe445fd1660fp-5, 0x1.d7a6e37a23793p-59}, {0x1.ff8704c4021c8p-1, -0x1.d80c59264b631p-57}},
    {{0x1.7fdc01032fba9p-5, -0x1.599bdf46e997ap-59},
     {0x1.ff7006bfdf99fp-1, -0x1.8b3b560648d5fp-56}},
    {{0x1.9fd23c2d680dfp-5, -0x1.70b1a2ba5f590p-60}, {0x1.ff57094be0f62p-1, 0x1.780a6d6b9aac9p-55}},
    {{0x1.bfc6d78586dacp-5, 0x1.8e4fd03dbf236p-62}, {0x1.ff3c0c8103a31p-1, 0x1.4856dbddc0e66p-56}},
    {{0x1.dfb9b316f372ap-5, -0x1.b3adb2cd8fe77p-61}, {0x1.ff1f107a44695p-1, 0x1.2552d1d5613d6p-58}},
    {{0x1.ffaaaeeed4edbp-5, -0x1.2d16d32684b69p-59}, {0x1.ff0015549f4d3p-1, 0x1.328387b99426fp-55}},
    {{0x1.0fccd58e190ecp-4, -0x1.ef54e5b79b73cp-58},
     {0x1.fedf1b2f0f71dp-1, -0x1.358030423989ep-58}},
    {{0x1.1fc343d808befp-4, -0x1.f3d32e6f3be4fp-58}, {0x1.febc222a8ef9fp-1, 0x1.7934934f54c77p-58}},
    {{0x1.2fb8925ecc920p-4, -0x1.1aceeb6944bb7p-60},
     {0x1.fe972a6a16e73p-1, -0x1.9b4127ab3d548p-58}},
    {{0x1.3facb12d1755bp-4, -0x1.921915299468bp-58},
     {0x1.fe7034129ef6fp-1, -0x1.cbf4337c96f97p-57}},
    {{0x1.4f9f904ecb8ffp-4, 0x1.6fdd8bf8cda76p-58}, {0x1.fe473f4b1d7d6p-1, 0x1.a001dd2227ed4p-55}},
    {{0x1.5f911fd10b737p-4, -0x1.0184f02be9102p-58},
     {0x1.fe1c4c3c873ebp-1, -0x1.5a9c9057c4a02p-60}},
    {{0x1.6f814fc248d1fp-4, -0x1.1e7a14e279b6ap-59},
     {0x1.fdef5b11cf45dp-1, -0x1.e833a08634830p-56}},
    {{0x1.7f701032550e4p-4, 0x1.afc2d1800501ap-60}, {0x1.fdc06bf7e6b9bp-1, 0x1.31902b535f8dbp-55}},
    {{0x1.8f5d5132710c4p-4, 0x1.ae29046de7c88p-61}, {0x1.fd8f7f1dbcb07p-1, -0x1.c752ecfaa985bp-55}},
    {{0x1.9f4902d55d1f9p-4, 0x1.2696d7eac1dc1p-58}, {0x1.fd5c94b43e000p-1, -0x1.2e768cb4f92f9p-57}},
    {{0x1.af33152f68f8fp-4, 0x1.3f7698bdd23f1p-58}, {0x1.fd27acee550dbp-1, 0x1.c3f64be936b41p-55}},
    {{0x1.bf1b78568391dp-4, 0x1.e91841dea4cc8p-58}, {0x1.fcf0c800e99b1p-1, 0x1.ea3d786d186acp-57}},
    {{0x1.cf021c624b168p-4, -0x1.f6aedf73fb13fp-62}, {0x1.fcb7e622e090ep-1, 0x1.efee620ded043p-55}},
    {{0x1.dee6f16c1cce6p-4, -0x1.50f8e2fb71673p-59}, {0x1.fc7d078d1bc88p-1, 0x1.075d2447db685p-55}},
    {{0x1.eec9e78f2502bp-4, 0x1.3535175887f66p-60}, {0x1.fc402c7a79d2cp-1, 0x1.f515d61e3b7d1p-56}},
    {{0x1.feaaeee86ee36p-4, -0x1.afcb2bcc6f03bp-59}, {0x1.fc015527d5bd3p-1, 0x1.b68f35094efb8p-55}},
    {{0x1.0744fbcb7a34fp-3, -0x1.35f080b446e47p-57}, {0x1.fbc081d406d54p-1, 0x1.19ca5c619c114p-55}},
    {{0x1.0f3378ddd71d1p-3, 0x1.d8468724f0f9ep-57}, {0x1.fb7db2bfe0695p-1, 0x1.21dadf4f65ab1p-55}},
    {{0x1.1720e6bcd1c11p-3, -0x1.370a768c28cc9p-57},
     {0x1.fb38e82e31880p-1, -0x1.cd45c28dde5cfp-56}},
    {{0x1.1f0d3d7afceafp-3, -0x1.6ef95099769a5p-57},
     {0x1.faf22263c4bd3p-1, -0x1.52ace133a2769p-58}},
    {{0x1.26f8752c02859p-3, 0x1.99d3f99560e16p-60}, {0x1.faa961a75fcd7p-1, 0x1.154aedc530b90p-55}},
    {{0x1.2ee285e4ab88fp-3, -0x1.e4d0f05dee058p-57}, {0x1.fa5ea641c36f2p-1, 0x1.04da6ed17cc7cp-59}},
    {{0x1.36cb67bae7e52p-3, -0x1.2b58c9385fe0dp-59}, {0x1.fa11f07dab019p-1, 0x1.4c36f0cfac1a2p-55}},
    {{0x1.3eb312c5d66cbp-3, 0x1.47d666b66cb91p-57}, {0x1.f9c340a7cc428p-1, 0x1.c5b6b063b7462p-55}},
    {{0x1.46997f1dccbd6p-3, 0x1.5772779edaa4cp-61}, {0x1.f972970ed7014p-1, 0x1.82d46ff943b09p-55}},
    {{0x1.4e7ea4dc5f27bp-3, 0x1.949db2ac072fcp-58}, {0x1.f91ff40374d01p-1, -0x1.7d03f4d3a9e4cp-57}},
    {{0x1.56627c1c68959p-3, -0x1.c1a626f9f35f9p-57},
     {0x1.f8cb57d848b36p-1, -0x1.e28ca6524cc98p-60}},
    {{0x1.5e44fcfa126f3p-3, -0x1.6f443063f89b6p-57},
     {0x1.f874c2e1eecf6p-1, -0x1.c6514e1332b16p-55}},
    {{0x1.66261f92dc7f2p-3, 0x1.4732388b03388p-58}, {0x1.f81c3576fc132p-1, -0x1.a210f729d0428p-56}},
    {{0x1.6e05dc05a4d4cp-3, -0x1.32c5c8b81c919p-66},
     {0x1.f7c1afeffde24p-1, -0x1.8f55bc47540b1p-56}},
    {{0x1.75e42a72afa53p-3, 0x1.25101dbbe3de1p-57}, {0x1.f76532a779bc3p-1, -0x1.cc2b661f73e17p-56}},
    {{0x1.7dc102fbaf2b5p-3, 0x1.5ab50e23c97c3p-59}, {0x1.f706bdf9ece1cp-1, -0x1.698c80c36dcb4p-55}},
    {{0x1.859c5dc3cb85dp-3, 0x1.bdacb1bb1532ap-58}, {0x1.f6a65245cbf89p-1, 0x1.21006d1ee0324p-55}},
    {{0x1.8d7632efaa944p-3, -0x1.20fa262cbb953p-57}, {0x1.f643efeb82acdp-1, 0x1.6b00ac1fe28acp-56}},
    {{0x1.954e7aa577d22p-3, 0x1.add11e2b03481p-57}, {0x1.f5df974d73509p-1, -0x1.1041b91c41e29p-55}},
    {{0x1.9d252d0cec312p-3, 0x1.9c43d80b1137dp-58}, {0x1.f57948cff6797p-1, 0x1.e3a0d3e03b1d4p-57}},
    {{0x1.a4fa424f55f0fp-3, 0x1.88fc2611aa255p-57}, {0x1.f51104d95a9c8p-1, -0x1.1bc67d4243730p-55}},
    {{0x1.accdb297a0765p-3, -0x1.9883b57d6cdeap-58}, {0x1.f4a6cbd1e3a79p-1, 0x1.13df0edaebb57p-55}},
    {{0x1.b49f76125c1fdp-3, 0x1.697d0c986b191p-60}, {0x1.f43a9e23ca996p-1, -0x1.c057991f742e7p-55}},
    {{0x1.bc6f84edc6199p-3, 0x1.9c1a56a7b0cabp-57}, {0x1.f3cc7c3b3d16ep-1, -0x1.21a3ad28a3494p-57}},
    {{0x1.c43dd759d02eep-3, -0x1.5bcc2e3046626p-63}, {0x1.f35c66865cff8p-1, 0x1.7cda41f3feef8p-55}},
    {{0x1.cc0a6588289a3p-3, -0x1.868d09bc87c6bp-57}, {0x1.f2ea5d753ffedp-1, 0x1.cc4215f56d583p-55}},
    {{0x1.d3d527ac41d38p-3, -0x1.6fa59a447a134p-58},
     {0x1.f2766179ef1c7p-1, -0x1.2932f8987bcb6p-57}},
    {{0x1.db9e15fb5a5d0p-3, -0x1.32e20d6cc6fc2p-57}, {0x1.f20073086649fp-1, 0x1.b940416c1984bp-56}},
    {{0x1.e36528ac848dap-3, -0x1.240b73f3963fep-60},
     {0x1.f188929693ef2p-1, -0x1.81f656ea94ccfp-55}},
    {{0x1.eb2a57f8ae5a3p-3, -0x1.0be06af572cebp-57}, {0x1.f10ec09c5873bp-1, 0x1.d9072762c1283p-55}},
    {{0x1.f2ed9c1aa91c4p-3, -0x1.6142de810c2b7p-57}, {0x1.f092fd9385c7ep-1, 0x1.750563a9bed86p-59}},
    {{0x1.faaeed4f31577p-3, -0x1.15d88508e32b8p-57}, {0x1.f01549f7deea1p-1, 0x1.d3c1e99e5cafdp-55}},
    {{0x1.013721ea7b3e5p-2, 0x1.10fa1d5106315p-56}, {0x1.ef95a647176b9p-1, -0x1.a2aefc066f251p-55}},
    {{0x1.0515cbf65155cp-2, -0x1.9b8c29dfd8ec7p-56},
     {0x1.ef141300d2f26p-1, -0x1.2aa1b08ded372p-55}},
    {{0x1.08f370ec7138ap-2, -0x1.183d7d425e7ecp-57}, {0x1.ee9090a6a4ba0p-1, 0x1.48d59a9171632p-55}},
    {{0x1.0cd00cef36436p-2, -0x1.9fb0a0c93e2b4p-56},
     {0x1.ee0b1fbc0f11cp-1, -0x1.bfd2380bbc3b1p-59}},
    {{0x1.10ab9c2204c59p-2, -0x1.843c6295a07bfp-56}, {0x1.ed83c0c682d90p-1, 0x1.8605a9115beaep-57}},
    {{0x1.14861aa94ddebp-2, -0x1.be881b5b615a4p-57},
     {0x1.ecfa744d5efa1p-1, -0x1.56d0a4af541d0p-58}},
    {{0x1.185f84aa9359bp-2, -0x1.5486ede74dbb2p-57},
     {0x1.ec6f3ad9efe2ap-1, -0x1.0bc0bfbb6aeaap-55}},
    {{0x1.1c37d64c6b876p-2, 0x1.46076fe0dcff4p-56}, {0x1.ebe214f76efa8p-1, -0x1.02f9f12ba543ep-55}},
    {{0x1.200f0bb685180p-2, 0x1.31bdc968ef588p-57}, {0x1.eb53033302187p-1, -0x1.40e3e817e1641p-56}},
    {{0x1.23e52111aaf36p-2, -0x1.4f080334eff18p-56}, {0x1.eac2061bbaf4fp-1, 0x1.2c1d53e94658dp-57}},
    {{0x1.27ba1287c8102p-2, -0x1.0fb418a5581b0p-59},
     {0x1.ea2f1e42969b4p-1, -0x1.bd66b6627d017p-55}},
    {{0x1.2b8ddc43eb49fp-2, 0x1.1553899f2d807p-57}, {0x1.e99a4c3a7cd83p-1, -0x1.2264b1bc53ce8p-55}},
    {{0x1.2f607a724b365p-2, 0x1.70f6b47bd3fc4p-56}, {0x1.e90390983fa78p-1, -0x1.28954c7f8dd8fp-55}},
    {{0x1.3331e94049f87p-2, 0x1.e0cb6b40c302cp-56}, {0x1.e86aebf29a9edp-1, 0x1.9397afdbb58a7p-55}},
    {{0x1.370224dc7913dp-2, -0x1.badca2c0c47d0p-57},
     {0x1.e7d05ee232573p-1, -0x1.c4621b65d22fbp-55}},
    {{0x1.3ad129769d3d8p-2, 0x1.03d550487839ap-63}, {0x1.e733ea0193d40p-1, -0x1.6428b3546ce13p-55}},
    {{0x1.3e9ef33fb22cbp-2, -0x1.cd85ab33f11b4p-58},
     {0x1.e6958ded33e8ep-1, -0x1.a2d4a62b00c99p-59}},
    {{0x1.426b7e69ee697p-2, -0x1.f09c75705c59fp-56}, {0x1.e5f54b436e9d0p-1, 0x1.7eb0fd02fc8bcp-55}},
    {{0x1.4636c728c71a8p-2, -0x1.3e9c8df9261a7p-57},
     {0x1.e55322a4868cep-1, -0x1.ff59bf4b08084p-55}},
    {{0x1.4a00c9b0f3d20p-2, 0x1.823ba6bb08eadp-56}, {0x1.e4af14b2a449cp-1, -0x1.68ca02e8a6833p-55}},
    {{0x1.4dc982387258bp-2, -0x1.57b6fc37e14d8p-56}, {0x1.e4092211d5b7ep-1, 0x1.bc7573acc79e9p-56}},
    {{0x1.5190ecf68a77ap-2, 0x1.b357155eef0f3p-56}, {0x1.e3614b680d6a5p-1, -0x1.27793aa015237p-56}},
    {{0x1.55570623d1c18p-2, 0x1.4cdaa70975dbep-59}, {0x1.e2b7915d21fccp-1, 0x1.3149be81a8fd3p-55}},
    {{0x1.591bc9fa2f597p-2, 0x1.7c74bac3fe0cbp-57}, {0x1.e20bf49acd6c1p-1, -0x1.660aec7ef636bp-58}},
    {{0x1.5cdf34b4dfb98p-2, 0x1.7458b493a1d20p-56}, {0x1.e15e75ccac6c3p-1, 0x1.3261811c2a8d6p-55}},
    {{0x1.60a1429078775p-2, 0x1.b1fd80ba89133p-58}, {0x1.e0af15a03dbcep-1, 0x1.fe8e702771ae6p-58}},
    {{0x1.6461efcaec077p-2, -0x1.94dc7178bd734p-56}, {0x1.dffdd4c4e17bep-1, 0x1.51415af290396p-55}},
    {{0x1.682138a38d7f7p-2, -0x1.d889202444aadp-56},
     {0x1.df4ab3ebd875ep-1, -0x1.e2d8a7e6736c4p-55}},
    {{0x1.6bdf195b1456ap-2, -0x1.1c05d4d4179b8p-57}, {0x1.de95b3c84374dp-1, 0x1.8b4bf71c7de42p-55}},
    {{0x1.6f9b8e33a0255p-2, 0x1.42bc14ee9da0dp-56}, {0x1.ddded50f228d6p-1, -0x1.e80c8d42ba2bfp-57}},
    {{0x1.73569370bc62bp-2, 0x1.bf3442bdd527ep-56}, {0x1.dd26187754695p-1, 0x1.f16517d83bbcap-56}},
    {{0x1.7710255764214p-2, -0x1.6ead7314bb6cep-57}, {0x1.dc6b7eb995912p-1, 0x1.4b364776dcd35p-58}},
    {{0x1.7ac8402e05c9bp-2, 0x1.a39e39ea9f25cp-56}, {0x1.dbaf08907fb2fp-1, 0x1.9a5395924f2ffp-55}},
    {{0x1.7e7ee03c86d4ep-2, -0x1.b63bcdabf5af2p-56}, {0x1.daf0b6b888e83p-1, 0x1.a249e2b5e5ceap-55}},
    {{0x1.823401cc47836p-2, -0x1.08091b8d964c7p-56},
     {0x1.da3089f002f90p-1, -0x1.15b9a62d60141p-55}},
    {{0x1.85e7a12826949p-2, 0x1.8a40e9b5face0p-56}, {0x1.d96e82f71a9dcp-1, 0x1.ff61bd5d2039dp-55}},
    {{0x1.8999ba9c84fbap-2, 0x1.c1fef1753c7bfp-59}, {0x1.d8aaa28fd6bf6p-1, -0x1.d74eb5f28a765p-55}},
    {{0x1.8d4a4a774992fp-2, 0x1.44a02ea766326p-56}, {0x1.d7e4e97e17b4ap-1, -0x1.3b770352bed94p-57}},
    {{0x1.90f94d07e4ce8p-2, 0x1.32c8fb2f2ea25p-56}, {0x1.d71d5887967eep-1, -0x1.516e003d9dd64p-58}},
    {{0x1.94a6be9f546c5p-2, -0x1.69ce13e683f58p-56},
     {0x1.d653f073e4040p-1, -0x1.76236434bec37p-55}},
    {{0x1.98529b9027235p-2, -0x1.70c0c231d4808p-56},
     {0x1.d588b20c6846ep-1, -0x1.bef54b0f32a77p-55}},
    {{0x1.9bfce02e80510p-2, 0x1.09e39a320b0a4p-56}, {0x1.d4bb9e1c619e0p-1, 0x1.f34bb77858f61p-55}},
    {{0x1.9fa588d01ba55p-2, -0x1.6aa35ae5de16ap-59}, {0x1.d3ecb570e3e87p-1, 0x1.8b4d9843b2bf5p-55}},
    {{0x1.a34c91cc50ccap-2, -0x1.a310e3b50cecdp-58}, {0x1.d31bf8d8d7c06p-1, 0x1.e60dd3089cbddp-56}},
    {{0x1.a6f1f77c1718ap-2, 0x1.e7b0a3486494fp-56}, {0x1.d2496924f9ac7p-1, 0x1.f17673d6927ffp-55}},
    {{0x1.aa95b63a09277p-2, -0x1.6293eb13c0381p-57}, {0x1.d1750727d94f0p-1, 0x1.0d52b1ec1a48ep-55}},
    {{0x1.ae37ca626888ap-2, 0x1.2d294cf918262p-57}, {0x1.d09ed3b5d8937p-1, 0x1.a8d847bc2c5bbp-55}},
    {{0x1.b1d8305321617p-2, -0x1.ae242cb99f519p-56}, {0x1.cfc6cfa52ad9fp-1, 0x1.8b5b5508f2a0dp-55}},
    {{0x1.b576e46bce0e6p-2, 0x1.beb8a2f9cde89p-56}, {0x1.ceecfbcdd4213p-1, 0x1.b682a76d7e904p-60}},
    {{0x1.b913e30dbac43p-2, -0x1.e38ad2f6c3ff1p-56}, {0x1.ce115909a82e5p-1, 0x1.1f139bb31109ap-55}},
    {{0x1.bcaf289be92ddp-2, 0x1.8b06e5fb8daacp-56}, {0x1.cd33e83449b34p-1, 0x1.61068cd16da9fp-57}},
    {{0x1.c048b17b140a3p-2, 0x1.19fe6757e9fa7p-57}, {0x1.cc54aa2b2972ep-1, 0x1.4ee162ba83a98p-57}},
    {{0x1.c3e07a11b2c6ep-2, -0x1.76c26153de447p-57},
     {0x1.cb739fcd8563cp-1, -0x1.7e793b55ea6a2p-55}},
    {{0x1.c7767ec7fd19ep-2, -0x1.eb14d1a3d5826p-58},
     {0x1.ca90c9fc67d0bp-1, -0x1.46a81485e3462p-57}},
    {{0x1.cb0abc07ee997p-2, -0x1.2d6ebfce7c050p-56}, {0x1.c9ac299aa677fp-1, 0x1.7560844703578p-55}},
    {{0x1.ce9d2e3d4a51fp-2, -0x1.2fc8a12dae298p-57}, {0x1.c8c5bf8ce1a84p-1, 0x1.ab3d1a1590123p-56}},
    {{0x1.d22dd1d59e5a4p-2, -0x1.3a439e78d5440p-57},
     {0x1.c7dd8cb9835c3p-1, -0x1.dd23c3aa785f7p-55}},
    {{0x1.d5bca34047661p-2, 0x1.28a44a75fc29cp-56}, {0x1.c6f39208be53bp-1, -0x1.741dbfbaadb42p-55}},
    {{0x1.d9499eee7456bp-2, 0x1.40792a7dee83dp-59}, {0x1.c607d0648d2c1p-1, -0x1.2169fa0e8ce47p-56}},
    {{0x1.dcd4c15329c9ap-2, 0x1.0d4c6e171fd9ap-56}, {0x1.c51a48b8b175ep-1, -0x1.1bbb43b9aa880p-57}},
    {{0x1.e05e06e345a5dp-2, 0x1.0f838535e3a93p-57}, {0x1.c42afbf2b2c93p-1, -0x1.f2a77b07f14e6p-57}},
    {{0x1.e3e56c1582a69p-2, -0x1.0a4821099f88fp-58},
     {0x1.c339eb01ddd81p-1, -0x1.caaf5ee82c5c0p-55}},
    {{0x1.e76aed627be4ep-2, 0x1.8937d7fe3f57fp-56}, {0x1.c24716d7437f3p-1, -0x1.4874850e5d927p-56}},
    {{0x1.eaee8744b05f0p-2, -0x1.789b43c9b027dp-58},
     {0x1.c1528065b7d50p-1, -0x1.892111312e828p-55}},
    {{0x1.ee703638867dap-2, -0x1.3872f1aaf5cbdp-56}, {0x1.c05c28a1d1369p-1, 0x1.f9a1ac93aee95p-55}},
    {{0x1.f1eff6bc4f97bp-2, 0x1.17212f8a7525cp-56}, {0x1.bf641081e7536p-1, 0x1.b7bd71628a9a1p-55}},
    {{0x1.f56dc5504b742p-2, 0x1.a18434fc65e81p-56}, {0x1.be6a38fe1236ap-1, 0x1.fdab7587b02acp-56}},
    {{0x1.f8e99e76abc97p-2, 0x1.9d950af2d00a3p-58}, {0x1.bd6ea310294f5p-1, 0x1.31bbcc88c109dp-56}},
    {{0x1.fc637eb397bb8p-2, 0x1.d8f507b2ea243p-56}, {0x1.bc714fb3c2766p-1, 0x1.eb19c8a06c310p-56}},
    {{0x1.ffdb628d2f57ap-2, 0x1.f4a992e905b6ap-57}, {0x1.bb723fe630f32p-1, 0x1.72bd2452d0a39p-56}},
    {{0x1.01a8a345c7871p-1, 0x1.a6deb08435ee0p-55}, {0x1.ba7174a6847dep-1, -0x1.defb28953f677p-60}},
    {{0x1.0362939c69955p-1, -0x1.2d8cd78397b01p-55}, {0x1.b96eeef58840ep-1, 0x1.45a3cc78fade0p-58}},
    {{0x1.051b80908da4ap-1, 0x1.f7686b96f8f0ep-57}, {0x1.b86aafd5c1d79p-1, 0x1.a6cc07549db15p-55}},
    {{0x1.06d3686946e5bp-1, 0x1.3f5ae4538ff1bp-55}, {0x1.b764b84b704c2p-1, -0x1.f5848c21b389bp-55}},
    {{0x1.088a496eada47p-1, 0x1.e07780127666dp-56}, {0x1.b65d095c8b12ep-1, 0x1.1d33cb4db26bdp-56}},
    {{0x1.0a4021e9e1001p-1, -0x1.6f643a13914f6p-55}, {0x1.b553a410c104ep-1, 0x1.8ff7947027a15p-58}},
    {{0x1.0bf4f02508a1cp-1, 0x1.da0ced695fe43p-57}, {0x1.b44889717757cp-1, 0x1.b17c0070c2815p-61}},
    {{0x1.0da8b26b5672ep-1, -0x1.a58def0bee909p-55}, {0x1.b33bba89c8948p-1, 0x1.ea6a51d1f6ca9p-55}},
    {{0x1.0f5b670908515p-1, 0x1.a7ed13e5fbb05p-56}, {0x1.b22d3866838c8p-1, -0x1.6e9a5f4ff5b7dp-59}},
    {{0x1.110d0c4b69c3bp-1, 0x1.d918998809981p-55}, {0x1.b11d04162a4c6p-1, 0x1.1dd561efbc0c2p-56}},
    {{0x1.12bda080d5abcp-1, 0x1.d3a97fee7e959p-55}, {0x1.b00b1ea8f10dep-1, -0x1.958d71955fb3fp-55}},
    {{0x1.146d21f8b7f82p-1, 0x1.bf9535e2739a8p-56}, {0x1.aef78930bd275p-1, -0x1.f836279746f94p-56}},
    {{0x1.161b8f038f54ep-1, -0x1.c5ee5cde48178p-58}, {0x1.ade244c123f9fp-1, 0x1.8d3fc4dfa0f9cp-55}},
    {{0x1.17c8e5f2eedb0p-1, 0x1.35e57102e2488p-57}, {0x1.accb526f69de5p-1, 0x1.8fb6a8dd6b6ccp-55}},
    {{0x1.197525197fbefp-1, 0x1.810a2d8e3468ap-57}, {0x1.abb2b352810eep-1, 0x1.db59f6f843f91p-55}},
    {{0x1.1b204acb02fddp-1, -0x1.f190c70cbb5fep-58},
     {0x1.aa98688308913p-1, -0x1.b83d607cd5072p-63}},
    {{0x1.1cca555c5309bp-1, -0x1.fc53db3120a83p-58}, {0x1.a97c731b4b1d2p-1, 0x1.1245d6144e0cdp-56}},
    {{0x1.1e7343236574cp-1, 0x1.22a3fa4f41d5ap-56}, {0x1.a85ed4373e02dp-1, 0x1.9be06385ec792p-57}},
    {{0x1.201b12774c9b6p-1, -0x1.d31fe293d1034p-59},
     {0x1.a73f8cf4800e8p-1, -0x1.c372ed4bdefbfp-57}},
    {{0x1.21c1c1b0394cfp-1, 0x1.e5b324b23aa31p-58}, {0x1.a61e9e72586afp-1, 0x1.58330e2fd453fp-55}},
    {{0x1.23674f277c73cp-1, 0x1.87167f61285ffp-56}, {0x1.a4fc09d1b5825p-1, -0x1.4cce741fb33a5p-55}},
    {{0x1.250bb93788bbbp-1, 0x1.ea3d02457bccep-56}, {0x1.a3d7d0352bdcfp-1, -0x1.68dbaeca19669p-55}},
    {{0x1.26aefe3bf437cp-1, -0x1.657b40100c3a6p-60}, {0x1.a2b1f2c0f4ff0p-1, 0x1.c9fe748eedc9cp-56}},
    {{0x1.28511c917a067p-1, -0x1.01df1d9a16b70p-55}, {0x1.a18a729aee445p-1, 0x1.95e25736c0357p-60}},
    {{0x1.29f21295fbf51p-1, -0x1.6bd333b0b0cbbp-55}, {0x1.a06150ea97ba3p-1, 0x1.bc4a6cdcbf214p-55}},
    {{0x1.2b91dea88421ep-1, -0x1.fa371db216ab0p-55},
     {0x1.9f368ed912f85p-1, -0x1.1d200c5791606p-55}},
    {{0x1.2d307f29469cfp-1, 0x1.ba5fe5f921e0bp-56}, {0x1.9e0a2d9121f73p-1, -0x1.5e7ba2bd64f0ap-56}},
    {{0x1.2ecdf279a3082p-1, 0x1.d3557e0e7e37ep-55}, {0x1.9cdc2e3f25e5cp-1, 0x1.3f99112993f62p-55}},
    {{0x1.306a36fc26359p-1, -0x1.21305ba6473abp-55}, {0x1.9bac92111dfcep-1, 0x1.0ce9c6f353e9ap-55}},
    {{0x1.32054b148bc4fp-1, 0x1.f6b42095a135bp-55}, {0x1.9a7b5a36a6514p-1, 0x1.722cfcc9fa7a9p-55}},
    {{0x1.339f2d27bfc05p-1, -0x1.ddf4717254e6fp-55}, {0x1.994887e0f6a3fp-1, 0x1.0be6cea471d02p-56}},
    {{0x1.3537db9be0367p-1, 0x1.b327e7af040f0p-57}, {0x1.98141c42e1310p-1, 0x1.d1ff80488f08dp-55}},
    {{0x1.36cf54d83ed56p-1, 0x1.6e1f20c8b5b7dp-57}, {0x1.96de1890d17cep-1, 0x1.caa25dc8e6991p-55}},
    {{0x1.386597456282bp-1, -0x1.10fada93b07a8p-56},
     {0x1.95a67e00cb1fdp-1, -0x1.0befda21f862dp-55}},
    {{0x1.39faa14d08f31p-1, -0x1.cd164b88ce902p-57}, {0x1.946d4dca688fcp-1, 0x1.02c6f2978af1dp-55}},
    {{0x1.3b8e715a2840ap-1, -0x1.97653a7d2f07ap-56},
     {0x1.93328926d9e92p-1, -0x1.bb77003600cdap-55}},
    {{0x1.3d2105d8f07fep-1, 0x1.1602a42d4b3d4p-57}, {0x1.91f63150e3b52p-1, -0x1.80bd33fb3df2ep-57}},
    {{0x1.3eb25d36cd53ap-1, -0x1.be570e1570fc0p-58},
     {0x1.90b84784ddaf7p-1, -0x1.0feb10ab93b87p-56}},
    {{0x1.404275e2677f7p-1, -0x1.f859aade89fd2p-56},
     {0x1.8f78cd00b1899p-1, -0x1.d5d3da9ac3dd3p-58}},
    {{0x1.41d14e4ba6790p-1, 0x1.4608fd287ecf5p-55}, {0x1.8e37c303d9ad1p-1, -0x1.463a4b53d4bf8p-57}},
    {{0x1.435ee4e3b1f86p-1, 0x1.fd05667361565p-55}, {0x1.8cf52acf5ffc0p-1, 0x1.eb45b71ac7cc5p-56}},
    {{0x1.44eb381cf386bp-1, -0x1.3ed6c1e6a5505p-55}, {0x1.8bb105a5dc900p-1, 0x1.863e03e9474c1p-55}},
    {{0x1.4676466b180b9p-1, 0x1.d4f2a623cabd3p-56}, {0x1.8a6b54cb74779p-1, 0x1.754938eccac38p-55}},
    {{0x1.48000e431159fp-1, -0x1.b194a7463ed10p-55}, {0x1.89241985d871fp-1, 0x1.c48d9c413ed84p-55}},
    {{0x1.49888e1b17ba8p-1, 0x1.85f236b9ef692p-56}, {0x1.87db551c43a98p-1, 0x1.cc790421e159ap-58}},
    {{0x1.4b0fc46aab761p-1, 0x1.0da05738cc59cp-61}, {0x1.869108d77a6c6p-1, 0x1.338ffe2bfe9ddp-56}},
    {{0x1.4c95afaa965d9p-1, 0x1.99f87b905eef7p-55}, {0x1.85453601c8e3ep-1, -0x1.8826853e7560ap-57}},
    {{0x1.4e1a4e54ed51bp-1, -0x1.a492f89b7c76ap-55},
     {0x1.83f7dde701ca0p-1, -0x1.152cf609bc6e8p-59}},
    {{0x1.4f9d9ee511c85p-1, 0x1.2ed6c74c625f7p-55}, {0x1.82a901d47d1dcp-1, 0x1.7cbb4128c4c1ep-55}},
    {{0x1.511f9fd7b351cp-1, -0x1.5c0e861c48831p-55},
     {0x1.8158a31916d5dp-1, -0x1.de8b90b8228dep-57}},
    {{0x1.52a04faad11b6p-1, 0x1.07d7bd78bcb9cp-55}, {0x1.8006c3052d917p-1, 0x1.aa8fb560a8d95p-55}},
    {{0x1.541facddbb724p-1, 0x1.232c28520d391p-56}, {0x1.7eb362eaa1488p-1, 0x1.a1d65a4a5959fp-58}},
    {{0x1.559db5f115436p-1, -0x1.7229f7edd6050p-56}, {0x1.7d5e841cd1f93p-1, 0x1.ba5492fa6d189p-58}},
    {{0x1.571a6966d59b3p-1, 0x1.c843b4d0fb197p-58}, {0x1.7c0827f09e54fp-1, -0x1.c73d6d72aee68p-57}},
    {{0x1.5895c5c24923bp-1, 0x1.b97f22c957c4fp-55}, {0x1.7ab04fbc626b6p-1, 0x1.36a41f9c8150ap-55}},
    {{0x1.5a0fc98813a12p-1, -0x1.d82e2b7d4227bp-55},
     {0x1.7956fcd7f6543p-1, -0x1.ab276e9d45ae4p-55}},
    {{0x1.5b88733e316d1p-1, -0x1.077c33cd5e751p-55}, {0x1.77fc309cacd6ep-1, 0x1.a61550088db65p-58}},
    {{0x1.5cffc16bf8f0dp-1, 0x1.96cb370eb578ap-55}, {0x1.769fec655211fp-1, -0x1.827d5cf8c68c5p-57}},
    {{0x1.5e75b29a1c1dfp-1, 0x1.c266e6544ba29p-55}, {0x1.7542318e2a1fap-1, 0x1.da5b28e9eb3b9p-55}},
    {{0x1.5fea4552a9e57p-1, 0x1.0b6cef7ee20b7p-55}, {0x1.73e30174efba1p-1, -0x1.5d3ae3d94ad5fp-57}},
    {{0x1.615d78210faddp-1, -0x1.e3827d0c03315p-56},
     {0x1.72825d78d2dd2p-1, -0x1.5c7ee90b400a9p-55}},
    {{0x1.62cf49921ac79p-1, -0x1.edd9855b6241ap-55}, {0x1.712046fa77678p-1, 0x1.425b0a5029c81p-55}},
    {{0x1.643fb833f9e07p-1, -0x1.4a1c5cd0442cdp-57}, {0x1.6fbcbf5bf3ba2p-1, 0x1.eaec3811b3b5dp-55}},
    {{0x1.65aec2963e755p-1, 0x1.126f96b71053cp-55}, {0x1.6e57c800cf55ep-1, 0x1.60286dedbd0a6p-55}},
    {{0x1.671c6749de429p-1, -0x1.57b95de1e1fdfp-55}, {0x1.6cf1624e01782p-1, 0x1.d2f32a51e82e8p-56}},
    {{0x1.6888a4e134b2fp-1, -0x1.6b7d37644d5e6p-55}, {0x1.6b898fa9efb5dp-1, 0x1.15ac786ccf4b2p-56}},
    {{0x1.69f379f0044d7p-1, 0x1.d89d29f8584f8p-55}, {0x1.6a20517c6c950p-1, 0x1.a6fd059b9724cp-55}},
    {{0x1.6b5ce50b7821ap-1, -0x1.5d5158f702e0fp-57},
     {0x1.68b5a92eb6253p-1, -0x1.9a91ad985f89cp-55}},
};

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

// atan(i/256) for i = 0 ... 256, to 106 bits.
constexpr TDD kAtanTable[257] = {
    {0x0.0p+0, 0x0.0p+0},
    {0x1.ffff5555bbbb7p-9, 0x1.4bb12afb6b6d5p-64},
    {0x1.fffd555bbba97p-8, 0x1.68062351fbbe6p-63},
    {0x1.7ffb80184c30ap-7, -0x1.725017508234bp-61},
    {0x1.fff555bbb729bp-7, -0x1.220c39d4dff50p-61},
    {0x1.3ff595f18a700p-6, -0x1.213eac36cfb2cp-60},
    {0x1.7fee0184a5c36p-6, -0x1.43189fc0a354bp-60},
    {0x1.bfe36df291712p-6, -0x1.e1bec7756100ep-61},
    {0x1.ffd55bba97625p-6, -0x1.5ec431444912cp-60},
    {0x1.1fe1a5c2ec497p-5, 0x1.886091e8fc4cbp-59},
    {0x1.3fd65f169c9d9p-5, 0x1.7230a716461b5p-61},
    {0x1.5fc89a5fa3b2dp-5, 0x1.2bb73bf4e7f99p-59},
    {0x1.7fb818430da2ap-5, -0x1.86ef8f794f105p-63},
    {0x1.9fa49986984dfp-5, 0x1.322907af0abc2p-59},
    {0x1.bf8ddf139c444p-5, -0x1.89fe34b2a7fa8p-59},
    {0x1.df73a9f9f1882p-5, -0x1.251b5c410bcb4p-62},
    {0x1.ff55bb72cfdeap-5, -0x1.c934d86d23f1dp-60},
    {0x1.0f99ea71d52a7p-4, -0x1.2069feec3624fp-61},
    {0x1.1f86dbf082d59p-4, -0x1.095dc7732ef81p-59},
    {0x1.2f719318a4a9ap-4, 0x1.3fd1779b9801fp-63},
    {0x1.3f59f0e7c559dp-4, 0x1.ac4ce285df847p-58},
    {0x1.4f3fd677292fbp-4, 0x1.008d36264979ep-59},
    {0x1.5f2324fd2d7b2p-4, 0x1.8a8da4401318ep-58},
    {0x1.6f03bdcea4b0dp-4, -0x1.3f00e512fa17dp-60},
    {0x1.7ee182602f10fp-4, -0x1.cfb654c0c3d98p-58},
    {0x1.8ebc54478fb28p-4, 0x1.732880cad24ccp-59},
    {0x1.9e94153cfdcf1p-4, 0x1.a332e1d69c47ep-58},
    {0x1.ae68a71c722b8p-4, 0x1.c014e6910b9dbp-59},
    {0x1.be39ebe6f07c3p-4, 0x1.f7b8f29a05987p-58},
    {0x1.ce07c5c3cca32p-4, 0x1.138e6425918a7p-59},
    {0x1.ddd21701eba6ep-4, 0x1.94effcd76fe58p-58},
    {0x1.ed98c2190043bp-4, -0x1.3a598592c7b13p-61},
    {0x1.fd5ba9aac2f6ep-4, -0x1.cd37686760c17p-59},
    {0x1.068d584212b3ep-3, -0x1.9e2d283019bfdp-57},
    {0x1.0e6adccf40882p-3, -0x1.d71a31bb98d0dp-57},
    {0x1.1646541060850p-3, 0x1.6bcee8ae7ea92p-57},
    {0x1.1e1fafb043727p-3, -0x1.b485914dacf8cp-59},
    {0x1.25f6e171a535cp-3, 0x1.7c6d7bde1a310p-57},
    {0x1.2dcbdb2fba1ffp-3, 0x1.8f28705561534p-58},
    {0x1.359e8edeb99a4p-3, -0x1.a5fd74e4604c6p-57},
    {0x1.3d6eee8c6626cp-3, 0x1.61a3b0ce9281bp-57},
    {0x1.453cec6092a9ep-3, 0x1.1f653b3a5a78bp-57},
    {0x1.4d087a9da4f17p-3, 0x1.1f323f1adf158p-57},
    {0x1.54d18ba11570ap-3, 0x1.18282f2884073p-57},
    {0x1.5c9811e3ec26ap-3, -0x1.054ab2c010f3dp-58},
    {0x1.645bfffb3aa74p-3, -0x1.f536b677c2cb4p-60},
    {0x1.6c1d4898933d9p-3, -0x1.2954a7603c427p-58},
    {0x1.73dbde8a7d202p-3, -0x1.5ad0f6d4a665dp-58},
    {0x1.7b97b4bce5b02p-3, 0x1.347b0b4f881cap-58},
    {0x1.8350be398ebc8p-3, -0x1.5a91332b9c90dp-58},
    {0x1.8b06ee2879c29p-3, -0x1.118cd30308c4fp-57},
    {0x1.92ba37d050272p-3, -0x1.0d3ded0ff4764p-57},
    {0x1.9a6a8e96c8626p-3, 0x1.cf601e7b4348ep-59},
    {0x1.a217e601081a6p-3, -0x1.0def8a60af374p-57},
    {0x1.a9c231b403279p-3, 0x1.0e8bbe89cca85p-57},
    {0x1.b1696574d780cp-3, -0x1.85ab8fc15a673p-58},
    {0x1.b90d7529260a2p-3, 0x1.17b10d2e0e5abp-61},
    {0x1.c0ae54d768467p-3, -0x1.04cdbf55f26dcp-57},
    {0x1.c84bf8a742e6ep-3, -0x1.95bdd0682ea26p-58},
    {0x1.cfe654e1d5395p-3, 0x1.47b9a3f71eafbp-57},
    {0x1.d77d5df205736p-3, 0x1.c648d1534597ep-57},
    {0x1.df110864c9d9ep-3, -0x1.5818b53bf4781p-60},
    {0x1.e6a148e96ec4dp-3, 0x1.866b22029f765p-57},
    {0x1.ee2e1451d980dp-3, -0x1.9a7708c46ba91p-58},
    {0x1.f5b75f92c80ddp-3, 0x1.8ab6e3cf7afbdp-57},
    {0x1.fd3d1fc40dbe4p-3, 0x1.37146f3a1c5eap-59},
    {0x1.025fa510665b6p-2, -0x1.672df6832fa48p-56},
    {0x1.061eea03d6291p-2, -0x1.5f760db154301p-59},
    {0x1.09dc597d86362p-2, 0x1.62e47390cb865p-56},
    {0x1.0d97ee509acb3p-2, 0x1.47c317bd5a3ebp-56},
    {0x1.1151a362431cap-2, -0x1.4dc8dc9077b9fp-56},
    {0x1.150973a9ce547p-2, -0x1.796ba7f9ca328p-56},
    {0x1.18bf5a30bf178p-2, 0x1.30ca4748b1bf9p-57},
    {0x1.1c735212dd884p-2, -0x1.7d9ac78cb2f2ep-57},
    {0x1.2025567e47c96p-2, -0x1.1832328f4290ep-57},
    {0x1.23d562b381042p-2, -0x1.c531716200088p-58},
    {0x1.278372057ef46p-2, -0x1.077cdd36dfc81p-56},
    {0x1.2b2f7fd9b5fe2p-2, 0x1.423cfc1c2d443p-61},
    {0x1.2ed987a823cfep-2, 0x1.b91258ea012cap-57},
    {0x1.328184fb58952p-2, -0x1.a95f0a9939f2fp-56},
    {0x1.362773707ebccp-2, -0x1.963a544b672d8p-57},
    {0x1.39cb4eb76157cp-2, -0x1.2f4da5a214713p-56},
    {0x1.3d6d129271134p-2, 0x1.137ca41cc958ap-56},
    {0x1.410cbad6c7d33p-2, -0x1.b0c8bae13b512p-56},
    {0x1.44aa436c2af0ap-2, -0x1.5d5e43c55b3bap-56},
    {0x1.4845a84d0c21bp-2, 0x1.1e28a7563c6a6p-56},
    {0x1.4bdee586890e7p-2, -0x1.e4dc77c22a757p-57},
    {0x1.4f75f73869979p-2, -0x1.95a1cf7ff1108p-58},
    {0x1.530ad9951cd4ap-2, -0x1.2566480884082p-57},
    {0x1.569d88e1b4cd8p-2, -0x1.fec61e713cfe2p-57},
    {0x1.5a2e0175e0f4ep-2, 0x1.13b7a8f82e457p-56},
    {0x1.5dbc3fbbe768dp-2, 0x1.ea0ec1b76f7dap-57},
    {0x1.614840309cfe2p-2, -0x1.a725715711f00p-56},
    {0x1.64d1ff635c1c6p-2, -0x1.fa403e7c0fdbep-56},
    {0x1.685979f5fa6fep-2, -0x1.257814d1ada9cp-59},
    {0x1.6bdeac9cbd76dp-2, -0x1.a5c563e6de828p-58},
    {0x1.6f61941e4def1p-2, -0x1.c63aae6f6e918p-56},
    {0x1.72e22d53aa2aap-2, -0x1.d9c934e79f27cp-56},
    {0x1.7660752817502p-2, -0x1.dd11791cc7600p-59},
    {0x1.79dc6899118d1p-2, 0x1.b7413a0ef606dp-61},
    {0x1.7d5604b63b3f7p-2, 0x1.69c885c2b249ap-56},
    {0x1.80cd46a14b1d1p-2, -0x1.e79f99684fa19p-56},
    {0x1.84422b8df95d7p-2, 0x1.d76a0299b41b6p-56},
    {0x1.87b4b0c1ebedcp-2, -0x1.6dcfaa2fa470fp-56},
    {0x1.8b24d394a1b25p-2, 0x1.b6d0ba3748fa8p-56},
    {0x1.8e92916f5cde8p-2, 0x1.4c0a7e12bfafbp-56},
    {0x1.91fde7cd0c662p-2, 0x1.1074188054b53p-56},
    {0x1.9566d43a34907p-2, 0x1.9b01537e0af2bp-57},
    {0x1.98cd5454d6b18p-2, 0x1.9e6c988fd0a77p-56},
    {0x1.9c3165cc58107p-2, 0x1.b669602250cfbp-59},
    {0x1.9f93066168002p-2, -0x1.c827047c9439ap-56},
    {0x1.a2f233e5e530bp-2, 0x1.814d5f797086bp-58},
    {0x1.a64eec3cc23fdp-2, -0x1.24dec1b50b7ffp-56},
    {0x1.a9a92d59e98cfp-2, 0x1.2e42dff75d817p-59},
    {0x1.ad00f5422058bp-2, 0x1.fc4c33891d2e8p-56},
    {0x1.b056420ae9344p-2, -0x1.9313946363455p-56},
    {0x1.b3a911da65c6cp-2, 0x1.ae187b1ca5040p-56},
    {0x1.b6f962e737efcp-2, -0x1.ca53464981e71p-58},
    {0x1.ba473378624a5p-2, 0x1.519a1b46e4affp-56},
    {0x1.bd9281e528192p-2, -0x1.4b15439af6b66p-56},
    {0x1.c0db4c94ec9f0p-2, -0x1.cc1ce70934c34p-56},
    {0x1.c42191ff11eb7p-2, -0x1.b17df434b3eeep-56},
    {0x1.c76550aad71f9p-2, -0x1.74b8bff7043e4p-56},
    {0x1.caa6872f3631bp-2, 0x1.9506781636f48p-61},
    {0x1.cde53432c1351p-2, -0x1.a2cfa4418f1adp-56},
    {0x1.d121566b7f2adp-2, 0x1.be67835886c30p-56},
    {0x1.d45aec9ec862bp-2, 0x1.89421163ef92dp-57},
    {0x1.d791f5a1226f5p-2, -0x1.4017ea5b64a76p-57},
    {0x1.dac670561bb4fp-2, 0x1.a2b7f222f65e2p-56},
    {0x1.ddf85bb026974p-2, 0x1.43bbb0c0a1226p-57},
    {0x1.e127b6b0744b0p-2, -0x1.2b0986398d4abp-58},
    {0x1.e4548066cf51ap-2, 0x1.3a3aa12ce98f2p-59},
    {0x1.e77eb7f175a34p-2, 0x1.0e53dc1bf3435p-56},
    {0x1.eaa65c7cf28c4p-2, 0x1.2fb2ceca3bf05p-57},
    {0x1.edcb6d43f8435p-2, -0x1.fc976330884e4p-58},
    {0x1.f0ede98f393d0p-2, -0x1.2f40a87cb1894p-56},
    {0x1.f40dd0b541418p-2, -0x1.a3992dc382a23p-57},
    {0x1.f72b221a4e495p-2, 0x1.489c20f7eb740p-58},
    {0x1.fa45dd3029259p-2, -0x1.ca563dc28d8b5p-56},
    {0x1.fd5e0175fdf83p-2, 0x1.3a87b1ec49b15p-57},
    {0x1.0039c73c1a40cp-1, -0x1.b32c949c9d593p-55},
    {0x1.01c341e82422dp-1, 0x1.3db44fcca90eep-55},
    {0x1.034b709250488p-1, 0x1.8f9b38d855410p-56},
    {0x1.04d25314342e6p-1, -0x1.1c8636442c767p-55},
    {0x1.0657e94db30d0p-1, -0x1.d5b495f6349e6p-56},
    {0x1.07dc3324e9b38p-1, 0x1.b70c9e04450acp-56},
    {0x1.095f30861a590p-1, -0x1.121b20a15a9f3p-56},
    {0x1.0ae0e1639866cp-1, 0x1.075abf2de445ap-56},
    {0x1.0c6145b5b43dap-1, 0x1.974fa13b5404fp-58},
    {0x1.0de05d7aa6f7dp-1, -0x1.83684b1c529abp-56},
    {0x1.0f5e28b67e295p-1, 0x1.311b17ec990d0p-65},
    {0x1.10daa77307a0dp-1, 0x1.69c33d44c7b05p-55},
    {0x1.1255d9bfbd2a9p-1, -0x1.2bdaee1c0ee35p-58},
    {0x1.13cfbfb1b056ep-1, 0x1.3110e6fc3ed38p-55},
    {0x1.154859637646ap-1, -0x1.4ba7c548bf3c3p-55},
    {0x1.16bfa6f5137e1p-1, 0x1.9606fe141bd35p-56},
    {0x1.1835a88be7c13p-1, 0x1.c621cec00c301p-55},
    {0x1.19aa5e5299f9ap-1, -0x1.a606c2c58f835p-55},
    {0x1.1b1dc87904285p-1, -0x1.21e8c8aef8f29p-57},
    {0x1.1c8fe7341f64fp-1, 0x1.28bbc9d5e792ap-56},
    {0x1.1e00babdefeb4p-1, -0x1.928df287a668fp-58},
    {0x1.1f7043557138ap-1, 0x1.6c659f6d7dd47p-56},
    {0x1.20de813e823b2p-1, -0x1.791d753ebb744p-55},
    {0x1.224b74c1d192ap-1, 0x1.d6d3df88a60c4p-55},
    {0x1.23b71e2cc9e6ap-1, 0x1.c421c9f38224ep-57},
    {0x1.25217dd17e501p-1, 0x1.56aa88c1b679cp-55},
    {0x1.268a940696da6p-1, 0x1.d1348a04c73ccp-58},
    {0x1.27f261273d1b3p-1, 0x1.43bf36151dd9fp-55},
    {0x1.2958e59308e31p-1, -0x1.09e73b0c6c087p-56},
    {0x1.2abe21aded073p-1, 0x1.c28c001ad022ep-55},
    {0x1.2c2215e024466p-1, -0x1.4b810da3a4be1p-59},
    {0x1.2d84c2961e48cp-1, -0x1.f25420a36e506p-56},
    {0x1.2ee628406cbcap-1, 0x1.c5d5e9ff0cf8dp-55},
    {0x1.30464753b090bp-1, -0x1.3e71261da18f3p-56},
    {0x1.31a52048874bep-1, 0x1.40cab87a7ac24p-55},
    {0x1.3302b39b78856p-1, 0x1.5dd2ed87ba82bp-55},
    {0x1.345f01cce37bbp-1, 0x1.1021137c71102p-55},
    {0x1.35ba0b60ecccep-1, 0x1.e3ba19b9368b9p-55},
    {0x1.3713d0df6c504p-1, -0x1.4f789e031606dp-58},
    {0x1.386c52d3db11fp-1, -0x1.b78e1cbebe6a0p-55},
    {0x1.39c391cd4171ap-1, -0x1.2304331d8bf46p-55},
    {0x1.3b198e5e2564bp-1, -0x1.2f9221f0752acp-56},
    {0x1.3c6e491c78dc5p-1, -0x1.e145094fd0ba7p-55},
    {0x1.3dc1c2a188504p-1, 0x1.2ce6370f4e971p-55},
    {0x1.3f13fb89e96f4p-1, 0x1.ecf8b492644f0p-56},
    {0x1.4064f47569f49p-1, -0x1.aad88f91bf2b2p-55},
    {0x1.41b4ae06fea41p-1, 0x1.3d60a53277652p-57},
    {0x1.430328e4b26d6p-1, -0x1.131591070b99fp-55},
    {0x1.445065b795b56p-1, -0x1.f76d0163f79c8p-56},
    {0x1.459c652badc7fp-1, 0x1.199698e8e135cp-55},
    {0x1.46e727efe4716p-1, -0x1.39b9b1b844cc9p-57},
    {0x1.4830aeb5f7bfep-1, -0x1.a265666764a73p-58},
    {0x1.4978fa3269ee1p-1, 0x1.2419a87f2a458p-56},
    {0x1.4ac00b1c71762p-1, 0x1.b20e72382b900p-55},
    {0x1.4c05e22de94e5p-1, -0x1.c0ac1f09f2edfp-55},
    {0x1.4d4a8023414e8p-1, 0x1.e3a891daa88b0p-57},
    {0x1.4e8de5bb6ec04p-1, 0x1.4a33dbeb3796cp-55},
    {0x1.4fd013b7dd17ep-1, 0x1.d513f3e7c24b5p-56},
    {0x1.51110adc5ed81p-1, 0x1.23dcd6832a63ep-56},
    {0x1.5250cbef1e9fbp-1, -0x1.539b7a3228870p-58},
    {0x1.538f57b89061fp-1, -0x1.1bb74abda520cp-55},
    {0x1.54ccaf0362c8fp-1, 0x1.8a3247f8f43c1p-55},
    {0x1.5608d29c70c34p-1, 0x1.9939cf0de8088p-55},
    {0x1.5743c352b33bap-1, -0x1.ea00d34c87ea6p-55},
    {0x1.587d81f732fbbp-1, -0x1.5e5c9d8c5a950p-56},
    {0x1.59b60f5cfab9ep-1, -0x1.1b04c41026bc5p-55},
    {0x1.5aed6c5909517p-1, 0x1.7312f714a9436p-55},
    {0x1.5c2399c244261p-1, -0x1.31bd4e9e56b35p-55},
    {0x1.5d58987169b18p-1, 0x1.0028e4bc5e7cap-57},
    {0x1.5e8c6941043d0p-1, -0x1.0bf75be451e70p-56},
    {0x1.5fbf0d0d5cc4ap-1, -0x1.b4cfd000b7158p-58},
    {0x1.60f084b46e05fp-1, -0x1.dbb8699945193p-55},
    {0x1.6220d115d7b8ep-1, -0x1.2b785350ee8c1p-57},
    {0x1.634ff312d1f3bp-1, 0x1.9d2f315f2b598p-55},
    {0x1.647deb8e20b90p-1, -0x1.eca04023a51cfp-58},
    {0x1.65aabb6c07b03p-1, -0x1.7939b3af32729p-57},
    {0x1.66d663923e087p-1, -0x1.6ea6febe8bbbap-56},
    {0x1.6800e4e7e2858p-1, -0x1.8ea6a1b3e90f0p-58},
    {0x1.692a40556fb6ap-1, 0x1.d94b95a8ea2ccp-55},
    {0x1.6a5276c4b0576p-1, -0x1.f6b659c46a69ep-55},
    {0x1.6b798920b3d99p-1, -0x1.a80386188c50ep-55},
    {0x1.6c9f7855c3198p-1, 0x1.c09de29bd280dp-56},
    {0x1.6dc44551553afp-1, -0x1.bf8863573828ep-58},
    {0x1.6ee7f10204aefp-1, 0x1.692eea3066272p-55},
    {0x1.700a7c5784634p-1, -0x1.8c34d25aadef6p-56},
    {0x1.712be84295198p-1, 0x1.5cd90337d8881p-55},
    {0x1.724c35b4fae7bp-1, 0x1.948b32db3499bp-58},
    {0x1.736b65a172dffp-1, 0x1.775fd06a892d1p-56},
    {0x1.748978fba8e0fp-1, 0x1.7b2a6165884a1p-59},
    {0x1.75a670b82d8d8p-1, 0x1.ee4ac4c729087p-55},
    {0x1.76c24dcc6c6c0p-1, 0x1.1952551adc83dp-55},
    {0x1.77dd112ea22c7p-1, 0x1.732608fc10d3dp-55},
    {0x1.78f6bbd5d315ep-1, 0x1.406a089803740p-55},
    {0x1.7a0f4eb9c19a2p-1, 0x1.13c67cd815f57p-57},
    {0x1.7b26cad2e50fep-1, -0x1.ce80df30411fbp-55},
    {0x1.7c3d311a6092bp-1, 0x1.bb3cb2d303288p-55},
    {0x1.7d528289fa093p-1, 0x1.560821e2f3aa9p-55},
    {0x1.7e66c01c114fep-1, -0x1.c82b88b760b8dp-55},
    {0x1.7f79eacb97898p-1, 0x1.fd5ca80ead221p-55},
    {0x1.808c03940694bp-1, -0x1.00f327715f6a5p-55},
    {0x1.819d0b7158a4dp-1, -0x1.bf76229d3b917p-56},
    {0x1.82ad036000005p-1, 0x1.4592fce924d24p-56},
    {0x1.83bbec5cdee22p-1, 0x1.3107104ffc6c3p-57},
    {0x1.84c9c7653f7ebp-1, -0x1.83611fe0a3e8fp-60},
    {0x1.85d69576cc2c5p-1, 0x1.6b66e7fc8b8c3p-57},
    {0x1.86e2578f87ae5p-1, 0x1.022b1375cfe34p-55},
    {0x1.87ed0eadc5a2ap-1, 0x1.0af5ad957f4bcp-56},
    {0x1.88f6bbd023119p-1, -0x1.32d1d25aba660p-58},
    {0x1.89ff5ff57f1f8p-1, -0x1.55b9a5e177a1bp-55},
    {0x1.8b06fc1cf3dffp-1, -0x1.0fb312656db6dp-55},
    {0x1.8c0d9145cf49dp-1, 0x1.bea4076dc4333p-55},
    {0x1.8d13206f8c4cbp-1, -0x1.b018cbaa89a8bp-56},
    {0x1.8e17aa99cc05ep-1, -0x1.ec182ab042f61p-56},
    {0x1.8f1b30c44f167p-1, 0x1.dd1cab93933fdp-57},
    {0x1.901db3eeef187p-1, 0x1.68665e5603c8fp-55},
    {0x1.911f35199833bp-1, 0x1.3ae8a0edbf522p-57},
    {0x1.921fb54442d18p-1, 0x1.1a62633145c07p-55},
};
// Pi and pi/2 have the same digits with exponents one apart, since doubling is exact in both
// parts. They are needed as pairs because a plain double would limit the final subtractions to
// about 53 bits.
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
