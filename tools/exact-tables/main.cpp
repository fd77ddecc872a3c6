// The tables of the exact sine, cosine and arc tangent, and their hard cases, made with MPFR.
//   exact-tables --tables        src/common/ExactMathTables.inc as it stands, byte for byte
//   exact-tables --hard-cases N  per function, the N arguments (of the sizes the model passes)
//                                whose results lie nearest a rounding boundary, out of a few
//                                million tried, with their correctly rounded results
// A tool for a maintainer; the tests check its tables and the hard cases it found.
#include <mpfr.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr mpfr_prec_t kBits = 300;

// A double as the tables write it: 0x1.<13 hex digits>p<exponent>, or 0x0.0p+0.
std::string Hex(double v) {
    if (v == 0.0) return std::signbit(v) ? "-0x0.0p+0" : "0x0.0p+0";
    int exponent = 0;
    const double m = std::frexp(std::fabs(v), &exponent); // [0.5, 1)
    const auto bits = std::bit_cast<std::uint64_t>(m * 2.0) & ((std::uint64_t(1) << 52) - 1);
    char text[64];
    std::snprintf(text, sizeof text, "%s0x1.%013llxp%+d", v < 0 ? "-" : "",
                  static_cast<unsigned long long>(bits), exponent - 1);
    return text;
}

// value rounded to a double, and the rest rounded: the value to 106 bits.
std::pair<double, double> HiLo(const mpfr_t value) {
    mpfr_t rest;
    mpfr_init2(rest, kBits);
    const double hi = mpfr_get_d(value, MPFR_RNDN);
    mpfr_sub_d(rest, value, hi, MPFR_RNDN);
    const double lo = mpfr_get_d(rest, MPFR_RNDN);
    mpfr_clear(rest);
    return {hi, lo};
}

using TFunction = int (*)(mpfr_ptr, mpfr_srcptr, mpfr_rnd_t);

std::pair<double, double> OfSixteenth(TFunction f, int i) { // f(i / 256)
    mpfr_t v;
    mpfr_init2(v, kBits);
    mpfr_set_si(v, i, MPFR_RNDN);
    mpfr_div_ui(v, v, 256, MPFR_RNDN);
    f(v, v, MPFR_RNDN);
    const auto hl = HiLo(v);
    mpfr_clear(v);
    return hl;
}

void PrintTables() {
    std::printf("// The tables of the fast path, as tools/exact-tables writes them (exact-tables "
                "--tables):\n"
                "// sin(i/256) and cos(i/256) for i = 0 ... 202, and atan(i/256) for i = 0 ... "
                "256, each to\n"
                "// 106 bits as Hi + Lo: Hi the value rounded to a double, Lo the rest rounded. "
                "Included where\n"
                "// TDD and TSinCos are declared.\n"
                "// clang-format off\n"
                "constexpr TSinCos kSinCosTable[203] = {\n");
    for (int i = 0; i <= 202; ++i) {
        const auto s = OfSixteenth(mpfr_sin, i), c = OfSixteenth(mpfr_cos, i);
        std::printf("    {{%s, %s}, {%s, %s}},\n", Hex(s.first).c_str(), Hex(s.second).c_str(),
                    Hex(c.first).c_str(), Hex(c.second).c_str());
    }
    std::printf("};\nconstexpr TDD kAtanTable[257] = {\n");
    for (int i = 0; i <= 256; ++i) {
        const auto a = OfSixteenth(mpfr_atan, i);
        std::printf("    {%s, %s},\n", Hex(a.first).c_str(), Hex(a.second).c_str());
    }
    std::printf("};\n// clang-format on\n");
}

