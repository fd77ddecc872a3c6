// The options of `run` and `resume`, each once: its name, its value, its help text and
// default, the check of its value, and whether `resume` takes it. The command line, the help
// text and the checks are all read from the one table.
#pragma once

#include "cli/CommandLine.h"

#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace growsim {

// What the command line gave for each option of the table, as text (flags: given or not),
// before any check.
struct TRunText {
    std::vector<std::string> Files;
    std::vector<std::optional<std::string>> Values; // by row of the table
    std::deque<bool> Flags;                         // by row of the table
    std::vector<std::vector<std::string>> Many;     // by row: an option given more than once
};

// The help text's lines of the options of `run`, as the table has them.
std::string RunOptionsHelp();

// Each option of the table, on `run` or `resume`, into `text`.
void AddRunOptions(CLI::App& command, TRunText& text);

// The options checked and set from the text in the table's order, then what holds between
// them. A wrong value ends the program (CommandLineError).
void CheckRunValues(TRunOptions& o, const TRunText& text);

} // namespace growsim
