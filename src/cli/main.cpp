// growsim-cli: runs a chromosome file without a window, as the window's timer would, and
// writes the final state, pictures and tables. This file reads the command line.
#include "cli/CommandLine.h"
#include "cli/RunOptions.h"
#include "cli/Sweep.h"
#include "common/MyFunc.h"
#include "common/TextEncoding.h"
#include "common/Version.h"
#include "model/Cromosome_u.h"
#if GROWSIM_HAVE_RENDER
#include "lang/Language.h"
#endif

#include <CLI/CLI.hpp>

#include <algorithm>
#include <atomic>
#include <cerrno>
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

const char* const kUsageHead =
    R"(Usage:
  growsim-cli run FILE.chr [options]   run cycles headless
  growsim-cli resume STATE [options]   go on from a state file written by --checkpoint
  growsim-cli check FILE.chr [--details | --json]
                                       load the file and list its chromosomes; with
                                       --details (a table) or --json, what was read of
                                       each, defaults included
  growsim-cli sweep PLAN.json --out DIR [--jobs N] [--task I --tasks N] [--threads T]
                    [--run-timeout S] [--progress]
                                       every run of a plan, N at a time (one per core)
  growsim-cli sweep-merge DIR          summary.csv and contact.png of a sweep's runs
  growsim-cli --help | --version
  growsim-cli --lang LANG COMMAND ...  a refused file's reasons in LANG: ru (as written, the
                                       default) or en; statuses, files, headers and keys
                                       stay the same

Options of run:
)";

const char* const kUsageTail =
    R"(Options of resume: those of run but --start, --energy, --max-bodies and --max-points, which
the state keeps; --cycles N is the cycle count to reach, counted from the run's start (the
state's own by default); a series the state kept goes on at its own step unless --every gives
another. The run ends bit for bit where the uninterrupted run ends.

Exit status: 0 success, 1 the file was rejected or could not be read, 2 a wrong command line
or an output that could not be written, 3 not enough memory to go on.
)";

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

// The edits (a letter put in, left out or changed) that make one word the other.
std::size_t EditDistance(const std::string& a, const std::string& b) {
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j)
        row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] != b[j - 1])});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// Arguments CLI11 left over: an unknown option, or one argument too many. An option a letter or
// two from one that `command` takes is named.
void RejectExtras(const CLI::App& command) {
    const std::vector<std::string> extras = command.remaining();
    if (extras.empty()) return;
    const std::string& first = extras.front();
    if (first.size() <= 1 || first[0] != '-') CommandLineError("unexpected argument " + first);
    const std::string given = first.substr(0, first.find('='));
    std::string nearest;
    std::size_t best = 3; // at most two edits away
    for (const CLI::Option* option : command.get_options())
        for (const std::string& name : option->get_lnames()) {
            const std::string known = name == "fit-each" ? "--fit" : "--" + name;
            const std::size_t d = EditDistance(given, known);
            if (d < best) best = d, nearest = known;
        }
    CommandLineError("unknown option " + first +
                     (nearest.empty() ? std::string() : "; did you mean " + nearest + "?"));
}

// What `growsim-cli COMMAND --help` prints: the command's lines of the usage, its options, and
// the exit status.
std::string CommandHelp(const std::string& command) {
    std::string text = "Usage:\n";
    const std::string head = kUsageHead;
    const std::string mine = "  growsim-cli " + command + " ";
    bool going = false;
    for (std::size_t at = 0, end; at < head.size(); at = end + 1) {
        end = head.find('\n', at);
        if (end == std::string::npos) end = head.size();
        const std::string line = head.substr(at, end - at);
        // Its own line, and the lines that go on from it (indented further).
        if (line.rfind(mine, 0) == 0)
            going = true;
        else if (line.rfind("  growsim-cli ", 0) == 0 || line.empty())
            going = false;
        if (going) text += line + '\n';
    }
    const std::string tail = kUsageTail;
    const std::size_t exits = tail.find("Exit status:");
    if (command == "run") text += "\nOptions of run:\n" + RunOptionsHelp() + '\n';
    if (command == "resume")
        text += "\n" + tail.substr(0, exits) + "Options of run:\n" + RunOptionsHelp() + '\n';
    return text + '\n' + tail.substr(exits);
}

// True when the arguments after the command ask for its help.
bool AsksForHelp(int argc, char** argv) {
    for (int i = 2; i < argc; ++i)
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) return true;
    return false;
}

} // namespace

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

// sweep PLAN.json --out DIR [--jobs N] [--task I --tasks N] [--threads T] [--run-timeout S]
// [--progress], and
// sweep-merge DIR.
static int SweepMain(int argc, char** argv) {
    CLI::App app("growsim-cli");
    app.set_help_flag();
    app.require_subcommand(1);
    TSweepOptions o;
    std::vector<std::string> plans, dirs;
    std::optional<std::string> jobs, threads, task, tasks, runTimeout;
    CLI::App* sweep = app.add_subcommand("sweep");
    sweep->set_help_flag();
    sweep->allow_extras();
    sweep->add_option("plan", plans);
    sweep->add_option("--out", o.Out);
    sweep->add_option("--jobs", jobs);
    sweep->add_option("--threads", threads);
    sweep->add_option("--task", task);
    sweep->add_option("--tasks", tasks);
    sweep->add_option("--run-timeout", runTimeout);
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
        RejectExtras(*merge);
        if (dirs.size() != 1) CommandLineError("sweep-merge needs one sweep folder");
        return SweepMergeCommand(dirs[0]);
    }
    RejectExtras(*sweep);
    if (plans.size() != 1) CommandLineError("sweep needs one plan file");
    o.Plan = plans[0];
    if (o.Out.empty()) CommandLineError("sweep needs --out DIR");
    const auto number = [](const std::optional<std::string>& text, const char* name, int least,
                           int& value) {
        if (text) value = WholeAtLeast(name, least, *text);
    };
    number(jobs, "--jobs", 1, o.Jobs);
    number(threads, "--threads", 1, o.Threads);
    number(task, "--task", 0, o.Task);
    number(tasks, "--tasks", 1, o.Tasks);
    number(runTimeout, "--run-timeout", 1, o.RunTimeout);
    if (task.has_value() != tasks.has_value())
        CommandLineError(task ? "--task needs --tasks" : "--tasks needs --task");
    if (tasks && o.Task >= o.Tasks)
        CommandLineError("--task takes 0 to " + std::to_string(o.Tasks - 1) + ", not " + *task);
    return SweepCommand(o);
}

