// The regional report against the district reports on the whole region's
// sample home: every district's report of a quarter and the regional report
// built from the same tree. Every table of the regional report is read from
// the document, every column of it: each district's row equals the figure
// of the same definition that the district's own report prints, or the
// column stands in the one list of columns without a district counterpart,
// with the reason and the words by which the district report would print
// it (a district document that prints a figure under them fails). A column
// that is neither fails. Each section's headline figure is counted again
// from the month files by the test itself.
//
// Then every document of the run, the 21 districts' and the region's, keeps
// its invariants: no rate that cannot exceed 100 % printed above it unless
// marked to validate, every count a sentence states equal to the rows or
// names it lists, and every figure of the campaign, weekly and TB cohort
// tables equal to the test's own sum of the exports, one value per key.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <set>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "base/files.hpp"
#include "base/regex.hpp"
#include "legacy/halvern/homes/homes.hpp"
#include "legacy/halvern/read/aggregate_periods.hpp"
#include "legacy/halvern/read/parse.hpp"
#include "legacy/halvern/read/rates.hpp"
#include "legacy/halvern/read/readiness.hpp"
#include "legacy/halvern/read/sweep.hpp"
#include "legacy/halvern/read/tree_support.hpp"
#include "legacy/halvern/regional/regional_report.hpp"
#include "legacy/halvern/report.hpp"
#include "support/support.hpp"

namespace fs = std::filesystem;
namespace t = corvane::testing;
namespace halvern = corvane::legacy::halvern;
namespace report = corvane::legacy::halvern::report;
using Lines = std::vector<std::string>;

namespace {

const std::vector<std::string> Q1_2026 = {"202601", "202602", "202603"};

// "1,581" -> 1581; none for a dash or any other text.
std::optional<double> number(std::string text) {
    std::erase(text, ',');
    std::erase(text, '*');
    if (text.empty() || text.find_first_not_of("0123456789.") != std::string::npos) return std::nullopt;
    return std::stod(text);
}

std::vector<std::string> cells(const std::string& row) {
    std::vector<std::string> out;
    std::size_t at = row.find('|');
    while (at != std::string::npos) {
        const std::size_t next = row.find('|', at + 1);
        if (next == std::string::npos) break;
        std::string cell = row.substr(at + 1, next - at - 1);
        cell.erase(0, cell.find_first_not_of(' '));
        cell.erase(cell.find_last_not_of(' ') + 1);
        out.push_back(cell);
        at = next;
    }
    return out;
}

// Group 1 of the first line the pattern finds, as a number.
std::optional<double> printed(const Lines& lines, const std::string& pattern) {
    const corvane::base::Regex rx(pattern);
    for (const std::string& line : lines)
        if (const auto m = rx.search(line)) return number(m->str(1));
    return std::nullopt;
}

// Category -> count of a staffing table (the first table after `heading`).
std::map<std::string, double> staff_table(const Lines& lines, const std::string& heading) {
    std::map<std::string, double> out;
    auto at = std::find(lines.begin(), lines.end(), heading);
    if (at == lines.end()) return out;
    at = std::find_if(at, lines.end(), [](const std::string& l) { return l.starts_with("| Category |"); });
    for (at += at == lines.end() ? 0 : 2; at != lines.end() && at->starts_with("| "); ++at) {
        const std::vector<std::string> row = cells(*at);
        out[row.at(0)] = number(row.at(1)).value_or(-1);
    }
    return out;
}

// The lines of one "## " section of a report: from its heading (which
// starts with `key`, "8.") to the next section's.
Lines section_of(const Lines& lines, const std::string& key) {
    Lines out;
    bool in = false;
    for (const std::string& line : lines) {
        if (line.starts_with("## ")) in = line.starts_with("## " + key + " ");
        if (in) out.push_back(line);
    }
    return out;
}

// Every league table of the regional report, as the document holds it: the
// section it stands in, its column heads, and each district's cells.
struct LeagueTable {
    std::string section;  // the section's key, "8."
    std::vector<std::string> heads;
    std::map<std::string, std::vector<std::string>> rows;  // district -> its cells
};
std::vector<LeagueTable> league_tables(const Lines& lines) {
    std::vector<LeagueTable> out;
    std::string section;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].starts_with("## ")) section = lines[i].substr(3, lines[i].find(' ', 3) - 3);
        if (!lines[i].starts_with("| DISTRICT |")) continue;
        LeagueTable table{section, cells(lines[i]), {}};
        for (i += 2; i < lines.size() && lines[i].starts_with("| ") && !lines[i].starts_with("| **"); ++i) {
            const std::vector<std::string> row = cells(lines[i]);
            table.rows[row.at(0)] = row;
        }
        out.push_back(std::move(table));
    }
    return out;
}

// How a district report prints the figure of a regional column: the
// column's head (a whole-match pattern) and, over the district's section of
// the same number, the figure or none where the district's report prints
// none (a district without the lines).
using Locate = std::function<std::optional<double>(const Lines& section, const corvane::base::Match& head)>;
// Where the district report prints the figure: its section of the same
// number, another one (`in`), or anywhere ("*"). A figure the district
// report prints only in some cases (`at_times`, with the case) is compared
// where it prints it.
// A figure the district report prints as a share of another figure it
// prints is compared as that share: `figure` finds none, `share` is the
// pattern of the percentage (in `in`), `of` the pattern of the figure it
// is a share of (in the section `of_in`).
struct Counterpart {
    std::string section, head;
    Locate figure;
    std::string in = {};
    std::string at_times = {};
    std::string share = {}, of = {}, of_in = {};
    double times = 100;  // the share's unit: 100 for a percentage
};

// The percentage group 1 of the first line the pattern finds prints, with
// the half of its last printed digit ("74%" 0.5, "74.3%" 0.05).
struct Percent {
    double value, half_digit;
};
std::optional<Percent> printed_percent(const Lines& lines, const std::string& pattern) {
    const corvane::base::Regex rx(pattern);
    for (const std::string& line : lines)
        if (const auto m = rx.search(line)) {
            const std::string text = m->str(1);
            const std::optional<double> v = number(text);
            if (!v) return std::nullopt;
            return Percent{*v, text.find('.') == std::string::npos ? 0.5 : 0.05};
        }
    return std::nullopt;
}

// The row of the district's own line of a table (its bold total row) and
// the column named `column`, of the table whose header starts with `table`.
Locate total_row(std::string table, std::string column) {
    return [table, column](const Lines& section, const corvane::base::Match&) -> std::optional<double> {
        auto at = std::find_if(section.begin(), section.end(), [&](const std::string& l) { return l.starts_with(table); });
        if (at == section.end()) return std::nullopt;
        const std::vector<std::string> heads = cells(*at);
        const auto k = std::find(heads.begin(), heads.end(), column);
        if (k == heads.end()) return std::nullopt;
        for (at += 2; at != section.end() && at->starts_with("| "); ++at)
            if (at->starts_with("| **")) return number(cells(*at).at(static_cast<std::size_t>(k - heads.begin())));
        return std::nullopt;
    };
}

// Group 1 of the first line of the section the pattern finds.
Locate sentence(std::string pattern) {
    return [pattern](const Lines& section, const corvane::base::Match&) { return printed(section, pattern); };
}

// The cell of a table of the section: the table whose header starts with
// `table`, the row whose first cell is group 1 of the column's head, the
// column named `column`.
Locate table_cell(std::string table, std::string column) {
    return [table, column](const Lines& section, const corvane::base::Match& head) -> std::optional<double> {
        auto at = std::find_if(section.begin(), section.end(), [&](const std::string& l) { return l.starts_with(table); });
        if (at == section.end()) return std::nullopt;
        const std::vector<std::string> heads = cells(*at);
        const auto k = std::find(heads.begin(), heads.end(), column);
        if (k == heads.end()) return std::nullopt;
        for (at += 2; at != section.end() && at->starts_with("| "); ++at) {
            const std::vector<std::string> row = cells(*at);
            if (row.at(0) == head.str(1)) return number(row.at(static_cast<std::size_t>(k - heads.begin())));
        }
        return std::nullopt;
    };
}

