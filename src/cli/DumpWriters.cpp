/*
 * Writes a task's bodies and a census series as CSV, and a whole state as JSON. Each writer hands
 * its text piece by piece to a TChunkedText built on the caller's sink and returns what Finish
 * gives, so Finish must come after the last Add. The two writers that go through bodies find names
 * by chromosome Index without a bounds check, so names must cover every Index in use.
 */
#include "cli/DumpWriters.h"

#include "common/ChunkedText.h"

#include <charconv>

namespace growsim {

std::string ShortestReal(double v) {
    // There is room for any double: the shortest form that reads back takes at most 24 characters,
    // as -1.2345678901234567e-100 does.
    char buffer[32];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v); // shortest that reads back
    return ec == std::errc() ? std::string(buffer, end) : std::string("nan");
}

std::string CsvField(const std::string& text) {
    // Only a comma, a quote or a line break calls for quoting; a quote inside is then doubled, so
    // a"b becomes "a""b".
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string out = "\"";
    for (char c : text)
        out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

int WriteBodiesCsv(const TTask& task, const std::vector<std::string>& names, const TSink& sink) {
    TChunkedText out(sink);
    out.Add("index,chromosome,active,x,y,dir_x,dir_y,energy,points,area,perimeter\n");
    for (std::size_t i = 0; i < task.BodyCount(); ++i) {
        // A body without a chromosome counts as inactive: its name field is empty and active is 0,
        // while the other columns are still filled.
        const TBody& b = task.GetBody(i);
        out.Add(std::to_string(i) + "," +
                CsvField(b.Chromosome ? names[std::size_t(b.Chromosome->Index)] : std::string()) +
                "," + (b.Chromosome ? "1" : "0") + "," + ShortestReal(b.X) + "," +
                ShortestReal(b.Y) + "," + ShortestReal(b.DirX) + "," + ShortestReal(b.DirY) + "," +
                ShortestReal(b.Energy) + "," + std::to_string(b.PointCount()) + "," +
                ShortestReal(OutlineArea(b)) + "," + ShortestReal(OutlinePerimeter(b)) + "\n");
    }
    return out.Finish();
}

int WriteSeriesCsv(const TSeries& series, const std::vector<std::string>& names,
                   const TSink& sink) {
    TChunkedText out(sink);
    std::string header = "cycle,bodies,active,points,total_eweight,active_energy,divisions";
    for (const std::string& name : names)
        header += "," + CsvField(name);
    out.Add(header + "\n");
    for (const TCensus& c : series.Rows()) {
        std::string row = std::to_string(c.Cycle) + "," + std::to_string(c.Bodies) + "," +
                          std::to_string(c.Active) + "," + std::to_string(c.Points) + "," +
                          std::to_string(c.TotalEWeight) + "," + ShortestReal(c.ActiveEnergy) +
                          "," + std::to_string(c.Divisions);
        // These counts fall under the name columns by position alone, so PerChromosome must match
        // names in order and length.
        for (std::size_t n : c.PerChromosome)
            row += "," + std::to_string(n);
        out.Add(row + "\n");
    }
    return out.Finish();
}

int WriteStateDump(const TTask& task, std::int64_t cycles, const std::vector<std::string>& names,
                   const TRandom& random, const TSink& sink) {
    using json = nlohmann::ordered_json;
    // The enclosing object is put together by hand so that only one body's JSON tree exists at a
    // time, however many bodies the task has.
    TChunkedText out(sink);
    // The object's keys in this order, each value as the JSON library writes it.
    out.Add("{\"cycle\":" + json(cycles).dump() +
            ",\"random_state\":" + json(random.RandomState).dump() +
            ",\"total_eweight\":" + json(task.TotalEWeight).dump() + ",\"bodies\":[");
    bool first = true;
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
        // The comma goes before every body but the first, so a task with no bodies still gives a
        // valid empty array.
        if (!first) out.Add(",");
        first = false;
        out.Add(body.dump());
    }
    out.Add("]}\n");
    return out.Finish();
}

} // namespace growsim
