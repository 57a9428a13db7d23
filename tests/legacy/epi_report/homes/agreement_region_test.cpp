// The regional report's and deck's district rows against each district's
// own report, every district of the region home for 2026Q1 from one cache:
// Penta 1 coverage, zero-dose and under-vaccinated children, completeness
// and the facilities reported; every health area once, under its own
// district; each district's reports expected and received, month by month
// and over the quarter, against the home's raw rates exports read here. And
// Dunor's January, whose silent facility DHIS2 expected. Sections are built
// in memory; the deck's three slides are saved and read back. Last, every
// received share of a district the whole regional report and deck print,
// against the same exports. And every figure the regional report gives for
// a district (its stock-out days, closing stocks, reporting and coverage)
// against the district's own report.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "base/csv.hpp"
#include "base/files.hpp"
#include "base/regex.hpp"
#include "base/unicode.hpp"
#include "core/dhis2/reference.hpp"
#include "legacy/epi_report/report.hpp"
#include "legacy/epi_report/deck/deck.hpp"
#include "legacy/epi_report/deck/slides.hpp"
#include "legacy/epi_report/district/areas_and_facilities.hpp"
#include "legacy/epi_report/district/context_and_coverage.hpp"
#include "legacy/epi_report/district/stocks_to_actions.hpp"
#include "legacy/epi_report/grids/reference_tables.hpp"
#include "legacy/epi_report/homes/deck_rows.hpp"
#include "legacy/epi_report/homes/epi_homes.hpp"
#include "legacy/epi_report/model/model.hpp"
#include "legacy/epi_report/regional/regional.hpp"
#include "legacy/epi_report/targets/targets.hpp"
#include "legacy/epi_report/text/context.hpp"
#include "legacy/epi_report/text/formatting.hpp"
#include "legacy/epi_report/text_support.hpp"
#include "support/ooxml.hpp"
#include "support/support.hpp"

