// The run that the window's timer and the runner's loop share: where it halts, why it stands
// still, and what it records on the way.
#include "colony.h"

#include "model/Run.h"

#include <gtest/gtest.h>

#include <vector>

using namespace growsim;
using namespace growsim::testing;

namespace {

constexpr double kEnergy = 2000.0;

// A branching colony run from its seed, the generator at its start.
TRun NewRun(const TRunLimits& limits) {
    auto task = BranchingTask();
    task->Random().RandomState = 0;
    TRun run(std::move(task), kEnergy);
    run.SetLimits(limits);
    run.Seed(0);
    return run;
}

} // namespace

// Each limit ends the loop after the very cycle that reached it, with that reason, and the run
// went the way the bare simulation goes: the body counts agree cycle by cycle.
TEST(Run, TheLoopEndsAtTheCycleThatReachesALimitAndGrowsAsTheBareSimulation) {
    struct TCase {
        const char* Name;
        TRunLimits Limits;
        TRunStop Stop;
    };
    const std::vector<TCase> cases = {
        {"bodies", {400, {}, {}}, TRunStop::BodyLimit},
        {"points", {{}, 5000, {}}, TRunStop::PointLimit},
        {"cycles", {{}, {}, 90}, TRunStop::CyclesDone},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TRun run = NewRun(c.Limits);
        std::vector<std::size_t> bodies;
        while (run.MayStep()) {
            run.Step();
            bodies.push_back(run.Task().BodyCount());
        }
        EXPECT_EQ(run.Why(), c.Stop);
        EXPECT_EQ(run.Halted(), c.Stop != TRunStop::CyclesDone);
        EXPECT_EQ(run.Cycle(), std::int64_t(bodies.size()));

        auto bare = BranchingTask();
        bare->Random().RandomState = 0;
        bare->Seed(0);
        for (std::size_t k = 0; k < bodies.size(); ++k) {
            bare->Step(kEnergy);
            ASSERT_EQ(bare->BodyCount(), bodies[k]) << "cycle " << k + 1;
            const std::size_t points = bare->ActivePoints() + bare->SpentPoints();
            const bool reached = (c.Limits.Bodies && bare->BodyCount() >= 400) ||
                                 (c.Limits.Points && points >= 5000);
            EXPECT_EQ(reached, c.Stop != TRunStop::CyclesDone && k + 1 == bodies.size())
                << "cycle " << k + 1;
        }
    }
}

// A seed that already stands at the limit still runs its first cycle; going on past a limit
// runs one cycle more and halts again; a run read back at a limit stands there only once it
// has run a cycle.
TEST(Run, ALimitHaltsAfterACycleAndGoingOnRunsOneMore) {
    TRun run = NewRun({1, {}, {}});
    EXPECT_EQ(run.Why(), TRunStop::BodyLimit);
    ASSERT_TRUE(run.MayStep());
    EXPECT_EQ(run.Step(), TRunStop::BodyLimit);
    EXPECT_TRUE(run.Halted());
    EXPECT_FALSE(run.MayStep());
    run.GoOn();
    ASSERT_TRUE(run.MayStep());
    run.Step();
    EXPECT_FALSE(run.MayStep());
    EXPECT_EQ(run.Cycle(), 2);

    TRun atStart(BranchingTask(), kEnergy, 0);
    atStart.SetLimits({1, {}, {}});
    atStart.HaltIfAtLimit();
    EXPECT_TRUE(atStart.MayStep());
    TRun later(BranchingTask(), kEnergy, 7);
    later.SetLimits({1, {}, {}});
    later.HaltIfAtLimit();
    EXPECT_FALSE(later.MayStep());
}

// The series keeps a row every K cycles and the moments asked for; the checkpoint comes every
// K' cycles and sees its cycle's row already there.
TEST(Run, TheSeriesAndTheCheckpointComeAtTheirCycles) {
    TRun run = NewRun({{}, {}, 20});
    run.KeepSeries(TSeries(3));
    run.Census(true); // the seed's moment
    std::vector<std::int64_t> checkpoints;
    run.SetCheckpoint(4, [&](const TRun& r) {
        checkpoints.push_back(r.Cycle());
        ASSERT_FALSE(r.Series().Empty());
        if (r.Cycle() % 3 == 0) {
            EXPECT_EQ(r.Series().Rows().back().Cycle, r.Cycle());
        }
    });
    while (run.MayStep())
        run.Step();
    run.Census(true); // the end
    std::vector<std::int64_t> rows;
    for (const TCensus& c : run.Series().Rows())
        rows.push_back(c.Cycle);
    EXPECT_EQ(rows, (std::vector<std::int64_t>{0, 3, 6, 9, 12, 15, 18, 20}));
    EXPECT_EQ(checkpoints, (std::vector<std::int64_t>{4, 8, 12, 16, 20}));

    TRun quiet = NewRun({{}, {}, 5});
    quiet.KeepNoSeries();
    while (quiet.MayStep())
        quiet.Step();
    quiet.Census(true);
    EXPECT_TRUE(quiet.Series().Empty());
}
