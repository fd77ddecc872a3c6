/*
 * Turns the text of a sweep plan into a checked TPlan, gives the values of one run from its
 * number, and writes the plan back as JSON for comparison. ReadPlan does the checking: the small
 * helpers above it each refuse a bad value by ending the program, so a TPlan it returns has no
 * empty list and no more than kMaxRuns runs. RunAt and PlanRecord rely on that and check nothing
 * again. ParseRecord stands apart: it reads JSON a sweep wrote, and answers bad text with a
 * discarded value instead of ending the program.
 */
#include "cli/SweepPlan.h"

#include "cli/CommandLine.h"
#include "common/MyFunc.h"
#include "common/WholeFiles.h"

#include <algorithm>
#include <string_view>

namespace growsim {

namespace {

namespace fs = std::filesystem;
using json = TSweepJson;

// Does not return, so the checks below need no else branch: the code after a failed check is never
// reached.
[[noreturn]] void BadPlan(const std::string& plan, const std::string& what) {
    CommandLineError(plan + ": " + what);
}

// A list of the plan, each value checked by `one`.
template <typename T, typename One>
std::vector<T> ListOf(const std::string& name, const json& value, const std::string& plan,
                      One one) {
    if (!value.is_array()) BadPlan(plan, "\"" + name + "\" must be a list");
    // An empty list would make the product of the lengths 0, and RunAt takes remainders by these
    // lengths.
    if (value.empty()) BadPlan(plan, "\"" + name + "\" is an empty list");
    std::vector<T> list;
    for (const json& v : value)
        list.push_back(one(v));
    return list;
}

std::int64_t WholeNumber(const std::string& name, const json& v, const std::string& plan,
                         std::int64_t least) {
    // The type is tested first, so get is called only on an integer: 100.0 and "100" are both
    // refused. JSON integers from 2^63 up to 2^64 - 1 count as integers too, but come out of get
    // negative and so fall below `least`, which is 0 or 1 for the callers here.
    if (!v.is_number_integer() || v.get<std::int64_t>() < least)
        BadPlan(plan, "\"" + name + "\" takes whole numbers of " + std::to_string(least) +
                          " or more, not " + v.dump());
    return v.get<std::int64_t>();
}

// How deep the arrays and objects of JSON text nest (strings, and comments where `comments`,
// passed over). A plan, a run's record or its end nests two levels deep; the error messages
// write values back out, and a value nested hundreds of thousands deep would exhaust the stack
// there, so a reader refuses text nested deeper than kMaxNesting before it parses.
constexpr std::size_t kMaxNesting = 64;
// Counts brackets in one pass without recursion, so the depth of the text costs no stack here.
// {"a": [1, [2]]} gives 3. The text need not be valid JSON; what is malformed is left for the
// parser to refuse.
std::size_t Nesting(std::string_view text, bool comments = false) {
    std::size_t depth = 0, most = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"') {
            // Stops on the closing quote. A backslash skips the character after it, so an escaped
            // quote does not end the string and brackets inside it stay uncounted. An unclosed
            // string runs to the end of the text.
            for (++i; i < text.size() && text[i] != '"'; ++i)
                if (text[i] == '\\') ++i;
        } else if (comments && c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
            // Without a newline, find gives npos, and min brings it back to the end of the text.
            i = std::min(text.size(), text.find('\n', i));
        } else if (comments && c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
            const std::size_t end = text.find("*/", i + 2);
            i = end == std::string_view::npos ? text.size() : end + 1;
        } else if (c == '[' || c == '{') {
            most = std::max(most, ++depth);
        } else if ((c == ']' || c == '}') && depth > 0) {
            // Reached only with depth above 0: a stray closing bracket would otherwise wrap the
            // unsigned count round to a huge value.
            --depth;
        }
    }
    return most;
}

} // namespace

