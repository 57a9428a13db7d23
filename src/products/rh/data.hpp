#pragma once
// One review's data, read from the store: the facilities of the scope that
// were expected to report in the period or reported anything in it, every
// month the rules look at, and for each facility and month the value of
// every mapped review variable, with the facility's monthly-report counts.
//
//   auto dataset = data::load(conn, "Dunor", "202606", rules);
//   for (const auto& unit : dataset.units)
//       engine::evaluate_unit(unit.name, dataset.period_values(unit.name), rules, unit.surgery);
//
// Values come through the indicator engine (element choice, exclusions,
// the one-element rule), read by org-unit id: each facility is its own
// key. A facility's key is its name, made unique only when two facilities
// of the review share one (its district in parentheses in a regional
// review, its health area in a district review, its id when still equal).
// A blank is never 0, except where the blank policy fills a blank of a line
// whose zeros DHIS2 does not keep, for a month whose report was received;
// every such cell is listed in `zero_filled`.
//
// `load` writes `absent_from_form` and `unused` onto the rules it is given;
// nothing else outside its result changes. It reads every month it needs in
// one pass over the store; a pass over many months of a store file goes in
// two halves at once, the second on a connection and a thread of its own
// that end before `load` returns.
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "base/ordered_map.hpp"
#include "core/store/sqlite.hpp"
#include "products/rh/values.hpp"
#include "products/rh/variables.hpp"

namespace corvane::products::rh::data {

using variables::NameSet;
using variables::Rules;

struct Unit {
    std::string id;
    std::string name;  // the facility's key in every map of the dataset
    std::optional<std::string> district;
    std::optional<std::string> health_area;
    bool surgery = false;
    bool operator==(const Unit&) const = default;
};

using ElementRead = std::pair<std::optional<std::string>, std::optional<std::string>>;  // id, name

struct Dataset {
    std::string scope;
    std::string period;
    std::vector<std::string> months;
    std::vector<std::string> history_months;
    std::vector<std::string> window_months;
    std::vector<std::string> silent_months;
    std::vector<Unit> units;
    base::OrderedMap<MonthValues> values;  // facility key -> month -> figures
    base::OrderedMap<RateMap> rates;       // facility key -> month -> counts
    std::vector<std::string> rate_window;
    base::OrderedMap<ElementRead> elements;  // indicator key -> element read in the period
    NameSet absent_from_form;
    std::set<std::tuple<std::string, std::string, std::string>> zero_filled;  // facility, month, variable
    std::vector<std::string> months_held;
    std::shared_ptr<const Layout> layout;  // the rules' variables

    // std::out_of_range for a key no facility has.
    const Unit& unit(std::string_view name) const;
    // Every period month, a month without figures all blank.
    MonthValues period_values(std::string_view name) const;
    // The history months the facility has figures for.
    MonthValues history_values(std::string_view name) const;
    // One entry per month given, in that order, all blank where none is held.
    std::vector<Values> window_list(std::span<const std::string> months, std::string_view name) const;
};

// The month moved by `steps` months (back when negative); ValueError for a
// text that is no YYYYMM month.
std::string shift(std::string_view month, int steps);
// The `count` months just before the month, oldest first.
std::vector<std::string> before(std::string_view month, int count);

// Whether the facility has an operating theatre, by the settings' `surgery`
// block (exclude, include, group category, group pattern, name pattern).
// ValueError for a pattern that does not compile or a category that is no
// whole number.
bool surgical(std::string_view name, std::string_view unit_id, const Rules& rules);

// Every facility of the scope (REGION in any case: every facility with a
// district; else the district written exactly as the store writes it).
std::vector<Unit> list_units(core::store::Connection& conn, std::string_view scope, const Rules& rules);

// Org-unit id -> month -> counts, summed over the three monthly-report
// datasets; up to 400 ids are bound in the statement, more (a region) are
// picked out of every unit's rates of the months.
std::map<std::string, RateMap> read_rates(core::store::Connection& conn, std::span<const std::string> unit_ids,
                                          std::span<const std::string> months);

// A variable's value from its lines: the sum of the parts reported, else of
// the fallback lines reported, else blank.
double compose(std::span<const double> parts, std::span<const double> fallback);

// For each listed variable whose lines replaced an older form's line (parts
// of a variable that falls back on that older line, as fresh and macerated
// stillbirths replaced the single stillbirth line): the first month the
// store holds a value on one of them, at any facility; none when it holds
// none. Other variables have no entry.
using LineSince = std::map<std::string, std::optional<std::string>>;
LineSince lines_since(core::store::Connection& conn, const Rules& rules, const NameSet& names);

void fill_submitted_zeros(Dataset& dataset, const Rules& rules, const NameSet& listed,
                          const LineSince* since = nullptr);
NameSet zero_not_stored(const Dataset& dataset, const Rules& rules);

Dataset load(core::store::Connection& conn, std::string_view scope, std::string_view period, Rules& rules,
             bool context = true);

// The mapped lines no facility holds a value of in any month of the period
// (a zero the blank policy wrote is a value), over the dataset's facilities
// or those of one district, and of them the required ones: what `load` sets
// on the rules for its scope, and what a district's own review would set.
struct LinesNotHeld {
    NameSet unused;
    NameSet absent_from_form;
};
LinesNotHeld lines_not_held(const Dataset& dataset, const Rules& rules,
                            std::optional<std::string_view> district = std::nullopt);

// ---- readiness ---------------------------------------------------------------

struct ReadinessGroup {
    std::string_view group;
    std::vector<std::string_view> variables;
};
const std::vector<ReadinessGroup>& READINESS_GROUPS();
bool period_only(std::string_view group);

struct ReadinessRow {
    std::string group;
    std::vector<std::string> missing;
    int needed = 0;
    bool operator==(const ReadinessRow&) const = default;
};
std::vector<ReadinessRow> readiness(const Dataset& dataset, const Rules& rules);
// The shortest fetchable period per calendar year covering the months.
std::vector<std::string> fetch_periods(std::vector<std::string> months);

}  // namespace corvane::products::rh::data
