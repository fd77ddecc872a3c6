// The model's sine, cosine and arc tangent against MPFR, called here on its own: every result
// must be the correctly rounded one, the last bit included.
#include "common/ExactMath.h"

#include <gtest/gtest.h>
#include <mpfr.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>

using namespace growsim;

namespace {

// The correctly rounded value, for arguments and results in the normal range.
double Reference(int (*f)(mpfr_ptr, mpfr_srcptr, mpfr_rnd_t), double x) {
    // At 53 bits, v has the precision of a double, so x goes in exactly and f does the single
    // rounding. Reading the result back changes nothing in the normal range; a higher precision
    // here would round twice and could miss the correctly rounded value.
    mpfr_t v;
    mpfr_init2(v, 53);
    mpfr_set_d(v, x, MPFR_RNDN);
    f(v, v, MPFR_RNDN);
    const double r = mpfr_get_d(v, MPFR_RNDN);
    mpfr_clear(v);
    return r;
}

// Works as Reference does, with two arguments. The signs of zeros carry over into my and mx, and
// atan2 depends on them. The null pointer ends the variadic list and is cast because the callee
// reads it as a pointer of that type.
double ReferenceAtan2(double y, double x) {
    mpfr_t r, my, mx;
    mpfr_inits2(53, r, my, mx, static_cast<mpfr_ptr>(nullptr));
    mpfr_set_d(my, y, MPFR_RNDN);
    mpfr_set_d(mx, x, MPFR_RNDN);
    mpfr_atan2(r, my, mx, MPFR_RNDN);
    const double v = mpfr_get_d(r, MPFR_RNDN);
    mpfr_clears(r, my, mx, static_cast<mpfr_ptr>(nullptr));
    return v;
}

// Equal to the last bit, and zeros of the same sign.
::testing::AssertionResult SameBits(double got, double want) {
    // A comparison with == would take +0 and -0 as equal, so the bit patterns are compared. Two
    // NaNs pass whatever their payloads are.
    if (std::bit_cast<std::uint64_t>(got) == std::bit_cast<std::uint64_t>(want) ||
        (std::isnan(got) && std::isnan(want)))
        return ::testing::AssertionSuccess();
    // Hexadecimal output shows the last bit exactly, where the default decimal precision would
    // print two neighbouring doubles alike.
    return ::testing::AssertionFailure() << std::hexfloat << got << " instead of " << want;
}

} // namespace

namespace tables {
// Hi is the value rounded to a double and Lo the remainder rounded to a double. The included
// tables are built from these types, so they have to be declared before the include and inside
// this namespace.
struct TDD {
    double Hi, Lo;
};
struct TSinCos {
    TDD Sin, Cos;
};
#include "common/ExactMathTables.inc"
} // namespace tables

// Every entry of the fast path's tables is f(i/256) to 106 bits: its value rounded, and the
// rest rounded.
TEST(ExactMathTest, EveryTableEntryIsItsValueTo106Bits) {
    // 300 bits leave far more than 53 correct bits in the remainder after hi has been subtracted,
    // so both halves of an entry can be checked to the last bit.
    mpfr_t v, rest;
    mpfr_inits2(300, v, rest, static_cast<mpfr_ptr>(nullptr));
    // Computes f(i/256) and splits it as the table does. The division is exact because 256 is a
    // power of two; hi must be taken from v before the subtraction, which then gives what hi left
    // out.
    auto check = [&](int (*f)(mpfr_ptr, mpfr_srcptr, mpfr_rnd_t), int i, tables::TDD entry) {
        mpfr_set_si(v, i, MPFR_RNDN);
        mpfr_div_ui(v, v, 256, MPFR_RNDN);
        f(v, v, MPFR_RNDN);
        const double hi = mpfr_get_d(v, MPFR_RNDN);
        mpfr_sub_d(rest, v, hi, MPFR_RNDN);
        return SameBits(entry.Hi, hi) && SameBits(entry.Lo, mpfr_get_d(rest, MPFR_RNDN));
    };
    // The loops below use these sizes as plain numbers. 202/256 is about 0.789, the first step
    // past pi/4 (about 0.785), and the arc tangent's entries run from 0/256 to 256/256. A table of
    // another size stops the build instead of being read past its end or left partly unchecked.
    static_assert(std::size(tables::kSinCosTable) == 203 && std::size(tables::kAtanTable) == 257);
    for (int i = 0; i < 203; ++i) {
        EXPECT_TRUE(check(mpfr_sin, i, tables::kSinCosTable[i].Sin)) << "sin " << i;
        EXPECT_TRUE(check(mpfr_cos, i, tables::kSinCosTable[i].Cos)) << "cos " << i;
    }
    for (int i = 0; i < 257; ++i)
        EXPECT_TRUE(check(mpfr_atan, i, tables::kAtanTable[i])) << "atan " << i;
    mpfr_clears(v, rest, static_cast<mpfr_ptr>(nullptr));
}

