// The state file: a run continued from any of its checkpoints ends where the uninterrupted run
// ends, bit for bit; a damaged, edited, foreign or newer file is refused with its reason.
#include "state_digest.h"

#include "model/ChromosomeFile.h"
#include "model/StateFile.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace growsim;
using namespace growsim::testing;

namespace {

// The same text goes to the parser and into the saved setup, so a state read back can be compared
// with it. The parts are written Root and Tip here but come back from the state as ROOT and TIP.
const char* const kFile = "PART Root {\nTHRESHOLD 9\nSPHERICAL 0.9\nCHILD PART=Root\n"
                          "CHILD PART=Tip|Root ANGLE=33\n}\nPART Tip {\nREPEATLIMIT 2\n"
                          "THRESHOLD 15\nCHILD PART=Root\nCHILD PART=Tip ANGLE=-20\n}\n";

// The caller owns the generator because its RandomState is part of the digest that ends the run.
std::unique_ptr<TTask> Load(TRandom& random) {
    TLoaderHost host;
    return ParseChromosomeText(kFile, host, random);
}

// The setup's energy must equal the 60.0 the tests pass to Step: a continued run takes its energy
// from the state, and any other value would lead it to a different end.
std::string StateText(const TTask& task, std::int64_t cycle) {
    TRunSetup setup;
    setup.FileName = "tips.chr";
    setup.FileText = kFile;
    setup.Energy = 60;
    setup.MaxBodies = 0;
    std::string text;
    // The writer may hand over the text in several pieces, so each is appended; the sink returns 0
    // for success. EXPECT is used because ASSERT cannot stand in a function that returns a value.
    EXPECT_EQ(WriteRunState(task, setup, cycle, nullptr,
                            [&](std::string_view piece) {
                                text += piece;
                                return 0;
                            }),
              0);
    return text;
}

} // namespace

TEST(StateFileTest, ARunGoesOnFromAnyCheckpointToTheSameEnd) {
    constexpr int kEnd = 260;
    TRandom straight;
    auto task = Load(straight);
    task->Seed(0);
    std::vector<std::pair<int, std::string>> checkpoints;
    // The state is saved before the step, so checkpoint n holds the run after exactly n steps. The
    // last pass, at 260, takes no step.
    for (int cycle = 0; cycle <= kEnd; ++cycle) {
        if (cycle == 0 || cycle == 1 || cycle == 97 || cycle == 200) {
            checkpoints.emplace_back(cycle, StateText(*task, cycle));
        }
        if (cycle < kEnd) task->Step(60.0);
    }
    const TStateDigest expected = DigestOf(*task, kEnd, straight.RandomState);
    // A run that had hardly grown would make equal digests weak evidence.
    ASSERT_GT(task->BodyCount(), 50u);
    for (const auto& [at, text] : checkpoints) {
        // A new generator for each checkpoint: its position has to come from the file, or the
        // final digest would differ.
        TRandom random;
        TLoadedState state;
        ASSERT_EQ(ReadRunState(text, random, state), "") << "cycle " << at;
        EXPECT_EQ(state.Cycle, at);
        EXPECT_EQ(state.Setup.Energy, 60);
        EXPECT_EQ(state.Setup.FileText, kFile);
        EXPECT_EQ(state.Names, (std::vector<std::string>{"ROOT", "TIP"}));
        // From checkpoint 97 this makes 163 steps, from 200 it makes 60.
        for (std::int64_t cycle = state.Cycle; cycle < kEnd; ++cycle)
            state.Task->Step(double(state.Setup.Energy));
        EXPECT_EQ(DigestOf(*state.Task, kEnd, random.RandomState), expected) << "from " << at;
        // Written again, a state read back is the same text.
        if (at == 97) {
            // Read once more, because state.Task has already been stepped on to cycle 260.
            TRandom again;
            TLoadedState other;
            ASSERT_EQ(ReadRunState(text, again, other), "");
            EXPECT_EQ(StateText(*other.Task, 97), text);
        }
    }
}

