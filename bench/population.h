// The population of examples/population.chr, grown once per process to a size, for the
// benchmarks of the cycle and of the paint.
#pragma once

#include "model/ChromosomeFile.h"

#include <cstdlib>
#include <iostream>
#include <map>
#include <memory>

namespace growsim::testing {

// The energy of a cycle for a population of `bodies`: a tenth of a unit per body.
inline double PopulationEnergy(std::size_t bodies) {
    return double(bodies) / 10.0;
}

// The population grown as the runner grows it, with an energy of a tenth of a unit per body
// a cycle (100 for 10^3 bodies ... 100000 for 10^6), up to `bodies` bodies; once per process.
inline const TTask& Population(std::size_t bodies) {
    static std::map<std::size_t, std::unique_ptr<TTask>> populations;
    auto& task = populations[bodies];
    if (!task) {
        TLoaderHost host;
        host.ReportError = [](const TLoadError& e) { std::cerr << e.Text("\n") << "\n"; };
        task = LoadChromosomeFile(GROWSIM_EXAMPLES "/population.chr", host);
        if (!task) std::exit(1);
        task->Seed(0);
        const double energy = PopulationEnergy(bodies);
        while (task->BodyCount() < bodies)
            task->Step(energy);
    }
    return *task;
}

} // namespace growsim::testing
