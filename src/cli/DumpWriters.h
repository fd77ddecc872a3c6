// The runner's files of a state: the whole state as JSON, and one CSV row per body.
#pragma once

#include "common/ChunkedText.h"
#include "model/Cromosome_u.h"
#include "model/Series.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace growsim {

// A field of a CSV row: quoted when it holds a comma, a quote or a line break.
std::string CsvField(const std::string& text);
// The shortest text that reads back as the same 64-bit value.
std::string ShortestReal(double v);

// Where a file's text goes, piece by piece: 0, or the error number that ends the writing.
using TSink = TTextSink;

// The state after `cycles` cycles as one JSON object and a line break, written body by body
// so that memory does not hold the whole text; `names` are the file's chromosome names in
// file order. 0, or the sink's error.
int WriteStateDump(const TTask& task, std::int64_t cycles, const std::vector<std::string>& names,
                   const TRandom& random, const TSink& sink);

// A header row, then per body: index, chromosome (empty when inactive), active, centre,
// direction, energy, point count, and the area and perimeter of its outline ring.
int WriteBodiesCsv(const TTask& task, const std::vector<std::string>& names, const TSink& sink);

// A header row (cycle, bodies, active, points, total_eweight, active_energy, divisions, then
// one column of active bodies for each chromosome, by its name), then a row per census.
int WriteSeriesCsv(const TSeries& series, const std::vector<std::string>& names, const TSink& sink);

} // namespace growsim
