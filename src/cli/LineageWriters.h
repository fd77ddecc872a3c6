// The runner's files of the family tree: a table of every body ever made, and the tree itself in
// Newick's notation. Both are written as they go, from the simulation's own records.
#pragma once

#include "cli/DumpWriters.h"
#include "model/Cromosome_u.h"

#include <string>
#include <vector>

namespace growsim {

// A header row, then per body by id: id, parent (empty for a founder), chromosome at birth
// (empty when made spent), born, ended (empty while it goes on), fate (alive, divided, spent),
// generation, its centre at birth, and its turns as one field, "CYCLE:FROM>TO;..." (TO empty
// where no kind was left). `names` are the file's chromosome names in file order.
int WriteLineageCsv(const TTask& task, const std::vector<std::string>& names, const TSink& sink);

// One tree per founder in Newick's notation, one to a line: each body a node named b<id>, its
// pieces its children, and its branch as long as its life in cycles (to its end, or to the
// cycle now while it goes on).
int WriteLineageNewick(const TTask& task, const TSink& sink);

} // namespace growsim
