// growsim-cli: runs a chromosome file without a window, as the window's timer would, and
// writes the final state, pictures and tables. This file reads the command line.
#include "cli/CommandLine.h"
#include "cli/Sweep.h"
#include "common/MyFunc.h"
#include "common/TextEncoding.h"
#include "common/Version.h"
#include "model/Cromosome_u.h"

#include <CLI/CLI.hpp>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <new>
#include <string>
#include <unistd.h>
#include <vector>

using namespace growsim;

namespace {

const char* const kUsage =
    R"(Usage:
  growsim-cli run FILE.chr [options]   run cycles headless
  growsim-cli resume STATE [options]   go on from a state file written by --checkpoint
  growsim-cli check FILE.chr           load the file and list its chromosomes
  growsim-cli sweep PLAN.json --out DIR [--jobs N] [--task I --tasks N] [--threads T]
                    [--progress]       every run of a plan, N at a time (one per core)
  growsim-cli sweep-merge DIR          summary.csv and contact.png of a sweep's runs
  growsim-cli --help | --version

Options of run:
  --cycles N        run at most N cycles (100)
  --start NAME      start from this chromosome (the first one in the file)
  --energy E        energy per cycle, a whole number of 1 or more (20, or the settings file's)
  --max-bodies M    stop once there are at least M bodies; 0: no limit (100, or the settings')
  --max-points P    stop once the bodies hold at least P points; 0: no limit (0)
  --settings PATH   take defaults from this settings file (read only)
  --dump PATH       write the final state as JSON; - is standard output
  --png PATH        write the final picture as PNG
  --size WxH        picture size in pixels (800x600)
  --scale S         view scale for the picture (1.0)
  --wire            wire mode
  --directions      direction marks
  --fit             fit the whole colony into the pictures (instead of --scale); the frames
                    all in the one view that fits the last of them
  --fit each        fit every frame to its own state instead
  --frames DIR      write frame-000000.png, ... into DIR: the start, every K cycles, the end
  --every K         cycles between frames (1)
  --csv PATH        one row per body of the final state, with a header row; - is standard output
  --series PATH     the counts cycle by cycle as CSV: the start, every K cycles, the end;
                    - is standard output
  --plot PATH       the population chart of those counts, PATH.png or PATH.svg, at --size
  --progress        a progress line on standard error while running
  --threads N       grow and draw on N threads, 1 or more (one per core); the result is the
                    same for every N
  --parallel-from P grow on the threads only once the active bodies hold P points or more
                    (8192; 0: always)
  --lanes W         move up to W points at a time: 1, 2, 4 or 8 (the fastest the processor
                    has, measured at the first cycle; GROWSIM_MAX_LANES=W hides the wider
                    ones); the result is the same for every W
  --checkpoint PATH write the whole state to PATH every K cycles (with --checkpoint-every),
                    each time whole or not at all
  --checkpoint-every K

Options of resume: those of run but --start, --energy, --max-bodies and --max-points, which
the state keeps; --cycles N is the cycle count to reach, counted from the run's start (the
state's own by default). The run ends bit for bit where the uninterrupted run ends.

Exit status: 0 success, 1 the file was rejected or could not be read, 2 a wrong command line
or an output that could not be written, 3 not enough memory to go on.
)";

template <typename T> bool ParseNumber(const std::string& text, T& value) {
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && ptr == text.data() + text.size();
}

// Values arrive as text and are checked here, each with its own message.
struct TRunText {
    std::vector<std::string> Files;
    std::optional<std::string> Cycles, Energy, MaxBodies, MaxPoints, Size, Scale, Every, Threads,
        ParallelFrom, Lanes, CheckpointEvery;
};

void AddRunOptions(CLI::App& run, TRunOptions& o, TRunText& t) {
    run.add_option("file", t.Files);
    run.add_option("--cycles", t.Cycles);
    run.add_option("--start", o.Start);
    run.add_option("--energy", t.Energy);
    run.add_option("--max-bodies", t.MaxBodies);
    run.add_option("--max-points", t.MaxPoints);
    run.add_option("--settings", o.Settings);
    run.add_option("--dump", o.Dump);
    run.add_option("--png", o.Png);
    run.add_option("--size", t.Size);
    run.add_option("--scale", t.Scale);
    run.add_flag("--wire", o.Wire);
    run.add_flag("--directions", o.Directions);
    run.add_flag("--fit", o.Fit);
    run.add_flag("--fit-each", o.FitEach); // what "--fit each" becomes before parsing
    run.add_option("--frames", o.Frames);
    run.add_option("--every", t.Every);
    run.add_option("--csv", o.Csv);
    run.add_option("--series", o.Series);
    run.add_option("--plot", o.Plot);
    run.add_flag("--progress", o.Progress);
    run.add_option("--threads", t.Threads);
    run.add_option("--parallel-from", t.ParallelFrom);
    run.add_option("--lanes", t.Lanes);
    run.add_option("--checkpoint", o.Checkpoint);
    run.add_option("--checkpoint-every", t.CheckpointEvery);
}

void CheckRunValues(TRunOptions& o, const TRunText& t) {
    if (t.Files.empty())
        CommandLineError(o.Resume ? "resume needs a state file" : "run needs a chromosome file");
    if (o.Resume) {
        // What the run was started with stays as the state keeps it.
        for (const auto& [given, name] : {std::pair{o.Start.has_value(), "--start"},
                                          std::pair{t.Energy.has_value(), "--energy"},
                                          std::pair{t.MaxBodies.has_value(), "--max-bodies"},
                                          std::pair{t.MaxPoints.has_value(), "--max-points"}})
            if (given)
                CommandLineError(std::string(name) +
                                 " is kept by the state file; resume takes no " + name);
    }
    o.CyclesGiven = t.Cycles.has_value();
    if (t.CheckpointEvery &&
        (!ParseNumber(*t.CheckpointEvery, o.CheckpointEvery) || o.CheckpointEvery < 1))
        CommandLineError("--checkpoint-every takes a whole number of 1 or more, not " +
                         *t.CheckpointEvery);
    // A checkpoint is a file written whole each time, never standard output.
    if (o.Checkpoint && *o.Checkpoint == "-")
        CommandLineError("--checkpoint takes a file, not - (standard output)");
    if (o.Checkpoint.has_value() != t.CheckpointEvery.has_value())
        CommandLineError(o.Checkpoint ? "--checkpoint needs --checkpoint-every"
                                      : "--checkpoint-every needs --checkpoint");
    if (t.Files.size() > 1) CommandLineError("unexpected argument " + t.Files[1]);
    o.File = t.Files[0];
    if (o.FitEach) o.Fit = true;
    if (t.Cycles && (!ParseNumber(*t.Cycles, o.Cycles) || o.Cycles < 0))
        CommandLineError("--cycles takes a whole number of 0 or more, not " + *t.Cycles);
    if (t.Energy) {
        std::int32_t e;
        if (!ParseNumber(*t.Energy, e) || e < 1)
            CommandLineError("--energy takes a whole number of 1 or more, not " + *t.Energy);
        o.Energy = e;
    }
    if (t.MaxBodies) {
        std::int64_t m;
        if (!ParseNumber(*t.MaxBodies, m) || m < 0)
            CommandLineError("--max-bodies takes a whole number of 0 or more, not " + *t.MaxBodies);
        o.MaxBodies = m;
    }
    if (t.MaxPoints) {
        std::int64_t m;
        if (!ParseNumber(*t.MaxPoints, m) || m < 0)
            CommandLineError("--max-points takes a whole number of 0 or more, not " + *t.MaxPoints);
        o.MaxPoints = m;
    }
    if (t.Size && !ParsePictureSize(*t.Size, o.Width, o.Height))
        CommandLineError("--size takes WxH with W and H from 1 to " +
                         std::to_string(kMaxPictureSide) + ", not " + *t.Size);
    if (t.Scale && (!ParseNumber(*t.Scale, o.Scale) || !(o.Scale > 0) || !std::isfinite(o.Scale)))
        CommandLineError("--scale takes a positive number, not " + *t.Scale);
    if (t.Every && (!ParseNumber(*t.Every, o.Every) || o.Every < 1))
        CommandLineError("--every takes a whole number of 1 or more, not " + *t.Every);
    if (t.Threads && (!ParseNumber(*t.Threads, o.Threads) || o.Threads < 1))
        CommandLineError("--threads takes a whole number of 1 or more, not " + *t.Threads);
    if (t.ParallelFrom) {
        std::int64_t p;
        if (!ParseNumber(*t.ParallelFrom, p) || p < 0)
            CommandLineError("--parallel-from takes a whole number of 0 or more, not " +
                             *t.ParallelFrom);
        o.ParallelFrom = p;
    }
    if (!GrowthLanesHiddenAboveValid())
        CommandLineError(std::string("GROWSIM_MAX_LANES takes 1, 2, 4 or 8, not ") +
                         std::getenv("GROWSIM_MAX_LANES"));
    if (t.Lanes) {
        if (!ParseNumber(*t.Lanes, o.Lanes) || !SetGrowthLanes(o.Lanes))
            CommandLineError("--lanes takes 1, 2, 4 or 8, as wide as the processor has (" +
                             std::to_string(WidestGrowthLanes()) + "), not " + *t.Lanes);
    }
}

// What CLI11 could not parse, in the runner's own words.
[[noreturn]] void ParseFailed(const CLI::ParseError& e) {
    const std::string what = e.what();
    const std::string name = e.get_name();
    if (name == "ArgumentMismatch") {
        // "--cycles: 1 required TEXT missing"
        CommandLineError(what.substr(0, what.find(':')) + " needs a value");
    }
    CommandLineError(what);
}

// Arguments CLI11 left over: an unknown option, or one argument too many.
void RejectExtras(const std::vector<std::string>& extras) {
    if (extras.empty()) return;
    const std::string& first = extras.front();
    if (first.size() > 1 && first[0] == '-') CommandLineError("unknown option " + first);
    CommandLineError("unexpected argument " + first);
}

} // namespace

namespace {
std::atomic<std::size_t> failedAllocation{0};
}

// The runner's allocation, which remembers the size of a request it could not meet, so that
// running out of memory can say what was asked for. Kept out of line: inlined, the compiler
// would pair the new expressions with free() and warn.
[[gnu::noinline]] void* operator new(std::size_t size) {
    if (void* p = std::malloc(size ? size : 1)) return p;
    failedAllocation.store(size, std::memory_order_relaxed);
    throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p) noexcept {
    std::free(p);
}
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace growsim {

std::size_t FailedAllocationSize() {
    return failedAllocation.load(std::memory_order_relaxed);
}

void CommandLineError(const std::string& what) {
    std::cerr << "growsim-cli: " << EscapeControls(what) << '\n';
    std::exit(2);
}

} // namespace growsim

// Everything the runner prints reaches standard output, or the run is no success: a full or
// closed standard output is exit status 2.
static int Finished(int status) {
    std::cout.flush();
    const bool failed = !std::cout || std::fflush(stdout) != 0 || std::ferror(stdout);
    if (failed && status == 0) {
        const int err = errno;
        std::fprintf(stderr, "growsim-cli: cannot write standard output: %s\n",
                     std::strerror(err ? err : EIO));
        return 2;
    }
    return status;
}

// sweep PLAN.json --out DIR [--jobs N] [--task I --tasks N] [--threads T] [--progress], and
// sweep-merge DIR.
static int SweepMain(int argc, char** argv) {
    CLI::App app("growsim-cli");
    app.set_help_flag();
    app.require_subcommand(1);
    TSweepOptions o;
    std::vector<std::string> plans, dirs;
    std::optional<std::string> jobs, threads, task, tasks;
    CLI::App* sweep = app.add_subcommand("sweep");
    sweep->set_help_flag();
    sweep->allow_extras();
    sweep->add_option("plan", plans);
    sweep->add_option("--out", o.Out);
    sweep->add_option("--jobs", jobs);
    sweep->add_option("--threads", threads);
    sweep->add_option("--task", task);
    sweep->add_option("--tasks", tasks);
    sweep->add_flag("--progress", o.Progress);
    CLI::App* merge = app.add_subcommand("sweep-merge");
    merge->set_help_flag();
    merge->allow_extras();
    merge->add_option("dir", dirs);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        ParseFailed(e);
    }
    if (merge->parsed()) {
        RejectExtras(merge->remaining());
        if (dirs.size() != 1) CommandLineError("sweep-merge needs one sweep folder");
        return SweepMergeCommand(dirs[0]);
    }
    RejectExtras(sweep->remaining());
    if (plans.size() != 1) CommandLineError("sweep needs one plan file");
    o.Plan = plans[0];
    if (o.Out.empty()) CommandLineError("sweep needs --out DIR");
    const auto number = [](const std::optional<std::string>& text, const char* name, int least,
                           int& value) {
        if (text && (!ParseNumber(*text, value) || value < least))
            CommandLineError(std::string(name) + " takes a whole number of " +
                             std::to_string(least) + " or more, not " + *text);
    };
    number(jobs, "--jobs", 1, o.Jobs);
    number(threads, "--threads", 1, o.Threads);
    number(task, "--task", 0, o.Task);
    number(tasks, "--tasks", 1, o.Tasks);
    if (task.has_value() != tasks.has_value())
        CommandLineError(task ? "--task needs --tasks" : "--tasks needs --task");
    if (tasks && o.Task >= o.Tasks)
        CommandLineError("--task takes 0 to " + std::to_string(o.Tasks - 1) + ", not " + *task);
    return SweepCommand(o);
}

