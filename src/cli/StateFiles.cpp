/*
 * Turns a simulation state into text for other programs: a CSV table with one row per body, and a
 * JSON object with the bodies, their points and the random state. Both walk the bodies in index
 * order and look up chromosome names by Chromosome->Index, so `names` must have an entry for every
 * index in use. Neither changes the task or writes a file; the caller gets the result.
 */
#include "cli/StateFiles.h"

#include <charconv>

namespace growsim {

namespace {

// The shortest text that reads back as the same 64-bit value.
std::string Real(double v) {
    // Enough for any double: the shortest form needs at most 24 characters, as in
    // -2.2250738585072014e-308.
    char buffer[32];
    // to_chars ignores the locale, so the decimal mark is never a comma that would split a CSV
    // field. It adds no terminating zero, hence the string is built from the range up to `end`.
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v); // shortest that reads back
    return ec == std::errc() ? std::string(buffer, end) : std::string("nan");
}

// A field of a CSV row: quoted when it holds a comma, a quote or a line break.
std::string CsvField(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    // Inner quotes are doubled: a,"b" becomes "a,""b""".
    std::string out = "\"";
    for (char c : text)
        out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

} // namespace

std::string BodiesCsv(const TTask& task, const std::vector<std::string>& names) {
    std::string csv = "index,chromosome,active,x,y,dir_x,dir_y,energy,points,area,perimeter\n";
    for (std::size_t i = 0; i < task.BodyCount(); ++i) {
        const TBody& b = task.GetBody(i);
        // The order of the fields must match the header above. A body without a chromosome gets an
        // empty name and 0 for active.
        csv += std::to_string(i) + "," +
               CsvField(b.Chromosome ? names[std::size_t(b.Chromosome->Index)] : std::string()) +
               "," + (b.Chromosome ? "1" : "0") + "," + Real(b.X) + "," + Real(b.Y) + "," +
               Real(b.DirX) + "," + Real(b.DirY) + "," + Real(b.Energy) + "," +
               std::to_string(b.PointCount()) + "," + Real(OutlineArea(b)) + "," +
               Real(OutlinePerimeter(b)) + "\n";
    }
    return csv;
}

nlohmann::ordered_json StateDump(const TTask& task, std::int64_t cycles,
                                 const std::vector<std::string>& names, const TRandom& random) {
    using json = nlohmann::ordered_json;
    // An ordered_json keeps keys as they are inserted, so the order of the assignments below is
    // the order in the output.
    json bodies = json::array();
    for (const auto& b : task.Bodies) {
        json body;
        // An inactive body gets null here, where the CSV has an empty field.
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
        // A point is an array rather than an object, so its meaning lies in the position: x, y,
        // fixed as true or false, next.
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

} // namespace growsim
