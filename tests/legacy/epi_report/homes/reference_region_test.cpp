// The equity section, the service offer and strategy grids and the vaccine
// management and stock grids on the shared sample homes, with look-ups
// made the way the regional report and the deck make them: the region's
// 21 districts over 2026Q1 and 2025, and Dunor's facilities.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "base/files.hpp"
#include "base/unicode.hpp"
#include "legacy/epi_report/config/config.hpp"
#include "legacy/epi_report/config/periods.hpp"
#include "legacy/epi_report/grids/reference_tables.hpp"
#include "legacy/epi_report/homes/epi_homes.hpp"
#include "legacy/epi_report/homes/reference_lookups.hpp"
#include "legacy/epi_report/model/model.hpp"
#include "legacy/epi_report/targets/targets.hpp"
#include "legacy/epi_report/text/context.hpp"
#include "legacy/epi_report/text/formatting.hpp"
#include "legacy/epi_report/text/i18n.hpp"
#include "legacy/epi_report/text_support.hpp"
#include "legacy/epi_report/word/figures.hpp"

namespace fs = std::filesystem;
namespace t = corvane::testing;
namespace config = corvane::legacy::epi_report::epi_config;
namespace epi_data = corvane::legacy::epi_report::epi_data;
namespace ref = corvane::legacy::epi_report::epi_reference_tables;
namespace fmt = corvane::legacy::epi_report::formatting;
namespace figures = corvane::legacy::epi_report::figures;
namespace targets = corvane::legacy::epi_report::targets;
namespace ctxns = corvane::legacy::epi_report::report_context;
namespace ingest = corvane::legacy::epi_report::ingest_epi;
using Names = std::vector<std::string>;
using Value = std::optional<double>;

namespace {

// The dash the grids print where there is no figure, held as a string so that whole cells can be
// compared with it. The checks below use it to tell a grid that received data from one whose
// look-ups found nothing.
const std::string D(fmt::DASH);

// Both period tests take their cache from here, so their models are built from the same region
// home.
std::shared_ptr<ingest::Cache> region_cache() { return t::epi::home_cache(t::epi::epi_region_home()); }

// A count as the English grids print it ("1,234").
double count_of(std::string text) {
    // Without this, std::stod would stop at the comma and read "1,234" as 1. The text is taken by
    // value, so the grid's own cell is left as it was. A dash cell is no number and makes
    // std::stod throw, which fails the test.
    std::erase(text, ',');
    return std::stod(text);
}

// A row's cells other than the first are not all dashes.
bool filled(const std::vector<std::string>& row) {
    // Skips the label in the first cell, so the row must have at least one cell; a row holding
    // only its label counts as not filled.
    return std::any_of(row.begin() + 1, row.end(), [](const std::string& cell) { return cell != D; });
}

// The parameter is the period to build the model for. It arrives as a C string, so it is turned
// into a std::string before it is joined or compared.
class EpiRegionReference : public ::testing::TestWithParam<const char*> {};

}  // namespace

