// The EPI model build, the yearly and monthly antigen totals and the
// reporting figures, on caches made by the import from small exports of the
// test deployment's tree (District Dunor: CSI Alpha and CSI Beta in AS
// Alpha; District Ash Vale: CSI Ash in AS Ash; CSI Orphan outside the tree).
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "legacy/epi_report/import/ingest_support.hpp"
#include "legacy/epi_report/findings/findings.hpp"
#include "legacy/epi_report/findings/ranking.hpp"
#include "legacy/epi_report/grids/reference_tables.hpp"
#include "legacy/epi_report/model/model.hpp"

namespace fs = std::filesystem;
namespace epi_data = corvane::legacy::epi_report::epi_data;
using namespace corvane::testing::epi;
using Pairs = std::vector<std::pair<std::string, std::string>>;
using Strings = std::vector<std::string>;

namespace {

// Builds EPI models from caches the import makes out of small hand-written exports, and checks the
// totals, absent months, stock, reporting figures and the tables and notes drawn from them. Short
// helpers write single export lines, the fixture's cache_of imports them and loads the result, and
// epi_data::build turns that cache, a scope and a period into the model under test. Each cache_of
// call removes the previous cache file first, so a model sees only the rows its test wrote. The
// fixture's metadata matters as much as the rows, because element and combination names tell age
// bands, strategies and stock movements apart.
constexpr const char* PENTA1_OLDER = "elPenta1122";  // Penta 1 at 12-23 months: no routine dose
constexpr const char* PENTA1_VULNERABLE = "elPentaVul1";  // the vulnerable populations among them
constexpr const char* FIXE_12_23 = "coFixe12231";  // the fixed strategy's 12-23 months
constexpr const char* STOCK_PENTA = "elStockPent";
constexpr const char* FRIDGES = "elFridge001";
constexpr const char* AVANCEE = "coAvance001";
// These four combinations split one stock element into the balance at the start of the month, what
// came in, what was used and the balance at the end.
constexpr const char* OPENING = "coOpen00001";
constexpr const char* RECEIVED = "coRecv00001";
constexpr const char* USED = "coUsed00001";
constexpr const char* CLOSING = "coClose0001";
constexpr const char* ORPHAN = "fOrphan0001";
// Ids of the districts themselves: a rate row on one of them is the district's own figure, not a
// facility's.
constexpr const char* DUNOR = "dDunor00001";
constexpr const char* ASH_VALE = "dAsh0000001";

// One line of a dataValueSets export.
std::string v(const char* element, const std::string& period, const char* unit, const char* combo, const std::string& value) {
    // The last cell is the deleted mark, false so that the import keeps the row.
    return std::string(element) + "," + period + "," + unit + "," + combo + ",," + value + ",,,,false,false\n";
}
// With the default combination this is a routine dose. With FIXE_12_23 it is still a dose given,
// but stays out of the routine total.
std::string dose(const std::string& period, const char* unit, const std::string& value, const char* combo = FIXE) {
    return v(PENTA1, period, unit, combo, value);
}
// One line of a reporting-rate export.
std::string r(const std::string& metric, const std::string& period, const char* unit, const std::string& value,
              const std::string& dataset = "dsA") {
    // Dataset and metric share the first cell, as in "dsA.ACTUAL_REPORTS". The district cell stays
    // empty, so a row's district has to come from its unit.
    return dataset + "." + metric + "," + period + "," + unit + ",," + value + "\n";
}

// A unit's counts map as text: "dsA 202601 actual=18 expected=20; ...".
std::string text(const epi_data::UnitCounts& counts) {
    std::ostringstream out;
    bool first = true;
    for (const auto& [dataset, months] : counts)
        for (const auto& [month, record] : months) {
            out << (first ? "" : "; ") << dataset << " " << month;
            first = false;
            // Doubles go through the stream's default format, so 20.0 reads "20". A record without
            // names prints only its dataset and month.
            for (const auto& [name, value] : record) out << " " << name << "=" << value;
        }
    return out.str();
}
std::string text(const epi_data::Percents& percents) {
    std::ostringstream out;
    bool first = true;
    for (const auto& [dataset, months] : percents)
        for (const auto& [month, value] : months) {
            // A percentage is a single number for a dataset and month, so no name stands before
            // it: "dsA 202601 90".
            out << (first ? "" : "; ") << dataset << " " << month << " " << value;
            first = false;
        }
    return out.str();
}
template <class V>
Strings keys(const corvane::base::OrderedMap<V>& map) {
    // Keeps the map's own order, so comparing with a list checks the order of the entries as well
    // as their presence.
    Strings out;
    for (const auto& [key, value] : map) out.push_back(key);
    return out;
}
Strings names(const epi_data::NameSet& set) { return Strings(set.begin(), set.end()); }

class EpiBuild : public IngestDeployment {
protected:
    void write_metadata() override {
        const auto m = res() / "metadata";
        // The age band stands in the element's name: 0-11 months counts as routine, 12-23 does
        // not, and the vulnerable populations' line restates doses of the main line. An element
        // missing from this list could not be used by the tests' rows.
        put(m / "all_dataelements.json",
            R"J([{"id": "elPenta1001", "name": "RMA2024_4.2_34. Penta 1 (0-11 mois)"},)J"
            R"J( {"id": "elPenta1122", "name": "RMA2024_4.2_34. Penta 1 (12-23 mois)"},)J"
            R"J( {"id": "elPentaVul1", "name": "RMA2024_4.2_34. Penta 1 - populations vuln\u00e9rables"},)J"
            R"J( {"id": "elBCG000001", "name": "RMA2024_4.2_23. BCG (0-11 mois)"},)J"
            R"J( {"id": "elStockPent", "name": "RMA2024_7.3_4. DTC-HepB-Hib"},)J"
            R"J( {"id": "elFridge001", "name": "RMA2024_4.7_72. Nombre de r\u00e9frig\u00e9rateurs fonctionnels"}])J");
        // The combination can state an age too: "12-23 mois" on coFixe12231 takes a dose of the
        // 0-11 months element out of the routine total.
        put(m / "meta_bundle.json",
            R"({"categoryOptionCombos": [{"id": "coFixe00001", "name": "Fixe"}, {"id": "coAvance001", "name": "Avanc\u00e9e"},)"
            R"( {"id": "coOpen00001", "name": "Stock au d\u00e9but du mois"}, {"id": "coRecv00001", "name": "Quantit\u00e9 re\u00e7ue"},)"
            R"( {"id": "coUsed00001", "name": "Quantit\u00e9 consomm\u00e9e"}, {"id": "coClose0001", "name": "Stock \u00e0 la fin du mois"},)"
            R"( {"id": "coDefault01", "name": "default"}, {"id": "coFixe12231", "name": "Strat\u00e9gie fixe, 12-23 mois"}]})");
        put(m / "orgunit_tree_LM.json", tree_json());
    }

