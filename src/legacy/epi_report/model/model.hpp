#pragma once
// The immunisation (EPI) report model: one scope (a district name or
// "REGION") and one period, at every level the report reads: totals per
// antigen for the scope, per health area, per facility and per month, the
// districts, reporting completeness and timeliness, the non-dose figures of
// the immunisation block (activities, defaulters, cold chain, adverse
// events), vaccine stock, and which months and facilities carried data.
//
//   auto cache = std::make_shared<ingest_epi::Cache>(ingest_epi::load_parsed());
//   const epi_data::Model model = epi_data::build(cache, "Dunor", "202601");
//   const std::optional<double> penta1 = model.total("Penta1");
//
// Missing is never zero: an antigen, unit or month without a record is not
// a key of its map, a value DHIS2 reported as 0 is one holding 0, and every
// query answers std::nullopt rather than 0 for what is missing.
//
// Units are keyed by name, as the cache carries them. Two facilities (or
// two health areas) of one name that the same model meets in two districts
// are not merged: only then is each name made unique, its district in
// parentheses ("CSB Maro (Hollin)"), and the org-unit id when that is still
// not enough; a facility's rows are told apart by org-unit id wherever the
// cache holds it (UnitKeys).
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/flat_set.hpp"
#include "base/ordered_map.hpp"
#include "base/text_hash.hpp"
#include "core/dhis2/reference.hpp"
#include "legacy/epi_report/import/ingest.hpp"

namespace corvane::legacy::epi_report::epi_data {

namespace ingest = ingest_epi;

// ---------------------------------------------------------------- antigen groups

inline constexpr std::array<std::string_view, 19> ROUTINE_INFANT{
    "BCG",  "HepB0", "OPV0", "OPV1", "OPV2", "OPV3",  "IPV1",  "IPV2",  "Penta1", "Penta2",
    "Penta3", "PCV1", "PCV2", "PCV3", "Rota1", "Rota2", "Rota3", "MR1", "YF"};
inline constexpr std::array<std::string_view, 4> MALARIA{"RTSS1", "RTSS2", "RTSS3", "RTSS4"};
inline constexpr std::array<std::string_view, 2> HPV{"HPV_girls", "HPV_boys"};
inline constexpr std::array<std::string_view, 5> TETANUS{"Td1", "Td2", "Td3", "Td4", "Td5"};
// MR2 is here only; RTSS4 is also in MALARIA.
inline constexpr std::array<std::string_view, 2> SECOND_YEAR{"MR2", "RTSS4"};

// ---------------------------------------------------------------- shapes

using Doses = base::OrderedMap<double>;        // antigen -> doses
using MonthDoses = base::OrderedMap<Doses>;    // month -> antigen -> doses
// Facility names held by the model's own table of names (Model::intern),
// in code-point order.
using NameSet = base::FlatSet<std::string_view>;
using MonthFacilities = base::OrderedMap<NameSet>;                 // month -> facilities
using MonthFilled = base::OrderedMap<base::OrderedMap<NameSet>>;   // month -> antigen -> facilities

// Reporting figures: a dataset -> month -> percent map, and a unit's counts
// map, dataset -> month -> count name ("actual", "expected",
// "on_time_actual", "on_time") -> count.
using Percents = base::OrderedMap<base::OrderedMap<double>>;
using Counts = base::OrderedMap<double>;
using UnitCounts = base::OrderedMap<base::OrderedMap<Counts>>;

// Activities: activity -> state ("planned", "done", "reached", "total") -> sum.
using States = base::OrderedMap<double>;
using Activities = base::OrderedMap<States>;

// One month's stock-card levels of one vaccine at one level.
struct MonthLevels {
    std::optional<double> opening;
    std::optional<double> closing;
    bool operator==(const MonthLevels&) const = default;
};

// One facility's stock card closing one month below zero.
struct BelowZero {
    std::string facility;  // its key; "" in the facility's own bucket
    std::string month;     // YYYYMM
    double closing = 0.0;
    bool operator==(const BelowZero&) const = default;
};

// The stock of one vaccine at one level (the scope, a district or a
// facility). Flows (received, used, lost, stockout_days, ordered) sum over
// the period; the levels are collected per month while the rows come in
// and settled once at the end: the period's opening is its first month's,
// its closing its last month's, and both are kept only when the stock
// identity holds.
struct StockBucket {
    base::OrderedMap<double> flows;  // movement -> sum, in the order first met
    // Month text -> levels, while rows are collected; none once settled.
    std::optional<std::map<std::string, MonthLevels, std::less<>>> months;
    std::optional<double> opening;   // only after settling, when the identity holds
    std::optional<double> closing;
    // (Facility key, month) -> that facility's closing in that month, at the
    // district and scope levels while rows are collected; none once settled
    // (a facility's own bucket has its month slots for that).
    std::optional<std::map<std::pair<std::string, std::string>, double>> facility_closings;
    // After settling: each facility-month under this level (a facility's
    // own months, at a facility) whose card closed below zero, in facility
    // then month order. Every closing stock and wastage of the level is
    // built on such a month: it reads "To validate".
    std::vector<BelowZero> months_below_zero;
    // While rows are collected, the month levels of the facility-months
    // that reported only (a district's and the scope's buckets): a card of a
    // month its facility sent no report in carries the balance of another
    // month, which is not this one's. None once settled.
    std::optional<std::map<std::string, MonthLevels, std::less<>>> reported_months;

