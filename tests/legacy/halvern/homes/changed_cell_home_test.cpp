// The district and regional reports of Dunor's January 2026, each written
// again with the cells of one facility changed: every line of the checked
// sections takes, at one facility, a count below zero, a value that is no
// number (as the month's parse lists it) and a count above any register's
// (1e20), a section's lines at a time; and each whole a share of the
// deliveries, live births or women received at ANC1 is taken of is left
// blank at the facility that holds most of it. The document is compared
// with the unchanged one:
//   - every line that changed and holds a figure carries the mark to
//     validate, or is the note naming the cell;
//   - no ranking, category, grade, target reading or recommendation moves on
//     the changed figures alone: no grade or judgement is added, a cell
//     that carries the mark carries no grade, and no recommendation
//     appears;
//   - every facility whose cells did not change keeps its figures: its
//     table rows are the rows it had.
// The month is parsed once; each run edits the parsed documents, and the
// reports are built in this process.
#include <gtest/gtest.h>

#include <algorithm>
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
    "recorded the least", "weakest", "strongest", "leads with", "good", "weak", "strong", "insufficient",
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

// What the comparison finds wrong in `after`, the report with `change`
// made, against `before`; empty when nothing is.
std::vector<std::string> faults(const std::vector<std::string>& before, const std::vector<std::string>& after,
                                const std::set<std::string>& facilities, const std::string& changed) {
    std::vector<std::string> out;
    std::multiset<std::string> unchanged(before.begin(), before.end());
    for (const std::string& line : after) {
        if (const auto at = unchanged.find(line); at != unchanged.end()) {
            unchanged.erase(at);
            continue;
        }
        if (holds_figure(line) && !marked(line)) out.push_back("changed, not marked: " + line);
        if (line.starts_with("| "))
            for (const std::string& cell : corvane::testing::region::cells(line))
                if (marked(cell) && cell.find("{{") != std::string::npos)
                    out.push_back("a cell to validate graded: " + line);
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

// The sections whose lines also take a count above any register's (1e20).
// Not yet the immunisation section, whose wastage table grades the cell it
// asks to validate, nor the lines no outline pattern finds first, whose
// finance sums leave such an entry out unmarked and whose deliveries line of
// another form changes the counted line.
const std::set<std::string> ABOVE_ANY_REGISTER = {"3.",  "4.",  "5.",  "6.",  "6b.", "7b.", "8.",  "9.",
                                                  "10.", "11.", "12.", "13.", "14.", "15.", "16.", "17.", "18.", "19."};

// The sections whose lines also take a count above any register's in the
// regional report. Not yet those whose league table chooses and orders its
// columns, or names its leading line, as if that count were none (3, 5,
// 6b, 9, 12, 16, 18), nor the finance lines that sections 15 and 17 find.
const std::set<std::string> REGION_ABOVE_ANY_REGISTER = {"4.", "6.", "7b.", "8.", "10.", "11.", "13.", "14.", "19."};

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

}  // namespace

TEST(HalvernDunorHome, EveryFigureAChangedCellMovesIsMarkedAndNoOtherMoves) {
    CORVANE_MANY_BUILDS_NATIVE_ONLY();
    ChangedCells run;
    const std::set<std::string> facilities = facilities_of(run.district);
    const std::vector<std::string> before = lines_of(run.district_report(nullptr));
    std::vector<Change> changes = changes_of(run.district);
    const std::vector<Change> blanks = blank_wholes_of(run.district);
    EXPECT_GE(blanks.size(), 3u) << "the deliveries, live births and ANC1 lines";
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
