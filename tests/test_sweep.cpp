// Sweeps and checkpoints through the runner as a user runs it: a plan's runs, their table,
// resuming after a kill, tasks spread over GNU parallel, and a run continued from its state.
#include "cli_runner.h"
#include "folder_test.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace growsim::testing;
namespace fs = std::filesystem;

namespace {

// A folder of its own for each test, with the chromosome files its plans name.
class SweepTest : public TFolderTest {
protected:
    void SetUp() override {
        MakeFolder("sweep", {"plant.chr", "colony.chr", "population.chr"});
        Write("bad.chr", "PART Root {\nTHRESHOLD q\n}\n");
    }
    std::vector<std::vector<std::string>> Summary(const std::string& out) const {
        return CsvRows(ReadAll(dir_ / out / "summary.csv"));
    }
    // The summary without its seconds column, which no two sweeps share.
    std::vector<std::vector<std::string>> Timeless(const std::string& out) const {
        // Without "seconds" and "resumed", which tell how a run went rather than what it gave.
        auto rows = Summary(out);
        for (auto& r : rows)
            if (r.size() > 14) {
                r.erase(r.begin() + 14);
                r.erase(r.begin() + 12);
            }
        return rows;
    }
};

const char* const kPlan = R"({
  // two files, two energies, two lengths: eight runs
  "files": ["colony.chr", "plant.chr"],
  "cycles": [60, 150],
  "energy": [20, 100],
  "max_bodies": [0],
  "outputs": ["dump", "png", "series"],
  "size": "120x90", "fit": true
})";

// A plan's list of the whole numbers from 1 to n, and one of n nulls.
std::string Numbers(int n) {
    std::string list = "[1";
    for (int k = 2; k <= n; ++k)
        list += "," + std::to_string(k);
    return list + "]";
}
std::string Nulls(int n) {
    std::string list = "[null";
    for (int k = 2; k <= n; ++k)
        list += ",null";
    return list + "]";
}

} // namespace

// Every run in index order (files outermost, then cycles, then energy), each the very run that
// `growsim-cli run` makes of its values; the sheet; and nothing done twice.
// "every" thins the series as --every does, "csv" writes each run's bodies as --csv, and
// "lineage" its family tree as --lineage does, the table and the tree.
TEST_F(SweepTest, APlanKeepsTheSeriesEveryKCyclesTheBodiesAndTheTree) {
    Write("plan.json", "{\"files\": [\"plant.chr\"], \"cycles\": [150], \"max_bodies\": [0],"
                       " \"outputs\": [\"series\", \"csv\", \"lineage\"], \"every\": 25}");
    CliResult r = RunCli("sweep " + Q("plan.json") + " --out " + Q("out"));
    ASSERT_EQ(r.status, 0) << r.err;
    CliResult alone = RunCli("run " + Q("plant.chr") + " --cycles 150 --max-bodies 0 --every 25" +
                             " --series " + Q("alone.csv") + " --csv " + Q("bodies.csv") +
                             " --lineage " + Q("tree.csv") + " --lineage " + Q("tree.nwk"));
    ASSERT_EQ(alone.status, 0) << alone.err;
    const fs::path run = dir_ / "out" / "runs" / "000000";
    EXPECT_EQ(ReadAll(run / "series.csv"), ReadAll(dir_ / "alone.csv"));
    EXPECT_EQ(CsvRows(ReadAll(run / "series.csv")).size(), 8u); // the header, 0, 25, ..., 150
    EXPECT_EQ(ReadAll(run / "bodies.csv"), ReadAll(dir_ / "bodies.csv"));
    EXPECT_EQ(ReadAll(run / "lineage.csv"), ReadAll(dir_ / "tree.csv"));
    EXPECT_EQ(ReadAll(run / "lineage.nwk"), ReadAll(dir_ / "tree.nwk"));
    EXPECT_GT(CsvRows(ReadAll(run / "lineage.csv")).size(), 2u);
    Write("bad.json", "{\"files\": [\"plant.chr\"], \"every\": 0}");
    EXPECT_EQ(RunCli("sweep " + Q("bad.json") + " --out " + Q("bad")).status, 2);
}