// ---- the month files, read by the test itself

// One line of a CSV export, a quoted field kept whole.
std::vector<std::string> csv_fields(const std::string& line) {
    std::vector<std::string> out(1);
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '"' && quoted && i + 1 < line.size() && line[i + 1] == '"') out.back() += c, ++i;
        else if (c == '"') quoted = !quoted;
        else if (c == ',' && !quoted) out.emplace_back();
        else if (c != '\r') out.back() += c;
    }
    return out;
}

// One row of a DHIS2 data-value export, by the columns its header names (a
// column the file lacks reads empty).
struct ExportRow {
    std::string element, period, unit, combo, attribute, value;
    bool deleted = false;
};
template <class Visit>
void for_each_row(const fs::path& file, Visit&& visit) {
    const Lines lines = t::halvern::file_lines(file);
    if (lines.empty()) return;
    const std::vector<std::string> head = csv_fields(lines.at(0));
    const auto col = [&](const char* column) {
        return static_cast<std::size_t>(std::find(head.begin(), head.end(), column) - head.begin());
    };
    const std::size_t de = col("dataelement"), pe = col("period"), ou = col("orgunit"),
                      coc = col("categoryoptioncombo"), aoc = col("attributeoptioncombo"), value = col("value"),
                      deleted = col("deleted");
    for (std::size_t i = 1; i < lines.size(); ++i) {
        std::vector<std::string> f = csv_fields(lines[i]);
        f.resize(head.size() + 1);
        visit(ExportRow{f[de], f[pe], f[ou], f[coc], f[aoc], f[value], f[deleted] == "true"});
    }
}

// Element name -> district (of the file's name) -> org unit and the name of
// the category option combination -> its value over the months: one value per (element,
// period, org unit, category and attribute combinations), the first met in
// the files' order, deleted rows left out; every district's month files.
using Values = std::map<std::string, std::map<std::string, std::map<std::pair<std::string, std::string>, double>>>;
Values month_values(const fs::path& root, const std::vector<std::string>& months) {
    std::map<std::string, std::string> names;  // element id -> name
    for (const auto& element : report::Json::parse(corvane::base::read_file(root / "_metadata" / "all_dataelements.json")))
        names[element.at("id").get<std::string>()] = element.at("name").get<std::string>();
    std::map<std::string, std::string> combos;  // category option combination id -> name
    const report::Json bundle = report::Json::parse(corvane::base::read_file(root / "_metadata" / "meta_bundle.json"));
    for (const auto& combo : bundle.at("categoryOptionCombos"))
        combos[combo.at("id").get<std::string>()] = combo.at("name").get<std::string>();
    Values out;
    std::set<std::vector<std::string>> seen;
    for (const std::string& month : months) {
        const std::string prefix = "LM_" + month + "_";
        std::vector<fs::path> files;
        for (const auto& file : fs::directory_iterator(root / month))
            if (const std::string name = corvane::base::path_text(file.path().filename());
                name.starts_with(prefix) && name.ends_with(".csv"))
                files.push_back(file.path());
        std::sort(files.begin(), files.end());
        for (const fs::path& file : files) {
            const std::string name = corvane::base::path_text(file.filename());
            const std::string district = name.substr(prefix.size(), name.size() - prefix.size() - 4);
            for_each_row(file, [&](const ExportRow& r) {
                if (r.deleted) return;
                const std::optional<double> v = number(r.value);
                if (!v || !seen.insert({r.element, r.period, r.unit, r.combo, r.attribute}).second) return;
                out[names[r.element]][district][{r.unit, combos[r.combo]}] += *v;
            });
        }
    }
    return out;
}

// Org unit -> the values of the elements the pattern finds, of the
// combinations `combination` finds (every one when it is empty).
std::map<std::string, double> by_unit(const Values& values, const std::string& pattern,
                                      const std::string& combination = {}) {
    const corvane::base::Regex rx(pattern, corvane::base::Regex::IGNORECASE);
    const corvane::base::Regex combo(combination.empty() ? ".*" : combination);
    std::map<std::string, double> out;
    for (const auto& [element, districts] : values)
        if (rx.contains(element))
            for (const auto& [d, units] : districts)
                for (const auto& [unit, v] : units)
                    if (combo.contains(unit.second)) out[unit.first] += v;
    return out;
}

double added(const std::map<std::string, double>& units) {
    double total = 0;
    for (const auto& [unit, v] : units) total += v;
    return total;
}

// A headline counted again: the lines the pattern finds, all added (of
// the combinations `combination` finds).
double all_lines(const Values& values, const std::string& pattern, const std::string& combination = {}) {
    return added(by_unit(values, pattern, combination));
}

// Per district (as its files name it) the one line the pattern finds that
// adds up largest.
std::map<std::string, double> largest_lines(const Values& values, const std::string& pattern) {
    const corvane::base::Regex rx(pattern, corvane::base::Regex::IGNORECASE);
    std::map<std::string, double> best;  // district -> its largest line
    for (const auto& [element, districts] : values)
        if (rx.contains(element))
            for (const auto& [district, units] : districts) {
                double line = 0;
                for (const auto& [unit, v] : units) line += v;
                best[district] = std::max(best[district], line);
            }
    return best;
}

// The same, the districts added.
double largest_line(const Values& values, const std::string& pattern) { return added(largest_lines(values, pattern)); }

// The all-cause consultations lines, of either form.
const std::string ALL_CONSULTATIONS = R"(consultations pour maladie \(toutes causes|Nombre total de consultations\s*$)";

// Per org unit the larger of two forms' readings (each the lines its
// pattern finds, added); the org units added.
double larger_reading(const Values& values, const std::string& older, const std::string& newer) {
    std::map<std::string, double> units = by_unit(values, older);
    for (const auto& [unit, v] : by_unit(values, newer)) units[unit] = std::max(units[unit], v);
    return added(units);
}

// The weekly exports' total of one element over the weeks `first` to
// `last` of 2026, one value per key, deleted rows out; every district's.
double weekly_total(const fs::path& root, const std::string& element, int first, int last) {
    std::string id;
    for (const auto& e : report::Json::parse(corvane::base::read_file(root / "_metadata" / "all_dataelements.json")))
        if (e.at("name").get<std::string>() == element) id = e.at("id").get<std::string>();
    std::set<std::string> weeks;
    for (int w = first; w <= last; ++w) weeks.insert("2026W" + std::to_string(w));
    std::set<std::vector<std::string>> seen;
    double total = 0;
    std::vector<fs::path> files;
    for (const auto& file : fs::directory_iterator(root / "_weekly")) files.push_back(file.path());
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
        for_each_row(file, [&](const ExportRow& r) {
            if (r.element != id || r.deleted) return;
            std::string week = r.period;
            if (const auto w = week.find("W0"); w != std::string::npos) week.erase(w + 1, 1);  // 2026W07 -> 2026W7
            if (!weeks.contains(week)) return;
            const std::optional<double> v = number(r.value);
            if (v && seen.insert({r.element, week, r.unit, r.combo, r.attribute}).second) total += *v;
        });
    }
    return total;
}

// Every district's report of 2026Q1 and the regional report, written on a
// copy of the region's tree from its months, with the weekly, TB cohort and
// the year's campaign exports that the district reports read beside them;
// the month files' values read again by the test.
struct QuarterDocuments {
    t::halvern::ScratchTree tree;
    Values values;
    std::map<std::string, Lines> own;  // district as the regional report names it -> its report
    std::map<std::string, std::string> files;  // the same -> its name in the files ("Upper_Wendle")
    Lines region;

