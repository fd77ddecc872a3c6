#include "cli_runner.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <set>
#include <sstream>
#include <unistd.h>

using namespace growsim::testing;
using json = nlohmann::json;

namespace {
const std::string kSeed = "; one seed body\nPART Stem {\nTHRESHOLD 21\n}\n";
}

TEST(CliTest, TheSeedExampleThroughADump) {
    const std::string file = WriteTemp("seed.chr", kSeed);
    CliResult before = RunCli("run '" + file + "' --cycles 26 --dump -");
    ASSERT_EQ(before.status, 0) << before.err;
    json b = json::parse(before.out);
    EXPECT_EQ(b["cycle"], 26);
    ASSERT_EQ(b["bodies"].size(), 1u);
    EXPECT_EQ(b["bodies"][0]["chromosome"], "STEM");
    EXPECT_NEAR(b["bodies"][0]["energy"].get<double>(), 20.8333, 1e-4);
    EXPECT_EQ(b["total_eweight"], 1);

    // The body stops for good in cycle 27: one body, none active, its 48 points.
    EXPECT_EQ(RunCli("run '" + file + "'").out, "cycles=27 bodies=1 active=0 points=48 limit=no\n");
    CliResult r = RunCli("run '" + file + "' --dump -");
    ASSERT_EQ(r.status, 0) << r.err;
    json d = json::parse(r.out); // nothing but the dump on standard output
    EXPECT_EQ(d["cycle"], 27);   // ripe in cycle 27: no link, so the body stops and nothing runs
    EXPECT_EQ(d["total_eweight"], 0);
    EXPECT_EQ(d["random_state"], 0);
    const json& body = d["bodies"][0];
    EXPECT_TRUE(body["chromosome"].is_null());
    EXPECT_EQ(body["energy"], 0.0);
    EXPECT_EQ(body["repeat_counts"], json::array({1}));
    ASSERT_EQ(body["points"].size(), 48u);
    // The ring through the Next indices visits all 48 points.
    std::vector<bool> seen(48);
    int p = 0;
    for (int k = 0; k < 48; ++k) {
        ASSERT_FALSE(seen[std::size_t(p)]);
        seen[std::size_t(p)] = true;
        const json& pt = body["points"][std::size_t(p)];
        EXPECT_FALSE(pt[2].get<bool>());
        p = pt[3].get<int>();
    }
    EXPECT_EQ(p, 0);
    // Reals read back as the same 64-bit values: the first point sits straight below.
    EXPECT_EQ(body["points"][0][0].get<double>(), 0.0);
    EXPECT_GT(body["points"][0][1].get<double>(), 41.0);
}

TEST(CliTest, SummaryLineLimitStartAndSettings) {
    const std::string file =
        WriteTemp("branch.chr", "PART Root {\nTHRESHOLD 5\nCHILD PART=Leaf\n"
                                "CHILD PART=Leaf\n}\nPART Leaf {\nTHRESHOLD 30\n}\n");
    // The root gathers 20/12 in cycle 1 and 20/24 in each cycle after: 5 in cycle 5, when it
    // divides into two leaves and reaches the limit.
    CliResult r = RunCli("run '" + file + "' --cycles 500 --max-bodies 2");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.substr(0, r.out.find(" active")), "cycles=5 bodies=2") << r.out;
    EXPECT_NE(r.out.find(" limit=yes\n"), std::string::npos) << r.out;

    CliResult leaf = RunCli("run '" + file + "' --start leaf --cycles 3");
    ASSERT_EQ(leaf.status, 0);
    EXPECT_EQ(leaf.out, "cycles=3 bodies=1 active=1 points=24 limit=no\n");

    // The settings file's energy: with 40 a cycle the lone leaf ripens sooner.
    const std::string ini =
        WriteTemp("settings.ini", "[Settings]\nEnergyPerCycle=40\nMaxItemsCount=0\n");
    CliResult fast =
        RunCli("run '" + file + "' --start LEAF --cycles 100 --settings '" + ini + "'");
    CliResult slow = RunCli("run '" + file + "' --start LEAF --cycles 100");
    EXPECT_EQ(fast.status, 0);
    EXPECT_LT(std::stoi(fast.out.substr(7)), std::stoi(slow.out.substr(7))) << fast.out << slow.out;

    CliResult names = RunCli("check '" + file + "'");
    EXPECT_EQ(names.status, 0);
    EXPECT_EQ(names.out, "ROOT\nLEAF\n");
}