TEST_F(SweepTest, APlansRunsAreTheRunnersOwn) {
    Write("plan.json", kPlan);
    CliResult r = RunCli("sweep " + Q("plan.json") + " --out " + Q("out") + " --jobs 3");
    ASSERT_EQ(r.status, 0) << r.err;
    const auto rows = Summary("out");
    ASSERT_EQ(rows.size(), 9u);
    EXPECT_EQ(rows[0],
              (std::vector<std::string>{"run", "file", "start", "cycles", "energy", "max_bodies",
                                        "status", "cycles_run", "bodies", "active", "points",
                                        "limit", "seconds", "message", "resumed"}));
    EXPECT_EQ(std::vector<std::string>(rows[1].begin(), rows[1].begin() + 7),
              (std::vector<std::string>{"0", "colony.chr", "", "60", "20", "0", "ok"}));
    EXPECT_EQ(std::vector<std::string>(rows[8].begin(), rows[8].begin() + 7),
              (std::vector<std::string>{"7", "plant.chr", "", "150", "100", "0", "ok"}));
    EXPECT_TRUE(fs::is_regular_file(dir_ / "out" / "contact.png"));
    // The runs' series in one table: each run's rows under its number, a column for every
    // chromosome any run has, empty where a run's file has no such chromosome.
    std::vector<std::vector<std::string>> merged; // empty cells kept, the last ones too
    {
        std::istringstream lines(ReadAll(dir_ / "out" / "series.csv"));
        for (std::string line; std::getline(lines, line);) {
            merged.emplace_back(1);
            for (char c : line)
                if (c == ',')
                    merged.back().emplace_back();
                else
                    merged.back().back().push_back(c);
        }
    }
    ASSERT_FALSE(merged.empty());
    EXPECT_EQ(merged[0], (std::vector<std::string>{"run", "cycle", "bodies", "active", "points",
                                                   "total_eweight", "active_energy", "divisions",
                                                   "CELL", "STEM", "LEAF", "FLOWER"}));
    std::size_t at = 1;
    for (int run = 0; run < 8; ++run) {
        const auto own = CsvRows(
            ReadAll(dir_ / "out" / "runs" / ("00000" + std::to_string(run)) / "series.csv"));
        ASSERT_GT(own.size(), 1u);
        for (std::size_t i = 1; i < own.size(); ++i, ++at) {
            ASSERT_LT(at, merged.size());
            const auto& row = merged[at];
            ASSERT_EQ(row.size(), 12u);
            EXPECT_EQ(row[0], std::to_string(run));
            EXPECT_EQ(std::vector<std::string>(row.begin() + 1, row.begin() + 8),
                      std::vector<std::string>(own[i].begin(), own[i].begin() + 7));
            const std::vector<std::string> kinds(row.begin() + 8, row.end());
            if (run < 4)
                EXPECT_EQ(kinds, (std::vector<std::string>{own[i][7], "", "", ""}));
            else
                EXPECT_EQ(kinds, (std::vector<std::string>{"", own[i][7], own[i][8], own[i][9]}));
        }
    }
    EXPECT_EQ(at, merged.size());
    // Run 6: plant.chr, 150 cycles, energy 20.
    const fs::path six = dir_ / "out" / "runs" / "000006";
    CliResult alone = RunCli("run " + Q("plant.chr") + " --cycles 150 --energy 20 --max-bodies 0 " +
                             "--dump " + Q("six.json") + " --series " + Q("six.csv"));
    ASSERT_EQ(alone.status, 0) << alone.err;
    EXPECT_EQ(ReadAll(six / "dump.json"), ReadAll(dir_ / "six.json"));
    EXPECT_EQ(ReadAll(six / "series.csv"), ReadAll(dir_ / "six.csv"));
    EXPECT_EQ("cycles=" + rows[7][7] + " bodies=" + rows[7][8] + " active=" + rows[7][9] +
                  " points=" + rows[7][10] + " limit=" + rows[7][11] + "\n",
              alone.out);
    const auto record = nlohmann::json::parse(ReadAll(six / "run.json"));
    EXPECT_EQ(record["status"], "ok");
    EXPECT_EQ(record["energy"], 20);
    EXPECT_EQ(record["stop"], "cycles-done"); // the run's own record of its end, read and gone
    EXPECT_FALSE(fs::exists(six / ".result.json"));

    // Again: every run is done, none is made anew; a run whose record is gone is made again.
    const auto written = fs::last_write_time(six / "dump.json");
    fs::remove(dir_ / "out" / "runs" / "000002" / "run.json");
    CliResult again = RunCli("sweep " + Q("plan.json") + " --out " + Q("out") + " --progress");
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(
        again.err,
        "run 000002: ok, " +
            nlohmann::json::parse(ReadAll(dir_ / "out/runs/000002/run.json"))["seconds"].dump() +
            " s (1 of 1)\n");
    EXPECT_EQ(fs::last_write_time(six / "dump.json"), written);
    auto timeless = rows;
    for (auto& r : timeless) {
        r.erase(r.begin() + 14);
        r.erase(r.begin() + 12);
    }
    EXPECT_EQ(Timeless("out"), timeless);
}