namespace {

namespace epi_data = corvane::legacy::epi_report::epi_data;
namespace sections = corvane::legacy::epi_report::epi_sections;
namespace sections2 = corvane::legacy::epi_report::epi_sections2;
namespace sections3 = corvane::legacy::epi_report::epi_sections3;
namespace regional = corvane::legacy::epi_report::epi_regional;
namespace pptx = corvane::legacy::epi_report::epi_pptx;
namespace ref = corvane::legacy::epi_report::epi_reference_tables;
namespace targets = corvane::legacy::epi_report::targets;
namespace fmt = corvane::legacy::epi_report::formatting;
namespace ctxns = corvane::legacy::epi_report::report_context;
namespace t = corvane::testing;
using Row = std::vector<std::string>;
using Rows = std::vector<Row>;
using t::epi::rows_under_caption;

const std::string PERIOD = "2026Q1";
const std::set<std::string> PERIOD_MONTHS{"202601", "202602", "202603"};

// The row of a table whose first cell is `unit`, case-folded; empty when none.
Row row_of(const Rows& rows, const std::string& unit) {
    for (const Row& row : rows)
        if (!row.empty() && corvane::base::casefold(row.front()) == corvane::base::casefold(unit)) return row;
    return {};
}

// A percentage cell without its grade marker ("{{G}}90%" -> "90%").
std::string plain(const std::string& cell) {
    return cell.starts_with("{{") && cell.size() > 5 ? cell.substr(5) : cell;
}

// Reports expected and received.
struct Reports {
    double expected = 0;
    double received = 0;
    bool operator==(const Reports&) const = default;
};
void PrintTo(const Reports& reports, std::ostream* os) {
    *os << reports.received << " of " << reports.expected;
}

// Month -> reports, summed over the months.
Reports summed(const std::map<std::string, Reports>& months) {
    Reports out;
    for (const auto& [month, reports] : months) {
        out.expected += reports.expected;
        out.received += reports.received;
    }
    return out;
}

// ---- the rates export, read here

// District -> month -> the reports the monthly vaccination activity report
// (RMA III, the form the doses come from) expected and received, from the
// district rows (those that name their district) of the home's raw rates
// exports: "dx,period,orgunit,district,value", dx the dataset and metric.
// An org unit's figure of a month is taken once, however many exports
// repeat it.
std::map<std::string, std::map<std::string, Reports>> rates_export(const std::filesystem::path& epi_home) {
    const std::string rma(corvane::core::dhis2::reference::dataset_uid("rma_iii"));
    std::map<std::tuple<std::string, std::string, std::string>, std::pair<std::string, double>> rows;
    for (const auto& entry : std::filesystem::directory_iterator(epi_home / "data" / "raw")) {
        const std::string name = corvane::base::path_text(entry.path().filename());
        if (!name.starts_with("rates_") || !name.ends_with(".csv")) continue;
        const Rows records = corvane::base::read_csv(corvane::base::read_file(entry.path()));
        EXPECT_EQ(records.empty() ? Row{} : records.front(), (Row{"dx", "period", "orgunit", "district", "value"}))
            << name;
        for (std::size_t r = 1; r < records.size(); ++r) {
            const Row& cells = records[r];
            if (cells.size() != 5 || cells[3].empty() || !PERIOD_MONTHS.contains(cells[1])) continue;
            if (cells[0] != rma + ".EXPECTED_REPORTS" && cells[0] != rma + ".ACTUAL_REPORTS") continue;
            rows[{cells[0], cells[1], cells[2]}] = {cells[3], std::stod(cells[4])};
        }
    }
    std::map<std::string, std::map<std::string, Reports>> out;
    for (const auto& [key, row] : rows) {
        const auto& [dx, month, unit] = key;
        Reports& reports = out[row.first][month];
        (dx == rma + ".EXPECTED_REPORTS" ? reports.expected : reports.received) += row.second;
    }
    return out;
}

// The regional report's run on the region home for the period, in
// English on the microplan: its context, and the memo the districts' runs
// share.
ctxns::Context with_memo(ctxns::Context ctx, ctxns::Memo& memo) {
    ctx.memo = &memo;
    return ctx;
}
struct RegionRun {
    std::shared_ptr<corvane::legacy::epi_report::ingest_epi::Cache> cache =
        t::epi::home_cache(t::epi::epi_region_home());
    ctxns::Memo memo{cache};
    const epi_data::Model& model = memo.model("REGION", PERIOD);
    const targets::Targets denominators = targets::load(targets::MICROPLAN, "REGION", "2026");
    ctxns::Context ctx = with_memo(t::epi::context_of(model, &denominators, "en"), memo);
};

// What a district's own report gives.
struct DistrictFigures {
    std::string name;
    // 4.1.1's monthly grid, month by month: the cells that expect a report
    // (all but the dashes) and those that read 100%.
    std::vector<Reports> monthly;
    Row summary_total;   // 4.1.1's completeness table, its total row
    int reporting = -1;  // section 1's count of facilities that reported
    int with_reports = 0;  // 4.1.1's facility rows that received a report
    Row zero_total;      // 4.1.5's table, its total row
    std::string zero_sentence;  // 4.1.5's sentence giving that total
    std::string coverage;  // Penta 1 over the district's target
    // Area (its name) -> its Penta 1 in the district's own look-ups.
    std::multimap<std::string, fmt::Value> area_penta1;
};

DistrictFigures district_figures(const std::shared_ptr<corvane::legacy::epi_report::ingest_epi::Cache>& cache,
                                 ctxns::Memo& memo, const std::string& district) {
    DistrictFigures out;
    out.name = district;
    const epi_data::Model model = epi_data::build(cache, district, PERIOD);
    const targets::Targets denominators = targets::load(targets::MICROPLAN, district, "2026");
    ctxns::Context ctx = t::epi::context_of(model, &denominators, "en");
    ctx.memo = &memo;
    const auto completeness = sections::completeness(ctx);
    const Rows grid = rows_under_caption(completeness, "Completeness of reporting by health facility, ");
    for (std::size_t i = 0; i + 1 < grid.size(); ++i) {
        out.monthly.resize(grid[i].size() - 1);
        for (std::size_t m = 1; m < grid[i].size(); ++m) {
            const std::string cell = plain(grid[i][m]);
            if (cell != fmt::DASH) ++out.monthly[m - 1].expected;
            if (cell == "100%") ++out.monthly[m - 1].received;
        }
    }
    const Rows summary = rows_under_caption(completeness, "Completeness and timeliness by health facility, ");
    if (!summary.empty()) out.summary_total = summary.back();
    for (std::size_t i = 0; i + 1 < summary.size(); ++i)
        if (summary[i].size() > 2 && summary[i][2] != "0") ++out.with_reports;
    for (const std::string& line : sections::background(ctx)) {
        const auto at = line.find(" health facilities reported in this period.");
        if (at == std::string::npos) continue;
        const auto start = line.rfind(' ', at - 1);
        out.reporting = std::stoi(line.substr(start + 1, at - start - 1));
    }
    const auto zero_lines = sections2::zero_dose(ctx);
    const Rows zero = rows_under_caption(zero_lines, "Zero-dose and under-vaccinated children, ");
    if (!zero.empty()) out.zero_total = zero.back();
    for (const std::string& line : zero_lines)
        if (line.find(" children the period expected were not reached by Penta 1") != std::string::npos)
            out.zero_sentence = line;
    out.coverage = fmt::pct(fmt::coverage(model.total("Penta1"), ctx.target("surviving_infants")));
    const ref::AreaHelpers helpers = ref::area_helpers(ctx);
    for (const std::string& area : ref::areas_of(ctx))
        out.area_penta1.emplace(std::string(model.keys.area_name(area)), helpers.value_of(area, "Penta1"));
    return out;
}

TEST(EpiRegionAgreement, EveryDistrictsRowIsItsOwnReportsFigure) {
    CORVANE_WHOLE_REGION_NATIVE_ONLY();
    RegionRun run;
    auto& [cache, memo, model, denominators, ctx] = run;

    const auto vaccination = regional::_vaccination(ctx);
    const Rows routine = rows_under_caption(vaccination, "Routine Immunization Performance, ");
    const Rows unvaccinated = rows_under_caption(vaccination, "Number of Unvaccinated Children Per District, ");
    const Rows reporting = rows_under_caption(regional::_aefi_reporting(ctx), "Data completeness and timeliness, ");
    ASSERT_FALSE(routine.empty());
    // HD, Completeness, BCG, OPV 0, OPV 1, PENTA 1.
    const std::size_t penta1 = 5;

    // The deck's completeness table and its children not vaccinated.
    pptx::Deck deck;
    pptx::_completeness(deck, ctx);
    pptx::_unvaccinated_slide(deck, ctx);
    const auto file = deck.save(t::own_output_dir("epi/region-agreement") / "deck.pptx");
    const Rows deck_reporting = t::epi::table_rows(t::ooxml::Xml(file, "ppt/slides/slide2.xml"));
    const Rows deck_unvaccinated = t::epi::table_rows(t::ooxml::Xml(file, "ppt/slides/slide3.xml"));

    // Every health area under its own district once, with the district's own
    // Penta 1 of it.
    std::map<std::string, std::multimap<std::string, fmt::Value>> regional_areas;  // folded district -> area
    std::set<std::pair<std::string, std::string>> seen;
    for (const ref::AreaZeroDoseRow& row : ref::area_zero_dose_rows(ctx)) {
        const std::string district = corvane::base::casefold(row.district);
        EXPECT_TRUE(seen.emplace(district, targets::join_key(row.area)).second) << row.district << ": " << row.area;
        regional_areas[district].emplace(std::string(model.keys.area_name(row.area)), row.penta1);
    }

    const std::vector<std::string> districts = regional::_districts(ctx);
    ASSERT_EQ(districts.size(), 21u);
    int marked_totals = 0;  // districts whose zero-dose total is to validate
    const auto exported = rates_export(t::epi::epi_region_home());
    ASSERT_EQ(exported.size(), 21u);
    for (const std::string& district : districts) {
        SCOPED_TRACE(district);
        const DistrictFigures own = district_figures(cache, memo, district);
        ASSERT_EQ(own.summary_total.size(), 7u);
        ASSERT_EQ(own.zero_total.size(), 7u);

        // The reports expected and received, each month and over the
        // quarter, are the rates export's: a facility closed during the
        // quarter counts in the months DHIS2 expected it only.
        const auto dhis2 = exported.find(district);
        ASSERT_NE(dhis2, exported.end());
        std::vector<Reports> months;
        for (const auto& [month, reports] : dhis2->second) months.push_back(reports);
        const Reports quarter = summed(dhis2->second);
        ASSERT_EQ(months.size(), PERIOD_MONTHS.size());
        EXPECT_EQ(own.monthly, months) << "4.1.1 month by month";
        EXPECT_EQ(own.summary_total[1], fmt::num(quarter.expected)) << "expected over the quarter";
        EXPECT_EQ(own.summary_total[2], fmt::num(quarter.received)) << "received over the quarter";

        // Coverage: the regional grid's Penta 1 cell.
        const Row grid_row = row_of(routine, district);
        ASSERT_EQ(grid_row.size(), routine.front().size());
        EXPECT_EQ(plain(grid_row[penta1]), own.coverage);

        // Completeness: the report's table counts and the deck's row.
        const Row table_row = row_of(reporting, district);
        ASSERT_EQ(table_row.size(), 7u);
        EXPECT_EQ(table_row[1], own.summary_total[1]) << "expected reports";
        EXPECT_EQ(table_row[2], own.summary_total[2]) << "received";
        EXPECT_EQ(plain(grid_row[1]), plain(own.summary_total[5])) << "completeness, routine grid";
        const Row deck_row = row_of(deck_reporting, district);
        ASSERT_EQ(deck_row.size(), 7u);
        EXPECT_EQ(Row(deck_row.begin() + 1, deck_row.begin() + 3), Row(own.summary_total.begin() + 1, own.summary_total.begin() + 3));
        EXPECT_EQ(deck_row[5], plain(own.summary_total[5])) << "completeness, deck";

        // Facilities reported: one count in section 1 and in 4.1.1.
        EXPECT_EQ(own.reporting, own.with_reports);

        // Zero-dose and under-vaccinated children.
        const Row deck_zero = row_of(deck_unvaccinated, district);
        ASSERT_EQ(deck_zero.size(), 7u);
        Row own_cells(own.zero_total.begin() + 1, own.zero_total.end());
        for (std::string& cell : own_cells) cell = plain(cell);
        EXPECT_EQ(Row(deck_zero.begin() + 1, deck_zero.end()), own_cells) << "deck";
        const Row word_zero = row_of(unvaccinated, district);
        ASSERT_EQ(word_zero.size(), 4u);
        // The regional report's cell is the district's own total, its mark
        // (a count leaving out an area above its target) included.
        EXPECT_EQ(word_zero[3], own.zero_total[3]) << "report";
        // Its target too: the areas' printed targets its own table adds.
        EXPECT_EQ(word_zero[1], own.zero_total[1]) << "report target";
        // The sentence giving the district's total carries the mark its
        // table cell has, and only then (Pellham's 781, which counts
        // Pelare, above its target, as none): the cell, no count of
        // children then, reads "To validate", and so does its share.
        const bool marked = own.zero_total[3].starts_with("{{R}}");
        if (marked) ++marked_totals;
        EXPECT_EQ(own.zero_sentence.starts_with("To validate: "), marked) << own.zero_sentence;
        if (marked) {
            EXPECT_EQ(own.zero_total[3], "{{R}}To validate");
            EXPECT_EQ(own.zero_total[4], "{{R}}To validate");
            EXPECT_NE(own.zero_sentence.find(" children the period expected"), std::string::npos) << own.zero_sentence;
        }

        // The areas.
        EXPECT_EQ(regional_areas[corvane::base::casefold(district)], own.area_penta1) << "areas";
    }
    EXPECT_GT(marked_totals, 0);
}

// Dunor's January: Oliwin sent nothing, and DHIS2 expected its report.
TEST(EpiRegionAgreement, AFacilityDhis2ExpectsCountsInDunorsJanuary) {
    const auto cache = t::epi::dunor_cache();
    ctxns::Memo memo(cache);
    for (const auto& [period, total, reporting] :
         {std::tuple{"202601", Row{"DUNOR", "24", "23", "23 / 24", "1", "{{G}}96%", "{{G}}96%"}, 23},
          std::tuple{"2026Q1", Row{"DUNOR", "72", "65", "54 / 72", "7", "{{G}}90%", "{{R}}75%"}, 24}}) {
        SCOPED_TRACE(period);
        const epi_data::Model model = epi_data::build(cache, "Dunor", period);
        const targets::Targets denominators = targets::load(targets::MICROPLAN, "Dunor", "2026");
        ctxns::Context ctx = t::epi::context_of(model, &denominators, "en");
        ctx.memo = &memo;
        const auto lines = sections::completeness(ctx);
        const Rows summary = rows_under_caption(lines, "Completeness and timeliness by health facility, ");
        ASSERT_FALSE(summary.empty());
        EXPECT_EQ(summary.back(), total);
        EXPECT_EQ(row_of(summary, "Oliwin Integrated Health Centre").at(2), period == std::string("202601") ? "0" : "2");
        if (period == std::string("202601")) EXPECT_EQ(model.total("Penta1"), fmt::Value(230));
        std::string joined;
        for (const auto& line : lines) joined += line + "\n";
        // Oliwin is in the table, not among the facilities left out.
        const auto left_out = joined.find("excluded from the table above");
        ASSERT_NE(left_out, std::string::npos);
        EXPECT_EQ(joined.substr(left_out, joined.find('\n', left_out) - left_out).find("Oliwin"), std::string::npos);
        std::string background;
        for (const auto& line : sections::background(ctx)) background += line + "\n";
        EXPECT_NE(background.find(" and " + std::to_string(reporting) + " health facilities reported in this period."),
                  std::string::npos)
            << background;
    }
}

// The first number of a cell or text, as it prints, and its decimals: "{{G}}94.5%" -> (94.5, 1).
std::optional<std::pair<double, int>> printed_percent(std::string_view text) {
    const auto start = text.find_first_of("0123456789");
    if (start == std::string_view::npos) return std::nullopt;
    auto end = text.find_first_not_of("0123456789.", start);
    if (end == std::string_view::npos) end = text.size();
    const std::string number(text.substr(start, end - start));
    const auto point = number.find('.');
    return std::pair{std::stod(number), point == std::string::npos ? 0 : static_cast<int>(number.size() - point - 1)};
}

// Whether a printed share is this one at the precision it prints.
bool same_share(const std::pair<double, int>& printed, double share) {
    return std::abs(printed.first - share) <= 0.5 * std::pow(10.0, -printed.second) + 1e-9;
}

// The columns of a table that print a district's received share.
bool received_share_header(const std::string& header) {
    const std::string folded = corvane::base::casefold(header);
    return folded == "completeness" || folded == "% completeness" || folded == "reports received";
}

struct Place {
    std::string where;  // the table's first header or the sentence, for the message
    std::string district;
    std::string printed;
};

// Every received share of a district these tables print: the columns whose
// header names one, in the rows one of whose first two cells is a district.
void table_places(const Rows& table, const std::string& where, const std::set<std::string>& districts,
                  std::vector<Place>& out) {
    if (table.empty()) return;
    for (std::size_t c = 0; c < table.front().size(); ++c) {
        if (!received_share_header(table.front()[c])) continue;
        for (std::size_t r = 1; r < table.size(); ++r)
            for (std::size_t k = 0; k < 2 && k < table[r].size(); ++k)
                if (districts.contains(table[r][k]) && c < table[r].size())
                    out.push_back({where + " / " + table.front()[c], table[r][k], table[r][c]});
    }
}

// Every received share of a district a sentence prints: "<district> at 94.5%"
// or "<district>: 75%" in a sentence on completeness or reports received.
void sentence_places(const std::string& line, const std::set<std::string>& districts, std::vector<Place>& out) {
    const std::string folded = corvane::base::casefold(line);
    if (folded.find("completeness") == std::string::npos && folded.find("reports received") == std::string::npos) return;
    for (const std::string& district : districts)
        for (const std::string joint : {" at ", ": "})
            for (auto at = line.find(district + joint); at != std::string::npos; at = line.find(district + joint, at + 1)) {
                const std::string rest = line.substr(at + district.size() + joint.size());
                const auto end = rest.find_first_not_of("0123456789.");
                if (end == 0 || end == std::string::npos || rest[end] != '%') continue;
                out.push_back({line.substr(0, 60), district, rest.substr(0, end + 1)});
            }
}

// Every place of the regional report and deck that prints a district's
// received share (section 5's table and its sentences, the performance
// grid, the data-quality ranking of 6.3, the deck's tables and actions)
// prints the share of the reports the rates export says it received of
// those it expected.
TEST(EpiRegionAgreement, EveryReceivedShareOfTheRegionalDocumentsIsTheRatesExports) {
    CORVANE_WHOLE_REGION_NATIVE_ONLY();
    const auto cache = t::epi::home_cache(t::epi::epi_region_home());
    std::map<std::string, double> share;
    std::set<std::string> districts;
    for (const auto& [district, months] : rates_export(t::epi::epi_region_home())) {
        const Reports quarter = summed(months);
        ASSERT_GT(quarter.expected, 0) << district;
        share[district] = quarter.received / quarter.expected * 100.0;
        districts.insert(district);
    }
    ASSERT_EQ(districts.size(), 21u);

    const t::epi::ReportsIn reports(t::own_output_dir("epi/region-agreement-shares"));
    const auto built = corvane::legacy::epi_report::epi_report::generate(cache, "REGION", PERIOD, "en",
                                                                         targets::MICROPLAN, false, {"pptx"});
    ASSERT_TRUE(built.pptx);
    std::vector<Place> places;
    std::vector<std::string> markdown;
    {
        std::istringstream text(corvane::base::read_file(corvane::base::path_from(built.markdown)));
        for (std::string line; std::getline(text, line);) markdown.push_back(line);
    }
    for (std::size_t i = 0; i < markdown.size(); ++i) {
        if (!markdown[i].starts_with("|")) {
            sentence_places(markdown[i], districts, places);
            continue;
        }
        std::vector<std::string> block;
        for (; i < markdown.size() && markdown[i].starts_with("|"); ++i) block.push_back(markdown[i]);
        --i;  // the line after the table is read as a line of its own
        const Rows table = t::epi::read_back(block);
        table_places(table, "report table " + (table.empty() ? std::string() : table.front().front()), districts,
                     places);
        for (const Row& row : table)
            for (const std::string& cell : row) sentence_places(cell, districts, places);
    }
    const std::size_t in_report = places.size();
    const std::filesystem::path deck = corvane::base::path_from(*built.pptx);
    for (const std::string& entry : t::ooxml::zip_names(deck)) {
        if (!entry.starts_with("ppt/slides/slide") || !entry.ends_with(".xml")) continue;
        const t::ooxml::Xml slide(deck, entry);
        table_places(t::epi::table_rows(slide), entry, districts, places);
        std::istringstream text(t::epi::slide_paragraphs(slide));
        for (std::string line; std::getline(text, line);) sentence_places(line, districts, places);
    }
    // Section 5's sentence names the district whose share is the highest.
    const auto highest = std::max_element(share.begin(), share.end(),
                                          [](const auto& a, const auto& b) { return a.second < b.second; });
    const std::string lead = "the highest reporting completeness was ";
    bool named = false;
    for (const std::string& line : markdown)
        if (const auto at = line.find(lead); at != std::string::npos) {
            named = true;
            EXPECT_EQ(line.substr(at + lead.size(), highest->first.size() + 4), highest->first + " at ") << line;
        }
    EXPECT_TRUE(named);
    // Section 5's table and the performance grid, the ranking and the
    // deck's tables, each a row for every district, and a sentence.
    EXPECT_GE(in_report, 3 * districts.size() + 1);
    EXPECT_GE(places.size() - in_report, 2 * districts.size());
    for (const Place& place : places) {
        const auto printed = printed_percent(place.printed);
        ASSERT_TRUE(printed) << place.where << ": " << place.printed;
        EXPECT_TRUE(same_share(*printed, share.at(place.district)))
            << place.where << ": " << place.district << " prints " << place.printed << ", the export gives "
            << share.at(place.district);
    }
}

// ---- what the regional report gives for a district, against its own

// The table under the caption that starts with `caption`, its header first.
Rows table_under(const std::vector<std::string>& lines, const std::string& caption) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (!lines[i].starts_with("*Table: " + caption)) continue;
        std::vector<std::string> block;
        for (std::size_t j = i + 1; j < lines.size() && lines[j].starts_with("|"); ++j) block.push_back(lines[j]);
        return t::epi::read_back(block);
    }
    ADD_FAILURE() << "no table " << caption;
    return {};
}