    QuarterDocuments() {
        std::vector<std::string> folders = Q1_2026;
        folders.insert(folders.end(), {"2026", "_weekly", "_pnlt"});
        t::halvern::copy_district_tree(t::halvern::region_sample() / "district", tree.root(), folders);
        std::ostringstream quiet;
        halvern::generate::build_missing_denominators(quiet);
        for (const std::string& m : Q1_2026) halvern::parse::aggregate(m, quiet);
        halvern::aggregate_periods::main("2026Q1", Q1_2026, quiet);
        halvern::rates::forget();

        report::Options options;
        options.profile_file = t::program_path("halvern").parent_path() / "district" / "district_profiles.json";
        values = month_values(tree.root(), Q1_2026);
        for (const std::string& stem : halvern::generate::district_files("2026Q1")) {
            report::main(stem, "2026Q1", std::nullopt, "en", quiet, options);
            const std::string file_name = stem.substr(std::string("District_").size());
            std::string name = file_name;
            std::replace(name.begin(), name.end(), '_', ' ');
            own[name] = t::halvern::file_lines(tree.root() / "reports" / (stem + "_2026Q1.md"));
            files[name] = file_name;
        }
        halvern::regional_report::main("2026Q1", std::nullopt, "en", quiet);
        region = t::halvern::file_lines(tree.root() / "reports" / "REGION_2026Q1.md");
    }
};

}  // namespace