// A plan that varies all five lists: its runs are the whole product, files outermost, then
// start, cycles, energy and max_bodies, each the very run `growsim-cli run` makes of its values.
TEST_F(SweepTest, EveryListVariedAtOnceMakesTheWholeProductInOrder) {
    Write("two.chr", "PART Stem {\nTHRESHOLD 30\nCHILD PART=Leaf ANGLE=40\nCHILD PART=Stem\n}\n"
                     "PART Leaf {\nTHRESHOLD 20\nCHILD PART=Stem ANGLE=-25\nCHILD PART=Leaf\n}\n");
    Write("plan.json", R"({"files": ["plant.chr", "two.chr"], "start": [null, "Leaf"],
                           "cycles": [30, 60], "energy": [20, 50], "max_bodies": [0, 3]})");
    CliResult r = RunCli("sweep " + Q("plan.json") + " --out " + Q("out") + " --jobs 4");
    ASSERT_EQ(r.status, 0) << r.err;
    const auto rows = Summary("out");
    ASSERT_EQ(rows.size(), 33u);
    std::size_t run = 0;
    for (const char* file : {"plant.chr", "two.chr"})
        for (const char* start : {"", "Leaf"})
            for (const char* cycles : {"30", "60"})
                for (const char* energy : {"20", "50"})
                    for (const char* bodies : {"0", "3"}) {
                        const auto& row = rows[run + 1];
                        EXPECT_EQ(std::vector<std::string>(row.begin(), row.begin() + 7),
                                  (std::vector<std::string>{std::to_string(run), file, start,
                                                            cycles, energy, bodies, "ok"}));
                        CliResult alone =
                            RunCli("run " + Q(file) +
                                   (*start ? std::string(" --start ") + start : "") + " --cycles " +
                                   cycles + " --energy " + energy + " --max-bodies " + bodies);
                        ASSERT_EQ(alone.status, 0) << alone.err;
                        EXPECT_EQ("cycles=" + row[7] + " bodies=" + row[8] + " active=" + row[9] +
                                      " points=" + row[10] + " limit=" + row[11] + "\n",
                                  alone.out)
                            << "run " << run;
                        ++run;
                    }
}

// A run that fails is recorded with its message; the others go on; the status says so.
TEST_F(SweepTest, AFailedRunIsRecordedAndTheSweepGoesOn) {
    Write("plan.json", R"({"files": ["bad.chr", "colony.chr"], "cycles": [5],
                           "start": [null, "nope"]})");
    CliResult r = RunCli("sweep " + Q("plan.json") + " --out " + Q("out"));
    EXPECT_EQ(r.status, 1) << r.err;
    const auto rows = Summary("out");
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[1][6], "failed");
    EXPECT_EQ(rows[1][13], "Стр.2"); // the file's message, its first line
    EXPECT_EQ(rows[3][6], "ok");
    EXPECT_EQ(rows[4][6], "failed");
    EXPECT_NE(rows[4][13].find("no chromosome named nope"), std::string::npos) << rows[4][13];
}

