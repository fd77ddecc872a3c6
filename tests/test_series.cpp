// The time series: what a census counts against a walk over every body, on one thread and on
// several, and that recording leaves the run as it was.
#include "colony.h"
#include "state_digest.h"

#include "common/Workers.h"
#include "model/Series.h"
#include "model/Tuning.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace growsim;
using namespace growsim::testing;

namespace {

// The census as a walk over the whole body list would take it.
TCensus Walked(const TTask& task, std::int64_t cycle) {
    TCensus c;
    c.Cycle = cycle;
    c.Bodies = task.BodyCount();
    c.TotalEWeight = task.TotalEWeight;
    c.PerChromosome.assign(task.ChromosomeCount(), 0);
    for (const auto& b : task.Bodies) {
        c.Points += b->PointCount();
        if (!b->Chromosome) continue;
        ++c.Active;
        c.ActiveEnergy += b->Energy;
        ++c.PerChromosome[std::size_t(b->Chromosome->Index)];
    }
    return c;
}

class SeriesThreads : public ::testing::TestWithParam<int> {
protected:
    TScopedTuning tuning_{TTuning::OnThreads(GetParam())}; // the threads from the first cycle on
};

} // namespace

// Every cycle of a branching colony (trunks split three ways, shoots turn into leaves, leaves
// stop) until it holds thousands of bodies, many ripe in one cycle: the census agrees with the
// walk, and the trunks' divisions are what the body count shows (a cut trunk leaves three children
// and a remnant in its place: three more bodies).
TEST_P(SeriesThreads, TheCensusAgreesWithAWalkOverEveryBody) {
    auto task = BranchingTask();
    TRandom& random = task->Random();
    random.RandomState = 0;
    task->KeepActiveEnergy(); // the cycle's own sum, not a walk
    std::size_t divisions = 0, turned = 0;
    for (std::int64_t cycle = 0; cycle <= 600; ++cycle) {
        if (cycle > 0) {
            const std::size_t before = task->BodyCount();
            task->Step(2000.0);
            const TCensus c = TakeCensus(*task, cycle);
            divisions += c.Divisions;
            EXPECT_EQ(task->BodyCount(), before + 3 * c.Divisions) << "cycle " << cycle;
        }
        const TCensus got = TakeCensus(*task, cycle);
        const TCensus want = Walked(*task, cycle);
        ASSERT_EQ(got.Bodies, want.Bodies) << "cycle " << cycle;
        ASSERT_EQ(got.Active, want.Active) << "cycle " << cycle;
        ASSERT_EQ(got.Points, want.Points) << "cycle " << cycle;
        ASSERT_EQ(got.TotalEWeight, want.TotalEWeight) << "cycle " << cycle;
        // The exact sum of the energies on the grid of 2^-64, against the walk's rounded one.
        ASSERT_NEAR(got.ActiveEnergy, want.ActiveEnergy, 1e-9 * (1.0 + want.ActiveEnergy))
            << "cycle " << cycle;
        ASSERT_EQ(got.PerChromosome, want.PerChromosome) << "cycle " << cycle;
        turned = want.PerChromosome[2];
    }
    EXPECT_GT(divisions, 1000u);
    EXPECT_GT(turned, 0u); // leaves came to be
    EXPECT_GT(task->BodyCount(), 3000u);
}

INSTANTIATE_TEST_SUITE_P(Threads, SeriesThreads, ::testing::Values(1, 3));

// The series is the same to the last bit on any number of threads: the energy too, summed
// where the threads grow their bodies.
TEST(SeriesTest, TheSameSeriesOnEveryThreadCount) {
    std::vector<std::vector<TCensus>> runs;
    for (int threads : {1, 2, 5}) {
        TScopedTuning onThreads(TTuning::OnThreads(threads));
        auto task = BranchingTask();
        task->Random().RandomState = 0;
        TSeries series;
        series.Record(*task, 0);
        for (int cycle = 1; cycle <= 400; ++cycle) {
            task->Step(2000.0);
            series.Record(*task, cycle);
        }
        runs.push_back(series.Rows());
    }
    for (std::size_t r = 1; r < runs.size(); ++r) {
        ASSERT_EQ(runs[r].size(), runs[0].size());
        for (std::size_t i = 0; i < runs[0].size(); ++i) {
            const TCensus &a = runs[0][i], &b = runs[r][i];
            ASSERT_EQ(std::memcmp(&a.ActiveEnergy, &b.ActiveEnergy, sizeof(double)), 0) << i;
            ASSERT_EQ(a.Points, b.Points) << i;
            ASSERT_EQ(a.Divisions, b.Divisions) << i;
            ASSERT_EQ(a.PerChromosome, b.PerChromosome) << i;
        }
    }
    EXPECT_GT(runs[0].back().ActiveEnergy, 100.0);
}

// A census now and then changes nothing: the same state, bit for bit, as a run without one.
TEST(SeriesTest, RecordingLeavesTheRunAsItWas) {
    auto plain = BranchingTask();
    plain->Random().RandomState = 0;
    for (int cycle = 1; cycle <= 300; ++cycle)
        plain->Step(20.0);
    const TStateDigest expected = DigestOf(*plain, 300, plain->Random().RandomState);

    auto watched = BranchingTask();
    watched->Random().RandomState = 0;
    TSeries series(7);
    series.Record(*watched, 0);
    for (int cycle = 1; cycle <= 300; ++cycle) {
        watched->Step(20.0);
        series.Record(*watched, cycle, cycle == 300);
    }
    EXPECT_EQ(DigestOf(*watched, 300, watched->Random().RandomState), expected);
    // The start, every seventh cycle, and the last: 0, 7, ..., 294, 300.
    ASSERT_EQ(series.Rows().size(), 44u);
    EXPECT_EQ(series.Rows()[1].Cycle, 7);
    EXPECT_EQ(series.Rows()[42].Cycle, 294);
    EXPECT_EQ(series.Rows().back().Cycle, 300);
    // A cycle is recorded once, however often it is asked for.
    EXPECT_FALSE(series.Record(*watched, 300, true));
    EXPECT_EQ(series.Rows().size(), 44u);
}

// Bodies placed by hand, then reindexed: the census counts them as they now stand.
TEST(SeriesTest, BodiesChangedOutsideTheCycleAreCounted) {
    auto task = BranchingTask();
    task->Random().RandomState = 0;
    for (int cycle = 1; cycle <= 60; ++cycle)
        task->Step(20.0);
    task->GetBody(0).SetChromosome(nullptr);
    task->Reindex();
    const TCensus got = TakeCensus(*task, 60);
    const TCensus want = Walked(*task, 60);
    EXPECT_EQ(got.Active, want.Active);
    EXPECT_EQ(got.Points, want.Points);
    EXPECT_EQ(got.PerChromosome, want.PerChromosome);
    task->ClearBodies();
    const TCensus empty = TakeCensus(*task, 0);
    EXPECT_EQ(empty.Bodies + empty.Active + empty.Points + empty.Divisions, 0u);
}