TEST(HalvernRegionHome, EveryDistrictsRowOfTheRegionalReportIsItsOwnReportsFigure) {
    CORVANE_WHOLE_REGION_NATIVE_ONLY();
    const QuarterDocuments documents;
    ASSERT_EQ(documents.own.size(), 21u);
    const t::halvern::ScratchTree& tree = documents.tree;
    const Values& values = documents.values;
    const std::map<std::string, Lines>& own = documents.own;
    const Lines& region = documents.region;
    // The count the district report divides its share of consultations by,
    // which it prints as no figure of its own: counted again from the
    // district's month files.
    std::map<std::string, double> consultations_of_files = largest_lines(values, ALL_CONSULTATIONS);
    std::map<std::string, double> consultations;
    for (const auto& [name, file_name] : documents.files) consultations[name] = consultations_of_files[file_name];

    // The columns that repeat a district figure, and where the district's
    // report prints it.
    const std::string penta3_rule = "Thornwick and Upper Wendle have no 2026 population: no Penta 3 coverage row";
    const std::string ranked = "only the largest revenue lines and expenses are named";
    // The figures the district report prints shares of.
    const std::string anc1_women = R"(\*\*([\d,]+)\*\*(?: \([^)]*\))? pregnant women were received at ANC1)";
    const std::string deliveries = R"(A total of \*\*([\d,]+)\*\* deliveries were conducted in the district)";
    const std::string live_births = R"(of the ([\d,]+) facility live births)";
    const std::string hiv_tests = R"(A total of \*\*([\d,]+)\*\* HIV tests were conducted)";
    const std::string blood_collected = R"(\*\*([\d,]+)\*\* blood units were collected)";
    const std::vector<Counterpart> counterparts = {
        {"3.", "Pregnant women received at ANC", sentence(R"(A total of \*\*([\d,]+)\*\* pregnant women were received at ANC )")},
        {"3.", "Pregnant women received at ANC1", sentence(R"(\*\*([\d,]+)\*\*(?: \([^)]*\))? pregnant women were received at ANC1)")},
        {"4.", "Deliveries in facility", sentence(R"(A total of \*\*([\d,]+)\*\* deliveries were conducted in the district)")},
        {"7.", "Penta 3 doses", sentence(R"(^\| Penta 3 \| ([\d,]+) \|)"), "*", penta3_rule},
        {"7b.", "(.+)", [](const Lines& section, const corvane::base::Match& head) -> std::optional<double> {
             // "**<campaign>** — <its headline line>: **<figure>** (across …)"
             for (const std::string& line : section)
                 if (line.starts_with("**" + head.str(1) + "** — ")) return printed({line}, R"(: \*\*([\d,]+)\*\*)");
             return std::nullopt;
         }},
        {"8.", "Suspected malaria cases", sentence(R"(district received \*\*([\d,]+)\*\* suspected malaria cases)")},
        {"8.", "Confirmed malaria cases", sentence(R"(were tested and \*\*([\d,]+)\*\* confirmed)")},
        {"9.", "Persons tested for HIV", sentence(R"(A total of \*\*([\d,]+)\*\* HIV tests were conducted)")},
        {"9.", "Persons newly tested positive", sentence(R"(\*\*([\d,]+)\*\* persons? (?:were|was) newly tested positive)")},
        {"9.", "Newly positive persons started on treatment", sentence(R"(and \*\*([\d,]+)\*\* of them \([^)]*\) were put on treatment)")},
        {"9.", R"(PLHIV on ART given the month's treatment \(active file\))", sentence(R"(active file stands at \*\*([\d,]+)\*\*)")},
        {"10.", "Persons screened for TB", sentence(R"(Out of \*\*([\d,]+)\*\* individuals screened for TB)")},
        {"10.", "Presumptive TB cases among persons examined", sentence(R"(\*\*([\d,]+)\*\* were identified as presumptive cases)")},
        {"10.", "Presumptive TB cases tested at the laboratory", sentence(R"(\*\*([\d,]+)\*\* were tested at the laboratory)")},
        {"10.", "Presumptive TB cases tested positive", sentence(R"(\*\*([\d,]+)\*\* tested positive)")},
        {"10.", "TB patients started on treatment", sentence(R"(\*\*([\d,]+)\*\* patients? (?:were|was) put on treatment)")},
        {"10.", "TB deaths", sentence(R"(\*\*([\d,]+)\*\* TB-related deaths? (?:were|was) recorded)")},
        {"11.", "Weekly cases: (.+)", table_cell("| Disease under surveillance |", "Cases")},
        {"11.", "Weekly deaths: (.+)", table_cell("| Disease under surveillance |", "Deaths")},
        {"12.", R"(Consultations: Diabetes \[all ages\])", sentence(R"(recorded \*\*([\d,]+)\*\* consultations for diabetes)")},
        {"12.", "Deaths from diabetes", sentence(R"(\*\*([\d,]+)\*\* diabetes-related deaths? (?:were|was) recorded)")},
        {"12.", "Persons screened for diabetes at home visits", sentence(R"(home visits reached ([\d,]+) people for diabetes)")},
        {"12.", "Persons screened for hypertension at home visits", sentence(R"(people for diabetes and ([\d,]+) for hypertension)")},
        {"12.", "Health talks held on diabetes and hypertension", sentence(R"(([\d,]+) educational talks on diabetes and hypertension)")},
        {"13.", "Birth declarations transmitted", sentence(R"(civil status registry \(([\d,]+) declarations\))")},
        // The consultations the district report divides its shares by.
        {"14.", "All-cause consultations", sentence("")},
        {"16.", R"(Deaths recorded \(all causes\))", sentence(R"(Facilities however recorded \*\*([\d,]+)\*\* deaths in total)"), "",
         "printed where more deaths were recorded than attributed to a cause"},
        {"16.", "Death declarations transmitted", sentence(R"(\*\*([\d,]+)\*\* death declarations were transmitted)"), "13."},
        {"19.", "Blood units collected", sentence(R"(\*\*([\d,]+)\*\* blood units were collected)")},
        {"19.", "Blood units tested to standard", nullptr, "", "",
         R"(\*\*([\d.]+)%\*\* of collected units were tested according to national norms)", blood_collected, "19."},
        {"1.", "Total population", sentence(R"(home to a total population of \*\*([\d,]+)\*\* inhabitants)")},
        {"1.", "Expected pregnancies", total_row("| Health area | Population |", "Pregnant Women Expected")},
        {"1.", "Infants 0-11m", total_row("| Health area | Population |", "0-11 months")},
        // The malaria section's share of the women received at ANC1.
        {"3.", "LLINs given to pregnant women at ANC", nullptr, "8.", "printed where LLINs were given at ANC",
         R"(^\| LLIN \(MILDA\) distributed in ANC \| (?:\{\{.\}\})?([\d.]+)%)", anc1_women, "3."},
        // The shares of the deliveries in facility.
        {"5.", "Women who started breastfeeding immediately after delivery", nullptr, "", "",
         R"(\*\*([\d.]+)%\*\* of mothers initiated breastfeeding in the immediate post-partum period)", deliveries, "4."},
        {"5.", "Post-partum mothers given iron/folic acid", nullptr, "", "",
         R"(\*\*([\d.]+)%\*\* received iron/folic acid)", deliveries, "4."},
        {"5.", "Post-partum mothers given Vitamin A", nullptr, "", "",
         R"(\*\*([\d.]+)%\*\* of post-natal mothers received Vitamin A)", deliveries, "4."},
        {"5.", "Post-partum mothers seen at the 6-week post-natal visit", nullptr, "", "",
         R"(\*\*([\d.]+)%\*\* returned for the sixth-week post-natal consultation)", deliveries, "4."},
        {"5.", "Women who started family planning post-partum",
         sentence(R"((?:^|\. )([\d,]+) women adopted a method in the immediate post-partum period)"), "6b.",
         "printed where some woman adopted one"},
        // The shares of the facility live births.
        {"6.", "Newborns with at least one post-natal visit within 48 hours", nullptr, "", "",
         R"(newborn post-natal care coverage \(first 48h\) of \*\*([\d.]+)%\*\*)", live_births, "13."},
        {"6.", "Newborns with a post-natal visit between day 6 and day 10", nullptr, "", "",
         R"(Follow-up between day 6 and 10 reached \*\*([\d.]+)%\*\*)", live_births, "13."},
        {"6b.", "Clients counselled on family planning", sentence(R"(new acceptors and ([\d,]+) clients counselled)")},
        {"6b.", "Family planning visits", sentence(R"(The district recorded \*\*([\d,]+)\*\* family-planning visits)")},
        {"6b.", "New family planning acceptors", sentence(R"(with \*\*([\d,]+)\*\* new acceptors)")},
        {"8.", "Suspected cases tested.*", sentence(R"(\*\*([\d,]+)\*\* \([^)]*\) were tested)")},
        {"9.", "Persons who collected their results", nullptr, "", "",
         R"(and ([\d.]+)% of tested persons collected their results)", hiv_tests, "9."},
        {"9.", "Blood donors tested for HIV", sentence(R"(Of ([\d,]+) donors tested for HIV)"), "19.",
         "printed where some donor was tested"},
        {"9.", "HIV-positive women delivered in the facility",
         sentence(R"(\*\*([\d,]+)\*\* HIV-positive women delivered in facility)"), "",
         "printed in the PMTCT paragraph, where the district records its cascade"},
        // The causes the district ranks, where it ranks the cause.
        {"16.", R"(Deaths: (.+) \[all ages\])", table_cell("| Cause |", "Cases"), "", "printed where the cause is among the district's ten"},
        {"16.", "Neonatal deaths in the first 24 hours",
         sentence(R"(and ([\d,]+) early neonatal deaths \(first 24h\))"), "4.",
         "printed where stillbirths or early neonatal deaths were recorded"},
        {"18.", "Tracer medicines out of stock", sentence(R"(\*\*([\d,]+)\*\* experienced at least one stockout)")},
        // The average days out of stock per facility and month of the
        // district's table: the days over its facilities reporting the
        // medicine and the quarter's three months.
        {"18.", R"(Ibuprofen 400 mg tablet \[days out of stock\])", nullptr, "", "",
         R"(^\| Ibuprofen 400 mg tablet \| [\d,]+/[\d,]+ \| ([\d.]+) \|)", R"(^\| Ibuprofen 400 mg tablet \| [\d,]+/([\d,]+) \|)",
         "18.", 1.0 / 3},
        {"19.", "Blood units transfused", sentence(R"(blood units were collected in [^*]* and \*\*([\d,]+)\*\* transfused)")},
        {"20.", "Pharmacy", sentence(R"(Pharmacy(?:\*\*)? \(([\d,]+) FCFA)"), "", ranked},
        {"20.", "Consultations", sentence(R"(Consultations(?:\*\*)? \(([\d,]+)\))"), "", ranked},
        {"20.", "Drugs & lab reagents", sentence(R"(Drugs & lab reagents(?:\*\*)? \(([\d,]+) FCFA)"), "", ranked},
        {"20.", R"(Salaries \(State\))", sentence(R"(State-paid salaries \(([\d,]+) FCFA)"), "", ranked},
        {"20.", R"(State subsidies \(BIP/BF/UHC\))", sentence(R"(State subsidies including [^*]*\*\*([\d,]+) FCFA\*\*)"), "17."},
    };
    // The columns without a district counterpart: the district report
    // prints no figure of their quantity. Each names the words by which the
    // district report would print one (a pattern of the figure and its
    // words): a district document that does fails, for its figure is then
    // to be compared.
    struct Unmatched {
        std::string section;
        std::vector<std::string> heads;
        std::string reason;
        std::string words;
        std::string in = {};  // the district's section the words stand in, or any
    };
    const std::string stock_words = R"((?:quantit(?:y|ies) (?:received|used)|doses? (?:received|used))\*{0,2}:? \*{0,2}[\d,]+)";
    const std::vector<Unmatched> without_counterpart = {
        {"3.", {"Antenatal visit (ANC1)", "Antenatal visit (ANC2)"}, "the visits lines, not the women received",
         R"([\d,]+\*{0,2} (?:antenatal visits|ANC ?[12] visits|visits at ANC ?[12]))"},
        {"3.", {"Pregnant women registered at ANC1", "Pregnant women registered at ANC2"},
         "the 2026 form's registration lines, which the district's ANC1 figure does not count",
         R"([\d,]+\*{0,2} (?:pregnant )?women (?:were )?registered at ANC ?[12])"},
        {"3.", {"Pregnant women given IPTp1 at ANC"}, "the district report shows the second and third doses only",
         R"((?:\bIPTp? ?1\b|first dose of (?:IPT|SP))[^.|]*\d)"},
        {"4.", {"Assisted deliveries in facility"},
         "the assisted-deliveries line; the district's deliveries are the facility total line (the column before)",
         R"([\d,]+\*{0,2} assisted deliveries)"},
        {"4.", {"Deliveries with AMTSL", "Deliveries with AMTSL (carbetocin)"}, "lines the district report prints no figure of",
         R"((?:AMTSL|active management of the third stage|carbetocin)[^.|]*\d)"},
        {"4.", {"Home deliveries (community)"}, "a line the district report prints no figure of",
         R"([\d,]+\*{0,2} (?:home|community) deliveries|deliveries (?:at home|in the community)[^.|]*\d)"},
        {"5.", {"Post-partum mothers with hypoxaemia", "Post-partum mothers with hypoxaemia given oxygen"},
         "lines the district report prints no figure of", R"((?:hypox|oxygen)[^.|]*\d)"},
        {"6b.", {"Injectable (intramuscular)", "Combined oral pill", "Injectable (subcutaneous)", "Implant (Implanon)",
                 "Progestin-only pill"},
         "the district report names its two leading methods with their share of every method provided, a whole "
         "the regional table does not hold, and no count of a method",
         R"((?:Injectable|oral pill|Implant|Progestin)[^.|(]*\(\d[\d,]*(?: |\)))"},
        {"7.", {"OPV [quantity received]", "OPV [quantity used]", "Rota [quantity received]", "Rota [quantity used]",
                "MR [quantity received]", "MR [quantity used]"},
         "vaccine stock lines the district report prints no figure of", stock_words},
        {"7.", {"Health talks at fixed-site vaccination sessions [persons reached]"},
         "an outreach line the district report prints no figure of", R"([\d,]+\*{0,2} (?:persons|people) reached)"},
        {"8.", {"RDTs used", "Malaria RDTs [quantity received]", "LLINs [quantity received]", "Malaria RDTs [quantity used]",
                "LLINs [quantity used]"},
         "commodity lines the district report prints no figure of",
         R"([\d,]+\*{0,2} (?:RDTs|LLINs) (?:were )?(?:used|received)|(?:RDTs|LLINs) (?:used|received)\*{0,2}:? \*{0,2}[\d,]+|)" +
             stock_words},
        {"9.", {"Persons started on ART"}, "a line the district report prints no figure of",
         R"([\d,]+\*{0,2} (?:persons|people|patients) (?:were )?(?:started|initiated) on (?:ART|ARV))"},
        {"10.", {"Consultations: Tuberculosis [all ages]"},
         "a consultations cause line, which the district ranks among its ten causes of consultation where it is one; "
         "it is one in no district", R"(^\| Tuberculosis \| [\d,]+ \|)", "14."},
        {"12.", {"Pregnant women with high blood pressure", "Pregnant women with hypertension and proteinuria"},
         "lines the district report prints no figure of", R"((?:high blood pressure|proteinuria|pre-?eclampsia)[^.|]*\d)"},
        {"12.", {"New cases of type 2 diabetes"}, "the type-2 line alone; the district's newly diagnosed cases count every type",
         R"((?:type[- ]2|type II) diabetes[^.|]*\d)"},
        {"13.", {"Births declared at the civil registry"},
         "the civil registry's own line; the district counts the declarations transmitted (the column before)",
         R"([\d,]+\*{0,2} births? (?:were )?(?:declared at|registered (?:at|by)) the civil (?:status )?registry)"},
        {"14.", {"New cases [all ages]"}, "a line the district report prints no figure of", R"([\d,]+\*{0,2} new cases\b)"},
        {"15.", {"Persons hospitalized [all ages]", "Hospitalizations for illness (all causes) [all ages]"},
         "the district report ranks the causes, without an all-cause figure",
         R"([\d,]+\*{0,2} (?:persons|people|patients) (?:were )?hospitali[sz]ed|hospitali[sz]ations? (?:\(all causes\)|of all causes|in total)[^.|]*\d)"},
        {"16.", {"Fresh stillbirths in the facility", "Macerated stillbirths in the facility"},
         "section 4 of the district report prints the stillbirths of both kinds added",
         R"([\d,]+\*{0,2} (?:fresh|macerated) stillbirths)"},
        {"16.", {"Neonatal deaths between day 1 and day 6", "First-week neonatal deaths in post-natal care"},
         "lines the district report prints no figure of",
         R"((?:between day 1 and day 6|first-week neonatal deaths|neonatal deaths in post-natal care)[^.|]*\d)"},
        {"17.", {"Health voucher beneficiaries cared for"}, "the district report refers to the CSU platform for them",
         R"([\d,]+\*{0,2} (?:health[- ]voucher )?beneficiaries)"},
        {"18.", {"Ibuprofen 400 mg tablet [quantity used]", "Paracetamol 500 mg tablet [quantity used]",
                 "Cotrimoxazole 480 mg tablet [quantity used]", "Metronidazole 250 mg tablet [quantity used]",
                 "Ceftriaxone 1 g injectable [quantity used]", "Salbutamol 100 µg inhaler [quantity used]"},
         "the district report prints facilities out of stock and availability, not these quantities", stock_words},
        {"20.", {"Salaries (facility)", "Hospitalization", "Running costs"}, "added into the district's expenditure or revenue, not named",
         R"((?:Facility salaries|Salaries \(facility\)|Hospitali[sz]ation|Running costs)(?:\*\*)? \([\d,]+)"},
    };
    // No district document prints a figure under the words of a column
    // listed without a counterpart.
    for (const Unmatched& u : without_counterpart) {
        const corvane::base::Regex words(u.words, corvane::base::Regex::IGNORECASE);
        for (const auto& [district, report] : own)
            for (const std::string& line : u.in.empty() ? report : section_of(report, u.in))
                if (!line.starts_with("#") && !line.starts_with("![") && words.search(line))
                    ADD_FAILURE() << u.section << " " << u.heads.front() << " (listed without a counterpart, \"" << u.reason
                                  << "\"): " << district << "'s report prints a figure of it: " << line.substr(0, 300);
    }

    std::map<std::string, std::string> failures;  // "8. column" -> districts that differ
    std::set<std::string> passed_over;  // "8. column": the listed columns met
    for (const LeagueTable& table : league_tables(region)) {
        for (std::size_t k = 1; k < table.heads.size(); ++k) {
            const std::string& head = table.heads[k];
            SCOPED_TRACE(table.section + " " + head);
            if (std::any_of(without_counterpart.begin(), without_counterpart.end(), [&](const Unmatched& u) {
                    return u.section == table.section && std::find(u.heads.begin(), u.heads.end(), head) != u.heads.end();
                })) {
                passed_over.insert(table.section + " " + head);
                continue;
            }
            const Counterpart* counterpart = nullptr;
            std::optional<corvane::base::Match> match;
            for (const Counterpart& c : counterparts)
                if (c.section == table.section && (match = corvane::base::Regex(c.head).fullmatch(head))) {
                    counterpart = &c;
                    break;
                }
            if (!counterpart) {
                ADD_FAILURE() << "a column of the regional report neither compared nor listed without a counterpart";
                continue;
            }
            std::size_t compared = 0;
            for (const auto& [district, row] : table.rows) {
                const auto lines = own.find(district);
                ASSERT_NE(lines, own.end()) << district;
                const std::string& in = counterpart->in.empty() ? table.section : counterpart->in;
                const Lines section = in == "*" ? lines->second : section_of(lines->second, in);
                const std::optional<double> cell = number(row.at(k));
                if (!counterpart->share.empty()) {
                    // The regional count over the district's base, to the
                    // digits the district prints.
                    const std::optional<Percent> share = printed_percent(section, counterpart->share);
                    const std::optional<double> base =
                        printed(section_of(lines->second, counterpart->of_in), counterpart->of);
                    if (!share && (!cell || !counterpart->at_times.empty())) continue;
                    if (!share || !base || !cell || *base == 0 ||
                        std::abs(counterpart->times * *cell / *base - share->value) > share->half_digit + 1e-9)
                        failures[table.section + " " + head] +=
                            " " + district + " (" + (cell ? std::to_string(*cell) : "—") + " of " +
                            (base ? std::to_string(*base) : "none") + " against " +
                            (share ? std::to_string(share->value) + "%" : "none") + ")";
                    ++compared;
                    continue;
                }
                std::optional<double> want = counterpart->figure(section, *match);
                if (table.section == "14." && head == "All-cause consultations") want = consultations[district];
                if (!want && (!cell || !counterpart->at_times.empty())) continue;  // the district prints none
                if (want != cell)
                    failures[table.section + " " + head] += " " + district + " (" +
                                                            (cell ? std::to_string(*cell) : "—") + " against " +
                                                            (want ? std::to_string(*want) : "none") + ")";
                ++compared;
            }
            EXPECT_GE(compared, 1u);
        }
    }
    for (const auto& [column, districts_that_differ] : failures)
        ADD_FAILURE() << column << ":" << districts_that_differ;
    // The list names no column the regional report does not have.
    for (const Unmatched& u : without_counterpart)
        for (const std::string& head : u.heads)
            EXPECT_TRUE(passed_over.contains(u.section + " " + head)) << "listed but no column: " << u.section << " " << head;

    // Each section's headline figure, counted again from the month files
    // by the definition its name gives.
    struct Headline {
        std::string section, name;
        std::function<double(const Values&)> recount;
    };
    const std::vector<Headline> headlines = {
        {"4.", "Deliveries in facility",
         [](const Values& v) { return largest_line(v, "Nombre total d.accouchements effectues dans la formation sanitaire"); }},
        {"8.", "Suspected malaria cases",
         [](const Values& v) {
             return larger_reading(v, R"(cas suspects de paludisme \(simple ou grave\)\s*$)",
                                   R"(cas suspects de paludisme simple \(paludisme simple clinique\)|)"
                                   R"(cas hospitalis[ée]s pour suspicion de paludisme grave)");
         }},
        {"14.", "All-cause consultations", [](const Values& v) { return largest_line(v, ALL_CONSULTATIONS); }},
        {"3.", "Pregnant women received at ANC",
         [](const Values& v) { return all_lines(v, R"(\.Nombre total de femmes enceintes reçues en CPN au cours du mois$)"); }},
        {"5.", "Women who started breastfeeding immediately after delivery",
         [](const Values& v) { return all_lines(v, R"(\.Nombre de femmes ayant initié un allaitement maternel en postpartum immédiat$)"); }},
        {"6.", "Newborns with at least one post-natal visit within 48 hours",
         [](const Values& v) {
             return all_lines(v, R"(\.Nombre de nouveau-nés ayant bénéficié d'au moins une consultation post natale dans les 48h$)");
         }},
        {"6b.", "Clients counselled on family planning",
         [](const Values& v) { return all_lines(v, R"(\.Nombre de clients conseillés en planification familiale$)"); }},
        // The routine doses of the infants' band: fixed-site and outreach,
        // not the nomadic populations', not a catch-up.
        {"7.", "Penta 3 doses",
         [](const Values& v) { return all_lines(v, R"(vaccinés \(Penta 3\)$)", "^Stratégie (fixe|avancée), 0-11 mois$"); }},
        {"9.", "Persons tested for HIV", [](const Values& v) { return all_lines(v, R"(\.Nombre de personnes testees dans le mois$)"); }},
        {"10.", "Persons screened for TB",
         [](const Values& v) { return all_lines(v, R"(\.Nombre de personnes chez qui on a recherché la TB$)"); }},
        {"11.", "Weekly cases: Malaria", [&](const Values&) { return weekly_total(tree.root(), "MAPE16_DS_Cas_Paludisme", 1, 13); }},
        {"12.", "Persons screened for hypertension at home visits",
         [](const Values& v) { return all_lines(v, R"(\.Nombre de personnes dépistées de l'HTA lors des VAD$)"); }},
        {"13.", "Birth declarations transmitted",
         [](const Values& v) { return largest_line(v, "d[ée]clarations de naissances transmises"); }},
        {"15.", "Persons hospitalized (all ages)",
         [](const Values& v) { return all_lines(v, R"(\.Nombre total de personnes hospitalisées$)"); }},
        {"16.", "Deaths recorded (all causes)",
         [](const Values& v) {
             return larger_reading(v, "Nombre total de d[ée]c[èe]s enregistr[ée]s au cours du mois",
                                   "Nombre total de d[ée]c[èe]s survenus dans la fosa");
         }},
        {"17.", "Health voucher beneficiaries cared for",
         [](const Values& v) { return all_lines(v, R"(\.Nombre de bénéficiaires du chèque santé pris en charge$)"); }},
        {"19.", "Blood units collected", [](const Values& v) { return all_lines(v, R"(\.Nombre de poches de sang prelevees$)"); }},
    };
    const corvane::base::Regex said(R"(^\*\*(.+?)\*\* totalled \*\*([\d,.]+)\*\* region-wide)");
    std::set<std::string> checked;
    for (const Headline& h : headlines) {
        SCOPED_TRACE(h.section + " " + h.name);
        const Lines section = section_of(region, h.section);
        std::optional<corvane::base::Match> m;
        for (const std::string& line : section)
            if ((m = said.search(line))) break;
        ASSERT_TRUE(m);
        EXPECT_EQ(m->str(1), h.name);
        EXPECT_EQ(number(m->str(2)), h.recount(values));
        checked.insert(h.section);
    }
    // Every section that speaks of a headline is counted again.
    std::string key;  // the section a line stands in
    for (const std::string& line : region) {
        if (line.starts_with("## ")) key = line.substr(3, line.find(' ', 3) - 3);
        else if (said.search(line))
            EXPECT_TRUE(checked.contains(key)) << "a headline counted by no definition of the test: " << line;
    }

    // Staff: a category's regional count is the districts' own counts added,
    // each of the last month.
    std::map<std::string, double> added;
    for (const auto& [district, lines] : own)
        for (const auto& [category, count] : staff_table(lines, "### Human Resources")) added[category] += count;
    const std::map<std::string, double> regional = staff_table(region, "### Staffing (RMA 9.1, region-wide)");
    ASSERT_FALSE(regional.empty());
    for (const auto& [category, count] : regional) EXPECT_EQ(added[category], count) << category;
}

