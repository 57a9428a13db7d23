// A reading at one moment (a temperature, the equipment working, a stock at
// month end) is not added over the months: in the review of every district
// and of the region over the sample region's 2025, no facility's figure of
// such an indicator lies outside the readings the store holds for it that
// year, each facility has the same figure in its district's workbook and in
// the region's, and each total of section 2 is its facilities' figures taken
// together as the reading allows: a temperature's the highest (lowest)
// facility's, lying within the readings of the scope's facilities; the sum
// of the facilities' figures for equipment and stocks. The readings are
// taken from the store's file by queries of the test's own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <future>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/files.hpp"
#include "core/dhis2/reference.hpp"
#include "core/render/markdown.hpp"
#include "core/store/sqlite.hpp"
#include "support/ooxml.hpp"
#include "support/support.hpp"
#include "products/dqr_run/region_runs.hpp"

namespace fs = std::filesystem;
namespace t = corvane::testing;
namespace markdown = corvane::core::render::markdown;

namespace {

const std::string PERIOD = "2025";

// Each indicator by its column heading in the workbook, with the elements
// (and, for a stock line, the combination) whose values are its readings:
// every form that carries the line, so that the readings bound whichever
// form a facility-month is read from; and how its facilities' figures make
// its total.
enum class Over { sum, highest, lowest };
struct PointInTime {
    std::string label;
    std::string elements;  // an SQL condition on e.name
    std::string combos;    // an SQL condition on c.name, or empty
    Over over = Over::sum;
};
const std::string MONTH_END = "c.name LIKE 'Stock % la fin%'";
const std::vector<PointInTime> POINT_IN_TIME{
    {"Highest temperature recorded", "(e.name LIKE '%Température maximale%' OR e.name LIKE '%Temperature maximale%')", "",
     Over::highest},
    {"Lowest temperature recorded", "(e.name LIKE '%Température minimale%' OR e.name LIKE '%Temperature minimale%')", "",
     Over::lowest},
    {"Functional cold-chain equipment",
     "(e.name LIKE '%frigérateurs fonctionnels%' OR e.name LIKE '%quipements de chaîne du froid fonctionnels%')", ""},
    {"BCG stock at month end", "e.name LIKE '%B.C.G'", MONTH_END},
    {"OPV stock at month end", "e.name LIKE '%.VPO'", MONTH_END},
    {"Penta stock at month end", "e.name LIKE '%HepB%Hib'", MONTH_END},
    {"PCV stock at month end", "e.name LIKE '%PNEUMO'", MONTH_END},
    {"Rota stock at month end", "e.name LIKE '%.Rota'", MONTH_END},
    {"MR stock at month end", "e.name LIKE '%.RR'", MONTH_END},
    {"YF stock at month end", "e.name LIKE '%.VAA'", MONTH_END},
};

struct Range {
    double lowest = 0, highest = 0;
};

// Org-unit id -> the lowest and highest of its monthly readings of the
// year: each month's value of one element, its combinations added.
std::map<std::string, Range> readings(corvane::core::store::Connection& conn, const PointInTime& ind) {
    std::string sql =
        "SELECT v.orgunit_id, SUM(v.value) FROM data_value v JOIN element e ON e.id = v.element_id "
        "JOIN combo c ON c.id = v.combo_id WHERE v.month BETWEEN '202501' AND '202512' AND v.value IS NOT NULL AND " +
        ind.elements;
    if (!ind.combos.empty()) sql += " AND " + ind.combos;
    sql += " GROUP BY v.orgunit_id, v.month, v.element_id";
    auto st = conn.prepare(sql);
    std::map<std::string, Range> out;
    while (st.step()) {
        const double v = st.real(1);
        auto [it, fresh] = out.try_emplace(st.text(0), Range{v, v});
        it->second.lowest = std::min(it->second.lowest, v);
        it->second.highest = std::max(it->second.highest, v);
    }
    return out;
}

// The workbook's Indicators sheet: its header and rows, column letter ->
// cell text (a number as the file writes it); an empty cell has no entry.
using SheetRow = std::map<std::string, std::string>;
std::vector<SheetRow> indicators_sheet(const fs::path& workbook) {
    const auto parts = t::ooxml::unzip(workbook);
    const t::ooxml::Xml strings(parts.at("xl/sharedStrings.xml"));
    const std::vector<std::string> shared = strings.strs("//x:si");
    const t::ooxml::Xml sheet(parts.at("xl/worksheets/sheet2.xml"));
    std::vector<SheetRow> out;
    for (xmlNodePtr row : sheet.nodes("//x:sheetData/x:row")) {
        SheetRow cells;
        for (xmlNodePtr c : sheet.nodes("x:c", row)) {
            if (sheet.count("x:v", c) == 0) continue;
            std::string ref = sheet.str("string(@r)", c);
            ref.erase(std::find_if(ref.begin(), ref.end(), [](char ch) { return ch >= '0' && ch <= '9'; }), ref.end());
            const std::string v = sheet.str("string(x:v)", c);
            cells[ref] = sheet.str("string(@t)", c) == "s" ? shared.at(std::stoul(v)) : v;
        }
        out.push_back(std::move(cells));
    }
    return out;
}

// A section 2 total as a number ("24,739" -> 24739); nullopt for a dash.
std::optional<double> figure_of(const std::string& cell) {
    if (cell == "\u2014") return std::nullopt;
    std::string plain = cell;
    if (plain.starts_with("\u2212")) plain.replace(0, 3, "-");
    std::erase(plain, ',');
    return std::stod(plain);
}

std::string number_text(double v) {
    std::string s = std::to_string(v);
    s.erase(s.find_last_not_of('0') + 1);
    if (s.ends_with('.')) s.pop_back();
    return s;
}

}  // namespace

