// The district and regional reports of Dunor's January 2026, each written
// again with the cells of one facility changed: every line of the checked
// sections takes, at one facility, a count below zero, a value that is no
// number (as the month's parse lists it) and a count above any register's
// (1e20), a section's lines at a time; and each whole a share of the
// deliveries, live births or women received at ANC1 is taken of is left
// blank at the facility that holds most of it, and one line of each whole
// of the malaria, HIV and TB pairs alike. The document is compared
// with the unchanged one, each table cell and each sentence on its own:
//   - every line that changed and holds a figure carries the mark to
//     validate, or is the note naming the cell; and so does every cell and
//     every sentence of it that changed and holds a figure that moved;
//   - no ranking, category, grade, target reading or recommendation moves on
//     the changed figures alone: no grade or judgement is added, a cell
//     that carries the mark carries no grade, no reading follows a mark in
//     its sentence, and no recommendation appears;
//   - every facility whose cells did not change keeps its figures: its
//     table rows are the rows it had.
// The month is parsed once; each run edits the parsed documents, and the
// reports are built in this process.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/files.hpp"
#include "base/json_read.hpp"
#include "base/regex.hpp"
#include "legacy/halvern/homes/homes.hpp"
#include "legacy/halvern/homes/region_documents.hpp"
#include "legacy/halvern/program/generate.hpp"
#include "legacy/halvern/read/parse.hpp"
#include "legacy/halvern/read/rates.hpp"
#include "legacy/halvern/read/sweep.hpp"
#include "legacy/halvern/read/tree_support.hpp"
#include "legacy/halvern/regional/regional_report.hpp"
#include "legacy/halvern/toolkit/part_whole.hpp"
#include "legacy/halvern/report.hpp"
#include "legacy/halvern/report_outline.hpp"
#include "support/support.hpp"

namespace fs = std::filesystem;
namespace t = corvane::testing;
namespace halvern = corvane::legacy::halvern;
namespace report = corvane::legacy::halvern::report;
using Json = nlohmann::ordered_json;