// The arguments of the model's sizes whose results lie nearest a rounding boundary (a few
// millionths of a unit in the last place and less), out of two million of each kind tried by
// tools/exact-tables (exact-tables --hard-cases 6), with their correctly rounded results.
TEST(ExactMathTest, TheHardestCasesRoundCorrectly) {
    struct TOne {
        double X, Result;
    };
    // Hexadecimal literals give the exact arguments and results; a decimal literal cut short could
    // name a neighbouring double, which is no longer the hard case.
    const TOne sines[6] = {
        {-0x1.d8b31f1594b45p+7, 0x1.5596c15baf7a1p-1},   // 8.59e-08
        {0x1.6650dbd8d67f8p+2, -0x1.43baf6598cc4ap-1},   // 1.52e-07
        {-0x1.2f17f7b4e5e4fp+3, 0x1.800bb5477296ap-5},   // 2.19e-07
        {0x1.9dd1a56d85da1p+8, -0x1.87c3e512a276bp-1},   // 1.01e-06
        {-0x1.72d9e216c6517p+10, -0x1.1573718027fd6p-1}, // 1.15e-06
        {0x1.5b5e461c515f8p+0, 0x1.f4553c9d3d5a5p-1},    // 1.32e-06
    };
    const TOne cosines[6] = {
        {-0x1.6574ba2c16165p+2, 0x1.88477a09016c3p-1},  // 3.08e-09
        {0x1.9b5c4d9b9243cp+2, 0x1.faad4d4984c1cp-1},   // 2.16e-07
        {0x1.209924f31829ap+10, -0x1.22b0e9b4fb2d2p-3}, // 2.28e-07
        {-0x1.c4a51531b3a0cp+1, -0x1.d8a25ea768e97p-1}, // 5.37e-07
        {-0x1.f6f85b3b973d7p+5, 0x1.ff9a33ab5949ap-1},  // 8.58e-07
        {0x1.5e487d9d43914p+10, 0x1.ffeb91bd350a2p-1},  // 9.91e-07
    };
    struct TTwo {
        double Y, X, Result;
    };
    const TTwo atans[] = {
        {-0x1.76f786e526c06p+9, 0x1.2e8f037f4e9e0p+7, -0x1.5f2a9e0caacf1p+0}, // 3.49e-07
        {0x1.2f0368687c472p+9, 0x1.ef935ee7012a0p+9, 0x1.18fa90c753f18p-1},   // 5.04e-07
        {-0x1.e28aae44c1f63p+9, 0x1.300fbbca0e5d2p+9, -0x1.022e63306e157p+0}, // 9.69e-07
        {0x1.af06fae415108p+8, -0x1.5ead4bd28034ap+8, 0x1.207b63c8f709ep+1},  // 1.28e-06
        {-0x1.c4f202f437aeap+8, 0x1.673787e87d7b4p+9, -0x1.20024c459344ap-1}, // 1.45e-06
        {-0x1.ad807477f55c6p+9, 0x1.0189c63149a64p+9, -0x1.07d90dc90a6e5p+0}, // 1.64e-06
    };
    // Pairs each list with its reference and the function under test, so that sine and cosine
    // share one loop. Cosine selects which of ExactSinCos's two outputs belongs to the list.
    struct TKind {
        const TOne* Cases;
        int (*Mpfr)(mpfr_ptr, mpfr_srcptr, mpfr_rnd_t);
        double (*Exact)(double);
        bool Cosine;
    };
    for (const TKind& k :
         {TKind{sines, mpfr_sin, ExactSin, false}, TKind{cosines, mpfr_cos, ExactCos, true}})
        for (const TOne* c = k.Cases; c != k.Cases + 6; ++c) {
            // The stored result is checked against MPFR first, so a wrong literal shows up apart
            // from a wrong ExactSin or ExactCos.
            EXPECT_TRUE(SameBits(Reference(k.Mpfr, c->X), c->Result)) << std::hexfloat << c->X;
            EXPECT_TRUE(SameBits(k.Exact(c->X), c->Result)) << std::hexfloat << c->X;
            double sine = 0, cosine = 0;
            // The combined call must give the same bits as the single ones, since callers may use
            // either.
            ExactSinCos(c->X, sine, cosine);
            EXPECT_TRUE(SameBits(k.Cosine ? cosine : sine, c->Result)) << std::hexfloat << c->X;
        }
    for (const TTwo& c : atans) {
        EXPECT_TRUE(SameBits(ReferenceAtan2(c.Y, c.X), c.Result)) << std::hexfloat << c.Y;
        EXPECT_TRUE(SameBits(ExactAtan2(c.Y, c.X), c.Result)) << std::hexfloat << c.Y;
    }
}