    // The sum of one flow, or none when no row carried it.
    std::optional<double> flow(std::string_view movement) const;
    bool operator==(const StockBucket&) const = default;
};
using Stock = base::OrderedMap<StockBucket>;  // vaccine -> bucket

// One facility's dose cell below zero, or sent holding no number: a count
// of doses cannot be, so every figure built on its antigen is to validate.
struct DoseBelowZero {
    std::string facility;  // its key
    std::string antigen;
    std::string month;     // YYYYMM
    double value = 0.0;    // below zero; unused for a cell of no number
    std::string text;      // the cell as sent when it holds no number, else empty
    bool operator==(const DoseBelowZero&) const = default;
};

// One facility's stock cell below zero, or sent holding no number: every
// level, movement and rate of its vaccine is then to validate.
struct StockCellToValidate {
    std::string facility;  // its key
    std::string vaccine;
    std::string movement;  // the category's movement, empty when it names none
    std::string month;     // YYYYMM
    double value = 0.0;    // below zero; unused for a cell of no number
    std::string text;      // the cell as sent when it holds no number, else empty
    bool operator==(const StockCellToValidate&) const = default;
};

// ---------------------------------------------------------------- unit keys

// The keys a model gives the facilities and health areas of its rows: the
// name as the row carries it, unless the rows hold two units of that name.
// A facility is one org unit (its id, or its name and district for a row
// without id); a health area is one name within one district. Units of one
// name in two districts are keyed "name (district)", and facilities still
// equal after that "name (org-unit id)".
class UnitKeys {
public:
    UnitKeys() = default;
    // The keys for these rows (each a row of `cache`).
    UnitKeys(const ingest::Cache& cache, const std::vector<const ingest::ValueRow*>& rows);

    // A value row's facility key: the row's text as it stands (an empty or
    // absent facility gives "") when its name met no clash. The view lasts
    // as long as the cache and these keys, unchanged; the row is one of the
    // cache the keys were made for.
    std::string_view facility(const ingest::Cache& cache, const ingest::ValueRow& row) const;
    // The same for a rate row (matched by org-unit id, else name and district).
    std::string_view facility(const ingest::Cache& cache, const ingest::RateRow& row) const;
    // A value row's health-area key (same rule; "" for none).
    std::string_view area(const ingest::Cache& cache, const ingest::ValueRow& row) const;

    // The name a key stands for: the facility's own name for a key made
    // unique, the key itself otherwise.
    std::string_view facility_name(std::string_view key) const;
    std::string_view area_name(std::string_view key) const;
    // The district of a health-area key as its rows carry it; none for a
    // key these rows do not hold.
    std::optional<std::string_view> area_district(std::string_view key) const;

private:
    // A name and a district (two names of the cache) as one look-up key.
    static std::uint64_t place(ingest::Name name, ingest::Name district) {
        return (static_cast<std::uint64_t>(name) << 32) | district;
    }
    std::string_view facility_key(const ingest::Cache& cache, ingest::Name name, ingest::Name id,
                                  ingest::Name district) const;

