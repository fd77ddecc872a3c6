// Colonies for benchmarks, grown by the model itself from a branching chromosome set.
#pragma once

#include "model/Cromosome_u.h"

#include <map>
#include <memory>

namespace growsim::testing {

// A trunk that splits into two turned copies of itself and a side shoot, leaving a remnant;
// shoots turn into leaves, which stop.
inline std::unique_ptr<TTask> BranchingTask() {
    auto task = std::make_unique<TTask>();
    auto add = [&](std::int32_t threshold, std::int32_t eweight) -> TChromosome& {
        auto c = std::make_unique<TChromosome>(MakeRGB(0, 128, 0), threshold, eweight);
        TChromosome& ref = *c;
        task->AddChromosome(std::move(c));
        return ref;
    };
    TChromosome& trunk = add(30, 2);
    TChromosome& shoot = add(25, 1);
    TChromosome& leaf = add(40, 1);
    trunk.Spherical = 0.3;
    auto link = [](TChromosome& from, TCandidates targets, std::int32_t dweight,
                   std::int32_t angle) {
        auto l = std::make_unique<TChromosomeConnection>(dweight, angle);
        l->Targets = std::move(targets);
        from.AddConnection(std::move(l));
    };
    link(trunk, {&trunk}, 2, 25);
    link(trunk, {&shoot}, 1, 0);
    link(trunk, {&trunk}, 2, -25);
    link(shoot, {&leaf}, 1, 0);
    task->Seed(0);
    return task;
}

inline std::size_t ActiveBodies(const TTask& task) {
    std::size_t n = 0;
    for (const auto& b : task.Bodies)
        n += b->Chromosome != nullptr;
    return n;
}

// Energy that gives every active body about what a lone seed gets from 20 a cycle, so that a
// colony of any size keeps growing at the pace of a young one.
inline double ColonyEnergy(const TTask& task) {
    return 20.0 * double(std::max<std::size_t>(1, ActiveBodies(task)));
}

// Grows the colony until it holds at least `bodies` bodies.
inline void GrowTo(TTask& task, std::size_t bodies) {
    while (task.BodyCount() < bodies && task.HasActive())
        task.Step(ColonyEnergy(task));
}

// A copy of the colony's bodies that shares the chromosomes of `task` (which must outlive it).
inline std::unique_ptr<TTask> CopyBodies(const TTask& task) {
    auto copy = std::make_unique<TTask>(task.Random());
    copy->Bodies.reserve(task.Bodies.size());
    for (const auto& b : task.Bodies)
        copy->Bodies.push_back(std::make_unique<TBody>(*b));
    copy->TotalEWeight = task.TotalEWeight;
    copy->ActiveBodies(); // indexed, and its points where the copy keeps them, before any cycle
    return copy;
}

// A colony of at least `bodies` bodies, grown once per process.
inline const TTask& Colony(std::size_t bodies) {
    static std::map<std::size_t, std::unique_ptr<TTask>> colonies;
    auto& task = colonies[bodies];
    if (!task) {
        task = BranchingTask();
        GrowTo(*task, bodies);
    }
    return *task;
}

} // namespace growsim::testing