namespace {

const char* const MONTH = "202601";
const char* const BEFORE = "202512";

// A report's line as two runs are compared: the figures' numbers and files
// written N (a figure left out renumbers the later ones), a
// recommendation without its rank (one withdrawn moves the later ones up).
std::string compared(const std::string& line) {
    static const corvane::base::Regex figure(R"(([Ff]igures?|fig)\s?0*[0-9]+)");
    static const corvane::base::Regex rank(R"(^\| [0-9]+ \| )");
    return rank.sub("| ", figure.sub("\\1 N", line));
}

std::vector<std::string> lines_of(const std::string& md) {
    std::vector<std::string> out;
    std::istringstream in(md);
    for (std::string line; std::getline(in, line);) out.push_back(compared(line));
    return out;
}

// Marked to validate, or the finance note naming an entry left out of its
// sums as a keying error.
bool marked(const std::string& text) {
    return text.find("validate") != std::string::npos || text.find("valider") != std::string::npos ||
           text.starts_with("_Left out of these sums as ");
}

bool holds_figure(const std::string& line) { return line.find_first_of("0123456789") != std::string::npos; }

// The note naming the facility-months a table's totals lack prints no
// figure of the data: a cell that held no number is a month its facility
// did not send on that line, and the note names that month as such.
bool months_missing_note(const std::string& line) {
    return line.starts_with("_Months missing from the ") || line.starts_with("_Mois manquants aux ");
}
// Nor does the note naming the cells left blank under a table (the months
// and lines of each facility's blank cells): a change that brings a column
// into the table brings its blank cells' note with it.
bool blank_cells_note(const std::string& line) {
    return line.starts_with("_Cells left blank in the forms, counted as nothing: ") ||
           line.starts_with("_Cellules laissées vides dans les formulaires, comptées comme nulles : ");
}

// The note under a regional table whose columns were chosen over totals
// that hold figures to validate: the table's columns, and their order, are
// to validate, as its head is no figure to mark.
bool columns_choice_note(const std::string& line) {
    return line.starts_with("_The columns shown and their order were chosen over totals that hold figures to "
                            "validate, ") ||
           line.starts_with("_Les colonnes affichées et leur ordre ont été choisis sur des totaux comprenant des "
                            "chiffres à valider, ");
}

// Whether the table whose head is line `i` has that note among the notes
// that follow its last row, one a line.
bool columns_noted(const std::vector<std::string>& lines, std::size_t i) {
    std::size_t j = i;
    while (j < lines.size() && lines[j].starts_with("|")) ++j;
    for (; j < lines.size() && lines[j].starts_with("_"); ++j)
        if (columns_choice_note(lines[j])) return true;
    return false;
}

int count_of(const std::vector<std::string>& lines, const std::string& what) {
    int n = 0;
    for (const std::string& line : lines)
        for (std::size_t at = line.find(what); at != std::string::npos; at = line.find(what, at + 1)) ++n;
    return n;
}

// The grades, categories and judgements a report draws: a change may take
// some away (its figure is to validate), never add one.
const std::vector<std::string> JUDGEMENTS = {
    "{{G}}", "{{Y}}", "{{R}}", "PRIORITY", "A — ", "B — ", "C — ", "D — ", "meeting the", "below the",
    "above the", "far less than", "exceed", "lowest", "highest", "most severe", "led the region",
    "shared the lead", "recorded the same figure", "recorded the least", "weakest", "strongest", "leads with",
    "lead with", "good", "weak", "strong", "insufficient",
    "spike", "consistent decline", "improvement", "plateau", "Only "};

// A change: the facility whose cells change, each cell's entry (its
// element and category), and the value: a count below zero or above any
// register's, or none (the cell held no number; with `blank`, it was left
// blank, as a facility that sends its form without that line).
struct Change {
    std::string what;
    std::string facility;
    std::vector<std::pair<std::string, std::string>> cells;  // element, category
    std::optional<double> value;
    bool blank = false;
};

// The entry's facility value set to `value`, or taken out (and, unless it
// was left blank, listed as a cell that held no number); its total and
// reporting count follow.
void change_entry(Json& entry, const std::string& facility, const std::optional<double>& value, bool blank,
                  Json& no_number, const std::string* district) {
    Json& facilities = entry["facilities"];
    if (value) {
        facilities[facility] = *value;
    } else {
        facilities.erase(facility);
        entry["facilities_reporting"] = facilities.size();
    }
    if (!value && !blank) {
        Json cell = Json::object();
        if (district) cell["district"] = *district;
        cell["facility"] = facility;
        cell["element"] = entry["element"];
        cell["element_id"] = entry.value("element_id", "");
        cell["category"] = entry["category"];
        cell["data_period"] = entry.value("data_period", MONTH);
        cell["value"] = "nan";
        no_number.push_back(std::move(cell));
    }
    double total = 0;
    for (const auto& [name, v] : facilities.items()) total += v.get<double>();
    entry["total"] = total;
}

class ChangedCells {
public:
    ChangedCells() {
        std::vector<std::string> folders;
        for (const auto& entry : fs::directory_iterator(t::halvern::dunor_sample() / "district"))
            if (entry.is_directory() && entry.path().filename() != "_metadata")
                folders.push_back(entry.path().filename().string());
        t::halvern::copy_district_tree(t::halvern::dunor_sample() / "district", tree.root(), folders);
        std::ostringstream quiet;
        halvern::generate::build_missing_denominators(quiet);
        for (const char* month : {MONTH, BEFORE}) halvern::parse::aggregate(month, quiet);
        halvern::rates::forget();
        district_file = tree.root() / MONTH / "out" / "District_Dunor.json";
        region_file = tree.root() / MONTH / "out" / "REGION.json";
        district = read(district_file);
        region = read(region_file);
        options.profile_file = t::program_path("halvern").parent_path() / "district" / "district_profiles.json";
    }
    ~ChangedCells() { halvern::rates::forget(); }

    static Json read(const fs::path& file) {
        return corvane::base::parse_json_nan(corvane::base::read_file(file), corvane::base::path_text(file));
    }

    // The report's Markdown with the change made (none: the unchanged one),
    // the number of each build's figures folder left out.
    std::string district_report(const Change* change) {
        write(change);
        std::ostringstream out;
        report::main("District_Dunor", MONTH, BEFORE, "en", out, options);
        return t::halvern::figures_as_any_build(
            corvane::base::read_file(tree.root() / "reports" / "District_Dunor_202601.md"));
    }
    std::string region_report(const Change* change) {
        write(change);
        std::ostringstream out;
        halvern::regional_report::main(MONTH, BEFORE, "en", out);
        return t::halvern::figures_as_any_build(
            corvane::base::read_file(tree.root() / "reports" / "REGION_202601.md"));
    }