TEST(CliTest, ARejectedFileGivesTheWindowsTextAndStatusOne) {
    const std::string file = WriteTemp("bad.chr", "; broken\nPART A {\nCHILD PART\x1b[2J\n}\n");
    CliResult r = RunCli("run '" + file + "'");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Стр.3\nНеверный формат CHILD\nCHILD PART\\x1B[2J\n");
    EXPECT_EQ(r.out, "");

    CliResult missing = RunCli("check /nonexistent/none.chr");
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err.rfind("Ошибка при чтении файла.\n", 0), 0u) << missing.err;
    EXPECT_NE(missing.err.find("/nonexistent/none.chr"), std::string::npos);
}

TEST(CliTest, AWrongCommandLineGivesOneLineAndStatusTwo) {
    const std::string file = WriteTemp("ok.chr", kSeed);
    for (const std::string& args : std::vector<std::string>{
             "run '" + file + "' --bogus", "run '" + file + "' --cycles",
             "run '" + file + "' --cycles x", "run '" + file + "' --start NOPE", "run",
             "frobnicate", "run '" + file + "' --dump /nonexistent-dir/out.json",
             "run '" + file + "' --energy 1.5", "run '" + file + "' --lanes 3",
             "run '" + file + "' --checkpoint - --checkpoint-every 5",
             "run '" + file + "' --max-memory 12Q", "run '" + file + "' --max-memory 0",
             "run '" + file + "' --max-memory 99999999999T", "run '" + file + "' --max-memory M"}) {
        CliResult r = RunCli(args);
        EXPECT_EQ(r.status, 2) << args;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << args << ": " << r.err;
    }
    // A width hidden from the environment is as good as missing; a value that is no width is
    // refused rather than ignored.
    for (const auto& [env, args] : std::vector<std::pair<std::string, std::string>>{
             {"GROWSIM_MAX_LANES=2", "run '" + file + "' --lanes 4"},
             {"GROWSIM_MAX_LANES=1", "run '" + file + "' --lanes 2"},
             {"GROWSIM_MAX_LANES=3", "run '" + file + "'"},
             {"GROWSIM_MAX_LANES=", "run '" + file + "'"}}) {
        CliResult r = RunCli(args, env);
        EXPECT_EQ(r.status, 2) << env << " " << args;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << env << ": " << r.err;
    }
    EXPECT_EQ(RunCli("run '" + file + "' --lanes 2", "GROWSIM_MAX_LANES=2").status, 0);
    CliResult help = RunCli("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("growsim-cli run FILE.chr"), std::string::npos);
}

// Each command's own help, and a misspelt option named with the one meant.
TEST(CliTest, EveryCommandHasItsHelpAndAMisspeltOptionItsNearestName) {
    struct TCase {
        const char* Command;
        const char* Says;
        const char* NotSays;
    };
    for (const TCase& c : {TCase{"run", "--max-points P", "growsim-cli resume"},
                           TCase{"resume", "Options of resume:", "growsim-cli sweep "},
                           TCase{"check", "growsim-cli check FILE.chr", "--cycles"},
                           TCase{"sweep", "--run-timeout S", "--cycles"},
                           TCase{"sweep-merge", "growsim-cli sweep-merge DIR", "--out"}}) {
        for (const char* ask : {" --help", " -h", " some.chr --help"}) {
            CliResult r = RunCli(std::string(c.Command) + ask);
            EXPECT_EQ(r.status, 0) << c.Command << ask << ": " << r.err;
            EXPECT_NE(r.out.find(c.Says), std::string::npos) << c.Command << ask << r.out;
            EXPECT_EQ(r.out.find(c.NotSays), std::string::npos) << c.Command << ask << r.out;
            EXPECT_NE(r.out.find("Exit status: 0 success"), std::string::npos) << c.Command;
        }
    }
    const std::string file = WriteTemp("ok.chr", kSeed);
    for (const auto& [args, said] : std::vector<std::pair<std::string, std::string>>{
             {"run '" + file + "' --cyles 5", "unknown option --cyles; did you mean --cycles?"},
             {"run '" + file + "' --max-bodys=5",
              "unknown option --max-bodys=5; did you mean --max-bodies?"},
             {"resume '" + file + "' --checkpont x",
              "unknown option --checkpont; did you mean --checkpoint?"},
             {"sweep p.json --out d --job 2", "unknown option --job; did you mean --jobs?"},
             {"run '" + file + "' --frobnicate", "unknown option --frobnicate"}}) {
        CliResult r = RunCli(args);
        EXPECT_EQ(r.status, 2) << args;
        EXPECT_EQ(r.err, "growsim-cli: " + said + "\n") << args;
    }
}

// The man page names every option of the runner and every exit status.
TEST(CliTest, TheManPageNamesEveryOptionAndExitStatus) {
    const std::string page = ReadAll(GROWSIM_SOURCE_DIR "/packaging/man/growsim-cli.1");
    ASSERT_FALSE(page.empty());
    CliResult help = RunCli("--help");
    ASSERT_EQ(help.status, 0);
    std::set<std::string> options;
    for (std::size_t at = help.out.find("--"); at != std::string::npos;
         at = help.out.find("--", at + 2)) {
        std::size_t end = at + 2;
        while (end < help.out.size() &&
               (std::isalnum((unsigned char)help.out[end]) || help.out[end] == '-'))
            ++end;
        if (end > at + 2) options.insert(help.out.substr(at, end - at));
    }
    EXPECT_GT(options.size(), 25u);
    for (const std::string& option : options) {
        std::string escaped; // as groff writes it: every hyphen a \-
        for (char ch : option)
            escaped += ch == '-' ? std::string("\\-") : std::string(1, ch);
        EXPECT_NE(page.find(escaped), std::string::npos) << option;
    }
    const std::size_t exits = page.find(".SH EXIT STATUS");
    ASSERT_NE(exits, std::string::npos);
    for (const char* status : {"\n0\n", "\n1\n", "\n2\n", "\n3\n"})
        EXPECT_NE(page.find(status, exits), std::string::npos) << status;
}

// What the loader read of each chromosome, every key set and every key left to its default,
// as a table and as JSON.
TEST(CliTest, CheckShowsWhatWasReadOfEachChromosome) {
    const std::string file = WriteTemp("keys.chr", "PART Stem {\nTHRESHOLD 30\nCOLOR 10 20 30\n"
                                                   "EWEIGHT 3\nSPHERICAL 0.25\nREPEATLIMIT 4\n"
                                                   "CHILD PART=Stem ANGLE=20 DWEIGHT=2\n"
                                                   "CHILD PART=Leaf\n}\nPART Leaf {\n}\n");
    CliResult table = RunCli("check '" + file + "' --details");
    ASSERT_EQ(table.status, 0) << table.err;
    EXPECT_EQ(table.out,
              "chromosome  color     threshold  eweight  spherical  repeat_limit  children\n"
              "STEM        10 20 30  30         3        0.25       4             STEM dweight 2 "
              "angle 20; LEAF dweight 1 angle 0\n"
              "LEAF        0 128 0   20         1        0.5        none          none\n");
    CliResult js = RunCli("check '" + file + "' --json");
    ASSERT_EQ(js.status, 0) << js.err;
    const json kinds = json::parse(js.out).at("chromosomes");
    ASSERT_EQ(kinds.size(), 2u);
    EXPECT_EQ(kinds[0], json::parse(R"({"name": "STEM", "color": [10, 20, 30], "threshold": 30,
        "eweight": 3, "spherical": 0.25, "repeat_limit": 4, "children": [
        {"parts": ["STEM"], "dweight": 2, "angle": 20},
        {"parts": ["LEAF"], "dweight": 1, "angle": 0}]})"));
    EXPECT_EQ(kinds[1], json::parse(R"({"name": "LEAF", "color": [0, 128, 0], "threshold": 20,
        "eweight": 1, "spherical": 0.5, "repeat_limit": null, "children": []})"));
    CliResult names = RunCli("check '" + file + "'");
    EXPECT_EQ(names.out, "STEM\nLEAF\n");
    EXPECT_EQ(RunCli("check '" + file + "' --details --json").status, 2);
}

// A resumed run's series goes on every as many cycles as the state kept it, whether --every is
// given again or not; another --every starts a new series at the checkpoint, and says so.
TEST(CliTest, AResumedSeriesGoesOnAsItWasKept) {
    const std::string run = "run '" GROWSIM_SOURCE_DIR "/examples/population.chr' --max-bodies 0 "
                            "--every 10 --series '";
    const std::string full = WriteTemp("full-series.csv", ""), state = WriteTemp("half.gstate", ""),
                      part = WriteTemp("part.csv", "");
    ASSERT_EQ(RunCli(run + full + "' --cycles 100").status, 0);
    ASSERT_EQ(
        RunCli(run + part + "' --cycles 50 --checkpoint '" + state + "' --checkpoint-every 50")
            .status,
        0);
    for (const std::string every : {"", " --every 10"}) {
        const std::string resumed = WriteTemp("resumed.csv", "");
        CliResult r =
            RunCli("resume '" + state + "' --cycles 100 --series '" + resumed + "'" + every);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "") << every;
        EXPECT_EQ(ReadAll(resumed), ReadAll(full)) << every;
    }
    const std::string fine = WriteTemp("fine.csv", "");
    CliResult r = RunCli("resume '" + state + "' --cycles 100 --every 5 --series '" + fine + "'");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "growsim-cli: the state's series was kept every 10 cycles; --every 5 starts "
                     "a new one at cycle 50\n");
    const auto rows = CsvRows(ReadAll(fine));
    ASSERT_EQ(rows.size(), 12u); // the header, 50, 55, ..., 100
    EXPECT_EQ(rows[1][0], "50");
    EXPECT_EQ(rows[2][0], "55");
}