// Writes the equity section for two antigens with one figure writer, then reads the counts back
// out of the printed sentences and checks them against the areas listed by the same look-up the
// section was given.
TEST_P(EpiRegionReference, EquityDrawsItsChartAndCountsEveryArea) {
    CORVANE_WHOLE_REGION_NATIVE_ONLY();
    // The checks below search for English phrases such as " HA without data ", so the language
    // must be set before the section is written.
    corvane::legacy::epi_report::i18n::set_lang("en");
    const std::string period = GetParam();
    const auto model = epi_data::build(region_cache(), "REGION", period);
    const targets::Targets held =
        targets::load(targets::MICROPLAN, "REGION", corvane::legacy::epi_report::periods::year_of(period));
    // The period is part of the name, so the quarter and the year each draw under a name of their
    // own.
    figures::Figures writer("REGION", period, "equity_home_" + period);
    // The context keeps plain pointers to the targets and the writer, so both must be declared
    // before it and live as long as it is used.
    const ctxns::Context ctx{.model = model,
                             .targets = &held,
                             .findings = nullptr,
                             .figures = &writer,
                             .scope = "REGION",
                             .period = period,
                             .lang = "en",
                             .history = {}};
    const Names districts = t::epi::region_districts();
    ASSERT_EQ(districts.size(), 21u);
    const auto areas_of = [&](const std::string& d) { return t::epi::areas_filed_under(held, d); };
    const auto coverage = [&](const std::string& area, const std::string& antigen) {
        // Both antigens are measured against the surviving infants, so the two passes of the loop
        // differ only in their doses.
        return fmt::coverage(model.area(area, antigen), ctx.area_target(area, "surviving_infants"));
    };
    std::size_t listed = 0;
    // Counted here rather than taken from the section's text, to give the sentences below an
    // independent total to match.
    for (const auto& d : districts) listed += areas_of(d).size();
    ASSERT_GT(listed, 100u);

    for (const char* antigen : {"Penta3", "MR1"}) {
        SCOPED_TRACE(antigen);
        const auto lines = ref::equity(ctx, antigen, districts, areas_of, coverage);
        // Guards the reads of the first line and of the last line but one further down.
        ASSERT_GE(lines.size(), 10u);
        const std::string& image = lines[0];
        ASSERT_TRUE(image.starts_with("![Equity in ") && image.ends_with(")")) << image;
        const std::size_t open = image.find("](");
        ASSERT_NE(open, std::string::npos);
        // The path lies between "](" and the closing bracket, three characters that the length
        // leaves out. In "![Equity in X](a.png)", 21 characters long, the "](" is at 13, so the
        // path starts at 15 and has 21 - 13 - 3 = 5 characters.
        EXPECT_TRUE(fs::exists(corvane::base::path_from(image.substr(open + 2, image.size() - open - 3))));
        // The four band lines and the line of the areas without data add up
        // to the areas listed; the bands count the areas with a coverage.
        std::size_t without = 0;
        // A line starting "- 7 HA without data " gives 7, since the conversion stops at the space
        // after the number. When no such line is printed the count stays 0, and the bands alone
        // must cover the areas.
        for (const auto& line : lines)
            if (line.starts_with("- ") && line.find(" HA without data ") != std::string::npos)
                without = std::stoul(line.substr(2));
        std::size_t counted = 0, bands = 0;
        for (const auto& line : lines) {
            const std::size_t slash = line.find('/');
            // Other bullets may hold a slash too, so a band line must also carry its phrase. In
            // one starting "- 12/140 HA had coverages ", the 12 goes into the sum and the 140 is
            // compared as the denominator.
            if (!line.starts_with("- ") || slash == std::string::npos ||
                line.find(" HA had coverages ") == std::string::npos)
                continue;
            ++bands;
            counted += std::stoul(line.substr(2, slash - 2));
            // Each band is stated out of the areas that have a coverage, not out of all: with 147
            // areas listed and 7 without data, every band line must read "/140".
            EXPECT_EQ(std::stoul(line.substr(slash + 1)), listed - without);
        }
        EXPECT_EQ(bands, 4u);
        // Holds only if each area falls into a single band or into the line without data; an area
        // counted twice or left out would break the sum.
        EXPECT_EQ(counted + without, listed);
        EXPECT_NE(lines[lines.size() - 2].find(" health districts had health areas below 50% coverage"),
                  std::string::npos);
    }
    // One chart for each of the two antigens, both registered with the same writer.
    EXPECT_EQ(writer.count(), 2);
}