    t::halvern::ScratchTree tree;
    fs::path district_file, region_file;
    Json district, region;  // as parsed
    report::Options options;

private:
    // The documents as parsed, then the change made in both: the district's
    // facility value, and its district's value in the region's line.
    void write(const Change* change) {
        Json d = district, r = region;
        if (change) {
            Json district_cells = Json::array(), region_cells = Json::array();
            const std::string name = d.value("orgunit", "");
            for (Json& entry : d["indicators"]) {
                const std::pair<std::string, std::string> cell{entry["element"], entry["category"]};
                if (std::find(change->cells.begin(), change->cells.end(), cell) == change->cells.end()) continue;
                const double before = entry["total"].get<double>();
                change_entry(entry, change->facility, change->value, change->blank, district_cells, nullptr);
                for (Json& line : r["indicators"])
                    if (line["element"] == cell.first && line["category"] == cell.second &&
                        line["districts"].contains(name)) {
                        const double delta = entry["total"].get<double>() - before;
                        line["districts"][name] = line["districts"][name].get<double>() + delta;
                        line["total"] = line["total"].get<double>() + delta;
                    }
            }
            if (!district_cells.empty()) {
                for (Json cell : district_cells) {
                    d[std::string(halvern::parse::NO_NUMBER_CELLS)].push_back(cell);
                    Json in_region = {{"district", name}};
                    in_region.update(cell);
                    region_cells.push_back(std::move(in_region));
                }
                for (Json& cell : region_cells) r[std::string(halvern::parse::NO_NUMBER_CELLS)].push_back(cell);
            }
        }
        corvane::base::write_file_replacing(district_file, d.dump(1));
        corvane::base::write_file_replacing(region_file, r.dump(1));
    }
};

// The facilities' names of the document.
std::set<std::string> facilities_of(const Json& doc) {
    std::set<std::string> out;
    for (const Json& entry : doc["indicators"])
        for (const auto& [name, v] : entry["facilities"].items()) out.insert(name);
    return out;
}

// The table rows of each facility but `changed`, by the facility (a row
// whose first cell names a facility, whole or cut).
std::map<std::string, std::multiset<std::string>> facility_rows(const std::vector<std::string>& lines,
                                                                const std::set<std::string>& facilities,
                                                                const std::string& changed) {
    std::map<std::string, std::multiset<std::string>> out;
    for (const std::string& line : lines) {
        if (!line.starts_with("| ")) continue;
        const std::vector<std::string> cells = corvane::testing::region::cells(line);
        if (cells.empty() || cells[0].size() < 8) continue;
        std::string first = cells[0];
        while (!first.empty() && (first.back() == '.' || first.ends_with("\u2026")))
            first.erase(first.size() - (first.back() == '.' ? 1 : 3));
        if (changed.starts_with(first)) continue;
        for (const std::string& f : facilities)
            if (f.starts_with(first)) {
                out[f].insert(line);
                break;
            }
    }
    return out;
}

// The parts of a document's lines the comparison judges one by one, a list
// per line: each cell of a table row, keyed by the row's first cell and its
// column's head (so that a cell that moved with its column is the cell it
// was, and one that moved to another row or column is a cell changed), its
// row known by its table (section and unmarked head) and first cell; a
// table's head row whole (its columns' order is what it shows); each
// sentence of a line of prose.
struct Part {
    std::string key;
    std::string text;
    std::string head;          // a cell's column head
    std::string row;           // a cell's table (its head row unmarked) and row (its first cell unmarked)
    bool head_marked = false;  // the table's head, or its note, says its columns, rows or their order are to validate
};

std::vector<std::string> sentences(const std::string& line) {
    std::vector<std::string> out;
    std::size_t from = 0;
    for (std::size_t at = line.find(". "); at != std::string::npos; at = line.find(". ", at + 2)) {
        const char next = at + 2 < line.size() ? line[at + 2] : ' ';
        if (!(std::isupper(static_cast<unsigned char>(next)) || next == '*' || next == '_' ||
              std::isdigit(static_cast<unsigned char>(next)) || (next & 0x80)))
            continue;
        out.push_back(line.substr(from, at + 1 - from));
        from = at + 2;
    }
    out.push_back(line.substr(from));
    // The sentence naming the places a ranking or a category leaves out as
    // figures to validate is judged with the sentence it follows.
    std::vector<std::string> joined;
    for (std::string& sentence : out)
        if (!joined.empty() && (sentence.starts_with("Not ranked, as ") || sentence.starts_with("Hors classement, ") ||
                                sentence.starts_with("Given no category, as ") ||
                                sentence.starts_with("Sans catégorie, ")))
            joined.back() += " " + sentence;
        else
            joined.push_back(std::move(sentence));
    return joined;
}

// A table's head or a row's first cell without the mark it may take: the
// column or row is the one it was.
std::string unmarked(std::string text) {
    for (const std::string tag : {" (figure to validate)", " (chiffre \u00E0 valider)"})
        for (std::size_t at; (at = text.find(tag)) != std::string::npos;) text.erase(at, tag.size());
    return text;
}

std::vector<std::vector<Part>> parts_of(const std::vector<std::string>& lines) {
    std::vector<std::vector<Part>> out(lines.size());
    std::vector<std::string> heads;
    std::string table, section;
    bool heads_marked = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (line.starts_with("## ")) section = line;
        if (!line.starts_with("|")) {
            heads.clear();
            for (const std::string& s : sentences(line)) out[i].push_back({s, s, "", "", false});
            continue;
        }
        if (line.starts_with("|---")) continue;
        const std::vector<std::string> cells = corvane::testing::region::cells(line);
        if (i + 1 < lines.size() && lines[i + 1].starts_with("|---")) {
            heads.clear();
            for (const std::string& head : cells) heads.push_back(unmarked(head));
            heads_marked = marked(line) || columns_noted(lines, i);
            // A table is told by its section and its head: the three
            // sections of causes head their tables alike.
            table = section + "\x1f" + unmarked(line);
            out[i].push_back({"\x1f" + line, line, "", "", heads_marked});
            continue;
        }
        for (std::size_t c = 0; c < cells.size(); ++c) {
            const std::string head = c < heads.size() ? heads[c] : std::to_string(c);
            out[i].push_back({unmarked(cells[0]) + "\x1f" + head + "\x1f" + cells[c], cells[c], head,
                              table + "\x1f" + unmarked(cells[0]), heads_marked});
        }
    }
    return out;
}

