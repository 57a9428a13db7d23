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
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/files.hpp"
#include "base/regex.hpp"
#include "legacy/halvern/homes/region_documents.hpp"
#include "legacy/halvern/report.hpp"
#include "support/support.hpp"

namespace t = corvane::testing;
namespace report = corvane::legacy::halvern::report;
using namespace corvane::testing::region;

namespace {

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

// What the test reads of a district's figure: its value, and, where the
// test reads it, whether the district prints it as a figure to validate.
struct Reading {
    std::optional<double> value;
    std::optional<bool> marked;
    Reading(std::optional<double> v = std::nullopt, std::optional<bool> m = std::nullopt) : value(v), marked(m) {}
};

// How a district report prints the figure of a regional column: the
// column's head (a whole-match pattern) and, over the district's section of
// the same number, the figure or none where the district's report prints
// none (a district without the lines).
using Locate = std::function<Reading(const Lines& section, const corvane::base::Match& head)>;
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

// Whether the figure group 1 of `m` holds stands marked in `line`: the
// mark follows it, after its closing "**" (a mark after a share in brackets
// is the share's).
bool marked_after(const std::string& line, const corvane::base::Match& m) {
    std::size_t at = m.end(1);
    while (line.compare(at, 2, "**") == 0) at += 2;
    return line.compare(at, 21, " (figure to validate)") == 0;
}

// The regional note naming the districts' cells marked because most of the
// count's facility-months are missing.
const std::string MOSTLY_MISSING_NOTE =
    "_Figure to validate: counts most of whose facility-months are missing, as each district's own report marks them: ";

// Group 1 of the first line of the section the pattern finds, with its mark.
Locate sentence(std::string pattern) {
    return [pattern](const Lines& section, const corvane::base::Match&) -> Reading {
        if (pattern.empty()) return {};
        const corvane::base::Regex rx(pattern);
        for (const std::string& line : section)
            if (const auto m = rx.search(line)) return {number(m->str(1)), marked_after(line, *m)};
        return {};
    };
}

// The cell of a table of the section: the table whose header starts with
// `table`, the row whose first cell is group 1 of the column's head, the
// column named `column`.
Locate table_cell(std::string table, std::string column) {
    return [table, column](const Lines& section, const corvane::base::Match& head) -> Reading {
        auto at = std::find_if(section.begin(), section.end(), [&](const std::string& l) { return l.starts_with(table); });
        if (at == section.end()) return Reading{};
        const std::vector<std::string> heads = cells(*at);
        const auto k = std::find(heads.begin(), heads.end(), column);
        if (k == heads.end()) return Reading{};
        for (at += 2; at != section.end() && at->starts_with("| "); ++at) {
            const std::vector<std::string> row = cells(*at);
            if (row.at(0) != head.str(1)) continue;
            std::string cell = row.at(static_cast<std::size_t>(k - heads.begin()));
            const std::size_t mark = cell.find(" (figure to validate)");
            if (mark != std::string::npos) cell.erase(mark);
            return Reading{number(cell), mark != std::string::npos};
        }
        return Reading{};
    };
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

// Per org unit and month the larger of two forms' readings (each the lines
// its pattern finds, added); the org units and the months added.
double larger_reading(const std::vector<Values>& months, const std::string& older, const std::string& newer) {
    double total = 0;
    for (const Values& values : months) {
        std::map<std::string, double> units = by_unit(values, older);
        for (const auto& [unit, v] : by_unit(values, newer)) units[unit] = std::max(units[unit], v);
        total += added(units);
    }
    return total;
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
            const std::optional<double> v = export_value(r.value);
            if (v && seen.insert({r.element, week, r.unit, r.combo, r.attribute}).second) total += *v;
        });
    }
    return total;
}

}  // namespace