TEST(DqrPointInTime, NoFacilityFigureOutsideItsMonthlyReadings) {
    CORVANE_WHOLE_REGION_NATIVE_ONLY();
    const fs::path home = t::dqr::region_home("region-point-in-time");
    const auto scopes = t::dqr::region_scopes();
    ASSERT_EQ(scopes.size(), 22u);

    // The readings, and the facilities by (district, the key a workbook
    // gives them: the name, "name (district)" or "name (org-unit id)").
    std::map<std::string, std::map<std::string, Range>> held;
    std::map<std::pair<std::string, std::string>, std::set<std::string>> units;
    std::map<std::string, std::string> district_of;  // org-unit id -> district
    {
        corvane::core::store::Connection conn(home / "corvane.db");
        for (const auto& ind : POINT_IN_TIME) {
            held[ind.label] = readings(conn, ind);
            ASSERT_FALSE(held[ind.label].empty()) << ind.label << ": the sample holds no reading";
        }
        auto st = conn.prepare("SELECT id, name, district FROM orgunit WHERE name IS NOT NULL AND district IS NOT NULL");
        while (st.step()) {
            const std::string id = st.text(0), name = st.text(1), district = st.text(2);
            district_of[id] = district;
            for (const auto& key : {name, name + " (" + district + ")", name + " (" + id + ")"})
                units[{district, key}].insert(id);
        }
    }

    ASSERT_NO_FATAL_FAILURE(t::dqr::run_reviews(home, scopes, PERIOD));

    std::vector<std::string> failures;
    std::size_t failed = 0;
    auto fail = [&](const std::string& what) {
        if (++failed <= 100) failures.push_back(what);
    };
    std::size_t checked = 0;
    // Indicator -> org-unit id -> the figure the regional workbook gives it.
    std::map<std::string, std::map<std::string, double>> regional;
    for (const auto& scope : scopes) {
        std::string part = scope;
        std::replace(part.begin(), part.end(), ' ', '_');
        const std::string stem = "DQR_epi_" + part + "_" + PERIOD + "_en";
        const auto sheet = indicators_sheet(home / "reports" / corvane::base::path_from(stem + "_facilities.xlsx"));
        ASSERT_FALSE(sheet.empty()) << scope;
        const std::string md =
            t::unix_lines(corvane::base::read_file(home / "reports" / corvane::base::path_from(stem + ".md")));
        for (const auto& ind : POINT_IN_TIME) {
            std::string column;
            for (const auto& [letter, text] : sheet.front())
                if (text == ind.label) column = letter;
            if (column.empty()) {
                fail(scope + ": the workbook has no column " + ind.label);
                continue;
            }
            double sum = 0, highest = 0, lowest = 0;
            bool any = false;
            for (std::size_t i = 1; i < sheet.size(); ++i) {
                const SheetRow& row = sheet[i];
                const auto cell = row.find(column);
                if (cell == row.end()) continue;
                const double value = std::stod(cell->second);
                sum += value;
                highest = any ? std::max(highest, value) : value;
                lowest = any ? std::min(lowest, value) : value;
                any = true;
                const std::string name = row.count("A") ? row.at("A") : "", district = row.count("C") ? row.at("C") : "";
                const auto ids = units.find({district, name});
                if (ids == units.end() || ids->second.size() != 1) {
                    fail(scope + ": " + name + " (" + district + ") is not one org unit of the store");
                    continue;
                }
                const std::string& id = *ids->second.begin();
                const auto range = held.at(ind.label).find(id);
                ++checked;
                if (range == held.at(ind.label).end()) {
                    fail(scope + ": " + name + " " + ind.label + " " + number_text(value) + ", the store holds no reading");
                } else if (value > range->second.highest || value < range->second.lowest) {
                    fail(scope + ": " + name + " " + ind.label + " " + number_text(value) + ", its monthly readings run " +
                         number_text(range->second.lowest) + " to " + number_text(range->second.highest));
                }
                if (scope == "REGION") {
                    regional[ind.label][id] = value;
                } else if (const auto it = regional[ind.label].find(id); it == regional[ind.label].end()) {
                    fail(scope + ": " + name + " " + ind.label + " is not in the regional workbook");
                } else if (it->second != value) {
                    fail(scope + ": " + name + " " + ind.label + " " + number_text(value) + ", the regional workbook " +
                         number_text(it->second));
                }
            }
            // Section 2's total: the facilities' figures added, or for a
            // reading the highest (lowest) of them, which lies within the
            // readings the store holds for the scope's facilities.
            const double expected = ind.over == Over::highest ? highest : ind.over == Over::lowest ? lowest : sum;
            std::optional<Range> within;
            if (ind.over != Over::sum)
                for (const auto& [id, range] : held.at(ind.label)) {
                    if (scope != "REGION" && district_of[id] != scope) continue;
                    if (!within) within = range;
                    within->lowest = std::min(within->lowest, range.lowest);
                    within->highest = std::max(within->highest, range.highest);
                }
            bool found = false;
            for (const auto& line : markdown::split_lines(md)) {
                if (!line.starts_with("| " + ind.label + " |")) continue;
                const auto cells = markdown::split_cells(line);
                found = true;
                const auto total = figure_of(cells.at(2));
                if (any != total.has_value() || (total && std::abs(*total - std::round(expected)) > 0.5))
                    fail(scope + ": section 2 " + ind.label + " total " + cells.at(2) + ", its facilities' " +
                         (ind.over == Over::highest ? "highest " : ind.over == Over::lowest ? "lowest " : "sum ") +
                         number_text(expected));
                if (total && within &&
                    (*total > std::round(within->highest) + 0.5 || *total < std::round(within->lowest) - 0.5))
                    fail(scope + ": section 2 " + ind.label + " total " + cells.at(2) + ", its facilities' readings run " +
                         number_text(within->lowest) + " to " + number_text(within->highest));
                break;
            }
            if (!found) fail(scope + ": section 2 has no row " + ind.label);
        }
    }
    EXPECT_GT(checked, 10000u);
    EXPECT_EQ(failed, 0u) << failed << " figures wrong, the first " << failures.size() << ":\n" << [&] {
        std::string out;
        for (const auto& f : failures) out += f + "\n";
        return out;
    }();
    std::cout << checked << " facility figures checked against the store\n";
}
