// The runner's two commands: `run` loads a file, runs cycles exactly as the window's timer
// would and writes what was asked for; `check` lists the file's chromosomes.
#include "cli/ChromosomeTable.h"
#include "cli/CommandLine.h"
#include "cli/DumpWriters.h"
#include "cli/LineageWriters.h"
#include "common/IniFile.h"
#include "common/Settings.h"
#include "common/TextEncoding.h"
#include "common/WholeFiles.h"
#include "common/Workers.h"
#include "model/ChromosomeFile.h"
#include "model/Run.h"
#include "model/StateFile.h"

#if GROWSIM_HAVE_RENDER
#include "cli/Offscreen.h"
#include "plot/SeriesChart.h"
#include "render/Pictures.h"
#include "render/SceneRenderer.h"

#include <QCoreApplication>
#endif

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <iostream>
#include <sys/resource.h>
#include <unistd.h>

namespace growsim {

namespace {

// A loaded file, or a state read back: the simulation, its chromosome names in file order,
// what it was started with, and (a state) the cycle it stands at and its series so far.
struct TLoaded {
    std::unique_ptr<TTask> Task;
    std::vector<std::string> Names;
    TRunSetup Setup;
    bool Resumed = false;
    std::int64_t StartCycle = 0;
    std::optional<TSeries> Series;
};

// Loads the file with the settings' initial values, or ends the program with the file's error.
// The division draws from `random`.
TLoaded LoadOrExit(const std::string& file, const TSettings& settings,
                   TRandom& random = ProcessRandom()) {
    TLoaded loaded;
    TLoaderHost host = HostWithDefaults(settings);
    host.NameDeclared = [&](const std::string& name) { loaded.Names.push_back(name); };
    std::string error;
    host.ReportError = [&](const TLoadError& e) { error = e.Text(); };
    loaded.Task = LoadChromosomeFile(file, host, random, &loaded.Setup.FileText);
    if (!loaded.Task) FileRejected(error);
    loaded.Setup.FileName = file;
    loaded.Setup.DefActiveColor = settings.DefActiveColor;
    loaded.Setup.DefThresholdEnergy = settings.DefThresholdEnergy;
    return loaded;
}

// A state file read back, or the program ends with the reason it is refused (exit status 1).
TLoaded ResumeOrExit(const std::string& path, TRandom& random = ProcessRandom()) {
    std::string bytes;
    if (int err = ReadWholeFile(path, bytes)) FileRejected(ReadFailure(path, err).Text());
    TLoadedState state;
    const std::string reason = ReadRunState(bytes, random, state);
    if (!reason.empty()) FileRejected(StateRefusedText(path, reason));
    TLoaded loaded;
    loaded.Task = std::move(state.Task);
    loaded.Names = std::move(state.Names);
    loaded.Setup = std::move(state.Setup);
    loaded.Resumed = true;
    loaded.StartCycle = state.Cycle;
    loaded.Series = std::move(state.Series);
    return loaded;
}

// The files a run writes, made ready before the first cycle, so that a long run never ends in
// an error that could have been seen at its start. "-" is standard output.
struct TOutputs {
    TOutputFile Dump, Csv, Png, Series, Plot, Checkpoint, Result;
    std::deque<TOutputFile> Lineage; // by --lineage, in order; unused for "-"
};

// A --lineage path that asks for the tree rather than the table.
bool IsNewick(const std::string& path) {
    return UpperCase(std::filesystem::path(path).extension().string()) == ".NWK";
}

void Prepare(TOutputFile& file, const std::string& option, const std::string& path) {
    if (path.empty()) CommandLineError(option + ": empty path");
    if (int err = file.Open(path))
        CommandLineError(option + ": cannot write " + path + ": " + std::strerror(err));
}

TOutputs PrepareOutputs(const TRunOptions& o) {
#if !GROWSIM_HAVE_RENDER
    if (o.Png) CommandLineError("--png is not available: this build has no picture renderer");
    if (o.Frames) CommandLineError("--frames is not available: this build has no picture renderer");
    if (o.Plot) CommandLineError("--plot is not available: this build has no picture renderer");
#endif
    TOutputs out;
    if (o.Png) Prepare(out.Png, "--png", *o.Png);
    if (o.Csv && *o.Csv != "-") Prepare(out.Csv, "--csv", *o.Csv);
    if (o.Series && *o.Series != "-") Prepare(out.Series, "--series", *o.Series);
    if (o.Plot) {
        const std::string ext = std::filesystem::path(*o.Plot).extension().string();
        if (UpperCase(ext) != ".PNG" && UpperCase(ext) != ".SVG")
            CommandLineError("--plot writes FILE.png or FILE.svg, not " + *o.Plot);
        Prepare(out.Plot, "--plot", *o.Plot);
    }
    if (o.Frames) {
        // A missing folder is made, with its missing parents, before the first cycle.
        namespace fs = std::filesystem;
        const std::string& dir = *o.Frames;
        if (dir.empty()) CommandLineError("--frames: empty path");
        std::error_code ec;
        const fs::file_status status = fs::status(dir, ec);
        if (fs::exists(status)) {
            if (!fs::is_directory(status))
                CommandLineError("--frames: " + dir + " is not a folder");
        } else if (!fs::create_directories(dir, ec) && ec) {
            CommandLineError("--frames: cannot create " + dir + ": " + ec.message());
        }
        if (::access(dir.c_str(), W_OK) != 0)
            CommandLineError("--frames: cannot write into " + dir);
    }
    if (o.Dump && *o.Dump != "-") Prepare(out.Dump, "--dump", *o.Dump);
    for (const std::string& path : o.Lineage) {
        out.Lineage.emplace_back();
        if (path != "-") Prepare(out.Lineage.back(), "--lineage", path);
    }
    if (o.Checkpoint) Prepare(out.Checkpoint, "--checkpoint", *o.Checkpoint);
    if (o.Result) Prepare(out.Result, "--result", *o.Result);
    return out;
}

// Not enough memory to go on: one line, exit status 3, and nothing written. `when` says where
// the run stood ("in cycle 7", "loading the file").
[[noreturn]] void OutOfMemory(const std::string& when, const TTask* task, std::size_t asked) {
    std::size_t bodies = 0, points = 0;
    if (task) {
        bodies = task->BodyCount();
        for (const auto& b : task->Bodies)
            points += b->PointCount();
    }
    std::cerr << "growsim-cli: out of memory " << when << " with " << bodies << " bodies and "
              << points << " points";
    if (asked > 0) std::cerr << ", asking for " << asked << " bytes";
    std::cerr << '\n';
    std::exit(3);
}

// No more memory than `bytes` from here on, the threads' stacks and what is taken already
// included: the system refuses an allocation past it, which ends the run as any want of memory
// does, at once and not only after the cycle.
void LimitMemory(std::uint64_t bytes) {
    rlimit limit{};
    if (::getrlimit(RLIMIT_DATA, &limit) != 0)
        CommandLineError(std::string("--max-memory: ") + std::strerror(errno));
    const rlim_t wanted =
        bytes > std::uint64_t(RLIM_INFINITY - 1) ? RLIM_INFINITY - 1 : rlim_t(bytes);
    limit.rlim_cur = limit.rlim_max == RLIM_INFINITY ? wanted : std::min(wanted, limit.rlim_max);
    if (::setrlimit(RLIMIT_DATA, &limit) != 0)
        CommandLineError(std::string("--max-memory: ") + std::strerror(errno));
}

std::size_t StartIndex(const TRunOptions& o, const std::vector<std::string>& names) {
    if (!o.Start) return 0;
    const std::string wanted = UpperCase(*o.Start);
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == wanted) return i;
    CommandLineError("no chromosome named " + *o.Start + " in " + o.File);
}

// One run of the runner: the model's run, the files it writes, and what drawing them takes.
class TRunner {
public:
    TRunner(const TRunOptions& o, const TSettings& settings, TLoaded loaded, TOutputs& outputs)
        : o_(o), settings_(settings), loaded_(std::move(loaded)), outputs_(outputs) {
        TRunSetup& s = loaded_.Setup;
        TSeries series(o.Every);
        if (loaded_.Resumed) {
            // The state's own values; only the cycle count to reach may be given anew.
            if (o.CyclesGiven) s.Cycles = o.Cycles;
            // Its series goes on, every as many cycles as it was kept, unless --every asks for
            // another step: then a new series starts here, and that is said.
            if (loaded_.Series && (!o.EveryGiven || loaded_.Series->Every() == o.Every))
                series = *loaded_.Series;
            else if (loaded_.Series && (o.Series || o.Plot))
                std::cerr << "growsim-cli: the state's series was kept every "
                          << loaded_.Series->Every() << " cycles; --every " << o.Every
                          << " starts a new one at cycle " << loaded_.StartCycle << '\n';
        } else {
            s.Start = std::int32_t(StartIndex(o, loaded_.Names));
            s.Energy = o.Energy.value_or(settings.EnergyPerCycle);
            // 0 means no limit here; the window's rule otherwise.
            s.MaxBodies = o.MaxBodies.value_or(settings.MaxItemsCount);
            s.MaxPoints = o.MaxPoints;
            s.Cycles = o.Cycles;
        }
        run_ = std::make_unique<TRun>(std::move(loaded_.Task), double(s.Energy),
                                      loaded_.Resumed ? loaded_.StartCycle : 0);
        // 0 is no limit for the runner.
        TRunLimits limits;
        if (s.MaxBodies > 0) limits.Bodies = s.MaxBodies;
        if (s.MaxPoints > 0) limits.Points = s.MaxPoints;
        limits.Cycles = s.Cycles;
        run_->SetLimits(limits);
        if (o.Series || o.Plot) run_->KeepSeries(std::move(series));
        // The tree from the start (a state's from where it stands, unless it kept one).
        if (!o.Lineage.empty()) run_->Task().KeepLineage();
        if (o.Checkpoint)
            run_->SetCheckpoint(o.CheckpointEvery, [this](const TRun&) { Checkpoint(); });
    }