// Builds the service offer, strategy and vaccine management grids with one row per district and a
// closing total row. The totals are checked against the printed rows or the model's regional
// figures, so a look-up that misses a district shows up as a dash, a zero or a wrong sum.
TEST_P(EpiRegionReference, ServiceOfferStrategyAndStockGridsAreFilled) {
    CORVANE_WHOLE_REGION_NATIVE_ONLY();
    corvane::legacy::epi_report::i18n::set_lang("en");
    const auto model = epi_data::build(region_cache(), "REGION", GetParam());
    const Names districts = t::epi::region_districts();

    // The two look-ups draw on different sources: the first on the configuration's facilities by
    // ownership, the second on the facilities the model places in the district.
    const auto offer = ref::service_offer_grid(
        districts, [](const std::string& d) { return config::facilities_by_ownership(d); },
        [&](const std::string& d) { return t::epi::facilities_in(model, d); });
    ASSERT_EQ(offer.rows.size(), districts.size() + 1);
    // Summed again from the printed cells, so the total row must agree with the rows a reader can
    // add up.
    double held = 0, vaccinating = 0;
    for (std::size_t r = 0; r < districts.size(); ++r) {
        EXPECT_NE(offer.rows[r][1], "0") << districts[r];
        EXPECT_NE(offer.rows[r][2], "0") << districts[r];
        held += count_of(offer.rows[r][1]);
        vaccinating += count_of(offer.rows[r][2]);
    }
    EXPECT_EQ(offer.rows.back()[1], fmt::num(held));
    EXPECT_EQ(offer.rows.back()[2], fmt::num(vaccinating));
    EXPECT_NE(offer.rows.back()[3], D);

    for (const char* key : {"sessions_fixed", "sessions_outreach"}) {
        SCOPED_TRACE(key);
        // The number of facilities is given as a look-up of its own, because the activity figures
        // do not carry it.
        const auto grid = ref::strategy_grid(
            districts,
            [&](const std::string& d, const std::string& k) {
                return t::epi::activity_in(model.district_activities, d, k);
            },
            [&](const std::string& d) { return static_cast<double>(t::epi::facilities_in(model, d).size()); }, key, "P",
            "R");
        ASSERT_EQ(grid.rows.size(), districts.size() + 1);
        for (std::size_t r = 0; r < districts.size(); ++r) EXPECT_TRUE(filled(grid.rows[r])) << districts[r];
        const auto* region = model.activities.find(key);
        ASSERT_NE(region, nullptr);
        // The total row is made from the districts' figures while this one is the model's own
        // regional figure, so the two agree only if no district's sessions are lost or counted
        // twice.
        EXPECT_EQ(grid.rows.back()[3], fmt::num(*region->find("done")));
        EXPECT_NE(grid.rows.back()[4], D);
    }

    for (const auto& page : ref::MANAGEMENT_PAGES()) {
        SCOPED_TRACE(page.title);
        // The grid needs both the stock records and the doses given, since wastage compares what
        // was used with what was administered.
        const auto grid = ref::vaccine_management_grid(
            districts,
            [&](const std::string& d, const std::string& k) { return t::epi::stock_in(model.district_stock, d, k); },
            [&](const std::string& d, const std::string& antigen) -> Value {
                const auto* doses = model.districts.find(d);
                const double* v = doses ? doses->find(antigen) : nullptr;
                return v ? Value(*v) : std::nullopt;
            },
            page.groups);
        ASSERT_EQ(grid.rows.size(), districts.size() + 1);
        EXPECT_TRUE(filled(grid.rows.back()));
        // BCG and MR, used everywhere, carry a quantity and a wastage.
        EXPECT_NE(grid.rows.back()[1], D);
        EXPECT_NE(grid.rows.back()[3], D);
        // Every district used at least the doses it gave: a green or amber
        // wastage rate, never the red of a negative one (but Dunor's one HPV
        // card of 2026Q1, planted short of its doses). A figure to validate
        // only where a facility's card of that vaccine closed a month below
        // zero in the district (the region's total: in any district).
        const auto closed_below_zero = [&](const std::string& district, const std::string& key) {
            // A district without stock, or without a record of this vaccine, counts as never
            // having closed below zero.
            const auto below = [&](const std::string& d) {
                const auto* vaccines = model.district_stock.find(d);
                const auto* bucket = vaccines ? vaccines->find(key) : nullptr;
                return bucket && !bucket->months_below_zero.empty();
            };
            // A label that is not among the districts is taken to be the total row, for which one
            // such district is enough.
            if (std::find(districts.begin(), districts.end(), district) != districts.end()) return below(district);
            return std::any_of(districts.begin(), districts.end(), below);
        };
        for (const auto& row : grid.rows)
            for (std::size_t g = 0; g < page.groups.size(); ++g) {
                const std::string key(page.groups[g].key);
                // Each vaccine takes three columns after the label, with its wastage in the last:
                // column 3 for the first group, 6 for the second, 9 for the third.
                const std::string& cell = row[3 + 3 * g];
                // The exception covers this one cell: the same row for other vaccines, the
                // region's total and the 2025 run are still checked.
                const bool planted = row[0] == "Dunor" && key == "HPV" && std::string(GetParam()) == "2026Q1";
                if (planted) continue;
                // The check runs one way: a cell to validate must have a month below zero behind
                // it, but such a month does not have to produce that cell.
                if (cell == fmt::to_validate_cell())
                    EXPECT_TRUE(closed_below_zero(row[0], key)) << row[0] << " " << key << ": " << cell;
                else
                    EXPECT_FALSE(cell.starts_with(fmt::RED)) << row[0] << " " << key << ": " << cell;
            }
    }
}

// Runs both tests above for a single quarter and for a full year, so the sums are tried over a
// short and a long span of months.
INSTANTIATE_TEST_SUITE_P(Periods, EpiRegionReference, ::testing::Values("2026Q1", "2025"));

