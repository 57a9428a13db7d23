#pragma once
// One label, one figure: the figures a written report's Markdown gives each
// unit (a district, or the region) under each label, read from its tables
// and its summary tiles, and the labels under which one unit reads two
// figures for the same period.
//
//   auto clashes = labels::clashes(markdown, {districts, {"Region"}, "Quarter 1 2026", {}, {}});
//   EXPECT_TRUE(clashes.empty()) << labels::joined(clashes);
//
// A label is a column's header as printed, its marks taken off; the period
// is the end of the table's caption (", March 2026", its closing bracket
// dropped), or the report's own for a tile. A table's rows are units where
// a cell of the row is a unit's name: the column of that cell is the key,
// and a table laid out in several pairs of columns side by side restarts
// at every column headed as the key column is; a table naming one unit on
// several rows is a list of items and is passed over. A table without a caption
// is a row of tiles ("**91.1%** Reporting rate (41 of 46 …)", or
// "**21 / 990**<br>districts / facilities reviewed"), each the region's.
#include <functional>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace corvane::testing::labels {

struct Options {
    std::set<std::string> units;        // the district names
    std::set<std::string> region_rows;  // the names of the region's row ("Region", "Grand total")
    std::string period;                 // the report's period, as its captions end
    // Labels each table counts for itself ("Facilities" of a findings table),
    // with the reason: not compared.
    std::map<std::string, std::string> own_to_each_table;
    // Headers that name the same figure in other words ("Mean completeness"
    // under "Completeness by district" is the "Completeness" of a ranking).
    std::map<std::string, std::string> same_label;
};

namespace detail {

inline std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    for (std::size_t at = 0; at <= text.size();) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        out.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return out;
}

// "| a | b |": the cells between unescaped bars, as written (escapes kept).
inline std::vector<std::string> cells_of(const std::string& line) {
    std::vector<std::string> cells;
    std::string cell;
    for (std::size_t i = 1; i < line.size(); ++i) {
        if (line[i] == '\\' && i + 1 < line.size()) {
            cell += line.substr(i, 2);
            ++i;
        } else if (line[i] == '|') {
            cells.push_back(cell);
            cell.clear();
        } else {
            cell += line[i];
        }
    }
    return cells;
}

// A cell as a reader reads it: no colour marker ("{{g}}"), grade symbol or
// bold marks, no spaces around.
inline std::string plain(std::string text) {
    for (std::size_t open; (open = text.find("{{")) != std::string::npos;) {
        const std::size_t close = text.find("}}", open);
        if (close == std::string::npos) break;
        text.erase(open, close + 2 - open);
    }
    for (const char* mark : {"\u2714 ", "\u2716 ", "**"})
        for (std::size_t at; (at = text.find(mark)) != std::string::npos;) text.erase(at, std::string(mark).size());
    const auto a = text.find_first_not_of(' '), b = text.find_last_not_of(' ');
    text = a == std::string::npos ? std::string() : text.substr(a, b - a + 1);
    if (text.rfind("! ", 0) == 0) text.erase(0, 2);
    return text;
}

// "Data quality ranking, Quarter 1 2026 (best first)" -> "Quarter 1 2026".
inline std::string period_of(const std::string& caption) {
    const std::size_t comma = caption.rfind(", ");
    std::string end = comma == std::string::npos ? caption : caption.substr(comma + 2);
    if (!end.empty() && end.back() == ')') {
        const std::size_t open = end.rfind(" (");
        if (open != std::string::npos && open > 0) end.erase(open);
    }
    return end;
}

}  // namespace detail

