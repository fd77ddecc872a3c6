// The family tree the runner writes (--lineage): worked out by hand on a small file, whole on a
// long run, the same on every thread count and across a resume, and carried by the state.
#include "cli_runner.h"
#include "folder_test.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>

using namespace growsim::testing;
namespace fs = std::filesystem;

namespace {

class LineageTest : public TFolderTest {
protected:
    void SetUp() override { MakeFolder("lineage", {"population.chr"}); }
};

// A seed cut into three along its outline around a spent remnant: one piece turns into another
// kind, one is spent when ripe, one goes on.
const char* const kFamily = "PART Seed {\nTHRESHOLD 30\nCHILD PART=Turner ANGLE=20\n"
                            "CHILD PART=Ender\nCHILD PART=Sleeper\n}\n"
                            "PART Turner {\nTHRESHOLD 20\nCHILD PART=Final\n}\n"
                            "PART Ender {\nTHRESHOLD 20\n}\n"
                            "PART Final {\nTHRESHOLD 100000\n}\n"
                            "PART Sleeper {\nTHRESHOLD 100000\n}\n";

} // namespace

TEST_F(LineageTest, ASmallFamilyIsWhatItsFileMakes) {
    Write("family.chr", kFamily);
    CliResult r =
        RunCli("run " + Q("family.chr") + " --cycles 400 --max-bodies 0 --lineage " +
               Q("tree.csv") + " --lineage " + Q("tree.nwk") + " --series " + Q("series.csv"));
    ASSERT_EQ(r.status, 0) << r.err;
    const auto rows = CsvRows(Read("tree.csv"));
    ASSERT_EQ(rows.size(), 6u) << Read("tree.csv");
    EXPECT_EQ(rows[0], (std::vector<std::string>{"id", "parent", "chromosome", "born", "ended",
                                                 "fate", "generation", "x", "y", "turns"}));
    // The cycle the seed divided in: where the series first counts more than one body.
    std::string divided;
    for (const auto& row : CsvRows(Read("series.csv")))
        if (row[1] != "bodies" && row[1] != "1" && divided.empty()) divided = row[0];
    ASSERT_FALSE(divided.empty());
    const auto field = [&](std::size_t id, std::size_t column) { return rows[id + 1][column]; };
    // id: parent, chromosome at birth, born, fate, generation.
    const std::vector<std::vector<std::string>> expected = {
        {"", "SEED", "0", "divided", "0"},     {"0", "TURNER", divided, "alive", "1"},
        {"0", "ENDER", divided, "spent", "1"}, {"0", "SLEEPER", divided, "alive", "1"},
        {"0", "", divided, "spent", "1"}, // the remnant, spent from its birth
    };
    for (std::size_t id = 0; id < expected.size(); ++id) {
        EXPECT_EQ(field(id, 0), std::to_string(id));
        EXPECT_EQ((std::vector<std::string>{field(id, 1), field(id, 2), field(id, 3), field(id, 5),
                                            field(id, 6)}),
                  expected[id])
            << "body " << id;
    }
    EXPECT_EQ(field(0, 4), divided);
    EXPECT_EQ(field(1, 4), "");
    EXPECT_EQ(field(3, 4), "");
    EXPECT_EQ(field(4, 4), divided);
    const long ended = std::stol(field(2, 4));
    EXPECT_GT(ended, std::stol(divided));
    // The one turn, after its birth.
    const std::string turn = rows[2].size() > 9 ? rows[2][9] : "";
    ASSERT_EQ(turn.size() > 0 && turn.find(":TURNER>FINAL") != std::string::npos, true) << turn;
    EXPECT_GT(std::stol(turn), std::stol(divided));
    for (std::size_t id : {0u, 2u, 3u, 4u})
        EXPECT_EQ(rows[id + 1].size(), 9u) << "no turns, an empty last field: " << id;
    // The tree: the seed's branch its life, each piece's its own.
    const long d = std::stol(divided);
    EXPECT_EQ(Read("tree.nwk"),
              "(b1:" + std::to_string(400 - d) + ",b2:" + std::to_string(ended - d) +
                  ",b3:" + std::to_string(400 - d) + ",b4:0)b0:" + divided + ";\n");
}