// Texts changed directly keep their old checksum, while resealed ones carry a matching one, so
// those can be refused only for their content.
TEST(StateFileTest, AFileThatIsNotWholeOrNotOursIsRefused) {
    TRandom random;
    auto task = Load(random);
    task->Seed(0);
    for (int cycle = 0; cycle < 40; ++cycle)
        task->Step(60.0);
    const std::string good = StateText(*task, 40);
    auto edited = good;
    edited[edited.find("\"energy\":60") + 10] = '1'; // 61 a cycle
    auto newer = good;
    // The checksum is left stale here too, yet the expected reason is the version: it has to be
    // reported ahead of the mismatch.
    newer.replace(newer.find("\"version\":1"), 11, "\"version\":7");
    // Sealed anew, so only the body can tell: a point whose neighbours disagree, and a ring
    // split in two whose links agree.
    auto body = good.substr(0, good.rfind(",\"checksum\":\""));
    // The body lacks its closing brace, which is added for parsing and taken off again before
    // sealing. Each call parses afresh, so changes never add up, and ordered_json keeps the keys
    // in their written order.
    const auto reseal = [&](auto change) {
        auto doc = nlohmann::ordered_json::parse(body + "}");
        change(doc["bodies"][0]["points"]);
        std::string text = doc.dump();
        text.pop_back();
        return SealedRunState(text);
    };
    // In a point, index 2 is the fixed flag, 3 the index of the next point in the ring and 4 that
    // of the previous one.
    const std::string broken = reseal([](auto& points) { points[0][3] = 2; });
    // A real where a whole number stands, past any integer's range.
    const std::string huge = reseal([](auto& points) { points[0][3] = 5.5e20; });
    // A point so far that the square of its distance is infinite; and one just within reach.
    const std::string far = reseal([](auto& points) { points[1][1] = -1e160; });
    const std::string farCentre = [&] {
        auto doc = nlohmann::ordered_json::parse(body + "}");
        doc["bodies"][0]["x"] = 2e150;
        std::string text = doc.dump();
        text.pop_back();
        return SealedRunState(text);
    }();
    {
        // The limit itself is accepted: 1e150 squared is 1e300, which a double still holds, while
        // 1e160 squared would overflow.
        TRandom r;
        TLoadedState state;
        EXPECT_EQ(ReadRunState(reseal([](auto& points) { points[1][1] = -1e150; }), r, state), "");
    }
    // What the cycle cannot grow: a body without points, and an active body whose fixed points
    // are all of them, or one, or two apart; the seed, alone at the start, has none.
    TRandom seedRandom;
    auto seedTask = Load(seedRandom);
    seedTask->Seed(0);
    const std::string seed = StateText(*seedTask, 0);
    const auto resealSeed = [&](auto change) {
        auto doc =
            nlohmann::ordered_json::parse(seed.substr(0, seed.rfind(",\"checksum\":\"")) + "}");
        change(doc["bodies"][0]["points"]);
        std::string text = doc.dump();
        text.pop_back();
        return SealedRunState(text);
    };
    const std::string empty =
        resealSeed([](auto& points) { points = nlohmann::ordered_json::array(); });
    const std::string allFixed = resealSeed([](auto& points) {
        for (auto& p : points)
            p[2] = true;
    });
    const std::string oneFixed = resealSeed([](auto& points) { points[0][2] = true; });
    // Half the list away: with 8 points, 0 and 4.
    const std::string twoApart = resealSeed([](auto& points) {
        points[0][2] = true;
        points[points.size() / 2][2] = true;
    });
    const std::string twoNeighbours = resealSeed([](auto& points) {
        // The neighbour is found through the link, not assumed to be index 1.
        const std::size_t next = points[0][3].template get<std::size_t>();
        points[0][2] = true;
        points[next][2] = true;
    });
    {
        // The one accepted pattern of fixed points, stepped 30 times to show that the loaded body
        // can really grow.
        TRandom r;
        TLoadedState state;
        EXPECT_EQ(ReadRunState(twoNeighbours, r, state), "") << "two fixed ring neighbours";
        ASSERT_TRUE(state.Task);
        for (int cycle = 0; cycle < 30; ++cycle)
            state.Task->Step(60.0);
    }
    // With 8 points, 3 links back to 0 and 7 to 4. Every link has its matching back link, so
    // comparing neighbours pair by pair finds nothing wrong.
    const std::string split = reseal([](auto& points) {
        const int n = int(points.size()), half = n / 2;
        points[half - 1][3] = 0, points[0][4] = half - 1; // 0 .. half-1
        points[n - 1][3] = half, points[half][4] = n - 1; // half .. n-1
    });
    // Each reason is a fragment of the expected message. A text cut short counts as truncated, but
    // the same cut closed again with a quote and brace counts as whole with a wrong checksum. A
    // second "bodies" that is an object is refused for its type, an empty list for being a
    // duplicate.
    const struct {
        std::string text, reason;
    } cases[] = {
        {broken, "не замыкаются в одно кольцо"},
        {split, "не замыкаются в одно кольцо"},
        {empty, "у части нет точек"},
        {huge, "не целое или вне допустимых значений"},
        {far, "больше 1e150 по модулю"},
        {SealedRunState(body + ",\"deep\":" + std::string(100000, '[') + std::string(100000, ']')),
         "вложен глубже 64 уровней"},
        {SealedRunState(body + ",\"bodies\":{\"one\":{}}"), "\"bodies\" записано не списком"},
        {SealedRunState(body + ",\"bodies\":[]"), "\"bodies\" записано дважды"},
        {farCentre, "больше 1e150 по модулю"},
        {allFixed, "у активной части закреплены не две соседние точки"},
        {oneFixed, "у активной части закреплены не две соседние точки"},
        {twoApart, "у активной части закреплены не две соседние точки"},
        {good.substr(0, 30), "файл обрезан"},
        {good.substr(0, good.size() / 2), "файл обрезан"},
        {good.substr(0, good.rfind(",\"checksum\":\"") + 15), "файл обрезан"},
        {good.substr(0, good.size() - 5), "файл обрезан"},
        {good.substr(0, good.size() - 5) + "x\"}", "повреждён или изменён"},
        {edited, "повреждён или изменён"},
        {newer, "более новой версией growsim (версия состояния 7"},
        {"{\"format\":\"other\",\"checksum\":\"0\"}", "не файл состояния growsim"},
        {"PART Root {\n}\n", "не файл состояния growsim"},
        {"", "не файл состояния growsim"},
    };
    for (const auto& c : cases) {
        TRandom r;
        TLoadedState state;
        const std::string reason = ReadRunState(c.text, r, state);
        EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
        // A refused file must leave no task behind, not even a partly built one.
        EXPECT_FALSE(state.Task);
    }
}