    // Only the units whose names clash are held; every other key is its name.
    std::unordered_map<ingest::Name, std::string> facility_by_id_;       // org-unit id -> key
    std::unordered_map<std::uint64_t, std::string> facility_by_place_;   // name and district -> key
    std::unordered_map<std::uint64_t, std::string> area_by_place_;       // name and district -> key
    base::TextMap<std::string> facility_names_;  // key made unique -> name
    base::TextMap<std::string> area_names_;      // key made unique -> name
    base::TextMap<std::string> area_districts_;  // every area key -> district
};

namespace detail {
// What the classifiers said of the element and category texts a build has
// met, each text asked once (model/collect.cpp).
struct NonDoseClasses;
}  // namespace detail

// ---------------------------------------------------------------- the model

// One report's model. A plain record: the 38 fields in their order, then
// what the model keeps beside them. Every map keeps its keys in the order
// they were first inserted.
struct Model {
    Model(std::string scope, std::string period, std::vector<std::string> months);

    std::string scope;                                   //  1 a district name or "REGION"
    std::string period;                                  //  2 the period code
    std::vector<std::string> months;                     //  3 the period's months, calendar order
    Doses indicators;                                    //  4 antigen -> scope total
    base::OrderedMap<Doses> health_areas;                //  5 area -> antigen
    base::OrderedMap<Doses> facilities;                  //  6 facility -> antigen
    base::OrderedMap<std::string> facility_area;         //  7 facility -> area (last dose row wins)
    base::OrderedMap<std::string> facility_district;     //  8 facility -> district (same rule)
    base::OrderedMap<Doses> month_totals;                //  9 month -> antigen
    base::OrderedMap<MonthDoses> area_months;            // 10 area -> month -> antigen
    base::OrderedMap<Doses> districts;                   // 11 district -> antigen
    Percents completeness;                               // 12 dataset -> month -> percent
    Percents timeliness;                                 // 13
    base::OrderedMap<Percents> district_completeness;    // 14 district -> dataset -> month
    base::OrderedMap<Percents> district_timeliness;      // 15
    base::OrderedMap<UnitCounts> district_reporting_counts;  // 16 district -> counts map
    UnitCounts reporting_counts;                         // 17 the scope's counts map
    base::OrderedMap<UnitCounts> facility_reporting_counts;  // 18 facility -> counts map
    Activities activities;                               // 19 activity -> state
    base::OrderedMap<double> cold_chain;                 // 20 key -> min, max or sum
    // Cold-chain key -> district ("" for units without one) -> form (0 the
    // monthly activity report, 1 the EPI management form) -> month -> sum
    // over the district's units: what cold_chain's counts are made from, one
    // form and, for equipment, one month of each district, the districts
    // added.
    base::OrderedMap<base::OrderedMap<std::array<base::OrderedMap<double>, 2>>> cold_chain_months;
    // The equipment counts (a count at a date) unit by unit: key -> district
    // -> form -> unit -> month -> the unit's count. A district's count is
    // each of its units' count at the unit's last month reported, so a unit
    // that left the last month blank still counts, with its last figure.
    base::OrderedMap<base::OrderedMap<std::array<base::OrderedMap<base::OrderedMap<double>>, 2>>> cold_chain_units;
    // Cold-chain count key -> district ("" for units without one) -> the
    // district's count, as cold_chain adds them.
    base::OrderedMap<base::OrderedMap<double>> cold_chain_counts;
    base::OrderedMap<States> aefi;                       // 21 vaccine -> severity
    base::OrderedMap<double> defaulters;                 // 22 "key_state" -> sum
    MonthFacilities reporting_facilities;                // 23 month -> facilities
    std::vector<std::string> months_present;             // 24 ascending
    std::vector<std::string> months_absent;              // 25 period order
    std::vector<std::pair<std::string, std::string>> district_months_absent;  // 26 (district, month)
    base::OrderedMap<Activities> district_activities;    // 27 district -> activity -> state
    base::OrderedMap<Activities> facility_activities;    // 28 facility -> activity -> state
    base::OrderedMap<MonthDoses> facility_months;        // 29 facility -> month -> antigen
    base::OrderedMap<Stock> facility_stock;              // 30 facility -> vaccine -> bucket
    base::OrderedMap<Stock> district_stock;              // 31 district -> vaccine -> bucket
    Stock stocks;                                        // 32 vaccine -> bucket
    base::OrderedMap<MonthDoses> district_months;        // 33 district -> month -> antigen
    base::OrderedMap<MonthFacilities> district_month_facilities;  // 34 district -> month -> facilities
    base::OrderedMap<MonthFacilities> area_month_facilities;      // 35 area -> month -> facilities
    base::OrderedMap<MonthFilled> district_month_filled; // 36 district -> month -> antigen -> facilities
    base::OrderedMap<MonthFilled> area_month_filled;     // 37 area -> month -> antigen -> facilities
    std::vector<const ingest::ValueRow*> raw_values;     // 38 rows no classifier reads, as they came
    // District -> what defaulters and cold_chain hold for the scope, of that
    // district alone (the readings' lowest and highest, the counts as the
    // district's own report counts them).
    base::OrderedMap<base::OrderedMap<double>> district_defaulters;  // 39 district -> "key_state" -> sum
    base::OrderedMap<base::OrderedMap<double>> district_cold_chain;  // 40 district -> key -> min, max or count
    // Antigen -> the age band a left-out dose row states ("12-23", "" for
    // none) -> its doses: the scope's dose rows the routine rule leaves out
    // of every total (another band, catch-up, vulnerable or nomadic), so a
    // section can say what its counts do not hold.
    base::OrderedMap<base::OrderedMap<double>> doses_left_out;        // 41
    // Facility (district) -> antigen -> those of its own rows that are doses
    // given on the antigen's own line (epi_config::counts_as_given): with
    // its counted doses, every dose the unit gave, which is what its vaccine
    // stock was used for (doses_given).
    base::OrderedMap<Doses> facility_doses_left_out;                  // 42
    base::OrderedMap<Doses> district_doses_left_out;                  // 43
    // Facility -> its district ("" for none): the facilities that reported
    // no dose in the period and whose card records no movement in it (no
    // quantity received, used or lost, no day out of stock): their stock
    // rows are left out of every level, since the balance they carry dates
    // from before the period; in the order first met.
    base::OrderedMap<std::string> stock_left_out;                     // 44
    // Facility -> its district and a month: the facilities that sent no
    // report (no dose row, no card movement) in the period's first month,
    // with the month of their first report in the period, and those silent
    // in its last month, with the month of their last. A card of such a
    // month carries the balance of another month: a district's and the
    // scope's opening and closing stock leave it out.
    struct LevelLeftOut {
        std::string district;
        std::string month;  // YYYYMM
        bool operator==(const LevelLeftOut&) const = default;
    };
    base::OrderedMap<LevelLeftOut> opening_left_out;
    base::OrderedMap<LevelLeftOut> closing_left_out;

