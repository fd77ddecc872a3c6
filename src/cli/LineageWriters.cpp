/*
 * Turns a task's lineage records into text, as a table or as nested brackets. Both writers treat a
 * body's position in the lineage as its id, leave the task unchanged and pass their text through a
 * chunked writer to the caller's sink. Neither loop looks at errors on the way: the value of
 * Finish is the only report, so it has to be returned.
 */
#include "cli/LineageWriters.h"

#include "common/ChunkedText.h"

#include <algorithm>
#include <numeric>

namespace growsim {

namespace {

const char* FateName(TFate fate) {
    switch (fate) {
    case TFate::Divided:
        return "divided";
    case TFate::Spent:
        return "spent";
    // Shares the return below, which also answers for a value outside the enumeration.
    case TFate::Alive:
        break;
    }
    return "alive";
}

// A negative index or one past the names gives an empty string, which leaves the field or the end
// of a turn blank.
std::string NameOf(const std::vector<std::string>& names, std::int32_t index) {
    return index >= 0 && std::size_t(index) < names.size() ? names[std::size_t(index)]
                                                           : std::string();
}

} // namespace

int WriteLineageCsv(const TTask& task, const std::vector<std::string>& names, const TSink& sink) {
    const std::vector<TLineageEntry>& lineage = task.Lineage();
    const std::vector<TTurn>& turns = task.Turns();
    // The turns by body, each body's in the order they came.
    std::vector<std::size_t> byBody(turns.size());
    std::iota(byBody.begin(), byBody.end(), std::size_t(0));
    // Stability keeps a body's turns in recorded order: Ids 2, 0, 2 give the positions 1, 0, 2.
    std::stable_sort(byBody.begin(), byBody.end(),
                     [&](std::size_t a, std::size_t b) { return turns[a].Id < turns[b].Id; });
    TChunkedText out(sink);
    out.Add("id,parent,chromosome,born,ended,fate,generation,x,y,turns\n");
    // Moves forward only, in step with the ids, so one pass over the sorted turns serves the whole
    // table.
    std::size_t next = 0;
    for (std::size_t id = 0; id < lineage.size(); ++id) {
        const TLineageEntry& e = lineage[id];
        std::string turned;
        for (; next < byBody.size() && turns[byBody[next]].Id == std::int64_t(id); ++next) {
            const TTurn& t = turns[byBody[next]];
            if (!turned.empty()) turned += ";";
            turned +=
                std::to_string(t.Cycle) + ":" + NameOf(names, t.From) + ">" + NameOf(names, t.To);
        }
        out.Add(std::to_string(id) + "," + (e.Parent < 0 ? "" : std::to_string(e.Parent)) + "," +
                CsvField(NameOf(names, e.Chromosome)) + "," + std::to_string(e.Born) + "," +
                (e.Ended < 0 ? "" : std::to_string(e.Ended)) + "," + FateName(e.Fate) + "," +
                std::to_string(e.Generation) + "," + ShortestReal(e.X) + "," + ShortestReal(e.Y) +
                "," + CsvField(turned) + "\n");
    }
    return out.Finish();
}

int WriteLineageNewick(const TTask& task, const TSink& sink) {
    const std::vector<TLineageEntry>& lineage = task.Lineage();
    const auto now = task.Cycle;
    TChunkedText out(sink);
    const auto node = [&](std::size_t id) {
        const TLineageEntry& e = lineage[id];
        // Born at 3 and ended at 10 gives a length of 7; a negative Ended means the life runs to
        // the current cycle.
        return "b" + std::to_string(id) + ":" +
               std::to_string((e.Ended >= 0 ? e.Ended : now) - e.Born);
    };
    // Depth first without recursion, a tree being as deep as its generations: each body on the
    // way down with the piece it goes to next.
    std::vector<std::pair<std::size_t, std::int32_t>> path;
    for (std::size_t root = 0; root < lineage.size(); ++root) {
        if (lineage[root].Parent >= 0) continue;
        path.assign(1, {root, 0});
        while (!path.empty()) {
            auto& [id, next] = path.back();
            const TLineageEntry& e = lineage[id];
            if (next < e.Children) {
                out.Add(next == 0 ? "(" : ",");
                const std::size_t child = std::size_t(e.FirstChild) + std::size_t(next);
                // Must come before the emplace_back, which may move the vector's storage and leave
                // id and next dangling.
                ++next;
                path.emplace_back(child, 0);
                continue;
            }
            // A body is written after its pieces: founder 0 with pieces 1 and 2 gives "(", b1,
            // ",", b2, ")" and then b0. Without pieces no bracket was opened, so none is closed.
            out.Add((e.Children > 0 ? ")" : "") + node(id));
            path.pop_back();
        }
        out.Add(";\n");
    }
    return out.Finish();
}

} // namespace growsim