// Makes the strategy, management and stock grids with facilities as rows instead of districts, and
// checks their totals against the district figures held separately in the model.
TEST(EpiDunorReference, FacilityGridsAreFilled) {
    corvane::legacy::epi_report::i18n::set_lang("en");
    const auto model = epi_data::build(t::epi::dunor_cache(), "Dunor", "2026Q1");
    const Names facilities = model.facility_names();
    ASSERT_GT(facilities.size(), 5u);

    const auto strategy = ref::strategy_grid(
        facilities,
        [&](const std::string& f, const std::string& k) {
            return t::epi::activity_in(model.facility_activities, f, k);
        },
        [](const std::string&) { return 1.0; }, "sessions_fixed", "Fixed sessions planned", "Fixed sessions realized");
    ASSERT_EQ(strategy.rows.size(), facilities.size() + 1);
    // Every row stands for a single facility and its count look-up returns 1, so the total must
    // equal the number of rows: eight facilities would print 8.
    EXPECT_EQ(strategy.rows.back()[1], fmt::num(static_cast<double>(facilities.size())));
    EXPECT_EQ(strategy.rows.back()[3], fmt::num(*model.activities.find("sessions_fixed")->find("done")));

    for (const auto& page : ref::MANAGEMENT_PAGES()) {
        SCOPED_TRACE(page.title);
        const auto grid = ref::vaccine_management_grid(
            facilities,
            [&](const std::string& f, const std::string& k) { return t::epi::stock_in(model.facility_stock, f, k); },
            [&](const std::string& f, const std::string& antigen) { return model.facility(f, antigen); }, page.groups);
        ASSERT_EQ(grid.rows.size(), facilities.size() + 1);
        EXPECT_TRUE(filled(grid.rows.back()));
        // The facilities' used quantities sum to the district's.
        const auto* scope = model.stocks.find(page.groups[0].key);
        ASSERT_NE(scope, nullptr);
        EXPECT_EQ(grid.rows.back()[1], fmt::num(scope->flow("used")));
    }

    // Section 5.2: the vaccines of the fixed list the scope's stock holds.
    Names keys;
    // Walks the fixed list rather than the stock itself, so the rows keep this order whatever
    // order the model holds; a vaccine without stock gets no row.
    for (const char* key : {"BCG", "OPV", "Penta", "PCV", "Rota", "IPV", "MR", "YF", "HepB0", "Td", "HPV", "Malaria"})
        if (model.stocks.contains(key)) keys.push_back(key);
    // At least ten of the twelve listed vaccines must be held, or the row checks below would cover
    // too little.
    ASSERT_GE(keys.size(), 10u);
    const auto table = ref::stock_grid(keys, [&](const std::string& key) -> std::optional<ref::StockRecord> {
        const auto* bucket = model.stocks.find(key);
        return bucket ? std::optional(ref::stock_record(*bucket)) : std::nullopt;
    });
    // Unlike the grids above, this one has no total row: vaccines are not added together.
    ASSERT_EQ(table.rows.size(), keys.size());
    for (const auto& row : table.rows) {
        EXPECT_TRUE(filled(row)) << row[0];
        EXPECT_NE(row[3], D) << row[0];  // used
    }
}

