// A digest of a simulation's whole state, exact to the bit: every body's chromosome, centre,
// direction, energy and repeat counts, every point's coordinates, flag and ring links, the
// simulation's TotalEWeight, the generator's state and the cycle count. The same digest comes
// from a live TTask and from the runner's JSON dump of it, so every front end can be compared
// with one pinned value.
#pragma once

#include "model/Cromosome_u.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace growsim::testing {

struct TStateDigest {
    std::uint64_t Whole = 0;
    std::int64_t Cycle = 0;
    std::vector<std::uint64_t> Bodies; // one digest per body, in body-list order

    bool operator==(const TStateDigest&) const = default;
};

TStateDigest DigestOf(const TTask& task, std::int64_t cycle, std::uint32_t randomState);
// From a dump; `names` are the file's chromosome names in file order.
TStateDigest DigestOf(const nlohmann::json& dump, const std::vector<std::string>& names);

std::string Hex(std::uint64_t value, int digits = 16);

} // namespace growsim::testing