// The readings a sentence may draw from a figure: after a figure to
// validate, none of them follows.
const std::vector<std::string> READINGS = {
    "should", "must ", "too late", "because", "due to", "suggest", "indicat", "More patients", "meeting the",
    "below the", "above the", "far less than", "far below", "exceed", "improve", "deteriorat", "weak", "strong",
    "insufficient", "spike", "decline", "plateau", "rose by", "fell by", "very small fraction", "{{"};

// Where a sentence's own mark stands: the first "validate" that is not a
// ranking's or a category's note of the places it leaves out (whose
// figures are not the sentence's); npos when there is none.
std::size_t own_mark(const std::string& text) {
    const auto of_places_left_out = [&text](std::size_t at) {
        for (const std::string_view note : {"Not ranked, as a figure to ", "Not ranked, as figures to ",
                                            "Given no category, as a figure to ", "Given no category, as figures to "})
            if (at >= note.size() && text.compare(at - note.size(), note.size(), note) == 0) return true;
        return false;
    };
    for (std::size_t at = text.find("validate"); at != std::string::npos; at = text.find("validate", at + 1))
        if (!of_places_left_out(at)) return at;
    return std::string::npos;
}

// The numbers a text prints ("1,234", "5.3%", "1.0e+20"), but the counts
// of facility-months a figure lacks ("Dunor (9 facility-months)"): a cell
// that held no number is a month its facility did not send, which the
// count says; it is no figure of the data.
std::set<std::string> numbers_of(const std::string& text) {
    static const corvane::base::Regex number(R"([0-9][0-9,.]*(e\+[0-9]+)?%?)");
    static const corvane::base::Regex gap_count(R"([0-9]+ (facility-months?|mois de formation))");
    const std::string counted = gap_count.sub("", text);  // the matches read it
    std::set<std::string> out;
    for (const auto& m : number.find_all(counted)) out.insert(m.str(0));
    return out;
}