TEST(CliTest, ADumpFileIsWrittenWhole) {
    const std::string file = WriteTemp("dump.chr", kSeed);
    const std::string dir = WriteTemp("dumpdir", "");
    std::filesystem::remove(dir);
    std::filesystem::create_directory(dir);
    CliResult r = RunCli("run '" + file + "' --cycles 5 --dump '" + dir + "/state.json'");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(json::parse(ReadAll(dir + "/state.json"))["cycle"], 5);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1); // no temp file left
    std::filesystem::remove_all(dir);
}

TEST(CliTest, CsvAreaAndPerimeterOfTheSeed) {
    // The seed's twelve points at radius 20, 30/57.3 radians apart, worked out by hand.
    const std::string file = WriteTemp("seed.chr", "PART Seed {\n}\n");
    const std::string csv = WriteTemp("seed.csv", "");
    ASSERT_EQ(RunCli("run '" + file + "' --cycles 0 --csv '" + csv + "'").status, 0);
    std::istringstream rows(ReadAll(csv));
    std::string line;
    std::getline(rows, line);
    std::getline(rows, line);
    std::vector<std::string> f;
    std::stringstream cells(line);
    for (std::string cell; std::getline(cells, cell, ',');)
        f.push_back(cell);
    ASSERT_EQ(f.size(), 11u) << line;
    EXPECT_EQ(f[8], "12");
    EXPECT_NEAR(std::stod(f[9]), 1199.9999901813057, 1e-9);
    EXPECT_NEAR(std::stod(f[10]), 124.23314139507909, 1e-9);
}