// "label | period | unit: figure A / figure B", one per clash.
inline std::vector<std::string> clashes(const std::string& markdown, const Options& o) {
    using detail::plain;
    // label, period, unit -> figure -> where it stands
    std::map<std::tuple<std::string, std::string, std::string>, std::map<std::string, std::string>> seen;
    std::function<void(const std::string&, const std::string&, const std::string&, const std::string&,
                       const std::string&)>
        record = [&](const std::string& label, const std::string& period, const std::string& unit,
                     const std::string& figure, const std::string& where) {
        if (label.empty() || o.own_to_each_table.count(label)) return;
        if (const auto alias = o.same_label.find(label); alias != o.same_label.end())
            return record(alias->second, period, unit, figure, where);
        // An empty cell and the dash are one "no figure".
        seen[{label, period, unit}].emplace(figure.empty() ? std::string("\u2014") : figure, where);
    };
    const auto md = detail::lines_of(markdown);
    for (std::size_t i = 0; i + 1 < md.size(); ++i) {
        if (!md[i].starts_with("| ") || !md[i + 1].starts_with("|---")) continue;
        std::string caption;
        for (const char* mark : {"*Table: ", "*Figure: "})
            if (i > 0 && md[i - 1].starts_with(mark) && md[i - 1].ends_with("*"))
                caption = md[i - 1].substr(std::string(mark).size(), md[i - 1].size() - std::string(mark).size() - 1);
        std::vector<std::vector<std::string>> rows;
        rows.push_back(detail::cells_of(md[i]));
        std::size_t k = i + 2;
        for (; k < md.size() && md[k].starts_with("| "); ++k) rows.push_back(detail::cells_of(md[k]));
        if (caption.empty()) {
            // Tiles: every cell of the table, the header row included.
            for (const auto& row : rows)
                for (const auto& raw : row) {
                    const std::string cell = plain(raw);
                    std::string figure, label;
                    if (const std::size_t br = cell.find("<br>"); br != std::string::npos) {
                        figure = plain(cell.substr(0, br));
                        label = plain(cell.substr(br + 4));
                    } else if (raw.find("**") != std::string::npos) {
                        const std::size_t open = raw.find("**"), close = raw.find("**", open + 2);
                        if (close == std::string::npos) continue;
                        figure = plain(raw.substr(open + 2, close - open - 2));
                        label = plain(raw.substr(close + 2));
                        if (const std::size_t sub = label.find(" ("); sub != std::string::npos) label.erase(sub);
                    }
                    if (!label.empty()) record(label, o.period, "region", figure, "tile");
                }
        } else {
            const auto& head = rows.front();
            const std::string period = detail::period_of(caption);
            // A table that names a unit on several rows lists items (the
            // actions of a plan), not a unit's figures.
            std::map<std::string, int> keyed;
            bool items = false;
            for (std::size_t r = 1; r < rows.size(); ++r)
                for (const auto& c : rows[r])
                    if (const std::string name = plain(c); o.units.count(name) || o.region_rows.count(name)) {
                        items = items || ++keyed[name] > 1;
                        break;
                    }
            for (std::size_t r = 1; r < rows.size() && !items; ++r) {
                const auto& row = rows[r];
                std::size_t key = row.size();
                for (std::size_t c = 0; c < row.size(); ++c) {
                    const std::string name = plain(row[c]);
                    if (o.units.count(name) || o.region_rows.count(name)) {
                        key = c;
                        break;
                    }
                }
                if (key == row.size()) continue;
                std::string unit;
                for (std::size_t c = key; c < row.size() && c < head.size(); ++c) {
                    if (plain(head[c]) == plain(head[key])) {
                        const std::string name = plain(row[c]);
                        unit = o.region_rows.count(name) ? "region" : name;
                        continue;
                    }
                    if (unit.empty()) continue;
                    record(plain(head[c]), period, unit, plain(row[c]), caption);
                }
            }
        }
        i = k - 1;
    }
    std::vector<std::string> out;
    for (const auto& [key, figures] : seen) {
        if (figures.size() < 2) continue;
        const auto& [label, period, unit] = key;
        std::string text = label + " | " + period + " | " + unit + ":";
        for (const auto& [figure, where] : figures) text += " \"" + figure + "\" (" + where + ")";
        out.push_back(text);
    }
    return out;
}

inline std::string joined(const std::vector<std::string>& items) {
    std::string out;
    for (const auto& item : items) out += item + "\n";
    return out;
}

}  // namespace corvane::testing::labels