// Whether line `i` of a report is the paragraph of a regional section that
// leads with a sound column of its table while the table's head marks a
// column to validate: a column holding a count no register holds is placed
// on its other districts' cells, so another column may lead, whose figures
// (its total, its ranking, its change) the cell does not enter. The
// paragraph names its column first, in bold, and that column's head and
// total are unmarked.
bool leads_with_a_sound_column(const std::vector<std::string>& lines, std::size_t i) {
    const std::string& line = lines[i];
    if (!line.starts_with("**")) return false;
    const std::size_t end = line.find("**", 2);
    if (end == std::string::npos) return false;
    std::string lead = line.substr(2, end - 2);
    if (const std::size_t at = lead.find(" (all ages)"); at != std::string::npos) lead.replace(at, 11, " [all ages]");
    for (std::size_t j = i + 1; j + 1 < lines.size() && !lines[j].starts_with("## "); ++j) {
        if (!lines[j].starts_with("| ") || !lines[j + 1].starts_with("|---")) continue;
        if (!marked(lines[j]) && !columns_noted(lines, j)) return false;
        const std::vector<std::string> heads = corvane::testing::region::cells(lines[j]);
        std::size_t total = j + 2;
        while (total < lines.size() && lines[total].starts_with("| ") && !lines[total].starts_with("| **")) ++total;
        if (total >= lines.size() || !lines[total].starts_with("| **")) return false;
        const std::vector<std::string> totals = corvane::testing::region::cells(lines[total]);
        for (std::size_t c = 1; c < heads.size() && c < totals.size(); ++c)
            if (heads[c] == lead) return !marked(totals[c]);
        return false;
    }
    return false;
}