// A bad plan: one line naming the key or the file, status 2, and no run.
TEST_F(SweepTest, ABadPlanIsRefusedBeforeAnyRun) {
    // Nested far past any plan, as no reader can walk without running out of stack; and as
    // deep, but in a text and a comment, which do not nest.
    const std::string deep(100000, '['), shallow(70, '[');
    const struct {
        std::string plan;
        const char* named;
    } cases[] = {
        {"{\"files\": " + deep + std::string(100000, ']') + "}", "nested deeper than 64 levels"},
        {"{\"files\": [\"colony.chr\"], \"energy\": [" + deep, "nested deeper than 64 levels"},
        {"{\"files\": [\"colony.chr\"], // " + shallow + "\n \"size\": \"" + shallow + "\"}",
         "\"size\" takes \"WxH\""},
        {"{\"files\": [\"colony.chr\"", "not JSON"},
        {"[1]", "not a JSON object"},
        {"{\"cycles\": [5]}", "\"files\" is missing"},
        {"{\"files\": [\"colony.chr\"], \"colour\": 1}", "unknown key \"colour\""},
        {"{\"files\": \"colony.chr\"}", "\"files\" must be a list"},
        {"{\"files\": [\"colony.chr\"], \"energy\": []}", "\"energy\" is an empty list"},
        {"{\"files\": [\"colony.chr\"], \"cycles\": [\"5\"]}", "\"cycles\" takes whole numbers"},
        {"{\"files\": [\"colony.chr\"], \"fit\": 1}", "\"fit\" takes true or false"},
        {"{\"files\": [\"colony.chr\"], \"outputs\": [\"movie\"]}", "not \"movie\""},
        {"{\"files\": [\"colony.chr\"], \"size\": \"big\"}", "\"size\" takes \"WxH\""},
        {"{\"files\": [\"colony.chr\", \"gone.chr\"]}", "no such file"},
        // More runs than a sweep numbers, and a product past 64 bits that would wrap round.
        {"{\"files\": [\"colony.chr\"], \"cycles\": " + Numbers(1001) +
             ", \"energy\": " + Numbers(1000) + "}",
         "more than 1000000 runs"},
        {"{\"files\": [\"colony.chr\"], \"cycles\": " + Numbers(70000) +
             ", \"energy\": " + Numbers(70000) + ", \"max_bodies\": " + Numbers(70000) +
             ", \"start\": " + Nulls(70000) + "}",
         "more than 1000000 runs"},
    };
    for (const auto& c : cases) {
        Write("plan.json", c.plan);
        CliResult r = RunCli("sweep " + Q("plan.json") + " --out " + Q("out"));
        EXPECT_EQ(r.status, 2) << c.plan;
        EXPECT_NE(r.err.find(c.named), std::string::npos) << c.plan << ": " << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_FALSE(fs::exists(dir_ / "out")) << c.plan;
    }
    CliResult noOut = RunCli("sweep " + Q("plan.json"));
    EXPECT_EQ(noOut.status, 2);
    CliResult badTask = RunCli("sweep " + Q("plan.json") + " --out x --task 3 --tasks 3");
    EXPECT_EQ(badTask.status, 2);
}

// Tasks spread over GNU parallel, each writing only its own runs, then merged: the table of
// the sweep on one machine.
TEST_F(SweepTest, TasksOverGnuParallelMergeIntoTheSameTable) {
    Write("plan.json", kPlan);
    ASSERT_EQ(RunCli("sweep " + Q("plan.json") + " --out " + Q("local")).status, 0);
    const std::string command = "parallel --halt now,fail=1 '" + std::string(GROWSIM_CLI_PATH) +
                                "' sweep " + Q("plan.json") + " --out " + Q("spread") +
                                " --task {} --tasks 3 ::: 0 1 2";
    ASSERT_EQ(std::system((command + " >/dev/null 2>&1").c_str()), 0) << command;
    for (int run = 0; run < 8; ++run) {
        char name[8];
        std::snprintf(name, sizeof name, "%06d", run);
        EXPECT_TRUE(fs::exists(dir_ / "spread" / "runs" / name / "run.json")) << run;
        EXPECT_EQ(ReadAll(dir_ / "spread" / "runs" / name / "dump.json"),
                  ReadAll(dir_ / "local" / "runs" / name / "dump.json"));
    }
    // One task alone writes only its share.
    ASSERT_EQ(
        RunCli("sweep " + Q("plan.json") + " --out " + Q("one") + " --task 1 --tasks 3").status, 0);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_ / "one" / "runs"), {}), 3); // 1, 4, 7
    EXPECT_FALSE(fs::exists(dir_ / "one" / "summary.csv"));
    // Again, all its runs done before and ok: nothing to do, and all is well.
    CliResult again =
        RunCli("sweep " + Q("plan.json") + " --out " + Q("one") + " --task 1 --tasks 3 --progress");
    EXPECT_EQ(again.status, 0);
    EXPECT_EQ(again.err, "");
    // The merge names the runs not done, the other tasks' share.
    CliResult partial = RunCli("sweep-merge " + Q("one"));
    EXPECT_EQ(partial.status, 1);
    EXPECT_EQ(partial.err, "growsim-cli: 5 of 8 runs are not done yet: 0, 2, 3, 5, 6\n");
    ASSERT_EQ(RunCli("sweep-merge " + Q("spread")).status, 0);
    EXPECT_EQ(Timeless("spread"), Timeless("local"));
}

