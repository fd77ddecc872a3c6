// The runner's sweeps: `sweep PLAN.json --out DIR` and `sweep-merge DIR`.
#pragma once

#include <string>

namespace growsim {

struct TSweepOptions {
    std::string Plan, Out;
    int Jobs = 0;            // 0: one per core
    int Threads = 0;         // per run; 0: one
    int Task = 0, Tasks = 0; // Tasks 0: every run
    bool Progress = false;
    int RunTimeout = 0; // seconds a run may take, over the plan's; 0: the plan's
};

// Exit status 0 when every run is ok, 1 when some failed (or, for a task, some of the sweep's
// runs are not done yet when it merges); a bad plan or command line ends the program (2).
int SweepCommand(const TSweepOptions& options);
int SweepMergeCommand(const std::string& dir);

} // namespace growsim