TEST(ExactMathTest, ArgumentsTheUsualLibraryRoundsTheOtherWay) {
    // Found by comparing glibc's FMA variants with 200-bit values: each of these results is one
    // unit in the last place away from what glibc gives on this kind of processor.
    struct Case {
        double x, sin, cos;
    };
    // A NaN marks the function that is not tested for that argument: each row has one expected
    // value, a sine or a cosine.
    const Case trig[] = {
        {-0x1.20e57a06bc4ccp+3, -0x1.8bb638100395fp-2, std::nan("")},
        {-0x1.28b2f03107153p+3, -0x1.37fdbdbfcfdb1p-3, std::nan("")},
        {0x1.720dc197cadc0p-1, 0x1.52aaa0ebe1261p-1, std::nan("")},
        {0x1.46d4e07fb9490p+1, 0x1.1c197f9292e09p-1, std::nan("")},
        {-0x1.09e0cc848e52ap+3, std::nan(""), -0x1.c1be07ff68063p-2},
        {0x1.186e28c68ae52p+2, std::nan(""), -0x1.4c76eef80e179p-2},
        {0x1.a934f6e256824p+2, std::nan(""), 0x1.df0ecb6c90bdfp-1},
        {0x1.7b8cd7e6b53ccp+2, std::nan(""), 0x1.e07b0839b65cdp-1},
    };
    for (const Case& c : trig) {
        // SameBits accepts a NaN only against another NaN, so an unused column has to be skipped
        // rather than compared.
        if (!std::isnan(c.sin)) {
            EXPECT_TRUE(SameBits(ExactSin(c.x), c.sin)) << std::hexfloat << c.x;
        }
        if (!std::isnan(c.cos)) {
            EXPECT_TRUE(SameBits(ExactCos(c.x), c.cos)) << std::hexfloat << c.x;
        }
    }
    struct Case2 {
        double y, x, atan2;
    };
    const Case2 arc[] = {
        {-0x1.1af32cf1d6ba2p+2, 0x1.54c28553ca460p-1, -0x1.6bdf841563aa1p+0},
        {-0x1.2a9aea325be38p+2, 0x1.227b814d8a620p+1, -0x1.1e3b0ed1078dfp+0},
        {0x1.35dc4d86f4e90p+2, 0x1.b39d25e122cc8p+1, 0x1.ea8de692b5423p-1},
        {-0x1.298af104335c4p+3, 0x1.fb806c8bb5ec0p-1, -0x1.76efae28251f1p+0},
    };
    for (const Case2& c : arc)
        EXPECT_TRUE(SameBits(ExactAtan2(c.y, c.x), c.atan2)) << std::hexfloat << c.y << ", " << c.x;
}