// A merge with nothing to gather, or with a record it cannot read, fails and writes no table;
// a record that lacks what only a finished run knows leaves those cells empty.
TEST_F(SweepTest, AMergeOfNoRunOrOfADamagedRecordFails) {
    fs::create_directories(dir_ / "none" / "runs");
    CliResult none = RunCli("sweep-merge " + Q("none"));
    EXPECT_EQ(none.status, 1);
    EXPECT_NE(none.err.find("no run in"), std::string::npos) << none.err;
    EXPECT_FALSE(fs::exists(dir_ / "none" / "summary.csv"));

    const auto record = [&](const std::string& text) {
        fs::create_directories(dir_ / "some" / "runs" / "000000");
        Write("some/runs/000000/run.json", text);
        return RunCli("sweep-merge " + Q("some"));
    };
    for (const char* damaged :
         {R"({"of": 1, "status": "ok"})", R"({"run": 0, "of": 1})", R"({"run": 1, "of": 1,
         "status": "ok"})",
          R"({"run": -1, "of": 1, "status": "ok"})", R"([0, 1])"}) {
        CliResult r = record(damaged);
        EXPECT_EQ(r.status, 2) << damaged;
        EXPECT_NE(r.err.find("is damaged"), std::string::npos) << damaged << ": " << r.err;
        EXPECT_FALSE(fs::exists(dir_ / "some" / "summary.csv")) << damaged;
    }
    CliResult sparse = record(R"({"run": 0, "of": 1, "status": "ok"})");
    EXPECT_EQ(sparse.status, 0) << sparse.err;
    const auto rows = Summary("some");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1][0], "0");
    EXPECT_EQ(rows[1][6], "ok");
    EXPECT_EQ(rows[1][1], "");
}

// A sweep killed at any moment and started again finishes exactly the missing runs, a run with
// a checkpoint from there, and ends as the sweep that was never killed.
TEST_F(SweepTest, AKilledSweepResumesFromItsCheckpoints) {
    Write("plan.json", R"({"files": ["population.chr"], "cycles": [700], "energy": [3000, 2000],
                           "max_bodies": [0], "outputs": ["dump", "series"],
                           "checkpoint_every": 100})");
    const std::string sweep =
        "'" + std::string(GROWSIM_CLI_PATH) + "' sweep " + Q("plan.json") + " --jobs 1 --out ";
    ASSERT_EQ(std::system((sweep + Q("straight") + " >/dev/null 2>&1").c_str()), 0);
    const fs::path checkpoint = dir_ / "killed" / "runs" / "000000" / "checkpoint.gstate";
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setpgid(0, 0);
        ::execl("/bin/sh", "sh", "-c", (sweep + Q("killed") + " >/dev/null 2>&1").c_str(), nullptr);
        ::_exit(127);
    }
    ::setpgid(pid, pid);
    for (int i = 0; i < 20000 && !fs::exists(checkpoint); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_TRUE(fs::exists(checkpoint));
    ::kill(-pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_FALSE(fs::exists(dir_ / "killed" / "runs" / "000000" / "run.json"));
    // The killed part says when it started; made to have started 40 s before its checkpoint,
    // after parts of 7 s before it, it counts 47 s into the run's time.
    const fs::path part = dir_ / "killed" / "runs" / "000000" / ".part.json";
    auto started = nlohmann::json::parse(ReadAll(part));
    ASSERT_EQ(started["before"], 0.0);
    struct stat written {};
    ASSERT_EQ(::stat(checkpoint.c_str(), &written), 0);
    started["started"] = double(written.st_mtim.tv_sec) - 40.0;
    started["before"] = 7.0;
    Write("killed/runs/000000/.part.json", started.dump());
    const auto restarted = std::chrono::steady_clock::now();
    CliResult again = RunCli("sweep " + Q("plan.json") + " --out " + Q("killed"));
    ASSERT_EQ(again.status, 0) << again.err;
    const double took =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - restarted).count();
    const auto record = nlohmann::json::parse(ReadAll(dir_ / "killed/runs/000000/run.json"));
    EXPECT_EQ(record["resumed"], true); // from its checkpoint, not from cycle 0
    EXPECT_GE(record["seconds"].get<double>(), 47.0);
    EXPECT_LE(record["seconds"].get<double>(), 48.0 + took + 0.01);
    EXPECT_FALSE(fs::exists(part));
    EXPECT_LE(nlohmann::json::parse(ReadAll(dir_ / "killed/runs/000001/run.json"))["seconds"]
                  .get<double>(),
              took + 0.01); // started anew
    for (const char* run : {"000000", "000001"}) {
        EXPECT_EQ(ReadAll(dir_ / "killed/runs" / run / "dump.json"),
                  ReadAll(dir_ / "straight/runs" / run / "dump.json"))
            << run;
        EXPECT_EQ(ReadAll(dir_ / "killed/runs" / run / "series.csv"),
                  ReadAll(dir_ / "straight/runs" / run / "series.csv"))
            << run;
        EXPECT_FALSE(fs::exists(dir_ / "killed/runs" / run / "checkpoint.gstate"));
    }
    EXPECT_EQ(Timeless("killed"), Timeless("straight"));
    // The table says which runs went on from a checkpoint.
    const auto killed = Summary("killed"), straight = Summary("straight");
    std::size_t resumed = 0;
    for (std::size_t i = 1; i < killed.size(); ++i) {
        resumed += killed[i].at(14) == "true";
        EXPECT_EQ(straight[i].at(14), "false") << i;
    }
    EXPECT_GT(resumed, 0u);
}