    // A fresh cache of these value and rate lines, made by one import.
    std::shared_ptr<ingest::Cache> cache_of(const std::string& values, const std::string& rates = "") {
        // An import keeps the rows of an existing cache that it does not replace, so without this
        // the rows of an earlier case would reach the next one.
        fs::remove(cache());
        // The values file is written even for empty text, and then holds no data row; the rates
        // file is added only when there are rates.
        std::vector<fs::path> files{file("LM_test.csv", export_of(values))};
        if (!rates.empty()) files.push_back(file("rates_test.csv", "dx,period,orgunit,district,value\n" + rates));
        ingest::import_paths(files, false);
        // Shared, because the model keeps the cache it was built from.
        return std::make_shared<ingest::Cache>(ingest::load_parsed());
    }
};

// ---------------------------------------------------------------- the build

TEST_F(EpiBuild, ADistrictMonthAtEveryLevel) {
    // CSI Alpha's 10 and 4 add up to 14 over two strategies, and its card balances: 100 + 50 - 40
    // = 110. CSI Beta reports zeros only, which must stay distinct from no report.
    const auto cache = cache_of(dose("202601", ALPHA, "10") + dose("202601", ALPHA, "4", AVANCEE) +
                                dose("202601", BETA, "0") + v(BCG, "202601", BETA, FIXE, "0") +
                                v(PENTA1_OLDER, "202601", ALPHA, FIXE, "7") + dose("202601", ASH, "5") +
                                v(STOCK_PENTA, "202601", ALPHA, OPENING, "100") + v(STOCK_PENTA, "202601", ALPHA, RECEIVED, "50") +
                                v(STOCK_PENTA, "202601", ALPHA, USED, "40") + v(STOCK_PENTA, "202601", ALPHA, CLOSING, "110"));
    // The scope matches whatever its case. The model keeps it as given, while its district maps
    // use the tree's "Dunor".
    const auto m = epi_data::build(cache, "dunor", "202601");
    EXPECT_EQ(m.scope, "dunor");
    EXPECT_EQ(m.period, "202601");
    EXPECT_EQ(m.months, Strings{"202601"});
    // The 12-23 months row is outside the routine rule; Ash Vale is another district.
    EXPECT_EQ(m.total("Penta1"), 14.0);
    EXPECT_EQ(m.total("BCG"), 0.0);  // a reported zero is there
    // No row gives no figure, which a reader must tell apart from the zero above.
    EXPECT_EQ(m.total("Rota1"), std::nullopt);
    // The row the rule leaves out is kept apart, under the band it states.
    EXPECT_EQ(m.doses_left_out,
              (corvane::base::OrderedMap<corvane::base::OrderedMap<double>>{
                  {"Penta1", corvane::base::OrderedMap<double>{{"12-23", 7.0}}}}));
    EXPECT_EQ(m.month("202601", "Penta1"), 14.0);
    EXPECT_EQ(m.area("Alpha", "Penta1"), 14.0);
    EXPECT_EQ(m.facility("CSI Alpha", "Penta1"), 14.0);
    EXPECT_EQ(m.facility("CSI Beta", "Penta1"), 0.0);
    EXPECT_EQ(m.facility("CSI Beta", "BCG"), 0.0);
    // CSI Alpha sent no BCG row; the zero of its area comes from CSI Beta and is not passed down.
    EXPECT_EQ(m.facility("CSI Alpha", "BCG"), std::nullopt);
    EXPECT_EQ(keys(m.districts), Strings{"Dunor"});
    EXPECT_EQ(*m.districts.at("Dunor").find("Penta1"), 14.0);
    EXPECT_EQ(*m.district_months.at("Dunor").at("202601").find("Penta1"), 14.0);
    EXPECT_EQ(*m.area_months.at("Alpha").at("202601").find("BCG"), 0.0);
    EXPECT_EQ(*m.facility_months.at("CSI Beta").at("202601").find("Penta1"), 0.0);
    EXPECT_EQ(m.facility_area.at("CSI Alpha"), "Alpha");
    EXPECT_EQ(m.facility_district.at("CSI Beta"), "Dunor");
    // A facility reports by having a counted row, not by a figure above zero: CSI Beta's doses are
    // all 0 and it is listed.
    EXPECT_EQ(names(m.reporting_facilities.at("202601")), (Strings{"CSI Alpha", "CSI Beta"}));
    EXPECT_EQ(names(m.district_month_facilities.at("Dunor").at("202601")), (Strings{"CSI Alpha", "CSI Beta"}));
    // Kept for each antigen: only CSI Beta has a BCG row, so CSI Alpha is missing here although it
    // reported in the month.
    EXPECT_EQ(names(m.district_month_filled.at("Dunor").at("202601").at("BCG")), Strings{"CSI Beta"});
    EXPECT_EQ(names(m.area_month_facilities.at("Alpha").at("202601")), (Strings{"CSI Alpha", "CSI Beta"}));
    EXPECT_EQ(names(m.area_month_filled.at("Alpha").at("202601").at("Penta1")), (Strings{"CSI Alpha", "CSI Beta"}));
    EXPECT_EQ(m.months_present, Strings{"202601"});
    EXPECT_TRUE(m.months_absent.empty());
    EXPECT_TRUE(m.district_months_absent.empty());
    // The stock rows went to the collector and were settled: the identity holds.
    const auto& card = m.facility_stock.at("CSI Alpha").at("Penta");
    EXPECT_EQ(card.opening, 100.0);
    // 100 at the start, 50 received and 40 used give 110, the closing reported.
    EXPECT_EQ(card.closing, 110.0);
    EXPECT_FALSE(card.months);
    // The model shares the cache it was built from.
    EXPECT_EQ(m.cache.get(), cache.get());
}

TEST_F(EpiBuild, MonthsWithoutACountedDoseAreAbsent) {
    // Only January has a routine dose. February has stock and a catch-up dose, March has
    // equipment, and none of these makes a month present.
    const auto cache = cache_of(dose("202601", ALPHA, "3") + v(STOCK_PENTA, "202602", ALPHA, RECEIVED, "50") +
                                v(PENTA1_OLDER, "202602", ALPHA, FIXE, "7") + v(FRIDGES, "202603", ALPHA, "coDefault01", "2"));
    const auto m = epi_data::build(cache, "Dunor", "2026Q1");
    EXPECT_EQ(m.months, (Strings{"202601", "202602", "202603"}));
    EXPECT_EQ(m.months_present, Strings{"202601"});
    EXPECT_EQ(m.months_absent, (Strings{"202602", "202603"}));
    EXPECT_FALSE(m.is_complete());
    // An absent month has no entry at all, so code that reads these maps cannot take it for a
    // month of zero doses.
    EXPECT_EQ(keys(m.month_totals), Strings{"202601"});
    EXPECT_EQ(keys(m.reporting_facilities), Strings{"202601"});
    // Stock and cold chain rows still count in months that are absent for doses.
    EXPECT_EQ(m.stocks.at("Penta").flow("received"), 50.0);
    EXPECT_EQ(*m.cold_chain.find("cce_functional"), 2.0);
}

TEST_F(EpiBuild, RegionNamesTheSilentDistrictsOfMonthsWithData) {
    // 202501: doses in Dunor only. 202502: Ash Vale's stock only (no dose
    // anywhere). 202503: doses in Ash Vale, a stock row in Dunor, and a
    // dose of a facility outside the tree (no district: out of scope).
    const auto cache = cache_of(dose("202501", ALPHA, "4") + v(STOCK_PENTA, "202502", ASH, RECEIVED, "9") +
                                dose("202503", ASH, "6") + v(STOCK_PENTA, "202503", BETA, RECEIVED, "5") +
                                dose("202503", ORPHAN, "100"));
    const auto m = epi_data::build(cache, "Region", "202501-202503");
    EXPECT_EQ(m.months_present, (Strings{"202501", "202503"}));
    EXPECT_EQ(m.months_absent, Strings{"202502"});
    // Dunor is not named for 202503: its stock row is enough, though it gave no dose. 202502 is
    // absent for the whole region, so it names no district.
    EXPECT_EQ(m.district_months_absent, (Pairs{{"Ash Vale", "202501"}}));
    // 4 + 6; the orphan's 100 is in no district and stays out of the region's total.
    EXPECT_EQ(m.total("Penta1"), 10.0);
    EXPECT_EQ(keys(m.districts), (Strings{"Dunor", "Ash Vale"}));
    EXPECT_EQ(m.facility("CSI Orphan", "Penta1"), std::nullopt);

    // A district scope names no silent district, whatever months are absent.
    const auto dunor = epi_data::build(cache, "Dunor", "202501-202503");
    // 202503 is absent here though present for the region, as Dunor has only a stock row in it.
    EXPECT_EQ(dunor.months_absent, (Strings{"202502", "202503"}));
    EXPECT_TRUE(dunor.district_months_absent.empty());
}

TEST_F(EpiBuild, RegionListsEverySilentDistrictInNameOrder) {
    const auto cache = cache_of(dose("202501", ORPHAN, "1") + dose("202502", ASH, "2"));
    // The orphan's row carries no district: 202501 has no dose in scope.
    const auto m = epi_data::build(cache, "REGION", "202501-202502");
    EXPECT_EQ(m.months_absent, Strings{"202501"});
    // In 202502 only Ash Vale has a dose, and Dunor has no row of any kind.
    EXPECT_EQ(m.district_months_absent, (Pairs{{"Dunor", "202502"}}));
    const auto cache2 = cache_of(dose("202501", ALPHA, "1") + dose("202503", ALPHA, "1") +
                                 v(FRIDGES, "202504", ASH, "coDefault01", "1") + dose("202504", ALPHA, "1"));
    const auto q = epi_data::build(cache2, "REGION", "202501-202504");
    // 202502 has no dose anywhere and names nobody; in 202504 Ash Vale's refrigerator row is
    // enough to keep it off the list.
    EXPECT_EQ(q.district_months_absent, (Pairs{{"Ash Vale", "202501"}, {"Ash Vale", "202503"}}));
}

TEST_F(EpiBuild, AQuarterAndARunOfMonthsAreVisitedInCalendarOrder) {
    // The file gives the later months first: the model's maps still list
    // the months in calendar order, and the last month's row sets nothing
    // out of turn.
    const auto cache = cache_of(dose("202602", ALPHA, "2") + dose("202601", BETA, "5") + dose("202511", ALPHA, "1") +
                                v(BCG, "202512", ALPHA, FIXE, "3"));
    const auto run = epi_data::build(cache, "Dunor", "202511-202602");
    // The run crosses the end of the year: 202512 is followed by 202601.
    EXPECT_EQ(run.months, (Strings{"202511", "202512", "202601", "202602"}));
    EXPECT_EQ(keys(run.month_totals), (Strings{"202511", "202512", "202601", "202602"}));
    // CSI Alpha has no row in 202601, so the month is missing from its own map and not filled with
    // a zero.
    EXPECT_EQ(keys(run.facility_months.at("CSI Alpha")), (Strings{"202511", "202512", "202602"}));
    // Facilities stand in the order the months first bring them: November has CSI Alpha, January
    // adds CSI Beta.
    EXPECT_EQ(keys(run.facilities), (Strings{"CSI Alpha", "CSI Beta"}));
    // 1 + 5 + 2. December has only BCG, which still makes it a present month, so the run is
    // complete.
    EXPECT_EQ(run.total("Penta1"), 8.0);
    EXPECT_TRUE(run.is_complete());
    const auto quarter = epi_data::build(cache, "Dunor", "2026Q1");
    EXPECT_EQ(quarter.months, (Strings{"202601", "202602", "202603"}));
    EXPECT_EQ(quarter.total("Penta1"), 7.0);
    EXPECT_EQ(quarter.months_absent, Strings{"202603"});
    // The reverse of the longer run, from the same cache: the quarter starts in January, where
    // only CSI Beta has a row.
    EXPECT_EQ(keys(quarter.facilities), (Strings{"CSI Beta", "CSI Alpha"}));
}

TEST_F(EpiBuild, TheMonthIndexIsBuiltOnceAndRebuiltForNewRows) {
    const auto cache = cache_of(dose("202601", ALPHA, "3") + dose("202602", ALPHA, "4"));
    // Called for its effect on the cache: the first build leaves the month index there.
    epi_data::build(cache, "Dunor", "202601");
    ASSERT_TRUE(cache->month_index);
    // The index records how many rows it covers; a different number of rows is what makes the next
    // build replace it.
    EXPECT_EQ(cache->month_index->len, cache->values.size());
    // A mark in the index survives a second build: it was reused.
    cache->month_index->months.emplace("209901", ingest::Cache::Runs{});
    epi_data::build(cache, "Dunor", "2026Q1");
    EXPECT_TRUE(cache->month_index->months.contains("209901"));
    // A row more in the cache: the index is made again, and holds it.
    for (const auto& row : cache->values)
        if (cache->text(cache->month(row)) == "202601") {
            // Copied first, because push_back may move the vector's storage and leave the
            // reference row dangling. The break ends the loop before its iterators are used again.
            const ingest::ValueRow copy = row;
            cache->values.push_back(copy);
            break;
        }
    const auto m = epi_data::build(cache, "Dunor", "202601");
    // The mark is gone, so this is a new index and not the old one extended.
    EXPECT_FALSE(cache->month_index->months.contains("209901"));
    // The added row is an exact copy and counts again: 3 + 3. The build adds up rows without
    // looking for repeats.
    EXPECT_EQ(m.total("Penta1"), 6.0);
}

TEST_F(EpiBuild, AnUnreadablePeriodFailsBeforeAnyRowIsRead) {
    const auto cache = cache_of(dose("202601", ALPHA, "3"));
    // A year has no fifth quarter, and a run may not end before it starts.
    EXPECT_THROW(epi_data::build(cache, "Dunor", "2026Q5"), std::exception);
    EXPECT_THROW(epi_data::build(cache, "Dunor", "202612-202601"), std::exception);
    // The index is the first thing a build leaves on the cache, so its absence shows that the
    // period was read before any row.
    EXPECT_FALSE(cache->month_index);
}

TEST_F(EpiBuild, ACacheWithoutValuesHasEveryMonthAbsent) {
    // The values file has no data row; the only row of this cache is a rate.
    const auto cache = cache_of("", r("ACTUAL_REPORTS", "202601", ALPHA, "1"));
    const auto m = epi_data::build(cache, "REGION", "2026Q1");
    EXPECT_EQ(m.months_absent, m.months);
    EXPECT_TRUE(m.months_present.empty());
    // Silent districts are named only for months in which some district has data, and here there
    // is no such month.
    EXPECT_TRUE(m.district_months_absent.empty());
    EXPECT_TRUE(m.indicators.empty());
    // Reporting figures come from the rate rows alone and do not need a dose.
    EXPECT_EQ(text(m.reporting_counts), "dsA 202601 actual=1");
}

// ---------------------------------------------------------------- yearly and monthly totals

TEST_F(EpiBuild, MonthAndYearTotalsOfOneAntigen) {
    const auto cache = cache_of(dose("202411", ALPHA, "9") + dose("202501", ALPHA, "4") + dose("202501", ASH, "0") +
                                dose("202503", ORPHAN, "2") + v(BCG, "202503", ALPHA, FIXE, "5") +
                                v(PENTA1_OLDER, "202503", ALPHA, FIXE, "8"));
    // January is 4 + 0. March is the orphan's 2, since this total is not limited to units with a
    // district. The 8 at 12-23 months is no routine dose, and November 2024 belongs to another
    // year.
    const std::map<int, double> months{{1, 4.0}, {3, 2.0}};
    EXPECT_EQ(epi_data::month_totals_for(*cache, "Penta1", "2025"), months);
    // The year may be given as a number or as text, with the same result.
    EXPECT_EQ(epi_data::month_totals_for(*cache, "Penta1", 2025), months);
    EXPECT_EQ(epi_data::month_totals_for(*cache, "Penta1", "2024"), (std::map<int, double>{{11, 9.0}}));
    EXPECT_EQ(epi_data::month_totals_for(*cache, "BCG", "2025"), (std::map<int, double>{{3, 5.0}}));
    // By district: the orphan's dose has none; Ash Vale's zero is there.
    const auto years = epi_data::year_totals(*cache, "Penta1", 2025);
    EXPECT_EQ(keys(years), (Strings{"Dunor", "Ash Vale"}));
    EXPECT_EQ(years.at("Dunor"), 4.0);
    // Only the zero row puts Ash Vale in the map; a district without a row would have no entry.
    EXPECT_EQ(years.at("Ash Vale"), 0.0);
    EXPECT_EQ(epi_data::year_totals(*cache, "Penta1", "2025"), years);
    EXPECT_TRUE(epi_data::month_totals_for(*cache, "Penta1", "2030").empty());
    EXPECT_TRUE(epi_data::year_totals(*cache, "Penta1", "2030").empty());
}

// ---------------------------------------------------------------- reporting figures

struct RateCase {
    std::string name;
    // Lines made by r. Empty text means that no rates file is imported at all.
    std::string rates;
    std::string scope;
    std::string period;
    std::function<void(const epi_data::Model&)> check;
};

// For cases in which no rate row falls in the period: the maps must be empty, not filled with
// zeros.
void nothing(const epi_data::Model& m) {
    EXPECT_TRUE(m.completeness.empty());
    EXPECT_TRUE(m.timeliness.empty());
    EXPECT_TRUE(m.reporting_counts.empty());
    EXPECT_TRUE(m.district_completeness.empty());
    EXPECT_TRUE(m.district_timeliness.empty());
    EXPECT_TRUE(m.district_reporting_counts.empty());
    EXPECT_TRUE(m.facility_reporting_counts.empty());
}

// The text of one unit's entry of a reporting map, "(none)" without one.
template <class Map>
std::string held(const Map& map, const std::string& unit) {
    // find gives a null pointer for a missing unit, so a missing entry fails as a plain text
    // difference. The same template serves counts and percentages, because text is overloaded for
    // both.
    const auto* entry = map.find(unit);
    return entry ? text(*entry) : "(none)";
}
std::string district_counts(const epi_data::Model& m, const std::string& district) {
    return held(m.district_reporting_counts, district);
}
std::string facility_counts(const epi_data::Model& m, const std::string& facility) {
    return held(m.facility_reporting_counts, facility);
}
std::string district_percents(const corvane::base::OrderedMap<epi_data::Percents>& map, const std::string& district) {
    return held(map, district);
}

TEST_F(EpiBuild, ReportingFigures) {
    const std::vector<RateCase> cases = {
        {"no rate row", "", "Dunor", "202601", nothing},
        {"none in the period's months", r("ACTUAL_REPORTS", "202602", ALPHA, "1"), "Dunor", "202601", nothing},
        {"a weekly period never counts", r("ACTUAL_REPORTS", "2026W2", ALPHA, "1", "dsW"), "REGION", "202601", nothing},
        {"another district's rows, a scope in lower case",
         r("ACTUAL_REPORTS", "202601", ASH, "5") + r("ACTUAL_REPORTS", "202601", ALPHA, "1"), "dunor", "202601",
         [](const epi_data::Model& m) {
             // Ash Vale's 5 is outside the scope, so only CSI Alpha's 1 counts.
             EXPECT_EQ(text(m.reporting_counts), "dsA 202601 actual=1");
             EXPECT_EQ(keys(m.district_reporting_counts), Strings{"Dunor"});
             EXPECT_EQ(keys(m.facility_reporting_counts), Strings{"CSI Alpha"});
         }},
        {"a region counts rows without a district at its own level",
         r("ACTUAL_REPORTS", "202601", ORPHAN, "1") + r("EXPECTED_REPORTS", "202601", ORPHAN, "1") +
             r("ACTUAL_REPORTS", "202601", ALPHA, "1") + r("EXPECTED_REPORTS", "202601", ALPHA, "2"),
         "REGION", "202601",
         [](const epi_data::Model& m) {
             // 1 + 1 received and 1 + 2 expected: the orphan counts for the region although no
             // district holds it.
             EXPECT_EQ(text(m.reporting_counts), "dsA 202601 actual=2 expected=3");
             EXPECT_EQ(keys(m.district_reporting_counts), Strings{"Dunor"});
             EXPECT_EQ(district_counts(m, "Dunor"), "dsA 202601 actual=1 expected=2");
             EXPECT_EQ(facility_counts(m, "CSI Orphan"), "dsA 202601 actual=1 expected=1");
         }},
        {"only DHIS2's percentages: the last one read",
         r("REPORTING_RATE", "202601", ALPHA, "80") + r("REPORTING_RATE", "202601", BETA, "90"), "Dunor", "202601",
         [](const epi_data::Model& m) {
             // Without counts nothing can be computed, so the percentage read is used as it
             // stands. The later 90 replaces the 80; they are not averaged to 85.
             EXPECT_EQ(text(m.completeness), "dsA 202601 90");
             EXPECT_EQ(district_percents(m.district_completeness, "Dunor"), "dsA 202601 90");
             ASSERT_NE(m.reporting_counts.find("dsA"), nullptr);
             // The dataset and month are entered with an empty record, so at() finds them and the
             // record has no names.
             EXPECT_TRUE(m.reporting_counts.at("dsA").at("202601").empty());
             EXPECT_TRUE(m.facility_reporting_counts.empty());
         }},
        {"21 received against 20 expected",
         r("ACTUAL_REPORTS", "202601", ALPHA, "21") + r("EXPECTED_REPORTS", "202601", ALPHA, "20"), "Dunor", "202601",
         [](const epi_data::Model& m) {
             // 21 / 20 is 105: a percentage above 100 is kept, not cut to 100.
             EXPECT_EQ(text(m.completeness), "dsA 202601 105");
             EXPECT_EQ(district_percents(m.district_completeness, "Dunor"), "dsA 202601 105");
             EXPECT_EQ(facility_counts(m, "CSI Alpha"), "dsA 202601 actual=21 expected=20");
         }},
        {"12 expected and nothing received", r("EXPECTED_REPORTS", "202601", ALPHA, "12"), "Dunor", "202601",
         [](const epi_data::Model& m) {
             // With 12 expected, the missing count of received reports is read as 0, so the
             // percentage is 0 and not absent.
             EXPECT_EQ(text(m.completeness), "dsA 202601 0");
             // The counts hold only what was read; no "actual=0" is made up for them.
             EXPECT_EQ(text(m.reporting_counts), "dsA 202601 expected=12");
             EXPECT_EQ(district_percents(m.district_completeness, "Dunor"), "dsA 202601 0");
         }},
        {"none expected, DHIS2's percentage",
         r("EXPECTED_REPORTS", "202601", ALPHA, "0") + r("REPORTING_RATE", "202601", ALPHA, "100"), "Dunor", "202601",
         [](const epi_data::Model& m) { EXPECT_EQ(text(m.completeness), "dsA 202601 100"); }},
        {"none expected and no percentage", r("EXPECTED_REPORTS", "202601", ALPHA, "0"), "Dunor", "202601",
         [](const epi_data::Model& m) {
             // With 0 expected and no percentage to fall back on, there is no entry, neither 0 nor
             // 100.
             EXPECT_TRUE(m.completeness.empty());
             EXPECT_TRUE(m.district_completeness.empty());
             EXPECT_EQ(text(m.reporting_counts), "dsA 202601 expected=0");
         }},
        {"an on-time count derived from DHIS2's percentage",
         r("REPORTING_RATE_ON_TIME", "202601", ALPHA, "80") + r("EXPECTED_REPORTS", "202601", ALPHA, "25"), "Dunor",
         "202601",
         [](const epi_data::Model& m) {
             EXPECT_EQ(text(m.timeliness), "dsA 202601 80");
             // 80 percent of 25 expected is 20.
             EXPECT_EQ(text(m.reporting_counts), "dsA 202601 expected=25 on_time=20");
             EXPECT_EQ(district_counts(m, "Dunor"), "dsA 202601 expected=25 on_time=20");
             EXPECT_EQ(district_percents(m.district_timeliness, "Dunor"), "dsA 202601 80");
         }},
        {"the counted on-time figure before the derived one",
         r("REPORTING_RATE_ON_TIME", "202601", ALPHA, "80") + r("EXPECTED_REPORTS", "202601", ALPHA, "25") +
             r("ACTUAL_REPORTS_ON_TIME", "202601", ALPHA, "18"),
         "Dunor", "202601",
         [](const epi_data::Model& m) {
             // The percentage would give 20; the counted 18 is there and takes its place.
             EXPECT_EQ(text(m.reporting_counts), "dsA 202601 expected=25 on_time_actual=18 on_time=18");
         }},
        {"an on-time count without DHIS2's percentage",
         r("ACTUAL_REPORTS_ON_TIME", "202601", ALPHA, "18") + r("EXPECTED_REPORTS", "202601", ALPHA, "25"), "Dunor",
         "202601",
         [](const epi_data::Model& m) {
             // The count keeps its own name here, and no on_time is set, since the scope and the
             // district fill that only when a percentage was read.
             EXPECT_EQ(text(m.reporting_counts), "dsA 202601 expected=25 on_time_actual=18");
             EXPECT_EQ(district_counts(m, "Dunor"), "dsA 202601 expected=25 on_time_actual=18");
             // A facility's record takes on_time straight from its count, with no percentage
             // needed.
             EXPECT_EQ(facility_counts(m, "CSI Alpha"), "dsA 202601 expected=25 on_time_actual=18 on_time=18");
             EXPECT_TRUE(m.timeliness.empty());
         }},
        {"on-time counts alone", r("ACTUAL_REPORTS_ON_TIME", "202601", ALPHA, "3"), "Dunor", "202601",
         [](const epi_data::Model& m) {
             // An on-time count by itself opens no entry for the scope or the district, while the
             // facility's record still keeps it.
             EXPECT_TRUE(m.reporting_counts.empty());
             EXPECT_TRUE(m.district_reporting_counts.empty());
             EXPECT_TRUE(m.completeness.empty());
             EXPECT_EQ(facility_counts(m, "CSI Alpha"), "dsA 202601 on_time_actual=3 on_time=3");
         }},
        {"two datasets of one facility stay apart",
         r("ACTUAL_REPORTS", "202601", ALPHA, "1") + r("ACTUAL_REPORTS", "202601", ALPHA, "1", "dsB"), "Dunor", "202601",
         [](const epi_data::Model& m) {
             // Same unit, month and metric: only the dataset separates the two records, which must
             // not add up to 2.
             EXPECT_EQ(facility_counts(m, "CSI Alpha"), "dsA 202601 actual=1; dsB 202601 actual=1");
         }},
        {"two facilities of a district add up, its percentage the last read",
         r("ACTUAL_REPORTS", "202601", ALPHA, "1") + r("EXPECTED_REPORTS", "202601", ALPHA, "1") +
             r("REPORTING_RATE_ON_TIME", "202601", ALPHA, "100") + r("ACTUAL_REPORTS", "202601", BETA, "0") +
             r("EXPECTED_REPORTS", "202601", BETA, "1") + r("REPORTING_RATE_ON_TIME", "202601", BETA, "0"),
         "Dunor", "202601",
         [](const epi_data::Model& m) {
             // 1 + 0 received of 1 + 1 expected. The on-time count uses the last percentage read,
             // CSI Beta's 0, on the summed 2 expected: 0.
             EXPECT_EQ(district_counts(m, "Dunor"), "dsA 202601 actual=1 expected=2 on_time=0");
             EXPECT_EQ(district_percents(m.district_completeness, "Dunor"), "dsA 202601 50");
             EXPECT_EQ(district_percents(m.district_timeliness, "Dunor"), "dsA 202601 0");
             // CSI Beta's percentage leaves no on_time in its own record; for a facility only a
             // counted figure does.
             EXPECT_EQ(facility_counts(m, "CSI Beta"), "dsA 202601 actual=0 expected=1");
         }},
        // A fetch gives a district's own rows and its facilities' rows.
        {"a district's own rows are its figure, and no facility's",
         r("ACTUAL_REPORTS", "202601", DUNOR, "18") + r("EXPECTED_REPORTS", "202601", DUNOR, "20") +
             r("REPORTING_RATE", "202601", DUNOR, "90") + r("REPORTING_RATE_ON_TIME", "202601", DUNOR, "70") +
             r("ACTUAL_REPORTS", "202601", ALPHA, "1") + r("EXPECTED_REPORTS", "202601", ALPHA, "1") +
             r("REPORTING_RATE", "202601", ALPHA, "100") + r("REPORTING_RATE_ON_TIME", "202601", ALPHA, "100") +
             r("ACTUAL_REPORTS", "202601", BETA, "0") + r("EXPECTED_REPORTS", "202601", BETA, "1"),
         "Dunor", "202601",
         [](const epi_data::Model& m) {
             // Adding the facilities to the district's own rows would give 19 of 22. The own rows
             // stand alone, and 70 percent of their 20 expected is 14.
             EXPECT_EQ(district_counts(m, "Dunor"), "dsA 202601 actual=18 expected=20 on_time=14");
             EXPECT_EQ(district_percents(m.district_completeness, "Dunor"), "dsA 202601 90");
             // The facility's 100 is read after the district's 70 and does not replace it.
             EXPECT_EQ(district_percents(m.district_timeliness, "Dunor"), "dsA 202601 70");
             EXPECT_EQ(text(m.reporting_counts), "dsA 202601 actual=18 expected=20 on_time=14");
             EXPECT_EQ(text(m.timeliness), "dsA 202601 70");
             // Dunor is missing from this list: a district's own row never becomes a facility's
             // record.
             EXPECT_EQ(keys(m.facility_reporting_counts), (Strings{"CSI Alpha", "CSI Beta"}));
             EXPECT_EQ(facility_counts(m, "CSI Alpha"), "dsA 202601 actual=1 expected=1");
         }},
        {"facilities stand in for a dataset and month without the district's own row",
         r("ACTUAL_REPORTS", "202601", DUNOR, "18") + r("EXPECTED_REPORTS", "202601", DUNOR, "20") +
             r("ACTUAL_REPORTS", "202601", ALPHA, "1") + r("EXPECTED_REPORTS", "202601", ALPHA, "1") +
             r("ACTUAL_REPORTS", "202602", ALPHA, "1") + r("EXPECTED_REPORTS", "202602", ALPHA, "1") +
             r("ACTUAL_REPORTS", "202602", BETA, "0") + r("EXPECTED_REPORTS", "202602", BETA, "1") +
             r("ACTUAL_REPORTS", "202601", BETA, "1", "dsB") + r("EXPECTED_REPORTS", "202601", BETA, "1", "dsB"),
         "Dunor", "2026Q1",
         [](const epi_data::Model& m) {
             // Decided for each dataset and month: the own row for dsA in January, the facilities'
             // 1 of 2 for dsA in February, and CSI Beta alone for dsB.
             EXPECT_EQ(district_counts(m, "Dunor"),
                       "dsA 202601 actual=18 expected=20; dsA 202602 actual=1 expected=2; dsB 202601 actual=1 expected=1");
             EXPECT_EQ(text(m.reporting_counts),
                       "dsA 202601 actual=18 expected=20; dsA 202602 actual=1 expected=2; dsB 202601 actual=1 expected=1");
             // CSI Alpha's January record is kept even though the district's figure does not use
             // it.
             EXPECT_EQ(facility_counts(m, "CSI Alpha"), "dsA 202601 actual=1 expected=1; dsA 202602 actual=1 expected=1");
         }},
        {"the district level alone",
         r("ACTUAL_REPORTS", "202601", DUNOR, "18") + r("EXPECTED_REPORTS", "202601", DUNOR, "20") +
             r("REPORTING_RATE_ON_TIME", "202601", DUNOR, "50"),
         "Dunor", "202601",
         [](const epi_data::Model& m) {
             // 50 percent of 20 expected is 10.
             EXPECT_EQ(district_counts(m, "Dunor"), "dsA 202601 actual=18 expected=20 on_time=10");
             // 18 of 20, computed from the counts since no completeness percentage was given.
             EXPECT_EQ(text(m.completeness), "dsA 202601 90");
             EXPECT_TRUE(m.facility_reporting_counts.empty());
         }},
        {"a region of districts with their own rows and their facilities'",
         r("ACTUAL_REPORTS", "202601", DUNOR, "18") + r("EXPECTED_REPORTS", "202601", DUNOR, "20") +
             r("ACTUAL_REPORTS", "202601", ASH_VALE, "5") + r("EXPECTED_REPORTS", "202601", ASH_VALE, "6") +
             r("ACTUAL_REPORTS", "202601", ALPHA, "1") + r("EXPECTED_REPORTS", "202601", ALPHA, "1") +
             r("ACTUAL_REPORTS", "202601", ASH, "1") + r("EXPECTED_REPORTS", "202601", ASH, "1") +
             r("ACTUAL_REPORTS", "202601", ORPHAN, "1"),
         "REGION", "202601",
         [](const epi_data::Model& m) {
             // 18 + 5 + 1 received and 20 + 6 expected. CSI Alpha and CSI Ash are already within
             // their districts' own rows; the orphan has no district to stand for it and is added.
             EXPECT_EQ(text(m.reporting_counts), "dsA 202601 actual=24 expected=26");
             EXPECT_EQ(keys(m.district_reporting_counts), (Strings{"Dunor", "Ash Vale"}));
             EXPECT_EQ(district_counts(m, "Ash Vale"), "dsA 202601 actual=5 expected=6");
             // The facility level still holds all three, in the order read, whatever level the
             // region's figure came from.
             EXPECT_EQ(keys(m.facility_reporting_counts), (Strings{"CSI Alpha", "CSI Ash", "CSI Orphan"}));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The one dose gives every case the same value row, so the cases differ only in their
        // rates, scope and period. The cache is made anew for each.
        const auto cache = cache_of(dose("202601", ALPHA, "1"), c.rates);
        c.check(epi_data::build(cache, c.scope, c.period));
    }
}

TEST_F(EpiBuild, FacilitiesAwaitingConfirmation) {
    const auto cache = cache_of(dose("202601", ALPHA, "1"));
    const auto m = epi_data::build(cache, "Dunor", "202601");
    // CSI Beta is in the district's tree and has no row in the cache; CSI Alpha reported.
    EXPECT_EQ(m.facilities_awaiting_confirmation("Dunor"), Strings{"CSI Beta"});
    EXPECT_EQ(m.facilities_awaiting_confirmation("dunor"), Strings{"CSI Beta"});
    // With no district given the whole tree is listed, beyond the model's own scope of Dunor. The
    // name with an accent and a star must come through unchanged.
    EXPECT_EQ(m.facilities_awaiting_confirmation(), (Strings{"CSI Ash", "CSI Beta", "CSI \u00c9toile \U0001F31F"}));
    // "Region" and empty text both mean no limit to one district.
    EXPECT_EQ(m.facilities_awaiting_confirmation("Region"), m.facilities_awaiting_confirmation(""));
}

// A facility's stock card that closes February at -51 and March at -8 (77
// on hand and 32 received, 160 used): the closing stock built on those
// months, and the wastage of what was used, read "To validate" wherever
// they stand, even where the district's sum is above zero, and the problem
// list names each month.
TEST_F(EpiBuild, AFacilityMonthThatClosesBelowZeroIsMarkedWhereverItStands) {
    const auto card = [](const std::string& month, const char* unit, const char* combo, const char* value) {
        return v(STOCK_PENTA, month, unit, combo, value);
    };
    const auto cache = cache_of(
        dose("202601", ALPHA, "10") + dose("202602", ALPHA, "10") + dose("202603", ALPHA, "10") +
        dose("202601", BETA, "10") + dose("202602", BETA, "10") + dose("202603", BETA, "10") +
        // CSI Alpha: 100 + 0 - 23 = 77; 77 + 32 - 160 = -51; -51 + 60 - 17 = -8.
        card("202601", ALPHA, OPENING, "100") + card("202601", ALPHA, USED, "23") + card("202601", ALPHA, CLOSING, "77") +
        card("202602", ALPHA, OPENING, "77") + card("202602", ALPHA, RECEIVED, "32") +
        card("202602", ALPHA, USED, "160") + card("202602", ALPHA, CLOSING, "-51") +
        card("202603", ALPHA, OPENING, "-51") + card("202603", ALPHA, RECEIVED, "60") +
        card("202603", ALPHA, USED, "17") + card("202603", ALPHA, CLOSING, "-8") +
        // CSI Beta: 150 + 100 - 50 = 200, so the district closes at 192.
        card("202601", BETA, OPENING, "150") + card("202601", BETA, RECEIVED, "100") +
        card("202601", BETA, USED, "30") + card("202601", BETA, CLOSING, "220") + card("202603", BETA, USED, "20") +
        card("202603", BETA, CLOSING, "200"));
    const auto m = epi_data::build(cache, "Dunor", "2026Q1");
    // CSI Alpha's -8 and CSI Beta's 200. Fatal on a difference, because the table checks below are
    // worked out from this balance.
    ASSERT_EQ(m.stocks.at("Penta").closing, 192.0);  // the identity holds at every level

    namespace ref = corvane::legacy::epi_report::epi_reference_tables;
    namespace dq = corvane::legacy::epi_report::dq_ranking;
    // The district's stock table: its closing adds CSI Alpha's -8.
    const ref::Grid stock = ref::stock_grid({"Penta"}, [&](const std::string& key) -> std::optional<ref::StockRecord> {
        return ref::stock_record(m.stocks.at(key));
    });
    // Opening 100 + 150 = 250, received 32 + 60 + 100 = 192, used 200 + 50 = 250. The 192 shown is
    // what was received; the closing, also 192, is the cell marked "To validate" because a
    // facility's month lies below zero within it.
    EXPECT_EQ(stock.rows.at(0), (Strings{"Penta", "250", "192", "250", "{{R}}To validate", "\u2014", "\u2014"}));
    // The facilities' wastage: CSI Alpha's 200 used are not a wastage rate,
    // nor is the total built on them; CSI Beta's are.
    const ref::Grid management = ref::vaccine_management_grid(
        {"CSI Alpha", "CSI Beta"},
        [&](const std::string& unit, const std::string& key) -> std::optional<ref::StockRecord> {
            return ref::stock_record(m.facility_stock.at(unit).at(key));
        },
        [&](const std::string& unit, const std::string& antigen) { return m.facility(unit, antigen); },
        {{"Penta", "Penta", {"Penta1"}}});
    ASSERT_EQ(management.rows.size(), 3u);
    // 23 + 160 + 17 = 200 used for 30 doses. The plain formula would give 85, but the mark takes
    // its place.
    EXPECT_EQ(management.rows[0], (Strings{"CSI Alpha", "200", "30", "{{R}}To validate"}));
    // 30 + 20 = 50 used for 30 doses: (50 - 30) / 50 is 40 percent.
    EXPECT_EQ(management.rows[1], (Strings{"CSI Beta", "50", "30", "{{Y}}40"}));
    // The total contains CSI Alpha's 200, so one marked unit marks the total as well.
    EXPECT_EQ(management.rows[2][3], "{{R}}To validate");
    // The problem list: one row for each month that closed below zero.
    std::vector<std::pair<std::string, std::string>> below;
    for (const dq::Problem& problem : dq::monthly_problems(m, "CSI Alpha", {}))
        if (problem.problem == "Stock below zero") below.emplace_back(problem.month, problem.figures);
    // February and March each have a row with that month's own closing. January closed at 77 and
    // has none.
    EXPECT_EQ(below, (std::vector<std::pair<std::string, std::string>>{{"202602", "Penta -51"}, {"202603", "Penta -8"}}));
    // Only this kind of problem is excluded; other problems may be listed for CSI Beta without
    // failing the test.
    for (const dq::Problem& problem : dq::monthly_problems(m, "CSI Beta", {}))
        EXPECT_NE(problem.problem, "Stock below zero");
}

// Every dose given used the vaccine, whatever the child's age: CSI Alpha's
// 10 Penta 1 at 0-11 months and 7 at 12-23 months against 16 used is more
// given than used, a figure to validate on its cell and in the list of
// problems (the catch-up line and the vulnerable populations' line restate
// doses of the Penta 1 line: not counted again); CSI Beta's 20 used against
// 10 + 2 given is a wastage of 40, and the district's 36 against 29 one of
// 19. Counted over the routine doses alone, CSI Alpha read 38 and the
// district 44.
TEST_F(EpiBuild, WastageCountsEveryDoseGiven) {
    // Rows of use alone, with no opening or closing: wastage needs only what was used and what was
    // given.
    const auto used = [](const char* unit, const char* value) { return v(STOCK_PENTA, "202601", unit, USED, value); };
    const auto cache = cache_of(dose("202601", ALPHA, "10") + dose("202601", ALPHA, "7", FIXE_12_23) +
                                v(PENTA1_OLDER, "202601", ALPHA, FIXE, "5") + v(PENTA1_VULNERABLE, "202601", ALPHA, FIXE, "3") +
                                used(ALPHA, "16") + dose("202601", BETA, "10") + dose("202601", BETA, "2", FIXE_12_23) +
                                used(BETA, "20"));
    const auto m = epi_data::build(cache, "Dunor", "202601");
    // The routine total stays at 10; the 7 doses at 12-23 months appear only in doses_given.
    EXPECT_EQ(m.facility("CSI Alpha", "Penta1"), 10.0);
    EXPECT_EQ(epi_data::doses_given(m, "CSI Alpha", "Penta1", false), 17.0);
    EXPECT_EQ(epi_data::doses_given(m, "CSI Beta", "Penta1", false), 12.0);
    // The last argument says that the name is a district's, matched whatever its case: 17 + 12 =
    // 29.
    EXPECT_EQ(epi_data::doses_given(m, "dunor", "Penta1", true), 29.0);
    // No BCG row gives no figure, not 0 doses given.
    EXPECT_EQ(epi_data::doses_given(m, "CSI Alpha", "BCG", false), std::nullopt);

    namespace ref = corvane::legacy::epi_report::epi_reference_tables;
    // The group adds up three antigens; Penta2 and Penta3 have no rows here and must not empty the
    // sum.
    const std::vector<ref::VaccineGroup> penta{{"Penta", "Penta", {"Penta1", "Penta2", "Penta3"}}};
    // The flag picks the level the two lookups read: false for facilities, true for districts, as
    // further down.
    const ref::WastageLookups facilities = ref::wastage_lookups(m, false);
    const ref::Grid grid =
        ref::vaccine_management_grid({"CSI Alpha", "CSI Beta"}, facilities.stock_of, facilities.doses_of, penta);
    ASSERT_EQ(grid.rows.size(), 3u);
    // 10 + 7 = 17 doses given from 16 used, which no wastage rate can express.
    EXPECT_EQ(grid.rows[0], (Strings{"CSI Alpha", "16", "17", "{{R}}To validate"}));
    // (20 - 12) / 20 is 40 percent.
    EXPECT_EQ(grid.rows[1], (Strings{"CSI Beta", "20", "12", "{{Y}}40"}));
    // (36 - 29) / 36 is 19.4, shown as 19. CSI Alpha's mark does not spread to the total here,
    // unlike that of a stock below zero, because the sums themselves are possible.
    EXPECT_EQ(grid.rows[2], (Strings{std::string(ref::TOTAL_ROW), "36", "29", "{{Y}}19"}));
    const auto listed = ref::given_above_used({"CSI Alpha", "CSI Beta"}, facilities);
    // Only the unit with more given than used is listed; fatal, since listed[0] is read next.
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].unit, "CSI Alpha");
    EXPECT_EQ(listed[0].vaccine, "Penta");
    EXPECT_EQ(listed[0].used, 16.0);
    EXPECT_EQ(listed[0].given, 17.0);
    // The district's own cell, as the regional documents read it.
    const ref::WastageLookups districts = ref::wastage_lookups(m, true);
    const ref::Grid district = ref::vaccine_management_grid({"Dunor"}, districts.stock_of, districts.doses_of, penta);
    EXPECT_EQ(district.rows[0], (Strings{"Dunor", "36", "29", "{{Y}}19"}));
    // For the district 29 given stays below 36 used, so CSI Alpha's excess does not show at this
    // level.
    EXPECT_TRUE(ref::given_above_used({"Dunor"}, districts).empty());
}

// A facility that sent no report in the period and whose card moved in none
// of its months carries a balance from before it: CSI Beta's 41 is left out
// of the district's opening and closing, and named; once its card records a
// receipt it counts, report or not.
TEST_F(EpiBuild, ABalanceFromBeforeThePeriodIsLeftOutAndNamed) {
    const auto card = [](const char* unit, const char* combo, const char* value) {
        return v(STOCK_PENTA, "202601", unit, combo, value);
    };
    // 100 - 20 = 80, the district's closing when CSI Beta is left out.
    const std::string alpha = dose("202601", ALPHA, "10") + card(ALPHA, OPENING, "100") + card(ALPHA, USED, "20") +
                              card(ALPHA, CLOSING, "80");
    struct Case {
        const char* what;
        std::string beta;
        double opening, closing;
        Pairs left_out;
    };
    // The first case leaves CSI Alpha's 100 and 80 alone. The second adds CSI Beta's card: 100 +
    // 41 = 141 at the start and 80 + 46 = 126 at the end.
    const std::vector<Case> cases{
        {"a balance alone", card(BETA, OPENING, "41") + card(BETA, CLOSING, "41"), 100, 80, {{"CSI Beta", "Dunor"}}},
        {"a receipt", card(BETA, OPENING, "41") + card(BETA, RECEIVED, "5") + card(BETA, CLOSING, "46"), 141, 126, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto m = epi_data::build(cache_of(alpha + c.beta), "Dunor", "202601");
        // Fatal, as at() is called on this entry straight after.
        ASSERT_NE(m.stocks.find("Penta"), nullptr);
        EXPECT_EQ(m.stocks.at("Penta").opening, c.opening);
        EXPECT_EQ(m.stocks.at("Penta").closing, c.closing);
        EXPECT_EQ(m.district_stock.at("Dunor").at("Penta").closing, c.closing);
        Pairs left_out;
        for (const auto& [facility, district] : m.stock_left_out) left_out.emplace_back(facility, district);
        EXPECT_EQ(left_out, c.left_out);
        // A facility left out altogether has no entry in facility_stock either, so the name in
        // stock_left_out is the trace of it checked here.
        EXPECT_EQ(m.facility_stock.find("CSI Beta") != nullptr, c.left_out.empty());
        const auto note = corvane::legacy::epi_report::findings::stock_left_out(m.stock_left_out, false);
        EXPECT_EQ(note.empty(), c.left_out.empty());
        // The full stop is part of the text looked for: the name closes its sentence in the note.
        if (!note.empty()) EXPECT_NE(note.front().find("CSI Beta."), std::string::npos) << note.front();
    }
}

// A month a facility sent no report in (no dose row, no card movement)
// holds a card carrying another month's balance: the district's and the
// scope's closing leave it out when it is the period's last month, their
// opening when it is the first, and the facility is named with the month of
// its last or first report. A month between changes no level.
TEST_F(EpiBuild, ABalanceOfAMonthWithoutReportIsLeftOutOfTheLevelsAndNamed) {
    using Model = epi_data::Model;
    const auto card = [](const char* month, const char* unit, const char* combo, const char* value) {
        return v(STOCK_PENTA, month, unit, combo, value);
    };
    // Alpha reports every month: 100 at the start, 20 + 10 + 10 used, 60 at the end.
    const std::string alpha = dose("202601", ALPHA, "10") + dose("202602", ALPHA, "10") + dose("202603", ALPHA, "10") +
                              card("202601", ALPHA, OPENING, "100") + card("202601", ALPHA, USED, "20") +
                              card("202601", ALPHA, CLOSING, "80") + card("202602", ALPHA, OPENING, "80") +
                              card("202602", ALPHA, USED, "10") + card("202602", ALPHA, CLOSING, "70") +
                              card("202603", ALPHA, OPENING, "70") + card("202603", ALPHA, USED, "10") +
                              card("202603", ALPHA, CLOSING, "60");
    // Beta's card over the quarter: 50, 45, 40, a month's 5 used where it moved.
    const auto beta_month = [&](const char* month, const char* opening, const char* closing, bool reported) {
        // Without a report only the two balances are written. With one, 5 doses and 5 used are
        // added, which makes the month both reported and moved.
        std::string rows = card(month, BETA, OPENING, opening) + card(month, BETA, CLOSING, closing);
        if (reported) rows += dose(month, BETA, "5") + card(month, BETA, USED, "5");
        return rows;
    };
    struct Case {
        const char* what;
        std::string beta;
        double opening, closing;
        // The month beside a facility is not the one left out but that of its nearest report: the
        // last one before for a closing, the first one after for an opening.
        std::vector<std::pair<std::string, std::string>> opening_left_out, closing_left_out;  // facility, month
        const char* named;  // in the note, or "" for no note
    };
    // CSI Alpha alone opens at 100 and closes at 60. CSI Beta adds 50 at the start and 35 or 40 at
    // the end, except at the end where its month has no report. So a silent March gives 150 and
    // 60, a silent January 100 and 100, and a silent February changes neither level: 150 and 100.
    const std::vector<Case> cases{
        {"every month reported", beta_month("202601", "50", "45", true) + beta_month("202602", "45", "40", true) +
                                     beta_month("202603", "40", "35", true),
         150, 95, {}, {}, ""},
        {"no report in the last month",
         beta_month("202601", "50", "45", true) + beta_month("202602", "45", "40", true) +
             beta_month("202603", "40", "40", false),
         150, 60, {}, {{"CSI Beta", "202602"}}, "CSI Beta (last report February 2026)"},
        {"no report in the first month",
         beta_month("202601", "50", "50", false) + beta_month("202602", "50", "45", true) +
             beta_month("202603", "45", "40", true),
         100, 100, {{"CSI Beta", "202602"}}, {}, "CSI Beta (first report February 2026)"},
        {"no report in a month between",
         beta_month("202601", "50", "45", true) + beta_month("202602", "45", "45", false) +
             beta_month("202603", "45", "40", true),
         150, 100, {}, {}, ""},
    };
    // Reduces the map to facility and month for comparison, and checks on the way that each entry
    // names Dunor.
    const auto pairs = [](const corvane::base::OrderedMap<Model::LevelLeftOut>& left_out) {
        std::vector<std::pair<std::string, std::string>> out;
        for (const auto& [facility, left] : left_out) {
            EXPECT_EQ(left.district, "Dunor");
            out.emplace_back(facility, left.month);
        }
        return out;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto m = epi_data::build(cache_of(alpha + c.beta), "Dunor", "2026Q1");
        ASSERT_NE(m.stocks.find("Penta"), nullptr);
        // The scope is one district, so its levels and the district's below must agree; a balance
        // left out of one only would show here.
        EXPECT_EQ(m.stocks.at("Penta").opening, c.opening);
        EXPECT_EQ(m.stocks.at("Penta").closing, c.closing);
        EXPECT_EQ(m.district_stock.at("Dunor").at("Penta").opening, c.opening);
        EXPECT_EQ(m.district_stock.at("Dunor").at("Penta").closing, c.closing);
        // The facility's own card keeps its levels.
        EXPECT_TRUE(m.facility_stock.at("CSI Beta").at("Penta").closing.has_value());
        // The two lists are separate: a silent first month touches only the opening, a silent last
        // month only the closing.
        EXPECT_EQ(pairs(m.opening_left_out), c.opening_left_out);
        EXPECT_EQ(pairs(m.closing_left_out), c.closing_left_out);
        const auto note = corvane::legacy::epi_report::findings::levels_left_out(m.opening_left_out,
                                                                                  m.closing_left_out, false);
        // A note is expected exactly in the cases that give a name to look for.
        EXPECT_EQ(note.empty(), std::string(c.named).empty());
        // The note spells the month out, so 202602 in the lists reads "February 2026" here.
        if (!note.empty()) EXPECT_NE(note.front().find(c.named), std::string::npos) << note.front();
        // A region's note counts them by district.
        const auto regional = corvane::legacy::epi_report::findings::levels_left_out(m.opening_left_out,
                                                                                      m.closing_left_out, true);
        // Both forms of the note come from the same two lists, so they are empty together.
        EXPECT_EQ(regional.empty(), note.empty());
        if (!regional.empty())
            EXPECT_NE(regional.front().find(": Dunor (1); each district's own report names the facilities and their "
                                            "months."),
                      std::string::npos)
                << regional.front();
    }
}

}  // namespace