// A long run's tree is whole, and the same whatever the threads; nothing else of the run moves.
TEST_F(LineageTest, ALongRunsTreeIsWholeAndTheSameOnEveryThreadCount) {
    const std::string run = "run " + Q("population.chr") + " --energy 2000 --max-bodies 0 " +
                            "--cycles 600 --parallel-from 0 ";
    CliResult plain = RunCli(run + "--dump " + Q("plain.json"));
    ASSERT_EQ(plain.status, 0) << plain.err;
    for (const char* threads : {"1", "3", "8"}) {
        CliResult r = RunCli(run + "--threads " + threads + " --dump " + Q("dump.json") +
                             " --lineage " + Q(std::string("t") + threads + ".csv") +
                             " --lineage " + Q(std::string("t") + threads + ".nwk"));
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, plain.out) << threads;
        EXPECT_EQ(Read("dump.json"), Read("plain.json")) << threads;
    }
    EXPECT_EQ(Read("t3.csv"), Read("t1.csv"));
    EXPECT_EQ(Read("t8.csv"), Read("t1.csv"));
    EXPECT_EQ(Read("t3.nwk"), Read("t1.nwk"));
    EXPECT_EQ(Read("t8.nwk"), Read("t1.nwk"));

    const auto rows = CsvRows(Read("t1.csv"));
    ASSERT_GT(rows.size(), 1000u);
    std::map<long, std::vector<std::string>> byId;
    std::size_t undivided = 0, alive = 0;
    for (std::size_t i = 1; i < rows.size(); ++i) {
        const auto& row = rows[i];
        ASSERT_EQ(std::stol(row[0]), long(i - 1)); // ids in order, from 0
        if (!row[1].empty()) {
            const auto& parent = byId.at(std::stol(row[1])); // born before its child
            EXPECT_EQ(parent[5], "divided");
            EXPECT_EQ(parent[4], row[3]) << "born when its parent divided: " << row[0];
            EXPECT_EQ(std::stol(row[6]), std::stol(parent[6]) + 1);
        } else {
            EXPECT_EQ(row[0], "0");
            EXPECT_EQ(row[6], "0");
        }
        undivided += row[5] != "divided";
        alive += row[5] == "alive";
        byId[std::stol(row[0])] = row;
    }
    // The bodies the run ends with are those not divided; the active ones those alive.
    EXPECT_NE(plain.out.find(" bodies=" + std::to_string(undivided) + " "), std::string::npos)
        << plain.out;
    EXPECT_NE(plain.out.find(" active=" + std::to_string(alive) + " "), std::string::npos)
        << plain.out;
    // One tree, a name for every body.
    const std::string tree = Read("t1.nwk");
    EXPECT_EQ(std::count(tree.begin(), tree.end(), ';'), 1);
    EXPECT_EQ(std::size_t(std::count(tree.begin(), tree.end(), 'b')), rows.size() - 1);
}

// A run resumed from its checkpoint gives the tree of the run never stopped: the state carries
// it. A state without one starts the tree where it stands, its bodies the founders.
TEST_F(LineageTest, TheStateCarriesTheTree) {
    const std::string run =
        "run " + Q("population.chr") + " --energy 300 --max-bodies 0 --cycles 500 --lineage ";
    ASSERT_EQ(RunCli(run + Q("full.csv")).status, 0);
    ASSERT_EQ(
        RunCli(run + Q("part.csv") + " --checkpoint " + Q("at.gstate") + " --checkpoint-every 200")
            .status,
        0);
    EXPECT_EQ(Read("at.gstate").find("{\"format\":\"growsim-state\",\"version\":2,"), 0u);
    CliResult resumed = RunCli("resume " + Q("at.gstate") + " --lineage " + Q("rest.csv"));
    ASSERT_EQ(resumed.status, 0) << resumed.err;
    EXPECT_EQ(Read("rest.csv"), Read("full.csv"));

    // Without the tree the state is as it was (version 1); resumed with one, its bodies start it.
    ASSERT_EQ(RunCli("run " + Q("population.chr") + " --energy 300 --max-bodies 0 --cycles 400 " +
                     "--checkpoint " + Q("v1.gstate") + " --checkpoint-every 400")
                  .status,
              0);
    EXPECT_EQ(Read("v1.gstate").find("{\"format\":\"growsim-state\",\"version\":1,"), 0u);
    CliResult founders = RunCli("resume " + Q("v1.gstate") + " --cycles 400 --lineage -");
    ASSERT_EQ(founders.status, 0) << founders.err;
    const auto rows = CsvRows(founders.out);
    ASSERT_GT(rows.size(), 2u);
    for (std::size_t i = 1; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i][1], "");    // no parent
        EXPECT_EQ(rows[i][3], "400"); // born where the state stands
        EXPECT_EQ(rows[i][6], "0");
    }
}

// A tree that does not hold together is refused with the state, as any damage is.
TEST_F(LineageTest, AStateWhoseTreeDoesNotHoldIsRefused) {
    ASSERT_EQ(RunCli("run " + Q("population.chr") + " --energy 300 --max-bodies 0 --cycles 300 " +
                     "--lineage /dev/null --checkpoint " + Q("s.gstate") +
                     " --checkpoint-every 300")
                  .status,
              0);
    const std::string text = Read("s.gstate");
    const std::size_t at = text.find(",\"checksum\":\"");
    ASSERT_NE(at, std::string::npos);
    const std::string body = text.substr(0, at);
    // The second record names a parent born after it; the state is sealed again, so only the
    // tree is wrong.
    const std::size_t lineage = body.find("\"lineage\":[");
    ASSERT_NE(lineage, std::string::npos);
    const std::size_t second = body.find("],[", lineage) + 3;
    std::string edited = body.substr(0, second) + "5" + body.substr(body.find(',', second));
    // FNV-1a as the state seals itself.
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (unsigned char c : edited) {
        hash ^= c;
        hash *= 0x100000001b3ull;
    }
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
    Write("bad.gstate", edited + ",\"checksum\":\"" + hex + "\"}\n");
    CliResult r = RunCli("resume " + Q("bad.gstate"));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("родословной неверна"), std::string::npos) << r.err;
}

// A file that cannot be written ends the run before its first cycle, as every output does.
TEST_F(LineageTest, AnUnwritableTreeEndsTheRunBeforeItStarts) {
    CliResult r = RunCli("run " + Q("population.chr") + " --cycles 100000 --max-bodies 0 " +
                         "--lineage " + Q("no/such/folder/tree.csv"));
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("--lineage: cannot write"), std::string::npos) << r.err;
}
