// What the simulation's bookkeeping and its cycle share: a body's energy as an integer, which
// adds up to the same sum in any order. Private to the model.
#pragma once

#include <cstdint>
#include <cstring>

namespace growsim {

// A body's energy on the grid of 2^-64, cut there: integers add up in any order to the same
// sum. Energies lie between 0 and a threshold (below 2^31); others count as 0.
__extension__ typedef unsigned __int128 TFixed;
inline TFixed FixedEnergy(double e) {
    if (!(e > 0) || !(e < 0x1p62)) return 0;
    std::uint64_t bits;
    std::memcpy(&bits, &e, sizeof bits);
    const int exponent = int(bits >> 52);
    if (exponent == 0) return 0; // subnormal: far below the grid
    const std::uint64_t mantissa =
        (bits & ((std::uint64_t(1) << 52) - 1)) | (std::uint64_t(1) << 52);
    const int shift = exponent - 1075 + 64; // e = mantissa * 2^(exponent - 1075)
    if (shift >= 0) return TFixed(mantissa) << shift;
    return shift <= -64 ? 0 : TFixed(mantissa >> -shift);
}

} // namespace growsim