// A folder holds the runs of one plan: the plan edited before the sweep is started again, or
// another plan into the same folder, is refused before any run, and nothing in it changes; the
// same plan with other comments and spacing goes on.
TEST_F(SweepTest, AFolderTakesTheRunsOfOnePlanOnly) {
    const char* plan = R"({"files": ["colony.chr"], "cycles": [40], "energy": [20, 30]})";
    Write("plan.json", plan);
    ASSERT_EQ(RunCli("sweep " + Q("plan.json") + " --out " + Q("out")).status, 0);
    const std::string summary = ReadAll(dir_ / "out" / "summary.csv");
    for (const char* other :
         {R"({"files": ["colony.chr"], "cycles": [40], "energy": [20, 31]})",
          R"({"files": ["plant.chr"], "cycles": [40], "energy": [20, 30]})",
          R"({"files": ["colony.chr"], "cycles": [40], "energy": [20, 30], "fit": true})"}) {
        Write("plan.json", other);
        CliResult r = RunCli("sweep " + Q("plan.json") + " --out " + Q("out"));
        EXPECT_EQ(r.status, 2) << other;
        EXPECT_NE(r.err.find("holds the runs of another plan"), std::string::npos) << r.err;
        EXPECT_EQ(ReadAll(dir_ / "out" / "summary.csv"), summary) << other;
        EXPECT_FALSE(fs::exists(dir_ / "out" / "runs" / "000002")) << other;
    }
    Write("plan.json", "// the same runs\n{\"energy\": [20, 30],\n \"cycles\": [40], "
                       "\"files\": [\"colony.chr\"]}");
    EXPECT_EQ(RunCli("sweep " + Q("plan.json") + " --out " + Q("out")).status, 0);
}

// A run past its time limit is stopped and recorded as such, its checkpoint kept; a sweep
// started again runs the runs that did not end ok once more (a mended file), and a run whose
// checkpoint is refused starts over instead of failing for good.
TEST_F(SweepTest, RunsThatDidNotEndOkAreRunAgain) {
    Write("plan.json", R"({"files": ["population.chr", "bad.chr"], "cycles": [1000000],
                           "energy": [100], "max_bodies": [0], "run_timeout": 1,
                           "checkpoint_every": 20})");
    CliResult first = RunCli("sweep " + Q("plan.json") + " --out " + Q("out"));
    EXPECT_EQ(first.status, 1) << first.err;
    auto rows = Summary("out");
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1][6], "timeout");
    EXPECT_NE(rows[1][13].find("time limit of 1 s"), std::string::npos) << rows[1][13];
    EXPECT_EQ(rows[2][6], "failed");

    // The file mended, and the checkpoint kept for the next try damaged.
    Write("bad.chr", "PART Root {\nTHRESHOLD 9\n}\n"); // ripe, it stops: nothing active
    const fs::path checkpoint = dir_ / "out" / "runs" / "000000" / "checkpoint.gstate";
    ASSERT_TRUE(fs::exists(checkpoint));
    std::string damaged = ReadAll(checkpoint);
    damaged[damaged.size() / 2] ^= 1;
    Write("out/runs/000000/checkpoint.gstate", damaged);
    CliResult again = RunCli("sweep " + Q("plan.json") + " --out " + Q("out"));
    EXPECT_EQ(again.status, 1) << again.err;
    rows = Summary("out");
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1][6], "timeout") << rows[1][13]; // not failed on its checkpoint
    EXPECT_EQ(rows[2][6], "ok") << rows[2][13];
    const auto record = nlohmann::json::parse(ReadAll(dir_ / "out/runs/000000/run.json"));
    EXPECT_EQ(record["resumed"], false); // from cycle 0: its checkpoint was refused
}

