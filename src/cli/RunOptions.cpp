/*
 * Turns the text of the command line into checked settings by way of a table built on first use.
 * AddRunOptions binds a slot of TRunText to each row that is a real option, the parse that follows
 * fills the slots, and CheckRunValues walks the same rows and hands each given text to its row's
 * Apply. The row index is all that ties a slot to its option, so CheckRunValues needs a TRunText
 * that AddRunOptions has sized. RunOptionsHelp reads the rows too, but depends on neither of the
 * others.
 */
#include "cli/RunOptions.h"

#include "common/MyFunc.h"
#include "common/Settings.h"
#include "model/Cromosome_u.h"
#include "model/Tuning.h"

#include <CLI/CLI.hpp>

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

namespace growsim {

namespace {

// The kind decides which slot of TRunText a row uses: Values, Many or Flags. A HelpOnly row is
// bound to none, so it never counts as given and its Apply may be null.
enum class TKind {
    Value,    // takes a value
    Values,   // takes a value, and may be given again
    Flag,     // given or not
    HelpOnly, // a line of the help text that is no option of its own
};

// Apply is a plain function pointer, so the lambdas in the table can capture nothing: each gets
// the options as an argument and has to spell out its own option name for its messages.
struct TRow {
    const char* Name;
    const char* Value; // what the help calls its value; none for a flag
    TKind Kind;
    std::string Help; // its lines, the default in them
    bool Resume;      // resume takes it; else the state keeps it
    bool Listed;      // in the help text
    // Checks the value (a flag: "") and sets the options; none for a line of help.
    void (*Apply)(TRunOptions& o, const std::string& text);
};

std::string Number(std::int64_t n) {
    return std::to_string(n);
}

// A size in bytes: a whole number, or one followed by K, M, G or T (KiB to TiB); false for
// anything else, or past 2^64.
bool ParseByteSize(const std::string& text, std::uint64_t& bytes) {
    // Works on a copy, so that the unit letter can be taken off before the rest is read as a
    // number.
    std::string digits = text;
    unsigned shift = 0;
    if (!digits.empty()) {
        const char unit = digits.back();
        const std::string units = "KMGT";
        if (const auto at = units.find(char(std::toupper(unsigned(char(unit)))));
            at != std::string::npos) {
            // The place in "KMGT" gives the power of 1024: K is at 0 and shifts by 10, T is at 3
            // and shifts by 40. For "2G" the shift is 30 and the result 2 << 30, or 2147483648.
            shift = 10 * unsigned(at + 1);
            digits.pop_back();
        }
    }
    std::uint64_t n = 0;
    if (!ParseNumber(digits, n)) return false;
    // Tested before the shift, because bits shifted out of an unsigned number are lost without a
    // sign. With T the largest n let through is 16777215; 16777216T would be exactly 2^64 and is
    // refused.
    if (shift > 0 && n > (std::numeric_limits<std::uint64_t>::max() >> shift)) return false;
    // The caller's variable is written only here, so it keeps its value when the text is refused.
    bytes = n << shift;
    return true;
}

// Built once, at the first call, and the same vector is returned from then on. The order of the
// rows matters: it is the order of the help text, the order in which values are applied, and the
// index into TRunText.
const std::vector<TRow>& Rows() {
    using K = TKind;
    // Has to stand before the rows, whose help texts read it while they are built. A default
    // changed in TRunOptions thus shows in the help without an edit here.
    static const TRunOptions d; // the defaults
    // clang-format off
    static const std::vector<TRow> rows = {
        {"--cycles", "N", K::Value, "run at most N cycles (" + Number(d.Cycles) + ")", true, true,
         [](TRunOptions& o, const std::string& t) {
             o.Cycles = WholeAtLeast<std::int64_t>("--cycles", 0, t);
             // Kept apart from the number, so that a --cycles that repeats the default can still
             // be told from none at all.
             o.CyclesGiven = true;
         }},
        {"--start", "NAME", K::Value, "start from this chromosome (the first one in the file)", false, true,
         [](TRunOptions& o, const std::string& t) { o.Start = t; }},
        {"--energy", "E", K::Value, "energy per cycle, a whole number of 1 or more (" +
             Number(kDefaultEnergyPerCycle) + ", or the settings file's)", false, true,
         [](TRunOptions& o, const std::string& t) {
             o.Energy = WholeAtLeast<std::int32_t>("--energy", 1, t);
         }},
        {"--max-bodies", "M", K::Value, "stop once there are at least M bodies; 0: no limit (" +
             Number(kDefaultMaxItemsCount) + ", or the settings')", false, true,
         [](TRunOptions& o, const std::string& t) {
             // The lower bound is 0 and not 1, since 0 is the way to ask for no limit.
             o.MaxBodies = WholeAtLeast<std::int64_t>("--max-bodies", 0, t);
         }},
        {"--max-points", "P", K::Value, "stop once the bodies hold at least P points; 0: no limit (" +
             Number(d.MaxPoints) + ")", false, true,
         [](TRunOptions& o, const std::string& t) {
             o.MaxPoints = WholeAtLeast<std::int64_t>("--max-points", 0, t);
         }},
        {"--max-memory", "SIZE", K::Value, "end with exit status 3 where the run would take more than SIZE of\n"
             "memory: bytes, or with K, M, G or T (KiB to TiB); checked as the memory is\n"
             "taken, unlike the limits above, which are checked after each cycle (none)", true, true,
         [](TRunOptions& o, const std::string& t) {
             std::uint64_t bytes = 0;
             // Unlike the limits on bodies and points, 0 does not mean "no limit" here: it is
             // refused like text that is no size, and leaving the option out is how to have none.
             if (!ParseByteSize(t, bytes) || bytes == 0)
                 CommandLineError("--max-memory takes a size such as 512M or 2G, not " + t);
             o.MaxMemory = bytes;
         }},
        {"--settings", "PATH", K::Value, "take defaults from this settings file (read only)", true, true,
         [](TRunOptions& o, const std::string& t) { o.Settings = t; }},
        {"--dump", "PATH", K::Value, "write the final state as JSON; - is standard output", true, true,
         [](TRunOptions& o, const std::string& t) { o.Dump = t; }},
        {"--png", "PATH", K::Value, "write the final picture as PNG", true, true,
         [](TRunOptions& o, const std::string& t) { o.Png = t; }},
        {"--size", "WxH", K::Value, "picture size in pixels (" + Number(d.Width) + "x" +
             Number(d.Height) + ")", true, true,
         [](TRunOptions& o, const std::string& t) {
             if (!ParsePictureSize(t, o.Width, o.Height))
                 CommandLineError("--size takes WxH with W and H from 1 to " +
                                  std::to_string(kMaxPictureSide) + ", not " + t);
         }},
        {"--scale", "S", K::Value, "view scale for the picture (1.0)", true, true,
         [](TRunOptions& o, const std::string& t) {
             // Written as !(Scale > 0) so that a NaN, for which every comparison is false, is
             // refused along with zero and negative numbers; isfinite then refuses infinity.
             if (!ParseNumber(t, o.Scale) || !(o.Scale > 0) || !std::isfinite(o.Scale))
                 CommandLineError("--scale takes a positive number, not " + t);
         }},
        {"--wire", nullptr, K::Flag, "wire mode", true, true,
         [](TRunOptions& o, const std::string&) { o.Wire = true; }},
        {"--directions", nullptr, K::Flag, "direction marks", true, true,
         [](TRunOptions& o, const std::string&) { o.Directions = true; }},
        {"--fit", nullptr, K::Flag, "fit the whole colony into the pictures (instead of --scale); the frames\n"
             "all in the one view that fits the last of them", true, true,
         [](TRunOptions& o, const std::string&) { o.Fit = true; }},
        {"--fit each", nullptr, K::HelpOnly, "fit every frame to its own state instead", true, true, nullptr},
        // What "--fit each" becomes before parsing.
        {"--fit-each", nullptr, K::Flag, "", true, false,
         [](TRunOptions& o, const std::string&) { o.Fit = o.FitEach = true; }},
        {"--frames", "DIR", K::Value, "write frame-000000.png, ... into DIR: the start, every K cycles, the end", true, true,
         [](TRunOptions& o, const std::string& t) { o.Frames = t; }},
        {"--every", "K", K::Value, "cycles between frames (" + Number(d.Every) + ")", true, true,
         [](TRunOptions& o, const std::string& t) {
             o.Every = WholeAtLeast<std::int64_t>("--every", 1, t);
             // Records that the option was there, which the number cannot tell when it equals the
             // default.
             o.EveryGiven = true;
         }},
        {"--csv", "PATH", K::Value, "one row per body of the final state, with a header row; - is standard output", true, true,
         [](TRunOptions& o, const std::string& t) { o.Csv = t; }},
        {"--series", "PATH", K::Value, "the counts cycle by cycle as CSV: the start, every K cycles, the end;\n"
             "- is standard output", true, true,
         [](TRunOptions& o, const std::string& t) { o.Series = t; }},
        {"--plot", "PATH", K::Value, "the population chart of those counts, PATH.png or PATH.svg, at --size", true, true,
         [](TRunOptions& o, const std::string& t) { o.Plot = t; }},
        {"--result", "PATH", K::Value, "write where the run ended as JSON: cycles, bodies, active, points,\n"
             "limit, and why it stopped", true, true,
         [](TRunOptions& o, const std::string& t) {
             if (t == "-") CommandLineError("--result takes a file, not - (standard output)");
             o.Result = t;
         }},
        {"--lineage", "PATH", K::Values, "every body ever made, with its parent, birth, end and generation: as\n"
             "CSV, or as a Newick tree where PATH ends in .nwk; - is CSV on standard\n"
             "output; may be given twice (a table and a tree)", true, true,
         [](TRunOptions& o, const std::string& t) {
             if (t.empty()) CommandLineError("--lineage: empty path");
             // Adds to the list where the other rows overwrite: Apply is called once for each
             // --lineage, in the order they were given.
             o.Lineage.push_back(t);
         }},
        {"--progress", nullptr, K::Flag, "a progress line on standard error while running", true, true,
         [](TRunOptions& o, const std::string&) { o.Progress = true; }},
        {"--threads", "N", K::Value, "grow and draw on N threads, 1 or more (one per core); the result is the\n"
             "same for every N", true, true,
         [](TRunOptions& o, const std::string& t) {
             o.Threads = WholeAtLeast<int>("--threads", 1, t);
         }},
        {"--parallel-from", "P", K::Value, "grow on the threads only once the active bodies hold P points or more\n(" +
             Number(std::int64_t(DefaultParallelGrowthFrom(2))) + " on 2 threads, " +
             Number(std::int64_t(DefaultParallelGrowthFrom(3))) + " on 3, " +
             Number(std::int64_t(DefaultParallelGrowthFrom(4))) + " on 4, " +
             Number(std::int64_t(DefaultParallelGrowthFrom(5))) + " on more; 0: always)", true, true,
         [](TRunOptions& o, const std::string& t) {
             o.ParallelFrom = WholeAtLeast<std::int64_t>("--parallel-from", 0, t);
         }},
        {"--lanes", "W", K::Value, "move up to W points at a time: 1, 2, 4 or 8 (the fastest the processor\n"
             "has, measured at the first cycle; GROWSIM_MAX_LANES=W hides the wider\n"
             "ones); the result is the same for every W", true, true,
         [](TRunOptions& o, const std::string& t) {
             // The order counts: SetGrowthLanes is asked only once the text has parsed, so it gets
             // the number from this option. A width it turns down ends in the same message as text
             // that is no number.
             if (!ParseNumber(t, o.Lanes) || !SetGrowthLanes(o.Lanes))
                 CommandLineError("--lanes takes 1, 2, 4 or 8, as wide as the processor has (" +
                                  std::to_string(WidestGrowthLanes()) + "), not " + t);
         }},
        {"--checkpoint", "PATH", K::Value, "write the whole state to PATH every K cycles (with --checkpoint-every),\n"
             "each time whole or not at all", true, true,
         [](TRunOptions& o, const std::string& t) {
             // A checkpoint is a file written whole each time, never standard output.
             if (t == "-") CommandLineError("--checkpoint takes a file, not - (standard output)");
             o.Checkpoint = t;
         }},
        {"--checkpoint-every", "K", K::Value, "", true, true,
         [](TRunOptions& o, const std::string& t) {
             // The minimum of 1 lets CheckRunValues take a value above 0 as the sign that this
             // option was given.
             o.CheckpointEvery = WholeAtLeast<std::int64_t>("--checkpoint-every", 1, t);
         }},
    };
    // clang-format on
    return rows;
}

} // namespace

std::string RunOptionsHelp() {
    // A name shorter than this is padded to it: "--cycles N" has 10 characters and gets 8 spaces.
    // A name of 18 or more gets a single space, and its help starts further right.
    constexpr std::size_t kColumn = 18; // where the help starts, after the two-space indent
    std::string text;
    for (const TRow& row : Rows()) {
        if (!row.Listed) continue;
        std::string name = row.Name;
        if (row.Value) name += std::string(" ") + row.Value;
        text += "  " + name;
        // A row without help, such as --checkpoint-every, still shows its name; the line ends
        // there, with no trailing spaces.
        if (row.Help.empty()) {
            text += '\n';
            continue;
        }
        text += std::string(name.size() < kColumn ? kColumn - name.size() : 1, ' ');
        for (std::size_t start = 0;;) {
            const std::size_t end = row.Help.find('\n', start);
            // On the last line end is npos, and the huge length that end - start then gives is cut
            // by substr to what is left of the text.
            text += row.Help.substr(start, end - start) + '\n';
            if (end == std::string::npos) break;
            // Lines after the first are indented by 20, the two-space indent and the column
            // together, to stand under the first.
            text += std::string(2 + kColumn, ' ');
            start = end + 1;
        }
    }
    return text;
}

void AddRunOptions(CLI::App& command, TRunText& text) {
    const std::vector<TRow>& rows = Rows();
    // All three are sized before any option is bound, since the parser keeps references to their
    // elements until it runs; growing one later could leave those dangling. For the same reason
    // text must outlive the parse.
    text.Values.resize(rows.size());
    text.Flags.resize(rows.size(), false);
    text.Many.resize(rows.size());
    // Bound to a list, so that a second file name gets through the parser and CheckRunValues can
    // name it in its message.
    command.add_option("file", text.Files);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].Kind == TKind::Value) command.add_option(rows[i].Name, text.Values[i]);
        // An option bound to a vector would otherwise go on taking the words after its value. With
        // extra arguments off, in "--lineage a.csv colony" the last word is left to be the file.
        if (rows[i].Kind == TKind::Values)
            command.add_option(rows[i].Name, text.Many[i])->allow_extra_args(false);
        if (rows[i].Kind == TKind::Flag) command.add_flag(rows[i].Name, text.Flags[i]);
    }
}

