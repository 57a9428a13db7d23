// The regional report against the district reports on the whole region's
// sample home: every district's report of a quarter and the regional report
// built from the same tree. Every table of the regional report is read from
// the document, every column of it: each district's row equals the figure
// of the same definition that the district's own report prints, or the
// column stands in the one list of columns without a district counterpart,
// with the reason. A column that is neither fails. Each section's headline
// figure is counted again from the month files by the test itself.
#include <gtest/gtest.h>

#include <algorithm>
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
struct Counterpart {
    std::string section, head;
    Locate figure;
    std::string in = {};
    std::string at_times = {};
};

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

}  // namespace

TEST(HalvernRegionHome, EveryDistrictsRowOfTheRegionalReportIsItsOwnReportsFigure) {
    CORVANE_WHOLE_REGION_NATIVE_ONLY();
    t::halvern::ScratchTree tree;
    // The months, with the weekly exports and the year's campaign exports
    // the district reports read beside them.
    std::vector<std::string> folders = Q1_2026;
    folders.insert(folders.end(), {"2026", "_weekly"});
    t::halvern::copy_district_tree(t::halvern::region_sample() / "district", tree.root(), folders);
    std::ostringstream quiet;
    halvern::generate::build_missing_denominators(quiet);
    for (const std::string& m : Q1_2026) halvern::parse::aggregate(m, quiet);
    halvern::aggregate_periods::main("2026Q1", Q1_2026, quiet);
    halvern::rates::forget();

    report::Options options;
    options.profile_file = t::program_path("halvern").parent_path() / "district" / "district_profiles.json";
    const std::vector<std::string> districts = halvern::generate::district_files("2026Q1");
    ASSERT_EQ(districts.size(), 21u);
    const Values values = month_values(tree.root(), Q1_2026);
    // The count the district report divides its share of consultations by,
    // which it prints as no figure of its own: counted again from the
    // district's month files.
    std::map<std::string, double> consultations_of_files = largest_lines(values, ALL_CONSULTATIONS);
    std::map<std::string, Lines> own;  // district as the regional report names it -> its report
    std::map<std::string, double> consultations;
    for (const std::string& stem : districts) {
        report::main(stem, "2026Q1", std::nullopt, "en", quiet, options);
        const std::string file_name = stem.substr(std::string("District_").size());
        std::string name = file_name;
        std::replace(name.begin(), name.end(), '_', ' ');
        own[name] = t::halvern::file_lines(tree.root() / "reports" / (stem + "_2026Q1.md"));
        consultations[name] = consultations_of_files[file_name];
    }
    halvern::regional_report::main("2026Q1", std::nullopt, "en", quiet);
    const Lines region = t::halvern::file_lines(tree.root() / "reports" / "REGION_2026Q1.md");

    // The columns that repeat a district figure, and where the district's
    // report prints it.
    const std::string penta3_rule = "Thornwick and Upper Wendle have no 2026 population: no Penta 3 coverage row";
    const std::string ranked = "only the largest revenue lines and expenses are named";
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
        {"19.", "Blood units transfused", sentence(R"(blood units were collected in [^*]* and \*\*([\d,]+)\*\* transfused)")},
        {"20.", "Pharmacy", sentence(R"(Pharmacy(?:\*\*)? \(([\d,]+) FCFA)"), "", ranked},
        {"20.", "Consultations", sentence(R"(Consultations(?:\*\*)? \(([\d,]+)\))"), "", ranked},
        {"20.", "Drugs & lab reagents", sentence(R"(Drugs & lab reagents(?:\*\*)? \(([\d,]+) FCFA)"), "", ranked},
        {"20.", R"(Salaries \(State\))", sentence(R"(State-paid salaries \(([\d,]+) FCFA)"), "", ranked},
        {"20.", R"(State subsidies \(BIP/BF/UHC\))", sentence(R"(State subsidies including [^*]*\*\*([\d,]+) FCFA\*\*)"), "17."},
    };
    // The columns without a district counterpart: the district report
    // prints no figure of their definition.
    struct Unmatched {
        std::string section;
        std::vector<std::string> heads;
        std::string reason;
    };
    const std::vector<Unmatched> without_counterpart = {
        {"1.", {"Total population", "Expected pregnancies", "Infants 0-11m"},
         "the denominators' bands, which the district report's sections divide by without printing them"},
        {"3.", {"Antenatal visit (ANC1)", "Antenatal visit (ANC2)"}, "the visits lines, not the women received"},
        {"3.", {"Pregnant women registered at ANC1", "Pregnant women registered at ANC2"},
         "the 2026 form's registration lines, which the district's ANC1 figure does not count"},
        {"3.", {"LLINs given to pregnant women at ANC", "Pregnant women given IPTp1 at ANC"},
         "the district report prints these as shares of ANC1 only"},
        {"4.", {"Assisted deliveries in facility"},
         "the assisted-deliveries line; the district's deliveries are the facility total line (the column before)"},
        {"4.", {"Deliveries with AMTSL", "Home deliveries (community)", "Deliveries with AMTSL (carbetocin)"},
         "lines the district report prints no figure of"},
        {"5.", {"Women who started breastfeeding immediately after delivery", "Post-partum mothers given iron/folic acid",
                "Post-partum mothers given Vitamin A", "Post-partum mothers seen at the 6-week post-natal visit",
                "Women who started family planning post-partum", "Post-partum mothers with hypoxaemia",
                "Post-partum mothers with hypoxaemia given oxygen"},
         "the district report prints shares of deliveries, not these counts"},
        {"6.", {"Newborns with at least one post-natal visit within 48 hours",
                "Newborns with a post-natal visit between day 6 and day 10"},
         "the district report prints shares of live births, not these counts"},
        {"6b.", {"Clients counselled on family planning", "Family planning visits", "New family planning acceptors",
                 "Injectable (intramuscular)", "Combined oral pill", "Injectable (subcutaneous)", "Implant (Implanon)",
                 "Progestin-only pill"},
         "compared by the family-planning checks of the district report's own tests"},
        {"7.", {"OPV [quantity received]", "OPV [quantity used]", "Rota [quantity received]", "Rota [quantity used]",
                "MR [quantity received]", "MR [quantity used]",
                "Health talks at fixed-site vaccination sessions [persons reached]"},
         "vaccine stock and outreach lines the district report prints no figure of"},
        {"8.", {"Suspected cases tested (RDT or microscopy) [all ages]"},
         "the regional form's tested line; the district's tested cases are the monthly report's lines"},
        {"8.", {"RDTs used", "Malaria RDTs [quantity received]", "LLINs [quantity received]", "Malaria RDTs [quantity used]",
                "LLINs [quantity used]"},
         "commodity lines the district report prints no figure of"},
        {"9.", {"Persons who collected their results"}, "printed as a share of the persons tested only"},
        {"9.", {"Blood donors tested for HIV", "Persons started on ART", "HIV-positive women delivered in the facility"},
         "lines the district report prints no figure of"},
        {"10.", {"Consultations: Tuberculosis [all ages]"}, "a consultations cause line, no figure of the TB section"},
        {"12.", {"Pregnant women with high blood pressure", "Pregnant women with hypertension and proteinuria"},
         "lines the district report prints no figure of"},
        {"12.", {"New cases of type 2 diabetes"}, "the type-2 line alone; the district's newly diagnosed cases count every type"},
        {"13.", {"Births declared at the civil registry"},
         "the civil registry's own line; the district counts the declarations transmitted (the column before)"},
        {"14.", {"New cases [all ages]"}, "a line the district report prints no figure of"},
        {"15.", {"Persons hospitalized [all ages]", "Hospitalizations for illness (all causes) [all ages]"},
         "the district report ranks the causes, without an all-cause figure"},
        {"16.", {"Fresh stillbirths in the facility", "Macerated stillbirths in the facility", "Neonatal deaths in the first 24 hours",
                 "Neonatal deaths between day 1 and day 6", "First-week neonatal deaths in post-natal care",
                 "Deaths: Acute lower respiratory infections [all ages]"},
         "section 4 of the district report adds them into its perinatal figures, or ranks the causes"},
        {"17.", {"Health voucher beneficiaries cared for"}, "the district report refers to the CSU platform for them"},
        {"18.", {"Tracer medicines out of stock"}, "compared by the stock-out checks of the district home tests"},
        {"18.", {"Ibuprofen 400 mg tablet [quantity used]", "Paracetamol 500 mg tablet [quantity used]",
                 "Cotrimoxazole 480 mg tablet [quantity used]", "Metronidazole 250 mg tablet [quantity used]",
                 "Ceftriaxone 1 g injectable [quantity used]", "Salbutamol 100 µg inhaler [quantity used]",
                 "Ibuprofen 400 mg tablet [days out of stock]"},
         "the district report prints facilities out of stock and availability, not these quantities"},
        {"19.", {"Blood units tested to standard"}, "printed as a share of the units collected only"},
        {"20.", {"Salaries (facility)", "Hospitalization", "Running costs"}, "added into the district's expenditure or revenue, not named"},
    };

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
                std::optional<double> want = counterpart->figure(section, *match);
                if (table.section == "14." && head == "All-cause consultations") want = consultations[district];
                const std::optional<double> cell = number(row.at(k));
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
