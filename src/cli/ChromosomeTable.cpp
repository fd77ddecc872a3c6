/*
 * Turns the loaded chromosomes into text in two forms, aligned columns for reading and an indented
 * JSON document. Both functions walk task.Chromosomes in its order, then the connections of each,
 * and look up a name by chromosome Index. The lookup is checked, so a names vector too short for
 * an Index throws std::out_of_range. The table collects all its rows before it writes any, since
 * the column widths depend on every row.
 */
#include "cli/ChromosomeTable.h"

#include "cli/DumpWriters.h"
#include "common/TextEncoding.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <limits>

namespace growsim {

std::string ChromosomeTable(const TTask& task, const std::vector<std::string>& names) {
    const auto name = [&](const TChromosome* c) { return EscapeControls(names.at(c->Index)); };
    std::vector<std::vector<std::string>> rows = {
        {"chromosome", "color", "threshold", "eweight", "spherical", "repeat_limit", "children"}};
    for (const auto& c : task.Chromosomes) {
        std::string children;
        for (std::size_t k = 0; k < c->ConnectionCount(); ++k) {
            const TChromosomeConnection& link = c->GetConnection(k);
            std::string parts;
            for (const TChromosome* target : link.Targets)
                parts += (parts.empty() ? "" : "/") + name(target);
            // Parts for one child are joined by slashes and children by semicolons: targets A and
            // B, then a child with no targets, read "A/B dweight ...; - dweight ...".
            children += (children.empty() ? "" : "; ") + (parts.empty() ? "-" : parts) +
                        " dweight " + std::to_string(link.DWeight) + " angle " +
                        std::to_string(link.Angle);
        }
        rows.push_back({name(c.get()),
                        std::to_string(RedOf(c->Color)) + " " + std::to_string(GreenOf(c->Color)) +
                            " " + std::to_string(BlueOf(c->Color)),
                        std::to_string(c->Threshold), std::to_string(c->EWeight),
                        ShortestReal(c->Spherical),
                        c->RepeatLimit == std::numeric_limits<std::int32_t>::max()
                            ? std::string("none")
                            : std::to_string(c->RepeatLimit),
                        children.empty() ? std::string("none") : children});
    }
    // Sized from the header, so no row may hold more cells than the header does; both have seven
    // here.
    std::vector<std::size_t> widths(rows[0].size(), 0);
    for (const auto& row : rows)
        for (std::size_t i = 0; i < row.size(); ++i)
            widths[i] = std::max(widths[i], row[i].size());
    std::string table;
    for (const auto& row : rows) {
        // Padding fills the column and adds two spaces, except after the last cell, so lines end
        // without blanks: a name of 4 bytes in a column 10 wide is followed by 8 spaces.
        for (std::size_t i = 0; i < row.size(); ++i)
            table += i + 1 < row.size() ? row[i] + std::string(widths[i] - row[i].size() + 2, ' ')
                                        : row[i];
        table += '\n';
    }
    return table;
}

std::string ChromosomeJson(const TTask& task, const std::vector<std::string>& names) {
    nlohmann::ordered_json kinds = nlohmann::ordered_json::array();
    for (const auto& c : task.Chromosomes) {
        nlohmann::ordered_json children = nlohmann::ordered_json::array();
        for (std::size_t k = 0; k < c->ConnectionCount(); ++k) {
            const TChromosomeConnection& link = c->GetConnection(k);
            nlohmann::ordered_json parts = nlohmann::ordered_json::array();
            for (const TChromosome* target : link.Targets)
                parts.push_back(names.at(target->Index));
            children.push_back(
                {{"parts", parts}, {"dweight", link.DWeight}, {"angle", link.Angle}});
        }
        nlohmann::ordered_json kind = {
            {"name", names.at(c->Index)},
            {"color", {RedOf(c->Color), GreenOf(c->Color), BlueOf(c->Color)}},
            {"threshold", c->Threshold},
            {"eweight", c->EWeight},
            {"spherical", c->Spherical},
            {"repeat_limit", nullptr},
            {"children", children}};
        // The largest int32 means no limit and stays null. The key is already set above so that it
        // keeps its place before children in the ordered object.
        if (c->RepeatLimit != std::numeric_limits<std::int32_t>::max())
            kind["repeat_limit"] = c->RepeatLimit;
        kinds.push_back(kind);
    }
    // Names are text as the file gave them, decoded: never refused for a byte.
    return nlohmann::ordered_json{{"chromosomes", kinds}}.dump(
        2, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

} // namespace growsim