    std::int64_t CyclesRun() const { return run_->Cycle(); }
    TTask& Task() const { return run_->Task(); }

    // A run that only finds where it ends: no frame, no series, no checkpoint.
    void Quietly() {
        quiet_ = true;
        run_->KeepNoSeries();
        run_->SetCheckpoint(0, nullptr);
    }
#if GROWSIM_HAVE_RENDER
    // Every picture is drawn in this view rather than fitted to its own state.
    void DrawIn(const TView& view) {
        fixedView_ = view;
    }
    // The view that fits the state now.
    TView Fitted() const {
        return FitView(Task(), o_.Width, o_.Height);
    }
    // The view a picture of the state now is drawn in.
    TView PictureView() const {
        TView view;
        view.Width = o_.Width;
        view.Height = o_.Height;
        view.Scale = o_.Scale;
        if (fixedView_)
            view = *fixedView_;
        else if (o_.Fit)
            view = Fitted();
        return view;
    }
#endif

    void Cycles() {
        TRun& run = *run_;
        if (loaded_.Resumed) {
            run.Census(false);
            run.HaltIfAtLimit();
        } else {
            run.Seed(std::size_t(loaded_.Setup.Start));
        }
        Frame();
        auto lastReport = std::chrono::steady_clock::now();
        while (run.MayStep()) {
            run.Step(); // its census and checkpoint included
            if (o_.Progress && !quiet_) {
                const auto now = std::chrono::steady_clock::now();
                if (now - lastReport > std::chrono::milliseconds(200)) {
                    Progress("");
                    lastReport = now;
                }
            }
            if (run.Cycle() % o_.Every == 0) Frame();
        }
        Frame(); // the last state, unless it has its frame already
        run.Census(true);
        if (o_.Progress && !quiet_) Progress("\n"); // the final count, then the line ends
    }