TEST(ExactMathTest, ExactAndSpecialCases) {
    const double inf = std::numeric_limits<double>::infinity();
    // This double lies about 1.22e-16 below pi, so its sine is not zero but that difference. The
    // cases below use it to check that the reduction by multiples of pi keeps full precision where
    // nearly all leading digits cancel.
    const double pi = 0x1.921fb54442d18p+1; // the double nearest pi
    struct Case {
        const char* name;
        double got, want;
    };
    // SameBits compares these, so the sign of a zero counts. The quotient 1e-600 lies far below
    // the smallest double and must become +0, while the sine of 1e-300 is its argument, as the
    // cubic term is far too small to change the last bit.
    const Case cases[] = {
        {"atan2(+0, +0)", ExactAtan2(0.0, 0.0), 0.0},
        {"atan2(-0, +0)", ExactAtan2(-0.0, 0.0), -0.0},
        {"atan2(+0, -0)", ExactAtan2(0.0, -0.0), pi},
        {"atan2(-0, -0)", ExactAtan2(-0.0, -0.0), -pi},
        {"atan2(+0, -1)", ExactAtan2(0.0, -1.0), pi},
        {"atan2(1, 0)", ExactAtan2(1.0, 0.0), pi / 2},
        {"atan2(1, 1)", ExactAtan2(1.0, 1.0), 0x1.921fb54442d18p-1},
        {"atan2(-3, -3)", ExactAtan2(-3.0, -3.0), -0x1.2d97c7f3321d2p+1},
        {"atan2(5, -5)", ExactAtan2(5.0, -5.0), 0x1.2d97c7f3321d2p+1},
        {"atan2(inf, inf)", ExactAtan2(inf, inf), 0x1.921fb54442d18p-1},
        {"atan2(1, inf)", ExactAtan2(1.0, inf), 0.0},
        {"atan2(-1, -inf)", ExactAtan2(-1.0, -inf), -pi},
        {"atan2(1e-300, 1e300)", ExactAtan2(1e-300, 1e300), 0.0},
        {"sin(+0)", ExactSin(0.0), 0.0},
        {"sin(-0)", ExactSin(-0.0), -0.0},
        {"cos(-0)", ExactCos(-0.0), 1.0},
        {"sin(1e-300)", ExactSin(1e-300), 1e-300},
        {"sin of the double nearest pi", ExactSin(pi), 0x1.1a62633145c07p-53},
        {"cos of the double nearest pi/2", ExactCos(pi / 2), 0x1.1a62633145c07p-54},
        {"sin of the double nearest pi/2", ExactSin(pi / 2), 1.0},
        {"cos of the double nearest 3pi/2", ExactCos(0x1.2d97c7f3321d2p+2), -0x1.a79394c9e8a0ap-53},
        {"sin of the double nearest -10pi", ExactSin(-0x1.f6a7a2955385ep+4),
         Reference(mpfr_sin, -0x1.f6a7a2955385ep+4)},
        {"sin(30 / 57.3)", ExactSin(30 / 57.3), 0.49996660034157375},
        {"cos(30 / 57.3)", ExactCos(30 / 57.3), 0.8660446862275001},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(SameBits(c.got, c.want)) << c.name;
    // An infinite angle has no sine, and a NaN argument must come out as NaN, not as some number
    // from the reduction.
    EXPECT_TRUE(std::isnan(ExactSin(inf)));
    EXPECT_TRUE(std::isnan(ExactCos(std::nan(""))));
    EXPECT_TRUE(std::isnan(ExactAtan2(std::nan(""), 1.0)));
}

TEST(ExactMathTest, EveryResultIsTheCorrectlyRoundedOne) {
    // Arguments of the sizes the model passes: seed angles, angles from atan2 turned by whole
    // degrees, and differences of coordinates; a few far beyond for the slow path.
    std::mt19937_64 random(20261222);
    // The fixed seed makes a failing argument appear again on the next run with the same standard
    // library.
    std::uniform_real_distribution<double> angle(-10.0, 10.0), wide(-1e6, 1e6);
    std::uniform_int_distribution<int> degrees(-100000, 100000);
    // The counter also holds slow calls made before this test, so the difference is what counts.
    const std::uint64_t slowBefore = ExactMathSlowCalls();
    int calls = 0;
    for (int i = 0; i < 200000; ++i) {
        // Of four passes, two take an angle within 10 of zero, one a value up to a million either
        // way, and one an atan2 result turned by whole degrees, up to about 1745 radians.
        const double x =
            i % 4 == 3   ? std::atan2(angle(random), angle(random)) + double(degrees(random)) / 57.3
            : i % 4 == 2 ? wide(random)
                         : angle(random);
        ASSERT_TRUE(SameBits(ExactSin(x), Reference(mpfr_sin, x))) << std::hexfloat << x;
        ASSERT_TRUE(SameBits(ExactCos(x), Reference(mpfr_cos, x))) << std::hexfloat << x;
        // A third of the y values are within 1e-6 of zero, which brings the result close to 0 or,
        // for a negative x, close to pi or -pi.
        const double y = i % 3 == 0 ? angle(random) * 1e-7 : angle(random);
        ASSERT_TRUE(SameBits(ExactAtan2(y, x), ReferenceAtan2(y, x)))
            << std::hexfloat << y << ", " << x;
        // Counts the sine, cosine and arc tangent calls of this pass; it has to follow the number
        // of calls above, because the limit at the end is derived from it.
        calls += 3;
    }
    // The last two are 2^24 and the largest double below it. Slow calls made here enter the
    // difference printed below but not calls.
    for (double x : {1e8, -3e15, 1e300, 0x1p24, 0x1.fffffffffffffp23}) {
        EXPECT_TRUE(SameBits(ExactSin(x), Reference(mpfr_sin, x))) << x;
        EXPECT_TRUE(SameBits(ExactCos(x), Reference(mpfr_cos, x))) << x;
    }
    // The fast path decides nearly every call.
    std::printf("%llu of %d calls took the slow path\n",
                (unsigned long long)(ExactMathSlowCalls() - slowBefore), calls);
    // With 200000 passes of three calls, the limit is 600000 / 1000 = 600 slow calls.
    EXPECT_LT(ExactMathSlowCalls() - slowBefore, std::uint64_t(calls / 1000));
}

TEST(ExactMathTest, TheFastPathStaysWellInsideItsErrorBound) {
    // The proof of correct rounding rests on the bounds; measured against 200-bit values, the
    // approximations' errors must stay inside a quarter of them.
    mpfr_t exact, approx;
    // At 200 bits, rounding in the reference is negligible beside the errors measured, which lie
    // far below a double's last place.
    mpfr_inits2(200, exact, approx, static_cast<mpfr_ptr>(nullptr));
    double worst = 0;
    // Compares a with the value the caller has just put into exact. The error is relative to Hi,
    // as Bound is. A failed assertion leaves the lambda alone, so the caller's loop goes on.
    auto check = [&](const exact_math_detail::TApprox& a, const char* what, double x) {
        mpfr_set_d(approx, a.Hi, MPFR_RNDN);
        // Hi and Lo are added in MPFR because a sum in doubles would round Lo away.
        mpfr_add_d(approx, approx, a.Lo, MPFR_RNDN);
        mpfr_sub(approx, approx, exact, MPFR_RNDN);
        const double error = std::fabs(mpfr_get_d(approx, MPFR_RNDN)) / std::fabs(a.Hi);
        worst = std::max(worst, error / a.Bound);
        ASSERT_LT(error, a.Bound / 4) << what << " " << std::hexfloat << x;
    };
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> angle(-20.0, 20.0), wide(-1e7, 1e7);
    for (int i = 0; i < 100000; ++i) {
        // Covers large arguments up to 1e7, tiny ones up to 2e-5 and ordinary ones up to 20 either
        // way, since the reduction and the leading terms behave differently in each range.
        const double x = i % 5 == 0   ? wide(random)
                         : i % 5 == 1 ? angle(random) * 1e-6
                                      : angle(random);
        exact_math_detail::TApprox s, c;
        // For these arguments the fast path must deliver an approximation; a refusal would leave
        // nothing to measure and ends the test.
        ASSERT_TRUE(exact_math_detail::SinCosApprox(x, s, c)) << x;
        mpfr_set_d(exact, x, MPFR_RNDN);
        mpfr_sin(exact, exact, MPFR_RNDN);
        check(s, "sin", x);
        // mpfr_sin has overwritten exact with its result, so the argument must be set again before
        // the cosine.
        mpfr_set_d(exact, x, MPFR_RNDN);
        mpfr_cos(exact, exact, MPFR_RNDN);
        check(c, "cos", x);
        const double y = i % 3 == 0 ? angle(random) * 1e-9 : angle(random);
        exact_math_detail::TApprox a;
        if (!exact_math_detail::Atan2Approx(y, x, a)) continue; // a quotient below 2^-60
        // Initialised after the continue above, so a skipped pass leaves nothing to clear.
        mpfr_t my, mx;
        mpfr_inits2(200, my, mx, static_cast<mpfr_ptr>(nullptr));
        mpfr_set_d(my, y, MPFR_RNDN);
        mpfr_set_d(mx, x, MPFR_RNDN);
        mpfr_atan2(exact, my, mx, MPFR_RNDN);
        mpfr_clears(my, mx, static_cast<mpfr_ptr>(nullptr));
        check(a, "atan2", x);
    }
    mpfr_clears(exact, approx, static_cast<mpfr_ptr>(nullptr));
    std::printf("worst error: %.3g of the bound\n", worst);
}