namespace {

// ---- the invariants every document keeps

// The sums of one export by element name and by (element name, the
// category option combination's name) or (element name, period), one value
// per key (the first met), deleted rows out; `keep` picks the rows by their
// period. With the org units each element lists a value other than 0 for.
struct ExportSums {
    std::map<std::string, double> by_element;
    std::map<std::pair<std::string, std::string>, double> by_combo, by_period;
    std::map<std::string, std::set<std::string>> units;
};
ExportSums export_sums(const fs::path& root, const fs::path& file, const std::function<bool(const std::string&)>& keep) {
    std::map<std::string, std::string> names, combos;
    for (const auto& element : report::Json::parse(corvane::base::read_file(root / "_metadata" / "all_dataelements.json")))
        names[element.at("id").get<std::string>()] = element.at("name").get<std::string>();
    const report::Json bundle = report::Json::parse(corvane::base::read_file(root / "_metadata" / "meta_bundle.json"));
    for (const auto& combo : bundle.at("categoryOptionCombos"))
        combos[combo.at("id").get<std::string>()] = combo.at("name").get<std::string>();
    ExportSums out;
    std::set<std::vector<std::string>> seen;
    if (!fs::exists(file)) return out;
    for_each_row(file, [&](const ExportRow& r) {
        if (r.deleted || !keep(r.period)) return;
        const std::optional<double> v = number(r.value);
        if (!v || !seen.insert({r.element, r.period, r.unit, r.combo, r.attribute}).second) return;
        const std::string& name = names[r.element];
        out.by_element[name] += *v;
        out.by_combo[{name, combos[r.combo]}] += *v;
        out.by_period[{name, r.period}] += *v;
        if (*v != 0) out.units[name].insert(r.unit);
    });
    return out;
}

// The rows of the first table after the line `at` (its header included).
std::vector<std::vector<std::string>> table_after(const Lines& lines, std::size_t at) {
    std::vector<std::vector<std::string>> out;
    for (; at < lines.size() && !lines[at].starts_with("| "); ++at)
        if (at + 1 < lines.size() && lines[at].starts_with("## ")) return out;
    for (; at < lines.size() && lines[at].starts_with("|"); ++at)
        if (!lines[at].starts_with("|---")) out.push_back(cells(lines[at]));
    return out;
}

std::string without_grade(std::string cell) {
    if (cell.starts_with("{{") && cell.size() > 5 && cell[3] == '}') cell.erase(0, 5);
    return cell;
}

// The rates that cannot exceed 100 %: what their sentence, or their
// table's column and row, says of them.
const corvane::base::Regex& capped_rate() {
    static const corvane::base::Regex rx(
        "cure rate|treatment success|positivity|were tested|tested \\||Tested|test-before-treat|testing covered|"
        "treated with|received injectable|Severe cases|collected their results|put on treatment|PCR-tested|"
        "tested for HIV|collected units|Units tested|live births were declared|declared|who delivered in facility|"
        "of mothers|post-natal mothers|returned for|iron/folic|newborn post-natal care|Follow-up between|"
        "low-birth-weight|completeness|timeliness|availability|of all consultations|of top-ten|of all notifications|"
        "of methods provided|syphilis|haemoglobin|hepatitis B|attributed to a specific cause|CFR|case-fatality|"
        "Share|registered cases|cases with an outcome",
        corvane::base::Regex::IGNORECASE);
    return rx;
}

// A figure marked to validate: on its own line, or named by a note to
// validate of its block (the lines up to the next heading).
bool marked(const Lines& lines, std::size_t at, const std::string& figure) {
    static const corvane::base::Regex mark("to validate|à valider|verify recording|recording gap|recording must be verified", corvane::base::Regex::IGNORECASE);
    if (mark.search(lines[at])) return true;
    std::size_t first = at, last = at;
    while (first > 0 && !lines[first].starts_with("#")) --first;
    while (last + 1 < lines.size() && !lines[last + 1].starts_with("#")) ++last;
    for (std::size_t i = first; i <= last; ++i)
        if (mark.search(lines[i]) && lines[i].find(figure) != std::string::npos) return true;
    return false;
}

// Every percentage above 100 of a rate that cannot exceed it, unmarked:
// "line: figure".
std::vector<std::string> unmarked_rates(const Lines& lines) {
    static const corvane::base::Regex percent(R"((-?\d[\d,]*(?:\.\d+)?)%)");
    static const corvane::base::Regex change("increase|decrease|rose|fell|compared with|higher|lower|exceed", corvane::base::Regex::IGNORECASE);
    std::vector<std::string> out;
    std::vector<std::string> heads;  // the current table's header
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (line.starts_with("#") || line.starts_with("![")) continue;
        if (line.starts_with("| ")) {
            if (i + 1 < lines.size() && lines[i + 1].starts_with("|---")) {
                heads = cells(line);
                continue;
            }
            const std::vector<std::string> row = cells(line);
            for (std::size_t k = 1; k < row.size(); ++k) {
                const std::string context = (k < heads.size() ? heads[k] : "") + " | " + row.front();
                const std::string cell = without_grade(row[k]);
                if (const auto m = percent.search(cell); m && number(m->str(1)).value_or(0) > 100 &&
                                                         capped_rate().search(context) && !change.search(context) &&
                                                         !marked(lines, i, m->str(1) + "%"))
                    out.push_back(line.substr(0, 200) + ": " + m->str(1) + "%");
            }
            continue;
        }
        // Prose: each sentence on its own.
        std::size_t start = 0;
        while (start < line.size()) {
            std::size_t end = line.find(". ", start);
            if (end == std::string::npos) end = line.size();
            const std::string sentence = line.substr(start, end - start);
            std::string rest = sentence;
            while (const auto m = percent.search(rest)) {
                const std::string before = rest.substr(0, m->start(0));
                if (number(m->str(1)).value_or(0) > 100 && capped_rate().search(sentence) && !change.search(before) &&
                    !marked(lines, i, m->str(1) + "%"))
                    out.push_back(sentence.substr(0, 240) + ": " + m->str(1) + "%");
                rest = rest.substr(m->end(0));
            }
            start = end + 2;
        }
    }
    return out;
}