TEST(CliTest, CsvRowsMatchTheDump) {
    const std::string file =
        WriteTemp("csv.chr", "PART Root {\nTHRESHOLD 6\nCHILD PART=Root\n"
                             "CHILD PART=Tip\nCHILD PART=Root\n}\nPART Tip {\n}\n");
    const std::string csv = WriteTemp("bodies.csv", "");
    CliResult r = RunCli("run '" + file + "' --cycles 60 --csv '" + csv + "' --dump -");
    ASSERT_EQ(r.status, 0) << r.err;
    const json dump = json::parse(r.out);
    std::istringstream rows(ReadAll(csv));
    std::string line;
    std::getline(rows, line);
    EXPECT_EQ(line, "index,chromosome,active,x,y,dir_x,dir_y,energy,points,area,perimeter");
    std::size_t count = 0, points = 0, active = 0;
    double energy = 0;
    while (std::getline(rows, line)) {
        std::vector<std::string> f;
        std::stringstream cells(line);
        for (std::string cell; std::getline(cells, cell, ',');)
            f.push_back(cell);
        ASSERT_EQ(f.size(), 11u) << line;
        const json& body = dump["bodies"][count];
        EXPECT_EQ(std::stoul(f[0]), count);
        EXPECT_EQ(f[1], body["chromosome"].is_null() ? "" : body["chromosome"].get<std::string>());
        EXPECT_EQ(std::stod(f[3]), body["x"].get<double>());
        // An outline may be a straight line (a three-point child whose middle point lies at
        // its centre never moves), so the area is only never negative.
        EXPECT_GE(std::stod(f[9]), 0.0);
        EXPECT_GT(std::stod(f[10]), 0.0);
        points += std::stoul(f[8]);
        active += f[2] == "1";
        energy += std::stod(f[7]);
        ++count;
    }
    ASSERT_EQ(count, dump["bodies"].size());
    std::size_t dumpPoints = 0, dumpActive = 0;
    double dumpEnergy = 0;
    for (const json& body : dump["bodies"]) {
        dumpPoints += body["points"].size();
        dumpActive += !body["chromosome"].is_null();
        dumpEnergy += body["energy"].get<double>();
    }
    EXPECT_GT(count, 3u);
    EXPECT_EQ(points, dumpPoints);
    EXPECT_EQ(active, dumpActive);
    EXPECT_EQ(energy, dumpEnergy);
}

