// The regional report against the district reports on the whole region's
// sample home: every district's report of a quarter and the regional report
// built from the same tree, and each district's row of the regional report
// equal to the figure the district's own report prints, for every district.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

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
#include "legacy/halvern/toolkit/builder_support.hpp"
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

// District -> its value in the column whose head starts with `column`, in
// the league table under the heading; an empty map when there is none.
std::map<std::string, std::optional<double>> league_column(const Lines& lines, const std::string& heading,
                                                           const std::string& column) {
    std::map<std::string, std::optional<double>> out;
    auto at = std::find(lines.begin(), lines.end(), heading);
    at = std::find_if(at, lines.end(), [](const std::string& l) { return l.starts_with("| DISTRICT |"); });
    if (at == lines.end()) return out;
    const std::vector<std::string> head = cells(*at);
    const auto col = std::find_if(head.begin(), head.end(), [&](const std::string& h) { return h.starts_with(column); });
    if (col == head.end()) return out;
    const std::size_t k = static_cast<std::size_t>(col - head.begin());
    for (at += 2; at != lines.end() && at->starts_with("| ") && !at->starts_with("| **"); ++at) {
        const std::vector<std::string> row = cells(*at);
        out[row.at(0)] = number(row.at(k));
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

}  // namespace

TEST(HalvernRegionHome, EveryDistrictsRowOfTheRegionalReportIsItsOwnReportsFigure) {
    CORVANE_WHOLE_REGION_NATIVE_ONLY();
    t::halvern::ScratchTree tree;
    t::halvern::copy_district_tree(t::halvern::region_sample() / "district", tree.root(), Q1_2026);
    std::ostringstream quiet;
    halvern::generate::build_missing_denominators(quiet);
    for (const std::string& m : Q1_2026) halvern::parse::aggregate(m, quiet);
    halvern::aggregate_periods::main("2026Q1", Q1_2026, quiet);
    halvern::rates::forget();

    report::Options options;
    options.profile_file = t::program_path("halvern").parent_path() / "district" / "district_profiles.json";
    const std::vector<std::string> districts = halvern::generate::district_files("2026Q1");
    ASSERT_EQ(districts.size(), 21u);
    std::map<std::string, Lines> own;  // district as the regional report names it -> its report
    std::map<std::string, double> consultations;
    for (const std::string& stem : districts) {
        report::main(stem, "2026Q1", std::nullopt, "en", quiet, options);
        std::string name = stem.substr(std::string("District_").size());
        std::replace(name.begin(), name.end(), '_', ' ');
        own[name] = t::halvern::file_lines(tree.root() / "reports" / (stem + "_2026Q1.md"));
        // The count the district report divides its share of consultations
        // by, which it prints as no figure of its own.
        const std::optional<report::Json> doc = report::load(stem, "2026Q1");
        ASSERT_TRUE(doc);
        consultations[name] = report::sum(report::all_cause_consultations(report::indicators(*doc)));
    }
    halvern::regional_report::main("2026Q1", std::nullopt, "en", quiet);
    const Lines region = t::halvern::file_lines(tree.root() / "reports" / "REGION_2026Q1.md");

    struct Figure {
        std::string name, heading, column, pattern;
    };
    const std::vector<Figure> figures = {
        {"suspected malaria", "## 8. MALARIA", "Suspected malaria cases",
         R"(district received \*\*([\d,]+)\*\* suspected malaria cases)"},
        {"confirmed malaria", "## 8. MALARIA", "Confirmed malaria cases",
         R"(were tested and \*\*([\d,]+)\*\* confirmed)"},
        {"deliveries", "## 4. ASSISTED DELIVERIES", "Deliveries in facility",
         R"(A total of \*\*([\d,]+)\*\* deliveries were conducted in the district)"},
        {"Penta 3", "## 7. CHILD HEALTH & IMMUNIZATION", "Penta 3 doses", R"(^\| Penta 3 \| ([\d,]+) \|)"},
        {"active file", "## 9. HIV/AIDS", "PLHIV on ART given the month's treatment (active file)",
         R"(active file stands at \*\*([\d,]+)\*\*)"},
        {"consultations", "## 14. PRINCIPAL CAUSES OF CONSULTATIONS", "All-cause consultations", ""},
    };
    for (const Figure& figure : figures) {
        SCOPED_TRACE(figure.name);
        const auto rows = league_column(region, figure.heading, figure.column);
        EXPECT_EQ(rows.size(), 21u);
        std::size_t compared = 0;
        for (const auto& [district, lines] : own) {
            SCOPED_TRACE(district);
            const auto row = rows.find(district);
            ASSERT_NE(row, rows.end());
            // Thornwick and Upper Wendle have no 2026 population: their
            // reports print no Penta 3 coverage, nor its doses.
            const std::optional<double> want =
                figure.pattern.empty() ? std::optional<double>(consultations[district]) : printed(lines, figure.pattern);
            if (!want) continue;
            EXPECT_EQ(row->second, want);
            ++compared;
        }
        EXPECT_GE(compared, 19u);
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