static int Main(int argc, char** argv) {
    if (argc < 2) CommandLineError("no command; see growsim-cli --help");
    const std::string command = argv[1];
    if (command == "--help" || command == "-h") {
        std::cout << kUsage;
        return 0;
    }
    if (command == "--version") {
        std::cout << "growsim-cli " << kVersion << '\n';
        return 0;
    }
    if (command == "sweep" || command == "sweep-merge") return SweepMain(argc, argv);
    if (command != "run" && command != "resume" && command != "check")
        CommandLineError("unknown command " + command + "; see growsim-cli --help");

    CLI::App app("growsim-cli");
    app.set_help_flag();
    app.require_subcommand(1);
    TRunOptions options;
    TRunText text;
    CLI::App* run = app.add_subcommand("run");
    run->set_help_flag();
    run->allow_extras();
    AddRunOptions(*run, options, text);
    CLI::App* resume = app.add_subcommand("resume");
    resume->set_help_flag();
    resume->allow_extras();
    AddRunOptions(*resume, options, text);
    std::vector<std::string> checkFiles;
    CLI::App* check = app.add_subcommand("check");
    check->set_help_flag();
    check->allow_extras();
    check->add_option("file", checkFiles);
    // "--fit each" is one option with a word after it, which CLI11's flags do not take; a bare
    // "--fit" must not swallow the file that follows it.
    std::vector<std::string> args;
    for (int i = argc - 1; i >= 1; --i) {
        const std::string arg = argv[i];
        if (arg == "--fit=each" ||
            (arg == "each" && i > 1 && std::string(argv[i - 1]) == "--fit")) {
            args.push_back("--fit-each");
            if (arg == "each") --i;
        } else {
            args.push_back(arg);
        }
    }
    try {
        app.parse(args); // CLI11 takes them last first
    } catch (const CLI::ParseError& e) {
        ParseFailed(e);
    }
    if (run->parsed() || resume->parsed()) {
        options.Resume = resume->parsed();
        RejectExtras((run->parsed() ? run : resume)->remaining());
        CheckRunValues(options, text);
        return RunCommand(options);
    }
    RejectExtras(check->remaining());
    if (checkFiles.empty()) CommandLineError("check needs a chromosome file");
    if (checkFiles.size() > 1) CommandLineError("unexpected argument " + checkFiles[1]);
    return CheckCommand(checkFiles[0]);
}

int main(int argc, char** argv) {
    // A closed standard output would hand its number to the first file opened, and the
    // summary would end up inside an output: refused before anything runs.
    if (::fcntl(STDOUT_FILENO, F_GETFD) < 0) {
        std::fprintf(stderr, "growsim-cli: cannot write standard output: it is closed\n");
        return 2;
    }
    return Finished(Main(argc, argv));
}
