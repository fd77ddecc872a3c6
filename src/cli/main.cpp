// growsim-cli: runs a chromosome file without a window, as the window's timer would, and
// writes the final state as JSON.
#include "model/ChromosomeFile.h"
#include "common/TextEncoding.h"
#include "model/Cromosome_u.h"
#include "common/WholeFiles.h"
#include "common/IniFile.h"
#include "common/MyFunc.h"
#include "common/Settings.h"

#include <nlohmann/json.hpp>

#if GROWSIM_HAVE_RENDER
#include "render/SceneRenderer.h"
#include <QImageWriter>
#include <QSaveFile>
#endif

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#ifndef GROWSIM_VERSION
#define GROWSIM_VERSION "0"
#endif

using namespace growsim;

namespace {

const char* const kUsage =
    R"(Usage:
  growsim-cli run FILE.chr [options]   run cycles headless
  growsim-cli check FILE.chr           load the file and list its chromosomes
  growsim-cli --help | --version

Options of run:
  --cycles N        run at most N cycles (100)
  --start NAME      start from this chromosome (the first one in the file)
  --energy E        energy per cycle, a whole number (20, or the settings file's)
  --max-bodies M    stop once there are at least M bodies; 0: no limit (100, or the settings')
  --settings PATH   take defaults from this settings file (read only)
  --dump PATH       write the final state as JSON; - is standard output
  --png PATH        write the final picture as PNG
  --size WxH        picture size in pixels (800x600)
  --scale S         view scale for the picture (1.0)
  --wire            wire mode
  --directions      direction marks
  --fit             fit the whole colony into each picture (instead of --scale)
  --frames DIR      write frame-000000.png, ... into DIR: the start, every K cycles, the end
  --every K         cycles between frames (1)
  --csv PATH        one row per body of the final state, with a header row
  --progress        a progress line on standard error while running

Exit status: 0 success, 1 the file was rejected or could not be read, 2 a wrong command line.
)";

// A wrong command line: one line on standard error, exit status 2.
[[noreturn]] void Usage(const std::string& what) {
    std::cerr << "growsim-cli: " << EscapeControls(what) << '\n';
    std::exit(2);
}

// Writes each line of an error text for a terminal.
void PrintError(const std::string& text) {
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find("\r\n", start);
        std::cerr << EscapeControls(text.substr(start, end - start)) << '\n';
        if (end == std::string::npos) break;
        start = end + 2;
    }
}

template <typename T> bool ParseNumber(const std::string& text, T& value) {
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && ptr == text.data() + text.size();
}

struct TOptions {
    std::string file;
    std::int64_t cycles = 100;
    std::optional<std::string> start;
    std::optional<std::int32_t> energy;
    std::optional<std::int64_t> maxBodies;
    std::optional<std::string> settings, dump, png;
    int width = 800, height = 600;
    double scale = 1.0;
    bool wire = false, directions = false, progress = false, fit = false;
    std::optional<std::string> frames, csv;
    std::int64_t every = 1;
};

// An output path must name a file in an existing, writable folder.
void CheckOutputPath(const std::string& option, const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (path.empty()) Usage(option + ": empty path");
    if (fs::is_directory(path, ec)) Usage(option + ": " + path + " is a directory");
    fs::path dir = fs::path(path).parent_path();
    if (dir.empty()) dir = ".";
    if (!fs::is_directory(dir, ec)) Usage(option + ": no folder " + dir.string());
    if (::access(dir.c_str(), W_OK) != 0) Usage(option + ": cannot write into " + dir.string());
}

TOptions ParseRun(int argc, char** argv) {
    TOptions o;
    bool haveFile = false;
    for (int i = 2; i < argc; ++i) {
        std::string arg = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) Usage(arg + " needs a value");
            return argv[++i];
        };
        if (arg == "--cycles") {
            std::string v = value();
            if (!ParseNumber(v, o.cycles) || o.cycles < 0)
                Usage("--cycles takes a whole number of 0 or more, not " + v);
        } else if (arg == "--start") {
            o.start = value();
        } else if (arg == "--energy") {
            std::string v = value();
            std::int32_t e;
            if (!ParseNumber(v, e)) Usage("--energy takes a whole number, not " + v);
            o.energy = e;
        } else if (arg == "--max-bodies") {
            std::string v = value();
            std::int64_t m;
            if (!ParseNumber(v, m) || m < 0)
                Usage("--max-bodies takes a whole number of 0 or more, not " + v);
            o.maxBodies = m;
        } else if (arg == "--settings") {
            o.settings = value();
        } else if (arg == "--dump") {
            o.dump = value();
        } else if (arg == "--png") {
            o.png = value();
        } else if (arg == "--size") {
            std::string v = value();
            std::size_t x = v.find('x');
            if (x == std::string::npos || !ParseNumber(v.substr(0, x), o.width) ||
                !ParseNumber(v.substr(x + 1), o.height) || o.width < 1 || o.height < 1 ||
                o.width > 32768 || o.height > 32768)
                Usage("--size takes WxH with W and H from 1 to 32768, not " + v);
        } else if (arg == "--scale") {
            std::string v = value();
            if (!ParseNumber(v, o.scale) || !(o.scale > 0) || !std::isfinite(o.scale))
                Usage("--scale takes a positive number, not " + v);
        } else if (arg == "--wire") {
            o.wire = true;
        } else if (arg == "--directions") {
            o.directions = true;
        } else if (arg == "--fit") {
            o.fit = true;
        } else if (arg == "--frames") {
            o.frames = value();
        } else if (arg == "--every") {
            std::string v = value();
            if (!ParseNumber(v, o.every) || o.every < 1)
                Usage("--every takes a whole number of 1 or more, not " + v);
        } else if (arg == "--csv") {
            o.csv = value();
        } else if (arg == "--progress") {
            o.progress = true;
        } else if (arg.size() > 1 && arg[0] == '-') {
            Usage("unknown option " + arg);
        } else if (!haveFile) {
            o.file = arg;
            haveFile = true;
        } else {
            Usage("unexpected argument " + arg);
        }
    }
    if (!haveFile) Usage("run needs a chromosome file");
    return o;
}