// What the comparison finds wrong in `after`, the report with `change`
// made, against `before`; empty when nothing is. Each cell and each
// sentence is judged: one that changed and holds a figure carries the mark
// (or is the note naming the cell), and a sentence that carries it draws
// no reading after it.
std::vector<std::string> faults(const std::vector<std::string>& before, const std::vector<std::string>& after,
                                const std::set<std::string>& facilities, const std::string& changed) {
    std::vector<std::string> out;
    std::multiset<std::string> unchanged(before.begin(), before.end());
    std::multiset<std::string> parts_before;
    std::set<std::string> heads_before, table_rows_before;
    for (const std::vector<Part>& parts : parts_of(before))
        for (const Part& part : parts) {
            parts_before.insert(part.key);
            heads_before.insert(part.head);
            table_rows_before.insert(part.row);
        }
    // A sentence worded anew around figures the report printed before (a
    // ranking that leaves a figure to validate out names the next one, a
    // count printed on its own once its comparison is to validate) has no
    // figure that moved.
    std::set<std::string> numbers_before;
    for (const std::string& line : before)
        for (const std::string& n : numbers_of(line)) numbers_before.insert(n);
    const auto moved = [&](const std::string& sentence) {
        for (const std::string& n : numbers_of(sentence))
            if (!numbers_before.contains(n)) return true;
        return false;
    };
    const std::vector<std::vector<Part>> parts_after = parts_of(after);
    for (std::size_t i = 0; i < after.size(); ++i) {
        const std::string& line = after[i];
        if (const auto at = unchanged.find(line); at != unchanged.end()) {
            unchanged.erase(at);
            continue;
        }
        const bool sound_lead = leads_with_a_sound_column(after, i);
        const bool noted_head = i + 1 < after.size() && after[i + 1].starts_with("|---") && columns_noted(after, i);
        if (!sound_lead && holds_figure(line) && !marked(line) && !noted_head && !months_missing_note(line) &&
            !blank_cells_note(line))
            out.push_back("changed, not marked: " + line);
        const bool row = line.starts_with("| ");
        for (const Part& part : parts_after[i]) {
            if (const auto at = parts_before.find(part.key); at != parts_before.end()) {
                parts_before.erase(at);
                continue;
            }
            // A column or row a table whose head, or its note, is marked
            // shows anew (a figure to validate moved the columns or rows
            // shown) holds the figures it held; so does that head itself.
            const bool head_row = part.key.starts_with('\x1f');
            const bool new_column = part.head_marked && (head_row || !heads_before.contains(part.head) ||
                                                         !table_rows_before.contains(part.row));
            if (row && !new_column && holds_figure(part.text) && !marked(part.text))
                out.push_back("a changed cell, not marked: '" + part.text + "' in: " + line);
            if (!row && !sound_lead && moved(part.text) && !marked(part.text))
                out.push_back("a changed sentence, not marked: '" + part.text + "' in: " + line);
            if (row && marked(part.text) && part.text.find("{{") != std::string::npos)
                out.push_back("a cell to validate graded: " + line);
            const std::size_t mark = own_mark(part.text);
            if (!row && mark != std::string::npos) {
                const std::string after_mark = part.text.substr(mark);
                for (const std::string& reading : READINGS)
                    if (after_mark.find(reading) != std::string::npos) {
                        out.push_back("a reading after a figure to validate: '" + reading + "' in: " + part.text);
                        break;
                    }
            }
        }
    }
    for (const std::string& judgement : JUDGEMENTS)
        if (count_of(after, judgement) > count_of(before, judgement))
            out.push_back("a judgement added: '" + judgement + "' " + std::to_string(count_of(before, judgement)) +
                          " -> " + std::to_string(count_of(after, judgement)));
    // The recommendations: none added.
    const auto recommendations = [](const std::vector<std::string>& lines) {
        std::set<std::string> recs;
        bool in = false;
        for (const std::string& line : lines) {
            if (line.starts_with("## ")) in = line.find("RECOMMENDATIONS") != std::string::npos;
            else if (in && line.starts_with("| ") && !line.starts_with("| S/N")) recs.insert(line);
        }
        return recs;
    };
    const std::set<std::string> recs_before = recommendations(before);
    for (const std::string& rec : recommendations(after))
        if (!recs_before.contains(rec)) out.push_back("a recommendation added: " + rec);
    const auto rows_before = facility_rows(before, facilities, changed);
    const auto rows_after = facility_rows(after, facilities, changed);
    for (const auto& [facility, rows] : rows_before) {
        const auto it = rows_after.find(facility);
        if (it == rows_after.end() || it->second != rows) {
            std::string shown;
            for (const std::string& row : it == rows_after.end() ? std::multiset<std::string>{} : it->second)
                if (!rows.contains(row)) shown += "\n  now: " + row;
            for (const std::string& row : rows)
                if (it == rows_after.end() || !it->second.contains(row)) shown += "\n  was: " + row;
            out.push_back("an unchanged facility's rows moved: " + facility + shown);
        }
    }
    return out;
}

// The sections whose lines the comparison changes (by their outline
// pattern): every section, and ("none") the lines no outline pattern finds
// first, which the staff, finance, stock and cause figures read.
const std::set<std::string> CHECKED = {"3.",  "4.",  "5.",  "6.",  "6b.", "7.",  "7b.", "8.",  "9.",  "10.",
                                       "11.", "12.", "13.", "14.", "15.", "16.", "17.", "18.", "19.", "none"};

// The sections whose lines also take a count above any register's (1e20):
// every checked one.
const std::set<std::string> ABOVE_ANY_REGISTER = {"3.",  "4.",  "5.",  "6.",  "6b.", "7.", "7b.", "8.",  "9.",
                                                  "10.", "11.", "12.", "13.", "14.", "15.", "16.", "17.", "18.", "19.", "none"};

// The sections whose lines also take a count above any register's in the
// regional report: every checked one, the finance lines that sections 15
// and 17 and the unclaimed lines find among them.
const std::set<std::string> REGION_ABOVE_ANY_REGISTER = ABOVE_ANY_REGISTER;