// The district report's health-area rows and look-ups on the Dunor home
// under the microplan: every area of the data listed once, whatever the
// workbook's spelling; a workbook area the tree lacks is no row; the
// pregnant-women and HPV targets the workbook lacks found in the region's
// CIS extract, and every area of the tree with its completeness.
TEST(EpiDunorReference, HealthAreaLookupsFillTheDistrictGrids) {
    corvane::legacy::epi_report::i18n::set_lang("en");
    const auto model = epi_data::build(t::epi::dunor_cache(), "Dunor", "2026Q1");
    const targets::Targets held = targets::load(targets::MICROPLAN, "Dunor", "2026");
    const auto ctx = t::epi::context_of(model, &held);
    const Names areas = ref::areas_of(ctx);
    for (const auto& area : model.area_names())
        EXPECT_NE(std::find(areas.begin(), areas.end(), area), areas.end()) << area;
    std::set<std::string> keys;
    // The join key brings different spellings of an area to one form, so a failed insertion means
    // the same area was listed twice under two names. The set is used again below to look for the
    // workbook's areas.
    for (const auto& area : areas) EXPECT_TRUE(keys.insert(targets::join_key(area)).second) << area;
    // Compared by key, not by name, since the workbook may spell an area differently from the
    // data.
    for (const auto& [key, area] : held.areas)
        if (area.name != "Dunor Nord") EXPECT_TRUE(keys.count(targets::join_key(area.name))) << area.name;
    EXPECT_EQ(std::find(areas.begin(), areas.end(), "Dunor Nord"), areas.end());  // the workbook's alone

    const auto helpers = ref::area_helpers(ctx);
    int from_cis = 0, with_completeness = 0;
    for (const auto& area : areas) {
        // Shows that the workbook gives no such target, so each one the helper finds in the next
        // line must come from its other source.
        EXPECT_EQ(held.area(area, "pregnant_women"), std::nullopt) << area;
        from_cis += helpers.target_of(area, "pregnant_women") ? 1 : 0;
        if (const Value share = helpers.completeness_of(area)) {
            ++with_completeness;
            EXPECT_GT(*share, 0.0) << area;
        }
    }
    // Not every area has to have a figure, so only a minimum is asked of both counts.
    EXPECT_GE(from_cis, 4);
    EXPECT_GE(with_completeness, 4);

    const auto women = ref::pregnant_women_grid(areas, helpers.value_of, helpers.target_of);
    ASSERT_EQ(women.rows.size(), areas.size() + 1);
    EXPECT_NE(women.rows.back()[1], D);
    const auto hpv = ref::hpv_grid(areas, helpers.value_of, helpers.target_of, ctx.month_count());
    // The total's target must be a real figure, not the text printed when the export lacks it,
    // which a plain check for a dash would let through.
    EXPECT_NE(hpv.rows.back()[2], fmt::not_in_export());
    const auto coverage = ref::district_coverage_grid(areas, helpers.value_of, helpers.target_of, "DUNOR");
    EXPECT_EQ(coverage.rows.back().front(), "DUNOR");
    EXPECT_NE(coverage.rows.back()[3], D);
}

// The deck's equity columns as its slides make them: on Dunor's deck one
// column over the district's areas, each counted by its Penta 3 coverage;
// on the regional deck one column per district over the areas the
// region's microplan files under it.
TEST(EpiDunorReference, EquityColumnsOfTheDistrictAndRegionalDecks) {
    const auto model = epi_data::build(t::epi::dunor_cache(), "Dunor", "2026Q1");
    const targets::Targets held = targets::load(targets::MICROPLAN, "Dunor", "2026");
    const auto ctx = t::epi::context_of(model, &held);
    const Names areas = ref::areas_of(ctx);
    const auto helpers = ref::area_helpers(ctx);
    // With no rows of filed areas and the last argument false, the names given become the content
    // of a single column, labelled with the district in capitals.
    const auto district = ref::equity_columns("Dunor", {}, areas, false);
    ASSERT_EQ(district.labels, Names{"DUNOR"});
    const Names& column = *district.areas.find("DUNOR");
    EXPECT_EQ(column.size(), areas.size());
    // Takes the denominator that belongs to Penta3 by name, so the coverage follows the targets'
    // own choice of field.
    const auto counts = ref::band_counts(column, [&](const std::string& area) {
        return fmt::coverage(helpers.value_of(area, "Penta3"),
                             helpers.target_of(area, std::string(*targets::denominator_name("Penta3"))));
    });
    int counted = 0;
    for (const auto& [label, count] : counts) counted += count;
    EXPECT_GE(counted, 3);
    // The bands may hold fewer areas than the column, as one without a coverage has no band to go
    // to, but never more.
    EXPECT_LE(counted, static_cast<int>(areas.size()));

    const targets::Targets region = targets::load(targets::MICROPLAN, "REGION", "2026");
    std::vector<std::pair<std::string, std::string>> rows;
    // An area without a name goes by its key, the same fallback the areas look-up uses, so that no
    // area enters with an empty label.
    for (const auto& [key, area] : region.areas) rows.emplace_back(area.district, area.name.empty() ? key : area.name);
    const Names districts = t::epi::region_districts();
    const auto regional = ref::equity_columns("REGION", rows, districts, true);
    EXPECT_EQ(regional.labels, districts);
    std::size_t listed = 0;
    for (const auto& d : districts) {
        EXPECT_FALSE(regional.areas.find(d)->empty()) << d;
        listed += regional.areas.find(d)->size();
    }
    // Every area of the region's microplan must land in one column; one filed under a name that
    // matches no district would leave the sum short.
    EXPECT_EQ(listed, region.areas.size());
}
