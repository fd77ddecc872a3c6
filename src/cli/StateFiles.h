// The runner's files of a state: the whole state as JSON, and one CSV row per body.
#pragma once

#include "model/Cromosome_u.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace growsim {

// The state after `cycles` cycles; `names` are the file's chromosome names in file order.
nlohmann::ordered_json StateDump(const TTask& task, std::int64_t cycles,
                                 const std::vector<std::string>& names, const TRandom& random);

// A header row, then per body: index, chromosome (empty when inactive), active, centre,
// direction, energy, point count, and the area and perimeter of its outline ring.
std::string BodiesCsv(const TTask& task, const std::vector<std::string>& names);

} // namespace growsim
