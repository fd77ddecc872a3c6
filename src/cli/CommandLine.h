// The runner's command line as the commands see it, and its two ways of failing: a wrong
// command line (one line on standard error, exit status 2) and a rejected file (the window's
// message, exit status 1).
#pragma once

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace growsim {

struct TRunOptions {
    std::string File;    // the chromosome file, or (Resume) the state file
    bool Resume = false; // go on from a state file
    std::int64_t Cycles = 100;
    bool CyclesGiven = false;
    std::optional<std::string> Checkpoint;
    std::int64_t CheckpointEvery = 0; // 0: no checkpoints
    std::optional<std::string> Start;
    std::optional<std::int32_t> Energy;
    std::optional<std::int64_t> MaxBodies;
    std::int64_t MaxPoints = 0; // 0: no limit
    std::optional<std::string> Settings, Dump, Png, Frames, Csv, Series, Plot, Result;
    std::vector<std::string> Lineage; // --lineage, each a file of its own (.nwk: the tree)
    int Width = 800, Height = 600;
    double Scale = 1.0;
    bool Wire = false, Directions = false, Progress = false, Fit = false;
    // With Fit: every picture fitted to its own state, instead of all of them to the last.
    bool FitEach = false;
    std::int64_t Every = 1;
    bool EveryGiven = false;
    int Threads = 0; // 0: one per core
    std::optional<std::int64_t> ParallelFrom;
    int Lanes = 0; // 0: the widest the processor has
    // The most memory the run may take (its data: bodies, points, buffers), in bytes; none:
    // what the system gives.
    std::optional<std::uint64_t> MaxMemory;
};

// One line on standard error saying what is wrong with the command line, then exit status 2.
[[noreturn]] void CommandLineError(const std::string& what);

// The whole text as a number of type T, nothing before or after it.
template <typename T> bool ParseNumber(const std::string& text, T& value) {
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && ptr == text.data() + text.size();
}

// A whole number of `least` or more, or the command line is wrong: "OPTION takes a whole
// number of LEAST or more, not TEXT".
template <typename T> T WholeAtLeast(const char* option, T least, const std::string& text) {
    T value{};
    if (!ParseNumber(text, value) || value < least)
        CommandLineError(std::string(option) + " takes a whole number of " + std::to_string(least) +
                         " or more, not " + text);
    return value;
}

// A rejected file's message, a line of standard error for each of its lines, then exit status 1.
[[noreturn]] void FileRejected(const std::string& text);

// The size of the last allocation that failed (0: none, or not known).
std::size_t FailedAllocationSize();

int RunCommand(const TRunOptions& options);
// What check prints of the file: its chromosome names, a line each; a table of what was read
// of each (defaults included); or that as JSON.
enum class TCheckOutput { Names, Details, Json };
int CheckCommand(const std::string& file, TCheckOutput output = TCheckOutput::Names);

} // namespace growsim