// The counts cycle by cycle: the start, every K cycles and the last, whose row is the summary's.
TEST(CliTest, SeriesRowsEndWhereTheSummaryDoes) {
    const std::string file =
        WriteTemp("series.chr", "PART Root {\nTHRESHOLD 6\nCHILD PART=Root ANGLE=20\n"
                                "CHILD PART=Tip\n}\nPART Tip {\nTHRESHOLD 9\n}\n");
    const std::string csv = WriteTemp("series.csv", "");
    CliResult r =
        RunCli("run '" + file + "' --cycles 95 --max-bodies 0 --every 10 --series '" + csv + "'");
    ASSERT_EQ(r.status, 0) << r.err;
    const auto rows = CsvRows(ReadAll(csv));
    ASSERT_EQ(rows.size(), 12u); // the header, cycles 0, 10, ..., 90, and 95
    EXPECT_EQ(rows[0],
              (std::vector<std::string>{"cycle", "bodies", "active", "points", "total_eweight",
                                        "active_energy", "divisions", "ROOT", "TIP"}));
    EXPECT_EQ(rows[1], (std::vector<std::string>{"0", "1", "1", "12", "1", "0", "0", "1", "0"}));
    EXPECT_EQ(rows[2][0], "10");
    const auto& last = rows.back();
    EXPECT_EQ(last[0], "95");
    EXPECT_EQ(r.out, "cycles=95 bodies=" + last[1] + " active=" + last[2] + " points=" + last[3] +
                         " limit=no\n");
    // Per chromosome, the active bodies add up to all active ones.
    EXPECT_EQ(std::stoul(last[7]) + std::stoul(last[8]), std::stoul(last[2]));

    // To standard output, every cycle: the summary stays away, and each row's divisions are
    // what its body count shows (a cut root leaves its two children, and a remnant between
    // them once the outline has fixed points: one or two more bodies; nothing else adds any).
    CliResult out = RunCli("run '" + file + "' --cycles 95 --max-bodies 0 --series -");
    ASSERT_EQ(out.status, 0) << out.err;
    const auto every = CsvRows(out.out);
    ASSERT_EQ(every.size(), 97u);
    std::size_t divisions = 0;
    for (std::size_t i = 2; i < every.size(); ++i) {
        const auto cut = std::stoul(every[i][6]);
        const auto more = std::stoul(every[i][1]) - std::stoul(every[i - 1][1]);
        divisions += cut;
        EXPECT_GE(more, cut) << i;
        EXPECT_LE(more, 2 * cut) << i;
    }
    EXPECT_GT(divisions, 2u);
    EXPECT_EQ(every.back(), last);
}

