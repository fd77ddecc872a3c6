// The pinned runs through the model and through the runner: every file under examples/ and the
// small fixtures must reach the very digests checked in under tests/pinned/.
#include "cli_runner.h"
#include "common/Workers.h"
#include "model/ChromosomeFile.h"
#include "model/Tuning.h"
#include "pinned_runs.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>

using namespace growsim;
using namespace growsim::testing;

namespace {

class PinnedRunTest : public ::testing::TestWithParam<TPinnedRun> {};

std::string RunName(const ::testing::TestParamInfo<TPinnedRun>& info) {
    std::string name = info.param.Name;
    for (char& c : name)
        if (c == '-') c = '_';
    return name;
}

const std::vector<TPin> PinsOrFail(const TPinnedRun& run) {
    auto pins = ReadPins(run);
    if (!pins) ADD_FAILURE() << "no readable pin file " << run.PinPath();
    return pins.value_or(std::vector<TPin>{});
}

TEST_P(PinnedRunTest, TheModelReachesThePinnedDigests) {
    const TPinnedRun& run = GetParam();
    const std::vector<TPin> got = RunModel(run);
    if (const char* repin = std::getenv("GROWSIM_REPIN"); repin && std::string(repin) == "1") {
        WritePins(run, got);
        GTEST_SKIP() << "pinned anew: " << run.PinPath();
    }
    const std::vector<TPin> pins = PinsOrFail(run);
    ASSERT_EQ(pins.size(), got.size());
    for (std::size_t i = 0; i < pins.size(); ++i) {
        ASSERT_EQ(pins[i].At, got[i].At);
        const std::string difference = Difference(run, pins[i], got[i].Digest);
        // The earliest checkpoint that differs says most about where the fault starts.
        ASSERT_EQ(difference, "");
    }
}

// Large colonies grow on the threads as the programs grow them by default, in more fixed chunks
// of bodies than chunks of growth: every thread count gives the one-thread colony, on three
// threads also with the ripe bodies found by the passes side by side. Some 30,000 bodies of the
// population, whose ripe bodies lie at the list's front, and some 60,000 of several kinds, whose
// ripe bodies stop, turn and divide in two or three anywhere in the list, across chunk ends.
TEST(LargeColonyTest, EveryThreadCountGrowsTheOneThreadColony) {
    for (const TPinnedRun& run :
         {TPinnedRun{"population-large", "examples/population.chr", "", 4000, 600},
          TPinnedRun{"mixed-large", "tests/data/mixed.chr", "", 4000, 600}}) {
        std::vector<TPin> alone;
        {
            TTuning tuning;
            tuning.Threads = 1;
            TScopedTuning one(tuning);
            alone = RunModel(run);
        }
        ASSERT_GT(alone.back().Digest.Bodies.size(), 25000u) << run.Name;
        for (int threads : {2, 3, 8}) {
            TTuning tuning;
            tuning.Threads = threads;
            if (threads == 3) tuning.RipeningInOrderUpTo = 0;
            TScopedTuning several(tuning);
            const std::vector<TPin> got = RunModel(run);
            ASSERT_EQ(got.size(), alone.size());
            for (std::size_t i = 0; i < got.size(); ++i)
                EXPECT_TRUE(got[i].Digest == alone[i].Digest)
                    << run.Name << ", " << threads << " threads, cycle " << alone[i].At << ": "
                    << Hex(got[i].Digest.Whole) << " against " << Hex(alone[i].Digest.Whole);
        }
    }
}

// Growth on the threads forced down to the smallest colonies, in chunks of a few bodies, and
// every lane width the processor has: the very digests.
TEST_P(PinnedRunTest, EveryThreadCountAndLaneWidthReachesThePinnedDigests) {
    const TPinnedRun& run = GetParam();
    const std::vector<TPin> pins = PinsOrFail(run);
    struct TWay {
        int Threads, Lanes;
        bool Passes; // the ripe found by the passes side by side, not by one walk in order
    };
    for (const TWay way :
         {TWay{2, 0, false}, TWay{3, 0, true}, TWay{8, 0, true}, TWay{0, 0, false},
          TWay{1, 1, false}, TWay{1, 2, false}, TWay{1, 4, false}, TWay{3, 8, false}}) {
        TTuning tuning = TTuning::OnThreads(way.Threads);
        tuning.Lanes = way.Lanes;
        if (way.Passes) tuning.RipeningInOrderUpTo = 0;
        TScopedTuning thisWay(tuning);
        if (!thisWay.Applied()) {
            std::cout << "no " << way.Lanes << " lanes on this processor\n";
            continue;
        }
        const std::vector<TPin> got = RunModel(run);
        ASSERT_EQ(pins.size(), got.size());
        for (std::size_t i = 0; i < pins.size(); ++i)
            EXPECT_EQ(Difference(run, pins[i], got[i].Digest), "")
                << way.Threads << " threads, " << GrowthLanes() << " lanes"
                << (way.Passes ? ", the passes side by side" : "");
    }
}

TEST_P(PinnedRunTest, TheRunnersDumpReachesThePinnedDigest) {
    const TPinnedRun& run = GetParam();
    const std::vector<TPin> pins = PinsOrFail(run);
    ASSERT_FALSE(pins.empty());
    const TPin& last = pins.back();
    // As it runs by default, on three threads down to the smallest colony, and on one lane.
    for (const char* way : {"", " --threads 3 --parallel-from 0", " --threads 1 --lanes 1"}) {
        const auto dump = std::filesystem::path(WriteTemp(run.Name + ".json", ""));
        std::string args = "run '" + run.Path() + "' --cycles " + std::to_string(last.At) +
                           " --energy " + std::to_string(run.Energy) + " --max-bodies 0 --dump '" +
                           dump.string() + "'" + way;
        if (!run.Start.empty()) args += " --start '" + run.Start + "'";
        const CliResult r = RunCli(args);
        ASSERT_EQ(r.status, 0) << r.err;
        const auto state = nlohmann::json::parse(ReadAll(dump));
        std::filesystem::remove(dump);
        EXPECT_EQ(Difference(run, last, DigestOf(state, ChromosomeNames(run))), "") << way;
    }
}

INSTANTIATE_TEST_SUITE_P(Runs, PinnedRunTest, ::testing::ValuesIn(PinnedRuns()), RunName);

// Each named fault of the growth rule must move a digest: the digest itself sees every field.
TEST(StateDigestTest, EveryFieldOfTheStateMovesTheDigest) {
    const TPinnedRun& run = PinnedRuns().front();
    TRandom random;
    growsim::TLoaderHost host;
    auto task = growsim::LoadChromosomeFile(run.Path(), host, random);
    ASSERT_TRUE(task);
    task->Seed(0);
    task->Step(20);
    const TStateDigest base = DigestOf(*task, 1, random.RandomState);
    growsim::TBody& b = task->GetBody(0);
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"x", [&] { b.X = std::nextafter(b.X, 1.0); }},
        {"dir", [&] { b.DirY = std::nextafter(b.DirY, 1.0); }},
        {"energy", [&] { b.Energy = std::nextafter(b.Energy, 0.0); }},
        {"point", [&] { b.Points.SetXY(3, b.Points[3].X, std::nextafter(b.Points[3].Y, 0.0)); }},
        {"fixed", [&] { b.Points.SetFixed(3, true); }},
        {"prev", [&] { b.Points.SetPrev(3, 5); }},
        {"repeat", [&] { b.RepeatCounts.Increment(0); }},
        {"weight", [&] { ++task->TotalEWeight; }},
    };
    for (const auto& [name, change] : changes) {
        growsim::TBody saved = b;
        const std::int64_t weight = task->TotalEWeight;
        change();
        EXPECT_NE(DigestOf(*task, 1, random.RandomState).Whole, base.Whole) << name;
        b = saved;
        task->TotalEWeight = weight;
    }
    EXPECT_EQ(DigestOf(*task, 1, random.RandomState), base);
    EXPECT_NE(DigestOf(*task, 2, random.RandomState).Whole, base.Whole);
    EXPECT_NE(DigestOf(*task, 1, random.RandomState + 1).Whole, base.Whole);
}

} // namespace