// A count a sentence states against the rows or names it lists: "what:
// stated against listed".
std::vector<std::string> counts_against_lists(const Lines& lines) {
    std::vector<std::string> out;
    const std::map<std::string, int> words = {{"One", 1}, {"Two", 2},   {"Three", 3}, {"Four", 4}, {"Five", 5},
                                              {"Six", 6}, {"Seven", 7}, {"Eight", 8}, {"Nine", 9}, {"Ten", 10}};
    // "N principal causes" over the next table of causes.
    static const corvane::base::Regex causes(R"(\b(One|Two|Three|Four|Five|Six|Seven|Eight|Nine|Ten|\d+) principal causes)");
    // "**N** … : A, B and C", the names listed after the colon, or "and N more".
    static const corvane::base::Regex listed(
        R"(\*\*(\d+)\*\* (?:supplementary campaign\(s\)[^:]*|did not report any data in [^*]*\*\*)?: ([^.]+))");
    static const corvane::base::Regex more(R"(and (\d+) (?:more|others?))");
    static const corvane::base::Regex tracked(R"(tracked \*\*(\d+)\*\* national tracer medicines)");
    static const corvane::base::Regex campaigns_in(R"(supplementary campaign\(s\) in \*\*(\d+)/21\*\* districts)");
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (const auto m = causes.search(line)) {
            const std::string n = m->str(1);
            const int stated = words.contains(n) ? words.at(n) : std::stoi(n);
            const auto table = table_after(lines, i + 1);
            const int rows = table.empty() ? 0 : static_cast<int>(table.size()) - 1;
            if (!table.empty() && table.front().at(0) == "Cause" && rows != stated)
                out.push_back(line.substr(0, 160) + ": " + std::to_string(stated) + " against " + std::to_string(rows) + " rows");
        }
        if (const auto m = listed.search(line)) {
            const int stated = std::stoi(m->str(1));
            std::string names = m->str(2);
            int count = 0, extra = 0;
            if (const auto x = more.search(names)) extra = std::stoi(x->str(1));
            std::size_t at = 0;
            while (true) {
                ++count;
                const std::size_t comma = names.find(", ", at), and_ = names.find(" and ", at);
                const std::size_t next = std::min(comma, and_);
                if (next == std::string::npos) break;
                at = next + (next == comma ? 2 : 5);
            }
            if (extra) count = count - 1 + extra;
            if (count != stated)
                out.push_back(line.substr(0, 200) + ": " + std::to_string(stated) + " against " + std::to_string(count) + " named");
        }
        if (const auto m = tracked.search(line)) {
            for (std::size_t j = i; j < lines.size() && !lines[j].starts_with("## ") ; ++j)
                if (lines[j].starts_with("| Tracer drug |")) {
                    const int rows = static_cast<int>(table_after(lines, j).size()) - 1;
                    if (rows != std::stoi(m->str(1)))
                        out.push_back(line.substr(0, 160) + ": " + m->str(1) + " against " + std::to_string(rows) + " rows");
                    break;
                }
        }
        if (const auto m = campaigns_in.search(line)) {
            const int rows = static_cast<int>(table_after(lines, i + 1).size()) - 2;  // less the header and the total
            if (rows != std::stoi(m->str(1)))
                out.push_back(line.substr(0, 160) + ": " + m->str(1) + " against " + std::to_string(rows) + " rows");
        }
    }
    return out;
}

