// Every run's series of a sweep in one table, for a script that reads one file.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace growsim {

// The series.csv texts of the runs, each with its run's number, as one CSV table: the run's
// number first, then the counts, then a column for each chromosome name any run has (empty where
// a run's file has none of that name). Empty where no run has a row.
std::string MergeSeries(const std::vector<std::pair<std::size_t, std::string>>& series);

} // namespace growsim
