// The runner's two commands: `run` loads a file, runs cycles exactly as the window's timer
// would and writes what was asked for; `check` lists the file's chromosomes.
#include "cli/CommandLine.h"
#include "cli/StateFiles.h"
#include "common/IniFile.h"
#include "common/Settings.h"
#include "common/TextEncoding.h"
#include "common/WholeFiles.h"
#include "common/Workers.h"
#include "model/ChromosomeFile.h"

#if GROWSIM_HAVE_RENDER
#include "render/Pictures.h"
#include "render/SceneRenderer.h"
#endif

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <unistd.h>

namespace growsim {

void FileRejected(const std::string& text) {
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find("\r\n", start);
        std::cerr << EscapeControls(text.substr(start, end - start)) << '\n';
        if (end == std::string::npos) break;
        start = end + 2;
    }
    std::exit(1);
}

namespace {

// A loaded file: the simulation and its chromosome names in file order.
struct TLoaded {
    std::unique_ptr<TTask> Task;
    std::vector<std::string> Names;
};

// Loads the file with the settings' initial values, or ends the program with the file's error.
TLoaded LoadOrExit(const std::string& file, const TSettings& settings) {
    TLoaded loaded;
    TLoaderHost host = HostWithDefaults(settings);
    host.NameDeclared = [&](const std::string& name) { loaded.Names.push_back(name); };
    std::string error;
    host.ReportError = [&](const TLoadError& e) { error = e.Text(); };
    loaded.Task = LoadChromosomeFile(file, host);
    if (!loaded.Task) FileRejected(error);
    return loaded;
}

// An output path must name a file in an existing, writable folder.
void CheckOutputPath(const std::string& option, const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (path.empty()) CommandLineError(option + ": empty path");
    if (fs::is_directory(path, ec)) CommandLineError(option + ": " + path + " is a directory");
    fs::path dir = fs::path(path).parent_path();
    if (dir.empty()) dir = ".";
    if (!fs::is_directory(dir, ec)) CommandLineError(option + ": no folder " + dir.string());
    if (::access(dir.c_str(), W_OK) != 0)
        CommandLineError(option + ": cannot write into " + dir.string());
}

// Every output is checked before the first cycle, so that a long run never ends in an error.
void CheckOutputs(const TRunOptions& o) {
#if !GROWSIM_HAVE_RENDER
    if (o.Png) CommandLineError("--png is not available: this build has no picture renderer");
    if (o.Frames) CommandLineError("--frames is not available: this build has no picture renderer");
#endif
    if (o.Png) CheckOutputPath("--png", *o.Png);
    if (o.Csv) CheckOutputPath("--csv", *o.Csv);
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
    if (o.Dump && *o.Dump != "-") CheckOutputPath("--dump", *o.Dump);
}

std::size_t StartIndex(const TRunOptions& o, const std::vector<std::string>& names) {
    if (!o.Start) return 0;
    const std::string wanted = UpperCase(*o.Start);
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == wanted) return i;
    CommandLineError("no chromosome named " + *o.Start + " in " + o.File);
}

// One run: the state, what drawing it takes, and where it stands.
class TRun {
public:
    TRun(const TRunOptions& o, const TSettings& settings, TLoaded loaded)
        : o_(o), settings_(settings), loaded_(std::move(loaded)), task_(*loaded_.Task) {}

    void Cycles() {
        const double energy = double(o_.Energy.value_or(settings_.EnergyPerCycle));
        // 0 means no limit here; the window's rule otherwise.
        const std::int64_t limit = o_.MaxBodies.value_or(settings_.MaxItemsCount);
        task_.Seed(StartIndex(o_, loaded_.Names));
        Frame();
        auto lastReport = std::chrono::steady_clock::now();
        while (cycles_ < o_.Cycles && CycleMayRun(task_)) {
            task_.Step(energy);
            ++cycles_;
            if (o_.Progress) {
                const auto now = std::chrono::steady_clock::now();
                if (now - lastReport > std::chrono::milliseconds(200)) {
                    Progress("");
                    lastReport = now;
                }
            }
            if (cycles_ % o_.Every == 0) Frame();
            if (limit > 0 && AtBodyLimit(task_, limit)) {
                atLimit_ = true;
                break;
            }
        }
        Frame();                         // the last state, unless it has its frame already
        if (o_.Progress) Progress("\n"); // the final count, then the line ends
    }