// The weekly form's diseases, as the district's table names them.
const std::map<std::string, std::string>& weekly_diseases() {
    static const std::map<std::string, std::string> names = {
        {"Paludisme", "Malaria"},
        {"Syndrome_grippal", "Influenza-like illness"},
        {"Diarrhée_avec_deshydration", "Diarrhoea with dehydration"},
        {"Fièvres_typhoides", "Typhoid fever"},
        {"Diarrhée_sanglante", "Bloody diarrhoea"},
        {"Morsures_de_chien", "Dog bites"},
        {"Morsures_de_serpent", "Snake bites"},
        {"Rougeole", "Measles"},
        {"Choléra", "Cholera"},
        {"SRAS", "SARI (severe acute respiratory infection)"},
        {"Méningite", "Meningitis"},
        {"PFA", "Acute flaccid paralysis (AFP)"},
        {"COVID19", "COVID-19"},
        {"Envenimation", "Envenomation"},
        {"Pian", "Yaws"},
        {"Coqueluche", "Whooping cough"},
        {"Dengue", "Dengue"},
        {"Fièvres_Jaune", "Yellow fever"},
        {"Tétanos_néonatal", "Neonatal tetanus"},
        {"Monkey_pox", "Mpox"},
        {"Ulcère_de_Buruli", "Buruli ulcer"},
        {"Lèpre", "Leprosy"},
    };
    return names;
}

// The TB cohort outcomes, by the English name the table gives them, from
// the first words of their category option combination.
std::optional<std::string> outcome_of(std::string combo) {
    combo = combo.substr(0, combo.find(','));
    std::transform(combo.begin(), combo.end(), combo.begin(), [](unsigned char c) { return std::tolower(c); });
    const std::vector<std::pair<std::string, std::string>> fragments = {
        {"guéri", "Cured"},        {"gueri", "Cured"},         {"terminé", "Completed"}, {"achevé", "Completed"},
        {"décéd", "Died"},         {"Décéd", "Died"},         {"décès", "Died"},          {"deces", "Died"},        {"échec", "Failed"},
        {"echec", "Failed"},       {"Échec", "Failed"},       {"perdu", "Lost to follow-up"}, {"non évalué", "Not evaluated"}, {"Transféré", "Transferred"},
        {"non evalue", "Not evaluated"}, {"transféré", "Transferred"}};
    for (const auto& [fragment, name] : fragments)
        if (combo.find(fragment) != std::string::npos) return name;
    return std::nullopt;
}

}  // namespace