// RunTimeout is not recorded, so plans that differ only in it give equal records. Files are joined
// to the plan's folder and normalized, so "a.chr" and "./a.chr" record alike; Outputs is a set, so
// its order and repeats in the plan leave no trace.
json PlanRecord(const TPlan& plan) {
    json r;
    r["files"] = json::array();
    for (const std::string& f : plan.Files)
        r["files"].push_back((plan.Folder / f).lexically_normal().string());
    // A value not set becomes null, which keeps it apart from a real 0 in max_bodies.
    const auto optional = [](const auto& list) {
        json a = json::array();
        for (const auto& v : list)
            a.push_back(v ? json(*v) : json(nullptr));
        return a;
    };
    r["start"] = optional(plan.Starts);
    r["cycles"] = plan.Cycles;
    r["energy"] = optional(plan.Energies);
    r["max_bodies"] = optional(plan.MaxBodies);
    r["outputs"] = plan.Outputs;
    r["size"] = plan.Size ? json(*plan.Size) : json(nullptr);
    r["settings"] = plan.Settings ? json(*plan.Settings) : json(nullptr);
    r["fit"] = plan.Fit;
    r["wire"] = plan.Wire;
    r["directions"] = plan.Directions;
    r["checkpoint_every"] = plan.CheckpointEvery;
    // Only where set, so that a folder made before the key existed takes its plan still.
    if (plan.Every != 1) r["every"] = plan.Every;
    if (plan.CommonScale) r["contact_scale"] = "common";
    return r;
}

// Reads the index as a number with mixed digits, the last list changing fastest. With 2 files, 1
// start, 3 cycles, 2 energies and 1 max_bodies, index 9 gives energy 1 (rest 4), cycles 1 (rest
// 1), start 0 and file 1, counting from 0. The index must be below RunCount(), or the last rest
// runs past the end of Files.
TRunValues RunAt(const TPlan& plan, std::size_t index) {
    TRunValues v;
    v.Index = index;
    std::size_t rest = index;
    v.MaxBodies = plan.MaxBodies[rest % plan.MaxBodies.size()];
    rest /= plan.MaxBodies.size();
    v.Energy = plan.Energies[rest % plan.Energies.size()];
    rest /= plan.Energies.size();
    v.Cycles = plan.Cycles[rest % plan.Cycles.size()];
    rest /= plan.Cycles.size();
    v.Start = plan.Starts[rest % plan.Starts.size()];
    rest /= plan.Starts.size();
    v.File = plan.Files[rest];
    return v;
}

json ParseRecord(const std::string& text) {
    // Text nested too deep gets the same discarded value as text that does not parse, so a caller
    // has one case to test.
    if (Nesting(text) > kMaxNesting) return json(json::value_t::discarded);
    return json::parse(text, nullptr, false);
}