    void Outputs() {
        if (o_.Dump) {
            Text("--dump", *o_.Dump, outputs_.Dump, [&](const TSink& sink) {
                return WriteStateDump(Task(), CyclesRun(), loaded_.Names, Task().Random(), sink);
            });
        }
        if (o_.Csv) {
            Text("--csv", *o_.Csv, outputs_.Csv,
                 [&](const TSink& sink) { return WriteBodiesCsv(Task(), loaded_.Names, sink); });
        }
        if (o_.Png) Picture("--png", *o_.Png, &outputs_.Png);
        if (o_.Series) {
            Text("--series", *o_.Series, outputs_.Series, [&](const TSink& sink) {
                return WriteSeriesCsv(run_->Series(), loaded_.Names, sink);
            });
        }
        if (o_.Plot) Plot();
        for (std::size_t i = 0; i < o_.Lineage.size(); ++i) {
            const std::string& path = o_.Lineage[i];
            Text("--lineage", path, outputs_.Lineage[i], [&](const TSink& sink) {
                return IsNewick(path) ? WriteLineageNewick(Task(), sink)
                                      : WriteLineageCsv(Task(), loaded_.Names, sink);
            });
        }
        if (o_.Result) {
            Text("--result", *o_.Result, outputs_.Result, [&](const TSink& sink) {
                const TResult r = Result();
                nlohmann::ordered_json j;
                j["cycles"] = r.Cycles;
                j["bodies"] = r.Bodies;
                j["active"] = r.Active;
                j["points"] = r.Points;
                j["limit"] = r.Limit ? "yes" : "no";
                j["stop"] = StopName(r.Stop);
#if GROWSIM_HAVE_RENDER
                // The --png picture's pixels per unit of length, so that pictures of several
                // runs can be shown at one scale.
                if (o_.Png) j["picture_scale"] = PictureView().Scale;
#endif
                return sink(j.dump(2) + "\n");
            });
        }
    }

