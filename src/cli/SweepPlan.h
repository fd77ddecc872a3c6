// A sweep's plan: its lists read and checked, the runs they make and each run's values, and
// the record of the plan that a sweep's folder keeps. Also how a sweep reads the JSON it wrote
// itself.
#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace growsim {

using TSweepJson = nlohmann::ordered_json;

// The most runs a plan may make: each has a folder named by its six-digit number.
inline constexpr std::size_t kMaxRuns = 1000000;

// A plan as read and checked: the lists, and what every run draws and writes.
struct TPlan {
    std::filesystem::path Folder; // the plan's folder: its paths are relative to it
    std::vector<std::string> Files;
    std::vector<std::optional<std::string>> Starts{std::nullopt};
    std::vector<std::int64_t> Cycles{100};
    std::vector<std::optional<std::int64_t>> Energies{std::nullopt};
    std::vector<std::optional<std::int64_t>> MaxBodies{std::nullopt};
    std::set<std::string> Outputs;
    std::optional<std::string> Size, Settings;
    bool Fit = false, Wire = false, Directions = false;
    std::int64_t Every = 1; // cycles between the series' rows and the frames
    std::int64_t CheckpointEvery = 0;
    std::int64_t RunTimeout = 0; // seconds a run may take; 0: no limit
    bool CommonScale = false;    // the contact sheet at one scale, not each picture fitted

    // The product of the lists' lengths; 0 where it passes kMaxRuns.
    std::size_t RunCount() const {
        std::size_t count = 1;
        for (std::size_t n :
             {Files.size(), Starts.size(), Cycles.size(), Energies.size(), MaxBodies.size()})
            if (__builtin_mul_overflow(count, n, &count) || count > kMaxRuns) return 0;
        return count;
    }
};

// One run's values, from its index: files outermost, then start, cycles, energy, max_bodies.
struct TRunValues {
    std::size_t Index;
    std::string File;
    std::optional<std::string> Start;
    std::int64_t Cycles;
    std::optional<std::int64_t> Energy, MaxBodies;
};

// The plan at `path`; a plan that is not one ends the program (exit status 2, one line).
TPlan ReadPlan(const std::string& path);
TRunValues RunAt(const TPlan& plan, std::size_t index);
// What makes the runs of a plan, as a record in the sweep's folder: a folder holds the runs of
// one plan only. Comments, spacing and the order of the keys do not count.
TSweepJson PlanRecord(const TPlan& plan);
// The JSON a sweep wrote itself (a run's record, its end), or discarded where it is not JSON
// or nests too deep to be one.
TSweepJson ParseRecord(const std::string& text);

} // namespace growsim
