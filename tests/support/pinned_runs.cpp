/*
 * Loads chromosome files named in a fixed table, runs them through the model and keeps the
 * resulting state digests as text. RunModel loads a file, seeds its start chromosome and steps one
 * simulation through ascending checkpoints, taking a digest at each. WritePins stores such a list,
 * ReadPins parses one back, and Difference compares a single pin with a digest from whichever
 * front end produced it. A rejected chromosome file, an unknown start name or a failed write
 * throws, while a pin file that can't be opened gives an empty optional.
 */
#include "pinned_runs.h"

#include "common/TextEncoding.h"
#include "model/ChromosomeFile.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

#ifndef GROWSIM_SOURCE_DIR
#error "GROWSIM_SOURCE_DIR must name the source tree"
#endif

namespace growsim::testing {

const std::vector<TPinnedRun>& PinnedRuns() {
    // Fields stand in the order Name, File, Start, Energy, Cycles. Names must be unique, since
    // each one names a pin file; the chromosome file may be shared, as the plant runs do with
    // different energies or starts. The table is built on the first call and the same vector is
    // returned from then on.
    static const std::vector<TPinnedRun> runs = {
        {"seed", "examples/seed.chr", "", 20, 100},
        {"chain", "examples/chain.chr", "", 20, 400},
        {"colony", "examples/colony.chr", "", 20, 3000},
        {"plant", "examples/plant.chr", "", 20, 3000},
        {"plant-100", "examples/plant.chr", "", 100, 1500},
        {"plant-leaf", "examples/plant.chr", "leaf", 20, 200},
        {"spiral", "examples/spiral.chr", "", 20, 3000},
        {"algae", "examples/algae-cp1251.chr", "", 20, 3000},
        {"algae-branch", "examples/algae-cp1251.chr", "ветвь", 50, 1500},
        {"population", "examples/population.chr", "", 4000, 100},
        {"three-point", "tests/data/pinned/three-point.chr", "", 20, 1500},
        {"one-link", "tests/data/pinned/one-link.chr", "", 20, 1500},
        {"first-cycle", "tests/data/pinned/first-cycle.chr", "", 20, 1500},
    };
    return runs;
}

// GoogleTest finds this through argument-dependent lookup, so it must stay in the namespace of
// TPinnedRun.
void PrintTo(const TPinnedRun& run, std::ostream* out) {
    *out << run.Name;
}

std::string TPinnedRun::Path() const {
    return std::string(GROWSIM_SOURCE_DIR) + "/" + File;
}

std::string TPinnedRun::PinPath() const {
    return std::string(GROWSIM_SOURCE_DIR) + "/tests/pinned/" + Name + ".pin";
}

std::vector<std::int64_t> TPinnedRun::Checkpoints() const {
    // Integer division rounds down, and multiplying by 3 first keeps the third value close: 10
    // cycles give 2, 5, 7, 10, and 3000 give 750, 1500, 2250, 3000. RunModel relies on the
    // ascending order.
    return {Cycles / 4, Cycles / 2, Cycles * 3 / 4, Cycles};
}

// One checkpoint a line pair:
//   at 750 cycle 750 bodies 81 digest 0123456789abcdef
//   bodies 01234567 89abcdef ...     (the first 8 hex digits of each body's digest)
std::optional<std::vector<TPin>> ReadPins(const TPinnedRun& run) {
    std::ifstream in(run.PinPath());
    if (!in) return std::nullopt;
    std::vector<TPin> pins;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string word, hex;
        TPin pin;
        std::size_t bodies = 0;
        fields >> word >> pin.At;
        if (word != "at") return std::nullopt;
        // The labels between the numbers are read into word only to step over them, so the fields
        // count by position. A failed extraction leaves the stream failed, so the one check below
        // covers them all.
        fields >> word >> pin.Digest.Cycle >> word >> bodies >> word >> hex;
        if (!fields) return std::nullopt;
        pin.Digest.Whole = std::stoull(hex, nullptr, 16);
        if (!std::getline(in, line)) return std::nullopt;
        std::istringstream list(line);
        list >> word;
        while (list >> hex)
            pin.Digest.Bodies.push_back(std::stoull(hex, nullptr, 16));
        // The count on the first line guards the second: a list cut short or grown too long
        // rejects the whole file.
        if (pin.Digest.Bodies.size() != bodies) return std::nullopt;
        pins.push_back(std::move(pin));
    }
    return pins;
}