// Outputs the run could not write are refused before it starts; a plot is PNG or SVG.
TEST(CliTest, SeriesAndPlotOutputsAreCheckedFirst) {
    const std::string file = WriteTemp("seed2.chr", kSeed);
    for (const std::string& args :
         {std::string("--series /nonexistent/dir/s.csv"), std::string("--plot /nonexistent/p.png"),
          std::string("--plot plot.gif"), std::string("--series ''")}) {
        CliResult r = RunCli("run '" + file + "' --progress --cycles 5 " + args);
        EXPECT_EQ(r.status, 2) << args;
        EXPECT_EQ(r.err.find("cycle"), std::string::npos) << args << ": " << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << args << ": " << r.err;
    }
}

// Threads that cannot start: under a cap on address space every core's thread is asked for and
// the run ends as any want of memory does; under a cap on threads the run goes on with those it
// could start, says so once, and ends in the very bits of one thread.
TEST(CliTest, ThreadsThatCannotStartAreDoneWithout) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "sanitizer builds reserve address space by the terabyte: no cap fits them";
#endif
    const std::string colony = "'" GROWSIM_SOURCE_DIR "/examples/colony.chr'";
    CliResult capped =
        RunCli("run " + colony + " --cycles 4 --energy 2147483647", "ulimit -v 3000000;");
    EXPECT_EQ(capped.status, 3) << capped.err;
    EXPECT_EQ(std::count(capped.err.begin(), capped.err.end(), '\n'), 1) << capped.err;
    EXPECT_NE(capped.err.find("out of memory"), std::string::npos) << capped.err;

    if (::geteuid() != 0) GTEST_SKIP() << "a thread limit of its own needs another user";
    const std::string run = "run '" GROWSIM_SOURCE_DIR "/examples/population.chr' --energy 100 "
                            "--cycles 600 --max-bodies 0 --parallel-from 0 --dump -";
    // A user with no process of its own may start four threads in all: the run keeps three,
    // leaving one for Qt's.
    CliResult limited = RunCli(run + " --threads 8", "setpriv --reuid=65534 --regid=65534 "
                                                     "--clear-groups prlimit --nproc=4");
    ASSERT_EQ(limited.status, 0) << limited.err;
    EXPECT_EQ(limited.err, "growsim-cli: the system let only 3 of 8 threads start; going on with "
                           "3 (the result is the same)\n");
    CliResult one = RunCli(run + " --threads 1");
    ASSERT_EQ(one.status, 0) << one.err;
    EXPECT_EQ(limited.out, one.out);
    // The chart is drawn by Qt's painter, which fills on threads of its own.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("growsim-limited-" + std::to_string(::getpid()));
    std::filesystem::create_directory(folder);
    std::filesystem::permissions(folder, std::filesystem::perms::all); // the other user's too
    const std::string plot = (folder / "plot.png").string();
    CliResult drawn = RunCli("run '" GROWSIM_SOURCE_DIR "/examples/population.chr' --cycles 50 "
                             "--threads 8 --plot '" +
                                 plot + "'",
                             "timeout 20 setpriv --reuid=65534 --regid=65534 --clear-groups "
                             "prlimit --nproc=4");
    EXPECT_EQ(drawn.status, 0) << drawn.err;
    EXPECT_TRUE(std::filesystem::exists(plot) && std::filesystem::file_size(plot) > 1000u);
    std::filesystem::remove_all(folder);
}

// A memory limit is kept as the memory is taken, not only after a cycle: a run that would pass
// it ends in the cycle that would, as any want of memory does; a run within it is the run
// without it, bit for bit.
TEST(CliTest, AMemoryLimitEndsTheRunWhereItWouldPassIt) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "sanitizer builds take their shadow memory as data: no limit fits them";
#endif
    const std::string run = "run '" GROWSIM_SOURCE_DIR "/examples/population.chr' --energy 10000 "
                            "--cycles 500 --max-bodies 0 --threads 2";
    CliResult capped = RunCli(run + " --max-memory 16M --dump -");
    EXPECT_EQ(capped.status, 3) << capped.err;
    EXPECT_EQ(capped.out, "");
    EXPECT_EQ(std::count(capped.err.begin(), capped.err.end(), '\n'), 1) << capped.err;
    EXPECT_NE(capped.err.find("out of memory"), std::string::npos) << capped.err;
    CliResult within = RunCli(run + " --max-memory 4G --dump -");
    CliResult free = RunCli(run + " --dump -");
    ASSERT_EQ(within.status, 0) << within.err;
    EXPECT_EQ(within.out, free.out);
}