    // cycles=... bodies=... active=... points=... limit=..., unless the dump goes to standard
    // output.
    void Summary() const {
        if ((o_.Dump && *o_.Dump == "-") || (o_.Csv && *o_.Csv == "-") ||
            (o_.Series && *o_.Series == "-") ||
            std::count(o_.Lineage.begin(), o_.Lineage.end(), std::string("-")) > 0)
            return;
        const TResult r = Result();
        std::cout << "cycles=" << r.Cycles << " bodies=" << r.Bodies << " active=" << r.Active
                  << " points=" << r.Points << " limit=" << (r.Limit ? "yes" : "no") << '\n';
    }

private:
    // Where the run ended: what the summary line says and the --result record writes.
    struct TResult {
        std::int64_t Cycles;
        std::size_t Bodies, Active, Points;
        bool Limit; // halted at a limit
        TRunStop Stop;
    };
    TResult Result() const {
        return {CyclesRun(),    Task().BodyCount(), Task().ActiveBodies().size(),
                run_->Points(), run_->Halted(),     run_->EndReason()};
    }

    // A text output, to its prepared file or to standard output ("-").
    template <typename Write>
    void Text(const char* option, const std::string& path, TOutputFile& file, Write write) {
        int err = 0;
        if (path == "-") {
            err = write([](std::string_view text) {
                std::cout.write(text.data(), std::streamsize(text.size()));
                return std::cout ? 0 : EIO;
            });
        } else {
            err = write([&file](std::string_view text) { return file.Write(text); });
            if (!err) err = file.Commit();
        }
        if (err)
            CommandLineError(std::string(option) + ": cannot write " + path + ": " +
                             std::strerror(err));
    }