// An English count as the sentences write it ("7,557"), as a number.
double plain_number(std::string text) {
    std::erase(text, ',');
    return std::stod(text);
}

// The facility-days of the stock-out sentence ("11 vaccines ran out at some
// point, 479 facility-days of ..."); 0 when nothing ran out.
double stockout_total(const std::vector<std::string>& lines) {
    static const corvane::base::Regex total(" ran out at some point, ([0-9,]+) facility-days of stock-out");
    for (const std::string& line : lines)
        if (const auto m = total.search(line)) return plain_number(m->str(1));
    return 0;
}

// The units the stock-out falls most heavily on, as the sentence names
// them: unit -> its vaccine-days, in the sentence's order.
std::vector<std::pair<std::string, double>> stockout_units(const std::vector<std::string>& lines) {
    static const corvane::base::Regex unit("([^,(]+) \\(([0-9,]+)\\)");
    const std::string lead = "the stock-out falls most heavily on ";
    std::vector<std::pair<std::string, double>> out;
    for (const std::string& line : lines) {
        const auto at = line.find(lead);
        if (at == std::string::npos) continue;
        const std::string named = line.substr(at + lead.size(), line.find(", in vaccine-days.") - at - lead.size());
        for (const auto& m : unit.find_all(named)) {
            std::string name = m.str(1);
            name.erase(0, name.find_first_not_of(' '));
            out.emplace_back(name, plain_number(m.str(2)));
        }
    }
    return out;
}