// A state loads in a few times its size, read as it goes rather than as one document; short of
// memory while loading it, the run ends as any want of memory does (one line, status 3), never
// by an abort.
TEST(CliTest, AStateLoadsInAFewTimesItsSize) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "sanitizer builds take their shadow memory as data: no limit fits them";
#endif
    const std::string state = WriteTemp("large.gstate", "");
    CliResult made = RunCli("run '" GROWSIM_SOURCE_DIR "/examples/population.chr' --energy 10000 "
                            "--cycles 600 --max-bodies 0 --checkpoint-every 600 --checkpoint '" +
                            state + "'");
    ASSERT_EQ(made.status, 0) << made.err;
    const auto size = std::filesystem::file_size(state);
    ASSERT_GT(size, 20u << 20) << "a state large enough to tell";
    const std::string resume = "resume '" + state + "' --cycles 600 --threads 1 --max-memory ";
    CliResult roomy = RunCli(resume + std::to_string(3 * size));
    EXPECT_EQ(roomy.status, 0) << roomy.err;
    CliResult tight = RunCli(resume + std::to_string(size + (8u << 20)));
    EXPECT_EQ(tight.status, 3) << tight.err;
    EXPECT_EQ(std::count(tight.err.begin(), tight.err.end(), '\n'), 1) << tight.err;
    EXPECT_NE(tight.err.find("out of memory loading the file"), std::string::npos) << tight.err;
    std::filesystem::remove(state);
}

// A person at a terminal may read a refused file's reasons in English; what a script reads
// stays the same in every language: the exit status, the outputs, the runner's own messages.
TEST(CliTest, TheLanguageChangesTheReasonsOfARefusedFileOnly) {
    const std::string bad = WriteTemp("lang-bad.chr", "PART A {\nFOO\n}\n");
    const CliResult russian = RunCli("check '" + bad + "'");
    EXPECT_EQ(russian.status, 1);
    EXPECT_EQ(russian.err, "Стр.2\nНеизвестная команда\nFOO\n");
    EXPECT_EQ(RunCli("--lang ru check '" + bad + "'").err, russian.err);
#if GROWSIM_WITH_TRANSLATIONS
    for (const std::string& args :
         {"--lang en check '" + bad + "'", "check '" + bad + "' --lang=en"}) {
        const CliResult english = RunCli(args);
        EXPECT_EQ(english.status, 1) << args;
        EXPECT_EQ(english.err, "Line 2\nUnknown command\nFOO\n") << args;
    }
    const std::string state = WriteTemp("lang.gstate", "{}");
    const CliResult refused = RunCli("--lang en resume '" + state + "'");
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err,
              "The state file \"" + state + "\" was refused: not a growsim state file\n");
    // The same run in both: the same summary, the same dump to the byte.
    const std::string good =
        WriteTemp("lang-good.chr", "PART A {\nCHILD PART=A\nCHILD PART=A\n}\n");
    const std::string dumpRu = WriteTemp("lang-ru.json", ""),
                      dumpEn = WriteTemp("lang-en.json", "");
    const CliResult ru = RunCli("run '" + good + "' --cycles 300 --dump '" + dumpRu + "'");
    const CliResult en =
        RunCli("--lang en run '" + good + "' --cycles 300 --dump '" + dumpEn + "'");
    EXPECT_EQ(ru.status, 0);
    EXPECT_EQ(en.status, 0);
    EXPECT_EQ(en.out, ru.out);
    EXPECT_EQ(ReadAll(dumpEn), ReadAll(dumpRu));
    EXPECT_FALSE(ReadAll(dumpRu).empty());
    const CliResult unknown = RunCli("--lang xx check '" + bad + "'");
    EXPECT_EQ(unknown.status, 2);
    EXPECT_EQ(unknown.err, "growsim-cli: --lang: unknown language xx; known: ru, en\n");
#else
    const CliResult english = RunCli("--lang en check '" + bad + "'");
    EXPECT_EQ(english.status, 2);
    EXPECT_NE(english.err.find("built without the translations"), std::string::npos);
#endif
    EXPECT_EQ(RunCli("--lang").status, 2);
}
