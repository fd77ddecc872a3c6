// The runner's parameter sweeps: a plan's runs, each `growsim-cli run` as a process of its own
// (so each is exactly that run, and a crash or a refusal stays within it), several at a time,
// a share of them for one task of an array job, every run's results in its own folder, and the
// table and contact sheet of all of them.
#include "cli/Sweep.h"

#include "cli/CommandLine.h"
#include "cli/DumpWriters.h"
#include "cli/SeriesTable.h"
#include "cli/SweepPlan.h"
#include "common/IniFile.h"
#include "common/MyFunc.h"
#include "common/Settings.h"
#include "common/WholeFiles.h"
#include "common/Workers.h"

#if GROWSIM_HAVE_RENDER
#include "cli/ContactSheet.h"
#include "cli/Offscreen.h"
#endif

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <iostream>
#include <map>
#include <set>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace growsim {

namespace {

namespace fs = std::filesystem;
using json = nlohmann::ordered_json;

constexpr const char* kRunFile = "run.json";
constexpr const char* kCheckpointFile = "checkpoint.gstate";
constexpr const char* kResultFile = ".result.json";  // the run's own record of its end
constexpr const char* kPlanFile = "sweep-plan.json"; // the plan the folder's runs are of
// When the run's present part started, and the seconds of the parts before it up to the
// checkpoint it goes on from.
constexpr const char* kPartFile = ".part.json";

// The columns of summary.csv, each a key of a run's record.
// The table's columns; new ones go at the end. "resumed": the run went on from a checkpoint
// of a sweep stopped before ("seconds" then counts its parts up to that checkpoint too).
constexpr const char* kRecordKeys[] = {"run",        "file",   "start",      "cycles",  "energy",
                                       "max_bodies", "status", "cycles_run", "bodies",  "active",
                                       "points",     "limit",  "seconds",    "message", "resumed"};

std::string RunName(std::size_t index) {
    char name[32];
    std::snprintf(name, sizeof name, "%06zu", index);
    return name;
}

std::string SelfPath() {
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string("growsim-cli") : self.string();
}

// The command line of one run, as `growsim-cli run` takes it (or `resume` from its last
// checkpoint).
std::vector<std::string> RunArguments(const TPlan& plan, const TRunValues& v, const fs::path& dir,
                                      int threads, bool resume) {
    std::vector<std::string> a{SelfPath()};
    if (resume) {
        a.insert(a.end(), {"resume", (dir / kCheckpointFile).string()});
    } else {
        a.insert(a.end(), {"run", (plan.Folder / v.File).string()});
        if (v.Start) a.insert(a.end(), {"--start", *v.Start});
        if (v.Energy) a.insert(a.end(), {"--energy", std::to_string(*v.Energy)});
        if (v.MaxBodies) a.insert(a.end(), {"--max-bodies", std::to_string(*v.MaxBodies)});
    }
    a.insert(a.end(), {"--cycles", std::to_string(v.Cycles), "--threads", std::to_string(threads),
                       "--result", (dir / kResultFile).string()});
    if (plan.Settings) a.insert(a.end(), {"--settings", *plan.Settings});
    if (plan.Outputs.count("dump")) a.insert(a.end(), {"--dump", (dir / "dump.json").string()});
    if (plan.Outputs.count("png")) {
        a.insert(a.end(), {"--png", (dir / "final.png").string()});
        if (plan.Size) a.insert(a.end(), {"--size", *plan.Size});
        if (plan.Fit) a.push_back("--fit");
        if (plan.Wire) a.push_back("--wire");
        if (plan.Directions) a.push_back("--directions");
    }
    if (plan.Outputs.count("series"))
        a.insert(a.end(), {"--series", (dir / "series.csv").string()});
    if (plan.Outputs.count("csv")) a.insert(a.end(), {"--csv", (dir / "bodies.csv").string()});
    if (plan.Outputs.count("lineage"))
        a.insert(a.end(), {"--lineage", (dir / "lineage.csv").string(), "--lineage",
                           (dir / "lineage.nwk").string()});
    if (plan.Every != 1) a.insert(a.end(), {"--every", std::to_string(plan.Every)});
    if (plan.CheckpointEvery > 0)
        a.insert(a.end(), {"--checkpoint", (dir / kCheckpointFile).string(), "--checkpoint-every",
                           std::to_string(plan.CheckpointEvery)});
    return a;
}

// Whether the run's record says it ended ok: such a run is done. A damaged record is not.
bool EndedOk(const fs::path& dir) {
    std::string done;
    if (ReadWholeFile((dir / kRunFile).string(), done)) return false;
    const json record = ParseRecord(done);
    return record.is_object() && record.contains("status") && record["status"] == "ok";
}

// Seconds since the epoch, as file times count them.
double WallSeconds(const timespec& t) {
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}
double WallNow() {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return WallSeconds(now);
}

// The seconds the run's earlier parts took to reach the checkpoint it now goes on from: a part
// stopped after it wrote the checkpoint counts up to the checkpoint's time, and one that wrote
// none adds nothing (its work is done again). 0 for a run that starts from cycle 0.
double SecondsBefore(const fs::path& dir, bool resume) {
    std::string text;
    struct stat checkpoint {};
    if (!resume || ReadWholeFile((dir / kPartFile).string(), text) ||
        ::stat((dir / kCheckpointFile).c_str(), &checkpoint) != 0)
        return 0.0;
    const json part = ParseRecord(text);
    if (!part.is_object() || !part.contains("started") || !part["started"].is_number() ||
        !part.contains("before") || !part["before"].is_number())
        return 0.0;
    const double started = part["started"].get<double>(), before = part["before"].get<double>();
    if (!(before >= 0.0 && before < 1e12)) return 0.0;
    const double written = WallSeconds(checkpoint.st_mtim);
    return written > started && written - started < 1e12 ? before + (written - started) : before;
}

// A run under way: its process and where its two outputs go.
struct TChild {
    pid_t Pid;
    TRunValues Values;
    fs::path Dir;
    std::chrono::steady_clock::time_point Started;
    double Before; // seconds of the parts before this one (SecondsBefore)
    bool Resumed;  // from the checkpoint a killed sweep left
    bool Killed;   // for running past the time limit
    int Lock;      // the run's lock, held while it runs; -1: none could be taken
};

// The run's lock, taken before it starts and held until its record is written, so that two
// sweeps in one folder (or overlapping tasks) never run one run at once. -1 with `taken`
// false: another sweep holds it; -1 with `taken` true: the folder takes no lock (the run goes
// on without).
int LockRun(const fs::path& dir, bool& taken) {
    taken = true;
    const int fd = ::open((dir / ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return -1;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return fd;
    const int err = errno;
    ::close(fd);
    taken = err != EWOULDBLOCK;
    return -1;
}

// The next run to end, as waitpid(-1) gives it; with a time limit (seconds, 0: none) a run that
// passes it is killed first, and ends so.
pid_t WaitForARun(std::map<pid_t, TChild>& running, std::int64_t timeout, int& status) {
    if (timeout <= 0) return ::waitpid(-1, &status, 0);
    for (;;) {
        const pid_t pid = ::waitpid(-1, &status, WNOHANG);
        if (pid != 0) return pid;
        const auto now = std::chrono::steady_clock::now();
        for (auto& [id, child] : running)
            if (!child.Killed && now - child.Started >= std::chrono::seconds(timeout)) {
                ::kill(id, SIGKILL);
                child.Killed = true;
            }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

pid_t Spawn(const std::vector<std::string>& args, const fs::path& out, const fs::path& err) {
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    // The child: it ends with the sweep, its two outputs in files of its own.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent) ::_exit(127);
    const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const int in = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (o < 0 || e < 0 || in < 0 || ::dup2(o, 1) < 0 || ::dup2(e, 2) < 0 || ::dup2(in, 0) < 0)
        ::_exit(126);
    // The very program that runs the sweep, even where its file has been replaced or removed
    // since (an update while a long sweep runs); by its path only without /proc.
    ::execv("/proc/self/exe", argv.data());
    ::execv(argv[0], argv.data());
    ::_exit(127);
}

std::string FirstLine(const std::string& text) {
    return text.substr(0, text.find('\n'));
}

// The runner's defaults for what the plan leaves out: the settings file's, or the built-in.
TSettings PlanSettings(const TPlan& plan) {
    TSettings s;
    if (plan.Settings) s.ReadFrom(TIniFile(*plan.Settings));
    return s;
}

json RunRecord(const TSettings& defaults, const TRunValues& v, std::size_t total) {
    json r;
    r["run"] = v.Index;
    r["of"] = total;
    r["file"] = v.File;
    r["start"] = v.Start ? json(*v.Start) : json();
    r["cycles"] = v.Cycles;
    r["energy"] = v.Energy.value_or(defaults.EnergyPerCycle);
    r["max_bodies"] = v.MaxBodies.value_or(defaults.MaxItemsCount);
    return r;
}

// What a finished process tells of its run, into its record: the end the run wrote (--result),
// or why there is none.
void Finish(json& r, int status, const std::string& result, const std::string& err,
            double seconds) {
    r["seconds"] = std::round(seconds * 1000.0) / 1000.0;
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
        const json end = ParseRecord(result);
        try {
            r["cycles_run"] = end.at("cycles").get<std::int64_t>();
            r["bodies"] = end.at("bodies").get<std::int64_t>();
            r["active"] = end.at("active").get<std::int64_t>();
            r["points"] = end.at("points").get<std::int64_t>();
            r["limit"] = end.at("limit").get<std::string>();
            r["stop"] = end.at("stop").get<std::string>();
            if (end.contains("picture_scale") && end["picture_scale"].is_number())
                r["picture_scale"] = end["picture_scale"];
            r["status"] = "ok";
            r["message"] = "";
        } catch (const json::exception&) {
            for (const char* key :
                 {"cycles_run", "bodies", "active", "points", "limit", "stop", "picture_scale"})
                r.erase(key);
            r["status"] = "failed";
            r["message"] = "the run wrote no record of its end";
        }
        return;
    }
    r["status"] = "failed";
    if (WIFSIGNALED(status))
        r["message"] = std::string("ended by signal ") + std::to_string(WTERMSIG(status)) + " (" +
                       strsignal(WTERMSIG(status)) + ")";
    else
        r["message"] = FirstLine(err).empty() ? "exit status " + std::to_string(WEXITSTATUS(status))
                                              : FirstLine(err);
}

std::string FieldText(const json& v) {
    if (v.is_null()) return "";
    if (v.is_string()) return v.get<std::string>();
    return v.dump();
}

#if GROWSIM_HAVE_RENDER
// The contact sheet's cells: each run's final picture, its scale as its record keeps it, and a
// label of its number and the values that vary.
std::vector<TSheetCell> SheetCells(const std::vector<json>& records, const fs::path& dir) {
    static const char* const kVarying[] = {"file", "start", "cycles", "energy", "max_bodies"};
    std::vector<const char*> varying;
    for (const char* key : kVarying) {
        std::set<std::string> seen;
        for (const json& r : records)
            seen.insert(r[key].dump());
        if (seen.size() > 1) varying.push_back(key);
    }
    std::vector<TSheetCell> cells;
    for (const json& r : records) {
        TSheetCell cell;
        const std::size_t index = r["run"].get<std::size_t>();
        cell.Picture = (dir / "runs" / RunName(index) / "final.png").string();
        if (r.contains("picture_scale") && r["picture_scale"].is_number()) {
            const double scale = r["picture_scale"].get<double>();
            if (scale > 0.0 && std::isfinite(scale)) cell.Scale = scale;
        }
        cell.Label = RunName(index);
        for (const char* key : varying)
            cell.Label += std::string(" ") + key + "=" + FieldText(r[key]);
        if (r["status"] != "ok") cell.Label += " (failed)";
        cells.push_back(std::move(cell));
    }
    return cells;
}
#endif

// summary.csv and contact.png from the runs' records. 0 when every run of the sweep is done
// and ok, 1 when some failed or are not done yet.
int Merge(const fs::path& dir) {
    std::vector<json> records;
    std::size_t total = 0;
    std::error_code ec;
    if (!fs::is_directory(dir / "runs", ec))
        CommandLineError("sweep-merge: " + (dir / "runs").string() + " is not a folder");
    std::vector<fs::path> runs;
    for (const auto& entry : fs::directory_iterator(dir / "runs", ec))
        if (entry.is_directory()) runs.push_back(entry.path());
    std::sort(runs.begin(), runs.end());
    for (const fs::path& run : runs) {
        std::string text;
        if (ReadWholeFile((run / kRunFile).string(), text)) continue; // not done yet
        const std::string damaged = "sweep-merge: " + (run / kRunFile).string() + " is damaged";
        json r = ParseRecord(text);
        // A record names its run and its sweep's size and says how it ended; the rest may be
        // missing (null in the table).
        if (!r.is_object() || !r.contains("run") || !r["run"].is_number_unsigned() ||
            !r.contains("of") || !r["of"].is_number_unsigned() ||
            r["run"].get<std::size_t>() >= r["of"].get<std::size_t>() || !r.contains("status") ||
            !r["status"].is_string())
            CommandLineError(damaged);
        for (const char* key : kRecordKeys)
            if (!r.contains(key)) r[key] = nullptr;
        total = std::max(total, r["of"].get<std::size_t>());
        records.push_back(std::move(r));
    }
    if (records.empty()) {
        // Nothing to gather: no table is written, and the merge has not succeeded.
        std::cerr << "growsim-cli: sweep-merge: no run in " << (dir / "runs").string()
                  << " is done yet\n";
        return 1;
    }
    std::string csv;
    for (const char* key : kRecordKeys)
        csv += std::string(csv.empty() ? "" : ",") + key;
    csv += "\n";
    bool allOk = true;
    for (const json& r : records) {
        std::string row;
        for (const char* key : kRecordKeys) {
            if (!row.empty()) row += ",";
            row += CsvField(FieldText(r[key]));
        }
        csv += row + "\n";
        allOk = allOk && r["status"] == "ok";
    }
    if (int err = WriteFileAtomically((dir / "summary.csv").string(), csv))
        CommandLineError("cannot write " + (dir / "summary.csv").string() + ": " +
                         std::strerror(err));
    // The runs' series in one table, for a script that reads one file.
    std::vector<std::pair<std::size_t, std::string>> runSeries;
    for (const json& r : records) {
        const std::size_t run = r["run"].get<std::size_t>();
        std::string text;
        if (!ReadWholeFile((dir / "runs" / RunName(run) / "series.csv").string(), text))
            runSeries.emplace_back(run, std::move(text));
    }
    if (const std::string series = MergeSeries(runSeries); !series.empty())
        if (int err = WriteFileAtomically((dir / "series.csv").string(), series))
            CommandLineError("cannot write " + (dir / "series.csv").string() + ": " +
                             std::strerror(err));
#if GROWSIM_HAVE_RENDER
    {
        const auto application = OffscreenApplication(); // the labels' text
        // The scale its plan asks for, as the folder keeps the plan.
        std::string planText;
        bool common = false;
        if (!ReadWholeFile((dir / kPlanFile).string(), planText)) {
            const json plan = ParseRecord(planText);
            common = plan.is_object() && plan.contains("contact_scale") &&
                     plan["contact_scale"] == "common";
        }
        QByteArray png;
        if (ContactSheet(SheetCells(records, dir), common, png)) {
            if (int err =
                    WriteFileAtomically((dir / "contact.png").string(),
                                        std::string_view(png.constData(), std::size_t(png.size()))))
                CommandLineError("cannot write " + (dir / "contact.png").string() + ": " +
                                 std::strerror(err));
        }
    }
#endif
    if (records.size() < total) {
        // Which, so that the task that has them can be submitted again (a run's task is its
        // number modulo the task count).
        std::vector<bool> done(total, false);
        for (const json& r : records)
            done[r["run"].get<std::size_t>()] = true;
        std::string which;
        std::size_t named = 0;
        for (std::size_t run = 0; run < total; ++run) {
            if (done[run]) continue;
            if (named++ == 10) {
                which += ", ...";
                break;
            }
            which += (which.empty() ? "" : ", ") + std::to_string(run);
        }
        std::cerr << "growsim-cli: " << total - records.size() << " of " << total
                  << " runs are not done yet: " << which << '\n';
        return 1;
    }
    return allOk ? 0 : 1;
}

} // namespace

int SweepCommand(const TSweepOptions& o) {
    const TPlan plan = ReadPlan(o.Plan);
    const TSettings defaults = PlanSettings(plan);
    const fs::path out = o.Out;
    std::error_code ec;
    fs::create_directories(out / "runs", ec);
    if (ec || ::access((out / "runs").c_str(), W_OK) != 0)
        CommandLineError("--out: cannot write into " + (out / "runs").string() +
                         (ec ? ": " + ec.message() : std::string()));
    // A folder's runs are of one plan: an edited plan, or another sweep's, would mix results
    // of other values into its table.
    const std::string described = PlanRecord(plan).dump(2) + "\n";
    const fs::path planFile = out / kPlanFile;
    std::string before;
    if (ReadWholeFile(planFile.string(), before) == 0) {
        if (before != described)
            CommandLineError("--out: " + out.string() + " holds the runs of another plan (" +
                             planFile.string() + "); give a folder of its own");
    } else if (int err = WriteFileAtomically(planFile.string(), described)) {
        CommandLineError("cannot write " + planFile.string() + ": " + std::strerror(err));
    }
    const std::size_t total = plan.RunCount();
    std::vector<TRunValues> todo;
    bool allOk = true;
    for (std::size_t i = 0; i < total; ++i) {
        if (o.Tasks > 0 && i % std::size_t(o.Tasks) != std::size_t(o.Task)) continue;
        const fs::path dir = out / "runs" / RunName(i);
        // Done and ok before: skipped. A run that failed, ran out of time or left a damaged
        // record is run again (from its checkpoint where it has one): what failed it may be
        // gone (a full disk, a replaced program, a time limit raised); its record stays until
        // the new one takes its place.
        if (EndedOk(dir)) continue;
        todo.push_back(RunAt(plan, i));
    }
    // The cores this process may use, counted as the worker threads count them.
    const std::size_t jobs = o.Jobs > 0 ? std::size_t(o.Jobs) : std::size_t(CoreCount());
    const int threads = o.Threads > 0 ? o.Threads : 1;
    const std::int64_t timeout = o.RunTimeout > 0 ? o.RunTimeout : plan.RunTimeout;
    std::map<pid_t, TChild> running;
    std::size_t next = 0, finished = 0;
    while (next < todo.size() || !running.empty()) {
        while (next < todo.size() && running.size() < jobs) {
            const TRunValues& v = todo[next++];
            const fs::path dir = out / "runs" / RunName(v.Index);
            fs::create_directories(dir, ec);
            bool taken = false;
            const int lock = LockRun(dir, taken);
            if (!taken) { // under way in another sweep: left to it, and not ok here
                allOk = false;
                if (o.Progress)
                    std::cerr << "run " << RunName(v.Index) << ": under way in another sweep\n";
                continue;
            }
            if (EndedOk(dir)) { // done meanwhile by another sweep
                if (lock >= 0) ::close(lock);
                continue;
            }
            const bool resume = plan.CheckpointEvery > 0 && fs::exists(dir / kCheckpointFile);
            const double before = SecondsBefore(dir, resume);
            json part;
            part["started"] = WallNow();
            part["before"] = before;
            if (int err = WriteFileAtomically((dir / kPartFile).string(), part.dump() + "\n"))
                CommandLineError("cannot write " + (dir / kPartFile).string() + ": " +
                                 std::strerror(err));
            const pid_t pid = Spawn(RunArguments(plan, v, dir, threads, resume), dir / ".run.out",
                                    dir / ".run.err");
            if (pid < 0)
                CommandLineError(std::string("cannot start a run: ") + std::strerror(errno));
            running.emplace(pid, TChild{pid, v, dir, std::chrono::steady_clock::now(), before,
                                        resume, false, lock});
        }
        if (running.empty()) continue; // every run left was another sweep's
        int status = 0;
        const pid_t pid = WaitForARun(running, timeout, status);
        if (pid < 0) {
            if (errno == EINTR) continue;
            CommandLineError(std::string("waiting for a run: ") + std::strerror(errno));
        }
        const auto it = running.find(pid);
        if (it == running.end()) continue;
        const TChild child = it->second;
        running.erase(it);
        const double seconds =
            child.Before +
            std::chrono::duration<double>(std::chrono::steady_clock::now() - child.Started).count();
        std::string resultText, stderrText;
        (void)ReadWholeFile((child.Dir / kResultFile).string(), resultText);
        (void)ReadWholeFile((child.Dir / ".run.err").string(), stderrText);
        // A checkpoint that `resume` refuses (damaged since it was written): the run starts
        // over from cycle 0 rather than fail for good.
        if (child.Resumed && WIFEXITED(status) && WEXITSTATUS(status) == 1) {
            fs::remove(child.Dir / kCheckpointFile, ec);
            if (child.Lock >= 0) ::close(child.Lock);
            todo.push_back(child.Values);
            continue;
        }
        json record = RunRecord(defaults, child.Values, total);
        Finish(record, status, resultText, stderrText, seconds);
        const bool timedOut = child.Killed;
        if (timedOut) {
            for (const char* key :
                 {"cycles_run", "bodies", "active", "points", "limit", "stop", "picture_scale"})
                record.erase(key);
            record["status"] = "timeout";
            record["message"] =
                "stopped after the time limit of " + std::to_string(timeout) + " s a run";
        }
        record["resumed"] = child.Resumed;
        if (int err = WriteFileAtomically((child.Dir / kRunFile).string(), record.dump(2) + "\n"))
            CommandLineError("cannot write " + (child.Dir / kRunFile).string() + ": " +
                             std::strerror(err));
        // The record is the run's end: what was only there to get it there goes.
        fs::remove(child.Dir / ".run.out", ec);
        fs::remove(child.Dir / ".run.err", ec);
        fs::remove(child.Dir / kResultFile, ec);
        // A run stopped for its time goes on from its checkpoint when it is run again.
        if (!timedOut) {
            fs::remove(child.Dir / kCheckpointFile, ec);
            fs::remove(child.Dir / kPartFile, ec);
        }
        if (child.Lock >= 0) ::close(child.Lock);
        allOk = allOk && record["status"] == "ok";
        ++finished;
        if (o.Progress)
            std::cerr << "run " << RunName(child.Values.Index) << ": "
                      << FieldText(record["status"]) << ", " << FieldText(record["seconds"])
                      << " s (" << finished << " of " << todo.size() << ")\n";
    }
    // The sweep's table and sheet once every run of it is done.
    bool everyRun = true;
    for (std::size_t i = 0; i < total && everyRun; ++i)
        everyRun = fs::exists(out / "runs" / RunName(i) / kRunFile);
    if (everyRun) return Merge(out);
    return allOk ? 0 : 1;
}

int SweepMergeCommand(const std::string& dir) {
    return Merge(dir);
}

} // namespace growsim