TEST(HalvernRegionHome, EveryDocumentKeepsItsRatesCountsAndExportSums) {
    CORVANE_WHOLE_REGION_NATIVE_ONLY();
    const QuarterDocuments documents;
    ASSERT_EQ(documents.own.size(), 21u);
    const fs::path root = documents.tree.root();
    std::map<std::string, Lines> all = documents.own;
    all["REGION"] = documents.region;

    for (const auto& [name, lines] : all) {
        SCOPED_TRACE(name);
        // No rate that cannot exceed 100 % above it, unless marked to
        // validate.
        for (const std::string& rate : unmarked_rates(lines)) ADD_FAILURE() << "a rate above 100% not marked to validate: " << rate;
        // Every count a sentence states is the rows or names it lists.
        for (const std::string& count : counts_against_lists(lines)) ADD_FAILURE() << "a count against its list: " << count;
    }

    const auto quarter = [](const std::string& period) { return period == "2026"; };
    std::map<std::string, std::map<std::string, double>> campaign_headlines;  // district -> campaign -> figure
    for (const auto& [district, lines] : documents.own) {
        SCOPED_TRACE(district);
        const std::string& file = documents.files.at(district);

        // The campaigns: each row of a campaign's table is the sum of one
        // line of the district's campaign export, with the org units it lists.
        ExportSums camp = export_sums(root, root / "2026" / ("CAMP_2026_" + file + ".csv"), quarter);
        const Lines campaigns = section_of(lines, "7b.");
        for (std::size_t i = 0; i < campaigns.size(); ++i) {
            if (!campaigns[i].starts_with("| ") || campaigns[i].find(" — indicator | Value | Facilities |") == std::string::npos)
                continue;
            const auto table = table_after(campaigns, i);
            for (std::size_t r = 1; r < table.size(); ++r) {
                const std::optional<double> value = number(table[r].at(1)), units = number(table[r].at(2));
                const bool found = std::any_of(camp.by_element.begin(), camp.by_element.end(), [&](const auto& e) {
                    return value == e.second && units == static_cast<double>(camp.units[e.first].size());
                });
                EXPECT_TRUE(found) << "a campaign row that no line of the export sums to, one value per key: "
                                   << campaigns[i].substr(0, 60) << " " << table[r].at(0) << " " << table[r].at(1) << " ("
                                   << table[r].at(2) << " facilities)";
            }
        }
        static const corvane::base::Regex headline(R"(^\*\*(.+?)\*\* — [^:]+: \*\*([\d,]+)\*\*)");
        for (const std::string& line : campaigns)
            if (const auto m = headline.search(line)) {
                const std::optional<double> v = number(m->str(2));
                campaign_headlines[district][m->str(1)] = v.value_or(-1);
                EXPECT_TRUE(std::any_of(camp.by_element.begin(), camp.by_element.end(),
                                        [&](const auto& e) { return v == e.second; }))
                    << "a campaign headline that no line of the export sums to: " << line.substr(0, 200);
            }

        // The weekly table: each disease's cases and deaths of weeks 1 to 13.
        const auto weeks = [](const std::string& period) {
            if (!period.starts_with("2026W")) return false;
            const int w = std::stoi(period.substr(5));
            return w >= 1 && w <= 13;
        };
        std::optional<fs::path> weekly_file;
        for (const auto& f : fs::directory_iterator(root / "_weekly"))
            if (corvane::base::path_text(f.path().filename()).starts_with("MAPEWK_" + file + "_")) weekly_file = f.path();
        ASSERT_TRUE(weekly_file);
        const ExportSums weekly = export_sums(root, *weekly_file, weeks);
        const Lines surveillance = section_of(lines, "11.");
        double notified = 0;
        for (const auto& [element, v] : weekly.by_element)
            if (element.starts_with("MAPE16_DS_Cas_") && element != "MAPE16_DS_Cas_Accouchements") notified += v;
        std::optional<double> tabled;  // the table's cases added
        for (std::size_t i = 0; i < surveillance.size(); ++i) {
            if (!surveillance[i].starts_with("| Disease under surveillance |")) continue;
            tabled = 0;
            for (const auto& row : table_after(surveillance, i)) {
                if (row.at(0) == "Disease under surveillance") continue;
                *tabled += number(row.at(1)).value_or(0);
                const auto disease = std::find_if(weekly_diseases().begin(), weekly_diseases().end(),
                                                  [&](const auto& d) { return d.second == row.at(0); });
                if (disease == weekly_diseases().end()) {
                    ADD_FAILURE() << "a disease of the weekly table the test does not know: " << row.at(0);
                    continue;
                }
                const auto of = [&](const std::string& element) {
                    const auto at = weekly.by_element.find(element);
                    return at == weekly.by_element.end() ? 0.0 : at->second;
                };
                EXPECT_EQ(number(row.at(1)), of("MAPE16_DS_Cas_" + disease->first)) << "weekly cases of " << row.at(0);
                // The form's own death line and the district summary's count
                // the same deaths: a week takes the larger.
                std::map<int, double> deaths;  // week -> its deaths
                for (const std::string& element : {"MAPE16_DS_Décès_" + disease->first, "MAPE_Décès_" + disease->first})
                    for (const auto& [key, v] : weekly.by_period)
                        if (key.first == element) {
                            const int week = std::stoi(key.second.substr(5));
                            deaths[week] = std::max(deaths[week], v);
                        }
                double died = 0;
                for (const auto& [week, v] : deaths) died += v;
                EXPECT_EQ(number(row.at(2)), died) << "weekly deaths of " << row.at(0);
            }
        }
        const std::optional<double> stated = printed(surveillance, R"(the district notified \*\*([\d,]+)\*\* suspected cases)");
        EXPECT_EQ(stated, notified) << "the cases the weekly form notified";
        if (tabled) EXPECT_EQ(*tabled, stated) << "the weekly table's cases added, against the cases its sentence states";

        // The TB cohort: each outcome of the district's table is the sum
        // of its outcome lines, and the registered cases the cohort lines'.
        const Lines tb = section_of(lines, "10.");
        const std::optional<double> year = printed(tb, R"(\((\d{4}) cohort)");
        if (!year) continue;
        const ExportSums pnlt =
            export_sums(root, root / "_pnlt" / ("PNLT_" + std::to_string(int(*year)) + "_" + file + ".csv"),
                        [](const std::string&) { return true; });
        std::map<std::string, double> outcomes;
        double cohort = 0;
        for (const auto& [key, v] : pnlt.by_combo) {
            std::string lower = key.first;
            std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
            if (key.first.find("PNLT_4.2_TB_R") == std::string::npos) continue;
            if (lower.find("cohorte") != std::string::npos) cohort += v;
            else if (const auto o = outcome_of(key.second)) outcomes[*o] += v;
        }
        double recorded = 0;
        for (const auto& [o, v] : outcomes) recorded += v;
        for (std::size_t i = 0; i < tb.size(); ++i) {
            if (!tb[i].starts_with("| Treatment outcome |")) continue;
            if (const auto base = printed({tb[i]}, R"(of the ([\d,]+) registered cases)")) EXPECT_EQ(*base, cohort) << tb[i];
            for (const auto& row : table_after(tb, i)) {
                if (row.at(0) == "Treatment outcome") continue;
                const std::string label = without_grade(row.at(0));
                const double want = label.starts_with("Not evaluated (no outcome") ? cohort - recorded
                                    : outcomes.contains(label)                   ? outcomes.at(label)
                                                                                 : -1;
                EXPECT_EQ(number(row.at(1)), want) << "TB cohort outcome " << label << " (" << std::to_string(int(*year)) << ")";
            }
        }
    }

    // The regional campaigns' table: each district's headline figure, and
    // the region's their sum where the campaign has one headline line.
    const Lines region_campaigns = section_of(documents.region, "7b.");
    for (const LeagueTable& table : league_tables(region_campaigns))
        for (std::size_t k = 1; k < table.heads.size(); ++k)
            for (const auto& [district, row] : table.rows) {
                const std::optional<double> cell = number(row.at(k));
                if (!cell) continue;
                const auto& own = campaign_headlines[district];
                const auto at = own.find(table.heads[k]);
                EXPECT_TRUE(at != own.end() && at->second == *cell)
                    << "7b. " << table.heads[k] << ": " << district << " " << *cell << " against its own report's "
                    << (at == own.end() ? -1 : at->second);
            }
}