// How near the exact value lies to the midpoint between two doubles, in units in the last
// place of its rounded result: 0 on the boundary, 0.5 on a double.
double FromBoundary(const mpfr_t value) {
    const double rounded = mpfr_get_d(value, MPFR_RNDN);
    if (rounded == 0.0 || !std::isfinite(rounded)) return 0.5;
    const double ulp = std::nextafter(std::fabs(rounded), INFINITY) - std::fabs(rounded);
    mpfr_t off;
    mpfr_init2(off, kBits);
    mpfr_sub_d(off, value, rounded, MPFR_RNDN);
    mpfr_div_d(off, off, ulp, MPFR_RNDN);
    const double units = std::fabs(mpfr_get_d(off, MPFR_RNDN)); // at most 0.5
    mpfr_clear(off);
    return 0.5 - units;
}

struct TCase {
    double Y, X; // Y unused by sin and cos
    double Distance;
    double Result;
};

// Keeps the `n` nearest.
void Keep(std::vector<TCase>& worst, std::size_t n, const TCase& c) {
    if (worst.size() == n && c.Distance >= worst.back().Distance) return;
    worst.push_back(c);
    std::sort(worst.begin(), worst.end(),
              [](const TCase& a, const TCase& b) { return a.Distance < b.Distance; });
    if (worst.size() > n) worst.pop_back();
}

void PrintHardCases(std::size_t n) {
    // The arguments of the model: angles, angles from atan2 turned by whole degrees, and the
    // coordinates' differences that atan2 takes.
    std::mt19937_64 random(20270101);
    std::uniform_real_distribution<double> angle(-10.0, 10.0), coordinate(-1000.0, 1000.0);
    std::uniform_int_distribution<int> degrees(-100000, 100000);
    std::vector<TCase> sines, cosines, atans;
    mpfr_t v, y;
    mpfr_inits2(kBits, v, y, static_cast<mpfr_ptr>(nullptr));
    constexpr int kTries = 2000000;
    for (int k = 0; k < kTries; ++k) {
        const double x =
            k % 2 == 0 ? angle(random)
                       : std::atan2(angle(random), angle(random)) + double(degrees(random)) / 57.3;
        mpfr_set_d(v, x, MPFR_RNDN);
        mpfr_sin(v, v, MPFR_RNDN);
        Keep(sines, n, {0, x, FromBoundary(v), mpfr_get_d(v, MPFR_RNDN)});
        mpfr_set_d(v, x, MPFR_RNDN);
        mpfr_cos(v, v, MPFR_RNDN);
        Keep(cosines, n, {0, x, FromBoundary(v), mpfr_get_d(v, MPFR_RNDN)});
        const double dy = coordinate(random), dx = coordinate(random);
        mpfr_set_d(y, dy, MPFR_RNDN);
        mpfr_set_d(v, dx, MPFR_RNDN);
        mpfr_atan2(v, y, v, MPFR_RNDN);
        Keep(atans, n, {dy, dx, FromBoundary(v), mpfr_get_d(v, MPFR_RNDN)});
    }
    mpfr_clears(v, y, static_cast<mpfr_ptr>(nullptr));
    auto print = [](const char* name, const std::vector<TCase>& cases, bool two) {
        std::printf("// %s: argument%s, correctly rounded result; ulps from the boundary\n", name,
                    two ? "s y, x" : "");
        for (const TCase& c : cases)
            if (two)
                std::printf("{%s, %s, %s}, // %.3g\n", Hex(c.Y).c_str(), Hex(c.X).c_str(),
                            Hex(c.Result).c_str(), c.Distance);
            else
                std::printf("{%s, %s}, // %.3g\n", Hex(c.X).c_str(), Hex(c.Result).c_str(),
                            c.Distance);
    };
    print("sin", sines, false);
    print("cos", cosines, false);
    print("atan2", atans, true);
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--tables") == 0) {
        PrintTables();
        return 0;
    }
    if (argc == 3 && std::strcmp(argv[1], "--hard-cases") == 0) {
        const long n = std::strtol(argv[2], nullptr, 10);
        if (n > 0 && n <= 1000) {
            PrintHardCases(std::size_t(n));
            return 0;
        }
    }
    std::fprintf(stderr, "usage: exact-tables --tables | --hard-cases N\n");
    return 2;
}
