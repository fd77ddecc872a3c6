/*
 * Turns the simulation's running counts into a census row and appends it when the cycle falls on
 * the series' step or the caller insists.
 */
#include "model/Series.h"

#include <algorithm>

namespace growsim {

TCensus TakeCensus(TTask& task, std::int64_t cycle) {
    TCensus c;
    c.Cycle = cycle;
    c.Bodies = task.BodyCount();
    c.Active = task.ActiveBodies().size();
    c.Points = task.ActivePoints() + task.SpentPoints();
    c.TotalEWeight = task.TotalEWeight;
    c.ActiveEnergy = task.ActiveEnergy();
    c.Divisions = cycle == 0 ? 0 : task.LastDivisions();
    c.PerChromosome = task.ActiveByChromosome();
    // Pads with zeros and never shortens: 2 counts among 5 chromosomes become 5.
    c.PerChromosome.resize(std::max(c.PerChromosome.size(), task.ChromosomeCount()), 0);
    return c;
}

bool TSeries::Record(TTask& task, std::int64_t cycle, bool always) {
    // Only the last row is compared, so repeats are caught when cycles come in order.
    if (!rows_.empty() && rows_.back().Cycle == cycle) return false;
    if (!always && cycle % every_ != 0) return false;
    task.KeepActiveEnergy(); // from now on the cycle adds it up as it goes
    rows_.push_back(TakeCensus(task, cycle));
    return true;
}

} // namespace growsim
