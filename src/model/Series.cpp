#include "model/Series.h"

namespace growsim {

TCensus TakeCensus(TTask& task, std::int64_t cycle) {
    TCensus c;
    c.Cycle = cycle;
    const std::vector<std::size_t>& active = task.ActiveBodies();
    c.Bodies = task.BodyCount();
    c.Active = active.size();
    c.Points = task.ActivePoints() + task.SpentPoints();
    c.TotalEWeight = task.TotalEWeight;
    c.Divisions = cycle == 0 ? 0 : task.LastDivisions();
    c.PerChromosome.assign(task.ChromosomeCount(), 0);
    for (std::size_t i : active) {
        const TBody& b = task.GetBody(i);
        c.ActiveEnergy += b.Energy;
        ++c.PerChromosome[std::size_t(b.Chromosome->Index)];
    }
    return c;
}

bool TSeries::Record(TTask& task, std::int64_t cycle, bool always) {
    if (!rows_.empty() && rows_.back().Cycle == cycle) return false;
    if (!always && cycle % every_ != 0) return false;
    rows_.push_back(TakeCensus(task, cycle));
    return true;
}

} // namespace growsim