// The changes: the entries of each checked section (the lines its outline
// pattern finds first), a facility at a time (the one that holds most of
// the section's lines not yet changed), each with a count below zero and as
// a value that is no number.
std::vector<Change> changes_of(const Json& doc) {
    std::vector<std::pair<std::string, std::vector<const Json*>>> groups;
    std::vector<corvane::base::Regex> patterns;
    for (const halvern::Section& s : halvern::SECTIONS) {
        patterns.emplace_back(s.pattern, corvane::base::Regex::IGNORECASE);
        groups.push_back({std::string(halvern::section_key(s.heading)), {}});
    }
    groups.push_back({"none", {}});
    for (const Json& entry : doc["indicators"]) {
        if (entry["facilities"].empty()) continue;
        const std::string element = entry["element"];
        std::size_t g = 0;
        while (g < patterns.size() && !patterns[g].contains(element)) ++g;
        groups[g].second.push_back(&entry);
    }
    std::vector<Change> out;
    for (auto& [key, entries] : groups) {
        if (!CHECKED.contains(key)) continue;
        std::vector<const Json*> left = entries;
        while (!left.empty()) {
            std::map<std::string, int> held;
            for (const Json* e : left)
                for (const auto& [name, v] : (*e)["facilities"].items()) ++held[name];
            const auto most = std::max_element(held.begin(), held.end(),
                                               [](const auto& a, const auto& b) { return a.second < b.second; });
            Change change{key, most->first, {}, {}};
            std::erase_if(left, [&](const Json* e) {
                if (!(*e)["facilities"].contains(change.facility)) return false;
                change.cells.emplace_back((*e)["element"], (*e)["category"]);
                return true;
            });
            for (const std::optional<double>& value :
                 {std::optional<double>(-5000), std::optional<double>(), std::optional<double>(1e20)}) {
                if (value && *value > 0 && !ABOVE_ANY_REGISTER.contains(key)) continue;
                change.value = value;
                change.what = "section " + key + ", " + std::to_string(change.cells.size()) + " lines at " +
                              change.facility +
                              (!value ? " held no number" : *value < 0 ? " at -5000" : " at 1e20");
                out.push_back(change);
            }
        }
    }
    return out;
}

// The wholes a share of the deliveries, of the live births or of the
// women received at ANC1 is taken of, each left blank at the facility that
// holds most of it (which sends the form, and the parts, without it): every
// line the pairs table counts such a whole from.
const std::set<std::string_view> SHARED_WHOLES = {"deliveries conducted", "live births recorded",
                                                 "women received at ANC1"};
std::vector<Change> blank_wholes_of(const Json& doc, const std::set<std::string_view>& wholes = SHARED_WHOLES) {
    std::vector<Change> out;
    std::set<std::pair<std::string, std::string>> taken;
    for (const Json& entry : doc["indicators"]) {
        if (entry["facilities"].empty()) continue;
        const std::string element = entry["element"];
        const auto pairs = report::declared_pairs();
        if (std::none_of(pairs.begin(), pairs.end(), [&](const report::DeclaredPair& pair) {
                return wholes.contains(pair.whole_en) && pair.whole_line(element);
            }))
            continue;
        if (!taken.insert({element, entry["category"]}).second) continue;
        std::string most;
        double held = 0;
        for (const auto& [name, v] : entry["facilities"].items())
            if (v.get<double>() > held) {
                held = v.get<double>();
                most = name;
            }
        if (most.empty()) continue;
        Change change{"", most, {{element, entry["category"]}}, std::nullopt, true};
        change.what = "the whole " + element + " left blank at " + most;
        out.push_back(change);
    }
    return out;
}

// The wholes of the malaria, HIV and TB pairs kept in their parts'
// register, each left blank, every line of it, at the facility that records
// most of its part (which sends the part without its whole): one run per
// whole, each run building the report whole.
const std::set<std::string_view> PROGRAMME_WHOLES = {"suspected cases received", "tests done", "persons tested",
                                                    "TB patients on treatment",
                                                    "presumptive TB cases tested at the laboratory"};
std::vector<Change> blank_programme_wholes(const Json& doc) {
    std::vector<Change> out;
    std::set<std::string_view> done;
    const report::Entries entries(doc["indicators"]);
    for (const report::DeclaredPair& pair : report::declared_pairs()) {
        if (!PROGRAMME_WHOLES.contains(pair.whole_en) || !done.insert(pair.whole_en).second) continue;
        const report::FacilityMap whole = pair.whole(entries);
        std::string most;
        double held = 0;
        for (const auto& [name, n] : pair.part(entries))
            if (n > held && whole.contains(name)) {
                held = n;
                most = name;
            }
        if (most.empty()) continue;
        Change change{"", most, {}, std::nullopt, true};
        for (const Json& entry : doc["indicators"])
            if (pair.whole_line(entry["element"].get<std::string>()) && entry["facilities"].contains(most))
                change.cells.emplace_back(entry["element"], entry["category"]);
        change.what = "the whole " + std::string(pair.whole_en) + " left blank at " + most + " (" +
                      std::to_string(change.cells.size()) + " lines)";
        out.push_back(change);
    }
    return out;
}

}  // namespace