    // Every stock cell of the period below zero, in the order the rows
    // came, then every one sent holding no number.
    std::vector<StockCellToValidate> stock_cells_to_validate;
    bool stock_to_validate(std::string_view vaccine) const {
        for (const auto& cell : stock_cells_to_validate)
            if (cell.vaccine == vaccine) return true;
        return false;
    }

    // The same for the dose cells outside the routine rule (another band,
    // strategy or population on an antigen's line), which no coverage
    // counts but the notes of doses left out and the wastage read.
    std::vector<DoseBelowZero> doses_left_out_to_validate;

    // Every counted dose cell below zero, in the order the rows came, then
    // every one sent holding no number (counted in no sum).
    std::vector<DoseBelowZero> doses_below_zero;
    // Whether some counted dose of the antigen stands below zero.
    bool dose_below_zero(std::string_view antigen) const {
        for (const auto& cell : doses_below_zero)
            if (cell.antigen == antigen) return true;
        return false;
    }
    // The same at a facility of the district (its name as the model
    // files it, case-sensitive) or of the health area (its key).
    bool district_dose_below_zero(std::string_view district, std::string_view antigen) const {
        for (const auto& cell : doses_below_zero) {
            if (cell.antigen != antigen) continue;
            const std::string* held = facility_district.find(cell.facility);
            if (held && *held == district) return true;
        }
        return false;
    }
    bool area_dose_below_zero(std::string_view area, std::string_view antigen) const {
        for (const auto& cell : doses_below_zero) {
            if (cell.antigen != antigen) continue;
            const std::string* held = facility_area.find(cell.facility);
            if (held && *held == area) return true;
        }
        return false;
    }

