#pragma once
// One RH review: a scope and a period in, one `Results` out.
//
//   auto results = review::run("Dunor", "202606");
//   review::summary(results, std::cout);
//
// The run reads the store once (once more for the period before a period of
// several months), passes every facility through the rules engine and adds
// what only the whole scope gives: outliers, report submission, the silent
// register check, scope totals and mortality rates, one row per district for
// the region, readiness. It writes nothing and reads no report language.
// Refusals are base::ValueError with an English message; every other error
// reaches the caller unchanged.
#include <functional>
#include <iosfwd>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/ordered_map.hpp"
#include "products/rh/data.hpp"
#include "products/rh/engine/engine.hpp"
#include "products/rh/variables.hpp"

namespace corvane::products::rh::review {

using variables::Rules;

struct Results {
    data::Dataset dataset;
    Rules rules;
    std::vector<engine::UnitResult> units;
    std::vector<engine::Outlier> outliers;
    base::OrderedMap<std::optional<engine::Reporting>> reporting;
    std::vector<std::pair<std::string, double>> silent;  // facility, deliveries of the window
    Values totals;
    base::OrderedMap<engine::Rate> mortality;
    std::vector<engine::DistrictResult> districts;
    bool silent_ran = true;
    std::optional<std::string> previous_period;
    Values previous_totals;  // empty (no layout) until set
    base::OrderedMap<engine::Rate> previous_mortality;
    std::vector<data::ReadinessRow> readiness;
    base::OrderedMap<long long> tested;
    // Facilities whose history is too short for the outlier test on every
    // required line, and the history months no facility holds a value of.
    std::set<std::string> without_history;
    std::vector<std::string> history_gaps;
    std::set<std::string> silent_applies;

    // Facility key -> its data quality ranking row, in facility order.
    base::OrderedMap<engine::QualityRank> quality_ranks() const;
};

// "YYYYMM" of today; the default reads the local calendar.
using MonthClock = std::function<std::string()>;
std::string local_month();

// The review of the scope and period. Without rules, the shipped ones.
Results run(std::string_view scope, std::string_view period, std::optional<Rules> rules = std::nullopt,
            const MonthClock& clock = local_month);

// What `run` makes of a loaded dataset (its scope as `run` names it: a
// district, or "REGION"): every facility through the engine, outliers,
// report submission, the silent register check, totals, mortality,
// districts and readiness; not the previous period.
Results evaluate(data::Dataset dataset, Rules rules);

// The console summary: the opening line, one line per facility (scored
// ones first, lowest score first), outliers and silent registers.
void summary(const Results& results, std::ostream& out);

// The RH review command: `corvane-rh SCOPE PERIOD [--lang en|fr]
// [--selftest] [--preview-mpdsr] [--console]`. Returns 0, or 2 on a usage
// error or a refusal; other errors are thrown (the program ends with 1).
int main(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
         const MonthClock& clock = local_month);

}  // namespace corvane::products::rh::review
