// What the loader read of each chromosome of a file, defaults included, for `check --details`
// (a table) and `check --json`.
#pragma once

#include "model/Cromosome_u.h"

#include <string>
#include <vector>

namespace growsim {

// A row a chromosome in aligned columns: name, colour, threshold, EWEIGHT, SPHERICAL,
// REPEATLIMIT and children (the parts each may become, its DWEIGHT and ANGLE); `names` by Index.
std::string ChromosomeTable(const TTask& task, const std::vector<std::string>& names);
// The same as a JSON document, {"chromosomes": [...]}.
std::string ChromosomeJson(const TTask& task, const std::vector<std::string>& names);

} // namespace growsim