// The language of the messages a person reads (a file refused, and why): --lang LANG, or
// --lang=LANG, wherever it stands; taken out of the arguments before the command is read.
// Exit statuses, files, CSV headers and JSON keys are the same in every language.
static std::vector<char*> TakeLanguage(int argc, char** argv) {
    std::vector<char*> rest(argv, argv + argc);
    std::string code;
    bool asked = false;
    for (std::size_t i = 1; i < rest.size();) {
        const std::string arg = rest[i];
        if (arg == "--") break;
        if (arg == "--lang" || arg.rfind("--lang=", 0) == 0) {
            const bool joined = arg != "--lang";
            if (!joined && i + 1 >= rest.size()) CommandLineError("--lang needs a language");
            code = joined ? arg.substr(7) : std::string(rest[i + 1]);
            asked = true;
            rest.erase(rest.begin() + std::ptrdiff_t(i),
                       rest.begin() + std::ptrdiff_t(i + (joined ? 1 : 2)));
            continue;
        }
        ++i;
    }
    if (!asked || code == "ru") return rest;
#if GROWSIM_HAVE_RENDER
    if (!KnownLanguages().contains(QString::fromStdString(code)))
        CommandLineError("--lang: unknown language " + code +
                         "; known: " + KnownLanguagesText().toStdString());
    SpeakLanguage(QString::fromStdString(code));
#else
    CommandLineError("--lang: unknown language " + code +
                     "; known: ru (this runner was built without the translations)");
#endif
    return rest;
}

static int Main(int argc, char** argv) {
    std::vector<char*> arguments = TakeLanguage(argc, argv);
    argc = int(arguments.size());
    arguments.push_back(nullptr);
    argv = arguments.data();
    if (argc < 2) CommandLineError("no command; see growsim-cli --help");
    const std::string command = argv[1];
    if (command == "--help" || command == "-h") {
        std::cout << kUsageHead << RunOptionsHelp() << '\n' << kUsageTail;
        return 0;
    }
    if (command == "--version") {
        std::cout << "growsim-cli " << kVersion << '\n';
        return 0;
    }
    const bool known = command == "run" || command == "resume" || command == "check" ||
                       command == "sweep" || command == "sweep-merge";
    if (!known) CommandLineError("unknown command " + command + "; see growsim-cli --help");
    if (AsksForHelp(argc, argv)) {
        std::cout << CommandHelp(command);
        return 0;
    }
    if (command == "sweep" || command == "sweep-merge") return SweepMain(argc, argv);

    CLI::App app("growsim-cli");
    app.set_help_flag();
    app.require_subcommand(1);
    TRunOptions options;
    TRunText text;
    CLI::App* run = app.add_subcommand("run");
    run->set_help_flag();
    run->allow_extras();
    AddRunOptions(*run, text);
    CLI::App* resume = app.add_subcommand("resume");
    resume->set_help_flag();
    resume->allow_extras();
    AddRunOptions(*resume, text);
    std::vector<std::string> checkFiles;
    bool details = false, asJson = false;
    CLI::App* check = app.add_subcommand("check");
    check->set_help_flag();
    check->allow_extras();
    check->add_option("file", checkFiles);
    check->add_flag("--details", details);
    check->add_flag("--json", asJson);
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
        RejectExtras(run->parsed() ? *run : *resume);
        CheckRunValues(options, text);
        return RunCommand(options);
    }
    RejectExtras(*check);
    if (checkFiles.empty()) CommandLineError("check needs a chromosome file");
    if (checkFiles.size() > 1) CommandLineError("unexpected argument " + checkFiles[1]);
    if (details && asJson) CommandLineError("check takes --details or --json, not both");
    return CheckCommand(checkFiles[0], details  ? TCheckOutput::Details
                                       : asJson ? TCheckOutput::Json
                                                : TCheckOutput::Names);
}

int main(int argc, char** argv) {
    // A closed standard output would hand its number to the first file opened, and the
    // summary would end up inside an output: refused before anything runs.
    if (::fcntl(STDOUT_FILENO, F_GETFD) < 0) {
        std::fprintf(stderr, "growsim-cli: cannot write standard output: it is closed\n");
        return 2;
    }
    // What the commands do not catch themselves (a thread or a system resource refused in a
    // library) ends the run as a want of memory does: one line, exit status 3.
    try {
        return Finished(Main(argc, argv));
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "growsim-cli: out of memory\n");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "growsim-cli: %s\n", EscapeControls(e.what()).c_str());
    }
    return 3;
}