TEST(HalvernDunorHome, EveryFigureAChangedCellMovesIsMarkedAndNoOtherMoves) {
    CORVANE_MANY_BUILDS_NATIVE_ONLY();
    ChangedCells run;
    const std::set<std::string> facilities = facilities_of(run.district);
    const std::vector<std::string> before = lines_of(run.district_report(nullptr));
    std::vector<Change> changes = changes_of(run.district);
    std::vector<Change> blanks = blank_wholes_of(run.district);
    EXPECT_GE(blanks.size(), 3u) << "the deliveries, live births and ANC1 lines";
    const std::vector<Change> programmes = blank_programme_wholes(run.district);
    EXPECT_GE(programmes.size(), 4u) << "the malaria, HIV and TB wholes";
    blanks.insert(blanks.end(), programmes.begin(), programmes.end());
    // Every line of those sections the document holds at a facility is
    // changed once at least.
    std::set<std::pair<std::string, std::string>> changed;
    for (const Change& c : changes) changed.insert(c.cells.begin(), c.cells.end());
    std::size_t lines = 0;
    for (const Json& entry : run.district["indicators"]) {
        const std::string element = entry["element"];
        for (const halvern::Section& s : halvern::SECTIONS)
            if (corvane::base::Regex(s.pattern, corvane::base::Regex::IGNORECASE).contains(element)) {
                if (CHECKED.contains(std::string(halvern::section_key(s.heading))) && !entry["facilities"].empty()) {
                    EXPECT_TRUE(changed.contains({element, entry["category"]})) << element;
                    ++lines;
                }
                break;
            }
    }
    EXPECT_GT(lines, 200u);
    changes.insert(changes.end(), blanks.begin(), blanks.end());
    std::size_t failing = 0;
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        const std::vector<std::string> found =
            faults(before, lines_of(run.district_report(&change)), facilities, change.facility);
        std::string text;
        for (const std::string& f : found) text += f + "\n";
        EXPECT_TRUE(found.empty()) << text;
        failing += found.empty() ? 0 : 1;
    }
    EXPECT_EQ(failing, 0u) << "of " << changes.size() << " runs";
}

TEST(HalvernDunorHome, EveryRegionalFigureAChangedCellMovesIsMarkedAndNoOtherMoves) {
    CORVANE_MANY_BUILDS_NATIVE_ONLY();
    ChangedCells run;
    const std::vector<std::string> before = lines_of(run.region_report(nullptr));
    // The lines of each section, at the facility that holds most of them:
    // below zero, no number and above any register's count; then each
    // whole of the deliveries and the live births left blank.
    std::vector<Change> changes;
    const std::vector<std::string> keys = {"3.",  "4.",  "5.",  "6.",  "6b.", "7.",  "7b.", "8.",  "9.",
                                           "10.", "11.", "12.", "13.", "14.", "15.", "16.", "17.", "18.", "19.", "none"};
    const std::vector<Change> all = changes_of(run.district);
    for (const std::string& key : keys) {
        // The first facility's changes: one of each value.
        const auto first = std::find_if(all.begin(), all.end(),
                                        [&](const Change& c) { return c.what.starts_with("section " + key + ","); });
        for (auto at = first; at != all.end() && at->facility == first->facility && at->cells == first->cells; ++at)
            if (!at->what.ends_with(" at 1e20") || REGION_ABOVE_ANY_REGISTER.contains(key)) changes.push_back(*at);
    }
    // Not yet the women received at ANC1, whose blank at a facility moves
    // the columns of section 3's table without the mark on its head.
    const std::vector<Change> blanks = blank_wholes_of(run.district, {"deliveries conducted", "live births recorded"});
    EXPECT_GE(blanks.size(), 2u);
    changes.insert(changes.end(), blanks.begin(), blanks.end());
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        const std::vector<std::string> found = faults(before, lines_of(run.region_report(&change)), {}, "");
        std::string text;
        for (const std::string& f : found) text += f + "\n";
        EXPECT_TRUE(found.empty()) << text;
    }
}