TPlan ReadPlan(const std::string& path) {
    std::string text;
    if (int err = ReadWholeFile(path, text)) BadPlan(path, "cannot read it: " + SystemReason(err));
    // Comments are passed over here because the parser below ignores them too. Counted as text, a
    // lone quote in a comment would open a string and hide the real brackets after it.
    if (Nesting(text, true) > kMaxNesting)
        BadPlan(path, "nested deeper than " + std::to_string(kMaxNesting) + " levels");
    json doc;
    try {
        doc = json::parse(text, nullptr, true, /*ignore_comments=*/true);
    } catch (const json::parse_error& e) {
        BadPlan(path, std::string("not JSON: ") + e.what());
    }
    if (!doc.is_object()) BadPlan(path, "not a JSON object");
    TPlan plan;
    // Made absolute before the parent is taken: a bare "plan.json" has an empty parent, and the
    // recorded paths would then depend on the directory the program was started in.
    plan.Folder = fs::absolute(fs::path(path)).parent_path();
    if (!doc.contains("files")) BadPlan(path, "\"files\" is missing");
    const auto text_ = [&](const std::string& name) {
        // The name is copied because the returned checker outlives the call that made it; the path
        // belongs to ReadPlan and can stay a reference.
        return [&, name](const json& v) {
            if (!v.is_string()) BadPlan(path, "\"" + name + "\" takes text, not " + v.dump());
            return v.get<std::string>();
        };
    };
    const auto flag = [&](const std::string& name, const json& v) {
        if (!v.is_boolean()) BadPlan(path, "\"" + name + "\" takes true or false, not " + v.dump());
        return v.get<bool>();
    };
    for (const auto& [key, value] : doc.items()) {
        if (key == "files") {
            plan.Files = ListOf<std::string>(key, value, path, text_(key));
        } else if (key == "start") {
            plan.Starts = ListOf<std::optional<std::string>>(
                key, value, path, [&](const json& v) -> std::optional<std::string> {
                    // null in the list means the same as leaving the key out, so one plan can hold
                    // runs with and without a start.
                    if (v.is_null()) return std::nullopt;
                    return text_(key)(v);
                });
        } else if (key == "cycles") {
            plan.Cycles = ListOf<std::int64_t>(
                key, value, path, [&](const json& v) { return WholeNumber(key, v, path, 0); });
        } else if (key == "energy") {
            plan.Energies =
                ListOf<std::optional<std::int64_t>>(key, value, path, [&](const json& v) {
                    const auto e = WholeNumber(key, v, path, 1);
                    // Kept as 64 bits but held to the 32-bit range: 2147483647 passes, 2147483648
                    // is refused.
                    if (e > std::numeric_limits<std::int32_t>::max())
                        BadPlan(path, "\"energy\" " + v.dump() + " is too large");
                    return std::optional<std::int64_t>(e);
                });
        } else if (key == "max_bodies") {
            plan.MaxBodies =
                ListOf<std::optional<std::int64_t>>(key, value, path, [&](const json& v) {
                    return std::optional<std::int64_t>(WholeNumber(key, v, path, 0));
                });
        } else if (key == "outputs") {
            for (const std::string& o : ListOf<std::string>(key, value, path, text_(key))) {
                if (o != "dump" && o != "png" && o != "series" && o != "csv" && o != "lineage")
                    BadPlan(path, "\"outputs\" takes dump, png, series, csv and lineage, not \"" +
                                      o + "\"");
                plan.Outputs.insert(o);
            }
        } else if (key == "size") {
            plan.Size = text_(key)(value);
            int w, h;
            // Only the check matters here; the width and height are dropped and the plan keeps the
            // text.
            if (!ParsePictureSize(*plan.Size, w, h))
                BadPlan(path, "\"size\" takes \"WxH\" with W and H from 1 to " +
                                  std::to_string(kMaxPictureSide) + ", not \"" + *plan.Size + "\"");
        } else if (key == "settings") {
            // Joined to the plan's folder, though an absolute path replaces the folder and stands
            // as written.
            plan.Settings = (plan.Folder / text_(key)(value)).string();
            if (!fs::is_regular_file(*plan.Settings))
                BadPlan(path, "\"settings\": no such file " + *plan.Settings);
        } else if (key == "fit") {
            plan.Fit = flag(key, value);
        } else if (key == "wire") {
            plan.Wire = flag(key, value);
        } else if (key == "directions") {
            plan.Directions = flag(key, value);
        } else if (key == "every") {
            plan.Every = WholeNumber(key, value, path, 1);
        } else if (key == "checkpoint_every") {
            plan.CheckpointEvery = WholeNumber(key, value, path, 1);
        } else if (key == "run_timeout") {
            plan.RunTimeout = WholeNumber(key, value, path, 1);
        } else if (key == "contact_scale") {
            const std::string scale = text_(key)(value);
            if (scale != "each" && scale != "common")
                BadPlan(path,
                        "\"contact_scale\" takes \"each\" or \"common\", not \"" + scale + "\"");
            plan.CommonScale = scale == "common";
        } else {
            // A misspelt key ends the program rather than leaving its default quietly in force.
            BadPlan(path, "unknown key \"" + key + "\"");
        }
    }
    for (const std::string& file : plan.Files) {
        const fs::path full = plan.Folder / file;
        if (!fs::is_regular_file(full)) BadPlan(path, "\"files\": no such file " + full.string());
    }
    // "files" is required and ListOf refuses empty lists, so 0 can only mean too many runs: 101
    // files, 100 cycles and 100 energies make 1010000, over the limit of 1000000.
    if (plan.RunCount() == 0)
        BadPlan(path, "its lists make more than " + std::to_string(kMaxRuns) +
                          " runs, the most a sweep takes");
    return plan;
}

} // namespace growsim