void WritePins(const TPinnedRun& run, const std::vector<TPin>& pins) {
    std::ofstream out(run.PinPath(), std::ios::binary);
    // The leading # makes ReadPins skip this line, so it serves only human readers.
    out << "# " << run.File << " from " << (run.Start.empty() ? "the first chromosome" : run.Start)
        << ", energy " << run.Energy << "\n";
    for (const TPin& pin : pins) {
        out << "at " << pin.At << " cycle " << pin.Digest.Cycle << " bodies "
            << pin.Digest.Bodies.size() << " digest " << Hex(pin.Digest.Whole) << "\nbodies";
        // The upper half of the digest is shifted down and printed as 8 digits: 0123456789abcdef
        // becomes 01234567.
        for (std::uint64_t b : pin.Digest.Bodies)
            out << ' ' << Hex(b >> 32, 8);
        out << '\n';
    }
    // A failed open leaves the stream in a failed state through all the writes above, so it is
    // caught here too.
    if (!out) throw std::runtime_error("cannot write " + run.PinPath());
}

std::string Difference(const TPinnedRun& run, const TPin& pinned, const TStateDigest& got) {
    const TStateDigest& want = pinned.Digest;
    // Whole already takes in every body digest, so the body lists aren't compared to decide
    // whether the states match.
    if (got.Whole == want.Whole && got.Cycle == want.Cycle) return {};
    std::ostringstream s;
    s << run.Name << " (" << run.File << ", energy " << run.Energy << "): after " << pinned.At
      << " cycles asked: " << got.Cycle << " run (pinned " << want.Cycle << "), "
      << got.Bodies.size() << " bodies (pinned " << want.Bodies.size() << "), digest "
      << Hex(got.Whole) << " (pinned " << Hex(want.Whole) << ")";
    std::size_t i = 0;
    while (i < got.Bodies.size() && i < want.Bodies.size() &&
           (got.Bodies[i] >> 32) == (want.Bodies[i] >> 32))
        ++i;
    if (i < got.Bodies.size() || i < want.Bodies.size())
        s << "; the first differing body is body " << i;
    else
        s << "; every body is the same: the cycle count, TotalEWeight or the generator differs";
    return s.str();
}

namespace {
// Loads the run's file or throws with the loader's message. The generator belongs to the caller,
// because RunModel reads its state for each digest. Pass null for names when they aren't wanted;
// otherwise they are appended as the loader declares them.
std::unique_ptr<TTask> Load(const TPinnedRun& run, TRandom& random,
                            std::vector<std::string>* names) {
    TLoaderHost host;
    std::string error;
    host.NameDeclared = [&](const std::string& name) {
        if (names) names->push_back(name);
    };
    host.ReportError = [&](const TLoadError& e) { error = e.Text("\n"); };
    auto task = LoadChromosomeFile(run.Path(), host, random);
    if (!task) throw std::runtime_error(run.File + " was rejected: " + error);
    return task;
}
} // namespace

std::vector<std::string> ChromosomeNames(const TPinnedRun& run) {
    TRandom random;
    std::vector<std::string> names;
    Load(run, random, &names);
    return names;
}

std::size_t StartIndex(const TPinnedRun& run) {
    if (run.Start.empty()) return 0;
    const std::vector<std::string> names = ChromosomeNames(run);
    // The loader's names are compared exactly with the upper-cased start, so the table may write a
    // start in lower case, as it does with "leaf".
    const std::string wanted = UpperCase(run.Start);
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == wanted) return i;
    throw std::runtime_error(run.File + " has no chromosome " + run.Start);
}

std::vector<TPin> RunModel(const TPinnedRun& run) {
    TRandom random;
    auto task = Load(run, random, nullptr);
    task->Seed(StartIndex(run));
    std::vector<TPin> pins;
    std::int64_t cycles = 0;
    for (std::int64_t at : run.Checkpoints()) {
        // The cycle count carries over between checkpoints, so each pass runs only the remaining
        // steps. If the colony stops growing early, later checkpoints still get a pin of the same
        // state: with 100 cycles asked and growth over after 60, the pins at 75 and 100 both hold
        // cycle 60.
        while (cycles < at && task->HasActive()) {
            task->Step(double(run.Energy));
            ++cycles;
        }
        pins.push_back({at, DigestOf(*task, cycles, random.RandomState)});
    }
    return pins;
}

} // namespace growsim::testing