    // The loaded cache the model was built from: raw_values points at its
    // rows, so the model keeps it alive (none for a record made by hand).
    std::shared_ptr<const ingest::Cache> cache;
    // The keys of the model's facilities and health areas.
    UnitKeys keys;
    // Facility -> the district its reporting-rate rows name (the last row
    // wins): where a facility that sent no dose belongs.
    base::OrderedMap<std::string> facility_rate_district;
    // The non-dose collector's classifications, made on its first row.
    std::shared_ptr<detail::NonDoseClasses> non_dose_classes;

    // A facility name held by the model's table of names (what NameSet
    // holds); a copy of the model shares the table, which only grows.
    std::string_view intern(std::string_view name);

    // ---- queries: none changes the record, none fails for an unknown name

    std::optional<double> total(std::string_view antigen) const;
    std::optional<double> area(std::string_view area_name, std::string_view antigen) const;
    std::optional<double> facility(std::string_view name, std::string_view antigen) const;
    std::optional<double> month(std::string_view month, std::string_view antigen) const;
    // The keys of health_areas (of facilities), in code-point order.
    std::vector<std::string> area_names() const;
    // The district a health-area key stands in: the one its rows carry,
    // else that of a facility filed under it, else the scope when it is a
    // district; "" when none says.
    std::string area_district(std::string_view area_key) const;
    std::vector<std::string> facility_names() const;
    // The facilities that reported a dose in the period, less those on the
    // non-vaccinating list (by name, any letter case), for a district scope
    // only those of that district; ordered by case-folded name. An empty
    // scope or "REGION" in any case is the region.
    std::vector<std::string> vaccinating_facilities(std::string_view scope = "") const;
    // The facilities whose reports the scope's completeness expects: the
    // vaccinating ones, and every facility DHIS2 expected an immunisation
    // report from in the period (expects_immunisation_reports) whether it
    // sent one or not, less those on the non-vaccinating list; ordered by
    // case-folded name. month_reports says in which months each is expected.
    std::vector<std::string> expected_facilities(std::string_view scope = "") const;
    // District -> the expected facilities of that district that reported
    // no dose and that DHIS2 expected no immunisation report from, ordered by case-folded name; districts in the tree's order,
    // a district with none left out. A facility counts as reported in its
    // own district only.
    base::OrderedMap<std::vector<std::string>> facilities_awaiting_by_district() const;
    // The scope's expected facilities that reported no dose and that DHIS2
    // expected no immunisation report from, as one list ordered by
    // case-folded name, a name once; reported in its own district only, as
    // above.
    std::vector<std::string> facilities_awaiting_confirmation(std::string_view scope = "") const;
    // No month of the period is absent.
    bool is_complete() const { return months_absent.empty(); }
    // (start − end) ÷ start × 100 of the two antigens' totals; none when
    // either is missing or the first is 0. Negative when more finished.
    std::optional<double> dropout(std::string_view first, std::string_view last) const;

private:
    std::shared_ptr<ingest::Names> names_ = std::make_shared<ingest::Names>();
};

// Every dose of an antigen given in the period, whatever its age band,
// strategy or population: the routine doses the totals count and the other
// doses of the antigen's own line the routine rule leaves out. `unit` is a facility key, or a district (matched
// without regard to case) when `district` holds; none when the unit gave no
// dose of the antigen at all.
std::optional<double> doses_given(const Model& model, std::string_view unit, std::string_view antigen, bool district);

// Children of the target with no Penta1: target − Penta1 total; none when
// either is missing or more doses were given than the target allows.
std::optional<double> zero_dose(const Model& model, std::optional<double> target);
// Children who started the pentavalent series and did not finish it:
// Penta1 − Penta3; none when either is missing or the result is negative.
std::optional<double> under_vaccinated(const Model& model);

// The entry of a key, created empty at the end of the map when missing.
// (A reference into the map: setting another key may move it.)
template <class V>
V& entry(base::OrderedMap<V>& map, std::string_view key) {
    if (V* held = map.find(key)) return *held;
    return map.set(std::string(key), V{});
}

// ---------------------------------------------------------------- month index and scope

// The rows of the cache whose month is one of `months`: month after month
// in the set's order, each month's rows in cache order. Builds the cache's
// month index on the first call and again when the number of rows has
// changed since (the only change it makes to the cache).
std::vector<const ingest::ValueRow*> rows_for(ingest::Cache& parsed, const std::set<std::string>& months);
// The rows of those months that belong to the scope (as ScopeTest judges
// them), in the same order: a district's read from the index by month and
// district, without the region's other rows.
std::vector<const ingest::ValueRow*> rows_for(ingest::Cache& parsed, const std::set<std::string>& months,
                                              std::string_view scope);
// The rate rows whose period is one of `periods` and, for a district scope,
// whose district folds to it (for "REGION" every one), in cache order.
// Builds the cache's rate index on the first call and again when the
// number of rate rows has changed since.
std::vector<const ingest::RateRow*> rate_rows_for(ingest::Cache& parsed, const std::set<std::string>& periods,
                                                  std::string_view scope);
// Whether a row belongs to the scope: for "REGION" (any case) a row that
// carries a district, the empty one included; for a district, a row whose
// district (absent read as "") equals the scope, both case-folded, nothing
// trimmed.
bool _relevant(const ingest::Cache& parsed, const ingest::ValueRow& row, std::string_view scope);
// _relevant for one scope over many rows of one cache, each district name
// of the cache folded once.
class ScopeTest {
public:
    explicit ScopeTest(std::string_view scope);
    bool operator()(const ingest::Cache& parsed, const ingest::ValueRow& row);
    // The same for a district name of the cache (ABSENT for none).
    bool district(const ingest::Cache& parsed, ingest::Name name);

private:
    bool region_;
    std::string folded_;
    std::vector<signed char> known_;  // by district name: -1 not yet folded, else the answer
};

// ---------------------------------------------------------------- the non-dose rows

// store[key] += value, a missing entry counting as 0.
void _add(base::OrderedMap<double>& store, std::string_view key, double value);
// Files a row of the model's scope and period that is no antigen dose:
// activity, defaulter, stock, cold chain or adverse event, the first
// classifier that reads the element deciding; a row none reads goes to
// raw_values (a stock row without a movement, an adverse event without a
// severity go nowhere). `row` is a row of model.cache.
void _collect_other(Model& model, const ingest::ValueRow& row, std::string_view element, std::string_view category);

// ---------------------------------------------------------------- vaccine stock

// The opening and closing of a period are kept when |opening + received −
// used − lost − closing| is below this.
inline constexpr double STOCK_TOLERANCE = 0.51;

// Adds one stock value: a level ("opening", "closing") into its month's
// slot, any other movement into the flow of that name.
void _stock_add(StockBucket& bucket, std::string_view movement, double value, std::string_view month);
// Settles every bucket of a store: the month slots go, opening and closing
// come when the stock identity holds.
void _finish_stock_store(Stock& store);
// Settles the scope's store, then each district's, then each facility's.
void _finish_stocks(Model& model);

// ---------------------------------------------------------------- reporting counts

// The immunisation forms whose reporting the immunisation report shows, in
// the order one is chosen: the monthly vaccination activity report (RMA
// III), the form the doses come from, then the EPI management form.
inline constexpr std::array<std::string_view, 2> IMMUNISATION_DATASETS{
    core::dhis2::reference::dataset_uid("rma_iii"), core::dhis2::reference::dataset_uid("gas_pev")};
// The month counts of the first IMMUNISATION_DATASETS entry the counts map
// holds with reports expected over the period, or null.
const base::OrderedMap<Counts>* immunisation_months(const UnitCounts* counts_for_unit);
// Whether the counts map holds any of IMMUNISATION_DATASETS.
bool holds_immunisation_dataset(const UnitCounts* counts_for_unit);
// (on-time count, reports expected) of a unit's counts map (none: empty),
// both of one dataset: the immunisation_months one where the map holds an
// immunisation form ((none, none) when none of them expects reports);
// otherwise the dataset that expects the most reports over the period (the
// first on a tie); (none, none) when no dataset expects any.
std::pair<std::optional<double>, std::optional<double>> on_time_pair(const UnitCounts* counts_for_unit);
std::optional<double> on_time_counted(const UnitCounts* counts_for_unit);
std::optional<double> on_time_basis(const UnitCounts* counts_for_unit);
// The pair's on-time count ÷ its basis × 100, neither rounded nor capped.
std::optional<double> on_time_share(const UnitCounts* counts_for_unit);
// An on-time figure as a table shows it: at most the reports received.
std::optional<double> shown_on_time(std::optional<double> on_time, std::optional<double> received);
// Whether a facility's counts map has an immunisation form expecting
// reports in the period (immunisation_months).
bool expects_immunisation_reports(const UnitCounts* counts_for_unit);
// The district a facility key of the model belongs to: that of its dose
// rows, else that of its reporting-rate rows; null when neither names one.
const std::string* home_district(const Model& model, std::string_view facility);
// A facility's reporting counts: the entry of its key, else the first whose
// name folds to the facility's; null when none.
const UnitCounts* reporting_counts_of(const Model& model, std::string_view facility);

// One facility's report of one month as the completeness counts it.
// Expected reports are DHIS2's: a facility is expected in each month its
// immunisation form (immunisation_months) expects a report of it, whether it
// sent one or not, and in no other, so a facility that closed during the
// period counts only in the months it was open. Where DHIS2 gave no figure
// of the facility's district for a month on an immunisation form (rates
// not fetched, or withheld), nothing says otherwise and each of the scope's
// expected facilities is expected that month. A report is received in an
// expected month in which the facility reported a dose.
struct MonthReport {
    bool expected = false;
    bool received = false;
    bool operator==(const MonthReport&) const = default;
};
// One per month of model.months, in its order.
using MonthReports = std::vector<MonthReport>;
MonthReports month_reports(const Model& model, std::string_view facility);
// The same for each facility named, in the same order.
std::vector<MonthReports> month_reports(const Model& model, const std::vector<std::string>& facilities);

// Reports expected and received, summed.
struct CountedReports {
    double expected = 0;
    double received = 0;
    // received ÷ expected × 100; none when nothing is expected.
    std::optional<double> share() const;
    bool operator==(const CountedReports&) const = default;
};
CountedReports counted(const MonthReports& months);
// The reports a scope's completeness counts: the month reports of each of
// its expected facilities, added. A district's figures are the sums of its
// facilities', the region's the sums of its districts'.
CountedReports counted_reports(const Model& model, std::string_view scope);
// The same month by month, one per month of model.months.
std::vector<CountedReports> counted_by_month(const Model& model, std::string_view scope);
// The health area a facility's reports count under: the area of its dose
// rows (a key of the model's areas), else the one the org-unit tree files
// it under in its district (a name); "" when neither says.
std::string facility_area_of(const Model& model, std::string_view facility);
// The reports of each health area's completeness, as the scope's: the month
// reports of the scope's expected facilities filed under the area
// (facility_area_of), a silent facility as much as one that reported,
// added. Keyed by the area's join key (epi_config::key_name) and its
// district, case-folded.
using AreaReports = std::map<std::pair<std::string, std::string>, CountedReports>;
AreaReports counted_by_area(const Model& model, std::string_view scope);
// A health-area key's entry of those; none when no expected facility is
// filed under it.
std::optional<CountedReports> area_reports(const Model& model, const AreaReports& counted, std::string_view area_key);
// One facility's months of the period (YYYYMM, in period order) in which
// DHIS2 expected its report and none was received.
struct MissingReports {
    std::string facility;
    std::vector<std::string> months;
    bool operator==(const MissingReports&) const = default;
};
// What each health area's figures lack: the expected facilities filed
// under the area (as counted_by_area files them) that missed a month, in
// expected_facilities' order, with the months they missed, and the
// area's reports expected and received. Keyed as AreaReports.
struct AreaMissing {
    std::vector<MissingReports> facilities;
    CountedReports counted;
    // More than half of the reports the area's period expected were not
    // received: its figures are to validate before they are read.
    bool mostly_missing() const;
};
using AreaMissingReports = std::map<std::pair<std::string, std::string>, AreaMissing>;
AreaMissingReports missing_by_area(const Model& model, std::string_view scope);
// A health-area key's entry of those; null when no expected facility is
// filed under it.
const AreaMissing* area_missing(const Model& model, const AreaMissingReports& missing, std::string_view area_key);
// One facility's own missed months, as MissingReports (no months when it
// missed none).
MissingReports facility_missing(const Model& model, std::string_view facility);
// Month by month, the share of the reports the scope expected that were
// received (counted_by_month); a month that expected none is left out, and
// the list is empty when the scope has no expected facility.
std::vector<std::pair<std::string, double>> facility_month_rates(const Model& model, std::string_view scope);

// A district's reporting as every document shows it: its counted reports,
// and its on-time count (DHIS2's, on the district's own counts, capped at the
// reports received when any were) over the reports its timeliness dataset
// expects (on_time_pair).
struct DistrictReporting {
    CountedReports counted;
    std::optional<double> on_time;
    std::optional<double> basis;
    // The received reports, none when none was counted.
    std::optional<double> received() const;
    // on_time ÷ basis × 100; none when either is missing or the basis is 0.
    std::optional<double> on_time_share() const;
};
// `district` is matched to the model's district counts without regard to case.
DistrictReporting district_reporting(const Model& model, std::string_view district);

// ---- the model build

// The model of one scope (a district name, matched to the rows' district
// without regard to case, or "REGION" in any case) and one period (a
// month, quarter, semester, year or run of months). Reads only the rows of
// the period's months and, for a district, only that district's, through
// the cache's month and rate indexes (which it builds or refreshes) and
// classifies each of the cache's names once, for every build of the cache
// (the only changes it makes to the cache); the months are visited
// in calendar order, which fixes the order of every map's keys and makes a
// facility's last month give its health area and district. The model
// shares ownership of the cache. A period code that cannot be read throws
// before any row is read; no partly built model is ever returned.
Model build(const std::shared_ptr<ingest::Cache>& parsed, std::string_view scope, std::string_view period);

// Fills the seven reporting fields of a model from the cache's rate rows of
// the months `wanted` and the scope. A district's own rows (its org unit is
// the district) give its figures and the scope's; the rows of the units
// under it are its facilities' figures, and stand in for the district only
// for a dataset and month without an own row.
void _attach_rates(Model& model, const ingest::Cache& parsed, std::string_view scope, const std::set<std::string>& wanted);
// The same from the rate rows of the months and scope already chosen
// (rate_rows_for), in cache order.
void _attach_rates(Model& model, const ingest::Cache& parsed, const std::vector<const ingest::RateRow*>& rows);

// One antigen's counted doses of the whole cache, month by month (1 to 12)
// of a calendar year; rows without a district count. A month without a
// counted row has no entry.
std::map<int, double> month_totals_for(ingest::Cache& parsed, std::string_view antigen, std::string_view year);
std::map<int, double> month_totals_for(ingest::Cache& parsed, std::string_view antigen, int year);
// The same doses of a calendar year by district (rows without one left
// out), in the order the districts are first met.
base::OrderedMap<double> year_totals(ingest::Cache& parsed, std::string_view antigen, std::string_view year);
base::OrderedMap<double> year_totals(ingest::Cache& parsed, std::string_view antigen, int year);

}  // namespace corvane::legacy::epi_report::epi_data
