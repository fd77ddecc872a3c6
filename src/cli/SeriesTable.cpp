/*
 * Joins the CSV texts of several runs into one table in two passes. The first reads each text,
 * gives every chromosome name a column in the order names are first met, and stores the rows with
 * their column numbers. The second writes the rows out, which has to wait until all texts are
 * read, because a later run can still add columns that earlier rows must leave empty.
 */
#include "cli/SeriesTable.h"

#include "cli/DumpWriters.h"

#include <algorithm>
#include <string_view>

namespace growsim {

namespace {

// The fields of one CSV line as the runner writes them: commas between, a field with a comma or
// a quote in quotes, a quote in it doubled.
std::vector<std::string> CsvFields(std::string_view line) {
    // Starts with one empty field, so an empty line gives one field and not none.
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        // Has to be tested before the single quote below, which would end the quoted part. The
        // line "a ""b"", c",3 gives the two fields a "b", c and 3.
        if (quoted && c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
            fields.back() += '"';
            ++i;
        } else if (c == '"') {
            quoted = !quoted;
        } else if (c == ',' && !quoted) {
            fields.emplace_back();
        } else {
            fields.back() += c;
        }
    }
    return fields;
}

} // namespace

std::string MergeSeries(const std::vector<std::pair<std::size_t, std::string>>& series) {
    constexpr std::size_t kCounts = 7; // cycle ... divisions
    std::vector<std::string> kinds;    // the chromosome columns, as first met
    struct TRow {
        std::string Counts;                                     // the run's number to divisions
        std::vector<std::pair<std::size_t, std::string>> Kinds; // (column in kinds, count)
    };
    std::vector<TRow> rows;
    std::string head;
    for (const auto& [number, text] : series) {
        const std::string run = std::to_string(number);
        std::size_t at = text.find('\n');
        if (at == std::string::npos) continue;
        const std::vector<std::string> header = CsvFields(std::string_view(text).substr(0, at));
        if (header.size() < kCounts) continue;
        if (head.empty())
            for (std::size_t k = 0; k < kCounts; ++k)
                head += "," + header[k];
        // Maps this run's chromosome columns to the shared ones. If run 0 has A and B and run 1
        // has B and C, kinds is A, B, C and run 1's map is 1, 2.
        std::vector<std::size_t> kindOf;
        for (std::size_t k = kCounts; k < header.size(); ++k) {
            auto it = std::find(kinds.begin(), kinds.end(), header[k]);
            if (it == kinds.end()) it = kinds.insert(kinds.end(), header[k]);
            kindOf.push_back(std::size_t(it - kinds.begin()));
        }
        for (std::size_t from = at + 1; from < text.size(); from = at + 1) {
            at = text.find('\n', from);
            // A last line without a newline still counts; at then becomes the text's size, which
            // also ends the loop.
            if (at == std::string::npos) at = text.size();
            const std::vector<std::string> fields =
                CsvFields(std::string_view(text).substr(from, at - from));
            // Drops lines that don't match the header, such as an empty or cut-off one, and keeps
            // kindOf[k - kCounts] below in range.
            if (fields.size() != header.size()) continue;
            TRow& row = rows.emplace_back(TRow{run, {}});
            for (std::size_t k = 0; k < kCounts; ++k)
                row.Counts += "," + fields[k];
            for (std::size_t k = kCounts; k < fields.size(); ++k)
                row.Kinds.emplace_back(kindOf[k - kCounts], fields[k]);
        }
    }
    if (rows.empty()) return {};
    std::string table = "run" + head;
    for (const std::string& kind : kinds)
        table += "," + CsvField(kind);
    table += "\n";
    std::vector<std::string> cells(kinds.size());
    for (const TRow& row : rows) {
        // Cleared for each row, or a chromosome this run lacks would show the count of the row
        // before.
        std::fill(cells.begin(), cells.end(), std::string());
        for (const auto& [kind, count] : row.Kinds)
            cells[kind] = count;
        table += row.Counts;
        for (const std::string& cell : cells)
            table += "," + cell;
        table += "\n";
    }
    return table;
}

} // namespace growsim