// The caller sets o.Resume beforehand, as no row does. The checks rely on CommandLineError not
// returning: Files[0] is read below without another test for an empty list.
void CheckRunValues(TRunOptions& o, const TRunText& text) {
    if (text.Files.empty())
        CommandLineError(o.Resume ? "resume needs a state file" : "run needs a chromosome file");
    const std::vector<TRow>& rows = Rows();
    const auto given = [&](std::size_t i) {
        if (rows[i].Kind == TKind::Values) return !text.Many[i].empty();
        return rows[i].Kind == TKind::Value ? text.Values[i].has_value() : text.Flags[i];
    };
    if (o.Resume) {
        // What the run was started with stays as the state keeps it.
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (!rows[i].Resume && given(i))
                CommandLineError(std::string(rows[i].Name) +
                                 " is kept by the state file; resume takes no " + rows[i].Name);
    }
    if (text.Files.size() > 1) CommandLineError("unexpected argument " + text.Files[1]);
    o.File = text.Files[0];
    // Comes before the rows are applied, so a bad value in the environment is reported ahead of
    // anything the --lanes row has to say.
    if (!GrowthLanesHiddenAboveValid())
        CommandLineError(std::string("GROWSIM_MAX_LANES takes 1, 2, 4 or 8, not ") +
                         std::getenv("GROWSIM_MAX_LANES"));
    // With several wrong values, the one reported belongs to the earliest row of the table, not to
    // the first on the command line.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].Kind == TKind::Values) {
            for (const std::string& value : text.Many[i])
                rows[i].Apply(o, value);
        } else if (given(i)) {
            rows[i].Apply(o, rows[i].Kind == TKind::Value ? *text.Values[i] : "");
        }
    }
    // The two options go together or not at all. With --checkpoint alone this compares true with
    // false and the first message is given; with both or neither the sides are equal.
    if (o.Checkpoint.has_value() != (o.CheckpointEvery > 0))
        CommandLineError(o.Checkpoint ? "--checkpoint needs --checkpoint-every"
                                      : "--checkpoint-every needs --checkpoint");
}

} // namespace growsim