    // The picture of the state now, drawn by the window's renderer, into its prepared file or
    // (a frame) a file of its own.
    void Picture([[maybe_unused]] const char* option, [[maybe_unused]] const std::string& path,
                 [[maybe_unused]] TOutputFile* prepared) const {
#if GROWSIM_HAVE_RENDER
        const TView view = PictureView();
        TDrawSettings draw = DrawSettingsOf(settings_);
        draw.UseWire = o_.Wire || settings_.UseWire;
        draw.ShowDirection = o_.Directions || settings_.ShowDirection;
        QByteArray bytes;
        if (!EncodePng(RenderScene(Task(), view, draw, MakeBackTile()), bytes))
            OutOfMemory("drawing a picture of " + std::to_string(o_.Width) + "x" +
                            std::to_string(o_.Height) + " after cycle " +
                            std::to_string(CyclesRun()),
                        &Task(), std::size_t(o_.Width) * std::size_t(o_.Height) * 4);
        const std::string_view data(bytes.constData(), std::size_t(bytes.size()));
        TOutputFile own;
        TOutputFile& file = prepared ? *prepared : own;
        int err = prepared ? 0 : own.Open(path);
        if (!err) err = file.Write(data);
        if (!err) err = file.Commit();
        if (err)
            CommandLineError(std::string(option) + ": cannot write " + path + ": " +
                             std::strerror(err));
#endif
    }

    // frame-000000.png, frame-000001.png, ...: at most one per cycle count.
    void Frame() {
        if (!o_.Frames || quiet_ || framedAt_ == CyclesRun()) return;
#if GROWSIM_HAVE_RENDER
        Picture("--frames", (std::filesystem::path(*o_.Frames) / FrameName(frame_++)).string(),
                nullptr);
#endif
        framedAt_ = CyclesRun();
    }

    // The whole state, replacing the last checkpoint only once it is written whole.
    void Checkpoint() {
        if (quiet_ || !o_.Checkpoint) return;
        TOutputFile own;
        TOutputFile& file = outputs_.Checkpoint.IsOpen() ? outputs_.Checkpoint : own;
        int err = file.IsOpen() ? 0 : file.Open(*o_.Checkpoint);
        if (!err) {
            const bool series = run_->KeepsSeries();
            err = WriteRunState(Task(), loaded_.Setup, CyclesRun(),
                                series ? &run_->Series() : nullptr,
                                [&file](std::string_view text) { return file.Write(text); });
        }
        if (!err) err = file.Commit();
        if (err)
            CommandLineError("--checkpoint: cannot write " + *o_.Checkpoint + ": " +
                             std::strerror(err));
    }

    // The population chart, drawn by the window's plot code.
    void Plot() const {
#if GROWSIM_HAVE_RENDER
        TChartKinds kinds;
        kinds.Names = loaded_.Names;
        for (const auto& c : Task().Chromosomes)
            kinds.Colors.push_back(c->Color);
        const bool svg = UpperCase(std::filesystem::path(*o_.Plot).extension().string()) == ".SVG";
        QByteArray bytes;
        if (!DrawSeriesChart(run_->Series(), kinds, false, QSize(o_.Width, o_.Height), svg, bytes))
            OutOfMemory("drawing the plot", &Task(),
                        std::size_t(o_.Width) * std::size_t(o_.Height) * 4);
        int err =
            outputs_.Plot.Write(std::string_view(bytes.constData(), std::size_t(bytes.size())));
        if (!err) err = outputs_.Plot.Commit();
        if (err) CommandLineError("--plot: cannot write " + *o_.Plot + ": " + std::strerror(err));
#endif
    }

    // One progress line on standard error, rewritten in place.
    void Progress(const char* end) const {
        std::fprintf(stderr, "\rcycle %lld of %lld, %zu bodies%s",
                     static_cast<long long>(CyclesRun()), static_cast<long long>(o_.Cycles),
                     Task().BodyCount(), end);
    }