// A share cell's grade marker, value and decimals: "{{G}}93.3%" -> ("{{G}}", 93.3, 1).
struct Share {
    std::string marker;
    double value = 0;
    int decimals = 0;
};
std::optional<Share> share_of(const std::string& cell) {
    const std::string marker = cell.starts_with("{{") ? cell.substr(0, cell.find("}}") + 2) : std::string();
    const auto printed = printed_percent(cell.substr(marker.size()));
    if (!printed) return std::nullopt;
    return Share{marker, printed->first, printed->second};
}
// Two prints of one share: the same grade, and values that the same share
// rounds to at their two precisions.
bool one_share(const std::string& a, const std::string& b) {
    const auto x = share_of(a), y = share_of(b);
    if (!x || !y) return a == b;
    return x->marker == y->marker &&
           std::abs(x->value - y->value) <= 0.5 * std::pow(10.0, -x->decimals) + 0.5 * std::pow(10.0, -y->decimals) + 1e-9;
}

// A column of the regional grids -> the district's own name of it: the
// routine grid's antigen headers against the district's coverage rows
// (spaces and case aside), the stock columns against the stock rows' keys.
std::string folded_label(std::string label) {
    std::erase(label, ' ');
    return corvane::base::casefold(label);
}
const std::map<std::string, std::string> COVERAGE_LABELS{{"yf", "yellowfever"}};
const std::map<std::string, std::string> STOCK_KEYS{{"PCV13", "PCV"}, {"VAP", "Malaria"}};