// Two sweeps of one plan in one folder at once (a task started twice, a restart while the
// first still runs): each run is run by one of them only, and every record ends ok.
TEST_F(SweepTest, TwoSweepsInOneFolderNeverRunOneRunTwice) {
    Write("plan.json", R"({"files": ["population.chr", "plant.chr"], "cycles": [700],
                           "energy": [10000], "max_bodies": [0]})");
    const std::string args = "sweep " + Q("plan.json") + " --jobs 1 --out " + Q("out");
    const std::string sweep =
        "'" + std::string(GROWSIM_CLI_PATH) + "' " + args + " >/dev/null 2>&1";
    const pid_t first = ::fork();
    if (first == 0) {
        ::execl("/bin/sh", "sh", "-c", sweep.c_str(), nullptr);
        ::_exit(127);
    }
    const fs::path started = dir_ / "out" / "runs" / "000000" / ".run.err";
    for (int i = 0; i < 20000 && !fs::exists(started); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    CliResult second = RunCli(args + " --progress");
    int status = 0;
    ::waitpid(first, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_NE(second.err.find("run 000000: under way in another sweep"), std::string::npos)
        << second.err;
    ASSERT_EQ(RunCli("sweep-merge " + Q("out")).status, 0);
    const auto rows = Summary("out");
    ASSERT_EQ(rows.size(), 3u);
    for (std::size_t r = 1; r < rows.size(); ++r)
        EXPECT_EQ(rows[r][6], "ok") << r << ": " << rows[r].back();
}

// The runner replaced on disk while a sweep runs (an update, a rebuild): every later run is
// still the sweep's own program, and ok.
TEST_F(SweepTest, ARunnerReplacedDuringASweepRunsOn) {
    Write("plan.json", R"({"files": ["population.chr"], "cycles": [300],
                           "energy": [400, 500, 600, 700], "max_bodies": [0]})");
    const fs::path runner = dir_ / "growsim-cli";
    fs::copy_file(GROWSIM_CLI_PATH, runner);
    const pid_t pid = ::fork();
    if (pid == 0) {
        const std::string sweep = "'" + runner.string() + "' sweep " + Q("plan.json") +
                                  " --jobs 1 --out " + Q("out") + " >/dev/null 2>&1";
        ::execl("/bin/sh", "sh", "-c", sweep.c_str(), nullptr);
        ::_exit(127);
    }
    const fs::path first = dir_ / "out" / "runs" / "000000" / "run.json";
    for (int i = 0; i < 20000 && !fs::exists(first); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    // Gone, and something else in its place.
    fs::remove(runner);
    fs::copy_file("/bin/false", runner);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    const auto rows = Summary("out");
    ASSERT_EQ(rows.size(), 5u);
    for (std::size_t r = 1; r < rows.size(); ++r)
        EXPECT_EQ(rows[r][6], "ok") << r << ": " << rows[r].back();
}

// The state files of each format version, as the build that brought the version wrote them,
// checked in: every later build reads them and goes on to the run's end (its family tree too,
// where the state has one), and writes the same run's state byte for byte until the format's
// version changes (then the file stays, and is still read). Version 1 is a run without the
// tree, version 2 one with it.
TEST_F(SweepTest, EveryStateVersionIsReadForGood) {
    const struct {
        const char* Fixture;
        std::string Tree; // what the runs are given to keep the tree, and where it goes
    } versions[] = {{"state-v1.gstate", ""}, {"state-v2.gstate", " --lineage "}};
    const std::string inSource = "cd '" GROWSIM_SOURCE_DIR "' &&";
    for (const auto& v : versions) {
        SCOPED_TRACE(v.Fixture);
        const std::string fixture = GROWSIM_SOURCE_DIR "/tests/data/" + std::string(v.Fixture);
        const bool tree = !v.Tree.empty();
        CliResult resumed = RunCli("resume '" + fixture + "' --cycles 400 --dump -" +
                                   (tree ? v.Tree + Q("resumed.csv") : ""));
        ASSERT_EQ(resumed.status, 0) << resumed.err;
        CliResult straight = RunCli("run examples/plant.chr --cycles 400 --dump -" +
                                        (tree ? v.Tree + Q("straight.csv") : ""),
                                    inSource);
        ASSERT_EQ(straight.status, 0) << straight.err;
        EXPECT_EQ(resumed.out, straight.out);
        if (tree) {
            EXPECT_EQ(ReadAll(dir_ / "resumed.csv"), ReadAll(dir_ / "straight.csv"));
        }
        CliResult written =
            RunCli("run examples/plant.chr --cycles 150 --checkpoint-every 150 "
                   "--checkpoint " +
                       Q("now.gstate") + " --series /dev/null" + (tree ? v.Tree + "/dev/null" : ""),
                   inSource);
        ASSERT_EQ(written.status, 0) << written.err;
        EXPECT_EQ(ReadAll(dir_ / "now.gstate"), ReadAll(fixture))
            << "the state format changed: raise its version, and keep reading this file";
    }
}

// A run continued from any of its checkpoints ends where the run ends; what the state keeps
// is not given again; a damaged state is refused.
TEST_F(SweepTest, ARunResumedFromItsStateEndsWhereItWouldHave) {
    const std::string common =
        "run " + Q("population.chr") + " --energy 200 --max-bodies 0 --cycles 400";
    CliResult full = RunCli(common + " --dump " + Q("full.json"));
    ASSERT_EQ(full.status, 0) << full.err;
    for (int at : {1, 150, 300}) {
        const std::string state = Q("at" + std::to_string(at) + ".gstate");
        ASSERT_EQ(RunCli("run " + Q("population.chr") + " --energy 200 --max-bodies 0 --cycles " +
                         std::to_string(at) + " --checkpoint " + state + " --checkpoint-every " +
                         std::to_string(at))
                      .status,
                  0);
        // That run was asked for `at` cycles: the count to reach is given anew.
        CliResult resumed = RunCli("resume " + state + " --cycles 400 --dump " + Q("resumed.json"));
        ASSERT_EQ(resumed.status, 0) << resumed.err;
        EXPECT_EQ(resumed.out, full.out);
        EXPECT_EQ(ReadAll(dir_ / "resumed.json"), ReadAll(dir_ / "full.json")) << "from " << at;
    }
    // A run of 400 cycles whose last checkpoint is of cycle 300 (as a killed run leaves it):
    // resumed without --cycles, it goes on to the count the state keeps.
    ASSERT_EQ(
        RunCli(common + " --checkpoint " + Q("short.gstate") + " --checkpoint-every 150").status,
        0);
    ASSERT_NE(ReadAll(dir_ / "short.gstate").find("\"cycle\":300"), std::string::npos);
    CliResult rest = RunCli("resume " + Q("short.gstate") + " --dump " + Q("rest.json"));
    ASSERT_EQ(rest.status, 0) << rest.err;
    EXPECT_EQ(rest.out, full.out);
    EXPECT_EQ(ReadAll(dir_ / "rest.json"), ReadAll(dir_ / "full.json"));
    // Stopped by the body limit in the very cycle of its last checkpoint: resumed, it stays.
    CliResult limited =
        RunCli("run " + Q("population.chr") + " --energy 200 --max-bodies 30 " +
               "--cycles 900 --checkpoint " + Q("limit.gstate") + " --checkpoint-every 1");
    ASSERT_EQ(limited.status, 0) << limited.err;
    ASSERT_NE(limited.out.find("limit=yes"), std::string::npos) << limited.out;
    EXPECT_EQ(RunCli("resume " + Q("limit.gstate")).out, limited.out);
    EXPECT_EQ(RunCli("resume " + Q("at150.gstate") + " --energy 5").status, 2);
    std::string text = ReadAll(dir_ / "at150.gstate");
    text[text.size() / 2] ^= 1;
    Write("edited.gstate", text);
    CliResult edited = RunCli("resume " + Q("edited.gstate"));
    EXPECT_EQ(edited.status, 1);
    EXPECT_NE(edited.err.find("не принят"), std::string::npos) << edited.err;
    EXPECT_EQ(RunCli("run " + Q("colony.chr") + " --checkpoint " + Q("c.gstate")).status, 2);
    // A state that cannot be read: the usual read error, as for a chromosome file.
    CliResult missing = RunCli("resume " + Q("none.gstate"));
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err.rfind("Ошибка при чтении файла.\n", 0), 0u) << missing.err;
}