    const TRunOptions& o_;
    const TSettings& settings_;
    TLoaded loaded_;
    TOutputs& outputs_;
    std::int64_t frame_ = 0, framedAt_ = -1;
    std::unique_ptr<TRun> run_;
#if GROWSIM_HAVE_RENDER
    std::optional<TView> fixedView_;
#endif
    bool quiet_ = false;
};

// The settings file of --settings: read, and its values checked as the matching options are.
TSettings ReadSettingsOrExit(const std::string& path) {
    const TIniFile ini(path);
    if (!ini.Exists())
        CommandLineError("--settings: cannot read " + path + ": " + std::strerror(ENOENT));
    if (ini.ReadError())
        CommandLineError("--settings: cannot read " + path + ": " + std::strerror(ini.ReadError()));
    TSettings settings;
    settings.ReadFrom(ini);
    if (settings.EnergyPerCycle < 1)
        CommandLineError("--settings: EnergyPerCycle in " + path + " must be 1 or more, not " +
                         std::to_string(settings.EnergyPerCycle));
    if (settings.MaxItemsCount < 0)
        CommandLineError("--settings: MaxItemsCount in " + path + " must be 0 or more, not " +
                         std::to_string(settings.MaxItemsCount));
    return settings;
}

} // namespace

int RunCommand(const TRunOptions& o) {
    TOutputs outputs = PrepareOutputs(o);
#if GROWSIM_HAVE_RENDER
    // The chart is drawn by the window's widgets.
    std::unique_ptr<QCoreApplication> application;
    if (o.Plot) application = OffscreenApplication();
#endif
    SetWorkerThreads(o.Threads);
    if (WorkerThreads() < WorkerThreadsAsked()) {
        std::cerr << "growsim-cli: the system let only " << WorkerThreads() << " of "
                  << WorkerThreadsAsked() << " threads start; going on with " << WorkerThreads()
                  << " (the result is the same)\n";
#if GROWSIM_HAVE_RENDER
        KeepQtToOneThread();
#endif
    }
    if (o.ParallelFrom) SetParallelGrowthFrom(std::size_t(*o.ParallelFrom));
    if (o.MaxMemory) LimitMemory(*o.MaxMemory);
    const TSettings settings = o.Settings ? ReadSettingsOrExit(*o.Settings) : TSettings{};
    const auto load = [&](TRandom& random) {
        return o.Resume ? ResumeOrExit(o.File, random) : LoadOrExit(o.File, settings, random);
    };
    TLoaded loaded;
    try {
        loaded = load(ProcessRandom());
    } catch (const std::bad_alloc&) {
        OutOfMemory("loading the file", nullptr, FailedAllocationSize());
    }
    const TTask* task = loaded.Task.get();
    TRunner run(o, settings, std::move(loaded), outputs);
    try {
#if GROWSIM_HAVE_RENDER
        // One view for a whole movie: runs are deterministic, so a first run on a generator of
        // its own finds the view that fits the last state, and the real run draws every frame
        // in it.
        if (o.Frames && o.Fit && !o.FitEach) {
            TRandom random = ProcessRandom(); // a state sets it anew
            TRunner probe(o, settings, load(random), outputs);
            probe.Quietly();
            probe.Cycles();
            run.DrawIn(probe.Fitted());
        }
#endif
        run.Cycles();
    } catch (const std::bad_alloc&) {
        // The simulation is still whole enough to be counted; nothing is written.
        OutOfMemory("in cycle " + std::to_string(run.CyclesRun() + 1), task,
                    FailedAllocationSize());
    }
    try {
        run.Outputs();
    } catch (const std::bad_alloc&) {
        OutOfMemory("writing the outputs after cycle " + std::to_string(run.CyclesRun()), task,
                    FailedAllocationSize());
    }
    run.Summary();
    return 0;
}

int CheckCommand(const std::string& file, TCheckOutput output) {
    const TLoaded loaded = LoadOrExit(file, TSettings{});
    if (output == TCheckOutput::Details) {
        std::cout << ChromosomeTable(*loaded.Task, loaded.Names);
    } else if (output == TCheckOutput::Json) {
        std::cout << ChromosomeJson(*loaded.Task, loaded.Names) << '\n';
    } else {
        for (const std::string& name : loaded.Names)
            std::cout << EscapeControls(name) << '\n';
    }
    return 0;
}

} // namespace growsim