// Every figure the regional report gives for a district is the one the
// district's own report gives, each read from the lines its document is
// written from, for every district of the region home in 2026Q1: the
// stock-out days of the districts the stock-out falls most heavily on
// (against the district's own stock-out total, the region's total being
// the sum of those), each vaccine's closing stock, the reports expected,
// received, on time and missing with the completeness and timeliness, and
// the coverage of every antigen of the routine grid.
TEST(EpiRegionAgreement, EveryFigureTheRegionGivesForADistrictIsTheDistrictsOwn) {
    CORVANE_WHOLE_REGION_NATIVE_ONLY();
    RegionRun run;
    auto& [cache, memo, model, denominators, ctx] = run;

    const auto logistics = regional::_logistics(ctx);
    const Rows stock_levels = table_under(logistics, "Vaccine stock levels in health districts");
    const auto heaviest = stockout_units(logistics);
    const Rows reporting = table_under(regional::_aefi_reporting(ctx), "Data completeness and timeliness, ");
    const Rows routine = table_under(regional::_vaccination(ctx), "Routine Immunization Performance, ");
    ASSERT_GT(stock_levels.size(), 1u);
    ASSERT_EQ(heaviest.size(), 4u);
    ASSERT_GT(reporting.size(), 1u);
    ASSERT_GT(routine.size(), 2u);  // the header, the objectives, the districts

    const std::vector<std::string> districts = regional::_districts(ctx);
    ASSERT_EQ(districts.size(), 21u);
    std::map<std::string, double> own_stockout;
    for (const std::string& district : districts) {
        SCOPED_TRACE(district);
        const epi_data::Model own = epi_data::build(cache, district, PERIOD);
        const targets::Targets own_targets = targets::load(targets::MICROPLAN, district, "2026");
        const ctxns::Context own_ctx = with_memo(t::epi::context_of(own, &own_targets, "en"), memo);

        // Stock: every closing of the regional grid is the district's own
        // closing of that vaccine, a dash where its table has no row.
        const auto stock_lines = sections3::stocks(own_ctx);
        own_stockout[district] = stockout_total(stock_lines);
        std::map<std::string, std::string> closing;  // vaccine -> its closing cell
        for (const Row& row : table_under(stock_lines, "Vaccine stock management, "))
            if (row.size() == 7) closing[row[0]] = row[4];
        const Row levels = row_of(stock_levels, district);
        ASSERT_EQ(levels.size(), stock_levels.front().size());
        for (std::size_t c = 1; c < levels.size(); ++c) {
            const std::string& label = stock_levels.front()[c];
            const auto key = STOCK_KEYS.contains(label) ? STOCK_KEYS.at(label) : label;
            EXPECT_EQ(levels[c], closing.contains(key) ? closing.at(key) : std::string(fmt::DASH)) << "closing " << label;
        }

        // Reporting: the counts as they print, the shares at the precision
        // of each.
        const Rows summary = table_under(sections::completeness(own_ctx), "Completeness and timeliness by health facility, ");
        ASSERT_FALSE(summary.empty());
        const Row& total = summary.back();
        const Row reported = row_of(reporting, district);
        ASSERT_EQ(total.size(), 7u);
        ASSERT_EQ(reported.size(), 7u);
        for (std::size_t c = 1; c < 5; ++c) EXPECT_EQ(reported[c], total[c]) << reporting.front()[c];
        for (std::size_t c = 5; c < 7; ++c)
            EXPECT_TRUE(one_share(reported[c], total[c])) << reporting.front()[c] << ": " << reported[c] << " against "
                                                          << total[c];

        // The routine grid: its completeness, and the coverage of each
        // antigen as the district's coverage table prints it.
        std::map<std::string, std::string> coverage;  // folded antigen label -> its coverage cell
        for (const Row& row : table_under(sections::coverage_by_antigen(own_ctx), "Coverage by antigen, "))
            if (row.size() == 5) coverage[folded_label(row[0])] = row[3];
        const Row grid = row_of(routine, district);
        ASSERT_EQ(grid.size(), routine.front().size());
        EXPECT_EQ(grid[1], total[5]) << "completeness";
        int antigens = 0;
        for (std::size_t c = 2; c < grid.size(); ++c) {
            std::string label = folded_label(routine.front()[c]);
            if (COVERAGE_LABELS.contains(label)) label = COVERAGE_LABELS.at(label);
            if (!coverage.contains(label)) continue;  // a dropout rate
            ++antigens;
            EXPECT_EQ(grid[c], coverage.at(label)) << routine.front()[c];
        }
        EXPECT_EQ(antigens, 18) << "antigens of the routine grid found in the district's coverage table";
    }

    // Stock-out days: the districts named are the heaviest of the
    // districts' own figures, each with its own figure, and the region's
    // total is the sum of the districts'.
    double summed = 0;
    for (const auto& [district, days] : own_stockout) summed += days;
    EXPECT_EQ(stockout_total(logistics), summed);
    for (const auto& [district, days] : heaviest) {
        ASSERT_TRUE(own_stockout.contains(district)) << district;
        EXPECT_EQ(days, own_stockout.at(district)) << district;
    }
    for (const auto& [district, days] : own_stockout)
        if (std::none_of(heaviest.begin(), heaviest.end(), [&](const auto& named) { return named.first == district; }))
            EXPECT_LE(days, heaviest.back().second) << district;
}

}  // namespace