TEST(HalvernRegionDocuments, EveryDistrictsRowOfTheRegionalReportIsItsOwnReportsFigure) {
    CORVANE_WHOLE_REGION_NATIVE_ONLY();
    const QuarterDocuments& documents = quarter_documents();
    ASSERT_EQ(documents.own.size(), 21u);
    const fs::path& root = documents.root;
    // The month files' values, of the quarter and of each month apart.
    const MonthValues read = month_values_apart(root, Q1_2026);
    const Values& values = read.all;
    const std::vector<Values>& months = read.each;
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
    const std::string anc1_women = R"(\*\*([\d,]+)\*\*(?: \([^)]*\))* pregnant women were received at ANC1)";
    const std::string deliveries = R"(A total of \*\*([\d,]+)\*\*(?: \(figure to validate\))? deliveries were conducted in the district)";
    const std::string live_births = R"(of the ([\d,]+)(?: \(figure to validate\))? facility live births)";
    const std::string hiv_tests = R"(A total of \*\*([\d,]+)\*\*(?: \(figure to validate\))? HIV tests were conducted)";
    const std::string blood_collected = R"(\*\*([\d,]+)\*\*(?: \(figure to validate\))? blood units were collected)";
    const std::vector<Counterpart> counterparts = {
        {"3.", "Pregnant women received at ANC",
         // The total's mark, then the facility-months it lacks, in brackets.
         sentence(R"(A total of \*\*([\d,]+)\*\*.*? pregnant women were received at ANC )")},
        {"3.", "Pregnant women received at ANC1", sentence(R"(\*\*([\d,]+)\*\*(?: \([^)]*\))* pregnant women were received at ANC1)")},
        {"4.", "Deliveries in facility", sentence(R"(A total of \*\*([\d,]+)\*\*(?: \(figure to validate\))? deliveries were conducted in the district)")},
        {"7.", "Penta 3 doses", sentence(R"(^\| Penta 3 \| ([\d,]+) \|)"), "*", penta3_rule},
        {"7b.", "(.+)", [](const Lines& section, const corvane::base::Match& head) -> std::optional<double> {
             // "**<campaign>** — <its headline line>: **<figure>** (across …)"
             for (const std::string& line : section)
                 if (line.starts_with("**" + head.str(1) + "** — ")) return printed({line}, R"(: \*\*([\d,]+)\*\*)");
             return std::nullopt;
         }},
        {"8.", "Suspected malaria cases", sentence(R"(district received \*\*([\d,]+)\*\*(?: \(figure to validate\))? suspected malaria cases)")},
        {"8.", "Confirmed malaria cases", sentence(R"(were tested and \*\*([\d,]+)\*\*(?: \(figure to validate\))? confirmed)")},
        {"9.", "Persons tested for HIV", sentence(R"(A total of \*\*([\d,]+)\*\*(?: \(figure to validate\))? HIV tests were conducted)")},
        {"9.", "Persons newly tested positive", sentence(R"(\*\*([\d,]+)\*\*(?: \(figure to validate\))? persons? (?:were|was) newly tested positive)")},
        {"9.", "Newly positive persons started on treatment", sentence(R"(and \*\*([\d,]+)\*\*(?: \(figure to validate\))?(?: of them \([^)]*\))? were put on treatment)")},
        {"9.", R"(PLHIV on ART given the month's treatment \(active file\))", sentence(R"(active file stands at \*\*([\d,]+)\*\*)")},
        {"10.", "Persons screened for TB", sentence(R"(Out of \*\*([\d,]+)\*\*(?: \(figure to validate\))? individuals screened for TB)")},
        {"10.", "Presumptive TB cases among persons examined", sentence(R"(\*\*([\d,]+)\*\*(?: \(figure to validate\))? were identified as presumptive cases)")},
        {"10.", "Presumptive TB cases tested at the laboratory", sentence(R"(\*\*([\d,]+)\*\*(?: \(figure to validate\))? were tested at the laboratory)")},
        {"10.", "Presumptive TB cases tested positive", sentence(R"(\*\*([\d,]+)\*\*(?: \(figure to validate\))? tested positive)")},
        {"10.", "TB patients started on treatment", sentence(R"(\*\*([\d,]+)\*\*(?: \(figure to validate\))? patients? (?:were|was) put on treatment)")},
        {"10.", "TB deaths", sentence(R"(\*\*([\d,]+)\*\*(?: \(figure to validate\))? TB-related deaths? (?:were|was) recorded)")},
        {"11.", "Weekly cases: (.+)", table_cell("| Disease under surveillance |", "Cases")},
        {"11.", "Weekly deaths: (.+)", table_cell("| Disease under surveillance |", "Deaths")},
        {"12.", R"(Consultations: Diabetes \[all ages\])", sentence(R"(recorded \*\*([\d,]+)\*\*(?: \(figure to validate\))? consultations for diabetes)")},
        {"12.", "Deaths from diabetes", sentence(R"(\*\*([\d,]+)\*\*(?: \(figure to validate\))? diabetes-related deaths? (?:were|was) recorded)")},
        {"12.", "Persons screened for diabetes at home visits", sentence(R"(home visits reached ([\d,]+) people for diabetes)")},
        {"12.", "Persons screened for hypertension at home visits", sentence(R"(people for diabetes and ([\d,]+) for hypertension)")},
        {"12.", "Health talks held on diabetes and hypertension", sentence(R"(([\d,]+) educational talks on diabetes and hypertension)")},
        {"13.", "Birth declarations transmitted",
         sentence(R"(civil status registry \(([\d,]+)(?: \(figure to validate\))? declarations\))")},
        // The consultations the district report divides its shares by.
        {"14.", "All-cause consultations", sentence("")},
        {"16.", R"(Deaths recorded \(all causes\))", sentence(R"(Facilities however recorded \*\*([\d,]+)\*\*(?: \(figure to validate\))? deaths in total)"), "",
         "printed where more deaths were recorded than attributed to a cause"},
        {"16.", "Death declarations transmitted", sentence(R"(\*\*([\d,]+)\*\*(?: \(figure to validate\))? death declarations were transmitted)"), "13."},
        {"19.", "Blood units collected", sentence(R"(\*\*([\d,]+)\*\*(?: \(figure to validate\))? blood units were collected)")},
        {"19.", "Blood units tested to standard", nullptr, "", "",
         // The share judged names the months its counts lack beside it.
         R"(\*\*([\d.]+)%(?: \(figure to validate\))?\*\*(?: \((?:[^()]|\([^()]*\))*\))? of collected units were tested according to national norms)",
         blood_collected, "19."},
        {"1.", "Total population", sentence(R"(home to a total population of \*\*([\d,]+)\*\* inhabitants)")},
        {"1.", "Expected pregnancies", total_row("| Health area | Population |", "Pregnant Women Expected")},
        {"1.", "Infants 0-11m", total_row("| Health area | Population |", "0-11 months")},
        // The malaria section's share of the women received at ANC1.
        {"3.", "LLINs given to pregnant women at ANC", nullptr, "8.", "printed where LLINs were given at ANC",
         R"(^\| LLIN distributed in ANC \| (?:\{\{.\}\})?([\d.]+)%)",
         // Of the ANC1 line of the LLIN line's form, which the sentence gives.
         R"(of the ([\d,]+)(?: \(figure to validate\))? women received at ANC1 on the form of the LLIN line)", "8."},
        // The shares of the deliveries in facility.
        {"5.", "Women who started breastfeeding immediately after delivery", nullptr, "", "",
         R"(\*\*([\d.]+)%\*\*(?: \(figure to validate\))? of mothers initiated breastfeeding in the immediate post-partum period)", deliveries, "4."},
        {"5.", "Post-partum mothers given iron/folic acid", nullptr, "", "",
         R"(\*\*([\d.]+)%\*\*(?: \(figure to validate\))? received iron/folic acid)", deliveries, "4."},
        {"5.", "Post-partum mothers given Vitamin A", nullptr, "", "",
         R"(\*\*([\d.]+)%\*\*(?: \(figure to validate\))? of post-natal mothers received Vitamin A)", deliveries, "4."},
        {"5.", "Post-partum mothers seen at the 6-week post-natal visit", nullptr, "", "",
         R"(\*\*([\d.]+)%\*\*(?: \(figure to validate\))? returned for the sixth-week post-natal consultation)", deliveries, "4."},
        {"5.", "Women who started family planning post-partum",
         sentence(R"((?:^|\. )([\d,]+) women adopted a method in the immediate post-partum period)"), "6b.",
         "printed where some woman adopted one"},
        // The shares of the facility live births.
        {"6.", "Newborns with at least one post-natal visit within 48 hours", nullptr, "", "",
         R"(newborn post-natal care coverage \(first 48h\) of \*\*([\d.]+)%\*\*)", live_births, "13."},
        {"6.", "Newborns with a post-natal visit between day 6 and day 10", nullptr, "", "",
         R"(Follow-up between day 6 and 10 reached \*\*([\d.]+)%\*\*)", live_births, "13."},
        {"6b.", "Clients counselled on family planning", sentence(R"((?:new acceptors and|family-planning visits and|recorded) ([\d,]+) clients counselled)")},
        {"6b.", "Family planning visits", sentence(R"(The district recorded \*\*([\d,]+)\*\* family-planning visits)")},
        {"6b.", "New family planning acceptors", sentence(R"((?:with|recorded|visits and) \*\*([\d,]+)\*\* new acceptors)")},
        {"8.", "Suspected cases tested.*", sentence(R"(\*\*([\d,]+)\*\*(?: \(figure to validate\))? \([^)]*(?: \(figure to validate\))?\) were tested)")},
        {"9.", "Persons who collected their results", nullptr, "", "",
         R"(and ([\d.]+)%(?: \(figure to validate\))? of tested persons collected their results)", hiv_tests, "9."},
        {"9.", "Blood donors tested for HIV", sentence(R"(Of ([\d,]+)(?: \(figure to validate\))? donors tested for HIV)"), "19.",
         "printed where some donor was tested"},
        {"9.", "HIV-positive women delivered in the facility",
         sentence(R"(\*\*([\d,]+)\*\* HIV-positive women delivered in facility)"), "",
         "printed in the PMTCT paragraph, where the district records its cascade"},
        // The causes the district ranks, where it ranks the cause.
        {"16.", R"(Deaths: (.+) \[all ages\])", table_cell("| Cause |", "Cases"), "", "printed where the cause is among the district's ten"},
        {"16.", "Neonatal deaths in the first 24 hours",
         sentence(R"(and ([\d,]+)(?: \(figure to validate\))? early neonatal deaths \(first 24h\))"), "4.",
         "printed where stillbirths or early neonatal deaths were recorded"},
        {"18.", "Tracer medicines out of stock", sentence(R"(\*\*([\d,]+)\*\* experienced at least one stockout)")},
        // The average days out of stock per facility and month of the
        // district's table: the days over the facility-months that sent
        // them, which the table gives.
        {"18.", R"(Ibuprofen 400 mg tablet \[days out of stock\])", nullptr, "", "",
         R"(^\| Ibuprofen 400 mg tablet \| [\d,]+/[\d,]+ \| [\d,]+/[\d,]+ \| ([\d.]+) \|)",
         R"(^\| Ibuprofen 400 mg tablet \| [\d,]+/[\d,]+ \| ([\d,]+)/[\d,]+ \|)", "18.", 1.0},
        {"19.", "Blood units transfused", sentence(R"(blood units were collected in [^*]* and \*\*([\d,]+)\*\*(?: \(figure to validate\))? transfused)")},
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
        {"13.", {"Births registered at the civil status centre"},
         "the civil status centre's own line; the district counts the declarations transmitted (the column before)",
         R"([\d,]+\*{0,2} births? (?:were )?registered (?:at|by) the civil status (?:centre|registry)|births registered at the civil status centre[^.|]*\d)"},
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
                // A note to validate names facilities' counts, not a figure
                // of the district.
                if (!line.starts_with("#") && !line.starts_with("![") && !line.starts_with("_Figure to validate") &&
                    words.search(line))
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
            const Lines region_section = section_of(region, table.section);
            for (const auto& [district, row] : table.rows) {
                const auto lines = own.find(district);
                ASSERT_NE(lines, own.end()) << district;
                const std::string& in = counterpart->in.empty() ? table.section : counterpart->in;
                const Lines section = in == "*" ? lines->second : section_of(lines->second, in);
                // A cell to validate is its figure, marked.
                std::string text = row.at(k);
                if (const std::size_t mark = text.find(" (figure to validate)"); mark != std::string::npos)
                    text.erase(mark);
                const std::optional<double> cell = number(text);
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
                const Reading reading = counterpart->figure(section, *match);
                std::optional<double> want = reading.value;
                if (table.section == "14." && head == "All-cause consultations") want = consultations[district];
                if (!want && (!cell || !counterpart->at_times.empty())) continue;  // the district prints none
                if (want != cell)
                    failures[table.section + " " + head] += " " + district + " (" +
                                                            (cell ? std::to_string(*cell) : "—") + " against " +
                                                            (want ? std::to_string(*want) : "none") + ")";
                // One figure, one verdict: the regional cell carries the
                // mark where the district's own report prints its figure
                // marked; and a cell marked because most of the count's
                // facility-months are missing, as the district's own report
                // marks it, is one that report marks.
                const bool cell_marked = row.at(k).find(" (figure to validate)") != std::string::npos;
                if (reading.value && reading.marked && *reading.marked && !cell_marked)
                    failures[table.section + " " + head] +=
                        " " + district + " (marked in its own report, bare in the regional table)";
                if (reading.value && reading.marked && !*reading.marked && cell_marked &&
                    std::any_of(region_section.begin(), region_section.end(), [&](const std::string& line) {
                        return line.starts_with(MOSTLY_MISSING_NOTE) &&
                               line.find(district + " (") != std::string::npos &&
                               line.find(head, line.find(district + " (")) != std::string::npos;
                    }))
                    failures[table.section + " " + head] +=
                        " " + district + " (named mostly missing in the regional note, bare in its own report)";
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
         [&](const Values&) {
             return larger_reading(months, R"(cas suspects de paludisme \(simple ou grave\)\s*$)",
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
        {"11.", "Weekly cases: Malaria", [&](const Values&) { return weekly_total(root, "MAPE16_DS_Cas_Paludisme", 1, 13); }},
        {"12.", "Persons screened for hypertension at home visits",
         [](const Values& v) { return all_lines(v, R"(\.Nombre de personnes dépistées de l'HTA lors des VAD$)"); }},
        {"13.", "Birth declarations transmitted",
         [](const Values& v) { return largest_line(v, "d[ée]clarations de naissances transmises"); }},
        {"15.", "Persons hospitalized (all ages)",
         [](const Values& v) { return all_lines(v, R"(\.Nombre total de personnes hospitalisées$)"); }},
        {"16.", "Deaths recorded (all causes)",
         [&](const Values&) {
             return larger_reading(months, "Nombre total de d[ée]c[èe]s enregistr[ée]s au cours du mois",
                                   "Nombre total de d[ée]c[èe]s survenus dans la fosa");
         }},
        {"17.", "Health voucher beneficiaries cared for",
         [](const Values& v) { return all_lines(v, R"(\.Nombre de bénéficiaires du chèque santé pris en charge$)"); }},
        {"19.", "Blood units collected", [](const Values& v) { return all_lines(v, R"(\.Nombre de poches de sang prelevees$)"); }},
    };
    // A total to validate carries its mark after it.
    const corvane::base::Regex said(R"(^\*\*(.+?)\*\* totalled \*\*([\d,.]+)\*\*(?: \(figure to validate\))? region-wide)");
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