    void Outputs() const {
        if (o_.Dump) {
            const std::string text =
                StateDump(task_, cycles_, loaded_.Names, task_.Random()).dump() + "\n";
            if (*o_.Dump == "-") {
                std::cout << text << std::flush;
            } else if (int err = WriteFileAtomically(*o_.Dump, text)) {
                CommandLineError("--dump: cannot write " + *o_.Dump + ": " + std::strerror(err));
            }
        }
        if (o_.Csv) {
            if (int err = WriteFileAtomically(*o_.Csv, BodiesCsv(task_, loaded_.Names)))
                CommandLineError("--csv: cannot write " + *o_.Csv + ": " + std::strerror(err));
        }
        if (o_.Png) Picture("--png", *o_.Png);
    }

    // cycles=... bodies=... active=... points=... limit=..., unless the dump goes to standard
    // output.
    void Summary() const {
        if (o_.Dump && *o_.Dump == "-") return;
        std::size_t active = 0, points = 0;
        for (const auto& b : task_.Bodies) {
            active += b->Chromosome != nullptr;
            points += b->PointCount();
        }
        std::cout << "cycles=" << cycles_ << " bodies=" << task_.BodyCount() << " active=" << active
                  << " points=" << points << " limit=" << (atLimit_ ? "yes" : "no") << '\n';
    }

private:
    // The picture of the state now, drawn by the window's renderer.
    void Picture([[maybe_unused]] const char* option,
                 [[maybe_unused]] const std::string& path) const {
#if GROWSIM_HAVE_RENDER
        TView view;
        view.Width = o_.Width;
        view.Height = o_.Height;
        view.Scale = o_.Scale;
        if (o_.Fit) view = FitView(task_, o_.Width, o_.Height);
        TDrawSettings draw = DrawSettingsOf(settings_);
        draw.UseWire = o_.Wire || settings_.UseWire;
        draw.ShowDirection = o_.Directions || settings_.ShowDirection;
        std::string reason;
        if (!SavePng(RenderScene(task_, view, draw, MakeBackTile()), path, reason))
            CommandLineError(std::string(option) + ": cannot write " + path + ": " + reason);
#endif
    }

    // frame-000000.png, frame-000001.png, ...: at most one per cycle count.
    void Frame() {
        if (!o_.Frames || framedAt_ == cycles_) return;
        char name[32];
        std::snprintf(name, sizeof name, "frame-%06lld.png", static_cast<long long>(frame_++));
        Picture("--frames", (std::filesystem::path(*o_.Frames) / name).string());
        framedAt_ = cycles_;
    }

    // One progress line on standard error, rewritten in place.
    void Progress(const char* end) const {
        std::fprintf(stderr, "\rcycle %lld of %lld, %zu bodies%s", static_cast<long long>(cycles_),
                     static_cast<long long>(o_.Cycles), task_.BodyCount(), end);
    }

    const TRunOptions& o_;
    const TSettings& settings_;
    TLoaded loaded_;
    TTask& task_;
    std::int64_t cycles_ = 0;
    bool atLimit_ = false;
    std::int64_t frame_ = 0, framedAt_ = -1;
};

} // namespace

int RunCommand(const TRunOptions& o) {
    CheckOutputs(o);
    SetWorkerThreads(o.Threads);
    if (o.ParallelFrom) SetParallelGrowthFrom(std::size_t(*o.ParallelFrom));
    TSettings settings;
    if (o.Settings) settings.ReadFrom(TIniFile(*o.Settings));
    TRun run(o, settings, LoadOrExit(o.File, settings));
    run.Cycles();
    run.Outputs();
    run.Summary();
    return 0;
}

int CheckCommand(const std::string& file) {
    for (const std::string& name : LoadOrExit(file, TSettings{}).Names)
        std::cout << EscapeControls(name) << '\n';
    return 0;
}

} // namespace growsim