#if GROWSIM_HAVE_RENDER
// A picture of the state, drawn by the window's renderer, saved whole or not at all.
bool WritePng(const TTask& task, const TOptions& o, const TSettings& settings,
              const std::string& path, std::string& reason) {
    TView view;
    view.Width = o.width;
    view.Height = o.height;
    view.Scale = o.scale;
    if (o.fit) view = FitView(task, o.width, o.height);
    TDrawSettings draw;
    draw.InActiveColor = settings.InActiveColor;
    draw.UseWire = o.wire || settings.UseWire;
    draw.ShowDirection = o.directions || settings.ShowDirection;
    const QImage image = RenderScene(task, view, draw, MakeBackTile());
    QSaveFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::WriteOnly)) {
        reason = file.errorString().toStdString();
        return false;
    }
    QImageWriter writer(&file, "png");
    if (!writer.write(image)) {
        reason = writer.errorString().toStdString();
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        reason = file.errorString().toStdString();
        return false;
    }
    return true;
}
#endif

std::string Real(double v) {
    char buffer[32];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v); // shortest that reads back
    return ec == std::errc() ? std::string(buffer, end) : std::string("nan");
}

// A field of a CSV row: quoted when it holds a comma, a quote or a line break.
std::string CsvField(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string out = "\"";
    for (char c : text)
        out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

// One row per body: index, chromosome (empty when inactive), active, centre, direction,
// energy, point count, and the area and perimeter of the outline ring.
std::string BodiesCsv(const TTask& task, const std::vector<std::string>& names) {
    std::string csv = "index,chromosome,active,x,y,dir_x,dir_y,energy,points,area,perimeter\n";
    for (std::size_t i = 0; i < task.BodyCount(); ++i) {
        const TBody& b = task.GetBody(i);
        csv += std::to_string(i) + "," +
               CsvField(b.Chromosome ? names[std::size_t(b.Chromosome->Index)] : std::string()) +
               "," + (b.Chromosome ? "1" : "0") + "," + Real(b.X) + "," + Real(b.Y) + "," +
               Real(b.DirX) + "," + Real(b.DirY) + "," + Real(b.Energy) + "," +
               std::to_string(b.PointCount()) + "," + Real(OutlineArea(b)) + "," +
               Real(OutlinePerimeter(b)) + "\n";
    }
    return csv;
}

nlohmann::ordered_json Dump(const TTask& task, std::int64_t cycles,
                            const std::vector<std::string>& names, const TRandom& random) {
    using json = nlohmann::ordered_json;
    json bodies = json::array();
    for (const auto& b : task.Bodies) {
        json body;
        body["chromosome"] =
            b->Chromosome ? json(names[std::size_t(b->Chromosome->Index)]) : json();
        body["x"] = b->X;
        body["y"] = b->Y;
        body["dir_x"] = b->DirX;
        body["dir_y"] = b->DirY;
        body["energy"] = b->Energy;
        json counts = json::array();
        for (std::int32_t i = 0; i < b->RepeatCounts.Size(); ++i)
            counts.push_back(b->RepeatCounts[i]);
        body["repeat_counts"] = std::move(counts);
        json points = json::array();
        for (const TBodyPoint& p : b->Points)
            points.push_back(json::array({p.X, p.Y, bool(p.Fixed), p.Next}));
        body["points"] = std::move(points);
        bodies.push_back(std::move(body));
    }
    json out;
    out["cycle"] = cycles;
    out["random_state"] = random.RandomState;
    out["total_eweight"] = task.TotalEWeight;
    out["bodies"] = std::move(bodies);
    return out;
}

// Loads the file with the settings' initial values; on failure prints the error and exits 1.
std::unique_ptr<TTask> LoadOrExit(const std::string& file, const TSettings& settings,
                                  std::vector<std::string>& names) {
    TLoaderHost host;
    host.DefActiveColor = settings.DefActiveColor;
    host.DefThresholdEnergy = settings.DefThresholdEnergy;
    host.NameDeclared = [&](const std::string& name) { names.push_back(name); };
    std::string error;
    host.ReportError = [&](const TLoadError& e) { error = e.Text(); };
    auto task = LoadChromosomeFile(file, host);
    if (!task) {
        PrintError(error);
        std::exit(1);
    }
    return task;
}

int Run(int argc, char** argv) {
    TOptions o = ParseRun(argc, argv);
#if !GROWSIM_HAVE_RENDER
    if (o.png) Usage("--png is not available: this build has no picture renderer");
#endif
    if (o.png) CheckOutputPath("--png", *o.png);
    if (o.csv) CheckOutputPath("--csv", *o.csv);
#if !GROWSIM_HAVE_RENDER
    if (o.frames) Usage("--frames is not available: this build has no picture renderer");
#endif
    if (o.frames) {
        std::error_code ec;
        if (!std::filesystem::is_directory(*o.frames, ec))
            Usage("--frames: no folder " + *o.frames);
        if (::access(o.frames->c_str(), W_OK) != 0)
            Usage("--frames: cannot write into " + *o.frames);
    }
    if (o.dump && *o.dump != "-") CheckOutputPath("--dump", *o.dump);

    TSettings settings;
    if (o.settings) settings.ReadFrom(TIniFile(*o.settings));
    std::vector<std::string> names;
    auto task = LoadOrExit(o.file, settings, names);

    std::size_t start = 0;
    if (o.start) {
        const std::string wanted = UpperCase(*o.start);
        std::size_t i = 0;
        while (i < names.size() && names[i] != wanted)
            ++i;
        if (i == names.size()) Usage("no chromosome named " + *o.start + " in " + o.file);
        start = i;
    }
    const double energy = double(o.energy.value_or(settings.EnergyPerCycle));
    const std::int64_t limit = o.maxBodies.value_or(settings.MaxItemsCount);

    task->Seed(start);
    std::int64_t cycles = 0;
    bool atLimit = false;
    std::int64_t frame = 0, framedAt = -1;
    auto writeFrame = [&] {
#if GROWSIM_HAVE_RENDER
        if (!o.frames || framedAt == cycles) return;
        char name[32];
        std::snprintf(name, sizeof name, "frame-%06lld.png", (long long)frame++);
        const std::string path = (std::filesystem::path(*o.frames) / name).string();
        std::string reason;
        if (!WritePng(*task, o, settings, path, reason))
            Usage("--frames: cannot write " + path + ": " + reason);
        framedAt = cycles;
#endif
    };
    writeFrame();
    auto lastReport = std::chrono::steady_clock::now();
    // One progress line on standard error, rewritten in place.
    auto progress = [&](const char* end) {
        std::fprintf(stderr, "\rcycle %lld of %lld, %zu bodies%s", (long long)cycles,
                     (long long)o.cycles, task->BodyCount(), end);
    };
    while (cycles < o.cycles && task->HasActive()) {
        task->Step(energy);
        ++cycles;
        if (o.progress) {
            auto now = std::chrono::steady_clock::now();
            if (now - lastReport > std::chrono::milliseconds(200)) {
                progress("");
                lastReport = now;
            }
        }
        if (cycles % o.every == 0) writeFrame();
        if (limit > 0 && std::int64_t(task->BodyCount()) >= limit) {
            atLimit = true;
            break;
        }
    }
    writeFrame();                   // the last state, unless it has its frame already
    if (o.progress) progress("\n"); // the final count, then the line ends

    if (o.dump) {
        std::string text = Dump(*task, cycles, names, task->Random()).dump() + "\n";
        if (*o.dump == "-") {
            std::cout << text << std::flush;
        } else {
            if (int err = WriteFileAtomically(*o.dump, text))
                Usage("--dump: cannot write " + *o.dump + ": " + std::strerror(err));
        }
    }
    if (o.csv) {
        if (int err = WriteFileAtomically(*o.csv, BodiesCsv(*task, names)))
            Usage("--csv: cannot write " + *o.csv + ": " + std::strerror(err));
    }
#if GROWSIM_HAVE_RENDER
    if (o.png) {
        std::string reason;
        if (!WritePng(*task, o, settings, *o.png, reason))
            Usage("--png: cannot write " + *o.png + ": " + reason);
    }
#endif
    if (!o.dump || *o.dump != "-") {
        std::size_t active = 0, points = 0;
        for (const auto& b : task->Bodies) {
            active += b->Chromosome != nullptr;
            points += b->PointCount();
        }
        std::cout << "cycles=" << cycles << " bodies=" << task->BodyCount() << " active=" << active
                  << " points=" << points << " limit=" << (atLimit ? "yes" : "no") << '\n';
    }
    return 0;
}

int Check(int argc, char** argv) {
    if (argc < 3) Usage("check needs a chromosome file");
    if (argc > 3) Usage(std::string("unexpected argument ") + argv[3]);
    std::vector<std::string> names;
    LoadOrExit(argv[2], TSettings{}, names);
    for (const std::string& name : names)
        std::cout << EscapeControls(name) << '\n';
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) Usage("no command; see growsim-cli --help");
    const std::string command = argv[1];
    if (command == "--help" || command == "-h") {
        std::cout << kUsage;
        return 0;
    }
    if (command == "--version") {
        std::cout << "growsim-cli " << GROWSIM_VERSION << '\n';
        return 0;
    }
    if (command == "run") return Run(argc, argv);
    if (command == "check") return Check(argc, argv);
    Usage("unknown command " + command + "; see growsim-cli --help");
}
